#include "bedmaterial.h"
#include "exporter.h"
#include "flowdistribution.h"
#include "observedlevel.h"
#include "planlevee.h"
#include "structure.h"
#include "tracelevel.h"
#include "vegetation.h"

#include "kindfiles.h"
#include "msg_script.h"
#include "river.h"

#include <gtest/gtest.h>

namespace {

// A writer whose query fails (its table is gone from an old master) reports it with its
// own name, like any other failure of the writer, and writes no file.
TEST(KindWriters, AFailingQueryShowsTheWritersBox)
{
    const struct {
        pellocktest::KindFiles::Writer writer;
        const char* name;
        const char* table;
    } writers[] = {
        {pellock::WriteHaibun, "WriteHaibunData", "流量配分テーブル"},
        {pellock::WritePlanTeibou, "WritePlanTeibou", "計画堤防断面テーブル"},
        {pellock::WriteMaterial, "WriteMaterial", "河床材料テーブル"},
        {pellock::WriteSyokusei, "WriteSyokusei", "植生テーブル"},
        {pellock::WriteKouzou, "WriteKouzou", "河川構造物テーブル"},
        {pellock::WriteKonseki, "WriteKonseki", "[その他/痕跡水位テーブル]"},
        {pellock::WriteKansoku, "WriteKansoku", "[その他/観測水位・ハイドロテーブル]"},
    };
    pellocktest::KindFiles f;
    for (const auto& w : writers)
        f.master().execute(std::string("DROP TABLE ") + w.table);
    for (const auto& w : writers) {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(f.ExportBytes(w.writer, fixture::kMainRiver), "") << w.name;
        ASSERT_EQ(boxes.shown().size(), 1u) << w.name;
        EXPECT_NE(boxes.last().prompt.find(std::string("が発生しました。") + w.name + "\r\n"), std::string::npos)
            << boxes.last().prompt;
        EXPECT_EQ(boxes.last().title, "警告");
    }
}

} // namespace
