#include "shared/widgets/trappedslot.h"

#include "platform/msg/testing/msg_script.h"
#include "shared/widgets/choicelists.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

// A trapped slot is called as Qt calls a connected functor: with the signal's arguments, its
// first one alone, or none. What it throws shows the error-trap box naming the procedure
// (title "エラー") and goes no further; a slot that runs through shows nothing.
TEST(TrappedSlot, TakesWhatTheSlotAcceptsAndKeepsItsErrorsFromTheCaller)
{
    msg::ScriptedMessages boxes;
    std::string seen;
    auto both = trappedslot::TrappedSlot("frmRyuryo.List1_Click", [&](int row, const std::string& text) {
        seen = std::to_string(row) + text;
    });
    auto first = trappedslot::TrappedSlot("TeibouForm.ListAllInfo_Click", [&](int row) { seen = std::to_string(row); });
    auto none = trappedslot::TrappedSlot("NendoForm.cmdOK_Click", [&] { seen = "none"; });
    both(3, std::string("上流"));
    EXPECT_EQ(seen, "3上流");
    first(7, std::string("ignored"));
    EXPECT_EQ(seen, "7");
    none(true);
    EXPECT_EQ(seen, "none");
    EXPECT_TRUE(boxes.shown().empty());

    int calls = 0;
    auto failing = trappedslot::TrappedSlot("frmRyuryo.cmdModify_Click", [&](bool) {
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

// Through Qt's own connections, as a form makes them: a button's click and a list's choice
// followed. The error stops at the slot's trap, named by its procedure, and the signal's
// sender goes on.
TEST(TrappedSlot, AnErrorOfAConnectedSlotShowsTheBoxNamingItsProcedure)
{
    int argc = 1;
    char name[] = "test_trappingapp";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    msg::ScriptedMessages boxes;
    QPushButton button("変更");
    QListWidget list;
    list.addItems({"上流", "下流"});
    const auto fail = [](const std::string& what) { throw msg::NumberedError(3021, what); };
    QObject::connect(&button, &QPushButton::clicked, &button,
                     trappedslot::TrappedSlot("frmRyuryo.cmdModify_Click", [&] { fail("カレント レコードがありません。"); }));
    choicelists::FollowChoice(list, "frmRyuryo.List1_Click", [&](int row) { fail("行 " + std::to_string(row)); });
    const struct {
        std::function<void()> act;
        std::string prompt;
    } cases[] = {
        {[&] { QTest::mouseClick(&button, Qt::LeftButton); },
         "実行中にエラー (No.3021) が発生しました。frmRyuryo.cmdModify_Click\r\nカレント レコードがありません。"},
        {[&] { list.setCurrentRow(1); },
         "実行中にエラー (No.3021) が発生しました。frmRyuryo.List1_Click\r\n行 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        const std::size_t before = boxes.shown().size();
        EXPECT_NO_THROW(c.act());
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.last().prompt, c.prompt);
        EXPECT_EQ(boxes.last().title, "エラー");
    }
}
