#pragma once
// The flow-capacity result list without its widgets: the rows read from ryuka.dat, the
// evaluation levels from the case's data7311.dat, the capacities Q = A (H + B)^2 with the
// level reductions α, and the CSV, print and hq2.dsk texts of the list.
#include "shared/common/runoutcome.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The river of the row first and what its markers mean last: a list of a main river and
// its tributaries is read row by row.
namespace RyukaCol {
enum : int { River = 0, Km, LevelL, LevelR, AlphaL, AlphaR, CapL, CapR, R, A, B, Note, Count };
}

// A bank's capacity as the list shows it: -999 without a usable fit (R above 900); 0 for a
// level minus its reduction below the curve's zero level (-B); else A (H + B)^2 in single
// precision, cut toward zero to tens, at most 100000000; formatted as the H-Q engine writes
// it ("6070.", "0.").
std::string RyukaCapacityText(float level, float alpha, float a, float b, float r);

// The case of a one-case result folder (data_NN), 0 for another folder (a set's).
std::int16_t RyukaResultCase(const std::string& resultFolder);

// Why the list gets no evaluation levels from case n's flow run of that outcome (the run has
// not ended, its results were removed, it never ran), in the engineer's words; "" when it ended.
std::string RyukaLevelsMissing(std::int16_t caseNo, const std::string& caseDir, const runoutcome::Outcome& flow);

class KekkaRyukaList {
public:
    using Row = std::array<std::string, RyukaCol::Count>;

    KekkaRyukaList(std::string root, std::string ryukaDatPath);

    static const std::array<const char*, RyukaCol::Count>& Headings();
    // What the list's markers mean, a line each, shown below the list.
    static const std::vector<std::string>& Legend();

    std::string gstrRyukaDatPath;
    std::string levelCaption; // the evaluation level's caption
    std::string FirstLine;   // ryuka.dat's first line
    std::int16_t intCaseNoTmp = 0;
    std::vector<Row> rows;   // one per section, in the order of ryuka.dat
    // What a row's left and right bank lack of its evaluation level ("堤防高", "計画高水位"),
    // "" where it has one; such a bank gets no capacity.
    using UnenteredBanks = std::array<std::string, 2>;
    std::vector<UnenteredBanks> unenteredLevels;
    // What the run itself gave a row: each bank's capacity as ryuka.dat holds it, and the
    // curve's coefficients to every digit the report holds them (none in a report of an
    // earlier version: the printed A and B stand for them).
    struct RunCurve {
        std::array<std::string, 2> capacity;
        std::optional<std::array<float, 2>> exact;
    };
    std::vector<RunCurve> runCurves;

    // Reads the files and computes the list, on the word that the run whose results they
    // are ended. False when the form is to close, after its box (Hyouka, ryuka.dat or the
    // evaluation levels missing; a word for another folder: no box); an unknown level leaves
    // the list empty.
    [[nodiscard]] bool Load(const runoutcome::Ended& ended);
    // The capacities of every row and the row's note on a capacity that could not be found:
    // a bank without an α shows the run's own capacity; one with an α the capacity of its
    // lowered level on the run's curve.
    void Calc_Value();
    // キャンセル: every α back to "0.00", then the capacities.
    void ResetAlpha();
    // An α typed for rows first..last (1-based) of column 3 or 4; false (nothing
    // changes) when the text is not a number or AlphaRefusal refuses it.
    [[nodiscard]] bool SetAlpha(int column, int firstRow, int lastRow, const std::string& text);
    // Why an α for rows first..last of column 3 or 4 is not taken, naming the box and the first
    // section it fails at: beyond the span of the levels a river has, or giving a capacity
    // hq2.dsk's ten columns cannot write as itself; "" when every row takes it.
    std::string AlphaRefusal(int column, int firstRow, int lastRow, double alpha) const;

    std::string ResultFolder() const;
    std::vector<std::string> CsvLines() const;
    // The printed pages, each its heading and up to 30 row lines; a page ends with its
    // mark "- <n>-".
    std::vector<std::vector<std::string>> PrintPages() const;
    static constexpr int RowsPerPage = 30;
    // hq2.dsk in the result folder: hq.dsk's heading lines, then the list's capacities,
    // one line per section. Errors are thrown; a field its ten columns cannot hold is one,
    // naming the column and the section.
    std::string WriteHq2Dsk() const;
    // The plotted range: row 1's distance to the last distance that is a number.
    float RangeBegin() const;
    float RangeEnd() const;
    // The case of a one-case result folder (data_NN), 0 for another folder.
    std::int16_t ResultCase() const;
    // A set's folder (rm...).
    bool IsSetFolder() const;
    // The list's caption, naming its case or its set: two lists open side by side are told apart.
    std::string Caption() const;

private:
    // The rows from ryuka.dat; false when it is missing (after its box).
    [[nodiscard]] bool Set_Value();
    // The evaluation levels of each row from data7311.dat, its river from data7312.dat; false
    // after its box when the case's flow run gives none.
    [[nodiscard]] bool Set_Value2();
    std::string root_;
};
