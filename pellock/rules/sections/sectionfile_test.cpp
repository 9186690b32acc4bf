/*
 * Checks the layout of exported section files and the faults that the section import finds. The
 * export tests put rows straight into the master database, run the export dialog and look at the
 * bytes it wrote; one of them imports the file again to compare the roughness. The check tests
 * build a file from Sec records, run the import dialog with its question answered, then look at
 * the boxes, the log and the row counts. Expected line numbers follow from the layout: four
 * attribute lines, then one line for up to four points.
 */
#include "pellock/rules/sections/sectionfile.h"

#include "pellock/rules/registration/exporter.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/testing/pellockroot.h"
#include "pellock/rules/sections/sectionimport.h"
#include "pellock/rules/sections/sectiontables.h"
#include "pellock/rules/testing/sectiontesting.h"

#include <gtest/gtest.h>

namespace {

using pellock::sections::SectionKind;
using pellocktest::PellockRoot;
using sectiontest::pt;
using sectiontest::Sec;

// The points lie 10 apart, the first with code 1 and the rest with 0, so a test of line widths
// needs to give only their number.
std::vector<pellock::sections::SectionPoint> points(int n)
{
    std::vector<pellock::sections::SectionPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({std::int16_t(i == 0 ? 1 : 0), 10.0f * float(i), 5.0f, 0.035f});
    return out;
}

// Widths are counted in bytes of the CP932 text, not in characters, since the layout's columns are
// bytes: a kanji takes two of them.
std::vector<std::size_t> widths(const std::string& bytes)
{
    std::vector<std::size_t> out;
    for (const auto& line : riverfile::SplitLines(bytes))
        out.push_back(line.size());
    return out;
}

// Each test gets a newly opened root with the output file inside it. add() fills the three tables
// a section is spread over, and exported() runs the export dialog over them.
class SectionExport : public ::testing::Test {
protected:
    PellockRoot r;
    std::string out;
    void SetUp() override
    {
        r.open();
        out = r.dir.str() + "/out.txt";
    }
    // `count` goes into 座標数 while `pointRows` sets how many point rows are inserted, so a test can
    // let the two disagree. The id also gives the distance: id 1 lies at 1.1, id 2 at 2.1.
    void add(SectionKind kind, std::int32_t id, const std::string& river, int count, int pointRows,
             pellock::sections::SectionValues values = {})
    {
        jet::Database& m = *r.state.gdbMaster;
        pellock::sections::InsertMaster(m, kind, id, {river, "", float(id) + 0.1f, 100.0f, 2004});
        // Set after the caller's values, so `count` wins over a 座標数 among them.
        values["座標数"] = count;
        pellock::sections::InsertSection(m, kind, id, values);
        pellock::sections::PointWriter(m, kind).Insert(id, points(pointRows));
    }
    // Kind 2 writes the planned sections and 3 the present ones. Each call writes to the same
    // path, so an earlier export lives on only in the returned bytes.
    std::string exported(int writeKind, const std::string& river)
    {
        r.state.gintWriteKind = std::int16_t(writeKind);
        pellock::ExportDialogRules dialog(r.state);
        EXPECT_TRUE(dialog.cmdOK_Click(out, river, ""));
        return testsupport::ReadFile(out);
    }
};

// The four sections have 4, 5, 0 and 1 point rows. Five points need a full line of 4 x 32 = 128
// bytes and another of 32, so the sections take 5, 6, 4 and 5 lines, 20 in all.
TEST_F(SectionExport, LineWidthsAndPointsGroupedByRecord)
{
    add(SectionKind::Planned, 1, "AOBA", 4, 4, {{"計画セグメント分類", "あいうえおか"}});
    add(SectionKind::Planned, 2, "AOBA", 3, 5); // a wrong count: the point rows decide
    add(SectionKind::Planned, 3, "AOBA", 7, 0); // no points: written with 0
    add(SectionKind::Planned, 4, "AOBA", 1, 1);
    msg::ScriptedMessages boxes;
    const std::string plan = exported(2, "AOBA");
    EXPECT_EQ(widths(plan), (std::vector<std::size_t>{90, 120, 80, 30, 128, 90, 120, 80, 30, 128, 32, 90, 120, 80, 30, 90, 120,
                                                     80, 30, 32}));
    auto lines = riverfile::SplitLines(plan);
    EXPECT_EQ(cp932::toUtf8(lines[0]), "0AOBA                    1.100   100.000     0.000     0.000     0.000     0.000      2004");
    EXPECT_EQ(cp932::toUtf8(lines[1].substr(0, 50)), "      .000     0.000     0.000     0.000      .000");
    EXPECT_EQ(cp932::toUtf8(lines[1].substr(110)), "あいうえお") << "cut at 10 bytes";
    EXPECT_EQ(cp932::toUtf8(lines[8]), "      .000     0.000         5");
    EXPECT_EQ(cp932::toUtf8(lines[14]), "      .000     0.000         0");
    EXPECT_EQ(cp932::toUtf8(lines[19]), pt("1", "0.000"));
    EXPECT_TRUE(boxes.shown().empty());

    // 37 points fill nine lines and leave one point for a tenth, hence 4 + 10 lines and a last one
    // of 32 bytes.
    add(SectionKind::Present, 5, "青葉川", 37, 37, {{"現況河積", 1234.5f}});
    const std::string present = exported(3, "青葉川");
    lines = riverfile::SplitLines(present);
    ASSERT_EQ(lines.size(), 4u + 10u);
    EXPECT_EQ(lines[0].size(), 90u) << "a kanji name takes its bytes of the 19";
    EXPECT_EQ(cp932::toUtf8(lines[3]), std::string(10, ' ') + "  1234.500        37" + std::string(50, ' '));
    EXPECT_EQ(lines[13].size(), 32u);
}

// A point's roughness goes out with the decimals it has and comes back as itself: 0.0345 is not
// 0.035, and 0.0004 is no point without roughness.
TEST_F(SectionExport, RoughnessComesBackAsStored)
{
    // 0.035 and 0.2 fit in three decimals. The others need four or five, and at three decimals
    // 0.0004 and 0.00001 would both become 0.
    const std::vector<float> roughness = {0.0345f, 0.0004f, 0.035f, 0.00001f, 0.2f};
    std::vector<pellock::sections::SectionPoint> pts;
    for (std::size_t i = 0; i < roughness.size(); ++i)
        pts.push_back({std::int16_t(i == 0 ? 1 : 0), 10.0f * float(i), 5.0f, roughness[i]});
    jet::Database& m = *r.state.gdbMaster;
    pellock::sections::InsertMaster(m, SectionKind::Planned, 1, {"AOBA", "", 1.0f, 100.0f, 2004});
    pellock::sections::InsertSection(m, SectionKind::Planned, 1, {{"座標数", int(pts.size())}});
    pellock::sections::PointWriter(m, SectionKind::Planned).Insert(1, pts);
    msg::ScriptedMessages boxes;
    const std::string text = cp932::toUtf8(exported(2, "AOBA"));
    // The fields are padded on the left to ten columns, so the blanks belong to what is checked.
    for (const char* field : {"    0.0345", "    0.0004", "   0.00001"})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;

    pellock::sections::SectionImportDialogRules dialog(r.state, SectionKind::Planned, [](const std::string&) {},
                                                       [] { return std::nullopt; });
    boxes.answer(msg::Ok);
    // Replace mode deletes the section inserted above before it stores the file, so what is read
    // back below can only come from the text.
    dialog.cmdOK_Click(out, "AOBA", true, "");
    ASSERT_TRUE(dialog.Frame().stored());
    // The import gives the section a new record number, so it is looked up by river rather than
    // taken to be 1.
    const auto records = pellock::sections::RiverRecords(m, SectionKind::Planned, "AOBA", std::nullopt);
    ASSERT_EQ(records.size(), 1u);
    const auto back = pellock::sections::ReadPoints(m, SectionKind::Planned, records[0].id);
    ASSERT_EQ(back.size(), roughness.size());
    // Compared without a tolerance: the written decimals have to lead back to the very same
    // single.
    for (std::size_t i = 0; i < roughness.size(); ++i)
        EXPECT_EQ(back[i].roughness, roughness[i]) << i;
}

// import() runs a fresh dialog over a new file, while log() and count() show what the run left in
// the log and in the tables.
class SectionCheck : public ::testing::Test {
protected:
    PellockRoot r;
    std::string file;
    std::unique_ptr<pellock::sections::SectionImportDialogRules> dialog;
    void SetUp() override
    {
        r.open();
        file = r.dir.str() + "/sections.txt";
    }
    // Imports the sections in replace mode; the boxes shown after the question.
    std::vector<std::string> import(SectionKind kind, const std::vector<Sec>& sections)
    {
        testsupport::WriteFile(file, sectiontest::file(sections));
        dialog = std::make_unique<pellock::sections::SectionImportDialogRules>(
            r.state, kind, [](const std::string&) {}, [] { return std::nullopt; });
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        // The river typed is that of the first section, because the import refuses a name that
        // differs from the file's.
        dialog->cmdOK_Click(file, sections.front().river, true, "");
        auto prompts = boxes.prompts();
        // The first prompt is the question whether to run, which is the same for each import and
        // says nothing about the file.
        prompts.erase(prompts.begin());
        return prompts;
    }
    std::string log() { return cp932::toUtf8(testsupport::ReadFile(r.root + "/Bin/ErrMsg.txt")); }
    long count(const std::string& table) { return long(r.state.gdbMaster->scalar("SELECT COUNT(*) FROM " + table).toLong()); }
};

TEST_F(SectionCheck, FaultsAreLoggedAndNothingIsStored)
{
    Sec faulty;
    faulty.division = "2";
    faulty.interval = "-1.000";
    faulty.year = "1800";
    faulty.points = {pt("0", "0.000", "5.000", "0.500"), pt("0", "10.000", "5.000", "0.200")};
    Sec noPoints;
    noPoints.km = "2.000";
    noPoints.points = {};
    noPoints.count = "0";
    Sec roughnessOnSecondLine;
    roughnessOnSecondLine.km = "3.000";
    roughnessOnSecondLine.points = {pt("0", "0"), pt("0", "1"), pt("0", "2"), pt("0", "3"), pt("0", "4", "5", "0.21"), "  "};
    roughnessOnSecondLine.count = "5";
    for (SectionKind kind : {SectionKind::Planned, SectionKind::Present}) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(import(kind, {faulty, noPoints, roughnessOnSecondLine}),
                  std::vector<std::string>{"5個のエラーと1個の警告を発見しました\rエラーがあるため、データは登録されていません。\rErrMsg,txt を開きます"});
        const bool plan = kind == SectionKind::Planned;
        const std::string point = plan ? "計画断面座標：" : "現況断面座標：";
        // Both kinds find the same faults in the same order, but the words come from their
        // layouts: the division fault of the present kind ends in an extra 不正です, and the year and
        // the points have their own names.
        const std::string expected = std::string("1行目 ,本支川区分が本川、支川に該当しません") + (plan ? "" : "不正です") +
                                     "\r\n1行目 ,区間距離が負の値です\r\n1行目 ," + (plan ? "計画年度" : "測量年度") +
                                     "が有効範囲外です\r\n5行目 ," + point + "粗度係数が有効範囲外です\r\n9行目 ,断面座標数が０以下です（警告）\r\n15行目 ," +
                                     point + "粗度係数が有効範囲外です\r\n5個のエラーと1個の警告を発見しました\r\n";
        EXPECT_NE(log().find(expected), std::string::npos) << log();
        const auto& layout = pellock::sections::Layout(kind);
        auto& m = *r.state.gdbMaster;
        EXPECT_EQ(m.scalar("SELECT COUNT(*) FROM " + std::string(layout.sectionTable)).toLong(), 0);
        EXPECT_EQ(m.scalar("SELECT COUNT(*) FROM " + std::string(layout.pointTable)).toLong(), 0);
    }
}

