/*
 * Planned levee sections are cut from the file's lines, checked, stored and written back here. A
 * record is a section line, then for each bank a line with two berm counts and the berm lines of
 * its two faces. Both CheckLines and Records go through readRecords, so what is checked is what is
 * stored. The section and bank values become one row through LeveeValues, while the berms go to
 * their own table, keyed by record, face and order. WritePlanTeibou reads both tables and produces
 * the same line layout.
 */
#include "pellock/rules/registration/planlevee.h"

#include "platform/msg/errors.h"
#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"

#include <optional>

namespace pellock {

namespace {

using riverfile::FieldCutter;
using riverfile::NumberField;

// The section's own table has to come first, since InsertLeveeRow and UpdateLeveeRow take it with
// tables.front().
const RecordTables kLeveeTables{9, {"計画堤防断面テーブル", "堤防横断面図小段テーブル"}};

// Berms announced by a count; none for a count that is not a whole number of berms its
// column holds, which the check logs.
std::optional<long> announcedOrNone(const NumberField& count)
{
    // An unusable count stays apart from a count of 0: a face with 0 berms is valid and has no
    // berm lines, while an unusable count hides where the next line belongs.
    return count.numeric && WithinRange(count, quantities::Count) ? std::optional<long>(long(count.value)) : std::nullopt;
}
// For callers that need a plain number; an unusable count becomes 0 here, so readRecords asks
// announcedOrNone before it relies on this.
long announced(const NumberField& count) { return announcedOrNone(count).value_or(0); }

// Cuts the records off the lines; a file that ends inside a record cannot be read. A count
// that announces no number of berms leaves the next record's start unknown: the reading
// ends with its record.
// `log`, when given, names the file's lines.
std::vector<LeveeFileRecord> readRecords(const std::vector<std::string>& lines, const ImportLog* log = nullptr)
{
    std::vector<LeveeFileRecord> records;
    std::size_t at = 0;
    // Hands out the next line and its number, counted from 1 within `lines`. Running out of lines
    // throws, naming the first line that is absent; with a log the number is first turned into the
    // file's own.
    auto next = [&](long& lineNo) -> FieldCutter {
        if (at >= lines.size())
            throw msg::error(msg::ErrInputPastEnd, " " + std::to_string(log ? log->FileLineNo(long(at) + 1) : long(at) + 1) + "行目");
        lineNo = long(at) + 1;
        return FieldCutter(lines[at++]);
    };
    // Two berms share a line, the first at columns 1, 11 and 21, the second at 31, 41 and 51. A
    // count of 3 takes two lines, the second half filled. bermLineNos grows together with berms,
    // so the same index gives a berm its line number.
    auto readBerms = [&](LeveeFileRecord& r, int face, long count) {
        for (long i = 0; i < count; i += 2) {
            long lineNo = 0;
            FieldCutter line = next(lineNo);
            for (long k = i; k < count && k < i + 2; ++k) {
                const std::size_t first = k == i ? 1 : 31;
                r.berms[face].push_back({line.Number(first), line.Number(first + 10), line.Number(first + 20)});
                r.bermLineNos[face].push_back(lineNo);
            }
        }
    };
    const std::size_t end = riverfile::RecordsEnd(lines);
    // `end` bounds only where a record may start; the lines inside a record are fetched by `next`,
    // which throws when they run out.
    for (bool readable = true; readable && at < end;) {
        LeveeFileRecord r;
        FieldCutter section = next(r.lineNo);
        r.division = section.Division();
        r.river = section.RiverName();
        r.start = section.Number(21), r.end = section.Number(31);
        r.presentLow = section.Number(41), r.plannedLow = section.Number(51);
        // Bank b owns the faces 2b and 2b + 1, river side before land side, so the right bank has
        // faces 2 and 3. The left bank's berm lines stand before the right bank's line, which
        // therefore cannot be found until both left counts are known.
        for (int b = 0; b < 2; ++b) {
            LeveeFileBank& bank = r.banks[b];
            FieldCutter line = next(bank.lineNo);
            bank.presentPlain = line.Number(1), bank.plannedPlain = line.Number(11);
            bank.crown = line.Number(21), bank.freeboard = line.Number(31);
            bank.counts[0] = line.Number(41), bank.counts[1] = line.Number(51);
            // Both counts have to be usable before a berm line is read, since the land-side berms
            // start where the river-side ones end.
            readable = readable && announcedOrNone(bank.counts[0]) && announcedOrNone(bank.counts[1]);
            if (!readable)
                break;
            readBerms(r, 2 * b, announced(bank.counts[0]));
            readBerms(r, 2 * b + 1, announced(bank.counts[1]));
        }
        // The record is kept even when a count ended the reading, so that CheckLines can log that
        // count against its line.
        records.push_back(std::move(r));
    }
    return records;
}

// The counts follow the face order of readRecords: counts[0] and counts[1] are the left bank's
// river and land side, counts[2] and counts[3] the right bank's.
LeveeValues valuesOf(const LeveeFileRecord& r)
{
    LeveeValues v;
    v.start = r.start.single(), v.end = r.end.single();
    v.presentLow = r.presentLow.single(), v.plannedLow = r.plannedLow.single();
    for (int b = 0; b < 2; ++b) {
        const LeveeFileBank& bank = r.banks[b];
        v.presentPlain[b] = bank.presentPlain.single(), v.plannedPlain[b] = bank.plannedPlain.single();
        v.crown[b] = bank.crown.single(), v.freeboard[b] = bank.freeboard.single();
        v.counts[2 * b] = std::int16_t(announced(bank.counts[0]));
        v.counts[2 * b + 1] = std::int16_t(announced(bank.counts[1]));
    }
    return v;
}

// Faces are stored as 1 to 4 and 順序 starts again at 1 on each, so the right bank's land side,
// index 3, gets 小段位置 4. WriteSyoudan selects and sorts by the same numbers. Nothing is deleted
// here; berms already stored for the record have to be gone beforehand.
void insertBerms(jet::Database& master, std::int32_t id, const LeveeFileRecord& r)
{
    for (int face = 0; face < 4; ++face) {
        int order = 0;
        for (const LeveeFileBerm& b : r.berms[face])
            master.execute("INSERT INTO 堤防横断面図小段テーブル (レコード情報, 小段位置, 順序, 法勾配, 小段高, 小段幅) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           {id, face + 1, ++order, b.slope.single(), b.height.single(), b.width.single()});
    }
}

RowValues leveeRow(const LeveeValues& v)
{
    // Values and column names pair by position, so the two lists have to be changed together. The
    // roughness values go bank by bank, but crown and freeboard each list left, then right.
    const std::optional<float> values[] = {v.start,           v.end,           v.presentLow,      v.plannedLow,
                                           v.presentPlain[0], v.plannedPlain[0], v.presentPlain[1], v.plannedPlain[1],
                                           v.crown[0],        v.crown[1],        v.freeboard[0],    v.freeboard[1]};
    const char* const columns[] = {"区間始点", "区間終点", "現況低水路粗度係数", "計画低水路粗度係数",
                                   "現況左岸高水敷粗度係数", "計画左岸高水敷粗度係数", "現況右岸高水敷粗度係数",
                                   "計画右岸高水敷粗度係数", "左岸天端高", "右岸天端高", "左岸余裕高", "右岸余裕高"};
    RowValues row;
    for (std::size_t i = 0; i < std::size(values); ++i)
        row.push_back({columns[i], Given(values[i])});
    for (int face = 0; face < 4; ++face)
        row.push_back({std::string(kLeveeFaces[std::size_t(face)]) + "段数", int(v.counts[face])});
    return row;
}

} // namespace

PlanLeveeImport::PlanLeveeImport() : RecordImport(kLeveeTables) {}

// All records are cut before the first check, so a file that ends inside a record throws before
// any fault is logged. The result covers fields that cannot be converted; range faults are only
// logged.
bool PlanLeveeImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    bool convertible = true;
    for (const LeveeFileRecord& r : readRecords(lines, &log)) {
        const long n = r.lineNo;
        // CheckNumeric stands left of &&, so each field is tested and logged even after an earlier
        // one has failed.
        for (const auto& [field, name] : {std::pair{&r.start, "区間始点"}, std::pair{&r.end, "区間終点"},
                                          std::pair{&r.presentLow, "現況低水路粗度係数"},
                                          std::pair{&r.plannedLow, "計画低水路粗度係数"}})
            convertible = CheckNumeric(log, n, *field, name) && convertible;
        convertible = CheckDivision(log, n, r.division) && convertible;
        CheckRiverNamed(log, n, r.river);
        CheckRange(log, n, r.start, quantities::Distance, "区間始点");
        CheckRange(log, n, r.end, quantities::Distance, "区間終点");
        CheckRange(log, n, r.presentLow, quantities::Roughness, "現況低水路粗度係数");
        CheckRange(log, n, r.plannedLow, quantities::Roughness, "計画低水路粗度係数");
        for (int b = 0; b < 2; ++b) {
            const LeveeFileBank& bank = r.banks[b];
            const std::string side = b == 0 ? "左岸" : "右岸";
            // Only the two counts carry their bank in the name; for the other fields the line
            // number in the log tells the banks apart.
            for (const auto& [field, name] :
                 {std::pair{&bank.presentPlain, std::string("現況高水敷粗度係数")}, std::pair{&bank.plannedPlain, std::string("計画高水敷粗度係数")},
                  std::pair{&bank.crown, std::string("天端高")}, std::pair{&bank.freeboard, std::string("余裕高")},
                  std::pair{&bank.counts[0], side + "川表段数"}, std::pair{&bank.counts[1], side + "川裏段数"}})
                convertible = CheckNumeric(log, bank.lineNo, *field, name) && convertible;
            // readRecords stops at a count it cannot use, so a record with such a count is the
            // last one this loop sees.
            for (int c = 0; c < 2; ++c)
                CheckRange(log, bank.lineNo, bank.counts[c], quantities::Count, side + (c == 0 ? "川表段数" : "川裏段数"));
            CheckRange(log, bank.lineNo, bank.presentPlain, quantities::Roughness, "現況高水敷粗度係数");
            CheckRange(log, bank.lineNo, bank.plannedPlain, quantities::Roughness, "計画高水敷粗度係数");
            CheckRange(log, bank.lineNo, bank.crown, quantities::Level, "天端高");
            CheckRange(log, bank.lineNo, bank.freeboard, quantities::Freeboard, "余裕高");
            // Every face's berms are stored, so every face's values are tested as their boxes test
            // them; a land-side face of the right bank that stands upright also stops the import at once.
            for (int face = 2 * b; face < 2 * b + 2; ++face)
                for (const LeveeFileBerm& berm : r.berms[face]) {
                    const std::string faceName = std::string(kLeveeFaces[std::size_t(face)]) + "：";
                    // Upright or flat: 0 or below, or one its field writes as 0.
                    const storedvalue::Fault slope =
                        !berm.slope.numeric              ? storedvalue::Fault::NotNumber
                        : !(berm.slope.single() > 0.0f) ? storedvalue::Fault::NotAboveZero
                                                         : quantities::Check(quantities::BermSlope, berm.slope.single());
                    // Just these two faults count as upright. Any other range fault of the slope
                    // does not stop the import here and is left to CheckRange below.
                    const bool upright = slope == storedvalue::Fault::NotAboveZero || slope == storedvalue::Fault::WrittenAsZero;
                    // The first fault found is the one shown, and the number tests come first,
                    // since an unreadable slope cannot be judged upright. MayStandUpright takes
                    // the face counted from 1, as 小段位置 stores it, hence face + 1.
                    const std::string fault =
                        !berm.slope.numeric    ? "法勾配が数値ではありません"
                        : !berm.height.numeric ? "小段高が数値ではありません"
                        : !berm.width.numeric  ? "小段幅が数値ではありません"
                        : upright && !MayStandUpright(face + 1)
                            ? storedvalue::Message(storedvalue::Style::Pellock, "法勾配", slope)
                            : "";
                    // Unlike the faults that are only logged, this one shows its box, stops the
                    // log and leaves at once; later berms, banks and records are not looked at.
                    if (!fault.empty()) {
                        ModuleMain::Refuse(faceName + fault);
                        log.Stop();
                        return false;
                    }
                }
            // A second pass, so that the berms' range faults are logged only after both faces of
            // the bank have got through the test that stops the import. It runs by index because
            // the line numbers lie in a parallel list.
            for (int face = 2 * b; face < 2 * b + 2; ++face)
                for (std::size_t k = 0; k < r.berms[face].size(); ++k) {
                    const LeveeFileBerm& berm = r.berms[face][k];
                    const long lineNo = r.bermLineNos[face][k];
                    const std::string faceName = std::string(kLeveeFaces[std::size_t(face)]) + "：";
                    CheckRange(log, lineNo, berm.slope, quantities::BermSlope, faceName + "法勾配");
                    CheckRange(log, lineNo, berm.height, quantities::Level, faceName + "小段高");
                    CheckRange(log, lineNo, berm.width, quantities::Offset, faceName + "小段幅");
                }
        }
    }
    return convertible;
}

// Without a log, an error about absent lines gives the position within `lines`.
std::vector<LeveeFileRecord> PlanLeveeImport::Records(const std::vector<std::string>& lines) { return readRecords(lines); }

void PlanLeveeImport::AddRows(jet::Database& master, std::int32_t id, const LeveeFileRecord& r)
{
    // Berms and counts come from the same record: readRecords cut as many berms for a face as
    // valuesOf puts in its 段数 column.
    insertBerms(master, id, r);
    InsertLeveeRow(master, id, valuesOf(r));
}

// A stored section matches when both its ends are equal; the first such record is taken. Both
// sides are compared in single precision, because a value such as 0.1 held as a double would not
// equal the same value stored as a float.
std::optional<std::int32_t> PlanLeveeImport::Match(jet::Database& master, const std::string& river, const LeveeFileRecord& r)
{
    for (auto rows = RiverRecords(master, "Q_計画堤防断面", river); !rows.isEOF(); rows.MoveNext())
        if (rows["区間始点"].toSingle() == r.start.single() && rows["区間終点"].toSingle() == r.end.single())
            return std::int32_t(rows["レコード情報"].toLong());
    return std::nullopt;
}

void PlanLeveeImport::Update(jet::Database& master, std::int32_t id, const LeveeFileRecord& r)
{
    // The old berms have to go first: with five stored and two in the file, orders 3 to 5 would
    // otherwise remain and orders 1 and 2 would be there twice.
    master.execute("DELETE FROM 堤防横断面図小段テーブル WHERE レコード情報 = ?", {id});
    insertBerms(master, id, r);
    UpdateLeveeRow(master, id, valuesOf(r));
}

void InsertLeveeRow(jet::Database& master, std::int32_t id, const LeveeValues& values)
{
    InsertKindRow(master, kLeveeTables.tables.front(), id, leveeRow(values));
}

// Writes the section's row and leaves the berms alone; a caller that changes them stores them
// itself, as Update does.
void UpdateLeveeRow(jet::Database& master, std::int32_t id, const LeveeValues& values, const jet::Recordset* shown)
{
    UpdateKindRow(master, kLeveeTables.tables.front(), id, leveeRow(values), shown);
}

void DeleteLeveeRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kLeveeTables, id); }

