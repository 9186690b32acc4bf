#include "valmora/interp/rules/checkview.h"
#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"

#include <gtest/gtest.h>

namespace {

using checkview::CheckView;

// 検川: planned work sections every 50 m from 2.00 to 2.30 km (piles left (0, k), right
// (0.22, k)); a patch at 2.25 km, 100 m from the left pile, 30 m wide, ending at 2.15 km,
// its dead water ending at 2.05 km; one preview section in the not-yet-inserted table.
class CheckViews : public interptest::InterpDbs {
protected:
    std::unique_ptr<CheckView> planned, present;
    std::unique_ptr<checkview::SelectSyokusei> select;
    int insertMode = 3;
    void SetUp() override
    {
        InterpDbs::SetUp();
        for (int i = 0; i <= 6; ++i)
            workSection(i + 1, "検川", 2.0f + 0.05f * float(i), 0, 0.22);
        patch(100, "検川", 2.25f, 2.15f, 2.05f);
        master(*work, "マスター未挿入保存テーブル", 3, "検川", 2.1f, 50, 2);
        index->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES ('A川'), ('検川')");
        const checkview::Databases dbs{[this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *result; }};
        planned = std::make_unique<CheckView>(SectionKind::Planned, dbs);
        present = std::make_unique<CheckView>(SectionKind::Present, dbs);
        select = std::make_unique<checkview::SelectSyokusei>(dbs, [this]() -> jet::Database& { return *index; }, [] { return std::optional(SectionKind::Planned); },
                                                             [this] { return insertMode; });
    }
    void workSection(int id, const std::string& river, float km, double leftX, double rightX)
    {
        master(*result, "河川マスターワークテーブル", id, river, km, 50, 2);
        result->execute("INSERT INTO 計画断面ワークテーブル (レコード情報, [左岸杭座標(X)], [左岸杭座標(Y)], [右岸杭座標(X)], [右岸杭座標(Y)]) "
                        "VALUES (?, ?, ?, ?, ?)",
                        {id, leftX, double(km), rightX, double(km)});
    }
    void patch(int id, const std::string& river, float km, float end, float deadEnd)
    {
        master(*work, "河川マスターテーブル", id, river, km, 0, 5);
        work->execute("INSERT INTO 植生テーブル (レコード情報, 本支流区分, 横断位置, 植生長さ, 植生幅) VALUES (?, 0, 100, 100, 30)", {id});
        result->execute("INSERT INTO 植生距離テーブル VALUES (?, ?, ?, ?, ?)", {river, km, end, deadEnd, id});
    }
};

std::vector<surface::Line> Coloured(const surface::DisplayList& list, surface::Colour colour)
{
    std::vector<surface::Line> out;
    for (const auto& l : list.Of<surface::Line>())
        if (l.pen.colour == colour)
            out.push_back(l);
    return out;
}

} // namespace

TEST_F(CheckViews, ReadsTheStretchAndDrawsThePatchAndItsNarrowingDeadWater)
{
    ASSERT_TRUE(planned->DataRead("検川", "2.25"));
    // From the dead water's end up to the patch: 2.05 … 2.25 km.
    ASSERT_EQ(5u, planned->CheckSectionList.size());
    EXPECT_NEAR(50, planned->CheckSectionList[0].IntervalM, 1e-3);
    EXPECT_EQ(0, planned->CheckSectionList.back().IntervalM);
    // The smaller of the two scales (Y: 8000 / (0.2 · 1.4)), though X has the larger span,
    // so that both axes stay inside.
    EXPECT_NEAR(8000 / 0.28, planned->transform.PlanScale, 1);
    for (const auto& s : planned->CheckSectionList)
        for (const auto& p : {s.PicLeft(), s.PicRight()}) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, CheckView::kPicWidth);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, CheckView::kPicHeight);
        }
    const double r = planned->PlanRatio;
    EXPECT_NEAR(0.05 * 8000 / 0.28 / 50, r, 1e-3);
    ASSERT_EQ(1u, planned->CheckVegetationList.size());
    EXPECT_EQ(4, planned->CheckVegetationList[0].AnchorIndex);

    ASSERT_TRUE(planned->DataDisp());
    EXPECT_EQ("検川", planned->txtRiver);
    EXPECT_EQ("2.25", planned->txtKyori);
    // Sections 50 m apart: every second one labelled.
    std::vector<std::string> labels;
    for (const auto& t : planned->picture.Of<surface::Text>())
        labels.push_back(t.text);
    EXPECT_EQ((std::vector<std::string>{"2.05", "2.15", "2.25"}), labels);
    // No section line runs through a label: the text, a line of its font (points to twips,
    // with the line spacing) tall, stands above its section.
    for (const auto& t : planned->picture.Of<surface::Text>()) {
        const double top = t.at.y, bottom = t.at.y + 1.3 * t.font.size * 20;
        for (const auto& l : Coloured(planned->picture, surface::kBlack))
            if (l.from.y == l.to.y && std::min(l.from.x, l.to.x) < t.at.x + 600 && std::max(l.from.x, l.to.x) > t.at.x) {
                EXPECT_FALSE(top < l.from.y && l.from.y < bottom) << t.text << " crosses the line at y " << l.from.y;
            }
    }
    // The patch from 2.25 down to 2.15 km in green: its two cross lines.
    EXPECT_EQ(2u, Coloured(planned->picture, surface::Rgb(0, 255, 0)).size());
    // The dead water narrows by 50 m · tan 5° a section: 15, 10.64, 6.27 m at 2.05 km.
    const auto red = Coloured(planned->picture, surface::Rgb(255, 0, 0));
    ASSERT_EQ(1u, red.size());
    const double h = 15 - 2 * 50 * 0.0872664600610733;
    EXPECT_NEAR(1000 + (100 - h) * r, red[0].from.x, 0.01);
    EXPECT_NEAR(1000 + (100 + h) * r, red[0].to.x, 0.01);
    const auto polylines = planned->picture.Of<surface::Polyline>();
    ASSERT_EQ(4u, polylines.size());
    EXPECT_EQ(3u, polylines[2].points.size()) << "from the patch's end through 2.10 to 2.05 km";
}

