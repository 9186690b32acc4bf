/*
 * The tests run bulk changes of roughness and height on the points of river cross-sections and
 * read the point table back to see which rows moved. Valid_Input is tried alone: it answers with a
 * code and a message box, which ScriptedMessages catches. ChangeSections is called directly,
 * without that check, and answers with a list whose last entry tells how the whole run ended. The
 * expected values rest on the state read before a run, so the order is read, change, run, compare.
 */
#include "valmora/sodo/rules/sodorules.h"

#include "valmora/calc/document/testing/reachshelltest.h"

namespace {

using fixture::kMainRiver;
using fixture::kTributary;

const std::string kPoints = "現況横断面図座標テーブル";

class SodoTest : public calctest::ReachShellTest {
protected:
    // Only the fourth argument follows the parameter; the third stays the main river. That lets a
    // test name a river the section does not hold and still get a rules object.
    sodo::fdlgSodoRules rules(const std::string& river = kMainRiver)
    {
        return sodo::fdlgSodoRules(work(), index(), kMainRiver, river, SectionKind::Present);
    }
    // Record ids of the river's present sections by distance.
    std::vector<std::pair<float, std::int32_t>> sections(const std::string& river = kMainRiver)
    {
        std::vector<std::pair<float, std::int32_t>> list;
        auto rs = work().openRecordset("SELECT 距離標, レコード情報 FROM 河川マスターテーブル WHERE 情報管理フラグ = 3 "
                                       "AND 支流名 = ? ORDER BY 距離標",
                                       jet::RecordsetType::Snapshot, {river});
        // Distances are narrowed to float here, so the tests compare them with float literals such
        // as 2.5f.
        for (; !rs.isEOF(); rs.MoveNext())
            list.emplace_back(rs.field(0).toSingle(), std::int32_t(rs.field(1).toLong()));
        return list;
    }
    // Values come back in the order of 順序, so index p holds point p + 1. The column name is joined
    // into the SQL because a name cannot be bound as a parameter; the id is bound.
    std::vector<float> column(std::int32_t id, const std::string& name)
    {
        std::vector<float> values;
        auto rs = work().openRecordset("SELECT " + name + " FROM " + kPoints + " WHERE レコード情報 = ? ORDER BY 順序",
                                       jet::RecordsetType::Snapshot, {id});
        for (; !rs.isEOF(); rs.MoveNext())
            values.push_back(rs.field(0).toSingle());
        return values;
    }
    // Takes every column of every row, so a comparison also notices a changed code or a row that
    // came or went, not just the column a mode writes.
    std::vector<std::string> allPoints() { return dump(work(), "SELECT * FROM " + kPoints + " ORDER BY rowid"); }
    // Fields other than the two ends keep the defaults of sodo::Input; nothing is taken from
    // Initial().
    sodo::Input range(const char* from, const char* to)
    {
        sodo::Input input;
        input.from = from;
        input.to = to;
        return input;
    }
};

TEST_F(SodoTest, TheChecksRefuseWithTheirMessages)
{
    auto r = rules();
    // The cases count on these limits: with a lower end of 0, "-0.1" lies just outside, and with
    // an upper end of at least 10, "2" lies inside, so equal ends of "2" can only break the order
    // rule.
    ASSERT_EQ(r.lower, 0.0f);
    ASSERT_GE(r.upper, 10.0f);
    // A case changes a valid input in one respect and names the full text of the box it must
    // raise. Roughness limits are open at both ends: "0.19" passes, "0.2" and "0" do not.
    struct Case {
        sodo::Mode mode;
        std::function<void(sodo::Input&)> change;
        const char* message; // "" passes
    } cases[] = {
        {sodo::Mode::Roughness, [](sodo::Input&) {}, ""},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.from = "x"; }, "区間 が不正です。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.to = i.from = "2"; },
         "区間: 区間 From(km): < 区間 To(km):を満たしていません。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.from = "-0.1"; },
         "距離標最小(km): ≦ 区間 From(km): < 区間 To(km): ≦ 距離標最大(km): を満たしていません。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.to = "99"; },
         "距離標最小(km): ≦ 区間 From(km): < 区間 To(km): ≦ 距離標最大(km): を満たしていません。"},
        // A thousands separator groups ("1,000" is beyond the river), a decimal comma is no number.
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.to = "1,000"; },
         "距離標最小(km): ≦ 区間 From(km): < 区間 To(km): ≦ 距離標最大(km): を満たしていません。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughness[1] = "0,15"; }, "低水路粗度係数 が不正です。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughness[1] = "0.19"; }, ""},
        // A zone has a roughness: 0 is none, and 0.2 itself is beyond the zone's range.
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughness[1] = "0.2"; },
         "低水路粗度係数: 0 < (粗度係数) < 0.2を満たしていません。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughness[0] = "0"; },
         "左岸粗度係数: 0 < (粗度係数) < 0.2を満たしていません。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughness[1] = "0.2001"; },
         "低水路粗度係数: 0 < (粗度係数) < 0.2を満たしていません。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughness[2] = "-0.01"; },
         "右岸粗度係数: 0 < (粗度係数) < 0.2を満たしていません。"},
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughness[2] = ""; }, "右岸粗度係数 が不正です。"},
        // A zone that is not changed still has its value checked.
        {sodo::Mode::Roughness, [](sodo::Input& i) { i.roughnessOn[0] = false, i.roughness[0] = "1"; },
         "左岸粗度係数: 0 < (粗度係数) < 0.2を満たしていません。"},
        {sodo::Mode::Height, [](sodo::Input& i) { i.roughness[0] = "1", i.offset[0] = "-1.5"; }, ""},
        {sodo::Mode::Height, [](sodo::Input& i) { i.offset[1] = "a"; }, "低水路 高さ(m) が不正です。"},
    };
    for (const auto& c : cases) {
        // Each case starts from a new Initial(), so a value spoilt by one case cannot cause the
        // refusal expected of the next.
        sodo::Input input = r.Initial();
        c.change(input);
        msg::ScriptedMessages boxes;
        const int result = r.Valid_Input(c.mode, input);
        // A refusal is -1 with exactly one box; a pass is 0 with none. The count is asserted
        // before last() is used, since last() needs a box to look at.
        if (*c.message) {
            EXPECT_EQ(result, -1) << c.message;
            ASSERT_EQ(boxes.shown().size(), 1u) << c.message;
            EXPECT_EQ(boxes.last().prompt, c.message);
            EXPECT_EQ(boxes.last().title, "警告");
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(boxes.shown().empty());
        }
    }
    // A river outside the calculation section has no limits: the range starts empty rather
    // than at an invented 0, and every run is refused.
    auto outside = rules("無い川");
    EXPECT_EQ(outside.lower, std::nullopt);
    EXPECT_EQ(outside.upper, std::nullopt);
    EXPECT_EQ(outside.Initial().from, "");
    EXPECT_EQ(outside.Initial().to, "");
    // The first pair would satisfy a lower limit of 0 taken alone, the second an upper limit of 0
    // taken alone. Refusing both shows that a missing limit is not treated as 0.
    for (const auto& [from, to] : {std::pair{"0", "1"}, std::pair{"-1", "0"}}) {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(outside.Valid_Input(sodo::Mode::Roughness, range(from, to)), -1) << from;
        EXPECT_EQ(boxes.last().prompt,
                  "距離標最小(km): ≦ 区間 From(km): < 区間 To(km): ≦ 距離標最大(km): を満たしていません。");
    }
}

