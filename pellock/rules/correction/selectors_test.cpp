/*
 * Runs the selector rules against a river fixture and reads the refusals from scripted message
 * boxes. Most expectations depend on the edit kind, which the tests set in the shared state just
 * before the call. The lists are tried both with the main river set in every master row and with
 * it missing, when the kanji name table has to supply it.
 */
#include "pellock/rules/correction/selectors.h"

#include "platform/msg/testing/msg_script.h"
#include "pellock/testing/pellockroot.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

namespace {

using pellocktest::PellockRoot;

// Each test gets a newly opened root in which every master row names the main river, as after the
// river settings have been run.
class Selectors : public ::testing::Test {
protected:
    PellockRoot r{true};
    void SetUp() override
    {
        r.open();
        r.state.gdbMaster->execute("UPDATE 河川マスターテーブル SET 本流名 = ?", {fixture::kMainRiver});
    }
};

TEST_F(Selectors, ListsAndTheChecksOfTheThreeForms)
{
    pellock::SelectorRules rules(r.state);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(rules.MainRivers(), std::vector<std::string>{fixture::kMainRiver});
    EXPECT_EQ(rules.Rivers(fixture::kMainRiver), (std::vector<std::string>{fixture::kTributary, fixture::kMainRiver}));
    // A river without records must give an empty list, so the name asked for is not added by
    // itself.
    EXPECT_TRUE(rules.Rivers("赤川").empty());

    const std::string m = fixture::kMainRiver;
    EXPECT_FALSE(rules.CheckDispDataForm2("", m));
    EXPECT_FALSE(rules.CheckDispDataForm2(m, ""));
    EXPECT_TRUE(rules.CheckDispDataForm2(m, m));
    EXPECT_FALSE(rules.CheckDispDataForm(m, m, ""));
    EXPECT_FALSE(rules.CheckDispDataForm(m, m, "1km"));
    EXPECT_TRUE(rules.CheckDispDataForm(m, m, " 1.5 "));
    // The four refusals are compared as one list, which also proves that the two accepted calls
    // between them showed no box.
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"本流河川名が未入力です。", "表示河川名が未入力です。",
                                                         "表示位置距離が未入力です。", "距離の値が数値ではありません"}));

    r.state.gintEditKind = 1;
    // The pairs are distance and year. "20O0" has a letter O in it, and the last two years lie on
    // either side of the accepted range.
    const std::pair<std::pair<std::string, std::string>, const char*> cases[] = {
        {{"1", ""}, "計画年度が未入力です。"},
        {{"1", "2000."}, "計画年度に不正な文字が含まれています"},
        {{"x", "2000"}, "距離の値が数値ではありません"},
        {{"1", "20O0"}, "計画年度の値が数値ではありません"},
        {{"1", "1899"}, "計画年度が有効範囲から外れています"},
        {{"1", "40000"}, "計画年度が有効範囲から外れています"},
    };
    for (const auto& [input, message] : cases) {
        EXPECT_FALSE(rules.CheckDispDataForm3(m, m, input.first, input.second)) << message;
        EXPECT_EQ(boxes.last().prompt, message);
    }
    EXPECT_TRUE(rules.CheckDispDataForm3(m, m, "1", "2050"));
    r.state.gintEditKind = 2;
    // The same kind of refusal now speaks of the survey year, because the word follows the edit
    // kind at the time of the call.
    EXPECT_FALSE(rules.CheckDispDataForm3(m, m, "1", "1899"));
    EXPECT_EQ(boxes.last().prompt, "測量年度が有効範囲から外れています");
}

TEST_F(Selectors, DistanceListRepeatsEqualMarks)
{
    pellock::SelectorRules rules(r.state);
    auto& db = *r.state.gdbMaster;
    // The doubled quote in the SQL stores a river name with one quote in it, and the list must
    // still find that name when it is passed as a parameter.
    for (int id : {901, 902})
        db.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (?, '赤''川', 1.0, 4)", {id});
    db.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (903, '赤''川', 0.1, 4)");
    msg::ScriptedMessages boxes;
    r.state.gintEditKind = 4;
    // The lower mark was inserted last and comes first, and the two equal marks both stay.
    EXPECT_EQ(rules.DistanceList("赤'川"), (std::vector<std::string>{"0.100   ", "1.000   ", "1.000   "}));
    EXPECT_TRUE(rules.DistanceList("黒川").empty());
    EXPECT_EQ(boxes.last().prompt, "データがありません");
}

TEST_F(Selectors, YearCheckListsTheRiversSectionsAndPicksALine)
{
    pellock::SelectorRules rules(r.state);
    msg::ScriptedMessages boxes;
    r.state.gintEditKind = 2;
    auto lines = rules.YearChkLines(fixture::kMainRiver, fixture::kTributary);
    ASSERT_TRUE(lines);
    // Six spaces before 0.000 are the leading space and the padding to ten characters.
    EXPECT_EQ(lines->front(), "      0.000   2004");
    auto picked = pellock::SelectorRules::YearChkPick(lines->at(1));
    EXPECT_EQ(picked.year, "2004");
    EXPECT_EQ(picked.distance, "0.500");
    EXPECT_FALSE(rules.YearChkLines(fixture::kMainRiver, "赤川"));
    EXPECT_EQ(boxes.last().prompt, "現況河道断面データがありません");
    // Kind 4 has no year list, so the refusal comes before any record is looked for.
    r.state.gintEditKind = 4;
    EXPECT_FALSE(rules.YearChkLines(fixture::kMainRiver, fixture::kTributary));
    EXPECT_EQ(boxes.last().prompt, "このデータ種類は存在しません");
}

// A freshly imported root: the imports write no 本流名, and 河川設定 has been run for no
// river yet. The kanji name table names each river's main river; a river it does not know
// stands as its own main river.
TEST_F(Selectors, AFreshlyImportedRootListsItsRiversUnderTheirMainRivers)
{
    auto& master = *r.state.gdbMaster;
    // Takes back what SetUp wrote, so that each river has to be found through the name table.
    master.execute("UPDATE 河川マスターテーブル SET 本流名 = NULL");
    master.execute("DELETE FROM 河川情報テーブル");
    // This river gets no row in the name table and so must appear as its own main river.
    master.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (901, '赤川', 1.0, 4)");
    for (const std::string& river : {fixture::kMainRiver, fixture::kTributary})
        r.state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル (ローマ字, 漢字, 本流名) VALUES (?, ?, ?)",
                                     {"R" + river, river, fixture::kMainRiver});
    pellock::SelectorRules rules(r.state);
    EXPECT_EQ(rules.MainRivers(), (std::vector<std::string>{"赤川", fixture::kMainRiver}));
    EXPECT_EQ(rules.Rivers(fixture::kMainRiver), (std::vector<std::string>{fixture::kTributary, fixture::kMainRiver}));
    EXPECT_EQ(rules.Rivers("赤川"), std::vector<std::string>{"赤川"});

    // Once 河川設定 has named the tributary's main river, the main river is still offered.
    master.execute("UPDATE 河川マスターテーブル SET 本流名 = ? WHERE 支流名 = ?", {fixture::kMainRiver, fixture::kTributary});
    // The tributary now comes from the stored query and the main river from the unset rivers, and
    // the joined list must be the same as before.
    EXPECT_EQ(rules.Rivers(fixture::kMainRiver), (std::vector<std::string>{fixture::kTributary, fixture::kMainRiver}));
}

} // namespace
