#include "shared/common/basString2.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "shared/common/testing/quantityprobes.h"
#include "valmora/calc/document/casefiles.h"

#include "shared/casefields/casefields.h"
#include "platform/text/cp932.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/keisankukan.h"
#include "valmora/reach/rules/openmaster.h"
#include "fixtures/river/river.h"
#include "shared/store/testing/testdb.h"

#include <cmath>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <fstream>
#include <sstream>

namespace {

using fixture::kMainRiver;
using fixture::kTributary;

std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a CP932 file as UTF-8, each checked to end in CR LF.
std::vector<std::string> linesOf(const std::filesystem::path& p)
{
    std::vector<std::string> lines;
    std::string bytes = readBytes(p);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << p << " line without CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(cp932::toUtf8(bytes.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

std::size_t width(const std::string& utf8) { return cp932::byteWidth(utf8); }

// Columns of a line counted in CP932 bytes, from 1.
std::string cols(const std::string& utf8, std::size_t first, std::size_t count = std::string::npos)
{
    return cp932::toUtf8(cp932::fromUtf8(utf8).substr(first - 1, count));
}

// The fixture reach read as present sections of 2010 into a work database, with the
// records that the worked examples need added.
class CaseFilesTest : public storetest::DbTest {
protected:
    std::shared_ptr<jet::Database> master, work, index;
    std::filesystem::path caseDir;

    void SetUp() override
    {
        DbTest::SetUp();
        fixture::createRiverMaster(file("Master.MDB"));
        master = jet::Database::open(file("Master.MDB"));
        work = make(store::DbKind::Work, "work.MDB");
        index = make(store::DbKind::Index, "index.MDB");
        ShellState state;
        auto result = make(store::DbKind::Result, "result.MDB");
        reach::OpenMaster dialog({*master, *work, *index}, state, 2026);
        clsKeisanKukan ranges({master.get(), index.get(), result.get()});
        msg::ScriptedMessages boxes;
        dialog.river = kMainRiver;
        EXPECT_TRUE(ranges.DBList1_Click(kMainRiver));
        dialog.YearTextChanged("2010");
        dialog.kindOption = SectionKind::Present;
        EXPECT_TRUE(dialog.Ok());
        EXPECT_TRUE(boxes.shown().empty());
        caseDir = dir / "河道データ" / "data_01";
        std::filesystem::create_directories(caseDir);
    }
    void addWorkedExamples()
    {
        // A ninth point at 0.0 km; a sample taken on the right bank; a 25th level.
        work->execute("INSERT INTO 現況横断面図座標テーブル SELECT m.レコード情報, 9, 0, 105, 12, 0.04 FROM 河川マスターテーブル m"
                      " WHERE m.支流名 = ? AND m.距離標 = 0 AND m.情報管理フラグ = 3", {kMainRiver});
        work->execute("UPDATE 現況河道断面テーブル SET 座標数 = 9 WHERE レコード情報 = (SELECT レコード情報 FROM 河川マスターテーブル"
                      " WHERE 支流名 = ? AND 距離標 = 0 AND 情報管理フラグ = 3)", {kMainRiver});
        work->execute("UPDATE 河床材料テーブル SET 採取位置 = -12.5 WHERE レコード情報 = (SELECT MIN(レコード情報) FROM 河床材料テーブル)");
        work->execute("INSERT INTO 水位時系列テーブル SELECT レコード情報, 25, 7.55 FROM 水位時系列テーブル WHERE 順序 = 24");
        work->execute("UPDATE [その他/観測水位・ハイドロテーブル] SET データ数 = 25 WHERE データ数 = 24");
        work->execute("UPDATE 支流条件テーブル SET 植生 = 0");
    }
    bool writeAll()
    {
        casefiles::CaseFiles files(*work, dir.string());
        return files.PutAll(1, *work, SectionKind::Present, nullptr);
    }
};

const char* const kFiles[] = {"data71.dat",  "Data711.dat", "data712.dat", "data713.dat", "Data714.dat", "Data715.dat",
                              "Data716.dat", "Data717.dat", "Data718.dat", "Data721.dat", "Data722.dat"};

TEST_F(CaseFilesTest, TheElevenFilesMatchTheirGoldenFiles)
{
    addWorkedExamples();
    msg::ScriptedMessages boxes;
    writeAll();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    const std::filesystem::path golden = std::filesystem::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures" / "reach" / "present2010";
    const bool update = std::getenv("VALMORA_UPDATE_GOLDEN") != nullptr;
    for (const char* name : kFiles) {
        if (update) {
            std::filesystem::create_directories(golden);
            std::filesystem::copy_file(caseDir / name, golden / name, std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_EQ(readBytes(caseDir / name), readBytes(golden / name)) << name;
    }
}

TEST_F(CaseFilesTest, WorkedExamplesOfTheLayouts)
{
    addWorkedExamples();
    msg::ScriptedMessages boxes;
    writeAll();

    // The 9-point section on lines of 4, 4 and 1 points after its four header lines; the
    // 8-point section after it on two full lines.
    auto sections = linesOf(caseDir / "data713.dat");
    ASSERT_GE(sections.size(), 15u);
    EXPECT_EQ(cols(sections[0], 1, 30), "0青葉川                  0.000");
    EXPECT_EQ(width(sections[0]), 80u);
    EXPECT_EQ(width(sections[4]), 128u);
    EXPECT_EQ(width(sections[5]), 128u);
    EXPECT_EQ(width(sections[6]), 32u);
    EXPECT_EQ(sections[6], " 0   105.000    12.000     0.040");
    EXPECT_EQ(width(sections[7]), 80u);
    EXPECT_EQ(width(sections[11]), 128u);
    EXPECT_EQ(width(sections[12]), 128u);
    EXPECT_EQ(width(sections[13]), 80u) << "an 8-point section has no empty point line";
    EXPECT_EQ(cols(sections[3], 61), "         900220") << "座標数, dead-water settings, structure codes, inserted flag";

    auto material = linesOf(caseDir / "Data714.dat");
    ASSERT_EQ(material.size(), 3u);
    EXPECT_EQ(cols(material[1], 1, 50), "0青葉川                  2.000         1    12.500");
    EXPECT_EQ(cols(material[2], 31, 20), "         0    50.000");
    for (const auto& l : material)
        EXPECT_EQ(width(l), 180u);

    auto observed = linesOf(caseDir / "Data718.dat");
    ASSERT_EQ(observed.size(), 5u);
    EXPECT_EQ(width(observed[0]), 72u) << "a count of 0 leaves the field blank";
    EXPECT_EQ(cols(observed[0], 31, 13), "1200410202100");
    EXPECT_EQ(width(observed[1]), 73u);
    EXPECT_EQ(cols(observed[1], 64), "        25");
    EXPECT_EQ(width(observed[2]), 100u);
    EXPECT_EQ(width(observed[3]), 100u);
    EXPECT_EQ(width(observed[4]), 50u);
    EXPECT_EQ(cols(observed[4], 41), "     7.550");

    // Structures: each kind's line length; by distance, so the tributary's bridge at 2.0
    // comes between the main river's.
    auto structures = linesOf(caseDir / "Data716.dat");
    std::vector<std::size_t> lengths;
    for (const auto& l : structures)
        lengths.push_back(width(l));
    EXPECT_EQ(lengths, (std::vector<std::size_t>{130, 110, 70, 80, 110}));

    auto ranges = linesOf(caseDir / "Data711.dat");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "青葉川                  0.000    10.5002010");
    EXPECT_EQ(ranges[1], "白沢川                  0.000     3.000");
    EXPECT_EQ(width(ranges[0]), 43u);
    EXPECT_EQ(width(ranges[1]), 39u);

    auto network = linesOf(caseDir / "Data721.dat");
    ASSERT_EQ(network.size(), 5u + 4u) << "per river a header, two connections, its distribution rows";
    EXPECT_EQ(network[0], "青葉川                  0.000     0.0000001         2     0.000     0.000     1.000");
    EXPECT_EQ(network[1], "                        0.000");
    EXPECT_EQ(network[6], "青葉川                  6.000") << "the tributary joins the main river at 6.0 km";
    EXPECT_EQ(network[3], "     0.000     6.000   800.000     9.850");

    auto coefficients = linesOf(caseDir / "Data722.dat");
    ASSERT_EQ(coefficients.size(), 1u);
    EXPECT_EQ(coefficients[0], "     0.050     0.040     0.170     0.070     0.040     0.030     0.100     1.200   -15.000   -30.000");
}

TEST_F(CaseFilesTest, FieldRules)
{
    casefiles::LineFields f;
    f.setRow("ABC", 12.3);
    // 12.3 as a single is 12.30000019... as a double: the eight digits show it.
    EXPECT_EQ(f.R(1, 1, "").P19("ABC", "").C8(12.3f, "").R(1, 10, "").take(), "1ABC                12.3000002         1");
    EXPECT_EQ(f.K("ABC", 19).F(0.0f, "").F(12.5f, "").Text("1998").take(), "ABC                     0.000    12.5001998");
    EXPECT_EQ(f.K("青葉川沢", 19).take(), "青葉川沢           ");
    EXPECT_EQ(width(f.K("青葉川沢青葉川沢青葉川沢", 19).take()), 19u) << "K cuts at the byte, keeping the width";
    EXPECT_EQ(f.P19("青葉川沢青葉川沢青葉川沢", "").take(), "青葉川沢青葉川沢青葉川沢") << "P19 keeps a longer name whole";
    EXPECT_EQ(f.F(jet::Value(), "").N(jet::Value(), "").D(jet::Value(), "").take(), "     0.000         00");
    EXPECT_EQ(f.F(-1234.5, "").F(99999.9996, "").take(), " -1234.500100000.000");
    EXPECT_EQ(f.T12(jet::Value("2004/10/20 09:05:00")).T12(jet::Value()).T12(jet::Value("2004/10/20")).take(),
              "200410200905            200410200000");
    EXPECT_THROW(f.R(jet::Value(), 2, "座標コード"), msg::NumberedError) << "a field that must hold a value";
}

// Point values are formatted on a quicker path than the general rules: it must give the same
// text for every value, ties at the last decimal and values either side of its range included.
TEST_F(CaseFilesTest, PointValuesFormatAsTheGeneralRules)
{
    std::vector<float> values;
    for (float limit : {1.0f, 900.0f, 90000.0f, 2e6f})
        for (float v : {limit, std::nextafter(limit, 0.0f), std::nextafter(limit, 1e9f)})
            values.insert(values.end(), {v, -v});
    for (int k = -50000; k <= 50000; ++k) // halves of the last decimal of both rules
        for (float v : {k * 0.0005f, k * 0.000005f, k * 0.5f + 0.0005f})
            values.insert(values.end(), {v, std::nextafter(v, -1e9f), std::nextafter(v, 1e9f)});
    std::uint32_t bits = 0x3a000000; // every 997th single from 0.0005 up, either sign
    for (float v = 0; v < 2e6f; bits += 997, std::memcpy(&v, &bits, sizeof v))
        values.insert(values.end(), {v, -v});
    casefiles::LineFields f;
    int wrong = 0;
    // A value that is not 0 and that the general rules write as 0 is refused on both paths.
    const auto written = [&](float v, int rule) {
        const std::string general = rule == 3 ? basString2::Format10Col3(v) : quantities::layout::Typed5Text(v);
        const bool refused = (v != 0 && general.find_first_not_of(" -.0") == std::string::npos) || general.size() > 10;
        try {
            rule == 3 ? f.C3(v, "") : f.Roughness(v, "");
            return refused ? "not refused: " + f.take() : f.take() == general ? std::string() : general + " / " + f.take();
        } catch (const msg::NumberedError&) {
            f.clear();
            return refused ? std::string() : "refused";
        }
    };
    for (float v : values) {
        const std::string c3 = written(v, 3), c5 = written(v, 5);
        if (!c3.empty() || !c5.empty())
            ADD_FAILURE() << v << ": " << c3 << " / " << c5 << " (" << ++wrong << ")";
        if (wrong > 10)
            break;
    }
}

// Reals are formatted as the doubles they are, not first cut to 7 significant digits.
TEST_F(CaseFilesTest, RealsAreWrittenAsTheDoubleTheyAre)
{
    casefiles::LineFields f;
    EXPECT_EQ(f.C3(jet::Value(1234567.5f), "").C3(jet::Value(-123456.875f), "").C3(jet::Value(123456.875f), "").take(),
              "1234567.50-123456.88123456.875");
    EXPECT_EQ(f.C3(1234567.5f, "").C3(-123456.875f, "").C3(123456.875f, "").take(), "1234567.50-123456.88123456.875");
    EXPECT_EQ(f.F(jet::Value(123456.875f), "").F(jet::Value(2.0005f), "").take(), "123456.875     2.000");
    // A single's value below a tie rounds down, as its double does (2.0005f is 2.000499963...).
    EXPECT_EQ(f.C3(2.0005f, "").take(), "     2.000");
}

TEST_F(CaseFilesTest, AValueTooWideForItsFieldIsNeverCut)
{
    casefiles::LineFields f;
    f.setRow("ABC", 1.5);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const std::function<void(double)> writes[] = {
        [&](double v) { f.F(v, "余裕高"); },
        [&](double v) { f.N(v, "余裕高"); },
        [&](double v) { f.C3(jet::Value(v), "余裕高"); },
        [&](double v) { f.C8(jet::Value(v), "余裕高"); },
        [&](double v) { f.C3(float(v), "余裕高"); },
        [&](double v) { f.Roughness(float(v), "余裕高"); },
        [&](double v) { f.D(v, "余裕高"); },
    };
    for (const auto& write : writes)
        for (double v : {12345678901.0, 1e10, -1e10, inf, -inf, nan}) {
            try {
                write(v);
                ADD_FAILURE() << v << " was written as " << f.take();
            } catch (const msg::NumberedError& e) {
                EXPECT_EQ(e.number(), casefiles::FieldOverflowError);
                EXPECT_NE(std::string(e.what()).find("余裕高 の値 "), std::string::npos);
                EXPECT_NE(std::string(e.what()).find("ABC 距離標 1.500"), std::string::npos) << e.what();
            }
            f.clear();
        }
    for (double v : {1234567.891, -123456.7891})
        EXPECT_THROW(f.F(v, "余裕高"), msg::NumberedError) << v;
    EXPECT_THROW(f.D(12, "本支流区分"), msg::NumberedError);
    // Text in a numeric column is no number.
    try {
        f.F(jet::Value("abc"), "余裕高");
        ADD_FAILURE() << "text was written as " << f.take();
    } catch (const msg::NumberedError& e) {
        EXPECT_EQ(e.number(), msg::ErrTypeMismatch);
        EXPECT_NE(std::string(e.what()).find("余裕高 が数値ではありません。河川 ABC 距離標 1.500"), std::string::npos) << e.what();
    }

    // In a writer: its box names the field, river and distance; the file cut short is
    // removed and the writer says it failed, while the others go on.
    work->execute("UPDATE 現況河道断面テーブル SET 余裕高 = 1234567.891 WHERE レコード情報 = (SELECT レコード情報 FROM 河川マスターテーブル"
                  " WHERE 支流名 = ? AND 距離標 = 1 AND 情報管理フラグ = 3)", {kMainRiver});
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(writeAll());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.6) が発生しました。Put713\r\n余裕高 の値 1234567.875", 0), 0u) << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find("河川 青葉川 距離標 1.000"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(caseDir / "data713.dat"));
    EXPECT_FALSE(readBytes(caseDir / "Data722.dat").empty()) << "the other writers go on";
}

// A value that is not 0 is never written as 0 in any field; rounding within the field's
// decimals stays.
TEST_F(CaseFilesTest, AValueThatIsNotZeroIsNeverWrittenAsZero)
{
    casefiles::LineFields f("河床材料");
    f.setRow("ABC", 1.5);
    using Write = std::function<void(double)>;
    const struct {
        const char* rule;
        Write write;
        double smallestKept;  // written as itself rounded, not as 0
        double largestZero;   // not 0, written as 0: refused
    } cases[] = {
        {"F", [&](double v) { f.F(v, "粒径"); }, 0.0006, 0.0004},
        {"C3", [&](double v) { f.C3(jet::Value(v), "粒径"); }, 0.0006, 0.0004},
        {"C8", [&](double v) { f.C8(jet::Value(v), "粒径"); }, 0.00000006, 0.000000004},
        {"C3 single", [&](double v) { f.C3(float(v), "粒径"); }, 0.0006, 0.0004},
        {"roughness", [&](double v) { f.Roughness(float(v), "粒径"); }, 0.000006, 0.000004},
    };
    for (const auto& c : cases)
        for (double sign : {1.0, -1.0}) {
            f.clear();
            EXPECT_NO_THROW(c.write(sign * c.smallestKept)) << c.rule;
            EXPECT_NE(f.take().find_first_not_of(" -.0"), std::string::npos) << c.rule;
            f.clear();
            try {
                c.write(sign * c.largestZero);
                ADD_FAILURE() << c.rule << " wrote " << sign * c.largestZero << " as " << f.take();
            } catch (const msg::NumberedError& e) {
                EXPECT_EQ(e.number(), casefiles::FieldOverflowError);
                EXPECT_NE(std::string(e.what()).find("粒径 の値 "), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("0 と書かれます。河川 ABC 距離標 1.500 入力画面 河床材料"), std::string::npos)
                    << e.what();
            }
            f.clear();
        }
    // A text its layout gives is never cut or shifted: 1/256 mm fits 10 columns, 1/1024 does not.
    EXPECT_EQ(f.Number(0.00390625, "0.00390625", 10, "粒径").Number(2, "2", 10, "粒径").take(), "0.00390625         2");
    EXPECT_THROW(f.Number(0.0009765625, "0.0009765625", 10, "粒径"), msg::NumberedError);
    f.clear();
    // Rounding within the decimals is the field's: λ 0.4125 is 0.412, a 0.0125 is 0.013.
    EXPECT_EQ(f.C3(jet::Value(0.4125f), "").C3(jet::Value(0.0125), "").F(0.0005f, "").take(), "     0.412     0.013     0.001");
    EXPECT_EQ(f.F(0.0, "").C3(0.0f, "").C3(-0.0f, "").take(), "     0.000     0.000     0.000") << "0 itself is 0";
}

// In the case save: a clay's d10 of 0.0004 mm is written with the decimals it needs; a grain
// size that ten columns write as 0 is refused naming the screen, the box, the river and the
// distance, and no data714.dat stays.
TEST_F(CaseFilesTest, AGrainSizeItsFieldWouldWriteAsZeroFailsTheSave)
{
    work->execute("UPDATE 河床材料テーブル SET [粒径加積(d10)] = ?", {double(0.0004f)});
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(writeAll()) << boxes.last().prompt;
        EXPECT_NE(readBytes(caseDir / "Data714.dat").find("    0.0004"), std::string::npos);
    }
    work->execute("UPDATE 河床材料テーブル SET [粒径加積(d10)] = 1E-10");
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(writeAll());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.6) が発生しました。Put714\r\n粒径加積(d10) の値 0.0000000001 は 10 桁の欄に 0 と書かれます。"
                                        "河川 ", 0), 0u) << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find(" 入力画面 河床材料"), std::string::npos) << boxes.last().prompt;
    EXPECT_FALSE(std::filesystem::exists(caseDir / "Data714.dat"));
}

