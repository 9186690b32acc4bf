/*
 * Runs the trace level and observed level files through import and export on a fixture database,
 * and checks the date conversions both rely on. `trace` and `event` build file lines in fixed
 * columns, `KindFiles` writes, imports and exports them, and `rows` flattens the stored records
 * into one string to compare. An import given the river's name replaces that river's records of
 * the kind, while one given an empty name updates by distance, so the third argument of `Import`
 * decides which records a test expects to survive.
 */
#include "pellock/rules/registration/observedlevel.h"
#include "pellock/rules/registration/tracelevel.h"

#include "platform/text/cp932.h"
#include "pellock/testing/kindfiles.h"
#include "pellock/rules/registration/kindsupport.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/rules/registration/riverfile.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

namespace {

using pellocktest::KindFiles;

// Flattens the river's records into one string: fields joined by ":", a Null as "-", a space after
// each record. The river is the single bound value, so the SQL must hold exactly one "?".
std::string rows(jet::Database& m, const std::string& sql)
{
    auto rs = m.openRecordset(sql, jet::RecordsetType::Snapshot, {fixture::kMainRiver});
    std::string out;
    for (; !rs.isEOF(); rs.MoveNext()) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            out += (i ? ":" : "") + (rs.field(i).isNull() ? std::string("-") : rs.field(i).toString());
        out += " ";
    }
    return out;
}

TEST(LevelDates, FileAndTypedForms)
{
    EXPECT_EQ(pellock::FileDate("200008011530"), "2000/08/01 15:30:00");
    // Blank columns give an empty text, which is a result and stands for Null; only a text that is
    // no date gives nothing.
    EXPECT_EQ(pellock::FileDate("            "), "");
    EXPECT_EQ(pellock::FileDate(""), "");
    // In turn: month 13, 30 February, hour 24, eleven columns instead of twelve, and a letter
    // among the digits.
    for (const char* bad : {"200013011530", "200002301530", "200008012430", "20000801153", "2000080115x0"})
        EXPECT_FALSE(pellock::FileDate(bad)) << bad;
    EXPECT_EQ(pellock::FileDate("200002291200"), "2000/02/29 12:00:00");
    // A typed date may leave out leading zeros, the seconds or the whole time, but an hour needs
    // its minutes. An empty text is refused here, unlike the blank columns of a file.
    EXPECT_EQ(pellock::TypedDate("2000/8/1 15:30"), "2000/08/01 15:30:00");
    EXPECT_EQ(pellock::TypedDate("00/01/01 00:00"), "2000/01/01 00:00:00");
    EXPECT_EQ(pellock::TypedDate("2004/10/20 21:00:00"), "2004/10/20 21:00:00");
    EXPECT_EQ(pellock::TypedDate("1998/7/4"), "1998/07/04 00:00:00");
    for (const char* bad : {"2000/13/01 00:00", "abc", "2000/08/01 15", "2000-08-01 15:30", ""})
        EXPECT_FALSE(pellock::TypedDate(bad)) << bad;
    EXPECT_EQ(pellock::DateColumns(jet::Value("2000/08/01 15:30:00")), "200008011530");
    EXPECT_EQ(pellock::DateColumns(jet::Value()), std::string(12, ' '));
}

// A trace line: division, river, distance, left, right, date.
std::string trace(const std::string& distance, const std::string& date)
{
    return "0" + riverfile::RiverField(fixture::kMainRiver) + distance + "    11.500    11.250" + date;
}

// Flag 7 picks the trace level records. Ordering by id makes the expected strings follow the order
// in which records were stored.
const char* const kTraceRows =
    "SELECT 距離標, 本支流区分, 左岸痕跡水位, 右岸痕跡水位, 発生日時, 発生理由 FROM 河川マスターテーブル "
    "JOIN [その他/痕跡水位テーブル] USING (レコード情報) WHERE 支流名 = ? AND 情報管理フラグ = 7 ORDER BY レコード情報";

