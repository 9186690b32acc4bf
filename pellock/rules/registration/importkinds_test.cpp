// What every kind's import and export share, tried on a small file of each of the nine
// kinds: empty lines carry no record, a file with any fault stores and deletes nothing and
// logs its faults, a byte that is no CP932 character is such a fault, numbers that fit a
// Single but no river are faults of their line, and what a writer writes imports back to
// the same file.
#include "pellock/rules/registration/importfile.h"

#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/testing/sectiontesting.h"
#include "pellock/testing/kindfiles.h"
#include "platform/files/files.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/crashfiles.h"
#include "platform/text/cp932.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/testing/fieldtable.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <cfenv>

namespace {

using pellocktest::Kind;
using pellocktest::KindFiles;
using sectiontest::r10;

const std::string kKindsRiver = "AOBA";

const Kind& kindNumbered(int number)
{
    static const std::vector<Kind> kinds = pellocktest::EveryKind();
    return *std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.number == number; });
}

// Every table the imports write, rows in stored order.
std::string everyTable(jet::Database& master)
{
    std::string all;
    for (const char* table : {"河川マスターテーブル", "流量配分テーブル", "計画河道断面テーブル", "計画横断面図座標テーブル",
                              "現況河道断面テーブル", "現況横断面図座標テーブル", "計画堤防断面テーブル",
                              "堤防横断面図小段テーブル", "河床材料テーブル", "植生テーブル", "河川構造物テーブル",
                              "その他/痕跡水位テーブル", "その他/観測水位・ハイドロテーブル", "水位時系列テーブル"})
        all += std::string(table) + ":\n" + pellocktest::PellockRoot::dump(master, table);
    return all;
}

// The file's bytes as the import reads them: `text` as CP932, each line ended by CR LF.
std::string write(KindFiles& f, const std::string& name, const std::string& text)
{
    const std::string path = f.r.dir.str() + "/" + name;
    testsupport::WriteFile(path, cp932::fromUtf8(text));
    return path;
}

// The lines of a kind's file that begin with the river's name field.
std::vector<std::size_t> linesNamingTheRiver(const Kind& k)
{
    const std::string field = riverfile::RiverField(kKindsRiver);
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < k.lines.size(); ++i)
        if (k.lines[i].compare(1, field.size(), field) == 0)
            named.push_back(i);
    return named;
}

std::string joined(const std::vector<std::string>& lines, const std::string& between, const std::string& after = "")
{
    std::string text;
    for (const auto& l : lines)
        text += l + between;
    return text + after;
}

struct Imported {
    bool stored = false;
    std::string tables, log;
    std::vector<std::string> prompts;
};

Imported import(KindFiles& f, int kind, const std::string& path)
{
    msg::ScriptedMessages boxes;
    Imported out;
    out.stored = pellock::ImportRiverFile(f.state(), kind, path, [](const std::string&) {});
    out.tables = everyTable(f.master());
    out.log = f.Log();
    out.prompts = boxes.prompts();
    return out;
}

class EveryKind : public ::testing::TestWithParam<Kind> {};

// Empty lines before, between and after the records (CR LF, and a lone LF at the end) read
// as the same file without them: the same records, the same log, no record without a river.
TEST_P(EveryKind, EmptyLinesCarryNoRecord)
{
    const Kind& k = GetParam();
    KindFiles plain(false), blank(false);
    const Imported want = import(plain, k.number, write(plain, "plain.txt", joined(k.lines, "\r\n")));
    ASSERT_TRUE(want.stored) << want.log;
    const Imported got = import(blank, k.number, write(blank, "blank.txt", "\r\n" + joined(k.lines, "\r\n\r\n", "\r\n\n")));
    EXPECT_TRUE(got.stored) << got.log;
    EXPECT_EQ(got.tables, want.tables);
    EXPECT_NE(got.log.find("エラーは発見されませんでした"), std::string::npos) << got.log;
    EXPECT_EQ(blank.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 IS NULL OR 支流名 = ''").toLong(), 0);
}

// An import that said it stored stays whatever power cut follows: every state the model of
// crashstates.h allows once it has returned holds its records at the next open. It stored them
// first: a row of the river and of its flow distribution for each line of the file.
TEST(Import, AStoredFileSurvivesAPowerCut)
{
    KindFiles f(false);
    const std::vector<std::string>& lines = kindNumbered(1).lines;
    const std::string path = write(f, "river.txt", joined(lines, "\r\n"));
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(f.r.root);
        ASSERT_TRUE(import(f, 1, path).stored);
        states = recorded.statesNow();
    }
    const std::string stored = everyTable(f.master());
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ?", {kKindsRiver}).toLong(),
              long(lines.size()))
        << stored;
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 流量配分テーブル").toLong(), long(lines.size())) << stored;
    testsupport::ScratchDir crash("crash");
    EXPECT_EQ(testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& root) {
                  return everyTable(*jet::Database::open(root + "/Master/Master.mdb")) == stored ? "" : "not stored";
              }),
              "");
}

// The log that a full disk keeps from being written is named with its cause in the box, and
// the file is not stored.
TEST(Import, ALogOnAFullDiskIsNamedWithItsCause)
{
    KindFiles f(false);
    const std::string path = write(f, "river.txt", joined(kindNumbered(1).lines, "\r\n"));
    files::observeChanges({[](const files::ChangeEvent& e) {
                               const std::string name = std::filesystem::path(e.what == files::Change::Renamed ? e.to : e.path)
                                                            .filename()
                                                            .string();
                               return e.what != files::Change::Made && name.find("ErrMsg") != std::string::npos ? ENOSPC : 0;
                           },
                           {}});
    const Imported got = import(f, 1, path);
    files::observeChanges({});
    EXPECT_FALSE(got.stored);
    ASSERT_FALSE(got.prompts.empty());
    EXPECT_NE(got.prompts.back().find("に書き込めません。ディスクの空き領域が不足しています。"), std::string::npos)
        << got.prompts.back();
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ?", {kKindsRiver}).toLong(), 0);
}

