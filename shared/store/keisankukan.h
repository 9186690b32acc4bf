#pragma once
// The calculation ranges of the reach dialog: the grid of the chosen river system's rivers
// with the range of distances their present sections cover (計算区間テーブル of the index
// database), and the range dialog fdlgKeisanKukan that edits one row. Forms call these
// procedures and show the state kept here.
#include "platform/jet/jet.h"

#include <array>
#include <string>
#include <vector>

class clsKeisanKukan {
public:
    struct Databases {
        jet::Database* master;
        jet::Database* index;
        jet::Database* result;
    };
    static constexpr int kMinRows = 8;
    static constexpr int kParkColumn = 3; // the hidden cell that parks the selection

    explicit clsKeisanKukan(Databases db);

    // Choosing a river system in the list: rebuilds the ranges and the grid. False when a step
    // failed (its box shown, the grid left empty): the river is then not chosen.
    [[nodiscard]] bool DBList1_Click(const std::string& river);
    // A click on a grid row: true when the range dialog is to be shown (its texts set).
    bool Grid1_SelChange(int row);
    // After the modal range dialog closed.
    void RangeDialogClosed();

    // The range dialog. The spin buttons step the kept FROM or TO by 1.0 km and show it.
    void FromUp();
    void FromDown();
    void ToUp();
    void ToDown();
    void Command1_Click(); // OK
    void Command2_Click(); // cancel
    std::string from;      // the texts of the range: FROM
    std::string to;        // TO
    bool dialogVisible = false;

    // Grid state: at least kMinRows rows of river, FROM and TO.
    int rowCount() const { return int(grid_.size()); }
    const std::string& cell(int row, int column) const { return grid_[row][column]; }
    int rowsInUse() const { return rowsInUse_; }
    int selectedRow() const { return selectedRow_; }
    // Selected cells of a row: columns first..last; the park is (0, 3, 3).
    struct Selection {
        int row = 0, first = kParkColumn, last = kParkColumn;
    };
    const Selection& selection() const { return selection_; }
    bool gridEnabled() const { return gridEnabled_; }

    // The range the shell keeps for the row being edited.
    const std::string& keptRiver() const { return river_; }
    float keptFrom() const { return from_; }
    float keptTo() const { return to_; }

private:
    void park();
    void showFrom();
    void showTo();

    Databases db_;
    std::vector<std::array<std::string, 3>> grid_;
    std::vector<std::array<float, 2>> ranges_; // FROM and TO as stored, by row in use
    int rowsInUse_ = 0;
    int selectedRow_ = 0;
    Selection selection_;
    bool gridEvents_ = true; // iGridEv1: off while the program moves the selection
    bool gridEnabled_ = true;
    std::string river_;
    float from_ = 0;
    float to_ = 0;
};
