/*
 * Fills the two result grids of a flow run, one from data7311.dat, data7312.dat and data7313.dat,
 * the other from data7313.dat alone. Each DocToView writes the headings, empties Rows, asks
 * whether the ended run covers its file, and only then has the files read and the rows copied to
 * the grid. Grid row 0 holds the headings, so grid row n shows Rows[n - 1]. A run that does not
 * cover the file, or a failed read, gives false and leaves the headings alone.
 */
#include "valmora/calc/forms/futoulist.h"

#include "shared/widgets/MSFlexGrid.h"
#include "shared/common/messages.h"

#include <QColor>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The grid gets its column count from this array, and the fill loop in KekkaFutou3List::DocToView
// runs to the same 6, so change both together.
const char* const kHeadings3[6] = {"ｾｸﾞﾒﾝﾄ",
                                   "距離標(km)",
                                   "流速<左岸堤防法面>(m/s)",
                                   "流速<低水河岸(左)>(m/s)",
                                   "流速<低水河岸(右)>(m/s)",
                                   "流速<右岸堤防法面>(m/s)"};

void headGrid(MSFlexGrid& grid, const std::vector<std::string>& headings)
{
    grid.clear();
    grid.Rows(1);
    grid.Cols(int(headings.size()));
    for (int c = 0; c < int(headings.size()); ++c) {
        grid.TextMatrix(0, c, headings[std::size_t(c)]);
        // Only column 0 is passed true.
        grid.ColAlignmentLeft(c, c == 0);
    }
}

} // namespace

std::string ListPageHeader(const std::string& caption, const std::string& title)
{
    return caption + "\r\nタイトル : " + title + "\r\n";
}

KekkaFutou2List::KekkaFutou2List(MSFlexGrid& grid) : grid_(grid)
{
    // Grid keeps a bare pointer to the caller's widget, which must outlive this object.
    Grid.fgrdObject = &grid;
    Grid.Orientation = 2;
}

bool KekkaFutou2List::DocToView(const runoutcome::Ended& ended, const FutouResultPaths& paths, SectionKind kind)
{
    try {
        std::vector<std::string> headings;
        for (int c = 0; c < FutouCol::Count; ++c)
            headings.push_back(FutouHeading(c, kind));
        headGrid(grid_, headings);
        Rows.clear();
        grid_.Rows(1);
        if (!ended.Covers(paths.data7311))
            return false;
        FinishSave(paths);
        // Each file that cannot be read whole shows its box; then nothing is listed. An older
        // run without data7313.dat is listed without the bed columns, after its warning.
        const std::int16_t read7311 = Data7311Dat_Seek(paths.data7311), read7312 = Data7312Dat_Seek(paths.data7312),
                           read7313 = Data7313Dat_Seek(paths.data7313);
        // Tested after all three reads, so one bad file does not keep the boxes of the others from
        // showing. Only a negative value stops the list.
        if (read7311 < 0 || read7312 < 0 || read7313 < 0) {
            Rows.clear();
            return false;
        }
        grid_.Redraw(false);
        // One row more than the data for the headings: 12 sections make 13 rows.
        grid_.Rows(int(Rows.size()) + 1);
        for (int row = 1; row <= int(Rows.size()); ++row)
            ShowRow(row);
        grid_.Redraw(true);
        return true;
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("ErrorHandler_DocToView");
        return false;
    }
}

// row counts from 1, as in the grid; 0 would index before the first element. Empty cells are
// skipped, leaving the grid's text as it was.
void KekkaFutou2List::ShowRow(int row)
{
    const Row& cells = Rows[std::size_t(row - 1)];
    for (int c = 0; c < FutouCol::Count; ++c)
        if (!cells[std::size_t(c)].empty())
            grid_.TextMatrix(row, c, cells[std::size_t(c)]);
    if (FroudeMarked(row))
        grid_.CellForeColor(row, FutouCol::Froude, QColor(255, 0, 0));
}

bool KekkaFutou2List::Edit(int row, int col, double value)
{
    // The stored row changes first because ShowRow reads from it; a refused edit leaves the grid
    // untouched.
    if (!KekkaFutou2Rows::Edit(row, col, value))
        return false;
    ShowRow(row);
    grid_.viewport()->update();
    return true;
}

KekkaFutou3List::KekkaFutou3List(MSFlexGrid& grid) : grid_(grid)
{
    Grid.fgrdObject = &grid;
    Grid.Orientation = 2;
}

bool KekkaFutou3List::DocToView(const runoutcome::Ended& ended, const std::string& data7313)
{
    try {
        headGrid(grid_, {std::begin(kHeadings3), std::end(kHeadings3)});
        Rows.clear();
        grid_.Rows(1);
        if (!ended.Covers(data7313))
            return false;
        // Stricter than the other list: here a positive return also ends with no rows.
        if (Data7313Dat_Seek(data7313) != 0) {
            Rows.clear();
            return false;
        }
        grid_.Rows(int(Rows.size()) + 1);
        for (int row = 1; row <= int(Rows.size()); ++row)
            for (int c = 0; c < 6; ++c)
                grid_.TextMatrix(row, c, Rows[std::size_t(row - 1)][std::size_t(c)]);
        return true;
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("ErrorHandler_DocToView");
        return false;
    }
}