// Returns the berm lines of one face, counted from 1, with the number of berms really found. A
// count of 0 or less gives no lines and asks the database nothing.
BermLines WriteSyoudan(jet::Database& master, std::int32_t id, int count, int face, const riverfile::FieldPlace& place)
{
    BermLines out;
    if (count <= 0)
        return out;
    // `count` is an upper limit: with 4 announced and 3 stored, three rows come back and `written`
    // ends at 3.
    auto rows = master.openRecordset("SELECT * FROM 堤防横断面図小段テーブル WHERE レコード情報 = ? AND 小段位置 = ? "
                                     "ORDER BY 順序 LIMIT ?",
                                     jet::RecordsetType::Snapshot, {id, face, count});
    std::string line;
    for (; !rows.isEOF(); rows.MoveNext()) {
        // A copy for each berm, so that the field name can be set for each value while the
        // caller's place stays as it was.
        riverfile::FieldPlace at = place;
        for (const char* field : {"法勾配", "小段高", "小段幅"}) {
            at.field = field;
            line += riverfile::Real10(rows[field].toSingle(), at);
        }
        // Two berms of three ten-column fields fill a line of 60 columns, which puts the second
        // berm at column 31, where readBerms looks for it.
        if (++out.written % 2 == 0) {
            out.lines.push_back(line);
            line.clear();
        }
    }
    // An odd number leaves one berm over, which gets a line of its own: three berms make two
    // lines.
    if (!line.empty())
        out.lines.push_back(line);
    return out;
}

