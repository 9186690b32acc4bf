/*
 * Writes a riverbed run's input files from a small river database and compares the text left on
 * disk, down to single columns. The fixture supplies one main river with planned sections and a
 * condition set saved for case 3; a test changes settings or rows, runs a writer and reads the
 * files back as lines. Two promises are checked throughout: an accepted value appears in the text
 * and place its fixed-width field gives it, and a value that cannot be written stops the run with
 * a box or an exception. Where a run is refused, the tests also look for files that the engines
 * could wrongly read.
 */
#include "valmora/calc/riverbed/riverbedrun.h"
#include "shared/common/quantities.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/text/cp932.h"
#include "shared/common/basString2.h"
#include "shared/common/testing/quantityprobes.h"
#include "valmora/calc/riverbed/testing/calctest.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/riverbed/kasyodialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>

using calctest::RootTest;
namespace fs = std::filesystem;

namespace {

// Holds the river database and the condition set that the functions under test take as arguments.
// GoogleTest constructs a new fixture object per test, so a test may change either one without
// restoring it afterwards.
class RiverbedFilesTest : public RootTest {
protected:
    // The base class goes first because folders, work and env() come from it. Both folders are
    // created here since the writers are later asked to put files straight into them.
    void SetUp() override
    {
        RootTest::SetUp();
        fs::create_directories(folders.gstrSimulateDir);
        fs::create_directories(caseDir(3));
        // Planned sections of the main river at 10.0, 12.4 and 14.0 km (12.4 twice: one
        // line per distinct mark), a present section and a tributary section.
        int id = 1;
        // Flag 2 marks a planned section and 3 a present one. With the default planned run, the
        // marks expected in the layer files are therefore 10.0, 12.4 and 14.0; the row at 11.0 and
        // the tributary's at 1.0 must not show up.
        for (auto [river, km, flag] : std::vector<std::tuple<const char*, float, int>>{
                 {"鳴瀬川", 10.0f, 2}, {"鳴瀬川", 12.4f, 2}, {"鳴瀬川", 12.4f, 2}, {"鳴瀬川", 14.0f, 2},
                 {"鳴瀬川", 11.0f, 3}, {"吉田川", 1.0f, 2}})
            work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 情報管理フラグ) VALUES (?, ?, ?, ?, ?)",
                          {id++, river, "鳴瀬川", km, flag});
        work->execute("INSERT INTO 支流条件テーブル (支流河川名) VALUES ('鳴瀬川')");
        kasen = std::make_unique<clsKasenMasterMdb>(env());
        // The main river's name is set before the load and is what later look-ups go by; one test
        // replaces it with a river that has no data to provoke a failure.
        kasen->HonryuName = "鳴瀬川";
        ASSERT_EQ(kasen->DBLoad(0), 0);
        cond = std::make_unique<clsKasyoCond>(env());
        // Starts from the default conditions and then stores them as a new set of case 3, the case
        // that run() and the expected paths use too.
        ASSERT_EQ(cond->DBNew(), 0);
        ASSERT_EQ(cond->DBSaveNew(3), 0);
    }
    void TearDown() override
    {
        // Both objects were built on env(), so they are released before the base class takes its
        // surroundings down.
        cond.reset();
        kasen.reset();
        RootTest::TearDown();
    }
    // Describes a run of case 3. Passing std::nullopt instead of a kind gives the run without a
    // section kind, whose DURNEL.INP is one line shorter.
    riverbedrun::RiverbedRun run(std::optional<SectionKind> kind = SectionKind::Planned)
    {
        return {caseDir(3), folders.gstrSimulateDir, 3, kind};
    }
    // Adds one range to the porosity or exchange-layer table. The value column bears the same name
    // as its table, hence the double use of `table`; SQL parameters can stand for values but not
    // for names, so it is joined into the text. The connection is closed again, leaving the
    // database as the run expects to find it.
    void addRange(const char* table, float from, float to, float value)
    {
        kasen->DBOpen().execute(std::string("INSERT INTO ") + table + " (河川ID, [From(km)], [To(km)], " + table +
                                    ") VALUES (1, ?, ?, ?)",
                                {from, to, value});
        kasen->DBClose();
    }

    std::unique_ptr<clsKasenMasterMdb> kasen;
    std::unique_ptr<clsKasyoCond> cond;
};

