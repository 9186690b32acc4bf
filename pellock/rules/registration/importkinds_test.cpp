// What every kind's import shares, tried on a small file of each of the nine kinds: empty
// lines carry no record, a file with any fault stores and deletes nothing, and numbers that
// fit a Single but no river are faults of their line.
#include "pellock/rules/registration/importfile.h"

#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/sections/sectiontesting.h"
#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

using pellocktest::KindFiles;
using sectiontest::r10;

const std::string kRiver = "AOBA";
const std::string kHead = "0" + riverfile::RiverField(kRiver);

std::string ints(long v) { return riverfile::Int10(v); }

// A file of two records of each kind, without faults; the kind's number of the Read menu.
struct KindFile {
    int kind;
    const char* name;
    std::vector<std::string> lines;
};

void PrintTo(const KindFile& k, std::ostream* os) { *os << k.name; }

std::vector<std::string> sections()
{
    sectiontest::Sec second;
    second.km = "2.000";
    std::vector<std::string> lines = sectiontest::lines(sectiontest::Sec{});
    for (const auto& l : sectiontest::lines(second))
        lines.push_back(l);
    return lines;
}

std::vector<KindFile> kindFiles()
{
    const std::string bank = r10("0.040") + r10("0.035") + r10("12.500") + r10("1.200");
    std::string grains;
    for (int i = 1; i <= 10; ++i)
        grains += r10(std::to_string(i) + ".000");
    const std::string structureHead = "0" + riverfile::RiverField(kRiver) + cp932::padRight("AOBA-SEKI", 20);
    return {
        {1, "Flow", {kHead + r10("0.000") + r10("1.500") + r10("800.000") + r10("9.850"),
                     kHead + r10("1.500") + r10("3.200") + r10("600.000") + r10("10.100")}},
        {2, "PlanSections", sections()},
        {3, "PresentSections", sections()},
        {4, "Levees", {kHead + r10("0.000") + r10("2.000") + r10("0.030") + r10("0.030"), bank + ints(1) + ints(0),
                       r10("2.000") + r10("11.000") + r10("3.000"), bank + ints(0) + ints(0),
                       kHead + r10("2.000") + r10("4.000") + r10("0.030") + r10("0.030"), bank + ints(0) + ints(0),
                       bank + ints(0) + ints(0)}},
        {5, "BedMaterial", {kHead + r10("0.100") + ints(0) + r10("40.000") + grains + r10("4.800") + r10("6.000") + r10("2.650"),
                            kHead + r10("1.100") + ints(1) + r10("12.500") + grains + r10("4.800") + r10("6.000") + r10("2.650")}},
        {6, "Vegetation", {kHead + r10("2.400") + ints(0) + r10("15.000") + r10("30.000") + r10("200.000") + r10("6.400") +
                               r10("2.500") + ints(2) + ints(3) + ints(2015),
                           kHead + r10("6.000") + ints(1) + r10("12.000") + r10("25.000") + r10("400.000") + r10("4.000") +
                               r10("1.500") + ints(1) + ints(2) + ints(2015)}},
        {7, "Structures", {structureHead + r10("9.000") + ints(1),
                           r10("1.500") + r10("4.000") + r10("0.500") + r10("0.200") + r10("60.000") + r10("0.000") + ints(0),
                           structureHead + r10("3.000") + ints(2),
                           r10("1.200") + r10("2.000") + r10("12.000") + r10("0.500") + r10("0.000") + r10("0.000") + ints(4)}},
        {8, "TraceLevels", {kHead + r10("2.000") + r10("11.600") + r10("11.500") + "200410202100",
                            kHead + r10("5.000") + r10("14.600") + r10("14.400") + "200410202100"}},
        {9, "ObservedLevels", {kHead + r10("4.000") + "1200410202100" + r10("10.900") + r10("60.000") + ints(0),
                               kHead + r10("4.000") + "2200410200900" + r10("10.900") + r10("60.000") + ints(3),
                               r10("7.200") + r10("7.250") + r10("7.300")}},
    };
}

// Every table the imports write, rows in stored order.
std::string everyTable(KindFiles& f)
{
    std::string all;
    for (const char* table : {"河川マスターテーブル", "流量配分テーブル", "計画河道断面テーブル", "計画横断面図座標テーブル",
                              "現況河道断面テーブル", "現況横断面図座標テーブル", "計画堤防断面テーブル",
                              "堤防横断面図小段テーブル", "河床材料テーブル", "植生テーブル", "河川構造物テーブル",
                              "その他/痕跡水位テーブル", "その他/観測水位・ハイドロテーブル", "水位時系列テーブル"})
        all += std::string(table) + ":\n" + f.Dump(table);
    return all;
}

