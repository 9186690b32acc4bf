// Every editor of the data program refuses a number its column or its kind cannot hold,
// naming the field and storing nothing; a new record takes its river's 本支流区分.
#include "pellock/rules/correction/keiteibou.h"
#include "pellock/rules/correction/kouzou.h"
#include "pellock/rules/correction/levels.h"
#include "pellock/rules/correction/ryuryo.h"
#include "pellock/rules/correction/selectors.h"
#include "pellock/rules/correction/syokusei.h"
#include "pellock/rules/correction/zairyo.h"
#include "pellock/rules/sections/sectioneditor.h"
#include "pellock/rules/sections/pointeditor.h"
#include "pellock/rules/sections/sectionfile.h"

#include "pellock/rules/registration/importfile.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/riversettings.h"
#include "pellock/rules/registration/vegetation.h"
#include "shared/common/numbers.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/testing/fieldtable.h"
#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using fixture::kMainRiver;
using fixture::kTributary;
using pellock::sections::SectionKind;
using pellocktest::KindFiles;

// Every row of the tables the editors write.
std::string stored(KindFiles& f)
{
    std::string rows;
    // The table order is fixed, so two results are equal exactly when the dumps of these tables
    // are. The tests take one before an editor runs and compare it with one taken after.
    for (const char* table : {"河川マスターテーブル", "流量配分テーブル", "計画堤防断面テーブル", "河床材料テーブル", "植生テーブル",
                              "河川構造物テーブル", "その他/痕跡水位テーブル", "その他/観測水位・ハイドロテーブル",
                              "計画河道断面テーブル", "現況河道断面テーブル"})
        rows += f.Dump(table);
    return rows;
}