// Checks the five control and condition files whole, so a field that moves by one column or a path
// that changes places fails here. The engines read by position, which makes order and width part
// of the contract.
TEST_F(RiverbedFilesTest, ControlAndConditionFiles)
{
    ASSERT_EQ(cond->Title("河床変動 試算"), 0);
    const float diameters[] = {0.25f, 0.5f, 1, 2, 5, 10};
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(cond->Ryukei(i, diameters[i - 1]), 0);
    // A diameter of -1 ends the list of grain classes. Six diameters come before it and bound five
    // classes, which is why the second line of Kasyojou01.Dat begins with 5 and is followed by six
    // fields.
    ASSERT_EQ(cond->Ryukei(7, -1.0f), 0);
    ASSERT_EQ(cond->KeisanTimeStep_Dt(3600), 0);
    ASSERT_EQ(cond->KeisanNen(10), 0);
    ASSERT_EQ(cond->KekkaSyuturyokuStep(24), 0);

    riverbedrun::WriteRiverbedControlFiles(run(SectionKind::Present), *cond, *kasen);
    const std::string s = folders.gstrSimulateDir + "/";
    const std::string c = caseDir(3) + "/";
    const std::string z = cond->DirSrc();
    EXPECT_EQ(calctest::LinesOf(s + "TOBRIN.INP"), (std::vector<std::string>{c + "data721.dat", z + "Tobrin.Wrk", z + "Tobrin.Chk"}));
    EXPECT_EQ(calctest::LinesOf(s + "OSTRIN.INP"), (std::vector<std::string>{z + "Kasyojou01.Dat", c + "data714.dat",
                                                                   c + "Dataku.Dat", c + "Datakok.Dat", z + "Ostrin.Wrk"}));
    EXPECT_EQ(calctest::LinesOf(s + "DURNEL.INP"),
              (std::vector<std::string>{"河床変動 試算", z + "Tobrin.Wrk", z + "Ostrin.Wrk", z + "Kasyojou02.Dat",
                                        c + "data713.dat", c + "data722.dat", c + "data716.dat", c + "Datahy.Dat",
                                        z + "Kasyores01.Dat", z + "Kasyores02.Dat", z + "Kasyores03.Dat",
                                        z + "Kasyores04.Dat", z + "Kasyores05.Dat"}));
    // The first line has no separators: 1, then 0.400 in ten columns, then 1, then 0.100 in ten
    // columns. The last digit of what looks like 0.4001 is thus the next field and not part of the
    // porosity.
    EXPECT_EQ(calctest::LinesOf(z + "Kasyojou01.Dat"),
              (std::vector<std::string>{"1     0.4001     0.100",
                                        " 5      0.25       0.5         1         2         5        10"}));
    // The time step fills ten bytes from byte 11 and the years ten bytes from byte 30, counted
    // from 0; the nine blanks between them belong to the layout.
    EXPECT_EQ(calctest::LinesOf(z + "Kasyojou02.Dat"),
              (std::vector<std::string>{"110       1      3600                 10        24         2         0"}));

    // The kind changes the fifth line alone: data713.dat for present sections above, data712.dat
    // for planned ones here. Without a kind that line is left out rather than left blank, so 13
    // lines become 12.
    riverbedrun::WriteRiverbedControlFiles(run(SectionKind::Planned), *cond, *kasen);
    EXPECT_EQ(calctest::LinesOf(s + "DURNEL.INP")[4], c + "data712.dat");
    riverbedrun::WriteRiverbedControlFiles(run(std::nullopt), *cond, *kasen);
    EXPECT_EQ(calctest::LinesOf(s + "DURNEL.INP").size(), 12u);
}