// An empty root holding the kind's file. A faulty file imported over it stores nothing of
// itself and deletes nothing, its log holds each of `logged`, and its last box is `box`.
class StoredKind {
public:
    explicit StoredKind(int kind) : kind_(kind)
    {
        stored_ = import(f_, kind, write(f_, "good.txt", joined(kindNumbered(kind).lines, "\r\n"))).stored;
        before_ = everyTable(f_.master());
    }

    void expectKeptOut(const std::string& faultyBytes, const std::vector<std::string>& logged, const std::string& box)
    {
        ASSERT_TRUE(stored_);
        const std::string path = f_.r.dir.str() + "/faulty.txt";
        testsupport::WriteFile(path, faultyBytes);
        const Imported got = import(f_, kind_, path);
        EXPECT_FALSE(got.stored);
        EXPECT_EQ(got.tables, before_);
        for (const std::string& l : logged)
            EXPECT_NE(got.log.find(l), std::string::npos) << l << "\n" << got.log;
        ASSERT_FALSE(got.prompts.empty());
        EXPECT_EQ(got.prompts.back(), box);
    }

private:
    KindFiles f_{false};
    int kind_;
    bool stored_ = false;
    std::string before_;
};

std::string faultBox(int faults)
{
    return std::to_string(faults) + "個のエラーを発見しました\rエラーがあるため、データは登録されていません。\rErrMsg,txt を開きます";
}

// The box when a field could not be converted.
std::string notNumericBox(int faults)
{
    return std::to_string(faults) + "個のエラーを発見しました\r数値ではない項目があるため、データは登録されていません。\rErrMsg,txt を開きます";
}

// The box when a date could not be converted.
std::string notDateBox(int faults)
{
    return std::to_string(faults) + "個のエラーを発見しました\r日付に変換できない項目があるため、データは登録されていません。\rErrMsg,txt を開きます";
}

// The box when both a number and a date could not be converted.
std::string notNumericNorDateBox(int faults)
{
    return std::to_string(faults) + "個のエラーを発見しました\r数値ではない項目があるため、データは登録されていません。\r"
                                    "日付に変換できない項目があるため、データは登録されていません。\rErrMsg,txt を開きます";
}

// The box of a check that could not go on.
std::string stoppedBox(const std::string& why)
{
    return "実行中にエラー (No.62) が発生しました。readDataFile\r\n" + why + "\r\nデータベースは変更されていません。";
}

// A fault that does not stop the reader (a division code of 2 on the first line) still
// keeps the file out: the river's records stored before stay, none are added.
TEST_P(EveryKind, AFileWithAFaultStoresAndDeletesNothing)
{
    const Kind& k = GetParam();
    std::vector<std::string> faulty = k.lines;
    faulty[0][0] = '2';
    StoredKind(k.number).expectKeptOut(cp932::fromUtf8(joined(faulty, "\r\n")), {"1行目 ,本支川区分が"}, faultBox(1));
}

// A byte that is no CP932 character would have made a river named with '?': the line is a
// fault, with the byte's column, and nothing is stored or deleted, wherever it lies.
TEST_P(EveryKind, AByteThatIsNoCp932CharacterKeepsTheFileOut)
{
    const Kind& k = GetParam();
    const std::string kanji = cp932::fromUtf8("碧見川");
    const std::vector<std::size_t> named = linesNamingTheRiver(k);
    ASSERT_GE(named.size(), 2u);
    StoredKind stored(k.number);
    for (std::size_t bad : {named.front(), named.back()}) {
        SCOPED_TRACE("line " + std::to_string(bad + 1));
        std::string bytes;
        for (std::size_t i = 0; i < k.lines.size(); ++i) {
            std::string l = cp932::fromUtf8(k.lines[i]);
            if (std::find(named.begin(), named.end(), i) != named.end())
                l.replace(1, kanji.size(), kanji);
            if (i == bad)
                l[6] = '\x7F'; // no trail byte: 川 becomes a lead byte without its pair
            bytes += l + "\r\n";
        }
        stored.expectKeptOut(bytes, {std::to_string(bad + 1) + "行目 ,6桁目の文字がシフトJIS(CP932)ではありません\r\n1個のエラーを発見しました"},
                             "1個のエラーを発見しました\r文字として読めないバイトがあるため、データは登録されていません。\rErrMsg,txt を開きます");
    }
}

// A control character (a NUL, a DEL) in the blanks of a river name would make a river that
// looks like the named one in every list: the line is a fault, with the byte's column,
// wherever it lies.
TEST_P(EveryKind, AControlCharacterInARiverNameKeepsTheFileOut)
{
    const Kind& k = GetParam();
    const std::vector<std::size_t> named = linesNamingTheRiver(k);
    ASSERT_GE(named.size(), 2u);
    StoredKind stored(k.number);
    for (const char control : {'\0', '\x7F'}) {
        for (std::size_t bad : {named.front(), named.back()}) {
            SCOPED_TRACE("line " + std::to_string(bad + 1) + ", byte " + std::to_string(int(control)));
            std::vector<std::string> lines = k.lines;
            lines[bad][10] = control;
            stored.expectKeptOut(cp932::fromUtf8(joined(lines, "\r\n")),
                                 {std::to_string(bad + 1) + "行目 ,11桁目に制御文字があります\r\n1個のエラーを発見しました"},
                                 "1個のエラーを発見しました\r文字として読めないバイトがあるため、データは登録されていません。\rErrMsg,txt を開きます");
        }
    }
}

