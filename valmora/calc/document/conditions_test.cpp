#include "valmora/calc/document/conditions.h"
#include "valmora/calc/document/testing/reachshelltest.h"

#include "valmora/calc/document/casefiles.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/testing/fieldtable.h"
#include "platform/text/cp932.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/otherprogram.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/scratch.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

using fixture::kMainRiver;
using fixture::kTributary;

class ConditionsTest : public calctest::ReachShellTest {
protected:
    std::vector<std::string> conditionRow(const std::string& river)
    {
        return dump(work(), "SELECT * FROM 支流条件テーブル WHERE 支流河川名 = ?", {river});
    }
    std::vector<std::string> distribution(const std::string& river)
    {
        return dump(work(), "SELECT 区間始点, 区間終点, 流量, 水位 FROM 支流条件流量配分テーブル WHERE 支流名 = ? ORDER BY rowid",
                    {river});
    }
    // The network file a case save writes of the work database as it stands, in its bytes.
    std::string savedData721()
    {
        std::filesystem::create_directories(root / "河道データ" / "data_01");
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(casefiles::CaseFiles(work(), root.string()).Put721(1));
        return testsupport::ReadFile(root / "河道データ" / "data_01" / "Data721.dat");
    }
    // The tributary form opened through the selection form, as a user does.
    void openTributary(cond::CondDistributionRules& form)
    {
        cond::CondSelectRules select(*shell);
        cond::CondState state;
        ASSERT_EQ(select.Fm27_Read(), 0);
        select.Click(1);
        ASSERT_EQ(select.Ok(state), 54111);
        ASSERT_TRUE(form.Read(state.gstrCondRiver));
    }
};

TEST_F(ConditionsTest, TheSelectionListsTheRiversMainRiverFirstInAtLeastTenRows)
{
    cond::CondSelectRules select(*shell);
    ASSERT_EQ(select.Fm27_Read(), 0);
    EXPECT_EQ(select.rivers, (std::vector<std::string>{kMainRiver, kTributary}));
    EXPECT_EQ(select.mainRiver, kMainRiver);
    EXPECT_EQ(select.gridRows, 10);
    EXPECT_EQ(select.selected, 0);
    select.Click(1);
    select.Click(5); // an empty row below the list keeps the choice
    EXPECT_EQ(select.selected, 1);

    for (int i = 0; i < 10; ++i)
        index().execute("INSERT INTO 計算区間測量年度テーブル (支流河川名, 区間始点, 区間終点, 測量年度, ケース番号) "
                        "VALUES (?, 0, 1, 2010, 0)",
                        {"支川" + std::to_string(i)});
    ASSERT_EQ(select.Fm27_Read(), 0);
    EXPECT_EQ(select.rivers.size(), 12u);
    EXPECT_EQ(select.gridRows, 12);

    index().execute("DELETE * FROM 計算区間測量年度テーブル");
    EXPECT_EQ(select.Fm27_Read(), -1);
}