TEST_F(RiverbedFilesTest, PorosityAndExchangeLayerBySection)
{
    // Porosity 1: the constant whatever the ranges hold. Exchange layer 2: by range, the
    // range that begins lower holding a mark on a common boundary.
    ASSERT_EQ(cond->Kugekiritu(1), 0);
    ASSERT_EQ(cond->Kugekiritu_ramda(0.4f), 0);
    ASSERT_EQ(cond->Kokansoatu(2), 0);
    addRange("空隙率", 0, 20, 0.9f);
    // The upper range is inserted before the lower one on purpose. If the first row found won, the
    // mark at 12.4 would get 0.5; the expected 0.3 shows that the start of the range decides.
    addRange("交換層厚", 12.4f, 15, 0.5f);
    addRange("交換層厚", 10, 12.4f, 0.3f);
    ASSERT_EQ(riverbedrun::KasyoCalcReady_Layer(run(), *cond, *kasen, *work, 0, kasen->Path_DatakuDat(3)), 0);
    ASSERT_EQ(riverbedrun::KasyoCalcReady_Layer(run(), *cond, *kasen, *work, 1, kasen->Path_DatakokDat(3)), 0);
    // The expected lines are compared as a sorted set, so this test does not tie the writer to an
    // order of the sections.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::string name = " 鳴瀬川             ";
    // Three lines from four planned rows: the doubled mark at 12.4 is written once. The value is
    // the constant 0.400 although a range with 0.9 covers the whole river.
    EXPECT_EQ(sorted(calctest::LinesOf(caseDir(3) + "/Dataku.Dat")),
              (std::vector<std::string>{name + "    10.000     0.400", name + "    12.400     0.400",
                                        name + "    14.000     0.400"}));
    EXPECT_EQ(sorted(calctest::LinesOf(caseDir(3) + "/Datakok.Dat")),
              (std::vector<std::string>{name + "    10.000     0.300", name + "    12.400     0.300",
                                        name + "    14.000     0.500"}));
}

// Porosity is taken by range, and the one range ends at 12.4, so the section at 14.0 has no value.
// The run must stop there instead of writing a file with a gap.
TEST_F(RiverbedFilesTest, ASectionOutsideEveryRangeStopsTheRun)
{
    ASSERT_EQ(cond->Kugekiritu(2), 0);
    addRange("空隙率", 0, 12.4f, 0.3f);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(riverbedrun::KasyoCalcReady(run(), *cond, *kasen, *work), -1);
    // Two boxes are due: the first tells the user which mark lacks a value, the second comes from
    // the error handler that ends the run.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].prompt, "距離表 14 (km) の空隙率が設定されていません。");
    EXPECT_NE(boxes.shown()[1].prompt.find("ErrorHandler_KasyoCalcReady_"), std::string::npos);
    EXPECT_FALSE(fs::exists(caseDir(3) + "/Datakok.Dat")) << "later steps do not run";
    EXPECT_THROW(kasen->SeekKasenID("鳴瀬川"), jet::Error) << "the river database is closed";
}

