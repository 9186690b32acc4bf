/*
 * Drives the insertion rules against small databases holding rivers of two or three planned
 * sections, with message boxes that are recorded instead of shown. The tests that press OK choose
 * a river, fill the boxes and then compare the message with the stored intervals, the preview
 * tables and the done flag. Two rules recur: an interval stays registered when its placement
 * fails, and a failed run leaves no preview section. The input check and App_NoInsertDanmen are
 * also called directly, where a case needs no full run.
 */
#include "valmora/interp/rules/insertdanmen.h"
#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/casefields/casefields.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/testing/fieldtable.h"

#include <sstream>

namespace {

class InsertDanmen : public interptest::InterpDbs {
protected:
    // The form holds references to both, so they are declared before it and destroyed after it.
    std::int16_t mode = 3, done = 0;
    std::unique_ptr<frmInsertDanmenRules> form;
    void SetUp() override
    {
        InterpDbs::SetUp();
        // Sections at 1, 2 and 3 km; a patch from 2.65 down to 2.35 km whose dead water
        // reaches 2.25 km.
        planned(1, "A川", 1.0f, 1000, {0.0f, 1.0f, 0.1f, 1.0f}, 1);
        planned(2, "A川", 2.0f, 1000, {0.0f, 2.0f, 0.1f, 2.0f}, 2);
        planned(3, "A川", 3.0f, 1000, {0.0f, 3.0f, 0.1f, 3.0f}, 3);
        vegetation(10, "A川", 2.65f, 300.0f, 27.4977f);
        // The two sections give B川 its range of 0.1 to 12.3 km. It gets no vegetation here, which
        // the test of a river without stretches relies on.
        planned(4, "B川", 0.1f, 0, {0.0f, 1.0f, 0.1f, 1.0f}, 1);
        planned(5, "B川", 12.3f, 1000, {0.0f, 2.0f, 0.1f, 2.0f}, 2);
        for (const char* river : {"A川", "B川"})
            index->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES (?)", {river});
        form = std::make_unique<frmInsertDanmenRules>(dbs(), *index, SectionKind::Planned, mode, done);
        form->Show2();
    }
    // The river comes first, because choosing it overwrites From and To with its range.
    void choose(const std::string& river, const std::string& from, const std::string& to, const std::string& kyori, int check)
    {
        form->dblstRiver_Click(river);
        form->txtStartKukan = from;
        form->txtEndKukan = to;
        form->txtKyori = kyori;
        form->deadZone = check;
    }
};

TEST_F(InsertDanmen, WorkedExamplePlacesSteppedAndStretchEndSections)
{
    msg::ScriptedMessages boxes;
    EXPECT_EQ(form->Rivers(), (std::vector<std::string>{"A川", "B川"}));
    form->dblstRiver_Click("A川");
    EXPECT_EQ(form->txtStartKukan, "1");
    EXPECT_EQ(form->txtEndKukan, "3");
    choose("A川", "1", "3", "200", 0);
    form->cmdOK_Click();
    EXPECT_EQ(boxes.last().prompt, "断面の挿入が終了しました。");
    EXPECT_EQ(done, -1);
    const auto placed = kms(*work, "マスター未挿入保存テーブル");
    ASSERT_EQ(placed.size(), 4u);
    // Steps of 0.2 km from 1 meet the stretch at 2.4 and 2.6; its ends add 2.35 and 2.65. The dead
    // water's end at 2.25 is missing because the box is not ticked.
    const double expected[] = {2.35, 2.4, 2.6, 2.65};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(placed[i], expected[i], 0.0005);
    EXPECT_EQ(count(*work, "計画未挿入保存テーブル"), 4);
    // Each its own spacing, the metres to the section below: 2.35 split 2.4's.
    std::vector<double> spacings;
    // In metres from the section at 2 km upward: 2.35 − 2 = 350, 2.4 − 2.35 = 50, 2.6 − 2.4 = 200
    // and 2.65 − 2.6 = 50. The step at 2.4 was placed before the stretch's end at 2.35, so its
    // spacing had to shrink from 400 to 50.
    for (auto c = work->openCursor("SELECT 区間距離 FROM マスター未挿入保存テーブル ORDER BY 距離標"); c.next();)
        spacings.push_back(c.value(0).toDouble());
    EXPECT_EQ(spacings, (std::vector<double>{350, 50, 200, 50}));
    // From and To keep what was typed.
    EXPECT_EQ(form->txtStartKukan, "1");
    EXPECT_EQ(form->txtEndKukan, "3");
    ASSERT_EQ(form->grid.size(), 1u);
    EXPECT_EQ(form->grid[0], (std::array<std::string, 4>{"1", "3", "200", "0"}));

    // The interval reaches the cross-section builder's control file.
    std::ostringstream ruvane;
    casefiles::PutDanmenNaisoKukan(*work, ruvane);
    EXPECT_NE(ruvane.str().find("1\r\n"), std::string::npos);
    // Each value is right-aligned in ten columns, the distances with three decimals. This is the
    // width the check of the spacing refers to.
    EXPECT_NE(ruvane.str().find("     1.000     3.000   200.000         0\r\n"), std::string::npos);
}

TEST_F(InsertDanmen, DeadWaterEndOnlyWhenTickedAndEarlierSectionsBlockDuplicates)
{
    msg::ScriptedMessages boxes;
    choose("A川", "1", "2.5", "200", 1);
    form->cmdOK_Click();
    // Only the stretch's ends inside the interval: its top beyond To waits for an interval
    // of its own.
    const auto first = kms(*work, "マスター未挿入保存テーブル");
    // 2.4 is the one step inside the stretch below To; 2.35 is its bottom and 2.25 the dead
    // water's end, now ticked.
    const double firstExpected[] = {2.25, 2.35, 2.4};
    ASSERT_EQ(first.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(first[i], firstExpected[i], 0.0005);
    EXPECT_EQ(form->txtStartKukan, "1");
    EXPECT_EQ(form->txtEndKukan, "2.5");
    // Meets the first interval at 2.5 without overlapping it. The step at 2.6 and the top at 2.65
    // are added, while 2.25 and 2.35 lie below From and are not placed again.
    choose("A川", "2.5", "3", "100", 1);
    form->cmdOK_Click();
    const auto placed = kms(*work, "マスター未挿入保存テーブル");
    const double expected[] = {2.25, 2.35, 2.4, 2.6, 2.65};
    ASSERT_EQ(placed.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(placed[i], expected[i], 0.0005);
    // Five different record numbers for five rows: the second run must not reuse those of the
    // first.
    EXPECT_EQ(work->scalar("SELECT COUNT(DISTINCT レコード情報) FROM マスター未挿入保存テーブル").toLong(), 5);
}

TEST_F(InsertDanmen, InputChecks)
{
    // The boxes as typed, and the one message they must lead to.
    struct Case {
        std::string from, to, kyori;
        std::string message;
    };
    const std::string range = "入力区間が河川の計算範囲を超えています。\r\n\r\n計算範囲：0.1 ～ 12.3";
    const Case cases[] = {
        {"", "12.3", "100", "入力項目が不足しています。"},
        {"a", "12.3", "100", "区間（From）が数値ではありません。"},
        {"0.1", "1x", "100", "区間（To）が数値ではありません。"},
        {"0.1", "12.3", "-1", "内挿距離が不正です。"},
        // The section builder's ten columns would write it as 0, and no case could be saved.
        {"0.1", "12.3", "0.0004", "内挿距離が不正です。"},
        {"2.35", "0.1", "100", "区間入力が不正です。\r\n\r\n区間（From）＞ 区間（To）"},
        {"2.35", "2.35", "100", "区間入力が不正です。\r\n\r\n区間（From）= 区間（To）"},
        {"0.05", "12.3", "100", range},
        {"0.1", "12.31", "100", range},
        // The refusals name what is allowed.
        {"0.1", "0.2", "100", "指定した区間距離で断面を挿入することが出来ません。\r\n\r\n内挿距離は区間の長さ 100 (m) 未満で入力してください。"},
        {"0.1", "0.35", "250", "指定した区間距離で断面を挿入することが出来ません。\r\n\r\n内挿距離は区間の長さ 250 (m) 未満で入力してください。"},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case, so that the count of one below proves that the check
        // stopped at its first fault.
        msg::ScriptedMessages boxes;
        choose("B川", c.from, c.to, c.kyori, 1);
        EXPECT_FALSE(form->App_CheckInputData()) << c.from << " " << c.to;
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().prompt, c.message);
        EXPECT_EQ(boxes.last().title, "エラー");
    }
    msg::ScriptedMessages boxes;
    // A spacing of 0 is valid input too: it registers the interval without placing sections.
    choose("B川", "0.1", "12.3", "0", 1);
    EXPECT_TRUE(form->App_CheckInputData()) << "the range's own ends are inside it";
    choose("B川", "0.1", "12.3", "0.0005", 1);
    EXPECT_TRUE(form->App_CheckInputData()) << "written as 0.001";

    // A vegetation record where a fully inserted section is saved.
    vegetation(20, "B川", 2.35f, 100.0f, 5.0f);
    // Vegetation inside the interval is no bar by itself. The saved section at the same 2.35 km
    // makes the check refuse boxes it accepted just before.
    master(*work, "河川マスター保存テーブル", 30, "B川", 2.35f, 100, 2);
    EXPECT_FALSE(form->App_CheckInputData());
    EXPECT_EQ(boxes.last().prompt, "この区間内には既に断面が挿入されています。\r\n\r\n挿入済みの位置：2.35 (km)");
}

// From and To take the river's range, which lies within the distance's: on a river over every
// distance, the distance's range. What they take is registered, and written for the section
// builder, as itself.
TEST_F(InsertDanmen, FromAndToTakeTheDistancesRange)
{
    fieldtest::ExpectTheTableNamesItsScreens("断面内挿区間 ", {{"設定区間From(km)", &quantities::Distance},
                                                               {"設定区間To(km)", &quantities::Distance}});
    // Two sections at the limits of a distance give the river the widest range, so From and To are
    // held by the distance's own limits.
    planned(8, "D川", -1000.0f, 0, {0.0f, 1.0f, 0.1f, 1.0f}, 1);
    planned(9, "D川", 1000.0f, 1000, {0.0f, 2.0f, 0.1f, 2.0f}, 2);
    const std::string low = "-1000", high = "1000";
    // Each probe pairs a text with whether a distance takes it, and is tried once as From and once
    // as To.
    for (const auto& [text, taken] : quantitytest::ProbesOf(quantities::Distance))
        for (const bool from : {true, false}) {
            SCOPED_TRACE(std::string(from ? "From " : "To ") + text);
            // An interval has a length: one from the river's last distance, or to its first, has none.
            if (text == (from ? high : low))
                continue;
            // The other end lies beyond a typed end past the range, so that the range refuses it.
            const double typed = std::stod(text);
            // For a From of 1001, To becomes 1002. With To left at 1000 the check would stop at
            // From > To and never reach the range.
            const std::string other = from ? (typed > 1000 ? std::to_string(typed + 1) : high)
                                           : (typed < -1000 ? std::to_string(typed - 1) : low);
            // An interval left by the probe before would overlap this one and be refused for that
            // reason instead.
            work->execute("DELETE * FROM 断面内挿区間テーブル");
            msg::ScriptedMessages boxes;
            // The spacing of 0 keeps placement out of it; the river has no vegetation, and a
            // placement would fail.
            choose("D川", from ? text : other, from ? other : text, "0", 1);
            form->cmdOK_Click();
            if (!taken) {
                // A mark its field writes as 0 is named so; any other lies beyond the range.
                const std::string refusal = std::string(text) == "0.0004" ? std::string(from ? "区間（From）" : "区間（To）") +
                                                                   " 数値桁数エラー (0 と書かれます)"
                                                             : "入力区間が河川の計算範囲を超えています。\r\n\r\n計算範囲：-1000 ～ 1000";
                // Comparing the whole list also proves that no second box followed the refusal.
                EXPECT_EQ(boxes.prompts(), std::vector<std::string>{refusal});
                EXPECT_EQ(count(*work, "断面内挿区間テーブル"), 0);
                continue;
            }
            EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"断面の挿入が終了しました。"});
            // Compared as singles, the precision in which the check itself holds From and To.
            EXPECT_EQ(work->scalar(from ? "SELECT 区間始め FROM 断面内挿区間テーブル" : "SELECT 区間終わり FROM 断面内挿区間テーブル")
                          .toSingle(),
                      std::stof(text));
        }
    work->execute("DELETE * FROM 断面内挿区間テーブル");
    msg::ScriptedMessages boxes;
    choose("D川", low, high, "0", 1);
    form->cmdOK_Click();
    std::ostringstream ruvane;
    casefiles::PutDanmenNaisoKukan(*work, ruvane);
    // Even the longest distance, -1000.000 with its sign, leaves one of its ten columns free, so
    // neighbouring values stay apart.
    EXPECT_NE(ruvane.str().find(" -1000.000  1000.000     0.000         1\r\n"), std::string::npos) << ruvane.str();
}

