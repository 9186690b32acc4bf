#include "valmora/interp/rules/testing/interptest.h"
#include "valmora/interp/rules/naisotool.h"
#include "platform/msg/testing/msg_script.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const NaisoKind kPlanned{"計画河道断面テーブル", SectionKind::Planned, "内挿断面－計画河道"};

// 試川: planned sections 0.2 km apart from 0.0 to 1.0 km (ids 1 … 6) whose beds rise
// unevenly (10, 11, 12, 14, 18, 20 m), so that a value interpolated between the wrong pair
// shows; the left pile drifts east by 0.01 km a section, the right pile stays 0.1 km east of it.
class NaisoToolTest : public interptest::InterpDbs {
protected:
    std::unique_ptr<NaisoTool> tool;
    std::optional<SectionKind> documentKind = SectionKind::Planned;
    const float beds[6] = {10, 11, 12, 14, 18, 20};
    void SetUp() override
    {
        InterpDbs::SetUp();
        for (int i = 0; i < 6; ++i) {
            const float km = 0.2f * float(i);
            const double x = 0.01 * i;
            planned(i + 1, "試川", km, i == 0 ? 0 : 200, {x, double(km), x + 0.1, double(km)}, beds[i]);
        }
        work->execute("INSERT INTO 射流内挿テーブル SELECT レコード情報, 0, 0, -1 FROM 計画河道断面テーブル");
        tool = std::make_unique<NaisoTool>(NaisoTool::Databases{[this]() -> jet::Database& { return *work; },
                                                                [this]() -> jet::Database& { return *result; }},
                                           [this] { return documentKind; });
    }
    bool create(const std::string& metres, const std::string& direction = "上流")
    {
        tool->offset = metres;
        tool->direction = direction;
        return tool->Command1_Click();
    }
    jet::Value value(const std::string& sql, const std::vector<jet::Value>& params = {}) { return work->scalar(sql, params); }
    double span(int id) { return value("SELECT 区間距離 FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toDouble(); }
    // The record id of the section of 試川 at `km`; Null when there is none.
    jet::Value idAt(float km)
    {
        return value("SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = '試川' AND 距離標 > ? AND 距離標 < ?",
                     {km - 0.0001, km + 0.0001});
    }
    long rows()
    {
        long n = 0;
        for (const char* t : {"河川マスターテーブル", "計画河道断面テーブル", "計画横断面図座標テーブル", "射流内挿テーブル"})
            n += count(*work, t);
        return n;
    }
};

} // namespace

TEST_F(NaisoToolTest, ReadsTheShownSectionWithItsNeighboursAndFitsThePlan)
{
    // 0.0005 km above the shown section: too close to be listed.
    planned(20, "試川", 0.4005f, 0.5f, {0.02, 0.4005, 0.12, 0.4005}, 12);
    vegetation(30, "試川", 0.8f, 300, 20);
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.4"));
    const auto& v = tool->view;
    ASSERT_EQ(6, v.PlanSectionCount());
    EXPECT_EQ(2, v.PlanTargetIndex);
    // "0.4" lies a hair below the stored single 0.4: still the 0.4 km section is shown.
    EXPECT_EQ(3, v.PlanSectionList[2].RecordId);
    EXPECT_EQ(1u, v.PlanVegetationList.size());
    EXPECT_GT(v.PlanRatio, 0);
    // The world-to-picture conversion and its inverse meet.
    EXPECT_NEAR(0.03, tool->NaiXCnvDan(tool->NaiCnvX(0.03)), 1e-12);
    EXPECT_NEAR(0.7, tool->NaiYCnvDan(tool->NaiCnvY(0.7)), 1e-12);
    // Six sections and ten bank lines; the shown one 2 px wide; the patch in green.
    const auto lines = tool->picture.Of<surface::Line>();
    const auto black = std::count_if(lines.begin(), lines.end(), [](const surface::Line& l) { return l.pen.colour == surface::kBlack; });
    EXPECT_EQ(16, black);
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const surface::Line& l) { return l.pen.width == 30; }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const surface::Line& l) { return l.pen.colour == surface::Rgb(0, 255, 0); }));
    EXPECT_EQ("試川", tool->shownRiver);
    EXPECT_EQ("0.4", tool->shownDistance);
    EXPECT_TRUE(tool->picture.Of<surface::Text>().empty()) << "the tool draws no labels";

    // A section alone (nothing within 10.001 km): its own two piles fill the plan, with
    // no division by a zero span.
    planned(40, "孤川", 3.0f, 0, {0.5, 3.0, 0.6, 3.0}, 5);
    ASSERT_TRUE(tool->Open(kPlanned, "孤川", "3"));
    EXPECT_EQ(1, tool->view.PlanSectionCount());
    EXPECT_TRUE(std::isfinite(tool->view.transform.PlanScale));
    EXPECT_GT(tool->view.transform.PlanScale, 0);

    // No section within 1 km below: nothing shown, the lists kept.
    EXPECT_FALSE(tool->Open(kPlanned, "試川", "-2"));
    EXPECT_EQ(1, tool->view.PlanSectionCount());
}