// The river named here was never added to the database, so its hydrograph cannot be found. The
// failure has to reach the user as one box, with neither a file nor an open connection left
// behind.
TEST_F(RiverbedFilesTest, AMainRiverWithoutHydrographFailsWithTheErrorBox)
{
    kasen->HonryuName = "江合川";
    msg::ScriptedMessages boxes;
    EXPECT_EQ(riverbedrun::KasyoCalcReady_Hydro(run(), *kasen, *work), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_KasyoCalcReady_Hydro"), std::string::npos);
    EXPECT_FALSE(fs::exists(kasen->Path_DatahyDat(3)));
    EXPECT_THROW(kasen->SeekKasenID("鳴瀬川"), jet::Error) << "the river database is closed";
}

// A step count that cannot be read (the values' table is gone) is no count: the run fails
// with the box, and no Datahy.Dat, the earlier run's or one carrying the -1, is left.
TEST_F(RiverbedFilesTest, AStepCountThatCannotBeReadWritesNoHydrograph)
{
    jet::Database& db = kasen->DBOpen();
    db.execute("INSERT INTO ハイドロ区間 VALUES (1, ?, 10.0, 14.0)", {kasen->HydroID("鳴瀬川")});
    // With a section present but the table of flows gone, the look-up of the river succeeds and
    // the failure comes from counting the steps, which is the case wanted here.
    db.execute("DROP TABLE ハイドロ流量");
    kasen->DBClose();
    // Plays the earlier run's file. Without it the last check would also pass for a run that fails
    // early and leaves an old hydrograph lying there for the engine.
    touch(kasen->Path_DatahyDat(3));
    msg::ScriptedMessages boxes;
    EXPECT_EQ(riverbedrun::KasyoCalcReady_Hydro(run(), *kasen, *work), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_KasyoCalcReady_Hydro"), std::string::npos);
    EXPECT_FALSE(fs::exists(kasen->Path_DatahyDat(3))) << testsupport::ReadFile(kasen->Path_DatahyDat(3));
}

// Checks the layout of Datahy.Dat: per section one header line, then the flows ten to a line in
// fields of ten columns.
TEST_F(RiverbedFilesTest, HydrographSectionsWithTenFlowsALine)
{
    jet::Database& db = kasen->DBOpen();
    const std::int32_t hydro = kasen->HydroID("鳴瀬川");
    db.execute("UPDATE ハイドロ SET 発生日時 = '2004/10/20 21:00:00', インターバル = 30 WHERE ID = ?", {hydro});
    const struct {
        // Section 2, the upstream one, is inserted first, yet section 1 must lead the file. The
        // counts 25 and 20 cover both endings: 25 flows need two full lines and one of five, 20
        // fill exactly two with no empty line after them.
        int id;
        float from, to;
        int flows;
    } sections[] = {{2, 12.4f, 14.0f, 20}, {1, 10.0f, 12.4f, 25}};
    for (const auto& s : sections) {
        // Flow t of section s is 100 * s + t, so a number in the file tells where it came from:
        // 125 is the last flow of section 1 and also its peak, 220 the last of section 2.
        db.execute("INSERT INTO ハイドロ区間 VALUES (?, ?, ?, ?)", {s.id, hydro, s.from, s.to});
        for (int t = 1; t <= s.flows; ++t)
            db.execute("INSERT INTO ハイドロ流量 VALUES (?, ?, ?)", {t, s.id, float(100 * s.id + t)});
    }
    kasen->DBClose();
    ASSERT_EQ(riverbedrun::KasyoCalcReady_Hydro(run(), *kasen, *work), 0);
    const auto lines = calctest::LinesOf(kasen->Path_DatahyDat(3));
    ASSERT_EQ(lines.size(), 7u); // header and three lines, header and two lines
    // Read by bytes: 1 and the padded name up to byte 20, the section's upper end in ten, 2, the
    // date and time as twelve digits, then peak, interval and number of flows in ten each, 73
    // bytes in all.
    EXPECT_EQ(lines[0], "1鳴瀬川                 12.4002200410202100   125.000        30        25");
    EXPECT_EQ(cp932::byteWidth(lines[0]), 73u);
    EXPECT_EQ(cp932::byteWidth(lines[1]), 100u);
    EXPECT_EQ(lines[1].substr(0, 20), "   101.000   102.000");
    EXPECT_EQ(lines[3], "   121.000   122.000   123.000   124.000   125.000");
    // Columns count CP932 bytes, where a kanji of the name takes two, while the string read back
    // is UTF-8 with three for each. The header is converted before it is cut; lines of plain
    // digits need no conversion.
    EXPECT_EQ(cp932::fromUtf8(lines[4]).substr(20, 10), "    14.000");
    EXPECT_EQ(lines[6].substr(90), "   220.000");
}

// The ends of the ranges the riverbed settings' boxes take are written as themselves.
TEST_F(RiverbedFilesTest, TheEndsOfEachQuantityFitTheConditionFields)
{
    // Two diameters bound one class, hence the leading 1 in the expected line. The low end is
    // written as 0 and accepted, unlike a porosity or a thickness that its field would turn into
    // 0.
    ASSERT_EQ(cond->Ryukei(1, float(quantities::GrainClass.range().low)), 0);
    ASSERT_EQ(cond->Ryukei(2, float(quantities::GrainClass.range().high)), 0);
    ASSERT_EQ(cond->Ryukei(3, -1.0f), 0);
    ASSERT_EQ(cond->KeisanTimeStep_Dt(std::int32_t(quantities::TimeStep.range().high)), 0);
    ASSERT_EQ(cond->KeisanNen(std::int16_t(quantities::RunYears.range().high)), 0);
    ASSERT_EQ(cond->KekkaSyuturyokuStep(std::int16_t(quantities::RunYears.range().low)), 0);
    riverbedrun::WriteRiverbedControlFiles(run(), *cond, *kasen);
    EXPECT_EQ(calctest::LinesOf(cond->Path_Kasyojou01Dat())[1], " 1         0     10000");
    EXPECT_EQ(calctest::LinesOf(cond->Path_Kasyojou02Dat()),
              (std::vector<std::string>{"110       1  16777216              32767         1         2         0"}));
    ASSERT_EQ(cond->KeisanTimeStep_Dt(std::int32_t(quantities::TimeStep.range().low)), 0);
    riverbedrun::WriteRiverbedControlFiles(run(), *cond, *kasen);
    // The ten bytes from byte 11 hold the time step; its low end, 60, appears there right-aligned.
    EXPECT_EQ(calctest::LinesOf(cond->Path_Kasyojou02Dat())[0].substr(11, 10), "        60");
}

// Every field of the riverbed run's files that a quantity's engine field describes holds
// whatever value the run writes there in the text of that field, so that a box checks a
// value as its file will hold it; a value the run refuses, the quantity refuses.
TEST_F(RiverbedFilesTest, EveryQuantityIsWrittenInItsEngineField)
{
    jet::Database& db = kasen->DBOpen();
    db.execute("INSERT INTO ハイドロ区間 VALUES (1, ?, 10.0, 14.0)", {kasen->HydroID("鳴瀬川")});
    db.execute("INSERT INTO ハイドロ流量 VALUES (1, 1, 800)");
    kasen->DBClose();
    // Stores a discharge and an interval and runs the hydrograph writer, telling whether it
    // succeeded. The scripted boxes take the warning of a refused value, and the connection is
    // closed first because the writer opens the database itself.
    const auto hydrograph = [&](double discharge, double interval) {
        jet::Database& river = kasen->DBOpen();
        river.execute("UPDATE ハイドロ流量 SET 流量 = ?", {discharge});
        river.execute("UPDATE ハイドロ SET インターバル = ?", {interval});
        kasen->DBClose();
        msg::ScriptedMessages boxes;
        return riverbedrun::KasyoCalcReady_Hydro(run(), *kasen, *work) == 0;
    };
    // Tries one condition on top of the defaults. DBNew clears what the previous probe set, so a
    // refused value cannot spoil the next one; a setter that reports nonzero counts as not
    // written, like the exception of the writer.
    const auto conditions = [&](const std::function<std::int32_t()>& set) {
        if (cond->DBNew() != 0 || set() != 0)
            return false;
        try {
            riverbedrun::WriteRiverbedControlFiles(run(), *cond, *kasen);
            return true;
        } catch (const msg::NumberedError&) {
            return false;
        }
    };
    const struct {
        const quantities::Quantity& quantity;
        std::function<bool(double)> write; // false when the value is not written
        std::string path;
        std::size_t line, column; // of the field's first byte, from 0
    } fields[] = {
        {quantities::HydrographDischarge, [&](double v) { return hydrograph(v, 60); },
         kasen->Path_DatahyDat(3), 1, 0},
        {quantities::HydrographInterval, [&](double v) { return hydrograph(800, v); },
         kasen->Path_DatahyDat(3), 0, 53},
        {quantities::GrainClass,
         [&](double v) { return conditions([&] { return cond->Ryukei(1, float(v)) | cond->Ryukei(2, -1.0f); }); },
         cond->Path_Kasyojou01Dat(), 1, 2},
        {quantities::TimeStep,
         [&](double v) { return conditions([&] { return cond->KeisanTimeStep_Dt(std::int32_t(v)); }); },
         cond->Path_Kasyojou02Dat(), 0, 11},
        {quantities::RunYears,
         [&](double v) {
             // A number of years beyond its 16-bit item cannot be set.
             return std::fabs(v) <= 32767 && conditions([&] { return cond->KeisanNen(std::int16_t(v)); });
         },
         cond->Path_Kasyojou02Dat(), 0, 30},
    };
    // Works one way for refusals: a value that is not written must not be taken by its quantity.
    // Whatever is written must match the field's text, whether or not the quantity takes it.
    for (const auto& f : fields)
        for (const auto& [text, taken] : quantitytest::ProbesOf(f.quantity)) {
            SCOPED_TRACE(std::string(f.quantity.field.file) + " " + text);
            // Without the removal, the line of the previous probe could be read as the result of
            // this one.
            static_cast<void>(fs::remove(f.path));
            const double v = std::strtod(text, nullptr);
            const bool written = f.write(v);
            const std::vector<std::string> lines = written ? calctest::LinesOf(f.path) : std::vector<std::string>{};
            // The offsets in the table are CP932 bytes, so the line is converted back before
            // cutting. A missing line becomes an empty string and falls under the check for a
            // value that was not written.
            const std::string line = lines.size() > f.line ? cp932::fromUtf8(lines[f.line]) : "";
            if (line.size() < f.column + 10) {
                EXPECT_FALSE(taken) << "not written";
                continue;
            }
            // A value kept in a single-precision column reaches the writer already rounded to
            // float. The expected text has to come from the rounded number, or 0.1 and the like
            // would be compared with something the database never held.
            const double stored = f.quantity.column == storedvalue::Column::Single ? double(float(v)) : v;
            EXPECT_EQ(line.substr(f.column, 10), basString2::AlignRight(f.quantity.field.text(stored), 10));
        }
}

// Every field of the riverbed run's condition files against the value that feeds it: a value
// its field would write as 0, as asterisks or shifted is refused before any file is written,
// naming the screen and the box; rounding within the field's decimals stays.
TEST_F(RiverbedFilesTest, ConditionValuesTheirFieldsCannotHoldAreRefused)
{
    const struct {
        const char* what;
        std::function<std::int32_t(clsKasyoCond&)> set; // 0 when set
        const char* written;  // the line of Kasyojou01.Dat, or nullptr when refused
        const char* refusal;
    } cases[] = {
        {"λ as typed", [](clsKasyoCond& c) { return c.Kugekiritu_ramda(0.4125f); }, "1    0.41251     0.100", ""},
        {"a as typed", [](clsKasyoCond& c) { return c.Kokansoatu_a(0.0125f); }, "1     0.4001    0.0125", ""},
        {"λ written as 0", [](clsKasyoCond& c) { return c.Kugekiritu_ramda(0.000000004f); }, nullptr,
         "空隙率 λ の値 0.000000004 は 10 桁の欄に 0 と書かれます。入力画面 河床変動計算条件 基本設定"},
        {"a written as 0", [](clsKasyoCond& c) { return c.Kokansoatu_a(0.000000001f); }, nullptr, "交換層厚 a の値 0.000000001 は"},
        // The engines refuse a porosity above 0.9, and so no value its field writes as one.
        {"λ above the loosest bed", [](clsKasyoCond& c) { return c.Kugekiritu_ramda(0.999f); }, nullptr,
         "空隙率 λ の値 0.999 は 0.999 と書かれ、0 < (空隙率) ≦ 0.9 を満たしません。入力画面 河床変動計算条件 基本設定"},
        {"λ just below 1", [](clsKasyoCond& c) { return c.Kugekiritu_ramda(0.9996f); }, nullptr,
         "空隙率 λ の値 0.9996 は 0.9996 と書かれ、0 < (空隙率) ≦ 0.9 を満たしません。入力画面 河床変動計算条件 基本設定"},
        {"a overflowing", [](clsKasyoCond& c) { return c.Kokansoatu_a(1e10f); }, nullptr, "交換層厚 a の値 "},
        {"grain classes of 1/1024 mm shift the line", [](clsKasyoCond& c) {
             // 1/1024 is exactly 0.0009765625, twelve characters for a field of ten, and the next
             // diameter needs eleven. The third, 0.00390625, just fits. The setters are joined
             // with | rather than || so that each one runs and a nonzero result from one of them
             // still shows.
             return c.Ryukei(1, 0.0009765625f) | c.Ryukei(2, 0.001953125f) | c.Ryukei(3, 0.00390625f) |
                    c.Ryukei(4, -1.0f);
         },
         nullptr, "粒径範囲 1 番の粒径 の値 0.0009765625 が 10 桁に収まりません。入力画面 河床変動計算条件 基本設定"},
    };
    const std::string kasyojou01 = cond->Path_Kasyojou01Dat();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the defaults, so that the one value set by the case is the sole reason for a
        // refusal.
        ASSERT_EQ(cond->DBNew(), 0);
        ASSERT_EQ(c.set(*cond), 0);
        // Removes the file of the case before; otherwise the check that a refused set leaves no
        // file would find that one.
        static_cast<void>(fs::remove(kasyojou01));
        if (c.written) {
            riverbedrun::WriteRiverbedControlFiles(run(), *cond, *kasen);
            EXPECT_EQ(calctest::LinesOf(kasyojou01)[0], c.written);
            continue;
        }
        try {
            riverbedrun::WriteRiverbedControlFiles(run(), *cond, *kasen);
            ADD_FAILURE() << "written: " << testsupport::ReadFile(kasyojou01);
        } catch (const msg::NumberedError& e) {
            // The refusal is looked for as a part of the message, so a case may give just its
            // beginning, as the overflowing thickness does.
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(kasyojou01)) << "no file for the engine to read";
    }
}

// Carries the same refusals over to values that come from the river database instead of the
// condition set. There the message has to name river and mark as well, since one table holds many
// rows.
TEST_F(RiverbedFilesTest, ValuesByRangeAndDischargesTheirFieldsCannotHoldStopTheRun)
{
    ASSERT_EQ(cond->Kugekiritu(2), 0);
    addRange("空隙率", 0, 20, 0.000000004f);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(riverbedrun::KasyoCalcReady(run(), *cond, *kasen, *work), -1);
    // One box, against two for a section outside the ranges: here the message about the value is
    // itself the text of the failure. The script keeps adding boxes, so the later counts 2 and 3
    // include this one.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("空隙率 の値 0.000000004 は 10 桁の欄に 0 と書かれます。河川 鳴瀬川 距離標 "),
              std::string::npos)
        << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find(" 入力画面 空隙率"), std::string::npos) << boxes.last().prompt;
    jet::Database& ranges = kasen->DBOpen();
    ranges.execute("UPDATE 空隙率 SET 空隙率 = 0.9996");
    kasen->DBClose();
    EXPECT_EQ(riverbedrun::KasyoCalcReady(run(), *cond, *kasen, *work), -1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_NE(boxes.last().prompt.find("空隙率 の値 0.9996 は 0.9996 と書かれ、0 < (空隙率) ≦ 0.9 を満たしません。河川 鳴瀬川 距離標 "),
              std::string::npos)
        << boxes.last().prompt;

    jet::Database& db = kasen->DBOpen();
    db.execute("INSERT INTO ハイドロ区間 VALUES (1, ?, 10.0, 14.0)", {kasen->HydroID("鳴瀬川")});
    db.execute("INSERT INTO ハイドロ流量 VALUES (1, 1, 800)");
    // With three decimals this flow takes 15 characters. It is also the section's peak, and the
    // message names the peak rather than the second flow; the 800 before it fits and raises
    // nothing.
    db.execute("INSERT INTO ハイドロ流量 VALUES (2, 1, 1e10)");
    kasen->DBClose();
    EXPECT_EQ(riverbedrun::KasyoCalcReady_Hydro(run(), *kasen, *work), -1);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_NE(boxes.last().prompt.find("ピーク流量 の値 10000000000.000 が 10 桁に収まりません。河川 鳴瀬川 距離標 14.000 入力画面 ハイドロ"),
              std::string::npos)
        << boxes.last().prompt;
    EXPECT_FALSE(fs::exists(kasen->Path_DatahyDat(3)));
}

} // namespace

