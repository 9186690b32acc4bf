#pragma once
// The section list of a saved case: one row per planned or present section of the case's
// output tables, as the list shows it, its printed pages and its CSV file.
#include "platform/jet/jet.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sections {

class SectionList {
public:
    static constexpr int kColumns = 15;
    using Row = std::array<std::string, kColumns>;

    struct Column {
        const char* heading;
        int width; // twips
    };
    static const std::array<Column, kColumns>& Columns();
    static const char* CsvHeader();

    // Grid_Setting: the list of the case from its own database (never the work database);
    // false, the list kept as it was, when the case database or its index row is missing
    // or it holds no section (after the warning "河道断面データが存在しません。"). Database
    // failures are thrown.
    [[nodiscard]] bool Fill(jet::Database& index, const std::string& caseDatabase, std::int16_t caseNo);

    std::string label; // the case's line
    std::vector<Row> rows;

    // The printed pages, each a string of CR LF lines; a page holds one river's rows, at
    // most 34 on the first page and 35 on the others.
    std::vector<std::string> Pages() const;
    // A cell as printed: right-aligned in six characters. A longer number is rounded to
    // fewer decimals, never cut; one that does not fit at all prints as asterisks.
    static std::string PrintField(const std::string& text);

    // The CSV file (CP932, CR LF), replacing `path` whole; throws the numbered error on
    // failure (a missing or read-only folder), leaving the old file as it was.
    void WriteCsv(const std::string& path) const;
};

} // namespace sections