TEST_F(SodoTest, AHeightOffsetRaisesThePointsFromTheLeftPileToTheOneBeforeTheRightPile)
{
    const auto list = sections();
    std::map<std::int32_t, std::vector<float>> before;
    for (const auto& [km, id] : list)
        before[id] = column(id, "高さ");
    // Whole rows of the tributary are kept, because its sections may have the same distances as
    // the main river's and must not be caught by the range.
    const auto tributaryBefore = dump(work(), "SELECT * FROM " + kPoints + " WHERE レコード情報 IN (SELECT レコード情報 FROM "
                                              "河川マスターテーブル WHERE 支流名 = ?) ORDER BY rowid", {kTributary});
    sodo::Input input = range("0", "10");
    // All three zones get the same offset, so the expected height does not depend on which zone a
    // point falls in.
    input.offset = {"0.5", "0.5", "0.5"};
    auto r = rules();
    std::vector<std::pair<int, int>> progress;
    const auto errors = r.ChangeSections(sodo::Mode::Height, input, [&](int i, int n) { progress.emplace_back(i, n); });
    // A single entry means that no section was reported: the list holds only the closing message.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "終了しました。");
    int changed = 0;
    for (const auto& [km, id] : list) {
        const auto after = column(id, "高さ");
        ASSERT_EQ(after.size(), 8u);
        // The sum is formed in double and rounded back to float before the exact comparison. In a
        // section at 10 km or below, p = 6 (point 7) is raised by 0.5 and p = 7 (point 8) keeps
        // its height.
        for (std::size_t p = 0; p < after.size(); ++p) {
            // Points 1 to 7 lie from the left pile (code 1) to the point before the right pile.
            const float expected = km <= 10.0f && p < 7 ? float(before[id][p] + 0.5) : before[id][p];
            EXPECT_EQ(after[p], expected) << km << " km, point " << p + 1;
        }
        changed += km <= 10.0f;
    }
    // Progress is called once for each section in the range, counting from 0, and the total is
    // already known at the first call.
    EXPECT_EQ(int(progress.size()), changed);
    EXPECT_EQ(progress.front(), std::make_pair(0, changed));
    EXPECT_EQ(dump(work(), "SELECT * FROM " + kPoints + " WHERE レコード情報 IN (SELECT レコード情報 FROM "
                           "河川マスターテーブル WHERE 支流名 = ?) ORDER BY rowid", {kTributary}),
              tributaryBefore);
}

