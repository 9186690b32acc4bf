/*
 * Tests the conversion of survey CSV files into the fixed-width section and structure files that
 * the river imports read. Some tests feed the two survey readers directly and compare the rows
 * left in a work database and the report; the date and name rules are tried alone; the Convert
 * fixture runs the whole path from files on disk to the three outputs. Expected tables and output
 * lines are written out in full, so a change of order or number format fails them.
 */
#include "pellock/rules/convert/jacicconvert.h"
#include "pellock/rules/convert/surveyread.h"

#include "platform/text/cp932.h"
#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/rules/registration/riverfile.h"
#include "shared/store/schema.h"
#include "pellock/rules/sections/sectionimport.h"
#include "pellock/rules/registration/structure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using pellock::convert::ConvertFields;
using pellock::convert::JacicConvertRules;

// Survey files are CP932 with CR LF, as the survey results come.
void WriteSurvey(const fs::path& path, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += cp932::fromUtf8(line) + "\r\n";
    testsupport::WriteFile(path, bytes);
}

std::string Rows(const pellock::convert::ConvertReport& report)
{
    std::string out;
    for (const auto& row : report.Rows())
        out += row.location + " | " + row.message + "\n";
    return out;
}

// Joins a row's fields with | and ends the row with a line break. An empty value leaves nothing
// between its bars, so a row whose last four columns are empty ends in ||||.
std::string Table(jet::Database& db, const std::string& sql)
{
    std::string out;
    for (auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot); !rs.isEOF(); rs.MoveNext()) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            out += (i ? "|" : "") + rs.field(i).toString();
        out += "\n";
    }
    return out;
}

// A fresh work database from the template's layout.
struct WorkDb {
    // Declared before db, so that the database handle is let go before the folder object is
    // destroyed.
    testsupport::ScratchDir dir{"jacic"};
    std::shared_ptr<jet::Database> db;
    WorkDb()
    {
        store::createDatabase(store::DbKind::Jacic, dir.str() + "/JACIC.mdb");
        db = jet::Database::open(dir.str() + "/JACIC.mdb");
    }
};

TEST(SurveyRead, LongitudinalLinesByCommaCount)
{
    WorkDb w;
    const std::string path = w.dir.str() + "/Length.csv";
    WriteSurvey(path, {"縦断成果", "0.200,200,200,16.0,15.5,7.0,8.25,13.0,19990331", "0.400,200,400,16.5,16,7.5,8.75,13.5,1998/10/01",
                       "0.200,x,O'Brien橋,3.5,左岸", "a,b,c,d,e,f"});
    pellock::convert::ConvertReport report;
    msg::ScriptedMessages boxes;
    pellock::convert::MakeTableJLength(*w.db, path, report);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(Table(*w.db, "SELECT ID, 距離標, 左岸堤防高, 平均河床高, 測量年月日 FROM JLength ORDER BY ID"),
              "0|0.2|16|8.25|19990331\n1|0.4|16.5|8.75|0\n");
    // A text holding an apostrophe is stored as it stands.
    EXPECT_EQ(Table(*w.db, "SELECT * FROM JLengthConstruction"), "0|0.2|0|O'Brien橋|3.5|左岸\n");
    EXPECT_EQ(Rows(report), path + " | 警告: 数値が必要です。 '1998/10/01' Line =3 Field =8\n" +
                                path + " | 縦断 構造物 Line =4 Field =1\n" +
                                path + " | 警告: 未定義のﾌｨｰﾙﾄﾞが存在します。 'a'\n");
}