// A file without data says so, in update mode as in replace mode, and changes nothing: not
// the database, not the log.
TEST_P(EveryKind, AFileWithoutDataSaysSoInBothModes)
{
    const Kind& k = GetParam();
    KindFiles f(false);
    for (const std::string& bytes : {std::string(), std::string("\r\n   \r\n")})
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(replace ? "replace" : "update");
            const std::string path = f.r.dir.str() + "/empty.txt";
            testsupport::WriteFile(path, bytes);
            msg::ScriptedMessages boxes;
            EXPECT_FALSE(f.Import(*k.make(replace), path, replace ? kKindsRiver : ""));
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().prompt, "ファイルにデータがありません。\r\n" + path);
            EXPECT_EQ(f.Log(), "");
            EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 0);
        }
}

// A line of blanks that an editor leaves after the last record reads as the empty line it
// stands for: the file stores as without it, and the log finds no fault.
TEST_P(EveryKind, ATrailingLineOfBlanksIsAnEmptyLine)
{
    const Kind& k = GetParam();
    KindFiles plain(false), blanks(false);
    const Imported want = import(plain, k.number, write(plain, "plain.txt", joined(k.lines, "\r\n")));
    ASSERT_TRUE(want.stored) << want.log;
    const Imported got = import(blanks, k.number, write(blanks, "blanks.txt", joined(k.lines, "\r\n", std::string(12, ' ') + "\r\n")));
    EXPECT_TRUE(got.stored) << got.log;
    EXPECT_EQ(got.tables, want.tables);
    EXPECT_NE(got.log.find("エラーは発見されませんでした"), std::string::npos) << got.log;
}

