#pragma once
// The plan and present section files: per section four attribute lines, then the points
// four to a line, 32 columns a point. One layout table per kind drives the reader, the
// checking pass and the writer, so that the two directions cannot drift apart.
#include "pellock/rules/registration/importer.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/riverfile.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellock::sections {

using ::SectionKind;

// A 10-column slot of an attribute line: a column of the section table, or (column
// nullptr) a slot the reader skips and the writer fills with `constant`.
struct AttributeSlot {
    const char* column;
    const char* name; // as the checking pass names it
    const char* constant = nullptr;
    const quantities::Quantity* quantity = nullptr; // what a column holds, as its boxes take it
};

struct SectionLayout {
    const char* kindName;     // "計画河道断面"
    const char* sectionTable;
    const char* pointTable;
    const char* kindQuery;    // river and year: Q_計画河道断面
    const char* riverQuery;   // river, all years: Q_計画断面削除
    const char* pointQuery;   // one record's points: Q_計画座標
    const char* logKindText;  // "計画河道断面  "
    const char* yearName;     // "計画年度" or "測量年度"
    const char* divisionFault;
    const char* pointName;    // "計画断面座標："
    const char* writerName;   // WritePlanDuzoz
    const char* segmentColumn;
    std::vector<AttributeSlot> line2; // from column 1, ten columns each, the segment after them
    std::vector<AttributeSlot> line3; // from column 1, then 20 blanks
    const char* line4Lead;    // the first 10 columns of line 4
    AttributeSlot area;       // columns 11-20 of line 4
    const char* line4Tail;    // after the point count
};

const SectionLayout& Layout(SectionKind kind);

// The four pile coordinates of line 1, columns 41 to 80 (both kinds).
const std::vector<AttributeSlot>& PileSlots();

struct SectionPoint {
    std::int16_t code = 0;
    float distance = 0;
    float height = 0;
    float roughness = 0;
};

// One section as the file gives it, blank fields read as zero. `attributes` follow the
// kind's columns in the order of AttributeColumns().
struct SectionRecord {
    std::int16_t division = 0;
    std::string river;  // as in the file (romaji)
    float distance = 0;
    float interval = 0;
    std::string yearText; // columns 81-90, trimmed; "0" when blank
    std::string segment;  // line 2, columns 111-120 as they stand
    std::int16_t count = 0; // 座標数 as the file gives it
    std::vector<float> attributes;
    std::vector<SectionPoint> points;
};

// The section table's numeric columns the file carries: piles, line 2, line 3, the area.
std::vector<const char*> AttributeColumns(SectionKind kind);

// A whole number of a 16-bit column, rounded as the old runtime's CInt did; nothing when
// it does not fit.
std::optional<std::int16_t> Integer16(double value);

// Reads the file's records and logs every fault. A point count that is not a number
// leaves the reader without the length of the record, so it stops there. Returns the
// records when every field can be stored, nothing when some cannot (its fault is logged).
// A record cut off by the end of the file throws the input-past-end error.
std::optional<std::vector<SectionRecord>> ReadSections(SectionKind kind, const std::vector<std::string>& lines,
                                                       ImportLog& log);

// The writers of the export dialog: the river's sections of the kind (of one year when
// the text is not empty), in レコード情報 order, their points grouped by record in 順序
// order; a section without points is written with the count 0.
[[nodiscard]] bool WritePlanDuzoz(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);
[[nodiscard]] bool WriteNowDuzoz(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock::sections