TEST(SurveyRead, CrossSectionFilesInNameOrderEachWholeOrNotAtAll)
{
    WorkDb w;
    const fs::path dir = w.dir / "Width";
    // Written out of name order; a folder among them is passed over.
    WriteSurvey(dir / "c.csv", {"0.6,50,1,1,1,1,1,0,0,0,0,1,19990401", "0,0,5", "\"橋, 二\",1.5,2.5", "extra", ""});
    // The seventh field announces three points, but the second point lacks its height, so the file
    // ends before the count is met and no row of it is stored.
    WriteSurvey(dir / "a.csv", {"0.2,50,1,1,1,1,3,0,0,0,0,0,19990401", "3,0,5", "3,1"});
    // Bad numbers alone do not drop a file: the date x and the height y are stored as 0, and the
    // node 1.5 is kept although it is reported as no integer.
    WriteSurvey(dir / "b.csv", {"0.4,50,1,1,1,1,3,0,0,0,0,0,x", "3,0,5", "1.5,1,y", "3,2,5"});
    // A byte that is no CP932 text in a structure's name: the file is left out.
    testsupport::WriteFile(dir / "d.csv", "0.8,50,1,1,1,1,1,0,0,0,0,1,19990401\r\n0,0,5\r\n\"" + cp932::fromUtf8("橋") + "\x81\x7f\",1,2\r\n");
    fs::create_directories(dir / "sub");
    pellock::convert::ConvertReport report;
    msg::ScriptedMessages boxes;
    pellock::convert::MakeTableJWidth(*w.db, dir.string(), report);
    EXPECT_TRUE(boxes.shown().empty());
    // The ids follow the files that were stored, not those that were read: a.csv takes none, so
    // b.csv has 0 and c.csv has 1.
    EXPECT_EQ(Table(*w.db, "SELECT 距離標, 測点数, 河川構造物フラグ, 測量年月日, 構造物名称, 項目1, 項目2, 項目3 FROM JWidth ORDER BY ID"),
              "0.4|3|0|0||||\n0.6|1|1|19990401|橋, 二|1.5|2.5|\n");
    EXPECT_EQ(Table(*w.db, "SELECT JWidthID, 順序, 節点名, 距離, 高さ FROM JWidthCoordSection ORDER BY ID"),
              "0|1|3|0|5\n0|2|1.5|1|0\n0|3|3|2|5\n1|1|0|0|5\n");
    const std::string a = (dir / "a.csv").string(), b = (dir / "b.csv").string(), c = (dir / "c.csv").string();
    // Among the points, fields are counted on from one point to the next, three to each: in b.csv
    // the second point's node is field 3 and its height field 5. In d.csv the quote is byte 1 and
    // 橋 bytes 2 and 3, which puts the unreadable byte at column 4.
    EXPECT_EQ(Rows(report), a + " | 警告: 必要なﾌｨｰﾙﾄﾞが存在しません。このファイルは読み込まず、次のファイルに進みます。\n" +
                                b + " | 警告: 数値が必要です。 'x' Line =1 Field =12\n" +
                                b + " | 警告: 整数が必要です。 '1.5'  Field =3\n" +
                                b + " | 警告: 数値が必要です。 'y'  Field =5\n" +
                                c + " | 警告: 整数が必要です。 橋脚本数 '2.5'\n" +
                                c + " | 警告: 未定義のﾌｨｰﾙﾄﾞが存在します。 'extra'\n" +
                                (dir / "d.csv").string() +
                                " | 警告: 文字として読めないバイトがあります。 Line =3 Column =4 このファイルは読み込まず、次のファイルに進みます。\n");
}

TEST(ConvertOutput, FiscalYearOfTheSurveyDate)
{
    // The year runs from April to March, so 31 March 1999 still belongs to 1998 and 1 April opens
    // 1999. A text that is no real day gives no year: 1999 has no 29 February while 2000 has one,
    // there is no month 13, and 0 is what the readers store for an unreadable date.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"19990331", 1998}, {"19990401", 1999}, {"20000229", 1999}, {"19990229", std::nullopt},
        {"19991301", std::nullopt}, {"0", std::nullopt}, {"1999/4/1", std::nullopt}};
    for (const auto& [text, year] : cases)
        EXPECT_EQ(pellock::convert::FiscalYear(text), year) << text;
}

