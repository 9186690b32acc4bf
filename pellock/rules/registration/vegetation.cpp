/*
 * Moves vegetation patches between a river file's fixed-column lines and 植生テーブル. On import,
 * CheckLines logs the faults of each line; Records then cuts the lines and settles each survey
 * year, and Where, Match and AddRows place, recognise or store one patch at a time. These steps
 * read fields through one table of columns, and patchOf is the single conversion behind both Match
 * and AddRows, so a line is compared exactly as it would be stored. WriteSyokusei goes the other
 * way and has to emit the fields in that same order. The insert, update and delete functions work
 * on one record id.
 */
#include "pellock/rules/registration/vegetation.h"
#include "shared/common/quantities.h"

#include "pellock/rules/registration/bedmaterial.h"
#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/registration/surveyyear.h"

#include <cmath>

namespace pellock {

namespace {

using riverfile::FieldCutter;
using riverfile::NumberField;

// The 5 is the 情報管理フラグ of vegetation records in 河川マスターテーブル. InsertPatch and UpdatePatch write to
// the first table of the list, so 植生テーブル has to stay in front.
const RecordTables kVegetationTables{5, {"植生テーブル"}};

// Columns of a vegetation line.
namespace vegetationcolumn {
// Start columns counted from 1, each field ten wide: Year at 111 fills 111 to 120, the end of the
// line.
constexpr std::size_t Distance = 21, Bank = 31, Position = 41, Width = 51, Length = 61,
                      Height = 71, Branch = 81, Density = 91, Tree = 101, Year = 111;
} // namespace vegetationcolumn

// Builds the patch as it will be stored. The survey year is left out because it belongs to the
// record and travels in PatchLine.
Patch patchOf(const FieldCutter& line)
{
    Patch p;
    p.division = int(numbers::Val(line.Division()));
    // Bank and distance become one signed number: bank 1 with 12.500 gives -12.5, bank 0 gives
    // 12.5. A distance of 0 gives plain 0 for either bank.
    p.position = SignedPosition(RoundedInt(line.Number(vegetationcolumn::Bank).value), line.Number(vegetationcolumn::Position).single());
    p.width = line.Number(vegetationcolumn::Width).single();
    p.length = line.Number(vegetationcolumn::Length).single();
    p.height = line.Number(vegetationcolumn::Height).single();
    p.branches = line.Number(vegetationcolumn::Branch).single();
    p.density = int(RoundedInt(line.Number(vegetationcolumn::Density).value));
    p.tree = int(RoundedInt(line.Number(vegetationcolumn::Tree).value));
    return p;
}

// The year to store: the field, or the year the 9999 question gave.
int yearOf(const FieldCutter& line, SurveyYearChoice& choice)
{
    // The number is formatted again without padding, so a field holding "      9999" reaches the
    // choice as "9999". The choice hands back text too, either the same year or the one entered.
    const NumberField field = line.Number(vegetationcolumn::Year);
    const std::string text = numbers::Format(field.value, "0");
    return int(RoundedInt(numbers::Val(choice.YearFor(text))));
}

// The row without 本支流区分, which only a new patch is given.
RowValues patchRow(const Patch& p)
{
    // The measures are optional and pass through Given, while the two types are plain numbers and
    // always carry a value, 0 when unset.
    return {{"横断位置", Given(p.position)}, {"植生幅", Given(p.width)},    {"植生長さ", Given(p.length)},
            {"植生高さ", Given(p.height)},   {"枝下高さ", Given(p.branches)}, {"繁茂タイプ", p.density},
            {"樹タイプ", p.tree}};
}

} // namespace

VegetationImport::VegetationImport(std::function<std::optional<std::int16_t>()> showNendoForm)
    : RecordImport(kVegetationTables), showNendoForm_(std::move(showNendoForm))
{
}

bool VegetationImport::YearAcceptable(const std::string& year)
{
    // Empty stands for all years, so it passes without the numeric checks.
    if (year.empty())
        return true;
    // Text that does not convert yields nothing, and that is tested before the value is used. The
    // search for "." also refuses "2001.0", which is whole in value but not typed as a plain year.
    const auto typed = numbers::Convert(year);
    return typed && year.find('.') == std::string::npos && quantities::Accepts(quantities::Year, *typed, storedvalue::Column::Integer);
}

bool VegetationImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    // The result for a line says only whether its fields convert. Range checks and the river name
    // check log their findings without changing it.
    return CheckEachLine(lines, [&](long n, const std::string& text) {
        const FieldCutter line(text);
        // A line cut short stores no patch of size 0 in year 0: its first missing field is a fault.
        for (const auto& [column, name] :
             {std::pair{vegetationcolumn::Distance, "距離標"}, std::pair{vegetationcolumn::Bank, "左右岸区分"},
              std::pair{vegetationcolumn::Position, "横断位置"}, std::pair{vegetationcolumn::Width, "植生幅"},
              std::pair{vegetationcolumn::Length, "植生長さ"}, std::pair{vegetationcolumn::Height, "植生高さ"},
              std::pair{vegetationcolumn::Branch, "枝下長さ"}, std::pair{vegetationcolumn::Density, "繁茂タイプ"},
              std::pair{vegetationcolumn::Tree, "樹タイプ"}, std::pair{vegetationcolumn::Year, "測量年度"}})
            if (!line.Reaches(column)) {
                // The fields it lacks would read as zeros: nothing more to check on this line.
                log.Fault(n, "行目 ," + std::string(name) + "がありません");
                // True despite the fault: the missing field is already logged, and no field has
                // failed to convert.
                return true;
            }
        bool convertible = true;
        const NumberField width = line.Number(vegetationcolumn::Width), length = line.Number(vegetationcolumn::Length),
                          height = line.Number(vegetationcolumn::Height), year = line.Number(vegetationcolumn::Year);
        // CheckNumeric stands before the && so that it runs for every field. With the operands
        // swapped, the first bad field would short-circuit the rest, and a line with a bad width
        // and a bad length would have only the width logged.
        for (const auto& [field, name] :
             {std::pair{line.Number(vegetationcolumn::Distance), "距離標"}, std::pair{line.Number(vegetationcolumn::Position), "横断位置"},
              std::pair{width, "植生幅"}, std::pair{length, "植生長さ"}, std::pair{height, "植生高さ"},
              std::pair{line.Number(vegetationcolumn::Branch), "枝下長さ"}, std::pair{line.Number(vegetationcolumn::Density), "繁茂タイプ"},
              std::pair{line.Number(vegetationcolumn::Tree), "樹タイプ"}, std::pair{year, "測量年度"}})
            convertible = CheckNumeric(log, n, field, name) && convertible;
        convertible = CheckDivision(log, n, line.Division()) && convertible;
        CheckRiverNamed(log, n, line.RiverName());
        // The bank is not in the numeric loop above; CheckBank examines it alone, and its result
        // counts towards convertibility like the others.
        convertible = CheckBank(log, n, line.Number(vegetationcolumn::Bank)) && convertible;
        for (const auto& [field, name] : {std::pair{width, "植生幅"}, std::pair{length, "植生長さ"}})
            CheckRange(log, n, field, quantities::Size, name);
        // Height has a limit of its own, apart from the one width and length share.
        CheckRange(log, n, height, quantities::TreeHeight, "植生高さ");
        // A year as the survey year's box takes it: a fraction would be stored rounded.
        if (year.numeric)
            if (const storedvalue::Fault fault = quantities::Check(quantities::Year, year.value, storedvalue::Column::Integer);
                fault != storedvalue::Fault::None)
                log.Fault(n, "行目 ,測量年度" + std::string(fault == storedvalue::Fault::NotWhole ? "が整数ではありません"
                                                                                              : "が有効範囲外です"));
        CheckRange(log, n, line.Number(vegetationcolumn::Distance), quantities::Distance, "距離標");
        // The file's distance from the bank is checked here before any sign is applied, since the
        // side is in the bank field.
        CheckRange(log, n, line.Number(vegetationcolumn::Position), quantities::PatchPosition, "横断位置");
        CheckRange(log, n, line.Number(vegetationcolumn::Branch), quantities::Offset, "枝下長さ");
        CheckRange(log, n, line.Number(vegetationcolumn::Density), quantities::Count, "繁茂タイプ");
        CheckRange(log, n, line.Number(vegetationcolumn::Tree), quantities::Count, "樹タイプ");
        return convertible;
    });
}