// A value an engine computes with, stored outside its range (by an older program, before the
// boxes refused it), fails the save naming the river, the section and the item as its box does,
// and no data713.dat stays: a point's roughness, a section's freeboard (a negative one would put
// the capacity's evaluation level above the crown). One within its range is written: a
// roughness the case's text holds with three decimals so, one that needs more with them.
TEST_F(CaseFilesTest, AValueAnEngineComputesWithIsWrittenAsTypedAndOneOutsideItsRangeFailsTheSave)
{
    struct Item {
        const char* table;
        const char* column;
        std::size_t line, column1; // where the first section writes it
    };
    const Item roughness{"現況横断面図座標テーブル", "粗度係数", 4, 23}, freeboard{"現況河道断面テーブル", "余裕高", 1, 21};
    const struct {
        const Item& item;
        double stored;
        const char* rows;
        const char* written; // or the refusal, up to the section named
    } cases[] = {
        {roughness, -0.035, " WHERE 順序 = 2", "順序 2 の粗度係数 の値 -0.035 が 0 ≦ (粗度係数) ≦ 0.2 を満たしません"},
        {roughness, 999999, " WHERE 順序 = 2", "順序 2 の粗度係数 の値 999999 が 0 ≦ (粗度係数) ≦ 0.2 を満たしません"},
        {roughness, 5, " WHERE 順序 = 2", "順序 2 の粗度係数 の値 5 が 0 ≦ (粗度係数) ≦ 0.2 を満たしません"},
        {roughness, 0.035f, "", "     0.035"},
        {roughness, 0.0345f, "", "    0.0345"},
        {roughness, 0.00049f, "", "   0.00049"},
        {roughness, 0, "", "     0.000"},
        {roughness, 0.2f, "", "     0.200"},
        {freeboard, -5, "", "余裕高 の値 -5 が 0 ≦ (余裕高) ≦ 9999.99 (m) を満たしません"},
        {freeboard, -0.001f, "", "余裕高 の値 -0.001 が 0 ≦ (余裕高) ≦ 9999.99 (m) を満たしません"},
        {freeboard, 0, "", "     0.000"},
        {freeboard, 1.5, "", "     1.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item.column) + " " + numbers::Text(c.stored));
        work->execute(std::string("UPDATE ") + c.item.table + " SET " + c.item.column + " = ?" + c.rows, {c.stored});
        msg::ScriptedMessages boxes;
        const bool written = writeAll();
        if (c.written[0] == ' ') {
            ASSERT_TRUE(written) << (boxes.shown().empty() ? "" : boxes.last().prompt);
            const std::vector<std::string> lines = linesOf(caseDir / "data713.dat");
            ASSERT_GT(lines.size(), c.item.line);
            EXPECT_EQ(cols(lines[c.item.line], c.item.column1, 10), c.written);
            continue;
        }
        EXPECT_FALSE(written);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().prompt.rfind(std::string("実行中にエラー (No.6) が発生しました。Put713\r\n") + c.written +
                                                "。河川 青葉川 距離標 0.000 レコード情報 ",
                                            0),
                  0u)
            << boxes.last().prompt;
        EXPECT_FALSE(std::filesystem::exists(caseDir / "data713.dat"));
    }
}

