#pragma once
// The thin windows of the structure kind selector "構造物選択" (Form15), the structure and
// water-level list "一覧表表示" (Form17) and the structure record forms (Form20 weir, Form21
// pier, Form22 drop structure, Form23 submerged bridge) over their rules.
#include "valmora/features/rules/structures.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The structure kind selector (構造物選択), screen 522.
class Form15 : public QWidget {
public:
    // `ok` runs after ＯＫ passed its check: the list of the chosen kind is shown.
    Form15(Form15Rules& rules, std::function<bool(const std::string&)> isVisible, std::function<void(int)> ok,
           QWidget* parent = nullptr);
    // Shows the option the rules hold.
    void Disp();

    std::array<QRadioButton*, 5> Option1{}; // indexes 0, 2, 3, 4
    QPushButton *Command1, *Command2;

private:
    Form15Rules& rules_;
};

// The list of structures or water levels (一覧表表示), screen 524.
class Form17 : public QWidget {
public:
    // `open(pick)` opens the record form of the list kind at the chosen record.
    Form17(Form17Rules& rules, std::function<void(const Form17Rules::Pick&)> open, QWidget* parent = nullptr);
    // Fills the grid and captions from the rules' last display.
    void Fill();

    QLabel *Label2, *Label6;
    QTableWidget* Grid1;
    QPushButton *Command1, *Command2;

private:
    // Shows the rules' selected row, or nothing when none is selected.
    void showSelection();
    Form17Rules& rules_;
    bool events_ = true;
};

// The family of the four structure record forms.
class StructureEditor : public QWidget {
public:
    // `back()` runs after the form hid itself: the list of its kind is rebuilt and shown.
    StructureEditor(StructureEditorRules& rules, std::function<void()> back, QWidget* parent = nullptr);
    // Shows the record the rules loaded.
    void Disp();
    // Display mode locks the boxes and disables 新規 and 削除.
    void SetEditMode(bool edit);

    QLabel *Label1, *Label3;
    QLineEdit* Text1;
    std::vector<QLineEdit*> Text2; // 0 the name, then the items
    QPushButton *Command1, *Command2, *Command3;

private:
    void take();
    StructureEditorRules& rules_;
};

// The weir (堰) screen, 52651.
class Form20 : public StructureEditor {
public:
    using StructureEditor::StructureEditor;
};
// The pier (橋脚) screen, 52652.
class Form21 : public StructureEditor {
public:
    using StructureEditor::StructureEditor;
};
// The drop structure (落差工) screen, 52653.
class Form22 : public StructureEditor {
public:
    using StructureEditor::StructureEditor;
};
// The submerged bridge (潜り橋) screen, 52654.
class Form23 : public StructureEditor {
public:
    using StructureEditor::StructureEditor;
};
