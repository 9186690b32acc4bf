// Every form of the main program that stores numbers refuses one that is not finite, does not
// fit its column or lies outside what its kind allows: the box names the field and nothing
// is stored. One row a form and field, on the fixture reach.
#include "valmora/calc/document/conditions.h"
#include "valmora/calc/document/testing/reachshelltest.h"
#include "valmora/features/rules/bedmaterial.h"
#include "valmora/features/rules/structures.h"
#include "valmora/features/rules/vegetation.h"
#include "valmora/features/rules/waterlevels.h"
#include "valmora/sections/rules/sectioneditor.h"
#include "valmora/sections/rules/sectiongrid.h"
#include "valmora/sections/rules/sectionroughness.h"
#include "valmora/sodo/rules/sodorules.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/testing/fieldtable.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

using fixture::kMainRiver;
using fixture::kTributary;

// Gives the tests a reach with a record for each form and a planned section besides, the databases
// in the shape the rules ask for, and a snapshot pair: `before`, filled by opened(), and stored(),
// read anew whenever it is called. A test compares the two to show what a form wrote.
class StoredValuesTest : public calctest::ReachShellTest {
protected:
    FeatureListState listState;
    sections::SectionsState sectionsState;

    void SetUp() override
    {
        calctest::ReachShellTest::SetUp();
        // A planned section at 5.0 km beside the present one the reach read brought.
        const std::int32_t id = std::int32_t(work().scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong() + 1);
        // Kind 2 marks a planned section. The same id then goes into the section's attribute row
        // and its coordinate rows, which is what ties the three tables together.
        work().execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                       "VALUES (?, ?, ?, 5.0, 500, 2004, 2)",
                       {id, kMainRiver, kMainRiver});
        work().execute("INSERT INTO 計画河道断面テーブル (レコード情報, 計画高水位, 座標数) VALUES (?, 12, 4)", {id});
        // Code, distance across and height of each point. They form a trapezoid: an 80 m wide bed
        // at 10 m between banks rising to 14 m, with the planned high water level of 12 m between
        // the two. The number of points must agree with the 座標数 of 4 stored above.
        const float rows[][3] = {{1, 0, 14}, {2, 10, 10}, {3, 90, 10}, {4, 100, 14}};
        int order = 0;
        for (const auto& r : rows)
            work().execute("INSERT INTO 計画横断面図座標テーブル (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) "
                           "VALUES (?, ?, ?, ?, ?, 0.03)",
                           {id, ++order, int(r[0]), r[1], r[2]});
    }

    features::Databases databases() { return features::ShellDatabases(*shell); }
    sections::SectionDatabases sectionDatabases()
    {
        // Functions instead of references, so each use asks the shell and the fixture for the
        // database they hold at that moment.
        return {[this]() -> jet::Workspace& { return shell->gwsMain; }, [this]() -> jet::Database& { return work(); },
                [this]() -> jet::Database& { return result(); }};
    }
    // Picks the first row of the list. It also leaves the record's id in listState.ListRecInfo,
    // which some tests use to address the stored row directly, so pick() has to run before that id
    // is read.
    Form17Rules::Pick pick(int listKind)
    {
        Form17Rules list(listState, databases());
        list.Fm17_Disp(listKind);
        list.SelectRow(0);
        return *list.Ok();
    }

    // What the forms could have written, taken once a form has read its record (a read
    // fills the scratch copies).
    std::map<std::string, std::vector<std::string>> before;
    // To be called after the form's read and before its save. Called earlier, it would count the
    // scratch rows a read fills as written by the save; called after the save, it would hide what
    // the save changed.
    void opened() { before = stored(); }

    // Every row of the tables the forms write.
    std::map<std::string, std::vector<std::string>> stored()
    {
        // Keyed by table name, so a failed comparison shows which table differs. Names with a
        // slash are bracketed for the SQL.
        std::map<std::string, std::vector<std::string>> rows;
        for (const char* table : {"河川マスターテーブル", "計画河道断面テーブル", "現況河道断面テーブル", "植生テーブル",
                                  "河床材料テーブル", "河川構造物テーブル", "[その他/痕跡水位テーブル]",
                                  "[その他/観測水位・ハイドロテーブル]", "水位時系列テーブル", "支流条件テーブル",
                                  "係数テーブル"})
            rows[table] = dump(work(), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        // The result database has tables with the same names as the work database, so its keys get
        // a prefix; without it the later dump would replace the earlier one.
        for (const char* table : {"河川マスターテーブル", "植生テーブル", "流量水位配分編集テーブル"})
            rows[std::string("result.") + table] = dump(result(), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        return rows;
    }

    // The section editor of a kind on its section at 5.0 km, one panel box typed, then 保存.
    bool savePanel(SectionKind kind, int index, const std::string& value)
    {
        // A negative index means the interval box, which is not part of the attributes. The
        // section must have been found, since a save without a record would prove nothing about
        // the value typed.
        sections::SectionEditor editor(kind, sectionsState, shell->state, sectionDatabases());
        editor.Read(kMainRiver, "5.0", sections::ReadFlag::Fresh);
        EXPECT_GT(editor.Section().recordId, 0);
        opened();
        (index < 0 ? editor.panel.interval : editor.panel.attributes.at(std::size_t(index))) = value;
        // Tells the editor that its panel was edited, as the window would after typing.
        editor.PanelEdited();
        return editor.Save() == sections::SaveResult::Saved;
    }
};

// Each row opens a form on a good record, types one bad value and tries to save. It passes only if
// the save fails, the last message is the expected one to the letter, and every dumped table is as
// it was after the read.
TEST_F(StoredValuesTest, EveryFormNamesTheFieldAndStoresNothing)
{
    struct Row {
        const char* form;
        const char* value;
        const char* message;
        // Types the value and saves; true means the form accepted it. The function must call
        // opened() on its way, which the loop below checks.
        std::function<bool(const std::string&)> store;
    };
    // Makes the function for one box of the vegetation form: -2 is the position, -1 the distance,
    // and 0 upwards an index into the dimensions. `adding` chooses 新規 over 閉じる, because the two
    // can word a refusal differently: a width of -5 on 新規 gives "植生幅が不正です".
    const auto vegetation = [this](int box, bool adding) {
        return [this, box, adding](const std::string& v) {
            Form19Rules f(shell->state, databases());
            f.Fm19_Read(kMainRiver, "4.0");
            opened();
            (box == -2 ? f.position : box < 0 ? f.distance : f.dimensions[std::size_t(box)]) = v;
            f.Changed();
            return adding ? f.New() : f.Close();
        };
    };
    // The same numbering of boxes as for vegetation, with 0 upwards an index into the material: 0
    // is d10, 9 is d100 and 12 the density.
    const auto bedMaterial = [this](int box) {
        return [this, box](const std::string& v) {
            Form18Rules f(shell->state, databases());
            f.Fm18_Read(kMainRiver, "8.0");
            opened();
            (box == -2 ? f.position : box < 0 ? f.distance : f.material[std::size_t(box)]) = v;
            f.Changed();
            return f.Close();
        };
    };
    // A negative box is the distance, the others index the entries. The kind is held by reference,
    // so the object it names must live as long as the table of rows.
    const auto structure = [this](const StructureKind& kind, int box) {
        return [this, &kind, box](const std::string& v) {
            const auto p = pick(kind.listKind);
            StructureEditorRules e(kind, shell->state, listState, databases());
            EXPECT_EQ(e.Read(p.river, p.distance), 0);
            opened();
            (box < 0 ? e.distance : e.entries[std::size_t(box)]) = v;
            e.Changed();
            return e.Close();
        };
    };
    // List 5 holds the trace levels. Entry 0 is the left bank's level, and a negative box is the
    // distance.
    const auto trace = [this](int box) {
        return [this, box](const std::string& v) {
            const auto p = pick(5);
            fdlgKonsekiSuiiRules f(shell->state, listState, databases());
            EXPECT_EQ(f.Fm24_Read(p.river, p.distance), 0);
            opened();
            (box < 0 ? f.distance : f.entries[std::size_t(box)]) = v;
            f.Changed();
            return f.Close();
        };
    };
    // List 6 holds the observed levels. The boxes used here are 2, the number of data, and 3, the
    // interval; there is no case for the distance.
    const auto observed = [this](int box) {
        return [this, box](const std::string& v) {
            const auto p = pick(6);
            fdlgKansokuSuiiRules f(shell->state, listState, databases());
            EXPECT_EQ(f.Fm25_Read(p.river, p.distance), 0);
            opened();
            f.entries[std::size_t(box)] = v;
            f.Changed();
            return f.Close();
        };
    };
    const auto distribution = [this](int box) {
        return [this, box](const std::string& v) {
            cond::CondDistributionRules f(*shell, false);
            EXPECT_TRUE(f.Read(kMainRiver));
            opened();
            // Four values that are accepted together, of which one is replaced, so a refusal can
            // only come from the box under test. Box 2 is the discharge and box 3 the level.
            std::array<std::string, 4> boxes = {"0", "6", "800", "9.85"};
            boxes[std::size_t(box)] = v;
            return f.Set(0, boxes);
        };
    };
    // Several boxes of one sample typed at once.
    const auto material = [this](std::map<int, std::string> typed) {
        // The row's own value is ignored, because the texts come from the map. This serves faults
        // between boxes: d10 of 0.232, d20 of 0.1 and d30 of 0.3 are each fine alone, but d20 lies
        // below d10.
        return [this, typed](const std::string&) {
            Form18Rules f(shell->state, databases());
            f.Fm18_Read(kMainRiver, "8.0");
            opened();
            for (const auto& [box, text] : typed)
                f.material[std::size_t(box)] = text;
            f.Changed();
            return f.Close();
        };
    };
    const auto coefficient = [this](int box) {
        return [this, box](const std::string& v) {
            // Ok() takes the typed boxes and the shown ones, so the shown set is kept aside and
            // only the copy is changed. That leaves one box that counts as edited.
            const auto shown = *cond::Form29Rules::Read(work());
            opened();
            auto boxes = shown;
            boxes[std::size_t(box)] = v;
            return cond::Form29Rules::Ok(work(), boxes, shown);
        };
    };
    const auto panel = [this](SectionKind kind, int index) {
        return [this, kind, index](const std::string& v) { return savePanel(kind, index, v); };
    };
    // A distance off the main river names the range of its sections.
    const char* const kOffTheRiver = "距離 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ～ 10.5 (km)";
    // Messages are given in full, including the allowed span where the refusal names one. The
    // values 0.0004 and 9.0004 differ in their fault: with three decimals the first would be
    // written as 0, while the second would be written as 9, a valid mark but another place. The
    // first is reported as becoming 0, the second as having too many decimals.
    const Row rows[] = {
        {"計画断面 計画河床勾配", "1e99", "計画河床勾配 数値チェックエラー", panel(SectionKind::Planned, 7)},
        {"計画断面 計画河床勾配", "1.5", "計画河床勾配 数値有効範囲エラー\r\n\r\n入力できる範囲：-1 ≦ (河床勾配) ≦ 1", panel(SectionKind::Planned, 7)},
        {"計画断面 区間距離", "-200", "区間距離 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (区間距離) ≦ 100000 (m)", panel(SectionKind::Planned, -1)},
        {"計画断面 計画幅", "-5", "計画川幅 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (距離) ≦ 9999.99 (m)", panel(SectionKind::Planned, 4)},
        {"現況断面 現況河床勾配", "1e99", "現況河床勾配 数値チェックエラー", panel(SectionKind::Present, 5)},
        {"現況断面 現況河床勾配", "-2", "現況河床勾配 数値有効範囲エラー\r\n\r\n入力できる範囲：-1 ≦ (河床勾配) ≦ 1", panel(SectionKind::Present, 5)},
        {"現況断面 区間距離", "-200", "区間距離 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (区間距離) ≦ 100000 (m)", panel(SectionKind::Present, -1)},
        {"植生 閉じる 距離", "99", kOffTheRiver, vegetation(-1, false)},
        {"植生 閉じる 幅", "1e99", "幅 数値チェックエラー", vegetation(0, false)},
        {"植生 新規 幅", "-5", "植生幅が不正です", vegetation(0, true)},
        {"植生 新規 枝下高さ", "-1", "枝下高さ 数値有効範囲エラー", vegetation(3, true)},
        // Sizes and positions end where the data program's import ends them; a patch's
        // position may be 0, at the pile, but not one its field writes as 0.
        {"植生 閉じる 植生高さ", "100001", "植生高さ 数値有効範囲エラー", vegetation(2, false)},
        {"植生 閉じる 枝下高さ", "100001", "枝下高さ 数値有効範囲エラー", vegetation(3, false)},
        {"植生 閉じる 繁茂範囲", "0.000000004", "繁茂範囲 数値桁数エラー (0 と書かれます)", vegetation(-2, false)},
        {"植生 閉じる 繁茂範囲", "100001", "繁茂範囲 数値有効範囲エラー", vegetation(-2, false)},
        {"河床材料 採取位置", "100001", "採取位置 数値有効範囲エラー", bedMaterial(-2)},
        {"河床材料 採取位置", "0.0004", "採取位置 数値桁数エラー (0 と書かれます)", bedMaterial(-2)},
        {"植生 閉じる 枝下高さ", "0.0004", "枝下高さ 数値桁数エラー (0 と書かれます)", vegetation(3, false)},
        // A distance mark, a level or a span its case file writes as 0: the save would refuse it,
        // and a record moved there lands at 0 km.
        {"河床材料 距離", "0.0004", "距離 数値桁数エラー (0 と書かれます)", bedMaterial(-1)},
        {"堰 距離", "0.0004", "距離 数値桁数エラー (0 と書かれます)", structure(Weir(), -1)},
        {"痕跡水位 距離", "0.0004", "距離 数値桁数エラー (0 と書かれます)", trace(-1)},
        // A distance mark its files write as another mark: the record would stand elsewhere, where
        // the same-distance checks (±0.0001 km) do not see it.
        {"堰 距離", "9.0004", "距離 数値桁数エラー (小数点以下は 3 桁まで)", structure(Weir(), -1)},
        {"河床材料 距離", "2.00049", "距離 数値桁数エラー (小数点以下は 3 桁まで)", bedMaterial(-1)},
        {"痕跡水位 距離", "5.0001", "距離 数値桁数エラー (小数点以下は 3 桁まで)", trace(-1)},
        {"計画断面 計画高水位", "0.0004", "計画高水位 数値桁数エラー (0 と書かれます)", panel(SectionKind::Planned, 1)},
        {"現況断面 現況河床高", "-0.0004", "現況河床高 数値桁数エラー (0 と書かれます)", panel(SectionKind::Present, 4)},
        {"現況断面 区間距離", "0.0004", "区間距離 数値桁数エラー (0 と書かれます)", panel(SectionKind::Present, -1)},
        {"計画断面 計画河積", "0.0004", "計画河積 数値桁数エラー (0 と書かれます)", panel(SectionKind::Planned, 8)},
        {"橋脚 ピア１基の幅", "100001", "ピア１基の幅 数値有効範囲エラー", structure(Pier(), 4)},
        {"河床材料 距離", "-3", kOffTheRiver, bedMaterial(-1)},
        {"河床材料 粒径加積", "-1", "粒径加積(d10) 数値有効範囲エラー", bedMaterial(0)},
        {"河床材料 密度", "1e99", "密度 数値チェックエラー", bedMaterial(12)},
        {"堰 距離", "99", kOffTheRiver, structure(Weir(), -1)},
        {"堰 堰幅", "1e99", "堰幅 数値チェックエラー", structure(Weir(), 3)},
        {"堰 堰天端幅", "-2", "堰天端幅 数値有効範囲エラー", structure(Weir(), 2)},
        {"橋脚 ピア本数", "40000", "ピア本数 数値チェックエラー", structure(Pier(), 5)},
        {"潜水橋 橋脚基数", "2.5", "橋脚基数 数値チェックエラー", structure(SubmergedBridge(), 7)},
        {"痕跡水位 左岸痕跡水位", "1e99", "左岸痕跡水位 数値チェックエラー", trace(0)},
        {"痕跡水位 距離", "99", kOffTheRiver, trace(-1)},
        {"観測水位 データ数", "40000", "データ数 数値チェックエラー", observed(2)},
        {"観測水位 インターバル", "-10", "インターバル 数値有効範囲エラー", observed(3)},
        {"流量配分 流量", "-800", "流量 数値有効範囲エラー", distribution(2)},
        {"流量配分 水位", "1e99", "水位 数値チェックエラー", distribution(3)},
        // A negative density, a grading curve that falls, a comma that is no thousands
        // separator, a roughness or a reduction rate no river has.
        {"河床材料 密度 負", "-1", "密度 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ≦ (密度) ≦ 100000", bedMaterial(12)},
        {"河床材料 粒度の逆転", "", "粒径加積(d20)が粒径加積(d10)より小さくなっています。",
         material({{0, "0.232"}, {1, "0.1"}, {2, "0.3"}})},
        {"河床材料 千の区切り", "1,2", "粒径加積(d100) 数値チェックエラー", bedMaterial(9)},
        {"係数設定 粗度係数", "0.25", "水没樹木群の上面 粗度係数 数値有効範囲エラー", coefficient(0)},
        {"係数設定 混合係数", "-0.1", "急拡 境界混合係数 数値有効範囲エラー", coefficient(1)},
        {"係数設定 割引率", "5", "割引率 流れに挟まれる 数値有効範囲エラー", coefficient(8)},
        {"係数設定 小数点のカンマ", "0,35", "低水路と高水敷境界 b/B<0.6 数値チェックエラー", coefficient(2)},
        {"係数設定 カンマ", "1,5", "割引率 流れに挟まれる 数値チェックエラー", coefficient(8)},
    };
    // The rows share one database without a rebuild. That works because a refusal stores nothing;
    // if a row did store its value, the rows after it would start from changed data.
    for (const Row& row : rows) {
        msg::ScriptedMessages boxes;
        // Emptied so that the assertion below can tell whether this row's function reached
        // opened(). Otherwise the snapshot of the row before could be compared by mistake.
        before.clear();
        EXPECT_FALSE(row.store(row.value)) << row.form;
        ASSERT_FALSE(before.empty()) << row.form;
        EXPECT_EQ(boxes.last().prompt, row.message) << row.form;
        EXPECT_EQ(stored(), before) << row.form;
    }
}

// A form shows each stored value so that it reads back as the same value: a write of every box
// after an edit of another, or after none, leaves what was not typed unchanged to the bit.
TEST_F(StoredValuesTest, AnUntouchedBoxStoresItsValueUnchanged)
{
    // Values with more digits than any display format, kept in order where a form checks one.
    const char* const bumps[] = {
        "UPDATE 河床材料テーブル SET 採取位置 = 採取位置 + 0.0001234, [粒径加積(d10)] = 0.0004, "
        "[粒径加積(d20)] = 0.0075, [粒径加積(d30)] = 0.0123456, [粒径加積(d40)] = 0.10101, [粒径加積(d50)] = 0.232, "
        "[粒径加積(d60)] = 0.3333, [粒径加積(d70)] = 0.45678, [粒径加積(d80)] = 0.56789, [粒径加積(d90)] = 1.23456, "
        "[粒径加積(d100)] = 12.3456, 平均粒径 = 0.98765, 代表粒径 = 0.54321, 密度 = 2.6543",
        "UPDATE 植生テーブル SET 横断位置 = 横断位置 + 0.0001234, 植生長さ = 植生長さ + 0.0001234, "
        "植生幅 = 植生幅 + 0.0001234, 植生高さ = 植生高さ + 0.0001234, 枝下高さ = 枝下高さ + 0.0001234",
        "UPDATE 河川構造物テーブル SET 項目１ = 項目１ + 0.0001234, 項目２ = 項目２ + 0.0001234, 項目３ = 項目３ + 0.0001234, "
        "項目４ = 項目４ + 0.0001234, 項目５ = 項目５ + 0.0001234, 項目６ = 項目６ + 0.0001234",
        "UPDATE [その他/痕跡水位テーブル] SET 左岸痕跡水位 = 左岸痕跡水位 + 0.0001234, 右岸痕跡水位 = 右岸痕跡水位 - 0.0004321",
        "UPDATE [その他/観測水位・ハイドロテーブル] SET ピーク水位 = ピーク水位 + 0.0001234, インターバル = 60.25",
        "UPDATE 水位時系列テーブル SET 水位 = 水位 + 0.0001234",
        "UPDATE 支流条件テーブル SET 合流角度1 = 12.34567, 合流角度2 = 0.0004, 水路幅合流前本川 = 123.4567",
        "UPDATE 係数テーブル SET 項目1 = 0.035, 項目2 = 0.0412, 項目7 = 0.001, 項目9 = -15.5, 項目10 = -0.25",
    };
    // Applied before any form reads, so the odd digits are what the forms show and would have to
    // write back.
    for (const char* sql : bumps)
        work().execute(sql);
    // The result database has a 植生テーブル of its own, which stored() dumps as well, so its values get
    // extra digits too.
    result().execute("UPDATE 植生テーブル SET 植生幅 = 植生幅 + 0.0001234, 枝下高さ = 枝下高さ + 0.0001234");

    // With `edited` the form is told of an edit although no text was changed. Close then goes
    // through its save with the boxes exactly as the read filled them, which shows any loss
    // between a stored value and its text.
    const auto bedMaterial = [this](bool edited) {
        Form18Rules f(shell->state, databases());
        f.Fm18_Read(kMainRiver, "8.0");
        opened();
        if (edited)
            f.Changed();
        return f.Close();
    };
    const auto vegetation = [this](bool edited) {
        Form19Rules f(shell->state, databases());
        f.Fm19_Read(kMainRiver, "4.0");
        opened();
        if (edited)
            f.Changed();
        return f.Close();
    };
    // Returns a function of `edited` for one kind of structure, so that weirs and piers can share
    // the code. Each call picks and reads the record again.
    const auto structure = [this](const StructureKind& kind) {
        return [this, &kind](bool edited) {
            const auto p = pick(kind.listKind);
            StructureEditorRules e(kind, shell->state, listState, databases());
            EXPECT_EQ(e.Read(p.river, p.distance), 0);
            opened();
            if (edited)
                e.Changed();
            return e.Close();
        };
    };
    const auto trace = [this](bool edited) {
        const auto p = pick(5);
        fdlgKonsekiSuiiRules f(shell->state, listState, databases());
        EXPECT_EQ(f.Fm24_Read(p.river, p.distance), 0);
        opened();
        if (edited)
            f.Changed();
        return f.Close();
    };
    const auto observed = [this](bool edited) {
        const auto p = pick(6);
        fdlgKansokuSuiiRules f(shell->state, listState, databases());
        EXPECT_EQ(f.Fm25_Read(p.river, p.distance), 0);
        opened();
        if (edited)
            f.Changed();
        return f.Close();
    };
    // The flag is ignored, since this screen is saved through Ok() whether or not something was
    // typed. The second constructor argument is true here and in the other tests that open the
    // tributary's junction, and false where the main river's distribution is edited.
    const auto junction = [this](bool) {
        cond::CondDistributionRules f(*shell, true);
        EXPECT_TRUE(f.Read(kTributary));
        opened();
        return f.Ok();
    };
    // The same boxes are passed as typed and as shown, so none of them reads as edited. An empty
    // result from Read() makes the check fail instead of being dereferenced.
    const auto coefficients = [this](bool) {
        const auto boxes = cond::Form29Rules::Read(work());
        opened();
        return boxes && cond::Form29Rules::Ok(work(), *boxes, *boxes);
    };
    const struct {
        const char* form;
        std::function<bool(bool)> ok;
    } screens[] = {
        {"河床材料", bedMaterial}, {"植生", vegetation},   {"堰", structure(Weir())}, {"橋脚", structure(Pier())},
        {"痕跡水位", trace},       {"観測水位", observed}, {"支流条件", junction},    {"係数設定", coefficients},
    };
    // Both passes run on the same record. The second can rely on the first having left it
    // unchanged, because the comparison below has just verified that.
    for (const auto& screen : screens)
        for (const bool edited : {true, false}) {
            msg::ScriptedMessages boxes;
            // Cleared for the same reason as in the refusal test: an empty map afterwards means
            // the screen never took its snapshot.
            before.clear();
            EXPECT_TRUE(screen.ok(edited)) << screen.form << " " << (boxes.prompts().empty() ? std::string() : boxes.prompts().back());
            ASSERT_FALSE(before.empty()) << screen.form;
            // The junction's ＯＫ empties its scratch grid, as it should.
            auto after = stored();
            // Taken out of both maps, so that this one table is left out of the comparison and the
            // others still count.
            before.erase("result.流量水位配分編集テーブル");
            after.erase("result.流量水位配分編集テーブル");
            EXPECT_EQ(after, before) << screen.form << (edited ? " edited" : " untouched");
        }

    // 密度 typed, nothing else: the sizes keep the digits the format would cut (d10 would be 0).
    msg::ScriptedMessages boxes;
    Form18Rules f(shell->state, databases());
    f.Fm18_Read(kMainRiver, "8.0");
    f.material[12] = "2.70";
    f.Changed();
    ASSERT_TRUE(f.Close());
    // The form still holds the record's id after a successful save, which leads straight to the
    // row that was written.
    const auto row = work().openRecordset("SELECT [粒径加積(d10)], [粒径加積(d20)], 密度 FROM 河床材料テーブル WHERE レコード情報 = ?",
                                          jet::RecordsetType::Snapshot, {f.glngKasyoRecInfo});
    // Compared without a tolerance, as singles. The read and the save must bring back the very
    // bits that 0.0004 had when it was stored; a value that is merely close would fail.
    EXPECT_EQ(row.field(0).toSingle(), 0.0004f);
    EXPECT_EQ(row.field(1).toSingle(), 0.0075f);
    EXPECT_EQ(row.field(2).toSingle(), 2.70f);
}

// A form saved after one box changed writes that box alone: every other stored value, a Null
// or one with more digits than any display format, stays as it is, to the bit.
TEST_F(StoredValuesTest, OneChangedBoxWritesThatValueAlone)
{
    // Nulls and overlong values surround the one column each screen will change. That column is
    // set to 2.5, and the value typed later is 3.25; both are exact in binary, so they can be
    // written and restored without any rounding.
    work().execute("UPDATE 河床材料テーブル SET 採取位置 = NULL, [粒径加積(d10)] = 0.000412345678, "
                   "[粒径加積(d20)] = 0.00751234567, [粒径加積(d30)] = 0.0123456789, [粒径加積(d40)] = 0.101010101, "
                   "[粒径加積(d50)] = 0.232323232, [粒径加積(d60)] = 0.333333333, [粒径加積(d70)] = 0.456789012, "
                   "[粒径加積(d80)] = 0.567890123, [粒径加積(d90)] = 1.23456789, [粒径加積(d100)] = 12.3456789, "
                   "平均粒径 = 0.987654321, 代表粒径 = 0.543210987, 密度 = 2.5");
    work().execute("UPDATE 植生テーブル SET 横断位置 = NULL, 枝下高さ = NULL, 植生幅 = 植生幅 + 0.000123456789, "
                   "植生長さ = 植生長さ + 0.000123456789, 植生高さ = 2.5");
    work().execute("UPDATE 係数テーブル SET 項目1 = 0.0312345678, 項目2 = NULL, 項目3 = 2.5, 項目7 = 0.00123456789, "
                   "項目9 = NULL, 項目10 = -0.25");
    work().execute("UPDATE 河川構造物テーブル SET 項目１ = 2.5, 項目２ = 項目２ + 0.000123456789, 項目３ = NULL");
    work().execute("UPDATE [その他/痕跡水位テーブル] SET 左岸痕跡水位 = 2.5, 右岸痕跡水位 = NULL");
    work().execute("UPDATE [その他/観測水位・ハイドロテーブル] SET ピーク水位 = 2.5, インターバル = NULL");
    // One screen with the column its box writes. `where` has a single placeholder, filled with
    // what `save` returns; a Null from `save` means the form refused.
    struct Screen {
        const char* form;
        const char* table;
        const char* column; // holds 2.5 before its box is typed 3.25
        const char* where;
        std::function<jet::Value()> save; // the record saved: the value `where` takes
    };
    const Screen screens[] = {
        {"河床材料", "河床材料テーブル", "密度", "レコード情報 = ?",
         [this] {
             // The box is set through the form's own constant for the density. The id goes back to
             // the loop as the key of the saved row.
             Form18Rules f(shell->state, databases());
             f.Fm18_Read(kMainRiver, "8.0");
             opened();
             f.material[std::size_t(Form18Rules::kDensityBox)] = "3.25";
             f.Changed();
             return f.Close() ? jet::Value(f.glngKasyoRecInfo) : jet::Value();
         }},
        {"植生", "植生テーブル", "植生高さ", "レコード情報 = ?",
         [this] {
             Form19Rules f(shell->state, databases());
             f.Fm19_Read(kMainRiver, "4.0");
             opened();
             f.dimensions[2] = "3.25";
             f.Changed();
             return f.Close() ? jet::Value(f.mlngSyokuRecInfo) : jet::Value();
         }},
        {"係数設定", "係数テーブル", "項目3", "rowid = ?",
         [this] {
             // This table is addressed by rowid, not by a record id, so the lowest rowid is
             // returned as the key. Typed index 2 is the column 項目3.
             const auto shown = cond::Form29Rules::Read(work());
             opened();
             auto typed = *shown;
             typed[2] = "3.25";
             return cond::Form29Rules::Ok(work(), typed, *shown) ? work().scalar("SELECT MIN(rowid) FROM 係数テーブル")
                                                                 : jet::Value();
         }},
        {"堰", "河川構造物テーブル", "項目１", "レコード情報 = ?",
         [this] {
             const auto p = pick(Weir().listKind);
             // Where no section stands, so that no bed holds the crest above 2.5 m.
             work().execute("UPDATE 河川マスターテーブル SET 距離標 = 8.25 WHERE 情報管理フラグ = 6 AND レコード情報 = ?",
                            {listState.ListRecInfo[std::size_t(Weir().listKind)]});
             // Read by the new distance, because the record was moved just above. The snapshot is
             // taken after the move, so the changed mark belongs to the expected state and is not
             // taken for something the save wrote.
             StructureEditorRules e(Weir(), shell->state, listState, databases());
             EXPECT_EQ(e.Read(p.river, 8.25), 0);
             opened();
             e.entries[1] = "3.25";
             e.Changed();
             return e.Close() ? jet::Value(listState.ListRecInfo[std::size_t(Weir().listKind)]) : jet::Value();
         }},
        {"痕跡水位", "[その他/痕跡水位テーブル]", "左岸痕跡水位", "レコード情報 = ?",
         [this] {
             // Entry 0 is 左岸痕跡水位; the other level is Null in the table, and an empty box that was
             // not touched must leave it Null instead of storing 0.
             const auto p = pick(5);
             fdlgKonsekiSuiiRules f(shell->state, listState, databases());
             EXPECT_EQ(f.Fm24_Read(p.river, p.distance), 0);
             opened();
             f.entries[0] = "3.25";
             f.Changed();
             return f.Close() ? jet::Value(listState.ListRecInfo[5]) : jet::Value();
         }},
        {"観測水位", "[その他/観測水位・ハイドロテーブル]", "ピーク水位", "レコード情報 = ?",
         [this] {
             const auto p = pick(6);
             fdlgKansokuSuiiRules f(shell->state, listState, databases());
             EXPECT_EQ(f.Fm25_Read(p.river, p.distance), 0);
             opened();
             f.entries[1] = "3.25";
             f.Changed();
             return f.Close() ? jet::Value(listState.ListRecInfo[6]) : jet::Value();
         }},
    };
    // Proves the single write by undoing it. After the save the column must read 3.25; it is then
    // set back to 2.5 by SQL, and the database must equal the snapshot. A second value written by
    // the form, even a Null turned into 0, would remain as a difference.
    for (const Screen& screen : screens) {
        msg::ScriptedMessages boxes;
        const jet::Value record = screen.save();
        // Stops here when the save failed, because the statements below need the record's key.
        ASSERT_FALSE(record.isNull()) << screen.form << " " << (boxes.prompts().empty() ? "" : boxes.prompts().back());
        const std::string column = std::string(screen.column) + " FROM " + screen.table + " WHERE " + screen.where;
        EXPECT_EQ(work().scalar("SELECT " + column, {record}).toSingle(), 3.25f) << screen.form;
        // Also puts the database back for the next screen, which takes its own snapshot after its
        // read.
        work().execute(std::string("UPDATE ") + screen.table + " SET " + screen.column + " = 2.5 WHERE " + screen.where,
                       {record});
        EXPECT_EQ(stored(), before) << screen.form;
    }
}

// A number typed with thousands separators is stored as the engineer means it.
TEST_F(StoredValuesTest, ThousandsSeparatorsAreReadAsTyped)
{
    msg::ScriptedMessages boxes;
    cond::CondDistributionRules f(*shell, false);
    ASSERT_TRUE(f.Read(kMainRiver));
    // A comma before a group of three digits is a separator, so "1,500" is 1500. In "1,5" it is
    // not, and the text is refused instead of being read as 15 or 1.5.
    ASSERT_TRUE(f.Set(0, {"0", "6", "1,500", "9.85"})) << boxes.last().prompt;
    EXPECT_EQ(f.Rows().at(0).discharge.toDouble(), 1500);
    EXPECT_FALSE(f.Set(0, {"0", "6", "1,5", "9.85"}));
    EXPECT_EQ(boxes.last().prompt, "入力値が数値ではありません。\r\n\r\n項目：流量");
    // The refused entry must leave the row with the value accepted before it.
    EXPECT_EQ(f.Rows().at(0).discharge.toDouble(), 1500);
    Form18Rules material(shell->state, databases());
    material.Fm18_Read(kMainRiver, "8.0");
    // Box 9 is d100, the last of the graded sizes, so raising it to 1200 cannot make a coarser
    // size fall below it.
    material.material[9] = "1,200";
    material.position = "1,250";
    material.Changed();
    ASSERT_TRUE(material.Close()) << boxes.last().prompt;
    const auto row = work().openRecordset("SELECT [粒径加積(d100)], 採取位置 FROM 河床材料テーブル WHERE レコード情報 = ?",
                                          jet::RecordsetType::Snapshot, {material.glngKasyoRecInfo});
    EXPECT_EQ(row.field(0).toSingle(), 1200.f);
    // The sign depends on the bank the record was read with, which this test does not set, so only
    // the distance from the pile is compared.
    EXPECT_EQ(std::fabs(row.field(1).toSingle()), 1250.f);
}

// The forms still store what their fields allow.
TEST_F(StoredValuesTest, ValuesInRangeAreStored)
{
    msg::ScriptedMessages boxes;
    // The counterpart of the refusals: 0.001 still survives three decimals, and an interval of
    // exactly 0 is allowed although 0.0004, which would become 0, is not.
    EXPECT_TRUE(savePanel(SectionKind::Planned, 7, "0.001"));
    EXPECT_TRUE(savePanel(SectionKind::Present, -1, "0"));
    const auto p = pick(Weir().listKind);
    StructureEditorRules e(Weir(), shell->state, listState, databases());
    ASSERT_EQ(e.Read(p.river, p.distance), 0);
    e.distance = "10.5"; // the main river's last section
    e.Changed();
    EXPECT_TRUE(e.Close()) << boxes.last().prompt;
    // A tributary's range is its own.
    Form19Rules f(shell->state, databases());
    // The form is read on the tributary, then given a full set of boxes for a new patch. At 3.5 km
    // the patch would fit the main river, which runs to 10.5, but not this one, which ends at 3.
    f.Fm19_Read(kTributary, "1.0");
    f.river = kTributary;
    f.distance = "3.5";
    f.position = "5";
    f.dimensions = {"5", "5", "2", "1"};
    EXPECT_FALSE(f.New());
    // The refusal names the range the river allows.
    EXPECT_EQ(boxes.last().prompt, "距離 数値有効範囲エラー\r\n\r\n入力できる範囲：0 ～ 3 (km)");
    // Only the distance is corrected, on the same form. The other boxes must have kept their text
    // through the refusal for the second attempt to succeed.
    f.distance = "2.5";
    EXPECT_TRUE(f.New()) << boxes.last().prompt;
}

// One quantity, one range: every box, grid cell and dialog of the main program that takes a
// quantity refuses and accepts the same values, those of the quantity's definition (the
// data program's editors and imports are held to the same table in its own tests).
TEST_F(StoredValuesTest, EveryScreenOfAQuantityTakesItsOneRange)
{
    using Takes = std::function<bool(const std::string&)>;
    struct Screen {
        const char* name;
        Takes takes;
    };
    // Ties a quantity to the screens that take it. The functions get a text and return whether the
    // screen accepted it, whatever kind of form is behind them.
    struct Quantity {
        const quantities::Quantity& quantity;
        std::vector<Screen> screens;
    };
    // Builds a new editor for each value tried, so a refused text in the panel cannot spoil the
    // next one. It is handed out by pointer, and the grid and the dialog below refer to it, so it
    // has to stay alive while they are used.
    const auto editor = [this](SectionKind kind) {
        auto e = std::make_unique<sections::SectionEditor>(kind, sectionsState, shell->state, sectionDatabases());
        e->Read(kMainRiver, "5.0", sections::ReadFlag::Fresh);
        EXPECT_GT(e->Section().recordId, 0);
        return e;
    };
    // Three of the four entry texts are fixed at acceptable values and one is the value tried, so
    // the answer of Check() depends on that one. This and the two functions below vary the
    // roughness, the height and the distance in turn.
    const Takes grid = [&](const std::string& v) {
        auto e = editor(SectionKind::Present);
        sections::CoordinateGrid g(*e, [this]() -> jet::Database& { return index(); });
        g.comboText = "0不明", g.distanceText = "1", g.heightText = "2", g.roughnessText = v;
        return g.Check();
    };
    const Takes gridHeight = [&](const std::string& v) {
        auto e = editor(SectionKind::Present);
        sections::CoordinateGrid g(*e, [this]() -> jet::Database& { return index(); });
        g.comboText = "0不明", g.distanceText = "1", g.heightText = v, g.roughnessText = "0.03";
        return g.Check();
    };
    const Takes gridDistance = [&](const std::string& v) {
        auto e = editor(SectionKind::Present);
        sections::CoordinateGrid g(*e, [this]() -> jet::Database& { return index(); });
        g.comboText = "0不明", g.distanceText = v, g.heightText = "2", g.roughnessText = "0.03";
        return g.Check();
    };
    // Goes through the gesture that opens the dialog, in its order: start the mode, press, and let
    // the timer run out exactly on a point of the section. Only when that answers Open is there a
    // point for Ok() to give the roughness to.
    const Takes roughnessDialog = [&](const std::string& v) {
        auto e = editor(SectionKind::Present);
        sections::RoughnessEdit edit(*e);
        surface::DisplayList list;
        edit.Start(list);
        const auto& p = e->Section().points.at(2);
        EXPECT_TRUE(edit.Press());
        EXPECT_EQ(edit.TimerElapsed(p.x, p.y, list), sections::RoughnessEdit::Pick::Open);
        return edit.Ok(v, list);
    };
    const Takes batchChange = [this](const std::string& v) {
        sodo::fdlgSodoRules r(work(), index(), kMainRiver, kMainRiver, SectionKind::Present);
        sodo::Input input = r.Initial();
        input.roughness[1] = v;
        // Here 0 means that the input was found valid, so the result is turned into the true the
        // table expects.
        return r.Valid_Input(sodo::Mode::Roughness, input) == 0;
    };
    const auto coefficient = [this](int box) -> Takes {
        return [this, box](const std::string& v) {
            // Read again for each value, because an accepted one is stored. The next attempt must
            // be compared with what the table holds by then, not with its first state.
            const auto shown = *cond::Form29Rules::Read(work());
            auto boxes = shown;
            boxes[std::size_t(box)] = v;
            return cond::Form29Rules::Ok(work(), boxes, shown);
        };
    };
    const Takes observedInterval = [this](const std::string& v) {
        const auto p = pick(6);
        fdlgKansokuSuiiRules f(shell->state, listState, databases());
        EXPECT_EQ(f.Fm25_Read(p.river, p.distance), 0);
        f.entries[3] = v;
        f.Changed();
        return f.Close();
    };
    // Box 0 is the left bank's level and box 1 the right bank's. Both take the same quantity, so
    // one function covers them.
    const auto traceLevel = [this](int box) -> Takes {
        return [this, box](const std::string& v) {
            const auto p = pick(5);
            fdlgKonsekiSuiiRules f(shell->state, listState, databases());
            EXPECT_EQ(f.Fm24_Read(p.river, p.distance), 0);
            f.entries[std::size_t(box)] = v;
            f.Changed();
            return f.Close();
        };
    };
    const auto panelLevel = [&](SectionKind kind, int box) -> Takes {
        // `kind` and `box` are copied because they are parameters of the outer function and gone
        // when the inner one runs. `editor` may be held by reference, as it is a local of the test
        // and outlives the table.
        return [&, kind, box](const std::string& v) {
            auto e = editor(kind);
            e->panel.attributes[std::size_t(box)] = v;
            e->PanelEdited();
            return e->Save() == sections::SaveResult::Saved;
        };
    };
    const auto panelInterval = [&](SectionKind kind) -> Takes {
        return [&, kind](const std::string& v) {
            auto e = editor(kind);
            e->panel.interval = v;
            e->PanelEdited();
            return e->Save() == sections::SaveResult::Saved;
        };
    };
    // A box of the vegetation form, -1 its position.
    const auto patchBox = [this](int box) -> Takes {
        // Here -1 is the position, unlike in the refusal test, where -1 is the distance and -2 the
        // position.
        return [this, box](const std::string& v) {
            Form19Rules f(shell->state, databases());
            f.Fm19_Read(kMainRiver, "4.0");
            (box < 0 ? f.position : f.dimensions[std::size_t(box)]) = v;
            f.Changed();
            return f.Close();
        };
    };
    // A box of a structure form, 1 its first item.
    // The structure stands where no section does (8.25 km), so that its box's range alone
    // decides: a section narrows a height to what it holds.
    const auto structureBox = [this](const StructureKind& kind, int box) -> Takes {
        return [this, &kind, box](const std::string& v) {
            const auto p = pick(kind.listKind);
            // Must follow pick(), which sets the id used here, and precede the read, which looks
            // for the structure at 8.25. Later attempts on the same record set the same distance
            // again, which changes nothing.
            work().execute("UPDATE 河川マスターテーブル SET 距離標 = 8.25 WHERE 情報管理フラグ = 6 AND レコード情報 = ?",
                           {listState.ListRecInfo[std::size_t(kind.listKind)]});
            StructureEditorRules e(kind, shell->state, listState, databases());
            EXPECT_EQ(e.Read(p.river, 8.25), 0);
            e.entries[std::size_t(box)] = v;
            e.Changed();
            return e.Close();
        };
    };
    const Takes samplePosition = [this](const std::string& v) {
        Form18Rules f(shell->state, databases());
        f.Fm18_Read(kMainRiver, "8.0");
        f.position = v;
        f.Changed();
        return f.Close();
    };
    const Takes observedPeak = [this](const std::string& v) {
        const auto p = pick(6);
        fdlgKansokuSuiiRules f(shell->state, listState, databases());
        EXPECT_EQ(f.Fm25_Read(p.river, p.distance), 0);
        f.entries[1] = v;
        f.Changed();
        return f.Close();
    };
    // Used below for boxes 10 to 12 only. The graded sizes before them are also compared with one
    // another, so their own range would not be the only thing that decides.
    const auto sample = [this](int box) -> Takes {
        return [this, box](const std::string& v) {
            Form18Rules f(shell->state, databases());
            f.Fm18_Read(kMainRiver, "8.0");
            f.material[std::size_t(box)] = v;
            f.Changed();
            return f.Close();
        };
    };
    const Takes discharge = [this](const std::string& v) {
        cond::CondDistributionRules f(*shell, false);
        EXPECT_TRUE(f.Read(kMainRiver));
        return f.Set(0, {"0", "6", v, "9.85"});
    };
    // The box is named by a pointer to the member string, so one function serves the three width
    // boxes of the junction. `f.*box` picks the string on the form just read.
    const auto junctionWidth = [this](std::string cond::CondDistributionRules::*box) -> Takes {
        return [this, box](const std::string& v) {
            cond::CondDistributionRules f(*shell, true);
            EXPECT_TRUE(f.Read(kTributary));
            f.*box = v;
            return f.Ok();
        };
    };
    const Takes distributionLevel = [this](const std::string& v) {
        cond::CondDistributionRules f(*shell, false);
        EXPECT_TRUE(f.Read(kMainRiver));
        return f.Set(0, {"0", "6", "800", v});
    };
    // One entry for each quantity, with the screens that must agree on it. A box belongs under the
    // quantity its form checks it with; under another one, a probe between the two ranges would
    // fail and name the screen.
    const Quantity table[] = {
        {quantities::Roughness, {{"座標 grid", grid}, {"粗度係数 dialog", roughnessDialog}}},
        {quantities::ZoneRoughness, {{"一括変更", batchChange}}},
        {quantities::CrossPosition, {{"座標 grid 距離", gridDistance}}},
        {quantities::TreeTopRoughness, {{"係数設定 水没樹木群の上面", coefficient(0)}}},
        {quantities::MixingCoefficient,
         {{"係数設定 急拡", coefficient(1)}, {"係数設定 b/B<0.6", coefficient(2)}, {"係数設定 0.6≦b/B<0.8", coefficient(3)},
          {"係数設定 0.8≦b/B", coefficient(4)}, {"係数設定 堤防に接する f", coefficient(5)},
          {"係数設定 流れに挟まれる f", coefficient(6)}, {"係数設定 樹木群境界", coefficient(7)}}},
        {quantities::ReductionRate,
         {{"係数設定 割引率", coefficient(8)}, {"係数設定 割引率 水没", coefficient(9)}}},
        {quantities::Interval, {{"観測水位 インターバル", observedInterval}}},
        {quantities::GrainSize, {{"河床材料 平均粒径", sample(10)}, {"河床材料 代表粒径", sample(11)}}},
        {quantities::Density, {{"河床材料 密度", sample(12)}}},
        {quantities::Discharge, {{"河川条件 流量", discharge}}},
        {quantities::Size, {{"植生 幅", patchBox(0)}, {"植生 長さ", patchBox(1)}}},
        {quantities::TreeHeight, {{"植生 植生高さ", patchBox(2)}}},
        {quantities::PatchPosition, {{"植生 繁茂範囲", patchBox(-1)}}},
        {quantities::Offset,
         {{"植生 枝下高さ", patchBox(3)},
          {"堰 堰天端幅", structureBox(Weir(), 2)},
          {"橋脚 水路幅", structureBox(Pier(), 2)}, {"橋脚 全水路幅", structureBox(Pier(), 3)},
          {"橋脚 ピア１基の幅", structureBox(Pier(), 4)},
          {"潜水橋 橋脚１基の投影幅", structureBox(SubmergedBridge(), 1)},
          {"潜水橋 橋脚の長さ", structureBox(SubmergedBridge(), 3)},
          {"潜水橋 桁の長さ", structureBox(SubmergedBridge(), 5)},
          {"河川条件 合流前本川水路幅", junctionWidth(&cond::CondDistributionRules::widthMainBefore)},
          {"河川条件 合流前支川水路幅", junctionWidth(&cond::CondDistributionRules::widthTributaryBefore)},
          {"河川条件 合流後本川水路幅", junctionWidth(&cond::CondDistributionRules::widthMainAfter)},
          {"現況断面 現況川幅", panelLevel(SectionKind::Present, 2)},
          {"現況断面 現況低水路幅", panelLevel(SectionKind::Present, 3)},
          {"現況断面 現況左岸高水敷幅", panelLevel(SectionKind::Present, 14)},
          {"現況断面 現況右岸高水敷幅", panelLevel(SectionKind::Present, 15)},
          {"現況断面 現況左岸天端幅", panelLevel(SectionKind::Present, 22)},
          {"現況断面 現況右岸天端幅", panelLevel(SectionKind::Present, 23)},
          {"計画断面 計画幅", panelLevel(SectionKind::Planned, 4)},
          {"計画断面 計画低水路幅", panelLevel(SectionKind::Planned, 5)},
          {"計画断面 計画左岸高水敷幅", panelLevel(SectionKind::Planned, 14)},
          {"計画断面 計画右岸高水敷幅", panelLevel(SectionKind::Planned, 15)},
          {"計画断面 計画左岸天端幅", panelLevel(SectionKind::Planned, 19)},
          {"計画断面 計画右岸天端幅", panelLevel(SectionKind::Planned, 20)}}},
        {quantities::SectionInterval, {{"断面 区間距離", panelInterval(SectionKind::Present)}}},
        {quantities::SamplePosition, {{"河床材料 採取位置", samplePosition}}},
        {quantities::StructureWidth, {{"堰 堰幅", structureBox(Weir(), 3)}, {"落差工 幅", structureBox(DropStructure(), 2)}}},
        {quantities::StructureHeight,
         {{"落差工 段差", structureBox(DropStructure(), 1)}, {"潜水橋 桁の厚さ", structureBox(SubmergedBridge(), 4)}}},
        {quantities::SectionArea,
         {{"現況断面 現況河積", panelLevel(SectionKind::Present, 6)}, {"計画断面 計画川積", panelLevel(SectionKind::Planned, 8)}}},
        {quantities::FlowCapacity, {{"現況断面 現況流下能力", panelLevel(SectionKind::Present, 7)}}},
        {quantities::Velocity, {{"計画断面 平均流速", panelLevel(SectionKind::Planned, 9)}}},
        {quantities::BedSlope,
         {{"現況断面 現況河床勾配", panelLevel(SectionKind::Present, 5)}, {"計画断面 計画河床勾配", panelLevel(SectionKind::Planned, 7)}}},
        {quantities::PileCoordinate,
         {{"計画断面 左岸杭座標(X)", panelLevel(SectionKind::Planned, 16)},
          {"計画断面 右岸杭座標(X)", panelLevel(SectionKind::Planned, 17)},
          {"現況断面 左岸杭座標(X)", panelLevel(SectionKind::Present, 17)},
          {"現況断面 右岸杭座標(X)", panelLevel(SectionKind::Present, 18)}}},
        {quantities::Count, {{"橋脚 ピア本数", structureBox(Pier(), 5)}, {"潜水橋 橋脚基数", structureBox(SubmergedBridge(), 7)}}},
        {quantities::StructureCoefficient,
         {{"堰 上流側勾配", structureBox(Weir(), 4)}, {"堰 下流側勾配", structureBox(Weir(), 5)},
          {"橋脚 抗力係数", structureBox(Pier(), 1)}, {"潜水橋 橋脚の抗力係数", structureBox(SubmergedBridge(), 2)},
          {"潜水橋 桁の抗力係数", structureBox(SubmergedBridge(), 6)}}},
        {quantities::ObservedLevel, {{"観測水位 ピーク水位", observedPeak}}},
        {quantities::Freeboard,
         {{"現況断面 余裕高", panelLevel(SectionKind::Present, 21)}, {"計画断面 余裕高", panelLevel(SectionKind::Planned, 2)}}},
        {quantities::Level,
         {{"座標 grid 高さ", gridHeight}, {"痕跡水位 左岸", traceLevel(0)},
          {"痕跡水位 右岸", traceLevel(1)}, {"現況断面 現況河床高", panelLevel(SectionKind::Present, 4)},
          {"現況断面 左岸堤防天端高", panelLevel(SectionKind::Present, 8)},
          {"現況断面 計画高水位", panelLevel(SectionKind::Present, 20)},
          {"計画断面 計画高水位", panelLevel(SectionKind::Planned, 1)},
          {"計画断面 計画堤防天端高", panelLevel(SectionKind::Planned, 3)},
          {"計画断面 計画右岸高水敷高", panelLevel(SectionKind::Planned, 13)},
          {"現況断面 現況計算水位", panelLevel(SectionKind::Present, 1)},
          {"現況断面 右岸堤防天端高", panelLevel(SectionKind::Present, 9)},
          {"現況断面 左岸堤内地盤高", panelLevel(SectionKind::Present, 10)},
          {"現況断面 右岸堤内地盤高", panelLevel(SectionKind::Present, 11)},
          {"現況断面 現況左岸高水敷高", panelLevel(SectionKind::Present, 12)},
          {"現況断面 現況右岸高水敷高", panelLevel(SectionKind::Present, 13)},
          {"計画断面 計画河床高", panelLevel(SectionKind::Planned, 6)},
          {"計画断面 計画左岸堤内地比高", panelLevel(SectionKind::Planned, 10)},
          {"計画断面 計画右岸堤内地比高", panelLevel(SectionKind::Planned, 11)},
          {"計画断面 計画左岸高水敷高", panelLevel(SectionKind::Planned, 12)}, {"堰 堰天端高", structureBox(Weir(), 1)},
          {"河川条件 水位", distributionLevel}}},
    };
    // The nested table flattened to pairs of screen name and quantity for the check below.
    // `&q.quantity` is the address of the quantity's own definition, since the member is a
    // reference, so it can be compared as an identity.
    std::vector<std::pair<std::string, const quantities::Quantity*>> screens;
    for (const Quantity& q : table)
        for (const Screen& screen : q.screens)
            screens.emplace_back(screen.name, &q.quantity);
    fieldtest::ExpectTheTableNamesItsScreens("Valmora ", screens);
    // A probe is a text together with whether it is to be taken. The definition is asked first and
    // then each screen, so a failure shows whether the range itself or a single form is off.
    // Accepted values are stored and remain for the probes that follow.
    for (const Quantity& q : table)
        for (const auto& [text, taken] : quantitytest::ProbesOf(q.quantity)) {
            EXPECT_EQ(quantities::Accepts(q.quantity, *numbers::Convert(text)), taken) << q.quantity.name << " " << text;
            for (const Screen& screen : q.screens) {
                // New for each attempt, so the list of shown messages belongs to this value alone.
                // The check after it requires a message exactly when the value is refused: a
                // silent refusal fails, and so does a warning on an accepted value.
                msg::ScriptedMessages boxes;
                EXPECT_EQ(screen.takes(text), taken) << screen.name << " " << text;
                EXPECT_EQ(boxes.shown().empty(), taken) << screen.name << " " << text;
            }
        }
}

// A structure's box takes its quantity's range once edited: a height, a width or a count
// stored beyond it, left alone, saves with another box and stays as stored.
TEST_F(StoredValuesTest, AStoredOddValueLeftAloneNeverBlocksASave)
{
    // The column and the box are given separately because their numbers can differ: for the pier,
    // 項目７ is shown in box 5. The retyped value must not equal the odd one, since it would then
    // count as unedited; -2 is used against a stored -1.
    const struct {
        const StructureKind& kind;
        const char* column;
        double odd;
        int box;             // the odd value's box
        const char* retyped; // into it, refused
        int other;           // the box edited
    } cases[] = {
        {Weir(), "項目１", 20000, 1, "10001", 3},         {Weir(), "項目２", -1, 2, "-2", 3},
        {Pier(), "項目３", 200000, 3, "200001", 1},       {Pier(), "項目７", -3, 5, "-4", 4},
        {SubmergedBridge(), "項目５", 200000, 5, "100001", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind.heading) + " " + c.column);
        msg::ScriptedMessages boxes;
        const auto p = pick(c.kind.listKind);
        StructureEditorRules e(c.kind, shell->state, listState, databases());
        // Read twice: first on the record as the fixture has it, then, after the odd value was put
        // in by SQL, once more so that the form shows that value and takes it as the starting
        // point.
        ASSERT_EQ(e.Read(p.river, p.distance), 0);
        const std::int32_t id = listState.ListRecInfo[std::size_t(c.kind.listKind)];
        const std::string odd = std::string("SELECT ") + c.column + " FROM 河川構造物テーブル WHERE レコード情報 = ?";
        work().execute(std::string("UPDATE 河川構造物テーブル SET ") + c.column + " = ? WHERE レコード情報 = ?", {c.odd, id});
        ASSERT_EQ(e.Read(p.river, p.distance), 0);
        e.entries[std::size_t(c.other)] = "7.5";
        e.Changed();
        ASSERT_TRUE(e.Close()) << boxes.last().prompt;
        EXPECT_EQ(work().scalar(odd, {id}).toDouble(), c.odd);
        // The same form goes on after its save, now with the odd value's own box edited. The box
        // is therefore held to its quantity's range, and the refusal must leave the stored odd
        // value as it was.
        e.entries[std::size_t(c.box)] = c.retyped;
        e.Changed();
        EXPECT_FALSE(e.Close());
        EXPECT_EQ(work().scalar(odd, {id}).toDouble(), c.odd);
    }
}

} // namespace