// A structure's item an older program stored and the file cannot carry fails the save naming
// it as its form does: the river, the distance, the kind's screen and the item's label.
TEST_F(CaseFilesTest, AStructuresItemTheFileCannotCarryFailsTheSaveNamingItAsItsFormDoes)
{
    const struct {
        const char* structure;
        const char* column;
        double stored;
        std::string item;  // the message after the writer's label
        std::string place; // at its end
    } cases[] = {
        {"青葉堰", "項目４", 1e-10, "下流側勾配 の値 0.0000000001 は 10 桁の欄に 0 と書かれます",
         "。河川 青葉川 距離標 9.000 入力画面 堰情報"},
        {"青葉橋", "項目２", 1e12, "ピアの上流側の水路幅 の値 ", "。河川 青葉川 距離標 3.000 入力画面 橋脚情報"},
        {"沢口潜水橋", "項目６", 1e12, "桁の抗力係数 の値 ", "。河川 白沢川 距離標 2.000 入力画面 潜水橋情報"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.structure);
        const jet::Value kept = work->scalar(std::string("SELECT ") + c.column + " FROM 河川構造物テーブル WHERE 構造物名 = ?",
                                             {c.structure});
        work->execute(std::string("UPDATE 河川構造物テーブル SET ") + c.column + " = ? WHERE 構造物名 = ?",
                      {c.stored, c.structure});
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(writeAll());
        ASSERT_EQ(boxes.shown().size(), 1u);
        const std::string& prompt = boxes.last().prompt;
        EXPECT_EQ(prompt.rfind("実行中にエラー (No.6) が発生しました。Put716\r\n" + c.item, 0), 0u) << prompt;
        EXPECT_EQ(prompt.substr(prompt.size() - std::min(prompt.size(), c.place.size())), c.place) << prompt;
        EXPECT_FALSE(std::filesystem::exists(caseDir / "Data716.dat"));
        work->execute(std::string("UPDATE 河川構造物テーブル SET ") + c.column + " = ? WHERE 構造物名 = ?",
                      {kept, c.structure});
    }
}

