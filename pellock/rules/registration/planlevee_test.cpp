/*
 * Checks the plan levee file in both directions against a scratch master database that holds two
 * levees of one river. The export is compared line by line. Imports are then made from
 * hand-written lines or from that same export with one line altered, and are judged by the rows
 * stored, the box shown and the text logged. Expected lines are fixed text in 10-column fields, so
 * a change of column width or berm order shows up here first.
 */
#include "pellock/rules/registration/planlevee.h"

#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/rules/registration/riverfile.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pellocktest::KindFiles;

// The main river's two levees, one with berms (AddPlanLevees).
class PlanLevee : public ::testing::Test {
protected:
    KindFiles f;
    pellock::PlanLeveeImport kind;

    // GoogleTest builds a new fixture object for each test, so a test that imports leaves nothing
    // behind for the next.
    void SetUp() override { pellocktest::AddPlanLevees(f.master()); }
};

TEST_F(PlanLevee, LinesPerRecordAndTheBankLineAnnouncesTheBermsWritten)
{
    msg::ScriptedMessages boxes;
    const auto lines = f.Export(pellock::WritePlanTeibou, fixture::kMainRiver);
    // The first levee has no berms and takes a section line and two bank lines. The second takes
    // 6: section, left bank, two berm lines of face 1, right bank, one berm line of face 4.
    ASSERT_EQ(lines.size(), 3u + 6u);
    EXPECT_EQ(lines[0], "0" + riverfile::RiverField(fixture::kMainRiver) + "     0.000     2.000     0.030     0.030");
    EXPECT_EQ(lines[1], "     0.000     0.000    12.500     1.200         0         0");
    // Face 1: three berms on two lines, the second 30 columns.
    EXPECT_EQ(lines[5], "     2.000     1.000     3.000     2.000     2.000     3.000");
    EXPECT_EQ(lines[6], "     2.000     3.000     3.000");
    // Four 10-column fields come before the counts, so offset 40 starts at the count of 川表,
    // followed by 川裏.
    EXPECT_EQ(lines[4].substr(40), "         3         0");
    // Face 4 stored 3 but holds one berm: the file says 1.
    EXPECT_EQ(lines[7].substr(40), "         0         1");
    EXPECT_EQ(lines[8], "     2.500     4.000     5.000");
}

TEST_F(PlanLevee, UpdateMatches12400To13600WithTheStoredRangeAndReplacesItsBerms)
{
    const std::string section = "0" + riverfile::RiverField(fixture::kMainRiver) + "    12.400    13.600     0.040     0.040";
    const std::string bank = "     0.000     0.000    13.000     1.500";
    const std::string path = f.Write("levee.txt", {section, bank + "         1         0", "     1.500     2.000     2.500",
                                                   bank + "         0         0"});
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(f.Import(kind, path, ""));
    // Still 2 rows: the range matched record 902, which was rewritten instead of a third levee
    // being added.
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 計画堤防断面テーブル").toLong(), 2);
    EXPECT_EQ(f.master().scalar("SELECT 左岸天端高 FROM 計画堤防断面テーブル WHERE レコード情報 = 902").toDouble(), 13.0);
    EXPECT_EQ(f.master().scalar("SELECT 右岸川裏段数 FROM 計画堤防断面テーブル WHERE レコード情報 = 902").toLong(), 0);
    // The file's single berm is all that remains; the three old berms of face 1 and the one of
    // face 4 are gone.
    EXPECT_EQ(pellocktest::PellockRoot::dump(f.master(), "堤防横断面図小段テーブル"), "902|1|1|1.5|2|2.5\n");
}