TEST(TraceLevels, ExportImportExportAndBlankDates)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    const auto lines = f.Export(pellock::WriteKonseki, fixture::kMainRiver);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0" + riverfile::RiverField(fixture::kMainRiver) + "     2.000    11.600    11.500200410202100");
    // Widths are counted in CP932 bytes, since kanji take more bytes in UTF-8: 1 for the division,
    // 19 for the river, three reals of 10 and 12 for the date make 62.
    EXPECT_EQ(cp932::fromUtf8(lines[0]).size(), 62u);

    // A blank date is stored as Null and written back blank, not as 1 January 2000.
    pellock::TraceLevelImport kind;
    std::vector<std::string> file = lines;
    file.push_back(trace("     7.500", "            "));
    ASSERT_TRUE(f.Import(kind, f.Write("konseki.txt", file), fixture::kMainRiver));
    // Naming the river drops its old records first, so the reasons held before are gone: the file
    // has no column for them and the new rows show "-".
    EXPECT_EQ(rows(f.master(), kTraceRows), "2:0:11.6:11.5:2004/10/20 21:00:00:- 5:0:14.6:14.4:2004/10/20 21:00:00:- "
                                            "7.5:0:11.5:11.25:-:- ");
    EXPECT_EQ(f.Export(pellock::WriteKonseki, fixture::kMainRiver), file);

    // The import never sets a survey year: an export by year finds nothing.
    EXPECT_EQ(f.ExportBytes(pellock::WriteKonseki, fixture::kMainRiver, "2004"), "");
    EXPECT_EQ(boxes.last().prompt, "該当するデータがありません。");
}

TEST(TraceLevels, UpdateByDistanceKeepsTheRecordReplaceDropsTheRiver)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::TraceLevelImport kind;
    // The line at 6.0 km ends before its date columns; it is still taken, and its date is stored
    // as Null.
    const std::string path = f.Write("konseki.txt", {trace("     5.000", "200008011530"), trace("     6.000", "")});
    ASSERT_TRUE(f.Import(kind, path, ""));
    // The record at 5.0 km takes the file's levels and date but keeps its reason, 6.0 km has no
    // match and is added, and 2.0 km, not in the file, stays untouched.
    EXPECT_EQ(rows(f.master(), kTraceRows), "2:0:11.6:11.5:2004/10/20 21:00:00:台風23号による出水 "
                                            "5:0:11.5:11.25:2000/08/01 15:30:00:台風23号による出水 6:0:11.5:11.25:-:- ");
    ASSERT_TRUE(f.Import(kind, path, fixture::kMainRiver));
    EXPECT_EQ(rows(f.master(), kTraceRows), "5:0:11.5:11.25:2000/08/01 15:30:00:- 6:0:11.5:11.25:-:- ");
}

// An observed event: header line, then its values ten a line.
std::vector<std::string> event(const std::string& distance, int count, const std::string& date = "200410200900")
{
    char n[16];
    std::snprintf(n, sizeof n, "%10d", count);
    std::vector<std::string> lines = {"0" + riverfile::RiverField(fixture::kMainRiver) + distance + "2" + date + "    10.900    60.000" + n};
    for (int v = 0; v < count; ++v) {
        // A new line starts at every tenth value: a count of 17 starts lines at values 0 and 10,
        // and a count of 0 leaves the header alone. The last value differs from the rest, so a
        // series cut short or out of order shows up in the comparison.
        if (v % 10 == 0)
            lines.emplace_back();
        lines.back() += v == count - 1 ? "     7.125" : "     7.500";
    }
    return lines;
}

// The last column counts the series rows really stored, next to the データ数 the record claims, so the
// expected strings show that the two agree.
const char* const kObservedRows =
    "SELECT 距離標, [水位・ハイドロ], 発生日時, データ数, 発生理由, (SELECT COUNT(*) FROM 水位時系列テーブル s WHERE "
    "s.レコード情報 = o.レコード情報) FROM 河川マスターテーブル JOIN [その他/観測水位・ハイドロテーブル] o USING (レコード情報) "
    "WHERE 支流名 = ? AND 情報管理フラグ = 8 ORDER BY レコード情報";