// Every box holds a value the editor accepts, so a test that spoils one box knows which one caused
// the refusal. The ten grain sizes run from d10 to d100, which makes index 3 the d40 box.
pellock::ZairyoBoxes bedSample(const std::string& distance)
{
    pellock::ZairyoBoxes b;
    b.distance = distance, b.position = "10";
    b.grains = {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"};
    b.mean = "0.5", b.representative = "0.5", b.density = "2.65";
    return b;
}
// An acceptable vegetation patch in which only the distance varies. Its year matches the 2004 that
// most tests here open the editor with.
pellock::SyokuseiBoxes patch(const std::string& distance)
{
    pellock::SyokuseiBoxes b;
    b.distance = distance, b.position = "20", b.year = "2004";
    b.width = "10", b.length = "50", b.height = "5", b.branches = "1";
    return b;
}
// Leaves the value boxes unset, which the editor accepts for a new section. Tests that need a
// value fill the whole list first and then change one entry.
pellock::sections::SectionBoxes section(const std::string& distance)
{
    pellock::sections::SectionBoxes b;
    b.distance = distance, b.interval = "500", b.year = "2004";
    return b;
}

// Each row opens an editor, spoils one box and tries to store. The messages must tell a value
// outside its quantity's range from one too large to store, a negative one, a fraction, text that
// is no number and a value that would be written as 0.
TEST(StoredValues, EveryEditorNamesTheFieldAndStoresNothing)
{
    KindFiles f;
    const std::string river = kMainRiver;
    struct Row {
        const char* editor;
        const char* message;
        std::function<bool()> store;
    };
    auto& state = f.state();
    // Builds a row's action for one box of a planned section: every box is "1" except the one
    // under test. The box index and the text are captured by copy, because the parameters are gone
    // when the action runs; the state and the river live as long as the test.
    const auto planned = [&](std::size_t box, const char* value) {
        return [&state, &river, box, value] {
            pellock::sections::SectionEditor e(state, SectionKind::Planned, river, river, "2004");
            e.Open("5");
            auto b = section("5.25");
            b.values.assign(pellock::sections::SectionEditor::BoxesOf(SectionKind::Planned).size(), "1");
            b.values[box] = value;
            return e.New(b);
        };
    };
    // The planned box numbers follow BoxesOf: 0 is the design high water level, 3 the river width
    // and 6 the bed slope. The slope appears twice on purpose, since 1e99 cannot be stored at all
    // while 1.5 could be stored but is outside the range, and each has its own message.
    const Row rows[] = {
        {"計画断面 距離標", "距離標が有効範囲外です",
         [&] {
             pellock::sections::SectionEditor e(state, SectionKind::Planned, river, river, "2004");
             e.Open("5");
             return e.New(section("1001"));
         }},
        // A mark its field writes as 0 is refused as every distance box refuses it.
        {"計画断面 距離標 0 と書かれる", "距離標が小さすぎて 0 と書かれます",
         [&] {
             pellock::sections::SectionEditor e(state, SectionKind::Planned, river, river, "2004");
             e.Open("5");
             return e.New(section("0.0004"));
         }},
        {"計画断面 計画河床勾配", "計画河床勾配が保存できる範囲を超えています", planned(6, "1e99")},
        {"計画断面 計画河床勾配 急", "計画河床勾配が有効範囲外です", planned(6, "1.5")},
        {"計画断面 計画幅", "計画川幅が負の値です", planned(3, "-5")},
        {"流量配分 流量", "流量が保存できる範囲を超えています",
         [&] {
             pellock::RyuryoEditor e(state, river, river);
             e.Open();
             // The boxes are start, end, flow and level. The range from 10 to 10.5 is itself
             // acceptable, so only the flow is left to refuse.
             return e.New({"10", "10.5", "1e99", "0"});
         }},
        {"流量配分 区間終点", "区間終点が有効範囲外です",
         [&] {
             pellock::RyuryoEditor e(state, river, river);
             e.Open();
             return e.New({"10", "1001", "500", "0"});
         }},
        {"流量配分 区間始点", "区間始点が小さすぎて 0 と書かれます",
         [&] {
             pellock::RyuryoEditor e(state, river, river);
             e.Open();
             return e.New({"0.0004", "10.5", "500", "0"});
         }},
        {"計画堤防 区間終点", "区間終点が有効範囲外です",
         [&] {
             pellock::KeiTeibouEditor e(state, river, river);
             e.Open();
             pellock::KeiTeibouBoxes b;
             b.start = "9", b.end = "1001";
             // The levee boxes not set here stay empty. Empty boxes are no reason for a refusal,
             // so the message must come from the one box that was spoilt.
             return e.New(b);
         }},
        {"計画堤防 左岸天端高", "左岸天端高が保存できる範囲を超えています",
         [&] {
             pellock::KeiTeibouEditor e(state, river, river);
             e.Open();
             pellock::KeiTeibouBoxes b;
             b.start = "9", b.end = "9.5", b.crown[0] = "1e99";
             return e.New(b);
         }},
        {"計画堤防 現況低水路粗度係数", "現況低水路粗度係数が負の値です",
         [&] {
             pellock::KeiTeibouEditor e(state, river, river);
             e.Open();
             pellock::KeiTeibouBoxes b;
             b.start = "9", b.end = "9.5", b.presentLow = "-0.03";
             return e.New(b);
         }},
        {"計画堤防 計画左岸高水敷粗度係数", "左岸計画高水敷粗度係数が有効範囲外です",
         [&] {
             pellock::KeiTeibouEditor e(state, river, river);
             e.Open();
             pellock::KeiTeibouBoxes b;
             b.start = "9", b.end = "9.5", b.plannedPlain[0] = "15";
             return e.New(b);
         }},
        {"流量配分 千の区切りでないカンマ", "流量が数値ではありません",
         [&] {
             pellock::RyuryoEditor e(state, river, river);
             e.Open();
             // "1,5" has a comma that does not separate thousands. It must be refused as no number
             // and not be read as 15.
             return e.New({"10", "10.5", "1,5", "0"});
         }},
        {"河床材料 距離標", "距離標が有効範囲外です",
         [&] {
             pellock::ZairyoEditor e(state, river, river);
             e.Open(0);
             return e.New(bedSample("1001"));
         }},
        {"河床材料 密度", "密度が保存できる範囲を超えています",
         [&] {
             pellock::ZairyoEditor e(state, river, river);
             e.Open(0);
             auto b = bedSample("5");
             b.density = "1e99";
             return e.New(b);
         }},
        {"植生 植生幅", "植生幅が保存できる範囲を超えています",
         [&] {
             pellock::SyokuseiEditor e(state, river, river, 2004);
             e.Open(0);
             auto b = patch("5");
             b.width = "1e99";
             return e.New(b);
         }},
        {"植生 距離標", "距離標が有効範囲外です",
         [&] {
             pellock::SyokuseiEditor e(state, river, river, 2004);
             e.Open(0);
             return e.New(patch("-1001"));
         }},
        {"堰 距離標", "距離標が有効範囲外です",
         [&] {
             pellock::KouzouEditor e(state, 1, river, river);
             e.Open(0);
             return e.New({"1001", "新堰", {}});
         }},
        {"堰 堰幅", "堰幅が保存できる範囲を超えています",
         [&] {
             pellock::KouzouEditor e(state, 1, river, river);
             e.Open(0);
             // The boxes are distance, name and the items of the structure kind in their order.
             // Kind 1 is the weir, whose third item is its width.
             return e.New({"4", "新堰", {"1", "2", "1e99", "0", "0"}});
         }},
        {"橋脚 ピア本数", "ピア本数が保存できる範囲を超えています",
         [&] {
             pellock::KouzouEditor e(state, 2, river, river);
             e.Open(0);
             return e.New({"4", "", {"1", "2", "3", "4", "40000"}});
         }},
        // One wording per fault: a fraction of a whole number and a value written as 0 are
        // named as the import names them.
        {"橋脚 ピア本数 端数", "ピア本数が整数ではありません",
         [&] {
             pellock::KouzouEditor e(state, 2, river, river);
             e.Open(0);
             // The same pier count box is refused in two ways: 40000 is more than can be stored,
             // while 2.5 is small enough but not a whole number.
             return e.New({"4", "", {"1", "2", "3", "4", "2.5"}});
         }},
        {"堰 堰天端高 0 と書かれる", "堰天端高が小さすぎて 0 と書かれます",
         [&] {
             pellock::KouzouEditor e(state, 1, river, river);
             e.Open(0);
             return e.New({"4", "新堰", {"0.0004", "2", "3", "0", "0"}});
         }},
        {"流量配分 水位 0 と書かれる", "水位が小さすぎて 0 と書かれます",
         [&] {
             pellock::RyuryoEditor e(state, river, river);
             e.Open();
             return e.New({"10", "10.5", "500", "0.0004"});
         }},
        {"痕跡水位 0 と書かれる", "左岸痕跡水位が小さすぎて 0 と書かれます",
         [&] {
             pellock::KonsekiEditor e(state, river, river);
             e.Open(0);
             return e.New({"4", "0.0004", "1", "2004/10/20 21:00", ""});
         }},
        {"河床材料 採取位置 0 と書かれる", "採取位置が小さすぎて 0 と書かれます",
         [&] {
             pellock::ZairyoEditor e(state, river, river);
             e.Open(0);
             auto b = bedSample("5");
             b.position = "0.0004";
             return e.New(b);
         }},
        {"計画断面 計画高水位 0 と書かれる", "計画高水位が小さすぎて 0 と書かれます", planned(0, "0.0004")},
        {"計画断面 座標 高さ 0 と書かれる", "高さが小さすぎて 0 と書かれます",
         [&] {
             // Points are edited inside an existing section, so the lowest section id is looked up
             // and one point is updated. The other boxes keep what the editor showed, which leaves
             // the height as the only change.
             const auto id = std::int32_t(f.master().scalar("SELECT MIN(レコード情報) FROM 計画横断面図座標テーブル").toLong());
             pellock::sections::PointEditor e(state, SectionKind::Planned, id);
             e.Open();
             auto b = e.Boxes();
             b.height = "0.0004";
             return e.Update(b);
         }},
        {"植生 測量年度 端数", "測量年度が整数ではありません",
         [&] {
             pellock::SyokuseiEditor e(state, river, river, 2004);
             e.Open(0);
             auto b = patch("5");
             b.year = "2015.5";
             return e.New(b);
         }},
        {"植生 植生幅 0 と書かれる", "植生幅が小さすぎて 0 と書かれます",
         [&] {
             pellock::SyokuseiEditor e(state, river, river, 2004);
             e.Open(0);
             auto b = patch("5");
             // The width needs a far smaller number than the 0.0004 used for the levels before it
             // counts as written as 0.
             b.width = "0.000000004";
             return e.New(b);
         }},
        {"植生 繁茂範囲", "繁茂範囲が負の値です",
         [&] {
             pellock::SyokuseiEditor e(state, river, river, 2004);
             e.Open(0);
             auto b = patch("5");
             b.position = "-1";
             return e.New(b);
         }},
        {"落差工 幅", "幅が０以下です",
         [&] {
             pellock::KouzouEditor e(state, 4, river, river);
             e.Open(0);
             // The drop's width must be above zero, so its message speaks of zero or less and not
             // of a negative value as the vegetation range does.
             return e.New({"4", "", {"1", "-60"}});
         }},
        {"痕跡水位 左岸痕跡水位", "左岸痕跡水位が保存できる範囲を超えています",
         [&] {
             pellock::KonsekiEditor e(state, river, river);
             e.Open(0);
             return e.New({"4", "1e99", "1", "2004/10/20 21:00", ""});
         }},
        {"観測水位 ピーク水位", "ピーク水位が保存できる範囲を超えています",
         [&] {
             pellock::KansokuEditor e(state, river, river);
             e.Open(0);
             // The boxes are distance, a number, date and time, peak level, interval and reason.
             return e.New({"4", 1, "2004/10/20 21:00", "1e99", "60", ""});
         }},
    };
    for (const Row& row : rows) {
        // New boxes for each row make sure that last() is this row's message. The rows share one
        // root, and the comparison of the tables also shows that a refused row left nothing behind
        // for the next.
        msg::ScriptedMessages boxes;
        const std::string before = stored(f);
        EXPECT_FALSE(row.store()) << row.editor;
        EXPECT_EQ(boxes.last().prompt, row.message) << row.editor;
        EXPECT_EQ(stored(f), before) << row.editor;
    }
}

// A record made with 新規 in any editor carries its river's 本支流区分: 0 on the main river,
// 1 on the tributary; the export writes it so.
TEST(StoredValues, NewRecordsTakeTheirRiversCode)
{
    KindFiles f;
    auto& state = f.state();
    // The action returns the id of the record it made, so that one loop can look up the code in
    // the table named beside it.
    struct Row {
        const char* editor;
        const char* table;
        std::function<std::int32_t(const std::string& river)> add; // the new record's id
    };
    // The table names go straight into the SELECT below, so those with a slash in them carry
    // brackets. Each action gives the editor the edited river first and the main river second,
    // which is what lets the tributary be told from the main river.
    const Row rows[] = {
        {"流量配分", "流量配分テーブル",
         [&](const std::string& river) {
             pellock::RyuryoEditor e(state, river, kMainRiver);
             e.Open();
             // Each range starts where the river's last one ends.
             const char* start = river == kMainRiver ? "10" : "3";
             // The tributary's range starts and ends at 3, so it has no length, and such a range
             // is accepted.
             EXPECT_TRUE(e.New({start, river == kMainRiver ? "10.5" : "3", "100", "0"})) << river;
             // The new id is read as the highest in the table, which holds as long as the record
             // just added has the largest id.
             return std::int32_t(f.master().scalar("SELECT MAX(レコード情報) FROM 流量配分テーブル").toLong());
         }},
        {"河床材料", "河床材料テーブル",
         [&](const std::string& river) {
             pellock::ZairyoEditor e(state, river, kMainRiver);
             e.Open(0);
             EXPECT_TRUE(e.New(bedSample("0.5"))) << river;
             return e.Model().CurrentId();
         }},
        {"植生", "植生テーブル",
         [&](const std::string& river) {
             pellock::SyokuseiEditor e(state, river, kMainRiver, 2004);
             e.Open(0);
             EXPECT_TRUE(e.New(patch("0.5"))) << river;
             return e.Model().CurrentId();
         }},
        {"堰", "河川構造物テーブル",
         [&](const std::string& river) {
             pellock::KouzouEditor e(state, 1, river, kMainRiver);
             e.Open(0);
             // Only three items are given and the second is empty. A weir can be stored that way
             // and must still get its code.
             EXPECT_TRUE(e.New({"0.5", "新堰", {"20", "", "5"}})) << river;
             return e.Model().CurrentId();
         }},
        {"痕跡水位", "[その他/痕跡水位テーブル]",
         [&](const std::string& river) {
             pellock::KonsekiEditor e(state, river, kMainRiver);
             e.Open(0);
             EXPECT_TRUE(e.New({"0.5", "1", "1", "2004/10/20 21:00", ""})) << river;
             return e.Model().CurrentId();
         }},
        {"観測水位", "[その他/観測水位・ハイドロテーブル]",
         [&](const std::string& river) {
             pellock::KansokuEditor e(state, river, kMainRiver);
             e.Open(0);
             EXPECT_TRUE(e.New({"0.5", 1, "2004/10/20 21:00", "1", "60", ""})) << river;
             return e.Model().CurrentId();
         }},
        {"計画断面", "計画河道断面テーブル",
         [&](const std::string& river) {
             pellock::sections::SectionEditor e(state, SectionKind::Planned, river, kMainRiver, "2004");
             e.Open("0");
             EXPECT_TRUE(e.New(section("0.25"))) << river;
             return e.Model().CurrentId();
         }},
        {"現況断面", "現況河道断面テーブル",
         [&](const std::string& river) {
             pellock::sections::SectionEditor e(state, SectionKind::Present, river, kMainRiver, "2004");
             e.Open("0");
             EXPECT_TRUE(e.New(section("0.25"))) << river;
             return e.Model().CurrentId();
         }},
    };
    msg::ScriptedMessages boxes;
    for (const Row& row : rows)
        for (const auto& [river, code] : {std::pair{kMainRiver, 0}, std::pair{kTributary, 1}}) {
            // Each editor adds one record for the main river and one for the tributary, in the
            // same root.
            const std::int32_t id = row.add(river);
            const jet::Value stored = f.master().scalar(
                std::string("SELECT 本支流区分 FROM ") + row.table + " WHERE レコード情報 = ?", {id});
            // Null is checked apart from the value because the main river's code is 0, and a
            // missing code must not pass for it.
            EXPECT_FALSE(stored.isNull()) << row.editor << " " << river;
            EXPECT_EQ(stored.toLong(), code) << row.editor << " " << river;
        }

    // Follows the code through to the exported file. The lines that name the tributary must begin
    // with its code, 1; other lines are passed over.
    const auto lines = f.Export(pellock::sections::WritePlanDuzoz, kTributary, "2004");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        if (line.find(kTributary) != std::string::npos) {
            EXPECT_EQ(line.substr(0, 1), "1") << line;
        }
    }
}

