#pragma once
// The flex grid of the result and check lists on a QTableWidget. Rows are numbered as the
// lists number them: row 0 is the fixed heading row (the table's header), data rows follow.
#include <QColor>
#include <QTableWidget>

#include <string>

class MSFlexGrid : public QTableWidget {
public:
    explicit MSFlexGrid(QWidget* parent = nullptr);

    // Rows counted with the heading row.
    int Rows() const { return rowCount() + 1; }
    void Rows(int n) { setRowCount(n > 1 ? n - 1 : 0); }
    int Cols() const { return columnCount(); }
    void Cols(int n);

    std::string TextMatrix(int row, int col) const;
    void TextMatrix(int row, int col, const std::string& text);

    // Appends a data row whose cells are the TAB-separated pieces of the text.
    void AddItem(const std::string& tabbed);

    // The current row (1 for the first data row); 0 when no data row is current.
    int Row() const { return currentRow() + 1; }
    void Row(int row) { setCurrentCell(row - 1, currentColumn() < 0 ? 0 : currentColumn()); }

    void ColAlignmentLeft(int col, bool left);
    void CellForeColor(int row, int col, const QColor& color);
    QColor CellForeColor(int row, int col) const;

    // Switching painting off while many rows are added.
    void Redraw(bool on) { setUpdatesEnabled(on); }

private:
    QTableWidgetItem* cell(int row, int col);
    std::vector<bool> leftAligned_;
};