TEST_F(SodoTest, RoughnessGoesOnTheCheckedZonesOfTheSectionsFromFromToToInclusive)
{
    const auto list = sections();
    // A section with codes 1, 2 and 4 only: its low-water channel runs to the right pile.
    std::int32_t partial = 0, duplicated = 0;
    // 2.0 and 2.5 are exact in binary, so comparing floats with == finds these sections reliably.
    for (const auto& [km, id] : list) {
        if (km == 2.0f)
            partial = id;
        if (km == 2.5f)
            duplicated = id;
    }
    ASSERT_TRUE(partial && duplicated);
    // Without code 3 nothing ends the low-water channel before code 4, so its roughness is
    // expected on points 3 to 7 instead of 3 to 5.
    work().execute("UPDATE " + kPoints + " SET 座標コード = 0 WHERE レコード情報 = ? AND 座標コード = 3", {partial});
    // Point 4 becomes a second start of the low-water channel. The zones are then ambiguous, and
    // the section has to be skipped as a whole.
    work().execute("UPDATE " + kPoints + " SET 座標コード = 2 WHERE レコード情報 = ? AND 順序 = 4", {duplicated});
    // Read after the codes were altered but before the run, as this is what the skipped section
    // must still hold.
    const auto duplicatedBefore = column(duplicated, "粗度係数");

    sodo::Input input = range("1.5", "3.5");
    input.roughness = {"0.05", "0.025", "0.06"};
    // The right zone is switched off, so its "0.06" must appear nowhere: points 6 and 7 of a full
    // section stay at 0.035.
    input.roughnessOn = {true, true, false};
    msg::ScriptedMessages boxes;
    const auto errors = rules().ChangeSections(sodo::Mode::Roughness, input);
    // The duplicate at 2.5 km is an entry in the list and does not stop the run; sections beyond
    // it, up to 3.5 km, are still expected to change.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].distance, "2.5");
    EXPECT_EQ(errors[0].message, "座標コードが重複しています。この断面への変更は行なわれませんでした。");
    EXPECT_EQ(errors[1].distance, "");
    EXPECT_EQ(errors[1].message, "終了しました。");
    EXPECT_TRUE(boxes.shown().empty());

    // Point 8 keeps 0.035 in all three lists, since the right pile itself belongs to no zone.
    const std::vector<float> full = {0.05f, 0.05f, 0.025f, 0.025f, 0.025f, 0.035f, 0.035f, 0.035f};
    const std::vector<float> toRightPile = {0.05f, 0.05f, 0.025f, 0.025f, 0.025f, 0.025f, 0.025f, 0.035f};
    const std::vector<float> untouched = {0.035f, 0.035f, 0.03f, 0.03f, 0.03f, 0.035f, 0.035f, 0.035f};
    // Every section of the river is checked, including those outside 1.5 to 3.5 km, so a range
    // applied too widely fails here too. Both ends count as inside.
    for (const auto& [km, id] : list) {
        const auto n = column(id, "粗度係数");
        if (id == duplicated)
            EXPECT_EQ(n, duplicatedBefore);
        else if (id == partial)
            EXPECT_EQ(n, toRightPile);
        else
            EXPECT_EQ(n, km >= 1.5f && km <= 3.5f ? full : untouched) << km;
    }
}

TEST_F(SodoTest, AFailureHalfWayLeavesEverySectionAsItWas)
{
    const auto list = sections();
    // A section from the middle leaves room for others to be written before the failure, which is
    // what makes the undoing worth testing.
    const std::int32_t middle = list[list.size() / 2].second;
    const auto before = allPoints();
    // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves a
    // transaction open. Earlier sections are restored only if ChangeSections rolls back itself.
    // The id is joined into the text because a trigger definition takes no bound parameters.
    work().execute("CREATE TRIGGER fail BEFORE UPDATE ON " + kPoints + " WHEN NEW.レコード情報 = " + std::to_string(middle) +
                   " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    sodo::Input input = range("0", "10");
    input.offset = {"1", "1", "1"};
    // Both modes meet the same trigger. The second pass can use the same snapshot because the
    // first must have restored every row.
    for (sodo::Mode mode : {sodo::Mode::Height, sodo::Mode::Roughness}) {
        msg::ScriptedMessages boxes;
        const auto errors = rules().ChangeSections(mode, input);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().title, "警告");
        EXPECT_NE(boxes.last().prompt.find("injected"), std::string::npos) << boxes.last().prompt;
        // Asserted, because back() on an empty list is undefined.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back().message, "一括変更を取り消しました。");
        EXPECT_EQ(allPoints(), before);
    }
}

TEST_F(SodoTest, ARangeWithoutSectionsOnlyEnds)
{
    // No section lies between 0.1 and 0.4 km. That is no error: the run changes nothing and closes
    // with its usual message.
    const auto errors = rules().ChangeSections(sodo::Mode::Roughness, range("0.1", "0.4"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "終了しました。");
}

} // namespace
