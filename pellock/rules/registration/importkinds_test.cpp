// What every kind's import and export share, tried on a small file of each of the nine
// kinds: empty lines carry no record, a file with any fault stores and deletes nothing and
// logs its faults, a byte that is no CP932 character is such a fault, numbers that fit a
// Single but no river are faults of their line, and what a writer writes imports back to
// the same file.
#include "pellock/rules/registration/importfile.h"

#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/sections/sectiontesting.h"
#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/text/cp932.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>

namespace {

using pellocktest::KindFiles;
using sectiontest::r10;

const std::string kRiver = "AOBA";
const std::string kHead = "0" + riverfile::RiverField(kRiver);

std::string ints(long v) { return riverfile::Int10(v); }

using pellocktest::Kind;

const Kind& kindNumbered(int number)
{
    static const std::vector<Kind> kinds = pellocktest::EveryKind();
    return *std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.number == number; });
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

// The kind's file imported into an empty root, then the faulty file's bytes over it: nothing
// of the faulty file is stored and nothing is deleted, the log holds each of `logged`, and
// the last box is `box`.
void expectKeptOut(int kind, const std::string& faultyBytes, const std::vector<std::string>& logged, const std::string& box)
{
    KindFiles f(false);
    ASSERT_TRUE(import(f, kind, write(f, "good.txt", joined(kindNumbered(kind).lines, "\r\n"))).stored);
    const std::string before = everyTable(f);
    const std::string path = f.r.dir.str() + "/faulty.txt";
    testsupport::WriteFile(path, faultyBytes);
    const Imported got = import(f, kind, path);
    EXPECT_FALSE(got.stored);
    EXPECT_EQ(got.tables, before);
    for (const std::string& l : logged)
        EXPECT_NE(got.log.find(l), std::string::npos) << l << "\n" << got.log;
    ASSERT_FALSE(got.prompts.empty());
    EXPECT_EQ(got.prompts.back(), box);
}

std::string faultBox(int faults)
{
    return std::to_string(faults) + "個のエラーを発見しました\rエラーがあるため、データは登録されていません。\rErrMsg,txt を開きます";
}

// A fault that does not stop the reader (a division code of 2 on the first line) still
// keeps the file out: the river's records stored before stay, none are added.
TEST_P(EveryKind, AFileWithAFaultStoresAndDeletesNothing)
{
    const Kind& k = GetParam();
    std::vector<std::string> faulty = k.lines;
    faulty[0][0] = '2';
    expectKeptOut(k.number, cp932::fromUtf8(joined(faulty, "\r\n")), {"1行目 ,本支川区分が"}, faultBox(1));
}

// A byte that is no CP932 character would have made a river named with '?': the line is a
// fault, with the byte's column, and nothing is stored or deleted, wherever it lies.
TEST_P(EveryKind, AByteThatIsNoCp932CharacterKeepsTheFileOut)
{
    const Kind& k = GetParam();
    const std::string aoba = riverfile::RiverField("AOBA"), kanji = cp932::fromUtf8("碧見川");
    std::vector<std::size_t> named; // the lines that name the river
    for (std::size_t i = 0; i < k.lines.size(); ++i)
        if (k.lines[i].compare(1, aoba.size(), aoba) == 0)
            named.push_back(i);
    ASSERT_GE(named.size(), 2u);
    for (std::size_t bad : {named.front(), named.back()}) {
        std::string bytes;
        for (std::size_t i = 0; i < k.lines.size(); ++i) {
            std::string l = cp932::fromUtf8(k.lines[i]);
            if (std::find(named.begin(), named.end(), i) != named.end())
                l.replace(1, kanji.size(), kanji);
            if (i == bad)
                l[6] = '\x7F'; // no trail byte: 川 becomes a lead byte without its pair
            bytes += l + "\r\n";
        }
        expectKeptOut(k.number, bytes, {std::to_string(bad + 1) + "行目 ,6桁目の文字がシフトJIS(CP932)ではありません\r\n1個のエラーを発見しました"},
                      "1個のエラーを発見しました\r文字として読めないバイトがあるため、データは登録されていません。\rErrMsg,txt を開きます");
    }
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