// A river whose sections span 1 to 2 km, with a file of the kind imported beside them.
class Imported {
public:
    // Kind 2 is imported first because it supplies the sections, then the kind asked for. For kind
    // 2 itself the same file is therefore imported twice, and the second import must succeed as
    // well.
    explicit Imported(int kind)
    {
        for (int k : {2, kind}) {
            // The lines are copied, so the change for kind 9 does not reach the shared table. It
            // replaces ten characters at position 20 with ten others, which keeps every later
            // column of the record in place.
            std::vector<std::string> lines = pellocktest::EveryKind()[std::size_t(k - 1)].lines;
            // The observed levels' editor keeps one record a distance: the first event moves.
            if (k == 9)
                lines[0].replace(20, 10, "     5.000");
            // A constructor cannot use the ASSERT macros, since they return from the function. A
            // failed import is reported here with its kind and the test goes on.
            EXPECT_TRUE(pellock::ImportRiverFile(f.state(), k, f.Write("kind.txt", lines), [](const std::string&) {})) << k;
        }
    }
    // Declared after the constructor but set up before its body runs, so the imports find the root
    // ready.
    KindFiles f{false};
};

// An untouched 修正 of a record the import stored, for every kind of data file, the editor opened away from the
// river's sections (or, for the sections, at their ends).
struct UntouchedModify {
    const char* editor;
    int kind;
    // Opens the editor, takes its boxes and gives them back unchanged. It returns what the
    // editor's Modify returns, which must be true even though nothing was typed.
    std::function<bool(pellock::PellockState&)> save;
};
const std::vector<UntouchedModify>& UntouchedModifies()
{
    // The river is static so that the lambdas below can use it without a capture. It also has to
    // stay alive as long as the static rows do.
    static const std::string river = "AOBA";
    static const std::vector<UntouchedModify> rows = {
        {"流量配分", 1,
         [](pellock::PellockState& s) {
             // The flow and levee editors open without a distance and stand on a record at once,
             // so there is none to choose here.
             pellock::RyuryoEditor e(s, river, river);
             e.Open();
             return e.Modify(e.Boxes());
         }},
        {"計画断面", 2,
         [](pellock::PellockState& s) {
             pellock::sections::SectionEditor e(s, SectionKind::Planned, river, river, "2004");
             // The sections span 1 to 2 km, so this opens the last one, where there is no further
             // section upstream.
             e.Open("2");
             return e.Modify(e.Boxes());
         }},
        {"現況断面", 3,
         [](pellock::PellockState& s) {
             pellock::sections::SectionEditor e(s, SectionKind::Present, river, river, "2004");
             e.Open("2");
             return e.Modify(e.Boxes());
         }},
        {"計画堤防", 4,
         [](pellock::PellockState& s) {
             pellock::KeiTeibouEditor e(s, river, river);
             e.Open();
             return e.Modify(e.Boxes());
         }},
        {"河床材料", 5,
         [](pellock::PellockState& s) {
             pellock::ZairyoEditor e(s, river, river);
             // The distances used from here on, 0.1, 6, 9, 5 and 4 km, all lie outside the 1 to 2
             // km of the sections. A check that wanted a record to lie between sections would fail
             // on them.
             e.Open(0.1f);
             return e.Modify(e.Boxes());
         }},
        {"植生", 6,
         [](pellock::PellockState& s) {
             pellock::SyokuseiEditor e(s, river, river, 2015);
             e.Open(6.0f);
             return e.Modify(e.Boxes());
         }},
        {"堰", 7,
         [](pellock::PellockState& s) {
             pellock::KouzouEditor e(s, 1, river, river);
             e.Open(9.0f);
             return e.Modify(e.Boxes());
         }},
        {"痕跡水位", 8,
         [](pellock::PellockState& s) {
             pellock::KonsekiEditor e(s, river, river);
             e.Open(5.0f);
             return e.Modify(e.Boxes());
         }},
        {"観測水位", 9,
         [](pellock::PellockState& s) {
             pellock::KansokuEditor e(s, river, river);
             // Imported has moved the first event to 5.000, so the record opened here is not that
             // one.
             e.Open(4.0f);
             return e.Modify(e.Boxes());
         }},
    };
    return rows;
}

// Every editor opens a record the import stored, away from the river's sections (or, for
// the sections, at their ends), and saves it as it stands: an editor checks the distances
// the import checks, and its boxes show each value so that it reads back unchanged, however
// many digits it has.
TEST(StoredValues, EveryEditorSavesWhatTheImportStoredUnchanged)
{
    const std::string river = "AOBA";
    // Values with more digits than seven significant ones, or than ten characters hold.
    const std::map<int, std::vector<const char*>> digits = {
        {1, {"UPDATE 流量配分テーブル SET 流量 = 流量 + 0.000123457, 水位 = 水位 + 0.000123457"}},
        // The levee editor stores the count of the berms it holds where the file left it blank.
        {3, {"UPDATE 現況河道断面テーブル SET 現況河床勾配 = 0.000833333, 余裕高 = -0.0001234567, 現況川幅 = 現況川幅 + 0.000123457"}},
        {4,
         {"UPDATE 計画堤防断面テーブル SET 現況低水路粗度係数 = 0.0312345, 左岸天端高 = 左岸天端高 + 0.000123457",
          "UPDATE 計画堤防断面テーブル SET 左岸川表段数 = 0 WHERE 左岸川表段数 IS NULL",
          "UPDATE 計画堤防断面テーブル SET 左岸川裏段数 = 0 WHERE 左岸川裏段数 IS NULL",
          "UPDATE 計画堤防断面テーブル SET 右岸川表段数 = 0 WHERE 右岸川表段数 IS NULL",
          "UPDATE 計画堤防断面テーブル SET 右岸川裏段数 = 0 WHERE 右岸川裏段数 IS NULL"}},
        {5, {"UPDATE 河床材料テーブル SET [粒径加積(d10)] = 0.0004, [粒径加積(d100)] = [粒径加積(d100)] + 0.000123457, "
            "密度 = 2.6543"}},
        {6, {"UPDATE 植生テーブル SET 植生幅 = 植生幅 + 0.000123457, 植生高さ = 植生高さ + 0.000123457"}},
        {7, {"UPDATE 河川構造物テーブル SET 項目１ = 項目１ + 0.000123457, 項目２ = 項目２ + 0.000123457"}},
        {8, {"UPDATE [その他/痕跡水位テーブル] SET 左岸痕跡水位 = 左岸痕跡水位 + 0.000123457, 右岸痕跡水位 = -0.0001234567"}},
        {9, {"UPDATE [その他/観測水位・ハイドロテーブル] SET ピーク水位 = ピーク水位 + 0.000123457"}},
    };
    for (const UntouchedModify& row : UntouchedModifies()) {
        Imported root(row.kind);
        // The changes are made before the tables are dumped and before the editor opens, so they
        // count as stored data. This matters for the levee's berm counts: a blank the editor fills
        // with 0 would otherwise look like a change made by the save.
        if (const auto sql = digits.find(row.kind); sql != digits.end())
            for (const char* statement : sql->second)
                root.f.master().execute(statement);
        const std::string before = stored(root.f);
        msg::ScriptedMessages boxes;
        // The last message is added to a failure only when a box was shown, because last() has
        // nothing to give on an empty list.
        EXPECT_TRUE(row.save(root.f.state())) << row.editor << ": " << (boxes.shown().empty() ? "" : boxes.last().prompt);
        // Compares whole tables, so a value that lost digits on its way through a box shows up,
        // and so does a change to a neighbouring record.
        EXPECT_EQ(stored(root.f), before) << row.editor;
    }
}

