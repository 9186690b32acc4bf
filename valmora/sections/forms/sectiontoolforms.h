#pragma once
// The section editors' tool windows: the excavation dialog (Form33 / Form34), the
// coordinate grid (Form13 / Form14), and the section list of a saved case (FormDanmenList).
#include "valmora/sections/rules/sectionbed.h"
#include "valmora/sections/rules/sectiongrid.h"
#include "valmora/sections/rules/sectionlist.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "現況河道河床掘削" / "計画河道河床掘削": the drops at the left and the right point.
class ExcavationDialog : public QDialog {
public:
    ExcavationDialog(const QString& caption, QWidget* parent);
    // Fm34_DIsp / Fm33_DIsp.
    void Disp();
    std::array<QLineEdit*, 2> Text1{};
    QPushButton *Command1, *Command2; // ＯＫ, キャンセル
};

// "現況河道断面座標変更" / "計画河道断面座標変更": the rows of the grid rules in a table, the
// edit fields under it. `closed` runs after 閉じる closed the grid.
class CoordinateGridForm : public QWidget {
public:
    CoordinateGridForm(sections::CoordinateGrid& rules, std::function<void()> closed, QWidget* parent = nullptr);

    // The grid and the edit fields from the rules.
    void Show();

    QTableWidget* Grid1;
    QComboBox* Combo1;
    QLineEdit *Text1, *Text2, *Text3;
    QPushButton *Command1, *Command2, *Command3, *Command4, *cmdAllHeight, *cmdAllDistance;

    // The buttons' commands, as their clicks run them.
    void CloseGrid();
    void Bulk(bool heights);

protected:
    // The close box acts as 閉じる.
    void closeEvent(QCloseEvent* e) override;

private:
    // The edit fields into the rules before a command, and the result back.
    void pull();
    void run(const std::function<void()>& command);
    void showSelection();

    sections::CoordinateGrid& rules_;
    std::function<void()> closed_;
    bool filling_ = false;
};

// "断面リスト表示": the sections of a saved case, printed or written as CSV.
class FormDanmenList : public QWidget {
public:
    // `rootDir`: where the save dialog starts.
    explicit FormDanmenList(std::string rootDir, QWidget* parent = nullptr);

    // Fills the list for the case; false (after its box, where there is one) when it is not to
    // be shown.
    [[nodiscard]] bool Grid_Setting(jet::Database& index, const std::string& caseDatabase, std::int16_t caseNo);
    // 印刷 and CSV形式出力 (the latter to the given file; the button asks for it).
    void Print();
    void WriteCsv(const std::string& path);

    const sections::SectionList& List() const { return list_; }
    QLabel* Label1;
    QTableWidget* Grid1;
    QPushButton *Command3, *Command1, *Command2;

private:
    sections::SectionList list_;
    std::string rootDir_;
};