// A bed slope is written as typed: with three decimals where they hold the stored single, a
// blank before it; with more where three would write another (1/2500 as 0), as many as ten
// columns hold where none reads back.
TEST_F(CaseFilesTest, ABedSlopeIsWrittenAsItIsStored)
{
    for (const auto& [slope, written] : {std::pair{0.0004f, "    0.0004"}, {0.127f, "     0.127"}, {0.002f, "     0.002"},
                                         {-0.002f, "    -0.002"}, {1.0f / 1500, "0.00066667"}}) {
        work->execute("UPDATE 現況河道断面テーブル SET 現況河床勾配 = ?", {slope});
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(writeAll()) << (boxes.shown().empty() ? "" : boxes.last().prompt);
        const std::vector<std::string> lines = linesOf(caseDir / "data713.dat");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(cols(lines[2], 31, 10), written) << slope;
    }
}

// The insertion intervals of the flow engines' control files: the river's 19 bytes (a name
// cut before a double-byte character padded back), then the fields; a value a field cannot
// hold is refused naming the river and the interval, as in the case save.
TEST_F(CaseFilesTest, InsertionIntervalsForTheControlFile)
{
    work->execute("DELETE FROM 断面内挿区間テーブル");
    std::ostringstream none;
    casefiles::PutDanmenNaisoKukan(*work, none);
    EXPECT_EQ(none.str(), "0\r\n");
    work->execute("INSERT INTO 断面内挿区間テーブル VALUES (?, 1.5, 4.25, 0.2, 1)", {"ABCDEFGHIJKLMNOPQRSTUV"});
    work->execute("INSERT INTO 断面内挿区間テーブル VALUES (?, 0, 12, 0.05, 0)", {"あいうえおかきくけ"});
    work->execute("INSERT INTO 断面内挿区間テーブル VALUES (?, 0, 12, 0.05, 0)", {"あいうえおかきくけこ"});
    std::ostringstream out;
    casefiles::PutDanmenNaisoKukan(*work, out);
    EXPECT_EQ(out.str(), "3\r\n"
                         "ABCDEFGHIJKLMNOPQRS     1.500     4.250     0.200         1\r\n" +
                             cp932::fromUtf8("あいうえおかきくけ      0.000    12.000     0.050         0\r\n") +
                             cp932::fromUtf8("あいうえおかきくけ      0.000    12.000     0.050         0\r\n"));

    const struct {
        const char* column;
        double value;
        const char* message;
    } refused[] = {
        {"区間始め", 12345678901.0, "区間始め の値 12345678848.000 が 10 桁に収まりません。河川 A川 距離標 12345678848.000 入力画面 断面内挿区間"},
        {"区間終わり", -1e10, "区間終わり の値 -10000000000.000 が 10 桁に収まりません。河川 A川 距離標 0.000 入力画面 断面内挿区間"},
        {"内挿距離", 0.0004, "内挿距離 の値 0.0004 は 10 桁の欄に 0 と書かれます。河川 A川 距離標 0.000 入力画面 断面内挿区間"},
    };
    for (const auto& c : refused) {
        work->execute("DELETE FROM 断面内挿区間テーブル");
        work->execute("INSERT INTO 断面内挿区間テーブル VALUES ('A川', 0, 12, 0.05, 0)");
        work->execute(std::string("UPDATE 断面内挿区間テーブル SET ") + c.column + " = ?", {c.value});
        std::ostringstream line;
        try {
            casefiles::PutDanmenNaisoKukan(*work, line);
            ADD_FAILURE() << c.column << " was written as " << line.str();
        } catch (const msg::NumberedError& e) {
            EXPECT_EQ(e.number(), casefiles::FieldOverflowError);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Every field of the case files that a quantity's engine field describes, written by the case
// save: each value the quantity takes, its range's ends among them, is written in the text of
// that field, one it refuses as written as 0 is refused by the save, and no value that is not 0
// reaches a file as 0, whatever the quantity and the field rule say, so that no box takes what
// the save then stops on or writes otherwise.
TEST_F(CaseFilesTest, EveryQuantityIsWrittenInItsEngineField)
{
    const struct {
        const quantities::Quantity& quantity;
        const char* table;
        const char* column;
        const char* file;
        const char* rows = "";
    } fields[] = {
        {quantities::Roughness, "現況横断面図座標テーブル", "粗度係数", "data713.dat"},
        {quantities::Level, "現況横断面図座標テーブル", "高さ", "data713.dat"},
        {quantities::BedSlope, "現況河道断面テーブル", "現況河床勾配", "data713.dat"},
        {quantities::SectionArea, "現況河道断面テーブル", "現況河積", "data713.dat"},
        {quantities::FlowCapacity, "現況河道断面テーブル", "現況流下能力", "data713.dat"},
        {quantities::Offset, "河床材料テーブル", "採取位置", "Data714.dat"},
        {quantities::GrainSize, "河床材料テーブル", "粒径加積(d10)", "Data714.dat"},
        {quantities::GrainSize, "河床材料テーブル", "代表粒径", "Data714.dat"},
        {quantities::Density, "河床材料テーブル", "密度", "Data714.dat"},
        {quantities::PatchPosition, "植生テーブル", "横断位置", "Data715.dat"},
        {quantities::Size, "植生テーブル", "植生幅", "Data715.dat"},
        {quantities::TreeHeight, "植生テーブル", "植生高さ", "Data715.dat"},
        {quantities::Offset, "植生テーブル", "枝下高さ", "Data715.dat"},
        {quantities::Interval, "[その他/観測水位・ハイドロテーブル]", "インターバル", "Data718.dat"},
        {quantities::JunctionAngle, "支流条件テーブル", "合流角度1", "Data721.dat"},
        {quantities::Offset, "支流条件テーブル", "水路幅合流後本川", "Data721.dat"},
        {quantities::Discharge, "支流条件流量配分テーブル", "流量", "Data721.dat"},
        {quantities::TreeTopRoughness, "係数テーブル", "項目1", "Data722.dat"},
        {quantities::MixingCoefficient, "係数テーブル", "項目2", "Data722.dat"},
        {quantities::MixingCoefficient, "係数テーブル", "項目8", "Data722.dat"},
        {quantities::ReductionRate, "係数テーブル", "項目9", "Data722.dat"},
        {quantities::ReductionRate, "係数テーブル", "項目10", "Data722.dat"},
        // A weir's items: another kind's 項目５ is another quantity.
        {quantities::StructureWidth, "河川構造物テーブル", "項目５", "Data716.dat", " WHERE 構造物フラグ = 1"},
        {quantities::StructureCoefficient, "河川構造物テーブル", "項目３", "Data716.dat", " WHERE 構造物フラグ = 1"},
    };
    work->execute("UPDATE 支流条件テーブル SET 植生 = 0");
    casefiles::CaseFiles files(*work, dir.string());
    const std::map<std::string, std::function<bool()>> writers = {
        {"data713.dat", [&] { return files.Put713WithCase(1, nullptr, SectionKind::Present); }},
        {"Data714.dat", [&] { return files.Put714(1); }},
        {"Data715.dat", [&] { return files.Put715(1); }},
        {"Data716.dat", [&] { return files.Put716(1); }},
        {"Data718.dat", [&] { return files.Put718(1); }},
        {"Data721.dat", [&] { return files.Put721(1); }},
        {"Data722.dat", [&] { return files.Put722(1); }},
    };
    for (const auto& f : fields) {
        double lastTaken = 0;
        for (const auto& [text, taken] : quantitytest::ProbesOf(f.quantity)) {
            const double typed = *numbers::Convert(text);
            SCOPED_TRACE(std::string(f.file) + " " + f.column + " " + text);
            work->execute(std::string("UPDATE ") + f.table + " SET [" + f.column + "] = ?" + f.rows, {typed});
            msg::ScriptedMessages boxes;
            const bool written = writers.at(f.file)();
            const std::string prompt = boxes.shown().empty() ? "" : boxes.last().prompt;
            if (taken) {
                ASSERT_TRUE(written) << prompt;
            }
            if (!taken && quantities::Check(f.quantity, typed) == storedvalue::Fault::WrittenAsZero) {
                EXPECT_FALSE(written);
            }
            if (!written)
                continue;
            if (taken)
                lastTaken = typed;
            const std::string inTenColumns = basString2::AlignRight(f.quantity.field.text(double(float(typed))), 10);
            bool found = !taken;
            for (const std::string& line : linesOf(caseDir / f.file))
                found = found || line.find(inTenColumns) != std::string::npos;
            EXPECT_TRUE(found) << "\"" << inTenColumns << "\"";
            if (typed != 0) {
                EXPECT_NE(numbers::Val(inTenColumns), 0) << "written as 0: \"" << inTenColumns << "\"";
            }
        }
        work->execute(std::string("UPDATE ") + f.table + " SET [" + f.column + "] = ?" + f.rows, {lastTaken});
    }
}

TEST_F(CaseFilesTest, FaultsOfTheSourceAreReportedNotWritten)
{
    // An unclassified structure, a river without discharge distribution, no coefficients.
    work->execute("UPDATE 河川構造物テーブル SET 構造物フラグ = 0 WHERE 構造物名 = '上原落差工'");
    work->execute("DELETE FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {kTributary});
    work->execute("DELETE FROM 係数テーブル");
    msg::ScriptedMessages boxes;
    casefiles::CaseFiles files(*work, dir.string());
    EXPECT_TRUE(files.Put716(1)) << "a structure left out is no failure";
    EXPECT_FALSE(files.Put721(1));
    EXPECT_FALSE(files.Put722(1));
    auto prompts = boxes.prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0], "構造物の種類が決まっていない構造物は Data716.dat に書き出しませんでした。\r\n青葉川 7.000 上原落差工 (構造物フラグ 0)");
    EXPECT_EQ(linesOf(caseDir / "Data716.dat").size(), 4u);
    EXPECT_EQ(prompts[1], "白沢川 の流量配分データがありません & \r\n支流条件データファイルの作成を中止します");
    EXPECT_FALSE(std::filesystem::exists(caseDir / "Data721.dat"));
    EXPECT_EQ(prompts[2], "実行中にエラー (No.0) が発生しました。Put722\r\n");
    EXPECT_FALSE(std::filesystem::exists(caseDir / "Data722.dat"));
}

TEST_F(CaseFilesTest, RiversLeftOutOfVegetationAndStructures)
{
    work->execute("UPDATE 支流条件テーブル SET 植生 = 1, 堰 = 1, 橋脚 = 1, 潜水橋 = 1 WHERE 支流河川名 = ?", {kMainRiver});
    work->execute("UPDATE 支流条件テーブル SET 植生 = 0 WHERE 支流河川名 = ?", {kTributary});
    msg::ScriptedMessages boxes;
    casefiles::CaseFiles files(*work, dir.string());
    ASSERT_TRUE(files.Put715(1));
    ASSERT_TRUE(files.Put716(1));
    EXPECT_TRUE(linesOf(caseDir / "Data715.dat").empty());
    auto structures = linesOf(caseDir / "Data716.dat");
    ASSERT_EQ(structures.size(), 1u) << "only the tributary's structure";
    EXPECT_EQ(cols(structures[0], 1, 5), "1白沢");
}

TEST_F(CaseFilesTest, SectionWritersReportProgressAndLeaveTheFileOnAFailedRebuild)
{
    struct Recorder : casefiles::Progress {
        std::vector<std::string> shown;
        std::string StatusGet() override { return "断面データ作成中"; }
        void StatusSet(const std::string& t) override { shown.push_back(t); }
    } progress;
    msg::ScriptedMessages boxes;
    casefiles::CaseFiles files(*work, dir.string());
    ASSERT_TRUE(files.Put713WithCase(1, &progress, SectionKind::Present));
    ASSERT_EQ(progress.shown.size(), 29u);
    EXPECT_EQ(progress.shown.front(), "断面データ作成中  0 %");

    std::ofstream(caseDir / "data712.dat") << "old";
    work->execute("DROP TABLE 計画河道断面出力テーブル");
    EXPECT_FALSE(files.Put712WithCase(1, &progress, SectionKind::Present));
    EXPECT_FALSE(boxes.shown().empty());
    EXPECT_EQ(readBytes(caseDir / "data712.dat"), "old");
}

// A full disk: the save fails with the writer's box and leaves no file cut short.
TEST_F(CaseFilesTest, AFileThatCannotBeWrittenFailsTheSaveAndIsRemoved)
{
    std::filesystem::create_symlink("/dev/full", caseDir / "data713.dat");
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(writeAll());
    ASSERT_EQ(boxes.prompts().size(), 1u);
    EXPECT_NE(boxes.prompts()[0].find("Put713"), std::string::npos) << boxes.prompts()[0];
    EXPECT_NE(boxes.prompts()[0].find("data713.dat: ファイルに書き込めません"), std::string::npos) << boxes.prompts()[0];
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(caseDir / "data713.dat")));
}