void VegetationImport::DeleteRiver(jet::Database& master, const std::string& storedRiver)
{
    // No year passes nullopt and deletes the river's patches of all years; "2001" limits it to
    // 2001. Text that does not convert becomes year 0, not nullopt, so it cannot widen the
    // deletion to every year.
    DeleteRiverRecords(master, kVegetationTables, storedRiver,
                       deleteYear_.empty() ? std::nullopt : std::optional<int>(int(numbers::Convert(deleteYear_).value_or(0))));
}

std::vector<PatchLine> VegetationImport::Records(const std::vector<std::string>& lines)
{
    // One choice serves the whole pass, so a file with several 9999 lines raises the question
    // once. The next import starts with a new choice and asks again.
    SurveyYearChoice choice("選択", showNendoForm_);
    std::vector<PatchLine> patches;
    for (std::size_t i = 0, end = riverfile::RecordsEnd(lines); i < end; ++i) {
        FieldCutter line(lines[i]);
        // The year is read before the line is moved into the list; afterwards the cutter may no
        // longer hold its text.
        const int year = yearOf(line, choice);
        patches.push_back({std::move(line), year});
    }
    return patches;
}

RecordPlace VegetationImport::Where(const PatchLine& p) const
{
    // The year is the settled one, not the field: a 9999 line answered with 2003 is placed under
    // 2003.
    return {p.line.RiverName(), p.line.Number(vegetationcolumn::Distance).single(), p.year};
}

