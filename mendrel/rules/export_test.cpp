#include "mendrel/rules/export.h"

#include "valmora/calc/document/casefiles.h"
#include "platform/text/cp932.h"
#include "shared/store/keisankukan.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/reach/rules/openmaster.h"
#include "fixtures/river/river.h"
#include "shared/store/testing/testdb.h"

#include <cmath>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using fixture::kMainRiver;
using fixture::kTributary;

std::vector<std::string> linesOf(const fs::path& p)
{
    std::vector<std::string> lines;
    const std::string bytes = testsupport::ReadFile(p);
    for (std::size_t start = 0, end; start < bytes.size(); start = end + 2) {
        end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << p << " line without CR LF";
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
    }
    return lines;
}

// A case saved by the main program: the fixture reach read as planned (2004) or present
// (2010) sections, its section files written into the case folder and the work database
// copied there as the case database.
class MendrelTest : public storetest::DbTest {
public: // the failure table arranges its cases through these
    using DbTest::dir;
    fs::path caseDir, caseDb, out, argumentFile;

    void saveCase(SectionKind kindOption, const char* year)
    {
        fixture::createRiverMaster(file("Master.MDB"));
        auto master = jet::Database::open(file("Master.MDB"));
        auto work = make(store::DbKind::Work, "work.MDB");
        auto index = make(store::DbKind::Index, "index.MDB");
        auto result = make(store::DbKind::Result, "result.MDB");
        ShellState state;
        msg::ScriptedMessages boxes;
        reach::OpenMaster dialog({*master, *work, *index}, state, 2026);
        clsKeisanKukan ranges({master.get(), index.get(), result.get()});
        dialog.river = kMainRiver;
        EXPECT_TRUE(ranges.DBList1_Click(kMainRiver));
        dialog.YearTextChanged(year);
        dialog.kindOption = kindOption;
        ASSERT_TRUE(dialog.Ok());
        caseDir = dir / "河道データ" / "data_01";
        fs::create_directories(caseDir);
        casefiles::CaseFiles files(*work, dir.string());
        ASSERT_TRUE(files.Put712WithCase(1, nullptr, kindOption));
        ASSERT_TRUE(files.Put713WithCase(1, nullptr, kindOption));
        ASSERT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
        work.reset();
        caseDb = caseDir / "data_01.MDB";
        fs::copy_file(dir / "work.MDB", caseDb);
        out = dir / "出力 先";
        fs::create_directories(out);
        writeArguments("  " + out.string() + " \r\n" + caseDb.string() + "\r\n");
    }
    void writeArguments(const std::string& text)
    {
        argumentFile = dir / "mendrel.txt";
        std::ofstream(argumentFile, std::ios::binary) << cp932::fromUtf8(text);
    }
    void changeCase(const std::string& sql, const std::vector<jet::Value>& params = {})
    {
        jet::Database::open(caseDb.string())->execute(sql, params);
    }
    // The boxes go to the scripted messages the caller holds.
    int run() { return mendrel::MendrelExport(argumentFile.string()).Run(); }
};

struct SavedCase {
    SectionKind kindOption;
    const char* year;
    const char* written; // the file that holds the reach's sections
};

class MendrelCaseTest : public MendrelTest, public ::testing::WithParamInterface<SavedCase> {};

// The same bytes as the case's own section files: a point's roughness keeps its typed decimals.
TEST_P(MendrelCaseTest, WritesTheMainProgramsSectionFiles)
{
    saveCase(GetParam().kindOption, GetParam().year);
    const std::string before = testsupport::ReadFile(caseDb);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.prompts().front();
    EXPECT_EQ(boxes.last().prompt, "ファイル保存が終了しました");
    EXPECT_EQ(boxes.last().title, "Mendrel");
    EXPECT_FALSE(linesOf(out / GetParam().written).empty());
    for (const char* name : {"data712.dat", "data713.dat"})
        EXPECT_EQ(testsupport::ReadFile(out / name), testsupport::ReadFile(caseDir / name)) << name;
    EXPECT_EQ(testsupport::ReadFile(caseDb), before) << "the case database stays as it was";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MendrelCaseTest,
                         ::testing::Values(SavedCase{SectionKind::Planned, "2004", "data712.dat"},
                                           SavedCase{SectionKind::Present, "2010", "data713.dat"}));

