#pragma once
// The small shared dialogs: thin forms over the rules of formrules.h.
#include "valmora/shell/rules/formrules.h"

#include <QDialog>
#include <QLineEdit>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class clsView;

// Helpers of the dialogs' controls.
namespace basControlTool {
// Selects the whole text, so that typing replaces the value (called when a box gets the focus).
void TextSelectAll(QLineEdit* box);

// A text box that selects its whole text when it gets the focus, so typing replaces it.
class SelectAllLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
} // namespace basControlTool

// "読み込み": read a reach from the river database (0) or a saved case (1).
class fdlgOpenSelect : public QDialog {
public:
    explicit fdlgOpenSelect(QWidget* parent);
    std::int16_t Ok = 0;
    std::int16_t Selected = 0;
    QRadioButton* Option1[2];
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

// "距離ピッチ": the distance-mark pitch of the index map.
class frmPitch : public QDialog {
public:
    // On OK the pitch is stored in the view and `redraw` runs.
    frmPitch(QWidget* parent, clsView& view, std::function<void()> redraw);
    QRadioButton* optPitch[5];
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

// "入力": one real number.
class fdlgDbl : public QDialog {
public:
    explicit fdlgDbl(QWidget* parent);
    // OK takes a number the refusal, when given, does not refuse.
    void ShowModal(double value, const QString& label, fdlgDblRules::Refusal refusal = {});
    std::int16_t blnOK = 0;
    double mDoc1 = 0;
    QLabel* Label1;
    QLineEdit* Text1;
    void Accept();

private:
    fdlgDblRules::Refusal refusal_;
};

// "結果リスト編集": types one value into a range of cells of the result list.
class ListEditForm : public QDialog {
public:
    // `write` sets one cell (row, column, text) of the owner's grid; a number `refusal`
    // refuses keeps the dialog open after its box.
    ListEditForm(QWidget* parent, std::function<void(int, int, const QString&)> write,
                 fdlgDblRules::Refusal refusal = {});
    std::int16_t Col_Pos = 0, Row_Pos = 0, StartRow_Pos = 0, EndRow_Pos = 0;
    QString Grd_Txt;
    QLineEdit* Text1;
    void Load(); // shows Grd_Txt
    void Accept();

private:
    std::function<void(int, int, const QString&)> write_;
    fdlgDblRules::Refusal refusal_;
};