TEST_F(ConditionsTest, OkGivesARiverWithoutARowTheDefaultsAndLeavesAnExistingRowAlone)
{
    // The tributary loses its row; the main river's row carries changed switches.
    work().execute("DELETE * FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary});
    work().execute("UPDATE 支流条件テーブル SET 堰 = 1, 合流角度1 = 45 WHERE 支流河川名 = ?", {kMainRiver});
    const auto mainBefore = conditionRow(kMainRiver);

    cond::CondSelectRules select(*shell);
    cond::CondState state;
    msg::ScriptedMessages boxes;
    ASSERT_EQ(select.Fm27_Read(), 0);
    EXPECT_EQ(select.Ok(state), 54112);
    EXPECT_EQ(state.gstrCondRiver, kMainRiver);
    EXPECT_EQ(conditionRow(kMainRiver), mainBefore);

    select.Click(1);
    EXPECT_EQ(select.Ok(state), 54111);
    EXPECT_EQ(state.gstrCondRiver, kTributary);
    auto rs = work().openRecordset("SELECT * FROM 支流条件テーブル WHERE 支流河川名 = ?", jet::RecordsetType::Snapshot,
                                   {kTributary});
    ASSERT_FALSE(rs.isEOF());
    const std::pair<const char*, double> expected[] = {
        {"区間始点", 0.0}, {"区間終点", 3.0},   {"測量年度", 2010},        {"堰", 0},         {"橋脚", 0},
        {"潜水橋", 0},     {"湾曲", 1},         {"予備1", 1},              {"予備2", 1},      {"水路幅合流後本川", 1},
        {"流量配分数", 1}, {"合流角度1", 0},    {"合流角度2", 0},          {"水路幅合流前本川", 0},
        {"水路幅合流前支川", 0}, {"植生", 1}};
    for (const auto& [column, value] : expected)
        EXPECT_EQ(rs[column].toDouble(), value) << column;
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ConditionsTest, OkOnAListThatWentStaleStopsAndWritesNothing)
{
    work().execute("DELETE * FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary});
    cond::CondSelectRules select(*shell);
    cond::CondState state{"前の河川"};
    ASSERT_EQ(select.Fm27_Read(), 0);
    select.Click(1);
    // Another reach replaced the calculation section meanwhile.
    index().execute("DELETE * FROM 計算区間測量年度テーブル WHERE 支流河川名 = ?", {kTributary});
    msg::ScriptedMessages boxes;
    EXPECT_EQ(select.Ok(state), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_TRUE(conditionRow(kTributary).empty());
    EXPECT_EQ(state.gstrCondRiver, "前の河川");
}

// 河川条件 writes the work and result databases alone: choosing a river, opening its conditions
// and ＯＫ complete with no box while another program writes the master database (an import).
TEST_F(ConditionsTest, TheConditionsDoNotWaitForAProgramWritingTheMasterDatabase)
{
    work().execute("DELETE FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary});
    msg::ScriptedMessages boxes;
    testsupport::OtherProgram other(jet::testing::HoldElsewhere("pellock", shell->gdbMaster->path(), false));
    ASSERT_GT(other.pid(), 0);
    // A wait that nobody cancels ends soon, failing the write.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    cond::CondDistributionRules form(*shell, true);
    openTributary(form);
    form.bend = cond::Switch::Taisyo;
    EXPECT_TRUE(form.Ok());
    other.End();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    EXPECT_EQ(work().scalar("SELECT 湾曲 FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary}).toLong(), 0);
}

TEST_F(ConditionsTest, ReadShowsTheSwitchesJunctionAndConnections)
{
    work().execute("UPDATE 支流条件テーブル SET 堰 = 0, 橋脚 = 1, 潜水橋 = 1, 植生 = NULL, 湾曲 = 0, 合流角度1 = 60 "
                   "WHERE 支流河川名 = ?",
                   {kTributary});
    cond::CondDistributionRules form(*shell, true);
    openTributary(form);
    EXPECT_EQ(form.structure, std::nullopt);
    EXPECT_EQ(form.structureAsStored, "堰のみ対象");
    EXPECT_EQ(form.plant, cond::Switch::Hitaisyo);
    EXPECT_EQ(form.bend, cond::Switch::Taisyo);
    EXPECT_EQ(form.angle1, "60");
    EXPECT_EQ(form.downRiver, kMainRiver);
    EXPECT_EQ(form.downPoint, "6");
    EXPECT_EQ(form.upRiver, "");
    ASSERT_EQ(form.Rows().size(), 1u);
    EXPECT_EQ(form.Rows()[0].discharge.toDouble(), 200.0);
}

TEST_F(ConditionsTest, SetOverwritesTheCurrentRowOrAppendsAndRefusesText)
{
    cond::CondDistributionRules form(*shell, false);
    ASSERT_TRUE(form.Read(kMainRiver));
    ASSERT_EQ(form.Rows().size(), 2u);
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(form.Set(1, {"6", "8", "650", "0"}));
    EXPECT_TRUE(form.Set(-1, {"8", "9.3", "500", "0"}));
    EXPECT_TRUE(form.Set(7, {"9.3", "10", "400", "0"}));
    // The refusal names the box.
    EXPECT_FALSE(form.Set(0, {"", "1", "1", "1"}));
    EXPECT_FALSE(form.Set(0, {"1", "a", "1", "1"}));
    EXPECT_FALSE(form.Set(0, {"1", "2", "1", "x"}));
    // A discharge of 0 gives the engines no flow.
    EXPECT_FALSE(form.Set(0, {"0", "6", "0", "1"}));
    EXPECT_FALSE(form.Set(0, {"0", "6", "-5", "1"}));
    // The case save's ten columns would write them as 0: named so, as every box names it.
    EXPECT_FALSE(form.Set(0, {"0.0004", "6", "5", "1"}));
    EXPECT_FALSE(form.Set(0, {"0", "6", "5", "-0.0004"}));
    const std::string refusal = "入力値が数値ではありません。\r\n\r\n項目：";
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{refusal + "区間始点", refusal + "区間終点", refusal + "水位",
                                                         "流量 数値有効範囲エラー", "流量 数値有効範囲エラー",
                                                         "区間始点 数値桁数エラー (0 と書かれます)",
                                                         "水位 数値桁数エラー (0 と書かれます)"}));
    const auto rows = form.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].discharge.toDouble(), 800.0);
    EXPECT_EQ(rows[1].discharge.toDouble(), 650.0);
    EXPECT_EQ(rows[2].to.toSingle(), 9.3f);
    EXPECT_EQ(rows[3].from.toSingle(), 9.3f);
}

TEST_F(ConditionsTest, ARowLiesOnItsRiverAndOverlapsNoOtherRow)
{
    cond::CondDistributionRules form(*shell, false);
    ASSERT_TRUE(form.Read(kMainRiver)); // 0–6 and 6–10 km on a river reckoned from 0 to 10.5 km
    const std::string offRiver = "区間が河川の計算範囲を超えています。\r\n\r\n計算範囲：0 ～ 10.5";
    struct Case {
        int current;
        const char *from, *to;
        const char* message; // "" is stored
    } cases[] = {
        {-1, "0", "25", offRiver.c_str()},
        {-1, "-5", "0", offRiver.c_str()},
        {1, "6", "10.6", offRiver.c_str()},
        {-1, "8", "9", "区間が他の行と重なっています。\r\n\r\n重なる行：6 ～ 10"},
        {0, "0", "7", "区間が他の行と重なっています。\r\n\r\n重なる行：6 ～ 10"},
        {-1, "10", "6", "区間が他の行と重なっています。\r\n\r\n重なる行：6 ～ 10"},
        // A row may move within its own stretch, and rows meet at a distance.
        {1, "7", "10", ""},
        {-1, "6", "7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        const auto before = form.Rows().size();
        msg::ScriptedMessages boxes;
        EXPECT_EQ(form.Set(c.current, {c.from, c.to, "500", "0"}), !*c.message);
        if (*c.message) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().prompt, c.message);
            EXPECT_EQ(form.Rows().size(), before);
        }
    }
    EXPECT_EQ(form.Rows().size(), 3u);
}

// A row's From and To take the distance's range, refused naming their box, and within it the
// river's own: on a river reckoned over every distance, or one whose range is not known, the
// distance's. What they take is stored, and written to the flow engine, as itself.
TEST(ConditionsTable, TheFieldTableNamesTheConditionBoxes)
{
    fieldtest::ExpectTheTableNamesItsScreens("河川条件 ", {{"流量配分 From(km)", &quantities::Distance},
                                                          {"流量配分 To(km)", &quantities::Distance},
                                                          {"合流角度 Θ1", &quantities::JunctionAngle},
                                                          {"合流角度 Θ2", &quantities::JunctionAngle}});
}

TEST_F(ConditionsTest, FromAndToTakeTheDistancesRange)
{
    const char* const boxNames[] = {"区間始点", "区間終点"};
    for (const char* reach : {"区間始点 = -1000, 区間終点 = 1000", "区間始点 = NULL, 区間終点 = NULL"}) {
        work().execute(std::string("UPDATE 支流条件テーブル SET ") + reach + " WHERE 支流河川名 = ?", {kMainRiver});
        for (const auto& [text, taken] : quantitytest::ProbesOf(quantities::Distance))
            for (const int box : {0, 1}) {
                SCOPED_TRACE(std::string(reach) + ": " + boxNames[box] + " " + text);
                cond::CondDistributionRules form(*shell, false);
                ASSERT_TRUE(form.Read(kMainRiver));
                result().execute("DELETE * FROM 流量水位配分編集テーブル");
                std::array<std::string, 4> boxes = {"-1000", "1000", "800", "9.85"};
                boxes[std::size_t(box)] = text;
                msg::ScriptedMessages shown;
                EXPECT_EQ(form.Set(-1, boxes), taken);
                if (!taken) {
                    // A mark its field writes as 0 or as another is named so, any other as outside the range.
                    const char* const fault = std::string(text) == "0.0004"    ? " 数値桁数エラー (0 と書かれます)"
                                              : std::string(text) == "14.0004" ? " 数値桁数エラー (小数点以下は 3 桁まで)"
                                                                               : " 数値有効範囲エラー";
                    EXPECT_EQ(shown.prompts(), std::vector<std::string>{std::string(boxNames[box]) + fault});
                    EXPECT_TRUE(form.Rows().empty());
                    continue;
                }
                EXPECT_TRUE(shown.shown().empty());
                ASSERT_EQ(form.Rows().size(), 1u);
                EXPECT_EQ((box == 0 ? form.Rows()[0].from : form.Rows()[0].to).toSingle(), std::stof(text));
                ASSERT_TRUE(form.Ok());
                EXPECT_EQ(work().scalar(std::string("SELECT ") + boxNames[box] +
                                            " FROM 支流条件流量配分テーブル WHERE 支流名 = ?",
                                        {kMainRiver})
                              .toSingle(),
                          std::stof(text));
            }
    }
    const std::string text = savedData721();
    EXPECT_NE(text.find(" -1000.000  1000.000   800.000"), std::string::npos) << text;
}

TEST_F(ConditionsTest, TheTributaryChecksStopOkWithTheirMessages)
{
    struct Case {
        const char* field;
        const char* value;
        const char* message; // "" passes
    } cases[] = {
        {"angle1", "90", ""},
        {"angle2", "0", ""},
        {"angle1", "90.5", "本川合流角度 入力チェックエラー"},
        {"angle1", "-1", "本川合流角度 入力チェックエラー"},
        {"angle2", "91", "支川合流角度 入力チェックエラー"},
        // Values the case save's ten columns would write as 0.
        {"angle1", "0.0004", "本川合流角度 入力チェックエラー"},
        {"angle2", "0.0004", "支川合流角度 入力チェックエラー"},
        {"widthMainBefore", "0.0004", "合流前本川水路幅 数値桁数エラー (0 と書かれます)"},
        // One the field writes as another is refused naming the decimals it takes.
        {"widthMainAfter", "0.0005", "合流後本川水路幅 数値桁数エラー (小数点以下は 3 桁まで)"},
        {"widthMainAfter", "0.005", ""},
        {"angle1", "x", "合流角度 数値チェックエラー"},
        {"downPoint", "x", "下流側接続位置 数値チェックエラー"},
        {"widthMainBefore", "x", "合流前本川水路幅 数値チェックエラー"},
        {"widthTributaryBefore", "x", "合流前支川水路幅 数値チェックエラー"},
        {"widthMainAfter", "x", "合流後本川水路幅 数値チェックエラー"},
        {"upPoint", "x", "上流接続位置 数値チェックエラー"},
        {"angle1", "", ""},
    };
    for (const auto& c : cases) {
        cond::CondDistributionRules form(*shell, true);
        ASSERT_TRUE(form.Read(kTributary));
        std::map<std::string, std::string*> boxes = {
            {"angle1", &form.angle1},       {"angle2", &form.angle2},
            {"downPoint", &form.downPoint}, {"upPoint", &form.upPoint},
            {"widthMainBefore", &form.widthMainBefore}, {"widthTributaryBefore", &form.widthTributaryBefore},
            {"widthMainAfter", &form.widthMainAfter}};
        *boxes.at(c.field) = c.value;
        const auto before = conditionRow(kTributary);
        msg::ScriptedMessages shown;
        const bool written = form.Ok();
        if (*c.message) {
            EXPECT_FALSE(written) << c.field << "=" << c.value;
            ASSERT_EQ(shown.shown().size(), 1u);
            EXPECT_EQ(shown.last().prompt, c.message);
            EXPECT_EQ(shown.last().title, std::string(10, ' '));
            EXPECT_EQ(conditionRow(kTributary), before);
        } else {
            EXPECT_TRUE(written) << c.field << "=" << c.value;
            EXPECT_TRUE(shown.shown().empty());
        }
    }
    // The empty box of the last case stored 0.
    EXPECT_EQ(work().scalar("SELECT 合流角度1 FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary}).toDouble(), 0.0);
}

// Each junction angle typed takes the angle's range, and is stored and written to the flow
// engine as itself.
TEST_F(ConditionsTest, TheJunctionAnglesTakeTheirRange)
{
    const std::tuple<std::string cond::CondDistributionRules::*, const char*, const char*> boxes[] = {
        {&cond::CondDistributionRules::angle1, "合流角度1", "本川合流角度 入力チェックエラー"},
        {&cond::CondDistributionRules::angle2, "合流角度2", "支川合流角度 入力チェックエラー"}};
    for (const auto& [text, taken] : quantitytest::ProbesOf(quantities::JunctionAngle))
        for (const auto& [box, column, refusal] : boxes) {
            SCOPED_TRACE(std::string(column) + " " + text);
            cond::CondDistributionRules form(*shell, true);
            ASSERT_TRUE(form.Read(kTributary));
            form.*box = text;
            msg::ScriptedMessages shown;
            EXPECT_EQ(form.Ok(), taken);
            EXPECT_EQ(shown.prompts(), taken ? std::vector<std::string>{} : std::vector<std::string>{refusal});
            if (taken) {
                EXPECT_EQ(work().scalar(std::string("SELECT ") + column + " FROM 支流条件テーブル WHERE 支流河川名 = ?",
                                        {kTributary})
                              .toSingle(),
                          std::stof(text));
            }
        }
    EXPECT_NE(savedData721().find(cp932::fromUtf8(cp932::padRight(kTributary, 19)) + "    90.000    90.000"), std::string::npos);
}

// A junction value no box would take, stored by an import or an older version, or a Null,
// never blocks an OK that changes another box, and stays as stored; typed, it is refused.
TEST_F(ConditionsTest, AStoredJunctionValueLeftAloneNeverBlocksOkAndStays)
{
    struct Case {
        const char* column;
        const char* stored; // SQL
        const char* field;  // the box typed into to show it is still checked
        const char* typed;
        const char* message;
    } cases[] = {
        {"合流角度1", "95", "angle1", "96", "本川合流角度 入力チェックエラー"},
        {"合流角度2", "-5", "angle2", "-6", "支川合流角度 入力チェックエラー"},
        {"水路幅合流前本川", "-1", "widthMainBefore", "-1.5", "合流前本川水路幅 数値有効範囲エラー"},
        {"水路幅合流後本川", "NULL", "widthMainAfter", "-2", "合流後本川水路幅 数値有効範囲エラー"},
    };
    for (const Case& c : cases) {
        work().execute(std::string("UPDATE 支流条件テーブル SET ") + c.column + " = " + c.stored + " WHERE 支流河川名 = ?",
                       {kTributary});
        const auto stored = [&] {
            return work().scalar(std::string("SELECT ") + c.column + " FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary});
        };
        const jet::Value before = stored();
        cond::CondDistributionRules form(*shell, true);
        ASSERT_TRUE(form.Read(kTributary));
        form.widthTributaryBefore = "12.5";
        msg::ScriptedMessages shown;
        EXPECT_TRUE(form.Ok()) << c.column << " " << (shown.shown().empty() ? "" : shown.last().prompt);
        EXPECT_EQ(stored().isNull(), before.isNull()) << c.column;
        EXPECT_EQ(stored().toDouble(), before.toDouble()) << c.column;
        EXPECT_EQ(work().scalar("SELECT 水路幅合流前支川 FROM 支流条件テーブル WHERE 支流河川名 = ?", {kTributary}).toDouble(), 12.5);

        ASSERT_TRUE(form.Read(kTributary));
        std::map<std::string, std::string*> boxes = {{"angle1", &form.angle1},
                                                     {"angle2", &form.angle2},
                                                     {"widthMainBefore", &form.widthMainBefore},
                                                     {"widthMainAfter", &form.widthMainAfter}};
        *boxes.at(c.field) = c.typed;
        EXPECT_FALSE(form.Ok()) << c.column;
        EXPECT_EQ(shown.last().prompt, c.message);
        work().execute(std::string("UPDATE 支流条件テーブル SET ") + c.column + " = 0 WHERE 支流河川名 = ?", {kTributary});
    }
}

TEST_F(ConditionsTest, OkWritesTheSwitchesAndReplacesTheDistributionOfItsOwnRiver)
{
    cond::CondDistributionRules form(*shell, true);
    openTributary(form);
    // The selection form moves on to the main river while this form stays open.
    cond::CondSelectRules select(*shell);
    cond::CondState state;
    ASSERT_EQ(select.Fm27_Read(), 0);
    ASSERT_EQ(select.Ok(state), 54112);
    const auto mainBefore = distribution(kMainRiver);

    form.structure = cond::Switch::Taisyo;
    form.plant = cond::Switch::Hitaisyo;
    form.bend = cond::Switch::Hitaisyo;
    form.angle1 = "30";
    ASSERT_TRUE(form.Set(0, {"0", "1.5", "150", "0"}));
    ASSERT_TRUE(form.Set(-1, {"1.5", "3", "120", "0"}));
    ASSERT_TRUE(form.Ok());
    EXPECT_EQ(distribution(kTributary), (std::vector<std::string>{"0|1.5|150|0|", "1.5|3|120|0|"}));
    EXPECT_EQ(distribution(kMainRiver), mainBefore);
    EXPECT_EQ(dump(work(), "SELECT 堰, 橋脚, 潜水橋, 植生, 湾曲, 合流角度1 FROM 支流条件テーブル WHERE 支流河川名 = ?",
                   {kTributary}),
              (std::vector<std::string>{"0|0|0|1|1|30|"}));
    EXPECT_EQ(form.Rows().size(), 0u);

    // A flow run after the change: the next case save's network file holds the new rows.
    const std::string text = cp932::toUtf8(savedData721());
    EXPECT_NE(text.find("     1.500     3.000   120.000"), std::string::npos) << text;
    EXPECT_EQ(text.find("   200.000"), std::string::npos) << text;
}

// The one 構造物 list stands for three switches the flow engine reads apart. Where they differ
// it shows those taken into account; left so, OK keeps all three as stored; changed to 対象 or
// 非対象, it sets all three.
TEST_F(ConditionsTest, TheStructureSwitchesChangeOnlyWithTheirList)
{
    const auto switches = [this] {
        return dump(work(), "SELECT 堰, 橋脚, 潜水橋, 植生, 湾曲 FROM 支流条件テーブル WHERE 支流河川名 = ?", {kMainRiver});
    };
    using cond::Switch;
    const std::optional<Switch> asStored;
    const struct {
        std::optional<Switch> shown;
        std::string shownText;
        std::optional<Switch> chosen;
        std::vector<std::string> stored;
    } steps[] = {
        {asStored, "堰のみ対象", asStored, {"0|1|1|0|1|"}},     // left alone, with another change stored
        {asStored, "堰のみ対象", Switch::Taisyo, {"0|0|0|0|1|"}}, // 対象 chosen: piers and bridges too
        {Switch::Taisyo, "", Switch::Hitaisyo, {"1|1|1|0|1|"}},
        {Switch::Hitaisyo, "", Switch::Hitaisyo, {"1|1|1|0|1|"}},
        {Switch::Hitaisyo, "", Switch::Taisyo, {"0|0|0|0|1|"}},
    };
    work().execute("UPDATE 支流条件テーブル SET 堰 = 0, 橋脚 = 1, 潜水橋 = 1, 植生 = 0, 湾曲 = 1 WHERE 支流河川名 = ?",
                   {kMainRiver});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stored.front());
        cond::CondDistributionRules form(*shell, false);
        ASSERT_TRUE(form.Read(kMainRiver));
        EXPECT_EQ(form.structure, step.shown);
        EXPECT_EQ(form.structureAsStored, step.shownText);
        ASSERT_TRUE(form.Set(0, {"0", "6", "750", "0"}));
        form.structure = step.chosen;
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(form.Ok());
        EXPECT_EQ(switches(), step.stored);
    }
    // Two of three: both named.
    work().execute("UPDATE 支流条件テーブル SET 堰 = 0, 橋脚 = NULL, 潜水橋 = 0 WHERE 支流河川名 = ?", {kMainRiver});
    {
        cond::CondDistributionRules form(*shell, false);
        ASSERT_TRUE(form.Read(kMainRiver));
        EXPECT_EQ(form.structureAsStored, "堰・潜水橋のみ対象");
    }

    work().execute("UPDATE 支流条件テーブル SET 堰 = 0, 橋脚 = 1, 潜水橋 = 1 WHERE 支流河川名 = ?", {kMainRiver});
    cond::CondDistributionRules form(*shell, false);
    ASSERT_TRUE(form.Read(kMainRiver));
    ASSERT_TRUE(form.Ok());
    // The header line in the file's bytes: the name in 19, two angles in 10 each, then the switches.
    const std::string bytes = savedData721();
    const auto at = bytes.find(cp932::fromUtf8(cp932::padRight(kMainRiver, 19)));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.substr(at + 39, 4), "0111") << "堰, 橋脚, 潜水橋 and 湾曲 as the flow engine reads them";
}

TEST_F(ConditionsTest, OkWithAnEmptyGridDeletesTheRiversRows)
{
    cond::CondDistributionRules form(*shell, false);
    ASSERT_TRUE(form.Read(kMainRiver));
    result().execute("DELETE * FROM 流量水位配分編集テーブル");
    ASSERT_TRUE(form.Ok());
    EXPECT_TRUE(distribution(kMainRiver).empty());
    EXPECT_EQ(distribution(kTributary).size(), 1u);
}

TEST_F(ConditionsTest, AFailureMidwayLeavesTheRiversRowsAndTheGridAsTheyWere)
{
    cond::CondDistributionRules form(*shell, false);
    ASSERT_TRUE(form.Read(kMainRiver));
    ASSERT_TRUE(form.Set(1, {"6", "8", "600", "0"}));
    ASSERT_TRUE(form.Set(-1, {"8", "10", "500", "0"}));
    form.plant = cond::Switch::Taisyo;
    const auto rowBefore = conditionRow(kMainRiver);
    const auto distributionBefore = distribution(kMainRiver);
    // The third row's write fails, after the row and two rows were written.
    work().execute("CREATE TRIGGER fail BEFORE INSERT ON 支流条件流量配分テーブル WHEN NEW.区間始点 >= 8 "
                   "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(form.Ok());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("Fm36 Cmd1"), std::string::npos);
    EXPECT_EQ(conditionRow(kMainRiver), rowBefore);
    EXPECT_EQ(distribution(kMainRiver), distributionBefore);
    EXPECT_EQ(form.Rows().size(), 3u); // the form stays open with its grid

    work().execute("DROP TRIGGER fail");
    EXPECT_TRUE(form.Ok());
    EXPECT_EQ(distribution(kMainRiver).size(), 3u);
}

// ＯＫ over a disk that fails any one of its file calls, before or after the commit point over
// the work and result databases: ＯＫ closes (and no box but the warning that says stored) if
// and only if the work database holds the river's new rows when it is opened again; otherwise
// it keeps the old rows and the form stays open with its grid.
TEST_F(ConditionsTest, OkFailingAtAnyCallSaysStoredOnlyOfWhatTheDatabaseHolds)
{
    const auto onDisk = [&] {
        return dump(*jet::Database::open(work().path()),
                    "SELECT 区間始点, 区間終点, 流量 FROM 支流条件流量配分テーブル WHERE 支流名 = ? ORDER BY rowid", {kMainRiver});
    };
    bool walked = false;
    for (int n = 1; !walked; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        msg::ScriptedMessages boxes;
        cond::CondDistributionRules form(*shell, false);
        ASSERT_TRUE(form.Read(kMainRiver));
        // A discharge of its own each time: stored or not is told by the rows alone.
        ASSERT_TRUE(form.Set(1, {"6", "8", std::to_string(600 + n), "0"}));
        const auto before = onDisk();
        const std::size_t shownBefore = boxes.prompts().size();
        bool ok = false;
        std::string failed;
        {
            jet::testing::FailingFileCall fault(n);
            ok = form.Ok();
            walked = fault.calls() < n;
            failed = fault.failedCall();
        }
        SCOPED_TRACE(failed);
        const std::vector<std::string> all = boxes.prompts();
        const std::vector<std::string> prompts(all.begin() + long(shownBefore), all.end());
        const auto after = onDisk();
        const bool held = after != before;
        EXPECT_EQ(ok, held);
        if (held) {
            EXPECT_NE(std::find(after.begin(), after.end(), "6|8|" + std::to_string(600 + n) + "|"), after.end());
        } else {
            EXPECT_FALSE(prompts.empty()) << "a failure says so";
            EXPECT_FALSE(form.Rows().empty());
        }
        for (const std::string& prompt : prompts)
            EXPECT_TRUE(held || prompt.find("保存されました") == std::string::npos) << prompt;
        if (walked) {
            EXPECT_TRUE(ok && prompts.empty());
        }
    }
}

TEST_F(ConditionsTest, CancelEmptiesTheGridAndWritesNothing)
{
    const auto before = distribution(kMainRiver);
    cond::CondDistributionRules form(*shell, false);
    ASSERT_TRUE(form.Read(kMainRiver));
    ASSERT_TRUE(form.Set(0, {"0", "6", "1", "1"}));
    form.Cancel();
    EXPECT_TRUE(form.Rows().empty());
    EXPECT_EQ(distribution(kMainRiver), before);
    EXPECT_FALSE(form.Read("無い川"));
}

TEST_F(ConditionsTest, CoefficientsGetThisFormsDefaultsInAnEmptyTable)
{
    EXPECT_EQ(work().scalar("SELECT 項目7 FROM 係数テーブル").toSingle(), 0.10f); // seeded by the reach read
    work().execute("DELETE * FROM 係数テーブル");
    const auto shown = cond::Form29Rules::Read(work());
    ASSERT_TRUE(shown);
    const cond::Coefficients defaults = {"0.05", "0.04", "0.17", "0.07", "0.04", "0.03", "0.01", "1.2", "-15", "-30"};
    EXPECT_EQ(*shown, defaults);
    EXPECT_EQ(cond::Form29Rules::Defaults(), defaults);
    EXPECT_EQ(work().scalar("SELECT 項目7 FROM 係数テーブル").toSingle(), 0.01f);

    cond::Coefficients typed = defaults;
    typed[0] = "0.1";
    typed[2] = "0";
    typed[8] = "-20";
    typed[9] = "-100";
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(cond::Form29Rules::Ok(work(), typed, *shown));
    EXPECT_TRUE(boxes.shown().empty());
    const auto again = cond::Form29Rules::Read(work());
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)[0], "0.1");
    EXPECT_EQ((*again)[2], "0");
    EXPECT_EQ((*again)[8], "-20");
    EXPECT_EQ((*again)[9], "-100");
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 係数テーブル").toLong(), 1);
}