// An untouched 修正 writes nothing: no commit changes a row of the master database, so no
// stored value is written again as the single its box shows (0.035 as 0.0350000001490116).
TEST(StoredValues, AnUntouchedModifyWritesNothing)
{
    std::set<int> covered;
    for (const UntouchedModify& row : UntouchedModifies()) {
        Imported root(row.kind);
        std::vector<std::string> written;
        // The callback is installed after the imports, so their commits are not counted. It keeps
        // only the files whose name ends in master.mdb.
        root.f.state().gwsMain.onCommit([&written](const std::vector<std::string>& files) {
            for (const std::string& file : files) {
                std::string lower = file;
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which the bytes of a non-ASCII path can be.
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                if (lower.ends_with("master.mdb"))
                    written.push_back(file);
            }
        });
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(row.save(root.f.state())) << row.editor << ": " << (boxes.shown().empty() ? "" : boxes.last().prompt);
        // The callback holds a reference to the vector, which is destroyed before the root is.
        // Taking it out here keeps a commit during the root's teardown from writing to a vector
        // that is gone.
        root.f.state().gwsMain.onCommit({});
        EXPECT_TRUE(written.empty()) << row.editor;
        covered.insert(row.kind);
    }
    // Every kind of data file has its editor here.
    std::set<int> kinds;
    for (const pellocktest::Kind& kind : pellocktest::EveryKind())
        kinds.insert(kind.number);
    // Compares the kinds tried with the kinds that exist. A new kind of data file makes this test
    // fail until an editor for it is added to the rows.
    EXPECT_EQ(covered, kinds);
}

// The flow, bed material, levee, vegetation and structure editors keep the Nulls of a record
// they open: an untouched 修正 stores nothing, and one changed box changes its value only, the
// empty boxes over Nulls staying Null rather than becoming 0.
TEST(StoredValues, AModifyKeepsTheNullsOfEmptyBoxes)
{
    const std::string river = "AOBA";
    // Set by each row's action to the id of the record it opened. It has no meaning until the
    // action has run once.
    std::int32_t edited = 0;
    struct Row {
        const char* editor;
        int kind;
        const char* table;
        const char* nulls;   // the columns the record holds no value in
        const char* changed; // the one column whose box is typed into
        // Called twice for each root: first with false to save the boxes untouched, then with true
        // to type 12.75 into one of them.
        std::function<bool(pellock::PellockState&, bool change)> save;
    };
    // The columns set to Null and the changed column never overlap within a row, so an empty box
    // that turned into 0 cannot hide behind the typed value.
    const Row rows[] = {
        {"流量配分", 1, "流量配分テーブル", "水位 = NULL", "流量",
         [&](pellock::PellockState& s, bool change) {
             pellock::RyuryoEditor e(s, river, river);
             e.Open();
             edited = e.Model().CurrentId();
             auto b = e.Boxes();
             if (change)
                 b.flow = "12.75";
             return e.Modify(b);
         }},
        {"河床材料", 5, "河床材料テーブル", "採取位置 = NULL", "密度",
         [&](pellock::PellockState& s, bool change) {
             pellock::ZairyoEditor e(s, river, river);
             e.Open(0.1f);
             edited = e.Model().CurrentId();
             auto b = e.Boxes();
             if (change)
                 b.density = "12.75";
             return e.Modify(b);
         }},
        {"計画堤防", 4, "計画堤防断面テーブル", "現況低水路粗度係数 = NULL, 右岸天端高 = NULL, 左岸余裕高 = NULL", "左岸天端高",
         [&](pellock::PellockState& s, bool change) {
             pellock::KeiTeibouEditor e(s, river, river);
             e.Open();
             edited = e.Model().CurrentId();
             // Index 0 of the crown is the left bank, the column named as changed. The right
             // bank's crown is one of the Nulls and must stay one.
             auto b = e.Boxes();
             if (change)
                 b.crown[0] = "12.75";
             return e.Modify(b);
         }},
        {"植生", 6, "植生テーブル", "植生幅 = NULL, 植生長さ = NULL, 枝下高さ = NULL, 横断位置 = NULL", "植生高さ",
         [&](pellock::PellockState& s, bool change) {
             pellock::SyokuseiEditor e(s, river, river, 2015);
             e.Open(6.0f);
             edited = e.Model().CurrentId();
             auto b = e.Boxes();
             if (change)
                 b.height = "12.75";
             return e.Modify(b);
         }},
        {"堰", 7, "河川構造物テーブル", "項目２ = NULL, 項目５ = NULL", "項目１",
         [&](pellock::PellockState& s, bool change) {
             pellock::KouzouEditor e(s, 1, river, river);
             e.Open(9.0f);
             edited = e.Model().CurrentId();
             auto b = e.Boxes();
             if (change)
                 b.items[0] = "12.75";
             return e.Modify(b);
         }},
    };
    for (const Row& row : rows) {
        Imported root(row.kind);
        jet::Database& master = root.f.master();
        // There is no WHERE, so every record of the table loses these values, whichever one the
        // editor opens.
        master.execute(std::string("UPDATE ") + row.table + " SET " + row.nulls);
        const std::string before = stored(root.f);
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(row.save(root.f.state(), false)) << row.editor << ": " << (boxes.shown().empty() ? "" : boxes.last().prompt);
        EXPECT_EQ(stored(root.f), before) << row.editor;

        const std::string changed = std::string("SELECT ") + row.changed + " FROM " + row.table + " WHERE レコード情報 = ?";
        // Read only after the first save, because that save fills in the id. The value is kept so
        // that it can be put back.
        const jet::Value was = master.scalar(changed, {edited});
        EXPECT_TRUE(row.save(root.f.state(), true)) << row.editor << ": " << (boxes.shown().empty() ? "" : boxes.last().prompt);
        // 12.75 is exact in binary, so the stored single can be compared for equality without a
        // tolerance.
        EXPECT_EQ(master.scalar(changed, {edited}).toSingle(), 12.75f) << row.editor;
        // Once the one changed column is back to its old value, the tables must equal the first
        // dump again. A Null that became 0 or another column written along with it would still
        // differ and fail the last check.
        master.execute(std::string("UPDATE ") + row.table + " SET " + row.changed + " = ? WHERE レコード情報 = ?", {was, edited});
        EXPECT_EQ(stored(root.f), before) << row.editor;
    }
}

