#include "shared/widgets/trappedslot.h"

#include "platform/msg/testing/msg_script.h"

#include <gtest/gtest.h>

#include <string>

// A trapped slot is called as Qt calls a connected functor: with the signal's arguments, its
// first one alone, or none. What it throws shows the error-trap box naming the procedure
// (title "エラー") and goes no further; a slot that runs through shows nothing.
TEST(TrappedSlot, TakesWhatTheSlotAcceptsAndKeepsItsErrorsFromTheCaller)
{
    msg::ScriptedMessages boxes;
    std::string seen;
    auto both = trappedslot::Trapped("frmRyuryo.List1_Click", [&](int row, const std::string& text) {
        seen = std::to_string(row) + text;
    });
    auto first = trappedslot::Trapped("TeibouForm.ListAllInfo_Click", [&](int row) { seen = std::to_string(row); });
    auto none = trappedslot::Trapped("NendoForm.cmdOK_Click", [&] { seen = "none"; });
    both(3, std::string("上流"));
    EXPECT_EQ(seen, "3上流");
    first(7, std::string("ignored"));
    EXPECT_EQ(seen, "7");
    none(true);
    EXPECT_EQ(seen, "none");
    EXPECT_TRUE(boxes.shown().empty());

    int calls = 0;
    auto failing = trappedslot::Trapped("frmRyuryo.cmdModify_Click", [&](bool) {
        if (++calls == 1)
            throw msg::NumberedError(3186, "ファイル 'Master.MDB' はロックされています。");
    });
    EXPECT_NO_THROW(failing(false));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt,
              "実行中にエラー (No.3186) が発生しました。frmRyuryo.cmdModify_Click\r\nファイル 'Master.MDB' はロックされています。");
    EXPECT_EQ(boxes.last().title, "エラー");
    // The connection stays: the next click runs the slot again.
    EXPECT_NO_THROW(failing(false));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(boxes.shown().size(), 1u);
}