TEST_F(PlanLevee, AFileThatFailsLeavesTheDatabaseUnchanged)
{
    msg::ScriptedMessages boxes;
    const auto lines = f.Export(pellock::WritePlanTeibou, fixture::kMainRiver);
    const std::string before = f.Dump("計画堤防断面テーブル") + f.Dump("堤防横断面図小段テーブル") + f.Dump("河川マスターテーブル");
    // Works on a copy, so each case differs from the good export in one line. Index 6 holds the
    // third berm of face 1, index 8 the berm of face 4.
    auto withBerm = [&](int line, const std::string& berm) {
        auto changed = lines;
        changed[std::size_t(line)] = berm;
        return changed;
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string box;
    };
    // The truncated file loses its last line while the right-bank line still announces one berm,
    // so reading runs past the end. 1E+39 exceeds a Single's largest value, about 3.4E+38, and
    // NumberAt reports it as not numeric, hence the same box as for "abc".
    const Case cases[] = {
        {"truncated", std::vector<std::string>(lines.begin(), lines.end() - 1), ""},
        {"face 1 height", withBerm(6, "     2.000    abc        3.000"), "左岸川表：小段高が数値ではありません"},
        {"face 4 slope 0", withBerm(8, "     0.000     4.000     5.000"), "右岸川裏：法勾配が０以下です"},
        // The file would write it as 0, which the next import would stop on.
        {"face 4 slope written as 0", withBerm(8, "    0.0004     4.000     5.000"), "右岸川裏：法勾配が小さすぎて 0 と書かれます"},
        {"face 1 height beyond a Single", withBerm(6, "     2.000     1E+39     3.000"), "左岸川表：小段高が数値ではありません"},
    };
    for (const Case& c : cases) {
        msg::ScriptedMessages shown;
        const std::string path = f.Write("bad.txt", c.lines);
        // The log grows across the cases, so only what follows this length belongs to the current
        // import.
        const std::size_t logged = f.Log().size();
        EXPECT_FALSE(f.Import(kind, path, fixture::kMainRiver)) << c.what;
        // The log keeps its header and gets no closing line: the check did not end.
        EXPECT_EQ(f.Log().substr(logged), "\r\n計画堤防断面  " + fixture::kMainRiver + "," + path + "\r\n") << c.what;
        // An empty box text marks the case that ends in a run-time error, whose message is
        // compared by its beginning only.
        if (!c.box.empty())
            EXPECT_EQ(shown.last().prompt, c.box) << c.what;
        else
            EXPECT_EQ(shown.last().prompt.rfind("実行中にエラー (No.62) が発生しました。readDataFile", 0), 0u) << shown.last().prompt;
        EXPECT_EQ(f.Dump("計画堤防断面テーブル") + f.Dump("堤防横断面図小段テーブル") + f.Dump("河川マスターテーブル"), before)
            << c.what;
    }
    // A slope below 0 is refused on every face, as the berm box refuses it; nothing is stored.
    msg::ScriptedMessages shown;
    const std::string stored = f.Dump("堤防横断面図小段テーブル");
    EXPECT_FALSE(f.Import(kind, f.Write("negative.txt", withBerm(6, "    -1.000     3.000     3.000")), fixture::kMainRiver));
    EXPECT_EQ(f.Dump("堤防横断面図小段テーブル"), stored);
}

// Concrete walls stand upright (法勾配 0) on the faces 1 to 3 of a levee; the file is stored
// whole and exported as it was read.
TEST_F(PlanLevee, WallsThatStandUprightOnFacesOneToThreeAreStored)
{
    // No stored levee has this range, so the record is added as new.
    const std::string section = "0" + riverfile::RiverField(fixture::kMainRiver) + "    20.000    21.500     0.030     0.035";
    const std::vector<std::string> lines = {section,
                                            "     0.040     0.040    15.200     1.500         1         2",
                                            "     0.000     3.200     0.000",
                                            "     0.000     2.000     1.500     2.000     4.000     3.000",
                                            "     0.040     0.040    15.400     1.500         1         0",
                                            "     0.000     3.400     0.000"};
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(f.Import(kind, f.Write("walls.txt", lines), ""));
    // One upright berm each on faces 1, 2 and 3; the second berm of face 2 has slope 2.
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 堤防横断面図小段テーブル WHERE 法勾配 = 0").toLong(), 3);
    const auto written = f.Export(pellock::WritePlanTeibou, fixture::kMainRiver);
    // The export also holds the river's other levees, so the six lines are looked for as one
    // unbroken run.
    EXPECT_NE(std::search(written.begin(), written.end(), lines.begin(), lines.end()), written.end());
}

} // namespace