TEST_F(NaisoToolTest, OneHundredMetresUpstreamLiesBetweenTheShownSectionAndItsNeighbour)
{
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.6"));
    ASSERT_TRUE(create("100"));
    // 0.7 km: between 0.6 (bed 14) and 0.8 (bed 18), halfway.
    const jet::Value id = value("SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = '試川' AND 距離標 > 0.6999 AND 距離標 < 0.7001");
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(7, id.toInt());
    auto row = work->openRecordset("SELECT * FROM 計画河道断面テーブル WHERE レコード情報 = 7", jet::RecordsetType::Snapshot);
    ASSERT_FALSE(row.isEOF());
    EXPECT_FLOAT_EQ(16, row["計画河床高"].toSingle());
    EXPECT_FLOAT_EQ(21, row["計画高水位"].toSingle());
    EXPECT_FLOAT_EQ(22, row["計画堤防天端高"].toSingle());
    EXPECT_FLOAT_EQ(100, row["計画幅"].toSingle());
    EXPECT_EQ("S5", row["計画セグメント分類"].toString()) << "copied from the upstream neighbour";
    EXPECT_FLOAT_EQ(0.035f, row["左岸杭座標(X)"].toSingle());
    EXPECT_FLOAT_EQ(0.7f, row["右岸杭座標(Y)"].toSingle());
    EXPECT_TRUE(row["左岸死水域設定"].isNull());
    // The upstream neighbour's points lowered by 2 m onto the interpolated bed.
    std::vector<float> heights;
    for (auto p = work->openRecordset("SELECT 高さ FROM 計画横断面図座標テーブル WHERE レコード情報 = 7 ORDER BY 順序", jet::RecordsetType::Snapshot);
         !p.isEOF(); p.MoveNext())
        heights.push_back(p.field(0).toSingle());
    ASSERT_EQ(4u, heights.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR((i == 0 || i == 3) ? 22 : 16, heights[i], 1e-4);
    // The spacing of 0.8 km split in two parts that add up to the old 200 m.
    EXPECT_NEAR(100, span(7), 1e-3);
    EXPECT_NEAR(100, span(5), 1e-3);
    EXPECT_NEAR(200, span(7) + span(5), 1e-3);
    // An ordinary section for the supercritical-flow interpolation.
    auto syaryu = work->openRecordset("SELECT * FROM 射流内挿テーブル WHERE レコード情報 = 7", jet::RecordsetType::Snapshot);
    ASSERT_FALSE(syaryu.isEOF());
    EXPECT_EQ(0, syaryu["射流内挿断面フラグ"].toInt());
    EXPECT_EQ(0, syaryu["射流内挿済みフラグ"].toInt());
    EXPECT_EQ(-1, syaryu["射流断面元レコード情報"].toInt());
    // The result database's copies carry it; the tool re-read around the same section.
    EXPECT_EQ(1, result->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = 7").toInt());
    EXPECT_EQ(4, result->scalar("SELECT COUNT(*) FROM 計画横断面図座標テーブル WHERE レコード情報 = 7").toInt());
    EXPECT_EQ(7, tool->view.PlanSectionCount());
    EXPECT_EQ(3, tool->view.PlanTargetIndex);
    EXPECT_EQ(-1, tool->gintNaiInsIndex);
    EXPECT_EQ("", tool->offset);
}

TEST_F(NaisoToolTest, DirectionsAndFractions)
{
    struct Case {
        const char* metres;
        const char* direction;
        float km, bed, newSpan, upperSpan;
        int upperId;
    } cases[] = {
        // Downstream: measured from the upstream neighbour (0.4, bed 12) towards 0.2 (bed 11).
        {"150", "下流", 0.25f, 11.25f, 50, 150, 3},
        // A negative distance goes the other way.
        {"-100", "下流", 0.5f, 13, 100, 100, 4},
        // Upward from the shown section to the one just made at 0.5 km (id 8, bed 13).
        {"50", "上流", 0.45f, 12.5f, 50, 50, 8},
    };
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        const double before = span(c.upperId);
        ASSERT_TRUE(create(c.metres, c.direction));
        const jet::Value id = idAt(c.km);
        ASSERT_FALSE(id.isNull());
        EXPECT_FLOAT_EQ(c.bed, value("SELECT 計画河床高 FROM 計画河道断面テーブル WHERE レコード情報 = ?", {id}).toSingle());
        EXPECT_NEAR(c.newSpan, span(id.toInt()), 1e-3);
        EXPECT_NEAR(c.upperSpan, span(c.upperId), 1e-3);
        EXPECT_NEAR(before, span(id.toInt()) + span(c.upperId), 1e-3);
    }
}

// Past the neighbour the section lies between the two listed sections around it: their
// values, their fraction, the upstream one's row and points, and their spacing split.
TEST_F(NaisoToolTest, PastTheNeighbourTheSectionLiesBetweenTheTwoAroundIt)
{
    struct Case {
        const char* metres;
        const char* direction;
        float km, bed, pileX, newSpan, upperSpan;
        int upperId;
    } cases[] = {
        // 0.7 km: past 0.6, between 0.6 (bed 14) and 0.8 (bed 18, id 5), halfway.
        {"300", "上流", 0.7f, 16, 0.035f, 100, 100, 5},
        // 0.15 km: past 0.2, between 0.0 (bed 10) and 0.2 (bed 11, id 2).
        {"250", "下流", 0.15f, 10.75f, 0.0075f, 150, 50, 2},
        // 0.05 km, a negative entry: between 0.0 and the 0.15 km section just made (id 8).
        {"-350", "上流", 0.05f, 10.25f, 0.0025f, 50, 100, 8},
    };
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        const double before = span(c.upperId);
        ASSERT_TRUE(create(c.metres, c.direction));
        const jet::Value id = idAt(c.km);
        ASSERT_FALSE(id.isNull());
        auto row = work->openRecordset("SELECT * FROM 計画河道断面テーブル WHERE レコード情報 = ?", jet::RecordsetType::Snapshot, {id});
        ASSERT_FALSE(row.isEOF());
        EXPECT_FLOAT_EQ(c.bed, row["計画河床高"].toSingle());
        EXPECT_FLOAT_EQ(c.pileX, row["左岸杭座標(X)"].toSingle());
        // The upstream section's points, moved onto the interpolated bed.
        EXPECT_NEAR(c.bed, value("SELECT MIN(高さ) FROM 計画横断面図座標テーブル WHERE レコード情報 = ?", {id}).toDouble(), 1e-4);
        EXPECT_NEAR(c.newSpan, span(id.toInt()), 1e-3);
        EXPECT_NEAR(c.upperSpan, span(c.upperId), 1e-3);
        EXPECT_NEAR(before, span(id.toInt()) + span(c.upperId), 1e-3);
        EXPECT_EQ(3, tool->view.PlanSectionList[std::size_t(tool->view.PlanTargetIndex)].RecordId) << "the shown section stays";
    }
}