// Points are taken by section, so a section without points does not swallow the next one;
// a section of 5 points has a line of 4 and a line of 1; a river without a condition row
// is left out.
TEST_F(MendrelTest, PointsGoWithTheirSectionAndRiversWithoutConditionsAreLeftOut)
{
    saveCase(SectionKind::Present, "2010");
    const std::string section = "(SELECT レコード情報 FROM 河川マスター出力テーブル WHERE 支流名 = ? AND 距離標 = ? AND 情報管理フラグ = 3)";
    changeCase("DELETE FROM 現況横断面図座標出力テーブル WHERE レコード情報 = " + section, {kMainRiver, 0.0});
    changeCase("DELETE FROM 現況横断面図座標出力テーブル WHERE 順序 > 5 AND レコード情報 = " + section, {kMainRiver, 0.5});
    changeCase("UPDATE 現況河道断面出力テーブル SET 座標数 = 5 WHERE レコード情報 = " + section, {kMainRiver, 0.5});
    changeCase("DELETE FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary});
    // Text in a numeric column written elsewhere is read as a box reads it, thousands and all.
    changeCase("UPDATE 現況河道断面出力テーブル SET 現況河積 = '1,500' WHERE レコード情報 = " + section, {kMainRiver, 0.0});
    msg::ScriptedMessages boxes;
    ASSERT_EQ(run(), 0);

    const auto lines = linesOf(out / "data713.dat"); // CP932, columns counted in bytes
    const auto text = [](const char* utf8) { return cp932::fromUtf8(utf8); };
    ASSERT_GE(lines.size(), 11u);
    // 0.0 km: the head and three header lines with the count 0, no point line.
    EXPECT_EQ(lines[0].substr(0, 30), text("0青葉川                  0.000"));
    EXPECT_EQ(lines[3].substr(60, 10), "         0");
    EXPECT_EQ(lines[3].substr(40, 10), "  1500.000");
    // 0.5 km follows at once, with its 5 points on a line of 4 and a line of 1.
    EXPECT_EQ(lines[4].substr(0, 30), text("0青葉川                  0.500"));
    EXPECT_EQ(lines[7].substr(60, 10), "         5");
    EXPECT_EQ(lines[8].size(), 128u);
    EXPECT_EQ(lines[9].size(), 32u);
    EXPECT_EQ(lines[10].substr(0, 30), text("0青葉川                  1.000"));
    for (const auto& l : lines)
        EXPECT_EQ(l.find(cp932::fromUtf8(kTributary)), std::string::npos) << cp932::toUtf8(l);
}

struct Failure {
    const char* name;
    std::function<void(MendrelTest&)> arrange;
    const char* message;
    const char* names; // the file or folder the box names
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class MendrelFailureTest : public MendrelTest, public ::testing::WithParamInterface<Failure> {};

// Every failure is named in a box, gives a non-zero status and writes nothing: files
// already there stay as they were.
TEST_P(MendrelFailureTest, IsNamedAndWritesNothing)
{
    saveCase(SectionKind::Present, "2010");
    std::ofstream(out / "data712.dat", std::ios::binary) << "old";
    GetParam().arrange(*this);
    const std::string before = testsupport::ReadFile(caseDb);
    msg::ScriptedMessages boxes;
    EXPECT_NE(run(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u) << "no closing box after a failure";
    EXPECT_EQ(boxes.last().title, "Mendrel");
    EXPECT_EQ(boxes.last().prompt.rfind(GetParam().message, 0), 0u) << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find(GetParam().names), std::string::npos) << boxes.last().prompt;
    // The engine's statements and English stay out of the box.
    EXPECT_EQ(boxes.last().prompt.find("SELECT"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(boxes.last().prompt.find("no such"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(testsupport::ReadFile(out / "data712.dat"), "old");
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().parent_path() != caseDir) {
            EXPECT_TRUE(e.path() == out / "data712.dat" || e.path().filename().string().rfind("data71", 0) != 0) << e.path();
        }
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left";
    if (fs::exists(caseDb)) {
        EXPECT_EQ(testsupport::ReadFile(caseDb), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MendrelFailureTest,
    ::testing::Values(
        Failure{"MissingArgumentFile", [](MendrelTest& t) { fs::remove(t.argumentFile); }, "ﾃﾞｰﾀﾍﾞｰｽ名の取得に失敗しました",
                "mendrel.txt"},
        Failure{"NoDatabaseLine", [](MendrelTest& t) { t.writeArguments(t.out.string() + "\r\n"); },
                "ﾃﾞｰﾀﾍﾞｰｽ名の取得に失敗しました", "mendrel.txt"},
        Failure{"MissingDatabase", [](MendrelTest& t) { fs::remove(t.caseDb); }, "ﾃﾞｰﾀﾍﾞｰｽのｵｰﾌﾟﾝに失敗しました",
                "data_01.MDB"},
        Failure{"NotADatabase", [](MendrelTest& t) { std::ofstream(t.caseDb, std::ios::binary) << "Standard Jet DB"; },
                "ﾃﾞｰﾀﾍﾞｰｽのｵｰﾌﾟﾝに失敗しました", "data_01.MDB"},
        Failure{"MissingFolder",
                [](MendrelTest& t) { t.writeArguments((t.dir / "なし").string() + "\r\n" + t.caseDb.string() + "\r\n"); },
                "出力フォルダが見つかりません", "なし"},
        // Only the part before the blank exists: the folder named is never cut at the blank.
        Failure{"FolderWithABlankThatIsMissing",
                [](MendrelTest& t) {
                    fs::create_directories(t.dir / "part");
                    t.writeArguments((t.dir / "part one").string() + "\r\n" + t.caseDb.string() + "\r\n");
                },
                "出力フォルダが見つかりません", "part one"},
        Failure{"MissingOutputTable", [](MendrelTest& t) { t.changeCase("DROP TABLE 計画河道断面出力テーブル"); },
                "ファイルの書き出しに失敗しました",
                "data_01.MDB' に入力テーブル '計画河道断面出力テーブル' が見つかりません。"},
        Failure{"MissingColumn", [](MendrelTest& t) { t.changeCase("ALTER TABLE 河川マスター出力テーブル DROP COLUMN 区間距離"); },
                "ファイルの書き出しに失敗しました", "data_01.MDB' にフィールド '河川マスター出力テーブル.区間距離' が見つかりません。"},
        // A number is never cut to its field: the failure names the file and the field.
        Failure{"ValueTooWide", [](MendrelTest& t) { t.changeCase("UPDATE 現況河道断面出力テーブル SET 余裕高 = 1234567.891"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n余裕高"},
        // Nor is a value that no field can hold, or text in a numeric column, written as a number.
        Failure{"PileTooWide", [](MendrelTest& t) { t.changeCase("UPDATE 現況河道断面出力テーブル SET [左岸杭座標(X)] = 1e10"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n左岸杭座標(X) の値 10000000000.000"},
        Failure{"InfiniteValue", [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 高さ = 1e300"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n高さ の値"},
        Failure{"TextInANumericColumn",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 距離 = 'abc' WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n距離 が数値ではありません。河川 "},
        Failure{"TextInAHeaderField", [](MendrelTest& t) { t.changeCase("UPDATE 現況河道断面出力テーブル SET 現況河積 = 'x'"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n現況河積 が数値ではありません"},
        // Text in a code would be written as 0, text in an order would move its point first.
        Failure{"TextInAPointCode",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 座標コード = 'x' WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n座標コード が数値ではありません。河川 "},
        Failure{"TextInAPointOrder",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 順序 = 'x' WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n順序 が数値ではありません。河川 "},
        // A section is named as it stands, by its river and row, not as the 0 km its text reads as.
        Failure{"TextDistance",
                [](MendrelTest& t) {
                    t.changeCase("UPDATE 河川マスター出力テーブル SET 距離標 = 'abc' WHERE 情報管理フラグ = 3 AND 距離標 = 1");
                },
                "ファイルの書き出しに失敗しました", "距離標 が数値ではありません。河川 青葉川 距離標 \"abc\" レコード情報 "},
        Failure{"PileBeyondASingle",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況河道断面出力テーブル SET [左岸杭座標(X)] = 1e300"); },
                // The layer stores a literal in a SINGLE column as the float it is: beyond a single, infinite.
                "ファイルの書き出しに失敗しました", "data713.dat\r\n左岸杭座標(X) の値 Inf が 10 桁に収まりません"},
        // A roughness stored before the boxes took only their range would run as another river:
        // named by its river, section and point.
        Failure{"NegativeRoughness",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 粗度係数 = -0.035 WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました",
                "data713.dat\r\n順序 2 の粗度係数 の値 -0.035 が 0 ≦ (粗度係数) ≦ 0.2 を満たしません。河川 青葉川 距離標 "},
        Failure{"RoughnessBeyondItsRange",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 粗度係数 = 999999 WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "順序 2 の粗度係数 の値 999999 が 0 ≦ (粗度係数) ≦ 0.2 を満たしません"},
        // So would a freeboard: a negative one puts the capacity's evaluation level above the crown.
        Failure{"NegativeFreeboard", [](MendrelTest& t) { t.changeCase("UPDATE 現況河道断面出力テーブル SET 余裕高 = -5"); },
                "ファイルの書き出しに失敗しました",
                "data713.dat\r\n余裕高 の値 -5 が 0 ≦ (余裕高) ≦ 9999.99 (m) を満たしません。河川 青葉川 距離標 "},
        // Fields too wide for their columns would shift the rest of the line.
        Failure{"CodeBeyondALong",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 座標コード = 2147483648 WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n座標コード の値 2147483648 が 2 桁に収まりません。河川 "},
        Failure{"CodeOfThreeColumns",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 座標コード = 100 WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n座標コード の値 100 が 2 桁に収まりません"},
        // A code the engines do not know would be read as no bank mark.
        Failure{"NegativeCode",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 座標コード = -1 WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n座標コード の値 -1 が 0 から 4 の範囲にありません。河川 "},
        Failure{"CodeAboveFour",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況横断面図座標出力テーブル SET 座標コード = 5 WHERE 順序 = 2"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n座標コード の値 5 が 0 から 4 の範囲にありません。河川 "},
        Failure{"DivisionOfThreeColumns",
                [](MendrelTest& t) { t.changeCase("UPDATE 現況河道断面出力テーブル SET 本支流区分 = 300"); },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n本支流区分 の値 300 が 1 桁に収まりません"},
        Failure{"RiverNameOverItsField",
                [](MendrelTest& t) {
                    const std::string longName = "青葉川青葉川青葉川青葉川";
                    t.changeCase("UPDATE 河川マスター出力テーブル SET 支流名 = ? WHERE 支流名 = ?", {longName, kMainRiver});
                    t.changeCase("UPDATE 支流条件テーブル SET 支流河川名 = ? WHERE 支流河川名 = ?", {longName, kMainRiver});
                },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n支流名 の値 青葉川青葉川青葉川青葉川 が 19 桁に収まりません"},
        Failure{"MorePointsThanARecordHolds",
                [](MendrelTest& t) {
                    auto db = jet::Database::open(t.caseDb.string());
                    const auto id = db->scalar("SELECT MIN(レコード情報) FROM 現況河道断面出力テーブル");
                    db->execute("DELETE FROM 現況横断面図座標出力テーブル WHERE レコード情報 = ?", {id});
                    for (int order = 1; order <= 501; ++order)
                        db->execute("INSERT INTO 現況横断面図座標出力テーブル (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) "
                                    "VALUES (?, ?, 0, ?, 5, 0.03)",
                                    {id, order, double(order)});
                },
                "ファイルの書き出しに失敗しました", "data713.dat\r\n座標数 501 が上限の 500 を超えています。河川 "},
        // A NUL would end the path early, naming another file.
        Failure{"NulInTheDatabaseLine",
                [](MendrelTest& t) {
                    std::ofstream(t.argumentFile, std::ios::binary)
                        << t.out.string() << "\r\n" << t.caseDb.string() << std::string(1, '\0') << "x\r\n";
                },
                "ﾃﾞｰﾀﾍﾞｰｽ名の取得に失敗しました", "mendrel.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be written is named, and the other is written all the same.
TEST_F(MendrelTest, EachFileIsWrittenWhenTheOtherCannotBe)
{
    saveCase(SectionKind::Present, "2010");
    fs::create_directory(out / "data712.dat"); // no file can replace a folder
    msg::ScriptedMessages boxes;
    EXPECT_NE(run(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "ファイルの書き出しに失敗しました\r\nファイル '" + (out / "data712.dat").string() +
                                       "' に書き込めません。同じ名前のフォルダーがあります。");
    ASSERT_TRUE(fs::is_regular_file(out / "data713.dat"));
    EXPECT_FALSE(testsupport::ReadFile(out / "data713.dat").empty());
}

} // namespace