// The file's bytes as the import reads them: `text` as CP932, each line ended by CR LF.
std::string write(KindFiles& f, const std::string& name, const std::string& text)
{
    const std::string path = f.r.dir.str() + "/" + name;
    testsupport::WriteFile(path, cp932::fromUtf8(text));
    return path;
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
    out.tables = everyTable(f);
    out.log = f.Log();
    out.prompts = boxes.prompts();
    return out;
}

class EveryKind : public ::testing::TestWithParam<KindFile> {};

// Empty lines before, between and after the records (CR LF, and a lone LF at the end) read
// as the same file without them: the same records, the same log, no record without a river.
TEST_P(EveryKind, EmptyLinesCarryNoRecord)
{
    const KindFile& k = GetParam();
    KindFiles plain(false), blank(false);
    const Imported want = import(plain, k.kind, write(plain, "plain.txt", joined(k.lines, "\r\n")));
    ASSERT_TRUE(want.stored) << want.log;
    const Imported got = import(blank, k.kind, write(blank, "blank.txt", "\r\n" + joined(k.lines, "\r\n\r\n", "\r\n\n")));
    EXPECT_TRUE(got.stored) << got.log;
    EXPECT_EQ(got.tables, want.tables);
    EXPECT_NE(got.log.find("エラーは発見されませんでした"), std::string::npos) << got.log;
    EXPECT_EQ(blank.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 IS NULL OR 支流名 = ''").toLong(), 0);
}

// A fault that does not stop the reader (a division code of 2 on the first line) still
// keeps the file out: the river's records stored before stay, none are added.
TEST_P(EveryKind, AFileWithAFaultStoresAndDeletesNothing)
{
    const KindFile& k = GetParam();
    KindFiles f(false);
    ASSERT_TRUE(import(f, k.kind, write(f, "good.txt", joined(k.lines, "\r\n"))).stored);
    const std::string before = everyTable(f);
    std::vector<std::string> faulty = k.lines;
    faulty[0][0] = '2';
    const Imported got = import(f, k.kind, write(f, "faulty.txt", joined(faulty, "\r\n")));
    EXPECT_FALSE(got.stored);
    EXPECT_EQ(got.tables, before);
    EXPECT_NE(got.log.find("1行目 ,本支川区分が"), std::string::npos) << got.log;
    ASSERT_FALSE(got.prompts.empty());
    EXPECT_EQ(got.prompts.back(), "1個のエラーを発見しました\rエラーがあるため、データは登録されていません。\rErrMsg,txt を開きます");
}

// The log names a fault by its line in the file, empty lines counted.
TEST(EmptyLines, FaultsKeepTheirLineNumbersInTheFile)
{
    KindFiles f(false);
    const std::vector<std::string> lines = kindFiles().front().lines;
    const Imported got =
        import(f, 1, write(f, "flow.txt", "\r\n" + lines[0] + "\r\n\r\n" + "2" + lines[1].substr(1) + "\r\n"));
    EXPECT_FALSE(got.stored);
    EXPECT_NE(got.log.find("\r\n4行目 ,本支川区分が本川、支川に該当しません\r\n"), std::string::npos) << got.log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kindFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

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
    std::vector<std::string> lines;
    for (const KindFile& k : kindFiles())
        if (k.kind == c.kind)
            lines = k.lines;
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
                      OutOfRange{"BermCount", 4, 2, 41, "1E+38", "左岸川表段数が有効範囲外です"},
                      OutOfRange{"BermWidth", 4, 3, 21, "1E+30", "左岸川表：小段幅が有効範囲外です"},
                      OutOfRange{"ObservedCount", 9, 2, 64, "1E+38", "データ数が有効範囲外です"},
                      OutOfRange{"ObservedValue", 9, 3, 11, "-1E+30", "水位が有効範囲外です"},
                      OutOfRange{"TraceDistance", 8, 2, 21, "-1E+30", "距離標が有効範囲外です"},
                      OutOfRange{"TraceLevel", 8, 1, 31, "1E+30", "左岸痕跡水位が有効範囲外です"},
                      OutOfRange{"StructureItem", 7, 4, 1, "1E+38", "項目１が有効範囲外です"},
                      OutOfRange{"StructureCount", 7, 4, 61, "40000", "項目７が有効範囲外です"},
                      OutOfRange{"StructureType", 7, 1, 51, "1E+38", "構造物の種類が範囲外です"},
                      OutOfRange{"Bank", 5, 1, 31, "1E+38", "左右岸区分が左岸、右岸に該当しません"},
                      OutOfRange{"Grain", 5, 2, 61, "1E+30", "粒径加積（ｄ２０）が有効範囲外です"},
                      OutOfRange{"FlowEnd", 1, 2, 31, "1E+30", "区間終点が有効範囲外です"},
                      OutOfRange{"Discharge", 1, 1, 41, "1E+38", "流量が有効範囲外です"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
