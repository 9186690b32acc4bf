#include "pellock/rules/registration/exporter.h"

#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The export dialog hands each kind to its writer. A writer whose query fails (its table
// is gone from an old master) reports it with its own name, like any other failure of the
// writer, and writes no file.
TEST(KindWriters, EachKindsWriterReportsAFailingQueryByItsName)
{
    const struct {
        int kind;
        const char* name;
        const char* table;
    } writers[] = {
        {1, "WriteHaibunData", "流量配分テーブル"},
        {4, "WritePlanTeibou", "計画堤防断面テーブル"},
        {5, "WriteMaterial", "河床材料テーブル"},
        {6, "WriteSyokusei", "植生テーブル"},
        {7, "WriteKouzou", "河川構造物テーブル"},
        {8, "WriteKonseki", "[その他/痕跡水位テーブル]"},
        {9, "WriteKansoku", "[その他/観測水位・ハイドロテーブル]"},
    };
    pellocktest::KindFiles f;
    for (const auto& w : writers)
        f.master().execute(std::string("DROP TABLE ") + w.table);
    const std::string path = f.r.dir.str() + "/export.txt";
    pellock::ExportDialogRules dialog(f.state());
    for (const auto& w : writers) {
        msg::ScriptedMessages boxes;
        f.state().gintWriteKind = std::int16_t(w.kind);
        EXPECT_TRUE(dialog.cmdOK_Click(path, fixture::kMainRiver, ""));
        ASSERT_EQ(boxes.shown().size(), 1u) << w.name;
        EXPECT_NE(boxes.last().prompt.find(std::string("が発生しました。") + w.name + "\r\n"), std::string::npos)
            << boxes.last().prompt;
        EXPECT_EQ(boxes.last().title, "警告");
        EXPECT_FALSE(std::filesystem::exists(path)) << w.name;
    }
    for (int unknown : {0, 10}) {
        msg::ScriptedMessages boxes;
        f.state().gintWriteKind = std::int16_t(unknown);
        EXPECT_TRUE(dialog.cmdOK_Click(path, fixture::kMainRiver, ""));
        EXPECT_EQ(boxes.last().prompt, "このデータ種類は存在しません");
    }
}

} // namespace
