/*
 * Runs the year form's rules and the 9999 question against scripted message boxes. The current
 * year is passed in as 2030, so the results do not depend on the day the tests run.
 */
#include "pellock/rules/registration/surveyyear.h"

#include "platform/msg/testing/msg_script.h"

#include <gtest/gtest.h>

namespace {

TEST(SurveyYear, NendoFormChecksTheYear)
{
    msg::ScriptedMessages boxes;
    // In turn: text that is no number, the year after the current one, a value too large for 16
    // bits that is still refused as future, and the year just below the lowest one taken.
    const std::pair<const char*, const char*> refused[] = {
        {"20x0", "数値を入力してください。"}, {"2031", "現在より未来の数値は無効です。"},
        {"40000", "現在より未来の数値は無効です。"}, {"1899", "1900年以前は有効範囲外です。"}};
    for (const auto& [text, message] : refused) {
        EXPECT_FALSE(pellock::NendoFormRules::cmdOK_Click(text, 2030));
        EXPECT_EQ(boxes.last().prompt, message);
    }
    EXPECT_EQ(pellock::NendoFormRules::cmdOK_Click("2030", 2030), 2030);
    EXPECT_EQ(pellock::NendoFormRules::cmdOK_Click(" 1900 ", 2030), 1900);
    // The answers are used in the order queued: the first Cancel gets No, the second Yes.
    boxes.answer(msg::No).answer(msg::Yes);
    EXPECT_FALSE(pellock::NendoFormRules::cmdCancel_Click());
    EXPECT_TRUE(pellock::NendoFormRules::cmdCancel_Click());
}

TEST(SurveyYear, AskedOnceAndTheAnswerKeptForTheImport)
{
    {
        msg::ScriptedMessages boxes;
        int forms = 0;
        pellock::SurveyYearChoice choice("現況河道断面データ読み込み", [&] {
            ++forms;
            return std::optional<std::int16_t>(2000);
        });
        EXPECT_EQ(choice.YearFor("2004"), "2004");
        boxes.answer(msg::Yes);
        EXPECT_EQ(choice.YearFor("9999"), "2000");
        // The leading space does not make this a new year text to ask about: the kept 2000 comes
        // back, with one form run and one box in all.
        EXPECT_EQ(choice.YearFor(" 9999"), "2000");
        EXPECT_EQ(forms, 1);
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().prompt, "測量年度に9999年がありました。\r測量年度を変更しますか？");
        EXPECT_EQ(boxes.last().title, "現況河道断面データ読み込み");
    }
    for (msg::Answer answer : {msg::No, msg::Yes}) {
        // No, or the form closed keeping 9999: every later record keeps it unasked.
        msg::ScriptedMessages boxes;
        pellock::SurveyYearChoice choice("t", [] { return std::optional<std::int16_t>(); });
        boxes.answer(answer);
        EXPECT_EQ(choice.YearFor("9999"), "9999");
        EXPECT_EQ(choice.YearFor("9999"), "9999");
        EXPECT_EQ(boxes.shown().size(), 1u);
    }
}

} // namespace