bool WritePlanTeibou(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    jet::Database& master = *state.gdbMaster;
    return WriteRiverFile(state, "WritePlanTeibou", path, river, [&] { return WriterRows(master, kLeveeTables, river, yearText); },
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              const std::int32_t id = std::int32_t(row["レコード情報"].toLong());
                              const RowReals real(row, river, "区間始点");
                              // The leading 0 fills the division column, the same for every record
                              // written.
                              lines.push_back("0" + riverField + real("区間始点") + real("区間終点") + real("現況低水路粗度係数") +
                                              real("計画低水路粗度係数"));
                              for (int b = 0; b < 2; ++b) {
                                  const std::string side = b == 0 ? "左岸" : "右岸";
                                  BermLines faces[2];
                                  // Both faces are read before the bank line is put together,
                                  // because that line comes first in the file and has to state how
                                  // many berms follow. If 段数 says 4 but 3 are stored, it states 3
                                  // and two berm lines follow.
                                  for (int c = 0; c < 2; ++c) {
                                      const std::string count = side + (c == 0 ? "川表段数" : "川裏段数");
                                      // Turns bank and side into the stored face number: b = 1 and
                                      // c = 0, the right bank's river side, gives 3.
                                      faces[c] = WriteSyoudan(master, id, row[count].toInt(), 2 * b + c + 1,
                                                              real.Place(count));
                                  }
                                  // The bank line announces the berms written, never more.
                                  lines.push_back(real("現況" + side + "高水敷粗度係数") +
                                                  real("計画" + side + "高水敷粗度係数") +
                                                  real(side + "天端高") + real(side + "余裕高") +
                                                  riverfile::Int10(faces[0].written) + riverfile::Int10(faces[1].written));
                                  // River side before land side, the order in which readRecords
                                  // takes the berm lines off again.
                                  for (const BermLines& face : faces)
                                      lines.insert(lines.end(), face.lines.begin(), face.lines.end());
                              }
                          });
}

} // namespace pellock