void VegetationImport::AddRows(jet::Database& master, std::int32_t id, const PatchLine& p)
{
    InsertPatch(master, id, patchOf(p.line));
}

std::optional<std::int32_t> VegetationImport::Match(jet::Database& master, const std::string& river, const PatchLine& line)
{
    // Both sides are compared as singles. A value such as 12.345 differs between single and
    // double, so comparing at mixed precision would miss an equal patch and store it twice.
    const Patch p = patchOf(line.line);
    const float distance = line.line.Number(vegetationcolumn::Distance).single();
    // A row with Null 本支流区分, as the editor leaves it, never matches. The division of a line's
    // patch is always set by patchOf, so it can be dereferenced here. The first equal row wins.
    for (auto rows = RiverRecords(master, "Q_植生", river, line.year); !rows.isEOF(); rows.MoveNext())
        if (!rows["本支流区分"].isNull() && rows["本支流区分"].toInt() == *p.division && rows["距離標"].toSingle() == distance &&
            rows["横断位置"].toSingle() == p.position && rows["植生長さ"].toSingle() == p.length &&
            rows["植生幅"].toSingle() == p.width && rows["植生高さ"].toSingle() == p.height &&
            rows["枝下高さ"].toSingle() == p.branches && rows["繁茂タイプ"].toInt() == p.density &&
            rows["樹タイプ"].toInt() == p.tree)
            return std::int32_t(rows["レコード情報"].toLong());
    return std::nullopt;
}

std::vector<std::string> FileYears(const std::vector<std::string>& lines, const std::string& river)
{
    // Lines of other rivers are skipped. For lines of 2001, 2005 and 2001 the result is 2001,
    // 2005.
    std::vector<std::string> years;
    for (const auto& text : lines)
        if (FieldCutter(text).RiverName() == river)
            AddFileYear(years, text);
    return years;
}

void InsertPatch(jet::Database& master, std::int32_t id, const Patch& p)
{
    RowValues row = patchRow(p);
    // Added only here, as patchRow is shared with UpdatePatch.
    row.push_back({"本支流区分", Given(p.division)});
    InsertKindRow(master, kVegetationTables.tables.front(), id, row);
}

void UpdatePatch(jet::Database& master, std::int32_t id, const Patch& p, const jet::Recordset* shown)
{
    // The patch's division is ignored, so one stored by an import survives later edits of the
    // record.
    UpdateKindRow(master, kVegetationTables.tables.front(), id, patchRow(p), shown);
}

void DeletePatchRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kVegetationTables, id); }

bool WriteSyokusei(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    // The first callback selects the rows of the river and year, the second turns one row into one
    // line.
    return WriteRiverFile(state, "WriteSyokusei", path, river,
                          [&] { return WriterRows(*state.gdbMaster, kVegetationTables, river, yearText); },
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              const RowReals real(row, river);
                              auto whole = [&](const char* field) { return riverfile::Int10(long(row[field].toLong())); };
                              // Undoes SignedPosition: -12.5 goes out as bank 1 and 12.500, while
                              // 0 counts as bank 0.
                              const float position = row["横断位置"].toSingle();
                              // The columns come purely from the order and width of the joined
                              // fields. A field added, dropped or moved here must be matched in
                              // vegetationcolumn, or the import reads its neighbours wrongly.
                              lines.push_back(numbers::Format(row["本支流区分"].toDouble(), "0") + riverField +
                                              real("距離標") + riverfile::Int10(position < 0 ? 1 : 0) +
                                              real(std::fabs(position), "横断位置") + real("植生幅") +
                                              real("植生長さ") +
                                              real("植生高さ") +
                                              real("枝下高さ") + whole("繁茂タイプ") +
                                              whole("樹タイプ") + whole("測量年度"));
                          });
}

} // namespace pellock