// The main river of the shared system (and its levees, which the system lacks) written out,
// read back in replace mode and written again gives the same bytes, and so does update
// mode where the key finds each record again (adding none): not for the flow distribution,
// which has no key, nor for the observed levels, whose two events at 1.0 km the first
// record takes. No box is shown.
TEST_P(EveryKind, ExportImportExportIsByteIdentical)
{
    const Kind& k = GetParam();
    const bool keyFindsEachRecord = k.number != 1 && k.number != 9;
    KindFiles f;
    if (k.number == 4)
        pellocktest::AddPlanLevees(f.master());
    msg::ScriptedMessages boxes;
    const std::string first = f.ExportBytes(k.write, fixture::kMainRiver);
    ASSERT_FALSE(first.empty());
    const std::string path = f.r.dir.str() + "/first.txt";
    testsupport::WriteFile(path, first);
    const auto update = [&] {
        const std::string master = f.Dump("河川マスターテーブル");
        ASSERT_TRUE(f.Import(*k.make(false), path, "")) << f.Log();
        EXPECT_EQ(f.Dump("河川マスターテーブル"), master);
        EXPECT_EQ(f.ExportBytes(k.write, fixture::kMainRiver), first);
    };
    if (keyFindsEachRecord)
        update();
    ASSERT_TRUE(f.Import(*k.make(true), path, fixture::kMainRiver)) << f.Log();
    EXPECT_EQ(f.ExportBytes(k.write, fixture::kMainRiver), first);
    if (keyFindsEachRecord)
        update();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// The log names a fault by its line in the file, empty lines counted.
TEST(EmptyLines, FaultsKeepTheirLineNumbersInTheFile)
{
    KindFiles f(false);
    const std::vector<std::string> lines = kindNumbered(1).lines;
    const Imported got =
        import(f, 1, write(f, "flow.txt", "\r\n" + lines[0] + "\r\n\r\n" + "2" + lines[1].substr(1) + "\r\n"));
    EXPECT_FALSE(got.stored);
    EXPECT_NE(got.log.find("\r\n4行目 ,本支川区分が本川、支川に該当しません\r\n"), std::string::npos) << got.log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(pellocktest::EveryKind()),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines of the faulty files, field by field as each kind's file has them.
std::string flowLine(const std::string& river, const std::string& start, const std::string& end,
                     const std::string& flow = "   100.000", const std::string& level = "    12.000", const std::string& division = "0")
{
    return division + riverfile::RiverField(river) + start + end + flow + level;
}

std::string bedLine(const std::string& distance, const std::string& bank, const std::string& position,
                    const std::string& d10 = "     0.300")
{
    std::string text = "0" + riverfile::RiverField(kKindsRiver) + distance + bank + position + d10;
    for (int i = 0; i < 12; ++i)
        text += "     1.000";
    return text + "     2.650";
}

std::string vegetationLine(const std::string& distance, const std::string& year, const std::string& bank = "         0",
                           const std::string& width = "    10.000")
{
    return "0" + riverfile::RiverField(kKindsRiver) + distance + bank + "    12.500" + width +
           "    20.000     5.000     1.000         1         2" + year;
}

std::string structureLine(const std::string& name, const std::string& distance, const std::string& type,
                          const std::string& division = "0")
{
    return division + riverfile::RiverField(kKindsRiver) + cp932::padRight(name, 20) + distance + type;
}
const std::string kSevenItems = "     1.000     2.000     3.000     4.000     5.000     6.000         7";

std::string traceLine(const std::string& distance, const std::string& date, const std::string& left = "    11.500",
                      const std::string& division = "0", const std::string& river = kKindsRiver)
{
    return division + riverfile::RiverField(river) + distance + left + "    11.250" + date;
}

// An observed event: header line, then its values ten a line.
std::vector<std::string> observedEvent(const std::string& distance, int count, const std::string& date = "200410200900",
                                       const std::string& last = "     7.125")
{
    std::vector<std::string> lines = {"0" + riverfile::RiverField(kKindsRiver) + distance + "2" + date + "    10.900    60.000" +
                                      riverfile::Int10(count)};
    for (int v = 0; v < count; ++v) {
        if (v % 10 == 0)
            lines.emplace_back();
        lines.back() += v == count - 1 ? last : "     7.500";
    }
    return lines;
}

// A file with faults: the kind, the file's lines, what the log holds and the last box.
struct Faulty {
    const char* name;
    int kind;
    std::vector<std::string> lines;
    std::vector<std::string> logged;
    std::string box;
};

void PrintTo(const Faulty& c, std::ostream* os) { *os << c.name; }

class FaultyFile : public ::testing::TestWithParam<Faulty> {};

// Each kind's checking faults, several to a file: all of them logged with their lines, the
// count box (the conversion box when a field could not be converted), nothing stored.
TEST_P(FaultyFile, IsLoggedAndStoresAndDeletesNothing)
{
    const Faulty& c = GetParam();
    StoredKind(c.kind).expectKeptOut(cp932::fromUtf8(joined(c.lines, "\r\n")), c.logged, c.box);
}

std::vector<Faulty> faultyFiles()
{
    std::vector<std::string> observedFaults = observedEvent("     1.000", 12, "200013011530", "     x    ");
    observedFaults[0].replace(30, 1, "3"); // 水位・ハイドロ, column 31
    std::vector<std::string> observedCut = observedEvent("     1.000", 12);
    observedCut.pop_back();
    return {
        // A blank level is 0 and no fault; the line without a river is not stored either.
        {"FlowCheckerFaults", 1,
         {flowLine(kKindsRiver, "     0.000", "     1.500", "     0.000"), flowLine(kKindsRiver, "     1.500", "     3.200", "   100.000", ""),
          flowLine(kKindsRiver, "     4.000", "     3.500", "   100.000", "", "2"), flowLine("", "     3.500", "     5.000")},
         {"1行目 ,流量が０以下です\r\n3行目 ,本支川区分が本川、支川に該当しません\r\n3行目 ,区間距離の範囲が不正です（警告）\r\n"
          "3行目 ,流量配分の区間データが不正です（警告）\r\n4行目 ,河川名が含まれていません\r\n3個のエラーと2個の警告を発見しました\r\n"},
         "3個のエラーと2個の警告を発見しました\rエラーがあるため、データは登録されていません。\rErrMsg,txt を開きます"},
        {"FlowStartNotANumber", 1, {flowLine(kKindsRiver, "     0.000", "     1.500"), flowLine(kKindsRiver, "   abc    ", "     3.200")},
         {"2行目 ,区間始点が数値ではありません\r\n"}, notNumericBox(1)},
        {"LeveeDivisionAndBermCount", 4,
         {"2" + riverfile::RiverField(kKindsRiver) + "     1.000     2.000", "                                                -1         0",
          "                                                 0         0"},
         {"計画堤防断面  " + kKindsRiver + ",", "1行目 ,本支川区分が本川、支川に該当しません\r\n2行目 ,左岸川表段数が負の値です\r\n2個のエラーを発見しました"},
         faultBox(2)},
        // Falling grain sizes pass.
        {"BedBankSizeAndBlankDistance", 5,
         {bedLine("     1.000", "         2", "    12.000", "    -1.000"), bedLine("          ", "          ", "          ")},
         {"1行目 ,左右岸区分が左岸、右岸に該当しません\r\n1行目 ,粒径加積（ｄ１０）が負の値です\r\n2行目 ,距離標が数値ではありません\r\n"
          "3個のエラーを発見しました"},
         "3個のエラーを発見しました\r数値ではない項目があるため、データは登録されていません。\rErrMsg,txt を開きます"},
        {"BedBankOrSizeNotANumber", 5,
         {bedLine("     3.000", "         x", "    12.000"), bedLine("     4.000", "         0", "    12.000", "    1,5   ")},
         {"1行目 ,左右岸区分が左岸、右岸に該当しません\r\n2行目 ,粒径加積（ｄ１０）が数値ではありません"}, notNumericBox(2)},
        // An early year is refused as its box refuses it; a line without its year is a fault of
        // its own, not a year 0.
        {"VegetationBankWidthAndYears", 6,
         {vegetationLine("     1.000", "      1899", "         2", "          "), vegetationLine("     2.000", "")},
         {"1行目 ,左右岸区分が左岸、右岸に該当しません\r\n1行目 ,植生幅が０以下です\r\n"
          "1行目 ,測量年度が有効範囲外です\r\n2行目 ,測量年度がありません\r\n4個のエラーを発見しました"},
         "4個のエラーを発見しました\rエラーがあるため、データは登録されていません。\rErrMsg,txt を開きます"},
        {"VegetationYearBeyondAnInteger", 6, {vegetationLine("     1.000", "     40000")},
         {"1行目 ,測量年度が有効範囲外です\r\n1個のエラーを発見しました"}, faultBox(1)},
        // A year with a fraction would be stored rounded.
        {"VegetationYearWithAFraction", 6, {vegetationLine("     1.000", "    2001.5")},
         {"1行目 ,測量年度が整数ではありません\r\n1個のエラーを発見しました"}, faultBox(1)},
        // A line cut short names its first missing field rather than storing a patch of size 0.
        {"VegetationLineCutShort", 6, {vegetationLine("     1.000", "      2004"), vegetationLine("     2.000", "      2004").substr(0, 60)},
         {"2行目 ,植生長さがありません\r\n1個のエラーを発見しました"}, faultBox(1)},
        {"StructureWithoutItems", 7, {structureLine("堰", "     1.000", "         1")}, {}, stoppedBox("ファイルにこれ以上データがありません。 2行目")},
        {"StructureItemNotANumber", 7, {structureLine("堰", "     1.000", "         1"), "     1.000     x                        5.000"},
         {"2行目 ,項目２が数値ではありません"}, notNumericBox(1)},
        {"StructureTypeNotANumber", 7, {structureLine("堰", "     1.000", "         x", "2"), kSevenItems},
         {"1行目 ,構造物種類が数値ではありません\r\n1行目 ,本支川区分が本川、支川に該当しません\r\n"}, notNumericBox(2)},
        {"StructureTypeWithoutLayout", 7,
         {structureLine("堰", "     1.000", "         1"), kSevenItems, structureLine("謎", "     6.000", "         7"), kSevenItems},
         {"3行目 ,構造物の種類が有効範囲外です\r\n1個のエラーを発見しました"}, faultBox(1)},
        {"TraceDateDistanceDivisionRiver", 8,
         {traceLine("     3.000", "200013011530"), traceLine("     x    ", "200008011530"),
          traceLine("     4.000", "200008011530", "    11.500", "2", "")},
         {"1行目 ,発生日時が日付に変換できません\r\n2行目 ,距離標が数値ではありません\r\n3行目 ,本支川区分が本川、支川に該当しません\r\n"
          "3行目 ,河川名が定義されていません\r\n4個のエラー"},
         notNumericNorDateBox(4)},
        // A date that is none is told as such, not as a number.
        {"TraceDateOnly", 8, {traceLine("     3.000", "200013011530")},
         {"1行目 ,発生日時が日付に変換できません\r\n1個のエラー"}, notDateBox(1)},
        // Beyond a Single: not a number.
        {"TraceBeyondASingle", 8,
         {traceLine("     3.000", "200008011530"), traceLine("     4.000", "200008011530", "     1E+39"),
          traceLine("   3.5E+38", "200008011530")},
         {"2行目 ,左岸痕跡水位が数値ではありません\r\n3行目 ,距離標が数値ではありません\r\n2個のエラー"}, notNumericBox(2)},
        {"ObservedTypeDateValue", 9, observedFaults,
         {"1行目 ,水位・ハイドロ区分が水位、ハイドロに該当しません\r\n1行目 ,発生日時が日付に変換できません\r\n3行目 ,水位が数値ではありません\r\n"
          "3個のエラー"},
         notNumericNorDateBox(3)},
        // A count out of range is the box's reason as it is the log's, not a field that is no number.
        {"ObservedCountOutOfRange", 9, observedEvent("     1.000", -1),
         {"1行目 ,データ数が負の値です\r\n1個のエラーを発見しました"}, faultBox(1)},
        // The file ends inside the values of an event.
        {"ObservedSeriesCutShort", 9, observedCut, {}, stoppedBox("1行目のデータ数だけの水位がありません。")},
    };
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultyFile, ::testing::ValuesIn(faultyFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the checks find, kind by kind, as the file is stored or refused. Only a chain of flow
// ranges with a gap or a reversed range is a warning: the file is stored and the log shows the
// warning with its line. Every value is checked as its box checks it: one the box refuses (an
// early survey year, a negative grain size, density or offset, a berm slope below 0, an unknown
// code, a field that is not a number or not one of its column, a value no river has, a
// discharge or an interval of 0 or below, a section roughness beyond 0.2) keeps the file out.
struct Check {
    const char* name;
    int kind;
    std::size_t line, column; // the 10 columns replaced
    std::string value;
    const char* logged;
    bool stored;
};

void PrintTo(const Check& c, std::ostream* os) { *os << c.name; }

class CheckOutcome : public ::testing::TestWithParam<Check> {};

TEST_P(CheckOutcome, StoresWithAWarningOrKeepsTheFileOut)
{
    const Check& c = GetParam();
    std::vector<std::string> lines = kindNumbered(c.kind).lines;
    lines[c.line - 1].replace(c.column - 1, 10, c.value);
    KindFiles f(false);
    const Imported got = import(f, c.kind, write(f, "checked.txt", joined(lines, "\r\n")));
    EXPECT_EQ(got.stored, c.stored);
    const std::string found = c.stored ? "（警告）\r\n1個の警告を発見しました" : "\r\n1個のエラーを発見しました";
    EXPECT_NE(got.log.find("\r\n" + std::to_string(c.line) + "行目 ," + c.logged + found), std::string::npos) << got.log;
    ASSERT_FALSE(got.prompts.empty());
    EXPECT_EQ(got.prompts.back(), c.stored ? "1個の警告を発見しました\rErrMsg,txt を開きます" : faultBox(1));
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong() > 0, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CheckOutcome,
    ::testing::Values(Check{"FlowChainGap", 1, 2, 21, r10("1.600"), "流量配分の区間データが不正です", true},
                      Check{"FlowRangeReversed", 1, 2, 31, r10("1.000"), "区間距離の範囲が不正です", true},
                      Check{"FlowDischargeZero", 1, 1, 41, r10("0.000"), "流量が０以下です", false},
                      Check{"FlowDischargeNegative", 1, 1, 41, r10("-5.000"), "流量が０以下です", false},
                      Check{"FlowDischargeNoRiverHas", 1, 1, 41, r10("-1E+30"), "流量が０以下です", false},
                      // Above 0, but less than the flow engine computes: named with why.
                      Check{"FlowDischargeBelowWhatTheFlowComputes", 1, 1, 41, r10("0.099"),
                            "流量が0.1 未満です（不等流計算は 0.1 m3/s 未満の流量を計算できません）", false},
                      Check{"PlanYear1800", 2, 1, 81, r10("1800"), "計画年度が有効範囲外です", false},
                      Check{"PlanRoughnessAboveTheCheck", 2, 5, 23, r10("0.500"), "計画断面座標：粗度係数が有効範囲外です", false},
                      Check{"PlanIntervalNegative", 2, 1, 31, r10("-5.000"), "区間距離が負の値です", false},
                      Check{"PresentYear1800", 3, 1, 81, r10("1800"), "測量年度が有効範囲外です", false},
                      Check{"PresentYearBeyondAnInteger", 3, 1, 81, r10("40000"), "測量年度が有効範囲外です", false},
                      Check{"LeveeCountNegative", 4, 2, 41, r10("-1"), "左岸川表段数が負の値です", false},
                      // A count is a whole number: half a berm is not rounded to one.
                      Check{"LeveeCountFraction", 4, 2, 41, r10("1.5"), "左岸川表段数が整数ではありません", false},
                      // A face may stand upright (法勾配 0), not lean back over its foot.
                      Check{"BermSlopeNegative", 4, 3, 1, r10("-0.500"), "左岸川表：法勾配が負の値です", false},
                      Check{"BermSlopeWrittenAsZero", 4, 3, 1, r10("0.0004"), "左岸川表：法勾配が小さすぎて 0 と書かれます", false},
                      Check{"StructureCountFraction", 7, 4, 61, r10("2.5"), "項目７が整数ではありません", false},
                      Check{"ObservedCountFraction", 9, 2, 64, r10("2.5"), "データ数が整数ではありません", false},
                      Check{"TreeTypeFraction", 6, 1, 101, r10("1.5"), "樹タイプが整数ではありません", false},
                      Check{"BedGrainNegative", 5, 1, 51, r10("-1.000"), "粒径加積（ｄ１０）が負の値です", false},
                      Check{"BedPositionNegative", 5, 1, 41, r10("-1.000"), "採取位置が負の値です", false},
                      Check{"BedDensityNegative", 5, 1, 171, r10("-2.650"), "密度が負の値です", false},
                      Check{"BedBankUnknown", 5, 1, 31, r10("2"), "左右岸区分が左岸、右岸に該当しません", false},
                      Check{"VegetationWidthBlank", 6, 1, 51, std::string(10, ' '), "植生幅が０以下です", false},
                      Check{"VegetationWidthNegative", 6, 1, 51, r10("-10.000"), "植生幅が０以下です", false},
                      Check{"VegetationLengthNegative", 6, 1, 61, r10("-20.000"), "植生長さが０以下です", false},
                      Check{"VegetationYear1899", 6, 1, 111, r10("1899"), "測量年度が有効範囲外です", false},
                      Check{"VegetationPositionBeyond", 6, 1, 41, r10("100001"), "横断位置が有効範囲外です", false},
                      // A level its fields write as another is refused naming the decimals they carry.
                      Check{"PresentLevelWithMoreDecimalsThanItsFields", 3, 2, 1, r10("14.5055"), "計算水位の小数点以下は 3 桁までです", false},
                      // A level its field writes as 0 lies within the range: the log says what is wrong.
                      Check{"PresentLevelWrittenAsZero", 3, 2, 1, r10("0.0004"), "計算水位が小さすぎて 0 と書かれます", false},
                      Check{"StructureTypeUnknown", 7, 1, 51, r10("7"), "構造物の種類が有効範囲外です", false},
                      // Below 0 as the file gives it: not the kind 0 it rounds to.
                      Check{"StructureTypeNegativeFraction", 7, 1, 51, r10("-0.3"), "構造物の種類が負の値です", false},
                      Check{"TraceDistanceNoRiverHas", 8, 1, 21, r10("5000.000"), "距離標が有効範囲外です", false},
                      Check{"ObservedIntervalZero", 9, 2, 54, r10("0.000"), "インターバルが０以下です", false},
                      Check{"ObservedIntervalNegative", 9, 2, 54, r10("-10.000"), "インターバルが０以下です", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every numeric field of every import kind stores, with nothing in its log, what the screens
// of both programs take for its column (the quantity the field table gives it, tried with the
// probes the screens are tried with), and logs the rest: a fault, or a warning where the
// quantity keeps older data. (A structure's items, whose quantity follows its type, have a
// table of their own; the flow distribution's distances and the levees' counts shape their
// records and are checked as such.)
TEST(EveryField, StoresWhatTheScreensTakeAndLogsTheRest)
{
    struct Field {
        int kind;
        std::size_t line, column;
        const char* table;
        const char* name;
    };
    const char* const master = "河川マスターテーブル";
    std::vector<Field> fields = {
        {1, 1, 41, "流量配分テーブル", "流量"}, {1, 1, 51, "流量配分テーブル", "水位"},
        {4, 1, 41, "計画堤防断面テーブル", "現況低水路粗度係数"}, {4, 1, 51, "計画堤防断面テーブル", "計画低水路粗度係数"},
        {4, 2, 1, "計画堤防断面テーブル", "現況左岸高水敷粗度係数"}, {4, 2, 11, "計画堤防断面テーブル", "計画左岸高水敷粗度係数"},
        {4, 2, 21, "計画堤防断面テーブル", "左岸天端高"}, {4, 2, 31, "計画堤防断面テーブル", "左岸余裕高"},
        {4, 3, 1, "堤防横断面図小段テーブル", "法勾配"}, {4, 3, 11, "堤防横断面図小段テーブル", "小段高"},
        {4, 3, 21, "堤防横断面図小段テーブル", "小段幅"},
        {5, 1, 21, master, "距離標"}, {5, 1, 41, "河床材料テーブル", "採取位置"},
        {5, 1, 151, "河床材料テーブル", "平均粒径"}, {5, 1, 161, "河床材料テーブル", "代表粒径"}, {5, 1, 171, "河床材料テーブル", "密度"},
        {6, 1, 21, master, "距離標"}, {6, 1, 41, "植生テーブル", "横断位置"}, {6, 1, 51, "植生テーブル", "植生幅"},
        {6, 1, 61, "植生テーブル", "植生長さ"}, {6, 1, 71, "植生テーブル", "植生高さ"}, {6, 1, 81, "植生テーブル", "枝下高さ"},
        {6, 1, 111, master, "測量年度"},
        {7, 1, 41, master, "距離標"},
        {8, 1, 21, master, "距離標"}, {8, 1, 31, "その他/痕跡水位テーブル", "左岸痕跡水位"},
        {8, 1, 41, "その他/痕跡水位テーブル", "右岸痕跡水位"},
        {9, 1, 21, master, "距離標"}, {9, 1, 44, "その他/観測水位・ハイドロテーブル", "ピーク水位"},
        {9, 1, 54, "その他/観測水位・ハイドロテーブル", "インターバル"},
    };
    const char* const grains[] = {"粒径加積(d10)", "粒径加積(d20)", "粒径加積(d30)", "粒径加積(d40)", "粒径加積(d50)",
                                  "粒径加積(d60)", "粒径加積(d70)", "粒径加積(d80)", "粒径加積(d90)", "粒径加積(d100)"};
    for (std::size_t d = 0; d < 10; ++d)
        fields.push_back({5, 1, 51 + 10 * d, "河床材料テーブル", grains[d]});
    // Both section kinds: the record's line 1, the section's values, its area and a point.
    const char* const plan[] = {nullptr, "計画高水位", "余裕高", "計画堤防天端高", nullptr, "計画左岸天端幅", "計画右岸天端幅",
                                "計画幅", "計画低水路幅", "計画河床高", "計画河床勾配"};
    const char* const present[] = {"現況計算水位", "計画高水位", "余裕高", "左岸堤防天端高", "右岸堤防天端高", "現況左岸天端幅",
                                   "現況右岸天端幅", "現況川幅", "現況低水路幅", "現況河床高", "現況河床勾配"};
    const char* const planBanks[] = {"計画左岸堤内地比高", "計画右岸堤内地比高", "計画左岸高水敷高", "計画右岸高水敷高",
                                     "計画左岸高水敷幅", "計画右岸高水敷幅"};
    const char* const presentBanks[] = {"左岸堤内地盤高", "右岸堤内地盤高", "現況左岸高水敷高", "現況右岸高水敷高",
                                        "現況左岸高水敷幅", "現況右岸高水敷幅"};
    for (const int kind : {2, 3}) {
        const bool planned = kind == 2;
        const char* const table = planned ? "計画河道断面テーブル" : "現況河道断面テーブル";
        const char* const points = planned ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル";
        fields.push_back({kind, 1, 21, master, "距離標"});
        fields.push_back({kind, 1, 31, master, "区間距離"});
        const char* const piles[] = {"左岸杭座標(X)", "左岸杭座標(Y)", "右岸杭座標(X)", "右岸杭座標(Y)"};
        for (std::size_t i = 0; i < 4; ++i)
            fields.push_back({kind, 1, 41 + 10 * i, table, piles[i]});
        fields.push_back({kind, 1, 81, master, "測量年度"});
        for (std::size_t i = 0; i < 11; ++i)
            if (const char* name = planned ? plan[i] : present[i])
                fields.push_back({kind, 2, 1 + 10 * i, table, name});
        for (std::size_t i = 0; i < 6; ++i)
            fields.push_back({kind, 3, 1 + 10 * i, table, planned ? planBanks[i] : presentBanks[i]});
        fields.push_back({kind, 4, 11, table, planned ? "計画川積" : "現況河積"});
        fields.push_back({kind, 5, 3, points, "距離"});
        fields.push_back({kind, 5, 13, points, "高さ"});
        fields.push_back({kind, 5, 23, points, "粗度係数"});
    }
    // One root per kind: each import replaces the river's records of its kind, or stores nothing.
    std::map<int, std::unique_ptr<KindFiles>> roots;
    for (const Field& field : fields) {
        auto& root = roots[field.kind];
        if (!root)
            root = std::make_unique<KindFiles>(false);
        // The screens' quantity of the column: the first the field table gives it.
        const quantities::Quantity* quantity = nullptr;
        for (const fieldtest::Column& c : fieldtest::Columns())
            if (!quantity && c.quantity && std::string(c.table) == field.table && std::string(c.column) == field.name)
                quantity = c.quantity;
        ASSERT_NE(quantity, nullptr) << field.table << "." << field.name;
        for (const auto& [text, taken] : quantitytest::ProbesOf(*quantity)) {
            SCOPED_TRACE(std::to_string(field.kind) + " " + field.table + "." + field.name + " " + text);
            std::vector<std::string> lines = kindNumbered(field.kind).lines;
            lines[field.line - 1].replace(field.column - 1, 10, cp932::padLeft(text, 10));
            const Imported got = import(*root, field.kind, write(*root, "field.txt", joined(lines, "\r\n")));
            // The log's last line sums up this import.
            const std::string log = got.log.substr(0, got.log.find_last_not_of("\r\n") + 1);
            const std::string summary = log.substr(log.rfind('\n') + 1);
            EXPECT_EQ(got.stored && summary == "エラーは発見されませんでした", taken) << summary;
        }
    }
}

// The messages of a reader that runs past the end name the file's line, empty lines
// counted, as every fault line of the log does.
TEST(EmptyLines, PastTheEndNamesTheFilesLine)
{
    struct Case {
        int kind;
        std::vector<std::string> lines; // the file cut short
        std::string box;
    };
    const std::vector<std::string> levee = kindNumbered(4).lines, sections = kindNumbered(2).lines,
                                   observed = kindNumbered(9).lines;
    const Case cases[] = {
        {7, {kindNumbered(7).lines[0]}, stoppedBox("ファイルにこれ以上データがありません。 4行目")},
        {4, {levee[0], levee[1]}, stoppedBox("ファイルにこれ以上データがありません。 5行目")},
        {2, {sections[0], sections[1]}, stoppedBox("ファイルの終わりを越えて読み込もうとしました。 5行目")},
        {9, {observed[1]}, stoppedBox("3行目のデータ数だけの水位がありません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        KindFiles f(false);
        const Imported got = import(f, c.kind, write(f, "cut.txt", "\r\n\r\n" + joined(c.lines, "\r\n")));
        EXPECT_FALSE(got.stored);
        ASSERT_FALSE(got.prompts.empty());
        EXPECT_EQ(got.prompts.back(), c.box);
    }
}

// A present section whose point roughness is no number stops the check at its record: the
// log keeps its faults without a closing line, and nothing is stored.
TEST(PresentSections, AStoppedCheckWritesNoClosingLine)
{
    std::vector<std::string> lines = kindNumbered(3).lines;
    lines[4].replace(22, 10, r10("abc"));
    KindFiles f(false);
    const Imported got = import(f, 3, write(f, "stopped.txt", joined(lines, "\r\n")));
    EXPECT_FALSE(got.stored);
    EXPECT_NE(got.log.find("\r\n5行目 ,現況断面座標：粗度係数が数値ではありません\r\n"), std::string::npos) << got.log;
    EXPECT_EQ(got.log.find("個のエラーを発見しました"), std::string::npos) << got.log;
    EXPECT_EQ(got.log.find("エラーは発見されませんでした"), std::string::npos) << got.log;
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 0);
}

// Traps on invalid operations for the scope, as a program built with them would run.
class InvalidTraps {
public:
    InvalidTraps() { feenableexcept(FE_INVALID); }
    ~InvalidTraps() { fedisableexcept(FE_INVALID); }
};

// A field of a line replaced: the kind's line, its first column and width, the new text and
// the fault the log must hold.
struct OutOfRange {
    const char* name;
    int kind;
    std::size_t line, column;
    const char* value;
    const char* fault;
};

void PrintTo(const OutOfRange& c, std::ostream* os) { *os << c.name; }

class FieldOutOfRange : public ::testing::TestWithParam<OutOfRange> {};

// Numbers a Single holds but no river has, and whole numbers beyond their column's type,
// are faults of their line; nothing is stored, and no conversion traps.
TEST_P(FieldOutOfRange, IsAFaultOfItsLine)
{
    const OutOfRange& c = GetParam();
    std::vector<std::string> lines = kindNumbered(c.kind).lines;
    lines[c.line - 1].replace(c.column - 1, 10, r10(c.value));
    KindFiles f(false);
    Imported got;
    {
        InvalidTraps traps;
        got = import(f, c.kind, write(f, "range.txt", joined(lines, "\r\n")));
    }
    EXPECT_FALSE(got.stored);
    EXPECT_NE(got.log.find(std::to_string(c.line) + "行目 ," + c.fault), std::string::npos) << got.log;
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldOutOfRange,
    ::testing::Values(OutOfRange{"TreeType", 6, 1, 101, "1E+38", "樹タイプが有効範囲外です"},
                      OutOfRange{"BranchHeight", 6, 2, 81, "1E+30", "枝下長さが有効範囲外です"},
                      OutOfRange{"VegetationYearBelowAnInteger", 6, 1, 111, "-40000", "測量年度が有効範囲外です"},
                      OutOfRange{"VegetationYearNoIntegerHolds", 6, 2, 111, "-1E+30", "測量年度が有効範囲外です"},
                      OutOfRange{"BermCount", 4, 2, 41, "1E+38", "左岸川表段数が有効範囲外です"},
                      OutOfRange{"BermWidth", 4, 3, 21, "1E+30", "左岸川表：小段幅が有効範囲外です"},
                      OutOfRange{"BermSlope", 4, 3, 1, "1000000", "左岸川表：法勾配が有効範囲外です"},
                      OutOfRange{"ObservedCount", 9, 2, 64, "1E+38", "データ数が有効範囲外です"},
                      OutOfRange{"ObservedValue", 9, 3, 11, "-1E+30", "水位が有効範囲外です"},
                      OutOfRange{"TraceDistance", 8, 2, 21, "-1E+30", "距離標が有効範囲外です"},
                      OutOfRange{"TraceLevel", 8, 1, 31, "1E+30", "左岸痕跡水位が有効範囲外です"},
                      OutOfRange{"StructureItem", 7, 4, 1, "1E+38", "項目１が有効範囲外です"},
                      OutOfRange{"StructureCount", 7, 4, 61, "40000", "項目７が有効範囲外です"},
                      OutOfRange{"StructureType", 7, 1, 51, "1E+38", "構造物の種類が有効範囲外です"},
                      OutOfRange{"Bank", 5, 1, 31, "1E+38", "左右岸区分が左岸、右岸に該当しません"},
                      OutOfRange{"Grain", 5, 2, 61, "1E+30", "粒径加積（ｄ２０）が有効範囲外です"},
                      OutOfRange{"FlowEnd", 1, 2, 31, "1E+30", "区間終点が有効範囲外です"},
                      OutOfRange{"Discharge", 1, 1, 41, "1E+38", "流量が有効範囲外です"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