TEST(ObservedLevels, SeriesLengthsGiveTheirValueLinesAndReadBackUnchanged)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::ObservedLevelImport kind;
    std::vector<std::string> file;
    // Each pair is a count and its number of value lines. 10 and 20 check that a full last line is
    // not followed by an empty one, 0 that a header can stand alone.
    const std::pair<int, std::size_t> cases[] = {{10, 1}, {17, 2}, {20, 2}, {26, 3}, {0, 0}};
    for (auto [count, valueLines] : cases) {
        char distance[16];
        // The distance is made from the count, 17 giving 27.000, so every event has a place of its
        // own.
        std::snprintf(distance, sizeof distance, "%10.3f", count + 10.0);
        const auto e = event(distance, count);
        ASSERT_EQ(e.size(), 1 + valueLines) << count;
        file.insert(file.end(), e.begin(), e.end());
    }
    ASSERT_TRUE(f.Import(kind, f.Write("kansoku.txt", file), fixture::kMainRiver));
    // The event at 10 km comes last because ids follow the file's order, not the distance.
    EXPECT_EQ(rows(f.master(), kObservedRows), "20:2:2004/10/20 09:00:00:10:-:10 27:2:2004/10/20 09:00:00:17:-:17 "
                                               "30:2:2004/10/20 09:00:00:20:-:20 36:2:2004/10/20 09:00:00:26:-:26 "
                                               "10:2:2004/10/20 09:00:00:0:-:0 ");
    const auto exported = f.Export(pellock::WriteKansoku, fixture::kMainRiver);
    EXPECT_EQ(exported, file);
    EXPECT_EQ(cp932::fromUtf8(exported[0]).size(), 73u);
    EXPECT_EQ(cp932::fromUtf8(exported[4]).size(), 70u); // the seven last values of 17
}

// A value of a series is a level, written in the ten columns of three decimals of its case
// file: the import takes the level's range and refuses a value beyond it.
TEST(ObservedLevels, SeriesValuesTakeTheRangeOfALevel)
{
    const std::pair<const char*, bool> cases[] = {
        {"  -999.990", true}, {"   9999.99", true}, {" -1000.000", false}, {"  10000.00", false}, {"    999999", false}};
    for (const auto& [value, taken] : cases) {
        KindFiles f;
        msg::ScriptedMessages boxes;
        pellock::ObservedLevelImport kind;
        auto file = event("    12.000", 2);
        // Replaces the event's only value line, which puts the value under test second in the
        // series.
        file[1] = std::string("     7.500") + value;
        // The fixture already holds series rows. The same count after a refused file shows that
        // nothing was added and that the river's old series was not deleted either.
        const auto before = f.master().scalar("SELECT COUNT(*) FROM 水位時系列テーブル").toLong();
        EXPECT_EQ(f.Import(kind, f.Write("kansoku.txt", file), fixture::kMainRiver), taken) << value;
        if (taken) {
            // The value is looked up as the single it is stored as; 順序 counts from 1, so the
            // second value has 2.
            EXPECT_EQ(f.master().scalar("SELECT MAX(順序) FROM 水位時系列テーブル WHERE 水位 = ?", {std::stof(value)}).toLong(), 2)
                << value;
        } else {
            EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 水位時系列テーブル").toLong(), before) << value;
        }
    }
}

TEST(ObservedLevels, TheFixtureExportsEveryEventAndBlankDatesStayBlank)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    // The peak level without a series is written with a count of 0; the hydrograph's 24
    // values fill three lines.
    const auto lines = f.Export(pellock::WriteKansoku, fixture::kMainRiver);
    // One header for the peak level, one for the hydrograph, and three lines for its 24 values
    // (10, 10 and 4).
    ASSERT_EQ(lines.size(), 5u);
    // The last 43 columns are the 水位・ハイドロ digit, the 12 of the date, and the 10 each of two reals
    // and the count.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 43), "1200410202100    10.900    60.000         0");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 42, 12), "200410200900");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 10), "        24");

    pellock::ObservedLevelImport kind;
    auto file = event("     3.000", 3, "            ");
    ASSERT_TRUE(f.Import(kind, f.Write("kansoku.txt", file), fixture::kMainRiver));
    EXPECT_EQ(rows(f.master(), kObservedRows), "3:2:-:3:-:3 ");
    EXPECT_EQ(f.Export(pellock::WriteKansoku, fixture::kMainRiver), file);
}

TEST(ObservedLevels, UpdateReplacesTheSeriesOfTheRecordAtTheDistance)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::ObservedLevelImport kind;
    auto file = event("     1.000", 3, "200008011530");
    const auto more = event("     4.000", 1);
    file.insert(file.end(), more.begin(), more.end());
    // Two stored records lie at 1.0 km. Only the first is rewritten, its series going from no
    // values to three; the second keeps its 24, and the event at 4.0 km is added with no reason.
    ASSERT_TRUE(f.Import(kind, f.Write("kansoku.txt", file), ""));
    // The first record at 1.0 km (the peak level) takes the event; its reason stays.
    EXPECT_EQ(rows(f.master(), kObservedRows), "1:2:2000/08/01 15:30:00:3:台風23号:3 1:2:2004/10/20 09:00:00:24:台風23号:24 "
                                               "4:2:2004/10/20 09:00:00:1:-:1 ");
}

} // namespace