// The present section's 修正 keeps the fields its file left blank (現況流下能力 and the bank
// protections) blank while their boxes stay so, whatever else changes; what is typed into
// them is stored.
TEST(StoredValues, APresentSectionKeepsItsBlanksUntilTyped)
{
    Imported root(3);
    msg::ScriptedMessages boxes;
    pellock::sections::SectionEditor e(root.f.state(), SectionKind::Present, "AOBA", "AOBA", "2004");
    e.Open("2");
    // Kept for all later lookups, so each column is read from the record the editor opened and not
    // from another section.
    const std::int32_t id = e.Model().CurrentId();
    const auto column = [&](const char* name) {
        return root.f.master().scalar(std::string("SELECT ") + name + " FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id});
    };
    // The test only means something if the import left these columns Null, so it stops here when
    // they are not.
    ASSERT_TRUE(column("現況流下能力").isNull());
    ASSERT_TRUE(column("現況左岸構造区分").isNull());
    const auto& names = pellock::sections::SectionEditor::BoxesOf(SectionKind::Present);
    // Finds a box by its column name, which spares the test fixed positions. An unknown name would
    // give the size of the list, one past its last box, so the names used must be real columns.
    const auto box = [&](const char* name) {
        return std::size_t(std::find_if(names.begin(), names.end(), [&](const auto& b) { return b.column == std::string(name); }) -
                           names.begin());
    };

    auto b = e.Boxes();
    EXPECT_EQ(b.values[box("現況流下能力")], "");
    // Changes a box that has nothing to do with the blank ones. The save has to write the bed
    // level and still leave the capacity and both bank columns Null.
    b.values[box("現況河床高")] = "2.25";
    ASSERT_TRUE(e.Modify(b));
    EXPECT_FLOAT_EQ(column("現況河床高").toSingle(), 2.25f);
    for (const char* blank : {"現況流下能力", "現況左岸構造区分", "現況右岸構造区分"})
        EXPECT_TRUE(column(blank).isNull()) << blank;

    // The boxes are read again after the save, so the second change starts from what is now
    // stored.
    b = e.Boxes();
    b.values[box("現況流下能力")] = "350.5";
    // Only the left bank is set. The right bank is still unset and must stay Null, which shows
    // that the two are stored separately.
    b.leftBank = 3;
    ASSERT_TRUE(e.Modify(b));
    EXPECT_FLOAT_EQ(column("現況流下能力").toSingle(), 350.5f);
    EXPECT_EQ(column("現況左岸構造区分").toLong(), 3);
    EXPECT_TRUE(column("現況右岸構造区分").isNull());
    // Neither save may have shown a box, not even one the editor would go on after.
    EXPECT_TRUE(boxes.shown().empty());
}

// A level box takes the level's range once edited: a levee crest stored above it, left
// alone, stays as stored through a 修正 of another box.
TEST(StoredValues, AStoredOddLevelLeftAloneNeverBlocksAModify)
{
    Imported root(3);
    msg::ScriptedMessages boxes;
    // Written straight into the table before the editor opens, so the editor meets the value as
    // stored data it did not check itself.
    root.f.master().execute("UPDATE 現況河道断面テーブル SET 左岸堤防天端高 = 20000");
    pellock::sections::SectionEditor e(root.f.state(), SectionKind::Present, "AOBA", "AOBA", "2004");
    e.Open("2");
    const std::int32_t id = e.Model().CurrentId();
    const auto crest = [&] {
        return root.f.master().scalar("SELECT 左岸堤防天端高 FROM 現況河道断面テーブル WHERE レコード情報 = ?", {id});
    };
    // The boxes still hold the crest of 20000 when they are handed back. The save passes because
    // that box is unchanged, and the crest must be the same afterwards.
    auto b = e.Boxes();
    b.values[5] = "2.25"; // 現況河床高
    ASSERT_TRUE(e.Modify(b)) << boxes.last().prompt;
    EXPECT_EQ(crest().toSingle(), 20000.0f);
    // 10001 is lower than the stored 20000 and is refused all the same: the box now differs from
    // what the editor showed, so the range applies to it.
    b = e.Boxes();
    b.values[9] = "10001"; // 左岸堤防天端高
    EXPECT_FALSE(e.Modify(b));
    EXPECT_EQ(crest().toSingle(), 20000.0f);
}

// A value no box would take, or a Null, that a 修正 leaves alone never blocks it and stays as
// stored; typed into its box, it is refused.
TEST(StoredValues, AStoredValueNoBoxTakesLeftAloneNeverBlocksAModify)
{
    const std::string river = "AOBA";
    std::int32_t edited = 0;
    struct Row {
        const char* editor;
        int kind;
        const char* table;
        // Goes directly after SET in the update, so it may end in a WHERE of its own, as the row
        // for the section points does.
        const char* odd; // SQL: the values no box takes, which stay as stored
        // A condition that holds only if the odd values are untouched and the other box's new
        // value was stored. It is joined to the record's id and must match exactly one row.
        const char* kept;
        // Opens the editor and saves its boxes: another box changed when `change`, else an odd
        // value retyped.
        std::function<bool(pellock::PellockState&, bool change)> save;
        const char* refusal; // of the odd value retyped
    };
    const Row rows[] = {
        {"痕跡水位", 8, "[その他/痕跡水位テーブル]", "左岸痕跡水位 = 20000", "左岸痕跡水位 = 20000 AND 右岸痕跡水位 = 12.75",
         [&](pellock::PellockState& s, bool change) {
             pellock::KonsekiEditor e(s, river, river);
             e.Open(5.0f);
             edited = e.Model().CurrentId();
             auto b = e.Boxes();
             (change ? b.right : b.left) = change ? "12.75" : "20001";
             return e.Modify(b);
         },
         "左岸痕跡水位が有効範囲外です"},
        {"観測水位", 9, "[その他/観測水位・ハイドロテーブル]", "ピーク水位 = 20000, インターバル = 0",
         "ピーク水位 = 20000 AND インターバル = 0 AND 発生理由 = '出水'",
         [&](pellock::PellockState& s, bool change) {
             pellock::KansokuEditor e(s, river, river);
             e.Open(4.0f);
             edited = e.Model().CurrentId();
             auto b = e.Boxes();
             (change ? b.reason : b.peak) = change ? "出水" : "20001";
             return e.Modify(b);
         },
         "ピーク水位が有効範囲外です"},
        {"河床材料", 5, "河床材料テーブル", "平均粒径 = NULL, [粒径加積(d40)] = 16777217, [粒径加積(d50)] = 0",
         "平均粒径 IS NULL AND [粒径加積(d40)] = 16777217 AND [粒径加積(d50)] = 0 AND 密度 = 12.75",
         [&](pellock::PellockState& s, bool change) {
             // 16777217 is 2^24 + 1, the first whole number a single cannot hold. Had the save
             // written it back from a single, it would have become 16777216 and the kept condition
             // would no longer match. The retyped 16777218 fits a single, so it does differ from
             // what the box showed.
             pellock::ZairyoEditor e(s, river, river);
             e.Open(0.1f);
             edited = e.Model().CurrentId();
             auto b = e.Boxes();
             (change ? b.density : b.grains[3]) = change ? "12.75" : "16777218";
             return e.Modify(b);
         },
         "粒径加積(d40)が有効範囲外です"},
        // The import keeps a roughness past 0.2 with a warning.
        {"計画断面 座標", 2, "計画横断面図座標テーブル", "高さ = 20000, 粗度係数 = 0.5 WHERE 順序 = 1",
         "順序 = 1 AND 高さ = 20000 AND 粗度係数 = 0.5 AND 距離 = 0.25",
         [&](pellock::PellockState& s, bool change) {
             // The points of a section share its id, so the condition has to name the first point
             // through 順序 = 1 as well.
             edited = std::int32_t(s.gdbMaster->scalar("SELECT MIN(レコード情報) FROM 計画横断面図座標テーブル").toLong());
             pellock::sections::PointEditor e(s, SectionKind::Planned, edited);
             e.Open();
             auto b = e.Boxes();
             (change ? b.distance : b.height) = change ? "0.25" : "20001";
             return e.Update(b);
         },
         "高さが有効範囲外です"},
    };
    for (const Row& row : rows) {
        Imported root(row.kind);
        jet::Database& master = root.f.master();
        master.execute(std::string("UPDATE ") + row.table + " SET " + row.odd);
        msg::ScriptedMessages boxes;
        // The change to another box goes first. The retyped odd value comes second and is refused,
        // so the last check sees both the odd values and the earlier change still in place.
        EXPECT_TRUE(row.save(root.f.state(), true)) << row.editor << ": " << (boxes.shown().empty() ? "" : boxes.last().prompt);
        const auto kept = [&] {
            return master
                .scalar(std::string("SELECT COUNT(*) FROM ") + row.table + " WHERE レコード情報 = ? AND " + row.kept, {edited})
                .toLong();
        };
        EXPECT_EQ(kept(), 1) << row.editor;
        EXPECT_FALSE(row.save(root.f.state(), false)) << row.editor;
        EXPECT_EQ(boxes.last().prompt, row.refusal) << row.editor;
        EXPECT_EQ(kept(), 1) << row.editor;
    }
}

// A new record takes the code of its river as the root knows it: from the river's records
// of any kind before 河川設定 has run (the selector offers every river as its own main
// river then), else from the kanji name table's main river; where nothing says, the editor
// refuses naming the river.
TEST(StoredValues, ANewRecordTakesTheCodeTheRootKnowsOfItsRiver)
{
    KindFiles f(false);
    auto& state = f.state();
    // Index 5 is kind 6, the vegetation file. The lines are copied and their first character, the
    // river code, is set to 1, so the imported river is stored as a tributary.
    std::vector<std::string> tributary = pellocktest::EveryKind()[5].lines;
    for (std::string& line : tributary)
        line[0] = '1';
    ASSERT_TRUE(pellock::ImportRiverFile(state, 6, f.Write("tributary.txt", tributary), [](const std::string&) {}));
    // 北川 has no records, only this row that names another river as its main river.
    state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル (ローマ字, 漢字, 本流名) VALUES ('KITA', '北川', 'AOBA')");
    msg::ScriptedMessages boxes;
    {
        // The river is given as its own main river, which by itself would mean code 0. The code 1
        // of its imported records has to win.
        pellock::SyokuseiEditor e(state, "AOBA", "AOBA", 2015);
        e.Open(2.4f);
        ASSERT_TRUE(e.New(patch("3.0")));
        EXPECT_EQ(f.master().scalar("SELECT 本支流区分 FROM 植生テーブル WHERE レコード情報 = ?", {e.Model().CurrentId()}).toLong(), 1);
    }
    {
        // Again both names are the same and there are no records to ask. The name table gives
        // AOBA, a different river, so 北川 is a tributary and the code is 1.
        pellock::ZairyoEditor e(state, "北川", "北川");
        e.Open(0);
        ASSERT_TRUE(e.New(bedSample("0.6")));
        EXPECT_EQ(f.master().scalar("SELECT 本支流区分 FROM 河床材料テーブル WHERE レコード情報 = ?", {e.Model().CurrentId()}).toLong(), 1);
    }
    {
        // Taken after the two records above were added, so the comparison covers only this refused
        // one.
        const std::string before = stored(f);
        pellock::ZairyoEditor e(state, "南川", "南川");
        e.Open(0);
        EXPECT_FALSE(e.New(bedSample("0.6")));
        EXPECT_EQ(boxes.last().prompt, "南川が本川か支川か分かりません。河川設定で本流名を設定してください。");
        EXPECT_EQ(stored(f), before);
    }
}

// One quantity, one range: every editor of the data program and its import take the values
// the quantity's definition takes, the values the main program's screens take (the import
// logs the others, warning where the definition says it keeps older data).
TEST(StoredValues, EveryEditorAndImportOfAQuantityTakesItsOneRange)
{
    KindFiles f;
    auto& state = f.state();
    const std::string river = kMainRiver;
    using Takes = std::function<bool(const std::string&)>;
    int made = 0; // new records go to distances of their own, a kilometre apart inside the range
    // Gives "101", then "102" and so on from one shared counter, so no two new records meet at the
    // same distance and a refusal can only come from the value under test.
    const auto distance = [&made] { return std::to_string(100 + ++made); };
    // Stands for the import of a quantity by asking its range check directly, without a file. The
    // text is converted first and the result used unchecked, so each probe has to be readable as a
    // number.
    const auto imported = [](const quantities::Quantity& quantity) -> Takes {
        return [&quantity](const std::string& v) { return pellock::WithinRange({true, *numbers::Convert(v)}, quantity); };
    };
    // Updates the same point again and again, so each accepted value is what the next call finds
    // stored.
    const Takes point = [&](const std::string& v) {
        const auto id = std::int32_t(f.master().scalar("SELECT MIN(レコード情報) FROM 計画横断面図座標テーブル").toLong());
        pellock::sections::PointEditor e(state, SectionKind::Planned, id);
        e.Open();
        auto b = e.Boxes();
        b.roughness = v;
        return e.Update(b);
    };
    // The points of the first section of a kind.
    const auto firstSection = [&](SectionKind kind) {
        const char* points = kind == SectionKind::Planned ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル";
        return std::int32_t(f.master().scalar(std::string("SELECT MIN(レコード情報) FROM ") + points).toLong());
    };
    // The kind is captured by copy because the returned action outlives this call, while the state
    // and the root are referred to, since they live for the whole test. The other builders below
    // follow the same pattern.
    const auto pointHeight = [&](SectionKind kind) -> Takes {
        return [&, kind](const std::string& v) {
            pellock::sections::PointEditor e(state, kind, firstSection(kind));
            e.Open();
            auto b = e.Boxes();
            b.height = v;
            return e.Update(b);
        };
    };
    // A point's distance, typed into the point between whose neighbours it lies, so that the
    // points stay in order.
    const auto pointDistance = [&](SectionKind kind) -> Takes {
        return [&, kind](const std::string& v) {
            pellock::sections::PointEditor e(state, kind, firstSection(kind));
            e.Open();
            // Reads every point's distance first by selecting the points one after another, since
            // the boxes show only the selected one.
            std::vector<double> at;
            for (long i = 0; i < e.Count(); ++i) {
                e.Select(i);
                at.push_back(std::stod(e.Boxes().distance));
            }
            // strtod gives 0 for text it cannot read, where stod would throw before the editor had
            // a chance to refuse it.
            const double typed = std::strtod(v.c_str(), nullptr);
            long line = 0;
            // Moves on while the typed distance is not below the next point. With points at 0, 10
            // and 20 and 12 typed, it stops at the point at 10, which can become 12 and still lie
            // between 0 and 20. A distance below all others stays on the first point.
            while (line + 1 < e.Count() && !(typed < at[std::size_t(line) + 1]))
                ++line;
            e.Select(line);
            auto b = e.Boxes();
            b.distance = v;
            return e.Update(b);
        };
    };
    const auto structure = [&](int kind, std::size_t box) -> Takes {
        return [&, kind, box](const std::string& v) {
            pellock::KouzouEditor e(state, kind, river, river);
            e.Open(0);
            pellock::KouzouBoxes b{distance(), "", {}};
            // The number of items depends on the kind of structure, so the list takes its size
            // from the type. Each item is "1", which leaves the box under test as the only one
            // that can be refused.
            b.items.assign(pellock::KouzouTypeOf(kind).items.size(), "1");
            b.items[box] = v;
            return e.New(b);
        };
    };
    // The settings ask before they store: answered OK.
    struct Confirming : msg::Service {
        // Answers OK to every box, so a question before storing does not stop the form.
        msg::Answer box(const msg::Box&) override { return msg::Ok; }
        std::string input(const msg::Input&) override { return {}; }
    };
    const auto connection = [&](std::string pellock::RiverSettingsRules::Boxes::*box) -> Takes {
        // Starts from the river's stored settings and changes one box, so the rest of the form is
        // as it was.
        return [&, box](const std::string& v) {
            pellock::RiverSettingsRules form(state);
            EXPECT_TRUE(form.Load());
            auto b = form.Stored(river);
            b.*box = v;
            Confirming ok;
            // The service in place is put back before the action returns, because the confirming
            // one lives only in this call. The result is held in a variable so that this happens
            // whether the form accepted the value or not.
            msg::Service* previous = msg::install(&ok);
            const bool stored = form.cmdOk_Click(b);
            msg::install(previous);
            return stored;
        };
    };
    const auto levee = [&](std::string pellock::KeiTeibouBoxes::*box) -> Takes {
        return [&, box](const std::string& v) {
            pellock::KeiTeibouEditor e(state, river, river);
            e.Open();
            pellock::KeiTeibouBoxes b;
            // The end is the start with ".5" added, so "101" runs to "101.5" and stays clear of
            // the next levee at 102. The box under test is set last.
            b.start = distance(), b.end = b.start + ".5", b.*box = v;
            return e.New(b);
        };
    };
    // The member is an array of two, 0 for the left bank and 1 for the right. The parentheses
    // around b.*box are needed, as the index would otherwise be applied first.
    const auto leveeSide = [&](std::string (pellock::KeiTeibouBoxes::*box)[2], int side) -> Takes {
        return [&, box, side](const std::string& v) {
            pellock::KeiTeibouEditor e(state, river, river);
            e.Open();
            pellock::KeiTeibouBoxes b;
            b.start = distance(), b.end = b.start + ".5", (b.*box)[side] = v;
            return e.New(b);
        };
    };
    // Berms typed into the left bank's river side of one levee, each before the first.
    pellock::KeiTeibouEditor bermLevee(state, river, river);
    {
        msg::ScriptedMessages boxes;
        bermLevee.Open();
        pellock::KeiTeibouBoxes b;
        // A levee of its own at 900 km, well above where distance() starts to count.
        b.start = "900", b.end = "900.5";
        EXPECT_TRUE(bermLevee.New(b));
    }
    const auto berm = [&](std::string pellock::BermBoxes::*box) -> Takes {
        return [&, box](const std::string& v) {
            // The face is opened anew for each value, while the levee editor stays open across the
            // calls. If the face cannot be opened the result is false, which counts as a refusal.
            const auto berms = bermLevee.OpenFace(1);
            pellock::BermBoxes b{"2", "1", "1"};
            b.*box = v;
            return berms && berms->Insert(b);
        };
    };
    // A levee of no length at the typed distance: both its ends.
    const Takes leveeEnds = [&](const std::string& v) {
        pellock::KeiTeibouEditor e(state, river, river);
        e.Open();
        pellock::KeiTeibouBoxes b;
        // The same text goes into both ends, so one probe tests the range of both boxes.
        b.start = v, b.end = v;
        return e.New(b);
    };
    const auto sample = [&](std::string pellock::ZairyoBoxes::*box) -> Takes {
        return [&, box](const std::string& v) {
            pellock::ZairyoEditor e(state, river, river);
            e.Open(0);
            auto b = bedSample(distance());
            b.*box = v;
            return e.New(b);
        };
    };
    const Takes interval = [&](const std::string& v) {
        pellock::KansokuEditor e(state, river, river);
        e.Open(0);
        // The date is left empty here, so the interval is the only box besides the level that the
        // editor has to judge.
        return e.New({distance(), 1, "", "1", v, ""});
    };
    const Takes traceLevel = [&](const std::string& v) {
        pellock::KonsekiEditor e(state, river, river);
        e.Open(0);
        return e.New({distance(), v, "1", "2004/10/20 21:00", ""});
    };
    const Takes peakLevel = [&](const std::string& v) {
        pellock::KansokuEditor e(state, river, river);
        e.Open(0);
        return e.New({distance(), 1, "2004/10/20 21:00", v, "60", ""});
    };
    // Modifies the record the editor opens on and adds none. New ranges have to follow the river's
    // last one, and the counted distances would not fit that.
    const auto distribution = [&](std::string pellock::RyuryoBoxes::*box) -> Takes {
        return [&, box](const std::string& v) {
            pellock::RyuryoEditor e(state, river, river);
            e.Open();
            auto b = e.Boxes();
            b.*box = v;
            return e.Modify(b);
        };
    };
    // A record of each kind at the typed distance.
    const Takes traceDistance = [&](const std::string& v) {
        pellock::KonsekiEditor e(state, river, river);
        e.Open(0);
        // The probe is itself the distance, so the counter is not used. The same holds for the
        // three actions that follow.
        return e.New({v, "1", "1", "2004/10/20 21:00", ""});
    };
    const Takes observedDistance = [&](const std::string& v) {
        pellock::KansokuEditor e(state, river, river);
        e.Open(0);
        return e.New({v, 1, "2004/10/20 21:00", "1", "60", ""});
    };
    const Takes sampleDistance = [&](const std::string& v) {
        pellock::ZairyoEditor e(state, river, river);
        e.Open(0);
        return e.New(bedSample(v));
    };
    const Takes patchDistance = [&](const std::string& v) {
        pellock::SyokuseiEditor e(state, river, river, 2004);
        e.Open(0);
        return e.New(patch(v));
    };
    // A value of an observed series, inserted before its first.
    const Takes seriesLevel = [&](const std::string& v) {
        pellock::KansokuEditor e(state, river, river);
        e.Open(0);
        // A new record is made for every value, so the series being changed is always a fresh one.
        // Its creation is checked apart from the value under test, since a failure there would
        // look like a refusal.
        EXPECT_TRUE(e.New({distance(), 1, "2004/10/20 21:00", "1", "60", ""}));
        return e.InsertValue(v, 0);
    };
    const Takes presentSection = [&](const std::string& v) {
        pellock::sections::SectionEditor e(state, SectionKind::Present, river, river, "2004");
        e.Open("5");
        auto b = section(distance());
        // The year typed may differ from the 2004 the editor was opened with; what is tested is
        // whether the new section takes it.
        b.year = v;
        return e.New(b);
    };
    // The box numbers belong to the kind, and the two lists are ordered differently: the left
    // crest width is box 10 of a planned section and box 11 of a present one, and the pile
    // coordinates start at 16 and at 19. A box added to either list shifts the numbers used in the
    // table below.
    const auto sectionLevel = [&](SectionKind kind, std::size_t box) -> Takes {
        return [&, kind, box](const std::string& v) {
            pellock::sections::SectionEditor e(state, kind, river, river, "2004");
            e.Open("5");
            auto b = section(distance());
            b.values.assign(pellock::sections::SectionEditor::BoxesOf(kind).size(), "1");
            b.values[box] = v;
            return e.New(b);
        };
    };
    const Takes sectionInterval = [&](const std::string& v) {
        pellock::sections::SectionEditor e(state, SectionKind::Planned, river, river, "2004");
        e.Open("5");
        auto b = section(distance());
        b.interval = v;
        return e.New(b);
    };
    // Tests the range when an existing section is changed, where the other section actions add a
    // new one. An unchanged box is not checked, so the probe has to differ from the stored crest
    // to be judged.
    const Takes modifiedLevel = [&](const std::string& v) {
        pellock::sections::SectionEditor e(state, SectionKind::Present, river, river, "2004");
        e.Open("5");
        auto b = e.Boxes();
        b.values[9] = v; // 左岸堤防天端高
        return e.Modify(b);
    };
    const Takes vegetationYear = [&](const std::string& v) {
        pellock::SyokuseiEditor e(state, river, river, 2004);
        e.Open(0);
        auto b = patch(distance());
        b.year = v;
        return e.New(b);
    };
    const auto vegetation = [&](std::string pellock::SyokuseiBoxes::*box) -> Takes {
        return [&, box](const std::string& v) {
            pellock::SyokuseiEditor e(state, river, river, 2004);
            e.Open(0);
            auto b = patch(distance());
            b.*box = v;
            return e.New(b);
        };
    };
    const auto shownYear = [&](std::int16_t editKind) -> Takes {
        return [&, editKind](const std::string& v) {
            // The edit kind is set inside the action, since both year entries use the same shared
            // state and run in the same loop.
            state.gintEditKind = editKind;
            return pellock::SelectorRules(state).CheckDispDataForm3(river, river, "1", v);
        };
    };
    // The inner struct has the same name as the quantity type, which is why its member spells out
    // the namespace. It pairs one definition with all the actions that must agree with it.
    struct Quantity {
        const quantities::Quantity& quantity;
        std::vector<std::pair<const char*, Takes>> editors;
    };
    // To cover a new editor of a quantity, add it to that quantity's entry and it is tried with
    // all the same probes. Two entries name no import check, and the year asks the vegetation
    // import's own test in place of the common range check.
    const Quantity table[] = {
        {quantities::Roughness,
         {{"計画断面 座標 粗度係数", point},
          {"計画堤防 現況低水路粗度係数", levee(&pellock::KeiTeibouBoxes::presentLow)},
          {"計画堤防 計画低水路粗度係数", levee(&pellock::KeiTeibouBoxes::plannedLow)},
          {"計画堤防 左岸現況高水敷粗度係数", leveeSide(&pellock::KeiTeibouBoxes::presentPlain, 0)},
          {"計画堤防 右岸現況高水敷粗度係数", leveeSide(&pellock::KeiTeibouBoxes::presentPlain, 1)},
          {"計画堤防 左岸計画高水敷粗度係数", leveeSide(&pellock::KeiTeibouBoxes::plannedPlain, 0)},
          {"計画堤防 右岸計画高水敷粗度係数", leveeSide(&pellock::KeiTeibouBoxes::plannedPlain, 1)},
          {"取込 粗度係数", imported(quantities::Roughness)}}},
        {quantities::GrainSize, {{"取込 粒径", imported(quantities::GrainSize)}}},
        {quantities::Density, {{"河床材料 密度", sample(&pellock::ZairyoBoxes::density)}, {"取込 密度", imported(quantities::Density)}}},
        {quantities::Interval,
         {{"観測水位 インターバル", interval}, {"取込 インターバル", imported(quantities::Interval)}}},
        {quantities::Discharge, {{"流量配分 流量", distribution(&pellock::RyuryoBoxes::flow)}, {"取込 流量", imported(quantities::Discharge)}}},
        {quantities::Distance,
         {{"取込 距離標", imported(quantities::Distance)},
          {"河川設定 下流端接続地点", connection(&pellock::RiverSettingsRules::Boxes::downPoint)},
          {"河川設定 上流端接続地点", connection(&pellock::RiverSettingsRules::Boxes::upPoint)},
          {"計画堤防 区間", leveeEnds},
          {"痕跡水位 距離標", traceDistance},
          {"観測水位 距離標", observedDistance},
          {"河床材料 距離標", sampleDistance},
          {"植生 距離標", patchDistance}}},
        {quantities::ObservedLevel,
         {{"観測水位 ピーク水位", peakLevel},
          {"観測水位 水位", seriesLevel},
          {"取込 観測水位", imported(quantities::ObservedLevel)}}},
        {quantities::Freeboard,
         {{"計画堤防 左岸余裕高", leveeSide(&pellock::KeiTeibouBoxes::freeboard, 0)},
          {"計画堤防 右岸余裕高", leveeSide(&pellock::KeiTeibouBoxes::freeboard, 1)},
          {"取込 余裕高", imported(quantities::Freeboard)}}},
        {quantities::Level,
         {{"計画断面 座標 高さ", pointHeight(SectionKind::Planned)},
          {"現況断面 座標 高さ", pointHeight(SectionKind::Present)},
          {"堰 堰天端高", structure(1, 0)},
          {"痕跡水位 左岸痕跡水位", traceLevel},
          {"現況断面 現況計算水位", sectionLevel(SectionKind::Present, 0)},
          {"現況断面 現況河床高", sectionLevel(SectionKind::Present, 5)},
          {"計画断面 計画高水位", sectionLevel(SectionKind::Planned, 0)},
          {"計画断面 計画堤防天端高", sectionLevel(SectionKind::Planned, 2)},
          {"現況断面 修正 左岸堤防天端高", modifiedLevel},
          {"流量配分 水位", distribution(&pellock::RyuryoBoxes::level)},
          {"計画堤防 左岸天端高", leveeSide(&pellock::KeiTeibouBoxes::crown, 0)},
          {"計画堤防 右岸天端高", leveeSide(&pellock::KeiTeibouBoxes::crown, 1)},
          {"堤防断面 小段高", berm(&pellock::BermBoxes::height)},
          {"取込 水位", imported(quantities::Level)}}},
        {quantities::Size,
         {{"植生 植生幅", vegetation(&pellock::SyokuseiBoxes::width)},
          {"取込 植生の寸法", imported(quantities::Size)}}},
        {quantities::TreeHeight,
         {{"植生 植生高さ", vegetation(&pellock::SyokuseiBoxes::height)},
          {"取込 植生高さ", imported(quantities::TreeHeight)}}},
        {quantities::PatchPosition,
         {{"植生 繁茂範囲", vegetation(&pellock::SyokuseiBoxes::position)},
          {"取込 植生の横断位置", imported(quantities::PatchPosition)}}},
        {quantities::Offset,
         {{"植生 枝下長さ", vegetation(&pellock::SyokuseiBoxes::branches)},
          {"堤防断面 小段幅", berm(&pellock::BermBoxes::width)},
          {"堰 堰天端幅", structure(1, 1)},
          {"橋脚 水路幅", structure(2, 1)}, {"橋脚 全水路幅", structure(2, 2)}, {"橋脚 ピア１基の幅", structure(2, 3)},
          {"潜水橋 橋脚１基の投影幅", structure(3, 0)}, {"潜水橋 橋脚の長さ", structure(3, 2)},
          {"潜水橋 桁の長さ", structure(3, 4)},
          {"計画断面 計画幅", sectionLevel(SectionKind::Planned, 3)},
          {"計画断面 計画低水路幅", sectionLevel(SectionKind::Planned, 4)},
          {"計画断面 計画左岸天端幅", sectionLevel(SectionKind::Planned, 10)},
          {"計画断面 計画右岸天端幅", sectionLevel(SectionKind::Planned, 11)},
          {"計画断面 計画左岸高水敷幅", sectionLevel(SectionKind::Planned, 14)},
          {"計画断面 計画右岸高水敷幅", sectionLevel(SectionKind::Planned, 15)},
          {"現況断面 現況川幅", sectionLevel(SectionKind::Present, 3)},
          {"現況断面 現況低水路幅", sectionLevel(SectionKind::Present, 4)},
          {"現況断面 現況左岸天端幅", sectionLevel(SectionKind::Present, 11)},
          {"現況断面 現況右岸天端幅", sectionLevel(SectionKind::Present, 12)},
          {"現況断面 現況左岸高水敷幅", sectionLevel(SectionKind::Present, 17)},
          {"現況断面 現況右岸高水敷幅", sectionLevel(SectionKind::Present, 18)},
          {"取込 0 から", imported(quantities::Offset)},
          {"取込 構造物の寸法", imported(quantities::Offset)}}},
        {quantities::SectionInterval,
         {{"断面 区間距離", sectionInterval}, {"取込 区間距離", imported(quantities::SectionInterval)}}},
        {quantities::SamplePosition,
         {{"河床材料 採取位置", sample(&pellock::ZairyoBoxes::position)},
          {"取込 採取位置", imported(quantities::SamplePosition)}}},
        {quantities::StructureWidth, {{"堰 堰幅", structure(1, 2)}, {"落差工 幅", structure(4, 1)}}},
        {quantities::StructureHeight,
         {{"落差工 段差", structure(4, 0)}, {"潜水橋 桁の厚さ", structure(3, 3)},
          {"取込 構造物の高さ", imported(quantities::StructureHeight)}}},
        {quantities::SectionArea,
         {{"計画断面 計画川積", sectionLevel(SectionKind::Planned, 7)}, {"現況断面 現況河積", sectionLevel(SectionKind::Present, 7)},
          {"取込 河積", imported(quantities::SectionArea)}}},
        {quantities::FlowCapacity, {{"現況断面 現況流下能力", sectionLevel(SectionKind::Present, 8)}}},
        {quantities::BedSlope,
         {{"計画断面 計画河床勾配", sectionLevel(SectionKind::Planned, 6)},
          {"現況断面 現況河床勾配", sectionLevel(SectionKind::Present, 6)},
          {"取込 河床勾配", imported(quantities::BedSlope)}}},
        {quantities::CrossPosition,
         {{"計画断面 座標 距離", pointDistance(SectionKind::Planned)},
          {"現況断面 座標 距離", pointDistance(SectionKind::Present)},
          {"取込 座標 距離", imported(quantities::CrossPosition)}}},
        {quantities::PileCoordinate,
         {{"取込 杭座標", imported(quantities::PileCoordinate)},
          {"計画断面 左岸杭座標(X)", sectionLevel(SectionKind::Planned, 16)},
          {"計画断面 右岸杭座標(X)", sectionLevel(SectionKind::Planned, 17)},
          {"計画断面 左岸杭座標(Y)", sectionLevel(SectionKind::Planned, 18)},
          {"計画断面 右岸杭座標(Y)", sectionLevel(SectionKind::Planned, 19)},
          {"現況断面 左岸杭座標(X)", sectionLevel(SectionKind::Present, 19)},
          {"現況断面 右岸杭座標(X)", sectionLevel(SectionKind::Present, 20)},
          {"現況断面 左岸杭座標(Y)", sectionLevel(SectionKind::Present, 21)},
          {"現況断面 右岸杭座標(Y)", sectionLevel(SectionKind::Present, 22)}}},
        {quantities::StructureCoefficient,
         {{"堰 上流側勾配", structure(1, 3)}, {"堰 下流側勾配", structure(1, 4)}, {"橋脚 抗力係数", structure(2, 0)},
          {"潜水橋 橋脚の抗力係数", structure(3, 1)}, {"潜水橋 桁の抗力係数", structure(3, 5)},
          {"取込 構造物の係数", imported(quantities::StructureCoefficient)}}},
        {quantities::Count,
         {{"橋脚 ピア本数", structure(2, 4)}, {"潜水橋 橋脚基数", structure(3, 6)},
          {"取込 本数", imported(quantities::Count)}}},
        {quantities::BermSlope, {{"堤防断面 法勾配", berm(&pellock::BermBoxes::slope)}, {"取込 法勾配", imported(quantities::BermSlope)}}},
        {quantities::Year,
         {{"現況断面 測量年度", presentSection},
          {"植生 測量年度", vegetationYear},
          {"植生 取込の年度", [](const std::string& v) { return pellock::VegetationImport::YearAcceptable(v); }},
          {"表示 計画年度", shownYear(1)},
          {"表示 測量年度", shownYear(2)}}},
    };
    // Collects the names of the editors with the quantity each one takes, for the comparison with
    // the table of fields. Here rfind with position 0 tests only for the prefix, so a name is left
    // out just when it begins with "表示 ".
    std::vector<std::pair<std::string, const quantities::Quantity*>> screens;
    for (const Quantity& q : table)
        for (const auto& editor : q.editors)
            if (std::string(editor.first).rfind("表示 ", 0) != 0) // picks a year to show, stores none
                screens.emplace_back(editor.first, &q.quantity);
    fieldtest::ExpectTheTableNamesItsScreens("Pellock ", screens);
    // Every probe is a text with the answer expected for it, and each editor of the quantity must
    // give that same answer. An editor with a range of its own fails here with its name and the
    // text it judged differently.
    for (const Quantity& q : table)
        for (const auto& [text, taken] : quantitytest::ProbesOf(q.quantity))
            for (const auto& [name, takes] : q.editors) {
                // Opened for each call, so the refusal boxes are taken by the script, and the
                // settings action finds this service to put back when it is done.
                msg::ScriptedMessages boxes;
                EXPECT_EQ(takes(text), taken) << name << " " << text;
            }
}

} // namespace