// An OK (保存) that has returned stays whatever power cut follows: every state the model of
// crashstates.h allows once it is done holds the new coefficient at the next open.
TEST_F(ConditionsTest, CoefficientsStoredSurviveAPowerCut)
{
    const auto shown = cond::Form29Rules::Read(work());
    ASSERT_TRUE(shown);
    cond::Coefficients typed = *shown;
    typed[0] = "0.1";
    const std::string folder = std::filesystem::path(work().path()).parent_path().string();
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(folder);
        ASSERT_TRUE(cond::Form29Rules::Ok(work(), typed, *shown));
        states = recorded.statesNow();
    }
    const std::string name = std::filesystem::path(work().path()).filename().string();
    testsupport::ScratchDir crash("crash");
    EXPECT_EQ(testsupport::checkEachState(states, crash.path(), "folder", [&](const std::string& copy) {
                  const auto stored = cond::Form29Rules::Read(*jet::Database::open(copy + "/" + name));
                  return stored && (*stored)[0] == "0.1" ? "" : "not stored";
              }),
              "");
}

// An OK whose change the work database kept although the disk failed the flush that makes it
// durable has stored the coefficient: the dialog closes, and its box says what the disk reported.
TEST_F(ConditionsTest, CoefficientsTheDatabaseKeptAreReportedStored)
{
    const auto shown = cond::Form29Rules::Read(work());
    ASSERT_TRUE(shown);
    cond::Coefficients typed = *shown;
    typed[0] = "0.1";
    msg::ScriptedMessages boxes;
    {
        jet::testing::FailingCommitFlush fault(std::filesystem::path(work().path()).filename().string());
        EXPECT_TRUE(cond::Form29Rules::Ok(work(), typed, *shown));
        EXPECT_EQ(fault.failed(), 1);
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "係数を保存しました。\r\nただし、その書き込みでディスクがエラーを報告しました。"
                                   "デバイス I/O エラーです。ディスクが直るまでに電源が切れると、この変更が失われることがあります。");
    EXPECT_EQ((*cond::Form29Rules::Read(*jet::Database::open(work().path())))[0], "0.1");
}