// The spacing towards the shown section is the metres typed, as the column stores them, not
// a difference of two single-precision marks.
TEST_F(NaisoToolTest, TheSpacingToTheShownSectionIsTheDistanceTyped)
{
    struct Case {
        const char* metres;
        const char* direction;
        int typedId; // the section whose spacing spans the metres typed
        float typed;
        int restId;
        double rest;
    } cases[] = {
        {"1", "下流", 3, 1, 7, 199},   // 0.399 km (id 7): the shown section's spacing down to it
        {"5", "上流", 8, 5, 4, 195},   // 0.405 km (id 8): its own spacing down to the shown one
        {"0.3", "上流", 9, 0.3f, 8, 4.7}, // 0.4003 km (id 9), below the one just made
    };
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        ASSERT_TRUE(create(c.metres, c.direction));
        EXPECT_EQ(double(c.typed), span(c.typedId));
        EXPECT_NEAR(c.rest, span(c.restId), 1e-5);
    }
}

TEST_F(NaisoToolTest, RefusedEntriesWriteNothing)
{
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.4"));
    struct Case {
        const char* metres;
        const char* direction;
        const char* message;
    } cases[] = {
        {"", "上流", "内挿断面の距離を入力してください。"},
        {"0", "上流", "内挿断面の距離を入力してください。"},
        {"12a", "上流", "内挿断面の距離 数値チェックエラー"},
        {"1000", "上流", "内挿断面を作成できる範囲をはずれています。"},
        {"600", "上流", "内挿断面を作成できる範囲をはずれています。"}, // the last listed section
        {"400", "下流", "内挿断面を作成できる範囲をはずれています。"}, // the first
        {"200", "上流", "既存の断面位置に内挿断面を作成しようとしています。"},
        {"400", "上流", "既存の断面位置に内挿断面を作成しようとしています。"}, // past the neighbour too
    };
    const long before = rows();
    for (const auto& c : cases) {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(create(c.metres, c.direction)) << c.metres;
        ASSERT_EQ(1u, boxes.shown().size()) << c.metres;
        EXPECT_EQ(c.message, boxes.last().prompt) << c.metres;
    }
    // Inside a stretch of supercritical-flow sections.
    work->execute("UPDATE 射流内挿テーブル SET 射流内挿済みフラグ = 1 WHERE レコード情報 = 3");
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(create("150"));
        EXPECT_NE(std::string::npos, boxes.last().prompt.find("射流による内挿断面が設定されています。"));
    }
    // No document loaded.
    documentKind.reset();
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(create("100"));
        EXPECT_EQ("河川データが読み込まれていません。", boxes.last().prompt);
    }
    EXPECT_EQ(before, rows());
}

