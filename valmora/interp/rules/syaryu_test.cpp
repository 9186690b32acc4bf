/*
 * Drives the supercritical dialog's rules on real temporary databases and judges them by what is
 * left in the tables and which boxes were shown. The fixture lays four planned sections along one
 * river and writes a small flow result; a test then opens the dialog, calls its button handlers by
 * row number and reads back sections, points, flags and spacings. ShowModal has to succeed first,
 * since the handlers work on the rows it builds. The last two tests cover openings that are
 * refused.
 */
#include "valmora/calc/document/casefiles.h"
#include "platform/text/cp932.h"
#include "valmora/interp/rules/testing/interptest.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/otherprogram.h"
#include "shared/testing/heldactions.h"
#include "valmora/interp/rules/syaryu.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

class Syaryu : public interptest::InterpDbs {
protected:
    const std::string river = "青葉川";
    void SetUp() override
    {
        InterpDbs::SetUp();
        // Ids 1, 2, 3, 5 and 6, kept by a not-yet-inserted section: new sections go above them.
        section(1, 9.8f, 0, 9.8f, 0.001f);
        // The third argument is the metres down to the next section, so the lowest one has 0 and
        // the others 200.
        section(2, 10.0f, 200, 10.0f, 0.001f);
        section(3, 10.2f, 200, 10.2f, 0.002f);
        section(5, 10.4f, 200, 10.4f, 0.002f);
        master(*work, "マスター未挿入保存テーブル", 6, river, 3.0f, 0, 2);
    }
    void section(int id, float km, float span, float bed, float slope)
    {
        planned(id, river, km, span, {0.0f, km, 0.1f, km}, bed, slope);
        work->execute("INSERT INTO 射流内挿テーブル VALUES (?, 0, 0, -1)", {id});
    }
    // Data7312.Dat: a title, then river (19 bytes), distance, width, radius, Froude number.
    std::string data7312(const std::vector<std::pair<std::string, std::string>>& lines)
    {
        const std::string path = file("Data7312.Dat");
        std::ofstream out(path, std::ios::binary);
        out << cp932::fromUtf8("不等流 テスト") << "\r\n";
        for (const auto& [name, rest] : lines)
            out << cp932::fromUtf8(cp932::padRight(name, 19)) << rest << "\r\n";
        return path;
    }
    static std::string fields(const char* km, const char* froude)
    {
        char buf[64];
        // After the 19-byte name come four columns of ten characters; km and froude arrive as text
        // so that a test fixes the exact digits in the file.
        std::snprintf(buf, sizeof buf, "%10s   100.000     0.000%10s", km, froude);
        return buf;
    }
    double span(int id) { return work->scalar("SELECT 区間距離 FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toDouble(); }
};

TEST_F(Syaryu, FourSectionsUpstreamAndTheirRemovalRestoreTheReach)
{
    // Only the 10.000 line is to be listed: 0.400 and 0.9504 do not count as 0.950, and the fourth
    // line's river has no section in the document.
    const std::string path = data7312({{river, fields("9.800", "0.400")},
                                       {river, fields("10.000", "0.950")},
                                       {river, fields("10.200", "0.9504")},
                                       {"O'Brien川", fields("1.000", "0.950")}});
    // A table left by another case's dialog is not used.
    result->execute("CREATE TABLE Data7312テーブル (河川名 TEXT(19), 距離標 SINGLE, 堤間幅 SINGLE, 曲率半径 SINGLE, フルード数 SINGLE)");
    result->execute("INSERT INTO Data7312テーブル VALUES (?, 9.8, 0, 0, 0.95)", {river});
    msg::ScriptedMessages boxes;
    fdlgSyaryuRules dialog(*work, *result, SectionKind::Planned, path);
    ASSERT_TRUE(dialog.ShowModal());
    EXPECT_EQ(dialog.title, "不等流 テスト");
    EXPECT_EQ(count(*result, "Data7312テーブル"), 4) << "every field bound, the quote included";
    ASSERT_EQ(dialog.rows.size(), 1u);
    EXPECT_EQ(dialog.rows[0].cells, (std::array<std::string, 4>{river, "    10.000", "     0.950", "×"}));

    dialog.cmdInsert_Click(1, 1);
    EXPECT_TRUE(boxes.shown().empty());
    auto made = work->openRecordset("SELECT m.レコード情報, m.距離標, m.区間距離, s.計画河床勾配, f.射流内挿断面フラグ, f.射流断面元レコード情報 "
                                    "FROM (河川マスターテーブル AS m INNER JOIN 計画河道断面テーブル AS s ON m.レコード情報 = s.レコード情報) "
                                    "INNER JOIN 射流内挿テーブル AS f ON f.レコード情報 = m.レコード情報 "
                                    "WHERE m.距離標 > 10.001 AND m.距離標 < 10.199 ORDER BY m.距離標",
                                    jet::RecordsetType::Snapshot);
    // 6 is the highest id in use, counting the not-inserted table, so numbering starts at 7. The
    // 0.2 km gap is cut into five steps of 0.04 km, which gives four sections 40 m apart.
    const int ids[] = {7, 8, 9, 10};
    const float kms[] = {10.04f, 10.08f, 10.12f, 10.16f};
    ASSERT_EQ(made.RecordCount(), 4);
    for (int i = 0; i < 4; ++i, made.MoveNext()) {
        EXPECT_EQ(made.field(0).toLong(), ids[i]);
        EXPECT_NEAR(made.field(1).toDouble(), kms[i], 0.00001);
        EXPECT_FLOAT_EQ(made.field(2).toSingle(), 40.0f);
        EXPECT_EQ(made.field(4).toLong(), 1);
        // The recorded source is the listed section 2, although the shape comes from the upstream
        // section 3.
        EXPECT_EQ(made.field(5).toLong(), 2);
        if (i == 1) {
            // Section 8 lies 0.4 of the way up: 1/0.001 = 1000 and 1/0.002 = 500 give 1000·0.6 +
            // 500·0.4 = 800. Interpolating the slopes themselves would give 0.0014 instead of
            // 0.00125.
            EXPECT_NEAR(made.field(3).toDouble(), 1.0 / 800, 1e-7) << "reciprocal slopes are interpolated";
        }
    }
    // Section 3 now has 10.16 as its lower neighbour, so its own spacing must shrink from 200 to
    // 40 as well.
    EXPECT_FLOAT_EQ(float(span(3)), 40.0f);
    // The upstream shape, its low-water bed moved to the bed interpolated at 10.04 km.
    EXPECT_NEAR(work->scalar("SELECT 高さ FROM 計画横断面図座標テーブル WHERE レコード情報 = 7 AND 順序 = 2").toDouble(), 10.04, 1e-5);
    EXPECT_EQ(count(*work, "計画横断面図座標テーブル"), 8 * 4);
    ASSERT_EQ(dialog.rows.size(), 1u);
    EXPECT_EQ(dialog.rows[0].cells[3], "○");

    // The next save's data71.dat flags the four sections for the flow run.
    std::filesystem::create_directories(dir / "河道データ" / "data_01");
    ASSERT_TRUE(casefiles::CaseFiles(*work, dir.string()).Put71WithCase(1, *work, SectionKind::Planned));
    const std::string data71 = testsupport::ReadFile(dir / "河道データ" / "data_01" / "data71.dat");
    int flagged = 0;
    // A flagged line ends in a right-aligned 1; stepping one character past each hit keeps the
    // search from finding it again.
    for (std::size_t at = 0; (at = data71.find("         1\r\n", at)) != std::string::npos; ++at)
        ++flagged;
    EXPECT_EQ(flagged, 4) << data71;

    dialog.cmdInsertRemove_Click(1, 1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(count(*work, "河川マスターテーブル"), 4);
    EXPECT_EQ(count(*work, "計画横断面図座標テーブル"), 16);
    EXPECT_EQ(count(*work, "射流内挿テーブル"), 4);
    EXPECT_EQ(span(3), 200.0);
    EXPECT_EQ(dialog.rows[0].cells[3], "×");
    dialog.cmdInsertAll_Click();
    // With the four sections gone the highest id is 6 again, so the second insertion also starts
    // at 7.
    EXPECT_EQ(work->scalar("SELECT MIN(レコード情報) FROM 射流内挿テーブル WHERE 射流内挿断面フラグ = 1").toLong(), 7);

    dialog.Closed();
    EXPECT_FALSE(result->tableExists("Data7312テーブル"));
    EXPECT_FALSE(result->tableExists("河道断面テーブル"));
}

TEST_F(Syaryu, ABatchIsWholeOrNothing)
{
    section(10, 10.43f, 30, 10.43f, -0.002f);  // 30 m above 10.4: too close
    const std::string path = data7312({{river, fields("9.800", "0.950")},
                                       {river, fields("10.000", "0.950")},
                                       {river, fields("10.400", "0.950")},
                                       {river, fields("10.430", "0.950")}});
    msg::ScriptedMessages boxes;
    fdlgSyaryuRules dialog(*work, *result, SectionKind::Planned, path);
    ASSERT_TRUE(dialog.ShowModal());
    ASSERT_EQ(dialog.rows.size(), 4u);

    // The rows at 9.8 and 10.0 can be done, then 10.4 fails because its neighbour is 30 m away,
    // and the whole batch is undone. Section 2's spacing shows it: the first row would have cut it
    // to 40.
    dialog.cmdInsertAll_Click();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].prompt, "「青葉川」の距離標 10.4 (km)\r\n隣接する上流断面との間隔が 50(m) 未満です。");
    EXPECT_EQ(boxes.shown()[1].prompt, "内挿実行は取り消されました。");
    EXPECT_EQ(count(*work, "河川マスターテーブル"), 5) << "the rows done before the failing one are undone too";
    EXPECT_EQ(span(2), 200.0);

    // Rows chosen bottom to top: the two lower ones; the top one has nothing upstream and is
    // passed over.
    dialog.cmdInsert_Click(2, 1);
    EXPECT_EQ(count(*work, "河川マスターテーブル"), 5 + 8);
    // A row without an upstream section is skipped, not a reason to abort: the last box names the
    // row and no cancellation box follows.
    dialog.cmdInsert_Click(4, 4);
    EXPECT_EQ(boxes.last().prompt, "「青葉川」の距離標 10.43 (km) より上流に断面が存在しません。");
    EXPECT_EQ(count(*work, "河川マスターテーブル"), 13);

    // Opposite slopes on the two sides: the upstream slope, not a division by zero.
    section(100, 11.0f, 570, 11.0f, 0.002f);
    dialog.cmdInsert_Click(4, 4);
    // Between −0.002 and 0.002 the reciprocals run from −500 to 500 and pass through zero, so the
    // four new sections take 0.002 outright. The other three are sections 3, 5 and 100.
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 計画河道断面テーブル WHERE 計画河床勾配 = ?", {0.002f}).toLong(), 3 + 4);
}

TEST_F(Syaryu, WithoutAFlowResultTheDialogDoesNotOpen)
{
    msg::ScriptedMessages boxes;
    // The path is only named and no file is written there, as when no flow run has taken place.
    fdlgSyaryuRules dialog(*work, *result, SectionKind::Planned, file("Data7312.Dat"));
    EXPECT_FALSE(dialog.ShowModal());
    EXPECT_EQ(boxes.last().prompt, "不等流計算が実行されていません。\r\n不等流計算を実行してください。");
    EXPECT_EQ(boxes.last().title, "警告");
}

// result.MDB held by another program: the box names the file and its holder, whether the flow
// run has left its result or not, and the dialog does not open.
TEST_F(Syaryu, AHeldResultDatabaseIsNamedNotTakenForAMissingRun)
{
    // A read that waited again would otherwise hang the test for the whole limit.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    for (const bool ran : {false, true}) {
        SCOPED_TRACE(ran ? "with Data7312.Dat" : "without Data7312.Dat");
        const std::string path = ran ? data7312({{river, fields("10.000", "0.950")}}) : file("Data7312.Dat");
        if (!ran)
            std::remove(path.c_str());
        msg::ScriptedMessages boxes;
        testsupport::OtherProgram other(testapp::HoldDatabase(result->path(), testapp::kHeldLocks[1]));
        const std::string holder = testapp::HolderNamed(other.pid());
        // The scripted answer gives up the wait, so exactly two boxes come up: the wait box and
        // then the error.
        boxes.cancelWait();
        fdlgSyaryuRules dialog(*work, *result, SectionKind::Planned, path);
        EXPECT_FALSE(dialog.ShowModal());
        other.End();
        ASSERT_EQ(boxes.shown().size(), 2u) << testing::PrintToString(boxes.prompts());
        EXPECT_TRUE(boxes.shown()[0].isWait);
        const std::string& error = boxes.last().prompt;
        EXPECT_NE(error.find(result->path()), std::string::npos) << error;
        EXPECT_NE(error.find(holder), std::string::npos) << error;
    }
}

} // namespace