// A data root with the template installed, survey files after the published layouts and
// the outputs in a folder of their own.
class Convert : public ::testing::Test {
protected:
    // TMPDIR is pointed at a folder of the test's own, so that a test can ask whether the
    // conversion left anything behind there.
    Convert()
    {
        ::setenv("TMPDIR", (f.r.dir / "tmp").c_str(), 1);
        fs::create_directories(f.r.dir / "tmp");
        fs::create_directories(f.r.dir / "out");
        store::createDatabase(store::DbKind::Jacic, f.r.root + "/Master/JACIC.mdb");
        // The two dates lie on either side of the fiscal year's change. Only 0.200 gets a whole
        // cross section file; 0.400 has none, which the report has to say.
        WriteSurvey(f.r.dir / "Length.csv", {"縦断成果", "0.200,200.0,200.0,16.000,15.500,7.000,8.250,13.000,19990331",
                                             "0.400,200.0,400.0,16.500,16.000,7.500,8.750,13.500,19990401"});
        // Four levee shoulders (the second at 12.5) and two low-water channel shoulders; a
        // pier of 1.2 m times 3 where the channel is 3 m wide.
        WriteSurvey(width / "w0200.csv", {"0.200,180.0,16.0,15.5,9.0,9.0,8,14.0,13.0,13.5,12.5,1,19990331", "3,9.5,15.0",
                                          "1,10.0,14.0", "3,12.5,14.5", "13,20.0,12.0", "1,25.0,8.0", "13,30.0,12.0",
                                          "3,40.0,14.5", "3,43.0,15.0", "\"第一橋\",1.2,3"});
        // Ends inside its points, before the others in name order: reported, and the others convert.
        WriteSurvey(width / "w0100.csv", {"0.100,180.0,16.0,15.5,9.0,9.0,8,14.0,13.0,13.5,12.5,0,19990331", "3,9.5,15.0"});
        fields.lengthFile = (f.r.dir / "Length.csv").string();
        fields.widthDirectory = width.string();
        fields.river = "KASEN";
        fields.planFile = (f.r.dir / "out/KASEN.k").string();
        fields.presentFile = (f.r.dir / "out/KASEN.g").string();
        fields.structureFile = (f.r.dir / "out/KASEN.con").string();
        rules.Open();
    }
    ~Convert() override { ::unsetenv("TMPDIR"); }

    std::vector<std::string> Lines(const std::string& path)
    {
        std::vector<std::string> lines;
        for (const auto& l : riverfile::SplitLines(testsupport::ReadFile(path)))
            lines.push_back(cp932::toUtf8(l));
        return lines;
    }

    // Comes first because width and rules are initialised from its paths, and members are built in
    // the order of their declaration.
    pellocktest::KindFiles f{false};
    fs::path width = f.r.dir / "Width";
    ConvertFields fields;
    JacicConvertRules rules{f.r.root};
};

const std::string kRiverColumns = "0KASEN              ";
const std::string kZero = "     0.000";

TEST_F(Convert, SurveyFilesBecomeSectionAndStructureFilesThatImportClean)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(rules.Convert(fields));
    EXPECT_TRUE(boxes.shown().empty());
    const std::string truncated = (width / "w0100.csv").string();
    EXPECT_EQ(Rows(rules.report), truncated + " | 警告: 必要なﾌｨｰﾙﾄﾞが存在しません。このファイルは読み込まず、次のファイルに進みます。\n"
                                  "0.400 (km) | 警告: 横断成果が存在しません。\n"
                                  "0.400 (km) | 警告: 横断成果が存在しません。\n");
    EXPECT_EQ(rules.progress, "変換終了しました。");

    // Distances are measured from the second levee shoulder at 12.5: 9.5 becomes -3 and 43 becomes
    // 30.5. Of the four shoulders the inner two get the codes 1 and 4, the low-water shoulders
    // between them 2 and 3, and the remaining points 0. Four points fill a line, so eight take
    // two.
    const std::vector<std::string> points = {
        " 0    -3.000    15.000     0.000 0    -2.500    14.000     0.000 1     0.000    14.500     0.000 2     7.500    12.000     0.000",
        " 0    12.500     8.000     0.000 3    17.500    12.000     0.000 4    27.500    14.500     0.000 0    30.500    15.000     0.000"};
    // The interval 180 comes from the cross section, not from the 200 of the longitudinal file,
    // and the survey of 31 March 1999 gives the year 1998.
    const std::string line1 = kRiverColumns + "     0.200   180.000" + kZero + kZero + kZero + kZero + "      1998";
    const std::string line4 = kZero + kZero + "         8";
    EXPECT_EQ(Lines(fields.presentFile),
              (std::vector<std::string>{line1,
                                        kZero + kZero + kZero + "    16.000    15.500" + kZero + kZero + kZero + kZero +
                                            "     8.250" + kZero + std::string(10, ' '),
                                        "    13.000    12.500    14.000    13.500" + kZero + kZero, line4, points[0], points[1]}));
    // The plan file repeats the present file but holds zero where that one has 15.5, 13.0 and
    // 12.5.
    EXPECT_EQ(Lines(fields.planFile),
              (std::vector<std::string>{line1,
                                        kZero + kZero + kZero + "    16.000" + kZero + kZero + kZero + kZero + kZero +
                                            "     8.250" + kZero + std::string(10, ' '),
                                        kZero + kZero + "    14.000    13.500" + kZero + kZero, line4, points[0], points[1]}));
    // The survey's structure code 1 comes out as type 2. The pier width 1.2 lands in the fourth
    // item and the number of piers, 3, in the seventh, with the two items between them left blank.
    EXPECT_EQ(Lines(fields.structureFile),
              (std::vector<std::string>{kRiverColumns + cp932::padRight("第一橋", 20) + "     0.200         2",
                                        "     1.000     3.000     0.000     1.200" + std::string(20, ' ') + "         3"}));
    EXPECT_TRUE(fs::is_empty(f.r.dir / "tmp")) << "the work database stays behind";

    // The outputs load through the section and structure imports without a fault.
    using pellock::sections::SectionKind;
    for (SectionKind kind : {SectionKind::Present, SectionKind::Planned}) {
        pellock::sections::SectionImport import(kind, [] { return std::nullopt; });
        import.replace = true;
        EXPECT_TRUE(f.Import(import, kind == SectionKind::Planned ? fields.planFile : fields.presentFile, "KASEN"));
    }
    pellock::StructureImport structures;
    EXPECT_TRUE(f.Import(structures, fields.structureFile, "KASEN"));
    // Line faults are logged with 行目, so its absence shows that no line was faulted, which a
    // successful import alone would not prove.
    EXPECT_EQ(f.Log().find("行目"), std::string::npos) << f.Log();
    EXPECT_EQ(Table(f.master(), "SELECT 座標コード, 距離 FROM 現況横断面図座標テーブル ORDER BY 順序"),
              "0|-3\n0|-2.5\n1|0\n2|7.5\n0|12.5\n3|17.5\n4|27.5\n0|30.5\n");
    EXPECT_EQ(Table(f.master(), "SELECT 構造物フラグ, 構造物名, 項目２, 項目３, 項目４, 項目７ FROM 河川構造物テーブル"),
              "2|第一橋|3|0|1.2|3\n");
}