// An OK whose commit the disk cuts short before its commit point (the flush of the work
// database's journal) stores nothing: the dialog stays open with the error box, never the
// saved one, and the database keeps the old coefficient.
TEST_F(ConditionsTest, CoefficientsTheDatabaseDidNotKeepAreNotReportedStored)
{
    const auto shown = cond::Form29Rules::Read(work());
    ASSERT_TRUE(shown);
    cond::Coefficients typed = *shown;
    typed[0] = "0.1";
    msg::ScriptedMessages boxes;
    {
        jet::testing::FailingJournalFlush fault(std::filesystem::path(work().path()).filename().string());
        EXPECT_FALSE(cond::Form29Rules::Ok(work(), typed, *shown));
        EXPECT_EQ(fault.failed(), 1);
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.3000) が発生しました。Fm29 Cmd1\r\n", 0), 0u) << boxes.last().prompt;
    EXPECT_EQ(boxes.last().prompt.find("保存"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ((*cond::Form29Rules::Read(*jet::Database::open(work().path())))[0], (*shown)[0]);
}

// A coefficient the row cannot mean is refused, naming its box, and nothing is written.
TEST_F(ConditionsTest, CoefficientsAreRefusedNamingTheirBox)
{
    const auto stored = [this] {
        std::vector<double> row;
        auto rs = work().openRecordset("SELECT * FROM 係数テーブル", jet::RecordsetType::Snapshot);
        for (int i = 1; i <= 10; ++i)
            row.push_back(rs["項目" + std::to_string(i)].toDouble());
        return row;
    };
    const auto before = stored();
    struct Case {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {1, "1e39", "急拡 境界混合係数 数値チェックエラー"}, // no single holds it
        {1, "abc", "急拡 境界混合係数 数値チェックエラー"},
        {6, "", "樹木群境界 流れに挟まれる f 数値チェックエラー"},
        {2, "0.2xy", "低水路と高水敷境界 b/B<0.6 数値チェックエラー"},
        {4, "-5", "低水路と高水敷境界 0.8≦b/B 数値有効範囲エラー"},
        {0, "0.21", "水没樹木群の上面 粗度係数 数値有効範囲エラー"},
        {8, "15", "割引率 流れに挟まれる 数値有効範囲エラー"}, // the flow engine stops on it
        {9, "-101", "割引率 流れに挟まれ水没 数値有効範囲エラー"},
    };
    for (const Case& c : cases) {
        cond::Coefficients typed = cond::Form29Rules::Defaults();
        typed[std::size_t(c.box)] = c.text;
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(cond::Form29Rules::Ok(work(), typed, cond::Form29Rules::Defaults())) << c.text;
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(stored(), before) << c.text;
    }
}

TEST_F(ConditionsTest, TheTributaryPickerListsTheRiversOfTheMainRiver)
{
    auto names = cond::TributaryList(work(), kMainRiver);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kTributary, kMainRiver}));
    EXPECT_TRUE(cond::TributaryList(work(), "無い川").empty());
}

