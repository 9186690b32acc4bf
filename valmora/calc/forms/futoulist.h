#pragma once
// The result lists of a non-uniform flow run on their grids: the rules (futourows.h) read
// and edit plain rows; these show them.
#include "shared/widgets/clsFGrd.h"
#include "shared/common/runoutcome.h"
#include "valmora/calc/flow/futourows.h"

#include <string>

class MSFlexGrid;

class KekkaFutou2List : public KekkaFutou2Rows {
public:
    explicit KekkaFutou2List(MSFlexGrid& grid);

    // Heads the grid as a list of a case of that kind, reads the three files (a failing
    // reader does not stop the others) and shows the rows with the Froude numbers marked;
    // none without the word that the run whose files they are ended. False when the list is
    // not to open: without the word, or after a reader's error box (a list cut short would
    // save its files cut short).
    [[nodiscard]] bool DocToView(const runoutcome::Ended& ended, const FutouResultPaths& paths, SectionKind kind);
    // The edit of the rules, then the row shown again.
    [[nodiscard]] bool Edit(int row, int col, double value);

    clsFGrd Grid;

private:
    void ShowRow(int row);
    MSFlexGrid& grid_;
};

class KekkaFutou3List : public KekkaFutou3Rows {
public:
    explicit KekkaFutou3List(MSFlexGrid& grid);
    // False as the flow list's, and for a run without data7313.dat after its warning.
    [[nodiscard]] bool DocToView(const runoutcome::Ended& ended, const std::string& data7313);

    clsFGrd Grid;

private:
    MSFlexGrid& grid_;
};

// The page header of a printed list: caption, CR LF, "タイトル : <title>", CR LF.
std::string ListPageHeader(const std::string& caption, const std::string& title);