TEST_F(Convert, ABadSurveyDateWritesNoPartialFile)
{
    WriteSurvey(f.r.dir / "Length.csv", {"0.200,200.0,200.0,16.000,15.500,7.000,8.250,13.000,19991301"});
    testsupport::WriteFile(fields.presentFile, "old");
    msg::ScriptedMessages boxes;
    // Only the present file exists already, so one Yes answers the single question about
    // overwriting.
    boxes.answer(msg::Yes);
    // The result is true although two outputs will be missing: trouble met while converting is
    // told in the report, and false is what the checks and a refused overwrite return.
    ASSERT_TRUE(rules.Convert(fields));
    EXPECT_EQ(testsupport::ReadFile(fields.presentFile), "old");
    EXPECT_FALSE(fs::exists(fields.planFile));
    EXPECT_NE(Rows(rules.report).find("0.200 (km) | 警告: 測量年月日が日付ではありません。 '19991301'\n" + fields.presentFile +
                                      " | 警告: エラーのため出力ファイルを作成しませんでした。\n"),
              std::string::npos)
        << Rows(rules.report);
    // The structures do not depend on the date.
    EXPECT_TRUE(fs::exists(fields.structureFile));
}

TEST_F(Convert, ANumberTooWideIsListedNotCutAndALongNameIsCutAndListed)
{
    // The interval has eleven digits for a column of ten; cut, it would read as a different
    // number, so both section files are withheld. The name is 13 double-byte characters, 26 bytes,
    // and only loses its end: ten characters fill its 20 bytes.
    WriteSurvey(width / "w0200.csv", {"0.200,12345678901,16.0,15.5,9.0,9.0,2,14.0,13.0,13.5,12.5,3,19990331", "3,0,15",
                                      "3,10,15", "十二文字の長い落差工の名前,1.5,20"});
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(rules.Convert(fields));
    EXPECT_FALSE(fs::exists(fields.presentFile));
    EXPECT_FALSE(fs::exists(fields.planFile));
    const std::string rows = Rows(rules.report);
    EXPECT_NE(rows.find("0.200 (km) | 警告: 値が 10 桁に収まりません。 '12345678901'\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("0.200 (km) | 警告: 構造物名称が 20 バイトを超えるため切り詰めました。 '十二文字の長い落差工の名前'\n"),
              std::string::npos)
        << rows;
    EXPECT_EQ(Lines(fields.structureFile),
              (std::vector<std::string>{kRiverColumns + "十二文字の長い落差工     0.200         4",
                                        "     1.500    20.000" + std::string(50, ' ')}));
}

TEST_F(Convert, AMissingTemplateLeavesNoTemporaryFile)
{
    // The fixture has already opened the rules, so the template disappears between opening and
    // converting.
    fs::remove(f.r.root + "/Master/JACIC.mdb");
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(rules.Convert(fields));
    EXPECT_EQ(boxes.last().prompt, f.r.root + "/Master/JACIC.mdb が存在しません。");
    EXPECT_TRUE(fs::is_empty(f.r.dir / "tmp"));
    EXPECT_FALSE(fs::exists(fields.presentFile));
}

TEST_F(Convert, ChecksStopBeforeAnythingIsWritten)
{
    struct Case {
        // A pointer to member lets each case spoil one field in a copy of an otherwise valid set,
        // so the message can be laid to that field alone.
        std::string ConvertFields::*field;
        std::string value;
        std::string message;
    };
    const Case cases[] = {
        {&ConvertFields::lengthFile, "", "縦断成果 ﾌｧｲﾙ: が未入力です。"},
        {&ConvertFields::lengthFile, "/nowhere/Length.csv", "縦断成果 ﾌｧｲﾙ: が存在しません。"},
        {&ConvertFields::widthDirectory, "", "横断成果 ﾃﾞｨﾚｸﾄﾘ: が未入力です。"},
        {&ConvertFields::widthDirectory, "/nowhere", "横断成果 ﾃﾞｨﾚｸﾄﾘ: ﾃﾞｨﾚｸﾄﾘが存在しません。"},
        {&ConvertFields::river, "", "河川名: が未入力です。"},
        {&ConvertFields::river, "河川", pellock::convert::kRiverNote},
        {&ConvertFields::river, "ABCDEFGHIJKLMNOPQRST", pellock::convert::kRiverNote},
        {&ConvertFields::river, " KASEN", pellock::convert::kRiverNote},
        {&ConvertFields::planFile, "", "計画河道断面 ﾌｧｲﾙ: が未入力です。"},
        {&ConvertFields::structureFile, "", "河川構造物 ﾌｧｲﾙ: が未入力です。"},
        {&ConvertFields::presentFile, "/nowhere/KASEN.g", "/nowhere が存在しません。既存のﾃﾞｨﾚｸﾄﾘを指定してください。"},
    };
    for (const auto& c : cases) {
        ConvertFields typed = fields;
        typed.*c.field = c.value;
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(rules.Convert(typed)) << c.message;
        EXPECT_EQ(boxes.last().prompt, c.message);
        EXPECT_EQ(boxes.last().title, "警告");
    }
    EXPECT_TRUE(fs::is_empty(f.r.dir / "out"));

    // No to the structure file's question: nothing is written, not even the others.
    testsupport::WriteFile(fields.structureFile, "old");
    // The structure file is the only output that exists, so its question is the one that No
    // answers.
    msg::ScriptedMessages boxes;
    boxes.answer(msg::No);
    EXPECT_FALSE(rules.Convert(fields));
    EXPECT_EQ(boxes.last().prompt, "河川構造物 ﾌｧｲﾙ: が存在します。\r\n上書きしますか ?");
    EXPECT_FALSE(fs::exists(fields.presentFile));
    EXPECT_EQ(testsupport::ReadFile(fields.structureFile), "old");
}

TEST(ConvertRiverName, OneToNineteenSingleByteCharacters)
{
    for (const char* name : {"K", "KasenMei", "ABCDEFGHIJKLMNOPQRS", "O'Brien-2"})
        EXPECT_TRUE(JacicConvertRules::RiverNameFits(name)) << name;
    // Twenty letters are one too many for the 19 bytes of the river column, a trailing blank could
    // not be told from the padding, and half-width kana are refused although CP932 holds each in a
    // single byte.
    for (const char* name : {"", "ABCDEFGHIJKLMNOPQRST", "KASEN ", "ｶｾﾝ", "河川"})
        EXPECT_FALSE(JacicConvertRules::RiverNameFits(name)) << name;
}

} // namespace
