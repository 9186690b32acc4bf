/*
 * Tests the bed material file in both directions against a fixture database: the bank must survive
 * export and import as the sign of 採取位置, and two samples at one distance must end differently
 * under an update and a replacement.
 */
#include "pellock/rules/registration/bedmaterial.h"

#include "platform/text/cp932.h"
#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/rules/registration/riverfile.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

namespace {

using pellocktest::KindFiles;

// A line: division, river, distance, bank, position, then the fifteen reals.
std::string line(const std::string& distance, const std::string& bank, const std::string& position)
{
    // Distance, bank and position must come already padded to ten columns, as nothing is padded
    // here.
    std::string text = "0" + riverfile::RiverField(fixture::kMainRiver) + distance + bank + position + "     0.300";
    for (int i = 0; i < 12; ++i)
        text += "     1.000";
    return text + "     2.650";
}

// Lists the river's samples as "distance:position " in record order, so the result also shows
// which records were added last.
std::string positions(jet::Database& m)
{
    auto rs = m.openRecordset("SELECT 距離標, 採取位置 FROM 河川マスターテーブル JOIN 河床材料テーブル USING (レコード情報) "
                              "WHERE 支流名 = ? ORDER BY レコード情報",
                              jet::RecordsetType::Snapshot, {fixture::kMainRiver});
    std::string out;
    for (; !rs.isEOF(); rs.MoveNext())
        out += rs.field(0).toString() + ":" + rs.field(1).toString() + " ";
    return out;
}

TEST(BedMaterial, TheRightBankIsTheSignOfTheSamplingPosition)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    f.master().execute("UPDATE 河床材料テーブル SET 採取位置 = -25.5 WHERE レコード情報 IN (SELECT レコード情報 FROM "
                       "河川マスターテーブル WHERE 情報管理フラグ = 4 AND 距離標 = 8)");
    const auto lines = f.Export(pellock::WriteMaterial, fixture::kMainRiver);
    ASSERT_EQ(lines.size(), 2u);
    // The width is counted in CP932 bytes, since a river name in kanji takes more bytes in UTF-8.
    EXPECT_EQ(cp932::fromUtf8(lines[0]).size(), 180u);
    EXPECT_EQ(lines[0].substr(0, 50), line("     2.000", "         0", "    50.000").substr(0, 50));
    EXPECT_EQ(cp932::fromUtf8(lines[1]).substr(20, 30), "     8.000         1    25.500");

    pellock::BedMaterialImport kind;
    const std::string path = f.Write("zairyo.txt", lines);
    ASSERT_TRUE(f.Import(kind, path, fixture::kMainRiver));
    EXPECT_EQ(positions(f.master()), "2:50 8:-25.5 ");
    // Exporting again must give the same lines, so the round trip loses nothing the file holds.
    EXPECT_EQ(f.Export(pellock::WriteMaterial, fixture::kMainRiver), lines);
}

TEST(BedMaterial, UpdateIsKeyedByDistanceAloneReplaceStoresEveryLine)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::BedMaterialImport kind;
    const std::string path = f.Write("zairyo.txt", {line("     5.000", "         0", "    12.000"),
                                                    line("     5.000", "         1", "    12.000")});
    ASSERT_TRUE(f.Import(kind, path, ""));
    // Without a river name the import updates: the first line adds 5:12, the second finds distance
    // 5 and turns it into -12, and the samples at 2 and 8 stay.
    EXPECT_EQ(positions(f.master()), "2:50 8:50 5:-12 ");
    // With the river named, its old records are replaced and both lines are stored, even at the
    // same distance.
    ASSERT_TRUE(f.Import(kind, path, fixture::kMainRiver));
    EXPECT_EQ(positions(f.master()), "5:12 5:-12 ");
}

} // namespace