TEST(SonotaRules, DisplayModeOffersTheTwoWaterLevelListsAndAnOpenListRefuses)
{
    cond::SonotaRules rules;
    rules.Fm16_Init();
    rules.EditMode = false;
    EXPECT_TRUE(rules.Visible(0));
    EXPECT_TRUE(rules.Visible(1));
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(rules.Visible(i));
    rules.Click(3); // hidden: not selectable
    EXPECT_EQ(rules.SelectIdx(), 0);
    EXPECT_FALSE(rules.Ok);

    std::vector<int> opened;
    msg::ScriptedMessages boxes;
    rules.Click(1);
    EXPECT_TRUE(rules.Ok);
    rules.Confirm([](const std::string& form) { return form == "fdlgKansokuSuii"; },
                   [&](int option) { opened.push_back(option); });
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"観測水位画面を閉じてください"}));
    rules.Confirm([](const std::string&) { return false; }, [&](int option) { opened.push_back(option); });
    rules.EditMode = true;
    rules.Click(4);
    rules.Confirm([](const std::string&) { return true; }, [&](int option) { opened.push_back(option); });
    EXPECT_EQ(opened, (std::vector<int>{1, 4}));
}

} // namespace

// A run started while a river's screen holds a discharge set but not stored would compute
// with the stored one: it is refused until the screen's OK stores it or its cancel drops it.
TEST_F(ConditionsTest, ARunIsRefusedWhileAScreenHoldsUnsavedConditions)
{
    cond::CondDistributionRules main(*shell, false), tributary(*shell, true);
    ASSERT_TRUE(main.Read(kMainRiver));
    openTributary(tributary);
    EXPECT_EQ(cond::UnsavedRunRefusal({&main, &tributary}, false), "");
    ASSERT_TRUE(main.Set(0, {"0", "6", "1200", "0"}));
    // Both steps the run needs are named in the screen that holds the change: ＯＫ there, then
    // the case's save.
    const auto steps = [](const std::string& screen) {
        return "計算はケースに保存された条件で行われます。\r\n変更を使うときは " + screen +
               " でＯＫ (保存) を押し、ケースを保存 (ファイル › 保存) してから、使わないときは " + screen +
               " でキャンセルしてから実行してください。";
    };
    const std::string screen = "河川条件 (" + std::string(kMainRiver) + ")";
    EXPECT_EQ(cond::UnsavedRunRefusal({&tributary, &main}, true), screen + " に保存されていない変更があります。" + steps(screen));
    ASSERT_TRUE(main.Ok());
    EXPECT_EQ(cond::UnsavedRunRefusal({&main, &tributary}, false), "");
    tributary.MarkUnsaved(); // a switch chosen on the screen
    EXPECT_NE(cond::UnsavedRunRefusal({&main, &tributary}, false), "");
    tributary.Cancel();
    EXPECT_EQ(cond::UnsavedRunRefusal({&main, &tributary}, false), "");
    EXPECT_EQ(cond::UnsavedRunRefusal({&main, &tributary}, true),
              "係数設定 に保存されていない変更があります。" + steps("係数設定"));
}