TEST_F(SectionCheck, NumbersNoRiverHoldsAreFaultsOfTheirLine)
{
    struct Case {
        const char* name;
        void (*spoil)(Sec&);
        const char* fault;
    };
    // Each case spoils one value of a section that would otherwise be stored, so the field gives
    // the line: 1 for distance and piles, 2 for level and slope, 4 for the area, 5 for the first
    // four points. 1E+38 still fits in a single, so it is a range fault and not a text that is no
    // number. An area of 1000000 with its three decimals would need 11 characters in a field of 10
    // columns.
    const Case cases[] = {
        {"distance", [](Sec& s) { s.km = "-1E+30"; }, "1行目 ,距離標が有効範囲外です"},
        {"level", [](Sec& s) { s.level = "1E+38"; }, "2行目 ,計画高水位が有効範囲外です"},
        {"pile past a thousand km", [](Sec& s) { s.pileX = "-1000001"; }, "1行目 ,左岸杭座標Ｘが有効範囲外です"},
        {"area", [](Sec& s) { s.area = "1E+30"; }, "が有効範囲外です"},
        {"area past its field", [](Sec& s) { s.area = "1000000"; }, "4行目 ,計画河積が有効範囲外です"},
        {"area below 0", [](Sec& s) { s.area = "-1"; }, "4行目 ,計画河積が負の値です"},
        {"slope past one in one", [](Sec& s) { s.slope = "1.500"; }, "2行目 ,計画河床勾配が有効範囲外です"},
        {"point height", [](Sec& s) { s.points[1] = pt("2", "10.000", "1E+38"); }, "5行目 ,計画断面座標：高さが有効範囲外です"},
        {"point distance", [](Sec& s) { s.points[2] = pt("3", "-1E+30"); }, "5行目 ,計画断面座標：距離が有効範囲外です"},
        // The ranges of the section editors' boxes.
        {"point distance past its box", [](Sec& s) { s.points[3] = pt("4", "100001"); }, "5行目 ,計画断面座標：距離が有効範囲外です"},
        {"level past its box", [](Sec& s) { s.level = "10001"; }, "2行目 ,計画高水位が有効範囲外です"},
        // A distance its field writes as another place is named for that, not as a range.
        {"distance beyond its decimals", [](Sec& s) { s.km = "14.0004"; }, "1行目 ,距離標の小数点以下は 3 桁までです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new section for each case, so that no spoiled value carries over into the next.
        Sec spoiled;
        c.spoil(spoiled);
        import(SectionKind::Planned, {spoiled});
        EXPECT_NE(log().find(c.fault), std::string::npos) << log();
        EXPECT_EQ(r.state.gdbMaster->scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 0);
    }
}

// What the case save or an engine would refuse is a fault of the import, as it is of the
// point editor: a roughness outside its range or written as 0, more points than a section holds.
TEST_F(SectionCheck, WhatALaterStepRefusesIsAFault)
{
    const std::vector<std::string> many(501, pt("0", "1.000"));
    struct Case {
        const char* name;
        std::vector<std::string> points;
        const char* fault; // "" when the section is stored
    };
    const Case cases[] = {
        {"negative roughness", {pt("0", "0.000", "5.000", "-0.035")}, "5行目 ,現況断面座標：粗度係数が有効範囲外です\r\n"},
        {"roughness no river has", {pt("0", "0.000", "5.000", "999999")}, "5行目 ,現況断面座標：粗度係数が有効範囲外です\r\n"},
        {"roughness beyond every river", {pt("0", "0.000", "5.000", "1E+30")}, "5行目 ,現況断面座標：粗度係数が有効範囲外です\r\n"},
        {"roughness written as 0", {pt("0", "0.000", "5.000", "0.000004")},
         "5行目 ,現況断面座標：粗度係数が小さすぎて 0 と書かれます\r\n"},
        {"501 points", many, "4行目 ,断面座標数が有効範囲外です\r\n"},
        {"500 points", std::vector<std::string>(many.begin(), many.end() - 1), ""},
        {"roughness 0.2 and none", {pt("0", "0.000", "5.000", "0.2"), pt("0", "1.000", "5.000", "0")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases that are stored leave rows behind, and the count at the end of the loop is
        // over the whole table.
        r.state.gdbMaster->execute("DELETE FROM 河川マスターテーブル");
        r.state.gdbMaster->execute("DELETE FROM 現況河道断面テーブル");
        r.state.gdbMaster->execute("DELETE FROM 現況横断面図座標テーブル");
        Sec s;
        s.points = c.points;
        // The log goes on from case to case. Only what this import appends may decide, or the
        // fault of an earlier case would satisfy the search.
        const std::size_t logged = log().size();
        import(SectionKind::Present, {s});
        const std::string appended = log().substr(logged);
        const bool stored = *c.fault == '\0';
        EXPECT_NE(appended.find(stored ? "エラーは発見されませんでした" : c.fault), std::string::npos) << appended;
        EXPECT_EQ(count("現況横断面図座標テーブル"), stored ? long(c.points.size()) : 0);
    }
}

TEST_F(SectionCheck, ACountThatIsNotANumberStopsTheReaderAndStoresNothing)
{
    Sec good, lost;
    lost.km = "2.000";
    lost.count = "  x";
    Sec after;
    after.division = "7";
    EXPECT_EQ(import(SectionKind::Planned, {good, lost, after}),
              std::vector<std::string>{"1個のエラーを発見しました\r数値ではない項目があるため、データは登録されていません。\rErrMsg,txt を開きます"});
    // The check stopped there: the log ends with its fault, without a closing line.
    const std::string last = "\r\n9行目 ,断面座標数が数値ではありません\r\n";
    EXPECT_TRUE(log().ends_with(last)) << log();
    // The first section was read in full before the stop and still must not be stored.
    EXPECT_EQ(count("河川マスターテーブル") + count("計画河道断面テーブル") + count("計画横断面図座標テーブル"), 0);
}

TEST_F(SectionCheck, TextsThatCannotBeStoredAreNotNumeric)
{
    // Beyond single precision either way, and a letter: logged, nothing stored.
    Sec wide, letter, area;
    wide.km = "1e39";
    letter.km = "2.000";
    letter.points[1] = pt("0", "10.000", "abc");
    area.km = "3.000";
    area.area = "-4e38";
    EXPECT_EQ(import(SectionKind::Present, {wide, letter, area}).size(), 1u);
    EXPECT_NE(log().find("1行目 ,距離標が数値ではありません\r\n10行目 ,現況断面座標：高さが数値ではありません\r\n14行目 ,現況河積が数値ではありません\r\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(count("河川マスターテーブル"), 0);
}

TEST_F(SectionCheck, ARecordCutOffByTheEndOfTheFileStoresNothing)
{
    Sec s;
    // The file holds one whole section and 40 bytes more, so the reader runs out of input in the
    // second after it has read the first. import() is of no use here, as it writes whole sections.
    testsupport::WriteFile(file, sectiontest::file({s, s}).substr(0, sectiontest::file({s}).size() + 40));
    pellock::sections::SectionImportDialogRules rules(r.state, SectionKind::Planned, [](const std::string&) {},
                                                      [] { return std::nullopt; });
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Ok);
    rules.cmdOK_Click(file, "AOBA", true, "");
    // The missing lines are an error thrown out of the reader, not a fault in the log, so the box
    // has to say where it arose and that nothing was changed.
    EXPECT_NE(boxes.last().prompt.find("readDataFile"), std::string::npos);
    EXPECT_NE(boxes.last().prompt.find("データベースは変更されていません。"), std::string::npos);
    EXPECT_EQ(count("河川マスターテーブル"), 0);
}

} // namespace
