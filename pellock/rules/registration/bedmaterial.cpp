/*
 * Carries bed material samples between fixed-column text lines and the database. On import,
 * CheckLines judges the lines, while AddRows and Update cut a line into a BedSample with sampleOf
 * and write it through sampleRow, the same path the editor's inserts and updates take.
 * WriteMaterial goes the other way and builds lines from stored rows. Reader and writer must agree
 * on the column layout and on the sign of 採取位置, which holds the bank.
 */
#include "pellock/rules/registration/bedmaterial.h"

#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"

#include <cmath>

namespace pellock {

namespace {

using riverfile::FieldCutter;
using riverfile::NumberField;

// The 4 is the same flag ZairyoEditor gives for its records, so the import and the editor work on
// the same kind.
const RecordTables kBedTables{4, {"河床材料テーブル"}, "Q_河床材料"};

// Columns of a bed material line.
namespace bedcolumn {
// Columns count from 1, hence the Distance - 1 where the text is indexed directly. Fields are ten
// wide: the tenth grain starts at 51 + 90 = 141 and ends just before Mean at 151.
constexpr std::size_t Distance = 21, Bank = 31, Position = 41, Grain = 51, Mean = 151,
                      Representative = 161, Density = 171;
} // namespace bedcolumn

// Names for the log, in the order of the grain fields on the line; the database columns are
// spelled differently and stand in kGrainColumns. Both lists are indexed by the same i.
const char* const kGrainNames[] = {"粒径加積（ｄ１０）", "粒径加積（ｄ２０）", "粒径加積（ｄ３０）", "粒径加積（ｄ４０）",
                                   "粒径加積（ｄ５０）", "粒径加積（ｄ６０）", "粒径加積（ｄ７０）", "粒径加積（ｄ８０）",
                                   "粒径加積（ｄ９０）", "粒径加積（ｄ１００）"};

// A field of a line after 距離標 and the bank, with its name and what it measures.
struct MeasuredField {
    NumberField field;
    std::string name;
    const quantities::Quantity& quantity;
};

// The fields of a line after 距離標 and the bank, in the order of the checks.
std::vector<MeasuredField> measured(const FieldCutter& line)
{
    std::vector<MeasuredField> fields = {{line.Number(bedcolumn::Position), "採取位置", quantities::SamplePosition}};
    for (std::size_t i = 0; i < 10; ++i)
        fields.push_back({line.Number(bedcolumn::Grain + 10 * i), kGrainNames[i], quantities::GrainSize});
    fields.push_back({line.Number(bedcolumn::Mean), "平均粒径", quantities::GrainSize});
    fields.push_back({line.Number(bedcolumn::Representative), "代表粒径", quantities::GrainSize});
    fields.push_back({line.Number(bedcolumn::Density), "密度", quantities::Density});
    return fields;
}

// Fills every optional, so an import overwrites all the sample's columns, whereas the editor can
// leave some empty to keep what is stored. Bank 1 with distance 25.5 becomes position -25.5.
BedSample sampleOf(const FieldCutter& line)
{
    BedSample s;
    s.division = int(numbers::Val(line.Division()));
    s.position = SignedPosition(RoundedInt(line.Number(bedcolumn::Bank).value), line.Number(bedcolumn::Position).single());
    for (std::size_t i = 0; i < 10; ++i)
        s.grains[i] = line.Number(bedcolumn::Grain + 10 * i).single();
    s.mean = line.Number(bedcolumn::Mean).single();
    s.representative = line.Number(bedcolumn::Representative).single();
    s.density = line.Number(bedcolumn::Density).single();
    return s;
}

// Insert and update share this list, so a new column added here reaches both. Grains are paired
// with their columns by index.
RowValues sampleRow(const BedSample& s)
{
    RowValues row = {{"本支流区分", Given(s.division)}, {"採取位置", Given(s.position)}};
    for (std::size_t i = 0; i < kGrainColumns.size(); ++i)
        row.push_back({kGrainColumns[i], Given(s.grains[i])});
    row.insert(row.end(), {{"平均粒径", Given(s.mean)}, {"代表粒径", Given(s.representative)}, {"密度", Given(s.density)}});
    return row;
}

} // namespace

// 0 - 0 is +0: a position of 0 is stored as 0, on the left bank.
float SignedPosition(long bank, float distance) { return bank != 0 ? 0.0f - distance : distance; }

BedMaterialImport::BedMaterialImport() : LineImport(kBedTables, bedcolumn::Distance) {}

// A line's result depends on its numbers, division and bank. The river name and range checks can
// add to the log but do not change the result.
bool BedMaterialImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    return CheckEachLine(lines, [&](long n, const std::string& text) {
        const FieldCutter line(text);
        bool convertible = true;
        const auto fields = measured(line);
        // A blank distance reads as 0 when stored but is reported, since a sample needs one.
        const bool blankDistance =
            text.size() < bedcolumn::Distance || text.compare(bedcolumn::Distance - 1, 10, std::string(10, ' ')) == 0;
        // A line shorter than 21 columns has no distance field and counts as blank too; testing
        // the size first also keeps compare from starting past the end of the text, which would
        // throw. The hand-made field sends the blank down the path of a value that is not numeric.
        if (blankDistance)
            convertible = CheckNumeric(log, n, {false, 0}, "距離標");
        else
            convertible = CheckNumeric(log, n, line.Number(bedcolumn::Distance), "距離標");
        // The check stands left of && so that it still runs after an earlier failure; the other
        // way round, a bad position would keep a bad density out of the log.
        for (const auto& [field, name, kind] : fields)
            convertible = CheckNumeric(log, n, field, name) && convertible;
        convertible = CheckDivision(log, n, line.Division()) && convertible;
        CheckRiverNamed(log, n, line.RiverName());
        convertible = CheckBank(log, n, line.Number(bedcolumn::Bank)) && convertible;
        // A separate pass, so a line's number checks all come before its range checks.
        for (const auto& [field, name, quantity] : fields)
            CheckRange(log, n, field, quantity, name);
        // A blank distance has been reported above, so its range is not checked as well.
        if (!blankDistance)
            CheckRange(log, n, line.Number(bedcolumn::Distance), quantities::Distance, "距離標");
        return convertible;
    });
}