// 計算時間設定 stores every fixed step of a minute or more, however long against the main
// river's hydrograph (25 hourly values, a day): the run takes a step past the hydrograph's end
// at its last discharge.
TEST_F(RiverbedFilesTest, TheTimeBoxStoresAFixedStepAsLongAsTheHydrographOrLonger)
{
    jet::Database& db = kasen->DBOpen();
    const std::int32_t hydro = kasen->HydroID("鳴瀬川");
    db.execute("UPDATE ハイドロ SET インターバル = 60 WHERE ID = ?", {hydro});
    db.execute("INSERT INTO ハイドロ区間 VALUES (1, ?, 10.0, 14.0)", {hydro});
    // 25 values an hour apart span 24 intervals, or 86400 seconds. The steps tried below lie a
    // minute under, exactly at and a minute over that length, besides the two ends of the range.
    for (int t = 1; t <= 25; ++t)
        db.execute("INSERT INTO ハイドロ流量 VALUES (?, 1, 300)", {t});
    kasen->DBClose();
    for (const char* dt : {"60", "86340", "86400", "86460", "16777216"}) {
        SCOPED_TRACE(dt);
        // A new rule object per step keeps the texts of one round out of the next; the condition
        // set is shared and is overwritten by each accepted OK.
        KasyoTimeRules time(*cond);
        time.TimeStep = 2;
        time.Nen = time.Step = "1";
        time.Dt = dt;
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(time.OK()) << boxes.last().prompt;
        // Read back from the condition set and not from the box, which shows that OK stored the
        // step without shortening it.
        EXPECT_EQ(std::to_string(cond->KeisanTimeStep_Dt()), dt);
    }
}