TEST_F(NaisoToolTest, AMissingOrZeroSpacingIsRefused)
{
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.6"));
    const long before = rows();
    for (const jet::Value& spacing : {jet::Value(), jet::Value(0)}) {
        work->execute("UPDATE 河川マスターテーブル SET 区間距離 = ? WHERE レコード情報 = 5", {spacing});
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(create("100"));
        EXPECT_EQ("区間距離の取得に失敗しました", boxes.last().prompt);
    }
    EXPECT_EQ(before, rows());
}

TEST_F(NaisoToolTest, AFailureMidwayLeavesTheWorkDatabaseAsItWas)
{
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.6"));
    // The last write of the creation fails.
    work->execute("CREATE TRIGGER full BEFORE INSERT ON 射流内挿テーブル BEGIN SELECT RAISE(ABORT, 'full'); END");
    const long before = rows();
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(create("100"));
    EXPECT_NE(std::string::npos, boxes.last().prompt.find("Fm12 Cmd1"));
    EXPECT_EQ(before, rows());
    EXPECT_NEAR(200, span(5), 1e-6);
    EXPECT_EQ(6, tool->view.PlanSectionCount());
}

TEST_F(NaisoToolTest, ValuesThatCannotBeInterpolatedStayEmpty)
{
    // The downstream neighbour has no crown level and no width: the crown stays Null and
    // the width comes from both neighbours' pile distances (100 m).
    work->execute("UPDATE 計画河道断面テーブル SET 計画堤防天端高 = NULL, 計画幅 = 0 WHERE レコード情報 = 4");
    // A not-yet-inserted section took id 50: the new one goes above it.
    master(*work, "マスター未挿入保存テーブル", 50, "試川", 0.3f, 100, 2);
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.6"));
    ASSERT_TRUE(create("100"));
    auto row = work->openRecordset("SELECT * FROM 計画河道断面テーブル WHERE レコード情報 = 51", jet::RecordsetType::Snapshot);
    ASSERT_FALSE(row.isEOF());
    EXPECT_TRUE(row["計画堤防天端高"].isNull());
    EXPECT_NEAR(100, row["計画幅"].toDouble(), 1e-3);
}

TEST_F(NaisoToolTest, AFailedRefreshOfTheScratchCopiesKeepsTheCreatedSectionInThePlan)
{
    ASSERT_TRUE(tool->Open(kPlanned, "試川", "0.6"));
    result->execute("DROP TABLE 計画横断面図座標テーブル");
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(create("100"));
    EXPECT_NE(std::string::npos, boxes.last().prompt.find("Fm12 Cmd1"));
    // The plan knows the new section, so that the same entry is refused next time.
    EXPECT_EQ(7, tool->view.PlanSectionCount());
    EXPECT_FALSE(create("100"));
    EXPECT_EQ("既存の断面位置に内挿断面を作成しようとしています。", boxes.last().prompt);
}
