#pragma once
// The writes of a section record, shared by the imports and the editors: the master row,
// the section row and the point rows, and deletion by bound record ids.
#include "pellock/rules/sections/sectionfile.h"

#include <map>

namespace pellock::sections {

// The master row's own fields of a section record.
struct MasterFields {
    std::string river;     // 支流名 (stored name)
    std::string mainRiver; // 本流名; empty stays Null
    float distance = 0;
    float interval = 0;
    std::int16_t year = 0;
};

// A record found by the river's queries.
struct RecordRef {
    std::int32_t id;
    float distance;
};

// Section-table values by column; a column not given stays Null (or keeps its value on
// an update).
using SectionValues = std::map<std::string, jet::Value>;

void InsertMaster(jet::Database& master, SectionKind kind, std::int32_t id, const MasterFields& fields);
void InsertSection(jet::Database& master, SectionKind kind, std::int32_t id, const SectionValues& values);
void UpdateSection(jet::Database& master, SectionKind kind, std::int32_t id, const SectionValues& values);
// Adds points of the kind's sections; its statement is prepared once for all of them.
class PointWriter {
public:
    PointWriter(jet::Database& master, SectionKind kind);
    // The points with 順序 from `firstOrder` in their order.
    void Insert(std::int32_t id, const std::vector<SectionPoint>& points, int firstOrder = 1);

private:
    jet::PreparedAction insert_;
};

// Adds whole records of a kind, the section rows with the same columns each time: the
// statements are prepared once for all of them (an import of thousands of sections).
class RecordWriter {
public:
    RecordWriter(jet::Database& master, SectionKind kind, std::vector<std::string> sectionColumns);
    // `values` in the order of the columns.
    void Add(std::int32_t id, const MasterFields& fields, const std::vector<jet::Value>& values,
             const std::vector<SectionPoint>& points);
    PointWriter& Points() { return points_; }

private:
    SectionKind kind_;
    jet::PreparedAction master_;
    jet::PreparedAction section_;
    PointWriter points_;
};
// Deletes the records' master rows (of the kind's flag), section rows and point rows.
void DeleteRecords(jet::Database& master, SectionKind kind, const std::vector<RecordRef>& records);
// The river's records of the kind through the saved queries: of one year in ascending
// distance, or of every year when `year` is empty.
std::vector<RecordRef> RiverRecords(jet::Database& master, SectionKind kind, const std::string& river,
                                         const std::optional<std::int16_t>& year);
// The record's points in 順序 order (the kind's saved point query).
std::vector<SectionPoint> ReadPoints(jet::Database& master, SectionKind kind, std::int32_t id);

} // namespace pellock::sections
