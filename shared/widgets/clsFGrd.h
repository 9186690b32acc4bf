#pragma once
// A list grid's wrapper: fills the grid row by row, writes it as CSV and prints it as
// plain text pages with a page header, one column heading line and page numbers.
#include <cstdint>
#include <string>
#include <vector>

class MSFlexGrid;

// The settings of the process's printer that a print changes. A print builds its device
// from them, on the print target of the process.
struct PrinterObject {
    std::int16_t Orientation = 1; // 1 portrait, 2 landscape
    std::int16_t PaperSize = 9;   // 9 A4
    std::string FontName = "ＭＳ 明朝";
    float FontSize = 9;
};
PrinterObject& Printer();

// Keeps the printer's settings across a print.
class clsKPrinter {
public:
    void CopyToPrn(PrinterObject& prn) const;
    void CopyFromPrn(const PrinterObject& prn);

    std::int16_t Orientation = 0;
    std::int16_t PaperSize = 0;
    std::string FontName;
    float FontSize = 0;
};

// A list grid's wrapper: filled row by row, written as CSV, printed.
class clsFGrd {
public:
    // Printer units are twips.
    float MarginRight = 1000;
    std::int32_t ColWidth = 0; // least printed width of every column, in bytes
    std::string PageHeader;    // lines separated by CR LF
    float FooterHeight = 500;
    float MarginBottom = 1000;
    float MarginTop = 1000;
    float MarginLeft = 1000;
    std::int16_t Orientation = 2;
    MSFlexGrid* fgrdObject = nullptr;

    // 0, or -1 after the warning box.
    [[nodiscard]] std::int16_t SerializeOutCSV(const std::string& path);
    void GridAdd(const std::vector<std::string>& cells);
    void GridRemoveAll();
    // Prints on the print target; without a printer only the warning box.
    void Print1();

    // The texts that a print puts on the page: the heading line and a data row's line.
    std::string ColumnHeaderLine() const;
    std::string RowLine(int row) const;

private:
    std::vector<std::int32_t> columnWidths() const;
    std::int16_t firstRow_ = 0;
};