TEST_F(InsertDanmen, IntervalsOverlappingARegisteredOneAreRefusedEnclosingOnesToo)
{
    msg::ScriptedMessages boxes;
    choose("A川", "1.5", "2", "0", 1);
    form->cmdOK_Click();
    EXPECT_EQ(count(*work, "断面内挿区間テーブル"), 1);
    EXPECT_EQ(count(*work, "マスター未挿入保存テーブル"), 0) << "内挿距離 0 registers the interval only";
    EXPECT_EQ(done, -1);

    // Only From lies inside the registered 1.5 to 2; the overlap from 1.8 to 2 is enough for a
    // refusal.
    choose("A川", "1.8", "3", "0", 1);
    form->cmdOK_Click();
    EXPECT_EQ(boxes.last().prompt, "断面がすでに挿入されています。\r\n\r\n登録済みの区間：1.5 ～ 2 (km)");
    EXPECT_EQ(count(*work, "断面内挿区間テーブル"), 1);

    // One that encloses it would insert its sections a second time.
    choose("A川", "1", "3", "0", 1);
    // Neither 1 nor 3 lies inside 1.5 to 2, so a test of the new ends alone would let this one
    // through.
    form->cmdOK_Click();
    EXPECT_EQ(boxes.last().prompt, "断面がすでに挿入されています。\r\n\r\n登録済みの区間：1.5 ～ 2 (km)");
    EXPECT_EQ(count(*work, "断面内挿区間テーブル"), 1);

    // Intervals may meet.
    choose("A川", "2", "3", "0", 1);
    // Starts exactly where the registered one ends, so the shared stretch has no length.
    form->cmdOK_Click();
    EXPECT_EQ(count(*work, "断面内挿区間テーブル"), 2);
}