// The copies into the output tables are one commit: a copy that fails takes the others with
// it, so that no section stands in them without its points.
TEST_F(CaseFilesTest, AFailedRebuildLeavesNoHalfFilledOutputTables)
{
    msg::ScriptedMessages boxes;
    casefiles::CaseFiles files(*work, dir.string());
    ASSERT_TRUE(files.Put713WithCase(1, nullptr, SectionKind::Present));
    ASSERT_GT(work->scalar("SELECT COUNT(*) FROM 現況河道断面出力テーブル").toLong(), 0);

    work->execute("DROP TABLE 現況横断面図座標テーブル");
    EXPECT_FALSE(files.Put713WithCase(1, nullptr, SectionKind::Present));
    EXPECT_FALSE(boxes.shown().empty());
    for (const char* table : {"河川マスター出力テーブル", "現況河道断面出力テーブル", "現況横断面図座標出力テーブル"})
        EXPECT_EQ(work->scalar(std::string("SELECT COUNT(*) FROM ") + table).toLong(), 0) << table;
}

// The readers of the section files take as many point lines as the count says, none for 0:
// a section whose coordinate rows are gone is written with the count 0, whatever its stored
// 座標数, so that the sections after it stay in place.
TEST_F(CaseFilesTest, ASectionWithoutPointsIsWrittenWithCountZeroAndNoPointLine)
{
    work->execute("DELETE FROM 現況横断面図座標テーブル WHERE レコード情報 = (SELECT レコード情報 FROM 河川マスターテーブル"
                  " WHERE 支流名 = ? AND 距離標 = 0 AND 情報管理フラグ = 3)", {kMainRiver});
    msg::ScriptedMessages boxes;
    casefiles::CaseFiles files(*work, dir.string());
    EXPECT_TRUE(files.Put713WithCase(1, nullptr, SectionKind::Present));
    EXPECT_TRUE(boxes.shown().empty());
    auto lines = linesOf(caseDir / "data713.dat");
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(cols(lines[0], 21, 10), "     0.000");
    EXPECT_EQ(cols(lines[3], 61, 10), "         0");
    EXPECT_EQ(cols(lines[4], 2, 19).rfind(kMainRiver, 0), 0u) << "the next section follows the header at once";
    EXPECT_NE(cols(lines[4], 21, 10), "     0.000");
}

} // namespace