TEST_F(CheckViews, LabelsStandClearOfTheLastOne)
{
    struct Case {
        std::vector<double> kms;
        std::size_t labels;
    } cases[] = {{{1.00, 1.04, 1.08, 1.12}, 2}, {{1.00, 1.06, 1.12}, 3}};
    for (const auto& c : cases) {
        CheckView view(SectionKind::Planned, {});
        for (double km : c.kms) {
            checkview::CheckSection s;
            s.Kyori = km;
            view.CheckSectionList.push_back(s);
        }
        surface::DisplayList out;
        view.DanDraw(out);
        EXPECT_EQ(c.labels, out.Of<surface::Text>().size()) << c.kms.size();
    }
}

TEST_F(CheckViews, StretchesThatCannotBeShown)
{
    {
        // A single section: no view and no message.
        msg::ScriptedMessages boxes;
        workSection(50, "単川", 1.0f, 0, 0.1);
        patch(60, "単川", 1.0f, 0.9f, 0.8f);
        EXPECT_FALSE(planned->DataRead("単川", "1"));
        EXPECT_TRUE(boxes.shown().empty());
    }
    {
        msg::ScriptedMessages boxes;
        workSection(51, "杭川", 1.0f, 0, 0.1);
        workSection(52, "杭川", 1.1f, 0.1, 0.1);
        result->execute("UPDATE 計画断面ワークテーブル SET [右岸杭座標(Y)] = [左岸杭座標(Y)] WHERE レコード情報 = 52");
        patch(61, "杭川", 1.1f, 1.0f, 1.0f);
        EXPECT_FALSE(planned->DataRead("杭川", "1.1"));
        EXPECT_EQ("杭座標データが不正です", boxes.last().prompt);
    }
    {
        // More sections than the view holds: said so.
        msg::ScriptedMessages boxes;
        for (int i = 0; i < 130; ++i)
            workSection(200 + i, "長川", 0.001f * float(i), 0, 0.1);
        patch(70, "長川", 0.129f, 0.05f, 0.0f);
        EXPECT_FALSE(planned->DataRead("長川", "0.129"));
        EXPECT_NE(std::string::npos, boxes.last().prompt.find("129"));
    }
}

TEST_F(CheckViews, SelectionListsInsertedRiversAndOpensTheViewOfTheKind)
{
    EXPECT_EQ((std::vector<std::string>{"A川", "検川"}), select->Rivers());
    {
        msg::ScriptedMessages boxes;
        select->dblstRiver_Click("A川");
        EXPECT_EQ("この河川は断面挿入が行われていません", boxes.last().prompt);
        EXPECT_TRUE(select->lstKyori.empty());
    }
    select->dblstRiver_Click("検川");
    EXPECT_EQ((std::vector<std::string>{"2.25"}), select->lstKyori);
    struct Case {
        const char *river, *kyori, *message;
    } refused[] = {
        {"", "2.25", "河川名が選択されていません。"},
        {"検川", "", "距離標が選択されていません。"},
        {"検川", "3", "植生距離テーブル：植生始まりデータが不正です。"},
    };
    for (const auto& c : refused) {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(nullptr, select->cmdOk_Click(c.river, c.kyori, *planned, *present));
        EXPECT_EQ(c.message, boxes.last().prompt);
    }
    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(planned.get(), select->cmdOk_Click("検川", "2.25", *planned, *present));
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_FALSE(planned->picture.items.empty());
        EXPECT_TRUE(present->picture.items.empty());
    }
    // The only preview section lies outside the stretch; in mode 1 the save table is empty.
    work->execute("UPDATE マスター未挿入保存テーブル SET 距離標 = 2.5");
    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(nullptr, select->cmdOk_Click("検川", "2.25", *planned, *present));
        EXPECT_EQ("この植生には断面が挿入されていません", boxes.last().prompt);
    }
    insertMode = 1;
    {
        msg::ScriptedMessages boxes;
        select->dblstRiver_Click("検川");
        EXPECT_EQ("この河川は断面挿入が行われていません", boxes.last().prompt);
    }
}