void BedMaterialImport::AddRows(jet::Database& master, std::int32_t id, const FieldCutter& line)
{
    InsertBedSample(master, id, sampleOf(line));
}

void BedMaterialImport::Update(jet::Database& master, std::int32_t id, const FieldCutter& line)
{
    // No shown row is passed, as an import has no edited record to compare with.
    UpdateBedSample(master, id, sampleOf(line));
}

void InsertBedSample(jet::Database& master, std::int32_t id, const BedSample& sample)
{
    // Writes the sample row alone; the distance is not part of BedSample and has to be stored with
    // the master row.
    InsertKindRow(master, kBedTables.tables.front(), id, sampleRow(sample));
}

void UpdateBedSample(jet::Database& master, std::int32_t id, const BedSample& sample, const jet::Recordset* shown)
{
    UpdateKindRow(master, kBedTables.tables.front(), id, sampleRow(sample), shown);
}

void DeleteBedRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kBedTables, id); }

bool WriteMaterial(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    // The pieces are joined in the order of the bedcolumn positions, which is what lets the import
    // read the line back. A stored -25.5 is written as bank 1 and distance 25.500, the reverse of
    // SignedPosition.
    return WriteRiverFile(state, "WriteMaterial", path, river,
                          [&] { return WriterRows(*state.gdbMaster, kBedTables, river, yearText); },
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              const RowReals real(row, river);
                              const float position = row["採取位置"].toSingle();
                              std::string line = numbers::Format(row["本支流区分"].toDouble(), "0") + riverField +
                                                 real("距離標") + riverfile::Int10(position < 0 ? 1 : 0) +
                                                 real(std::fabs(position), "採取位置");
                              // From here on the line continues at column 51, so the order of
                              // kGrainColumns is also the order in the file.
                              for (const char* c : kGrainColumns)
                                  line += real(c);
                              for (const char* c : {"平均粒径", "代表粒径", "密度"})
                                  line += real(c);
                              lines.push_back(line);
                          });
}

} // namespace pellock
