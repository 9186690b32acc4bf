// The position search on a read reach: lists per kind, ＯＫ's checks and what it opens.
#include "valmora/positionsearch/rules/form7rules.h"

#include "valmora/cases/testing/casestest.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/otherprogram.h"
#include "shared/testing/heldactions.h"

#include <gtest/gtest.h>

#include <chrono>

using casetest::CaseTest;

namespace {

struct RecordingTargets : PositionTargets {
    std::vector<std::string> opened;
    Outcome answer = Outcome::Opened;
    Outcome Open(int kind, const std::string& river, const std::string& distance) override
    {
        opened.push_back(std::to_string(kind) + " " + river + " " + distance);
        return answer;
    }
};

class PositionSearch : public CaseTest {
protected:
    std::unique_ptr<Form7Rules> form;
    void SetUp() override
    {
        CaseTest::SetUp();
        readReach(2010, SectionKind::Present);
        form = std::make_unique<Form7Rules>(state, [this]() -> jet::Database& { return *work; },
                                            [this]() -> jet::Database& { return *index; });
    }
};

} // namespace

TEST_F(PositionSearch, ListsTheDistancesOfTheKindsRecords)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(form->Fm7_Disp(1));
    EXPECT_EQ(form->caption, "現況河道断面");
    // The reach's main river is proposed, not the first river by name.
    ASSERT_LT(fixture::kTributary, fixture::kMainRiver);
    EXPECT_EQ(form->riverItems.front(), fixture::kMainRiver);
    EXPECT_EQ(form->riverText, fixture::kMainRiver);
    EXPECT_EQ(form->distanceItems.back(), "10.5");
    form->riverText = fixture::kMainRiver;
    form->distanceText = "4";
    form->RiverChosen();
    EXPECT_EQ(form->distanceText, "0.0");
    // 2010 present sections every 1.0 km and 10.5 km.
    ASSERT_FALSE(form->distanceItems.empty());
    EXPECT_EQ(form->distanceItems.front(), "0");
    EXPECT_EQ(form->distanceItems.back(), "10.5");
    // The structure list's kinds keep the caption and list nothing.
    ASSERT_TRUE(form->Fm7_Disp(4));
    EXPECT_EQ(form->caption, "現況河道断面");
    EXPECT_TRUE(form->distanceItems.empty());
    EXPECT_EQ(form->DispKind, 4);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PositionSearch, OkChecksItsFieldsThenOpensTheKindAtThePlace)
{
    msg::ScriptedMessages boxes;
    RecordingTargets targets;
    ASSERT_TRUE(form->Fm7_Disp(1));
    struct Case {
        std::string river, distance, message;
    };
    for (const Case& c : {Case{"", "5", "表示河川名が選択されていません。"}, Case{fixture::kMainRiver, "", "表示位置距離が入力されていません。"},
                          Case{fixture::kMainRiver, "5km", "表示位置距離 数値チェックエラー"}}) {
        form->riverText = c.river;
        form->distanceText = c.distance;
        EXPECT_FALSE(form->Ok(targets));
        EXPECT_EQ(boxes.last().prompt, c.message);
    }
    EXPECT_TRUE(targets.opened.empty());
    form->riverText = fixture::kMainRiver;
    form->distanceText = "5.0004"; // typed, not from the list
    state.SectionEditMode = 3;
    EXPECT_TRUE(form->Ok(targets));
    EXPECT_EQ(state.SectionEditMode, -1);
    EXPECT_EQ(targets.opened, (std::vector<std::string>{"1 " + fixture::kMainRiver + " 5.0004"}));
    targets.answer = PositionTargets::Outcome::NotFound;
    EXPECT_FALSE(form->Ok(targets));
    EXPECT_EQ(boxes.last().prompt, "該当データがありません。");
}

TEST_F(PositionSearch, ARefusedReadEndsTheSearchWithItsOneBox)
{
    // A read that waited again would otherwise hang the test for the whole limit.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    for (const std::string& path : {work->path(), index->path()}) {
        msg::ScriptedMessages boxes;
        testsupport::OtherProgram other(testapp::HoldDatabase(path, testapp::kHeldLocks[1]));
        const std::string holder = testapp::HolderNamed(other.pid());
        boxes.cancelWait();
        EXPECT_FALSE(form->Fm7_Disp(1)) << path;
        other.End();
        // The wait, then the box naming the file and its holder; no list read waits again.
        ASSERT_EQ(boxes.shown().size(), 2u) << path;
        EXPECT_TRUE(boxes.shown()[0].isWait);
        const std::string& error = boxes.last().prompt;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(holder), std::string::npos) << error;
    }
}
