/*
 * Checks the dialog rules, the page fit, the window placement and the empty recordset test with
 * fixed numbers. No widgets are created; boxes are recorded by ScriptedMessages and the database
 * lives in a scratch folder.
 */
#include "valmora/shell/rules/formrules.h"
#include "platform/testing/scratch.h"
#include "platform/msg/testing/msg_script.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SmallDialogs, ValueTextPitchOptionsAndListColumns)
{
    EXPECT_EQ(fdlgDblRules::ValueText(0.5), "0.500");
    // The third decimal is rounded, not cut off.
    EXPECT_EQ(fdlgDblRules::ValueText(-12.3456), "-12.346");
    EXPECT_FALSE(fdlgDblRules::Accept("abc"));
    EXPECT_EQ(*fdlgDblRules::Accept("1,234.5"), 1234.5);
    {
        // The asker's refusal keeps the dialog open after its box.
        msg::ScriptedMessages boxes;
        // Refuses negative numbers; the empty text means the number is taken.
        const auto refusal = [](double v) { return v < 0 ? std::string("値 数値有効範囲エラー") : std::string(); };
        EXPECT_FALSE(fdlgDblRules::Accept("-1", refusal));
        EXPECT_EQ(boxes.last().prompt, "値 数値有効範囲エラー");
        EXPECT_EQ(*fdlgDblRules::Accept("2", refusal), 2);
        EXPECT_FALSE(fdlgDblRules::Accept("x", refusal));
        // Only "-1" showed a box: 2 was accepted and "x" failed before the refusal was asked.
        EXPECT_EQ(boxes.shown().size(), 1u);
    }
    for (auto [pitch, option] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 3}, {10, 4}})
        EXPECT_EQ(frmPitchRules::OptionOf(std::int16_t(pitch)), option) << pitch;
    // Going to an option and back does not keep a pitch that has no option: 4 turns into 1.
    EXPECT_EQ(frmPitchRules::PitchOf(frmPitchRules::OptionOf(4)), 1);
    EXPECT_EQ(frmPitchRules::PitchOf(4), 10);
    EXPECT_EQ(frmPitchRules::PitchOf(-1), 1);
    EXPECT_FALSE(ListEditRules::WritesColumn(2));
    EXPECT_TRUE(ListEditRules::WritesColumn(3));
    EXPECT_TRUE(ListEditRules::WritesColumn(4));
}

TEST(HardCopy, PictureFitsTheLandscapePageWithoutDistortion)
{
    // pw and ph are the page, w and h the picture, fw and fh the expected print size.
    struct Row {
        double pw, ph, w, h;
        long fw, fh;
    } rows[] = {
        {1000, 700, 1024, 768, 933, 700},  // 4:3 screen: height limits
        {1000, 700, 1920, 1080, 1000, 563}, // wide screen: width limits
        {1000, 700, 100, 70, 1000, 700},    // same proportions
        {1000, 700, 500, 1000, 350, 700},   // tall picture
    };
    for (const auto& r : rows) {
        PrintSize s = FitOnPage(r.pw, r.ph, r.w, r.h);
        EXPECT_EQ(s.width, r.fw) << r.w << "x" << r.h;
        EXPECT_EQ(s.height, r.fh) << r.w << "x" << r.h;
    }
}

TEST(MainWindow, PlacementKeepsTheTwipsMarginsAsFractions)
{
    // 10 twips are 0.67 pixels and 20 are 1.33, both rounded to 1, so the width is 1024 - 1. 370
    // twips are 24.67, rounded to 25, so the height is 768 - 25.
    ScreenRect p = MainWindowPlacement({0, 0, 1024, 768});
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(p.width, 1023);
    EXPECT_EQ(p.height, 743);
}

TEST(Recordsets, EmptyTest)
{
    testsupport::ScratchDir dir("valmora_shell_rs");
    const auto path = dir / "rs.MDB";
    auto db = jet::Database::create(path.string());
    jet::createTable(*db, "t", {{"x", "LONG"}});
    // The table exists but has no rows, which must count as empty.
    EXPECT_EQ(basControlTool::IsRecordsetEmpty(db->openRecordset("SELECT * FROM t", jet::RecordsetType::Snapshot)), 1);
    db->execute("INSERT INTO t (x) VALUES (1)");
    // Opened anew, because a snapshot taken before the insert would not show the row.
    EXPECT_EQ(basControlTool::IsRecordsetEmpty(db->openRecordset("SELECT * FROM t", jet::RecordsetType::Snapshot)), 0);
}