// Every commit that writes the work database marks the open case changed, whichever screen
// made it: ＯＫ of a river's conditions or of the coefficients does, reading them, a row not
// yet stored and a commit to another database do not. Only the first change is news.
TEST_F(ConditionsTest, StoringConditionsMarksTheOpenCaseChangedAndReadingThemDoesNot)
{
    int signs = 0;
    TrackWorkChanges(*shell, [&] { ++signs; });
    OpenCase& open = shell->state.openCase;
    open.Opened(1, SectionKind::Present);

    cond::CondDistributionRules main(*shell, false);
    ASSERT_TRUE(main.Read(kMainRiver));
    const auto coefficients = cond::Form29Rules::Read(work());
    ASSERT_TRUE(coefficients);
    ASSERT_TRUE(main.Set(0, {"0", "6", "800", "0"}));
    result().execute("DELETE * FROM 河川計算区間テーブル");
    EXPECT_FALSE(open.Changed());
    ASSERT_TRUE(main.Ok());
    EXPECT_TRUE(open.Changed());
    EXPECT_FALSE(open.ChangedBesidesConditions()) << "what a conditions-only save writes";
    ASSERT_TRUE(main.Read(kMainRiver));
    ASSERT_TRUE(main.Set(0, {"0", "6", "900", "0"}));
    ASSERT_TRUE(main.Ok());
    EXPECT_EQ(signs, 1);
    {
        jet::Transaction other(work());
        work().execute("UPDATE 支流条件流量配分テーブル SET 流量 = 901 WHERE 流量 = 900");
        EXPECT_TRUE(other.commit().durable());
    }
    EXPECT_TRUE(open.ChangedBesidesConditions()) << "a commit of another screen";

    open.Opened(1, SectionKind::Present);
    cond::Coefficients typed = *coefficients;
    typed[0] = "0.06";
    ASSERT_TRUE(cond::Form29Rules::Ok(work(), typed, *coefficients));
    EXPECT_TRUE(open.Changed());
    EXPECT_EQ(signs, 2);

    StopTrackingWorkChanges(*shell);
    open.Opened(1, SectionKind::Present);
    ASSERT_TRUE(cond::Form29Rules::Ok(work(), *coefficients, typed));
    EXPECT_FALSE(open.Changed());
}
