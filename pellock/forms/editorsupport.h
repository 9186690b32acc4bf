#pragma once
// What the record editor forms share: value boxes in labelled rows, the button column headed "移動：" wired
// to the editor, and a command run under the hourglass.
#include "pellock/rules/correction/recordeditor.h"
#include "shared/common/numbers.h"

#include <QString>

#include <functional>
#include <string>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pellockforms {

// A right-aligned box of at most `maxLength` characters; by default any stored single fits.
QLineEdit* ValueBox(QWidget* parent, int maxLength = numbers::ShortestSingleLength);
// A box the user cannot change (a count, a date).
QLineEdit* LockedBox(QWidget* parent);
// The header's locked river-name box, wide enough for a whole name of 19 bytes.
QLineEdit* RiverNameBox(QWidget* parent);
// Shows a river name from its first character: a box narrower than the name shows its start,
// as a name is read from the left.
void ShowRiverName(QLineEdit* box, const std::string& name);

// Label, value and unit on the next row of a form's grid.
struct LabelledRows {
    QGridLayout* grid;
    int row = 0;
    void add(const QString& label, QWidget* value, const QString& unit = {});
};

// "上流", "下流", "新規", "修正", "削除", "一括削除", "閉じる" under "移動：". A form
// inherits them, so that the buttons are its own members.
struct MoveButtons {
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdRef = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* AllDel_Button = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Adds the column to the grid and wires it to the editor: "上流" to "削除" run under the
    // hourglass, then `show` shows the stored values again; "一括削除" closes the form once
    // the river's records are gone; "閉じる" closes it. A refused or failed command has shown
    // its box, and the stored values are shown again either way.
    template <class Boxes, class Values, class Typed>
    void AddMoveColumn(QDialog* form, QGridLayout* grid, int column, pellock::KindEditor<Boxes, Values>& editor,
                       Typed typed, std::function<void()> show)
    {
        addColumn(form, grid, column, editor, [&editor, typed] { return editor.New(typed()); },
                  [&editor, typed] { return editor.Modify(typed()); }, std::move(show));
    }

private:
    void addColumn(QDialog* form, QGridLayout* grid, int column, pellock::RecordEditor& editor,
                   std::function<bool()> add, std::function<bool()> modify, std::function<void()> show);
};

// Runs a command under the hourglass; once it went through, `after` (the form shows the stored
// values). A refused or failed one has shown its box and leaves what the user typed in the
// boxes for another try.
std::function<void()> Command(std::function<bool()> run, std::function<void()> after);

} // namespace pellockforms
