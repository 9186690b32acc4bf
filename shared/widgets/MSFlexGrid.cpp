/*
 * Maps a grid whose row 0 is the heading onto a QTableWidget, where headings live in the header
 * and data row r is Qt row r - 1. Items are made on demand by cell(), which gives a data item its
 * column's alignment at that moment, so the order is Cols, then ColAlignmentLeft, then filling.
 */
#include "shared/widgets/MSFlexGrid.h"

#include "shared/common/basString2.h"

#include <QHeaderView>

MSFlexGrid::MSFlexGrid(QWidget* parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void MSFlexGrid::Cols(int n)
{
    setColumnCount(n);
    leftAligned_.assign(std::size_t(n), false);
    // Qt shows the column's number where a header item is missing; an empty item keeps the heading
    // blank.
    for (int c = 0; c < n; ++c)
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem);
}

QTableWidgetItem* MSFlexGrid::cell(int row, int col)
{
    if (row == 0) {
        QTableWidgetItem* h = horizontalHeaderItem(col);
        if (!h) {
            h = new QTableWidgetItem;
            setHorizontalHeaderItem(col, h);
        }
        return h;
    }
    QTableWidgetItem* it = item(row - 1, col);
    if (!it) {
        it = new QTableWidgetItem;
        const bool left = std::size_t(col) < leftAligned_.size() && leftAligned_[std::size_t(col)];
        it->setTextAlignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        setItem(row - 1, col, it);
    }
    return it;
}

std::string MSFlexGrid::TextMatrix(int row, int col) const
{
    // Reading creates nothing: a cell without an item, or outside the grid, reads as "".
    const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return it ? it->text().toStdString() : std::string();
}

void MSFlexGrid::TextMatrix(int row, int col, const std::string& text)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        throw std::out_of_range("grid cell " + std::to_string(row) + "," + std::to_string(col));
    cell(row, col)->setText(QString::fromStdString(text));
}

void MSFlexGrid::AddItem(const std::string& tabbed)
{
    const int row = Rows();
    // With three data rows Rows() is 4, and Rows(5) adds Qt row 3, which cell(4, c) then fills.
    // Pieces beyond the last column are dropped.
    Rows(row + 1);
    const auto pieces = basString2::SplitToArray(tabbed, "\t");
    for (int c = 0; c < Cols() && std::size_t(c) < pieces.size(); ++c)
        cell(row, c)->setText(QString::fromStdString(pieces[std::size_t(c)]));
}

void MSFlexGrid::ColAlignmentLeft(int col, bool left)
{
    // A negative col turns into a huge std::size_t and is ignored too.
    if (std::size_t(col) < leftAligned_.size())
        leftAligned_[std::size_t(col)] = left;
}

void MSFlexGrid::CellForeColor(int row, int col, const QColor& color) { cell(row, col)->setForeground(color); }

QColor MSFlexGrid::CellForeColor(int row, int col) const
{
    const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return it && it->foreground().style() != Qt::NoBrush ? it->foreground().color() : QColor(Qt::black);
}