TEST_F(InsertDanmen, ARiverWithoutVegetationKeepsTheIntervalAndPlacesNothing)
{
    msg::ScriptedMessages boxes;
    choose("B川", "0.1", "12.3", "500", 1);
    // The interval is registered before placement looks for stretches, so its row remains although
    // the run fails and the done flag stays 0.
    form->cmdOK_Click();
    EXPECT_EQ(boxes.last().prompt, "植生距離データが存在しません");
    EXPECT_EQ(count(*work, "断面内挿区間テーブル"), 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(count(*work, "マスター未挿入保存テーブル"), 0);
    // The missing stretches are noticed after the transaction has opened; a depth of 0 shows that
    // the early return closed it.
    EXPECT_EQ(result->transactionDepth(), 0);
}

TEST_F(InsertDanmen, AFailedPlacementLeavesNoPreviewSectionOfTheRun)
{
    msg::ScriptedMessages boxes;
    // The third lasting master row cannot be written.
    work->execute("CREATE TRIGGER full BEFORE INSERT ON マスター未挿入保存テーブル "
                  "WHEN (SELECT COUNT(*) FROM マスター未挿入保存テーブル) >= 2 BEGIN SELECT RAISE(ABORT, 'full'); END");
    // Without the trigger this input places four sections, as in the worked example, so the
    // failure comes with two rows already written. Both have to disappear.
    choose("A川", "1", "3", "200", 0);
    form->cmdOK_Click();
    EXPECT_EQ(count(*work, "マスター未挿入保存テーブル"), 0);
    EXPECT_EQ(count(*work, "計画未挿入保存テーブル"), 0);
    EXPECT_EQ(count(*work, "断面内挿区間テーブル"), 1) << "the interval stays registered";
    EXPECT_EQ(done, 0);
    // The abort arrives as an exception, so the message is the one from App_NoInsertDanmen's
    // handler, not one of place()'s own.
    EXPECT_NE(boxes.last().prompt.find("AutoDanmen App_NoInsertDanmen"), std::string::npos);
}

TEST_F(InsertDanmen, AStepBelowTheResolutionOfTheDistanceStillAdvances)
{
    planned(6, "C川", 1000.0f, 0, {0.0f, 1.0f, 0.1f, 1.0f}, 1);
    planned(7, "C川", 1000.5f, 500, {0.0f, 2.0f, 0.1f, 2.0f}, 2);
    msg::ScriptedMessages boxes;
    form->dblstRiver_Click("C川");
    // App_NoInsertDanmen reads these fields, not the boxes, so they are set by hand.
    form->gstrInsKasen = "C川";
    form->gsngInsStart = 1000.0f;
    form->gsngInsEnd = 1000.5f;
    // Singles near 1000 lie about 0.00006 apart, so adding 0.00002 again and again would stay at
    // 1000 for ever. Multiplied, the second step is 0.00004, which rounds up to the next single.
    form->gsngInsKyori = 0.02f; // 0.00002 km: 1000 + it is 1000 again as a single
    // Without vegetation the run ends before the stepping starts; the call after the patch is
    // added is the one that has to advance.
    EXPECT_FALSE(form->App_NoInsertDanmen(0));
    EXPECT_EQ(boxes.last().prompt, "植生距離データが存在しません");
    vegetation(11, "C川", 1000.3f, 100.0f, 5.0f);
    EXPECT_TRUE(form->App_NoInsertDanmen(0));
    // With the dead water's end unticked, the stretch's own ends give two sections at most, so
    // more than two prove that stepped positions were reached.
    EXPECT_GT(count(*work, "マスター未挿入保存テーブル"), 2);
}

} // namespace
