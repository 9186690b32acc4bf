// The commands every kind's editor shares, over each kind's own table of queries and writes.
#include "pellock/rules/correction/keiteibou.h"
#include "pellock/rules/correction/kouzou.h"
#include "pellock/rules/correction/levels.h"
#include "pellock/rules/correction/syokusei.h"
#include "pellock/rules/correction/zairyo.h"

#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/otherprogram.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using pellocktest::KindFiles;

template <class Editor, class... Args>
std::unique_ptr<pellock::RecordEditor> opened(Args&&... args)
{
    auto editor = std::make_unique<Editor>(std::forward<Args>(args)...);
    if constexpr (std::is_same_v<Editor, pellock::KeiTeibouEditor>)
        editor->Open();
    else
        editor->Open(0.0f);
    return editor;
}

struct EditorKind {
    const char* name;
    const char* table; // the kind's own rows
    std::function<std::unique_ptr<pellock::RecordEditor>(pellock::PellockState&, const std::string& river)> open;
};

const EditorKind kKinds[] = {
    {"痕跡水位", "[その他/痕跡水位テーブル]",
     [](auto& state, const auto& river) { return opened<pellock::KonsekiEditor>(state, river, river); }},
    {"観測水位", "[その他/観測水位・ハイドロテーブル]",
     [](auto& state, const auto& river) { return opened<pellock::KansokuEditor>(state, river, river); }},
    {"計画堤防断面", "計画堤防断面テーブル",
     [](auto& state, const auto& river) { return opened<pellock::KeiTeibouEditor>(state, river, river); }},
    {"河床材料", "河床材料テーブル",
     [](auto& state, const auto& river) { return opened<pellock::ZairyoEditor>(state, river, river); }},
    {"堰", "河川構造物テーブル",
     [](auto& state, const auto& river) { return opened<pellock::KouzouEditor>(state, 1, river, river); }},
    {"植生", "植生テーブル",
     [](auto& state, const auto& river) { return opened<pellock::SyokuseiEditor>(state, river, river, 2004); }},
};

// 削除 of the last record takes its master and kind rows alone and shows the one before,
// or, of the only one, leaves the editor empty on the selector's river; No keeps it.
TEST(RecordEditors, DeleteTakesTheShownRecordsRowsAndShowsTheOneBefore)
{
    for (const EditorKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        KindFiles f;
        msg::ScriptedMessages boxes;
        auto editor = kind.open(f.state(), fixture::kMainRiver);
        const long n = editor->Model().Count();
        // The shared river has no plan levee; its 削除 is tested with its editor.
        if (std::string(kind.name) == "計画堤防断面") {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_GT(n, 0);
        for (long i = 0; i < n; ++i)
            editor->Up();
        const std::int32_t id = editor->Model().CurrentId();
        auto rows = [&](const std::string& table) {
            return f.master().scalar("SELECT COUNT(*) FROM " + table + " WHERE レコード情報 = ?", {id}).toLong();
        };
        const long all = f.master().scalar(std::string("SELECT COUNT(*) FROM ") + kind.table).toLong();

        boxes.answer(msg::No);
        EXPECT_FALSE(editor->Delete());
        EXPECT_EQ(boxes.last().prompt, "このデータを削除しますか？");
        EXPECT_EQ(rows("河川マスターテーブル"), 1);

        boxes.answer(msg::Yes);
        ASSERT_TRUE(editor->Delete());
        EXPECT_EQ(rows("河川マスターテーブル"), 0);
        EXPECT_EQ(rows(kind.table), 0);
        EXPECT_EQ(f.master().scalar(std::string("SELECT COUNT(*) FROM ") + kind.table).toLong(), all - 1);
        EXPECT_EQ(editor->Model().Count(), n - 1);
        EXPECT_EQ(editor->Model().Position(), n - 2);
        EXPECT_EQ(editor->RiverName(), fixture::kMainRiver);
    }
}

// A river without records of the kind: the header shows the selector's river and 削除 and
// 一括削除 are refused without a question.
// Each editor writes the master database alone: its 削除 and 全削除 complete with no box but
// their questions while other programs write the result and exchange databases.
TEST(RecordEditors, TheDeletesDoNotWaitForProgramsWritingOtherFiles)
{
    for (const EditorKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        KindFiles f;
        msg::ScriptedMessages boxes;
        auto editor = kind.open(f.state(), fixture::kMainRiver);
        if (!editor->Model().HasCurrent())
            continue; // the shared river has no plan levee
        testsupport::OtherProgram result(jet::testing::HoldElsewhere("quillet", f.state().gdbResult->path(), false));
        testsupport::OtherProgram exchange(jet::testing::HoldElsewhere("quillet", f.state().gdbExchange->path(), false));
        ASSERT_GT(result.pid(), 0);
        ASSERT_GT(exchange.pid(), 0);
        // A wait that nobody cancels ends soon, failing the write.
        const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
        boxes.answer(msg::Yes);
        const bool deleted = editor->Delete();
        bool deletedAll = true;
        if (editor->Model().HasCurrent()) {
            boxes.answer(msg::Yes);
            deletedAll = editor->DeleteAll();
        }
        result.End();
        exchange.End();
        EXPECT_TRUE(deleted && deletedAll) << deleted << deletedAll;
        for (const auto& prompt : boxes.prompts())
            EXPECT_EQ(prompt.find("ロック"), std::string::npos) << prompt;
    }
}

TEST(RecordEditors, ARiverWithoutRecordsRefusesTheDeletes)
{
    for (const EditorKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        KindFiles f;
        msg::ScriptedMessages boxes;
        auto editor = kind.open(f.state(), "無名川");
        EXPECT_EQ(editor->RiverName(), "無名川");
        EXPECT_FALSE(editor->Model().HasCurrent());
        EXPECT_FALSE(editor->Delete());
        EXPECT_FALSE(editor->DeleteAll());
        EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"削除するデータがありません。", "削除するデータがありません。"}));
    }
}

} // namespace
