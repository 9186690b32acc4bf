/*
 * Drives the rules behind the riverbed calculation's dialogs without widgets: creating, opening
 * and saving condition sets, the basic settings with their grain ranges, the range editor and the
 * time settings. A test fills a dialog's public fields, calls OK and then looks at the message
 * boxes, the working copy or the database on disk. Most tests start from a set made through the
 * file dialog itself, so a broken New command shows up well beyond its own test. Boxes are
 * captured by a ScriptedMessages object, and an answer has to be queued before the call that asks
 * for it.
 */
#include "valmora/calc/riverbed/testing/calctest.h"
#include "shared/common/testing/quantityprobes.h"
#include "valmora/calc/riverbed/kasyodialogs.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/common/runoutcome.h"
#include "platform/text/cp932.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <map>

using calctest::RootTest;
namespace fs = std::filesystem;

namespace {

class KasyoDialogsTest : public RootTest {
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        // The folder has to be that of the case number given to KasyoFileRules below; both are 2,
        // and the tests compare the sets' paths with this folder.
        fs::create_directories(caseDir(2));
    }
    // The file dialog's new command with a title typed.
    std::shared_ptr<clsKasyoCond> createSet(const std::string& title)
    {
        KasyoFileRules dialog(env(), 2);
        dialog.Selected = std::make_shared<clsKasyoCond>(env());
        dialog.ShowNew();
        dialog.TitleBox = title;
        // EXPECT, since the ASSERT macros return without a value and do not compile in a function
        // that returns one.
        EXPECT_TRUE(dialog.OK());
        return dialog.Selected;
    }
    // The stored items of a set's database, name to text.
    std::map<std::string, std::string> stored(const std::string& path)
    {
        // Callers read the map with [], so an item the database lacks compares as an empty text
        // and fails the check instead of throwing.
        std::map<std::string, std::string> items;
        auto db = jet::Database::open(path);
        // Field 0 is the item's name and field 1 its text; a name stored twice would keep the
        // later text.
        for (auto rs = db->openRecordset("属性", jet::RecordsetType::Snapshot); !rs.isEOF(); rs.MoveNext())
            items[rs.field(0).toString()] = rs.field(1).toString();
        return items;
    }
};

// An editor the user cancels: false, with both bounds left alone.
bool noEditor(int, float&, float&) { return false; }

} // namespace

TEST_F(KasyoDialogsTest, NewSetsTakeTheNextFolderAndTitlesAreUnique)
{
    msg::ScriptedMessages boxes;
    auto first = createSet("T1");
    // The number is read back from the folder instead of being taken as 1, so the test relies only
    // on the next set getting number + 1.
    const int number = calctest::SetNumber(first->DirSrc());
    ASSERT_GT(number, 0) << first->DirSrc();
    EXPECT_EQ(first->PathSrc(), calctest::SetDir(caseDir(2), number) + "ZvC.mdb");
    EXPECT_EQ(stored(first->PathSrc())["タイトル"], "T1");
    auto second = createSet("T2");
    EXPECT_EQ(second->DirSrc(), calctest::SetDir(caseDir(2), number + 1));

    KasyoFileRules dialog(env(), 2);
    dialog.Selected = std::make_shared<clsKasyoCond>(env());
    dialog.ShowNew();
    // Two rows, not three: the set being made is not listed before its OK.
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[0].title, "T1");
    EXPECT_EQ(dialog.Caption(), "新規作成");
    // An empty title makes nothing and says what is missing.
    dialog.TitleBox = "  ";
    // Blanks alone count as no title. Comparing the whole list of prompts also shows that the
    // refusal stops there, with no second box about duplicates.
    EXPECT_FALSE(dialog.OK());
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"タイトルが入力されていません。条件のタイトルを入力してください。"});
    dialog.TitleBox = "T2";
    EXPECT_FALSE(dialog.OK());
    EXPECT_EQ(boxes.last().prompt, "重複するタイトルが存在します。");
    // Neither refused OK used up a folder: the number after the second set's is still free.
    EXPECT_FALSE(fs::exists(calctest::SetDir(caseDir(2), number + 2)));
}

TEST_F(KasyoDialogsTest, OpenFindsATitleTypedWithBlanksAndListsResults)
{
    createSet("T1");
    // Only this set gets result files, so the two rows must differ in their mark though both were
    // made the same way.
    auto withResults = createSet("T2");
    for (int i = 1; i <= 5; ++i)
        touch(withResults->Path_KasyoresDat(i));
    KasyoFileRules dialog(env(), 2);
    dialog.Selected = std::make_shared<clsKasyoCond>(env());
    dialog.ShowOpen();
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[0].run, Module3::RunMark::None);
    EXPECT_EQ(dialog.Rows()[1].run, Module3::RunMark::Ended);
    msg::ScriptedMessages boxes;
    dialog.TitleBox = "T3";
    EXPECT_FALSE(dialog.OK());
    EXPECT_EQ(boxes.last().prompt, "タイトル \"T3\" は存在しません。");
    dialog.Click(1);
    // The click put T2's title into the box; the blanks added around it must not keep it from
    // matching.
    dialog.TitleBox = "  " + dialog.TitleBox + " ";
    ASSERT_TRUE(dialog.OK());
    EXPECT_TRUE(dialog.Ok);
    EXPECT_EQ(dialog.Selected->DirSrc(), withResults->DirSrc());
    EXPECT_EQ(dialog.Selected->ResultExist(), 31);
}

// A set is marked by what its last run did, not by the files it left: a run whose console was
// closed after Durnel wrote all five files is stopped, one still going is marked so.
TEST_F(KasyoDialogsTest, OpenMarksEachSetByItsLastRun)
{
    // Three sets for three outcomes: "earlier" has all five result files but is not named by the
    // control file, "part" has just the third file, and "last" has all five and is named there.
    auto earlier = createSet("earlier");
    auto part = createSet("part");
    auto last = createSet("last");
    for (int i = 1; i <= 5; ++i) {
        touch(earlier->Path_KasyoresDat(i));
        touch(last->Path_KasyoresDat(i));
    }
    touch(part->Path_Kasyores03Dat());
    const std::string simulate = runoutcome::SimulateOfCase(caseDir(2));
    fs::create_directories(simulate);
    {
        // The control file lists the result files of "last", in CP932 with CRLF line ends. This
        // ties the markers in the simulate folder to that set, so they must not change the mark of
        // "earlier".
        std::ofstream control(simulate + "/DURNEL.INP");
        for (int i = 1; i <= 5; ++i)
            control << cp932::fromUtf8(last->Path_KasyoresDat(i)) << "\r\n";
    }
    // The test's own process group is certain to be alive, so a running record holding it reads as
    // a run still going; 999999999 serves as a group that is gone.
    const std::string ourGroup = std::to_string(::getpgrp());
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // simulate folder's name, bytes
        Module3::RunMark last;
    } rows[] = {
        {"ended", {}, Module3::RunMark::Ended},
        {"console closed", {{"riverbed.closed", ""}}, Module3::RunMark::Stopped},
        {"Durnel stopped", {{"Durnel.err", ""}}, Module3::RunMark::Stopped},
        {"going", {{"riverbed.running", ourGroup}}, Module3::RunMark::Running},
        {"going and its marker kept", {{"riverbed.running", ourGroup}, {"Durnel.err", ""}}, Module3::RunMark::Running},
        {"a crash left its running record", {{"riverbed.running", "999999999"}}, Module3::RunMark::Ended},
    };
    for (const auto& row : rows) {
        // The rows share one simulate folder, so markers from the row before would otherwise
        // decide this one.
        for (const char* name : {"riverbed.closed", "riverbed.running", "Durnel.err"})
            fs::remove(simulate + "/" + name);
        // The three engines' logs are there in each row, which leaves the marker files as the only
        // difference between rows.
        for (const char* engine : {"Tobrin", "Ostrin", "Durnel"})
            touch(simulate + "/" + engine + ".log");
        // Each stream is a temporary that closes at the end of its statement, so the bytes are on
        // disk before ShowOpen looks.
        for (const auto& [name, bytes] : row.files)
            std::ofstream(simulate + "/" + name) << bytes;
        KasyoFileRules dialog(env(), 2);
        dialog.Selected = std::make_shared<clsKasyoCond>(env());
        dialog.ShowOpen();
        std::map<std::string, Module3::RunMark> marks;
        for (const auto& shown : dialog.Rows())
            marks[shown.title] = shown.run;
        EXPECT_EQ(marks["earlier"], Module3::RunMark::Ended) << row.what;
        EXPECT_EQ(marks["part"], Module3::RunMark::None) << row.what;
        EXPECT_EQ(marks["last"], row.last) << row.what;
    }
}

TEST_F(KasyoDialogsTest, SaveOverwritesOnlyItsOwnFolderAndANewTitleMakesANewSet)
{
    auto t1 = createSet("T1");
    const std::string firstDir = t1->DirSrc();
    auto t2 = createSet("T2");
    // Changes the working copy only: the stored year stays 1 until a save succeeds, which the
    // checks below use to tell a refused save from a done one.
    ASSERT_EQ(t1->KeisanNen(7), 0);
    msg::ScriptedMessages boxes;
    KasyoFileRules dialog(env(), 2);
    // The dialog shares this object with the test, so what a save does to the selected set is seen
    // through t1.
    dialog.Selected = t1;
    dialog.ShowSave();
    EXPECT_EQ(dialog.TitleBox, "T1");

    // Another set's title: refused, neither set changes.
    dialog.TitleBox = "T2";
    EXPECT_FALSE(dialog.OK());
    EXPECT_EQ(boxes.last().prompt, "重複するタイトルが存在します。");
    EXPECT_EQ(stored(t2->PathSrc())["タイトル"], "T2");
    EXPECT_EQ(stored(t1->PathSrc())["計算年"], "1");

    // Its own title: asked first; No keeps the dialog open.
    dialog.TitleBox = "T1";
    boxes.answer(msg::No);
    EXPECT_FALSE(dialog.OK());
    EXPECT_EQ(boxes.last().prompt, "上書き保存しますか？");
    // The mask keeps the button bits (0 to 2) and the default-button bits (8 and 9) and drops the
    // icon. 260 is 4 + 256: Yes and No, with No as the default, so a hasty Enter does not
    // overwrite.
    EXPECT_EQ(boxes.last().style & 0x307, 260 & 0x307);
    // The No left the dialog usable, so the same object is asked again with the other answer.
    boxes.answer(msg::Yes);
    ASSERT_TRUE(dialog.OK());
    EXPECT_EQ(stored(t1->PathSrc())["計算年"], "7");

    // A new title: a new folder without a question; the old set stays.
    KasyoFileRules again(env(), 2);
    again.Selected = t1;
    again.ShowSave();
    again.TitleBox = "T1b";
    // The boxes of the earlier steps are still recorded, so the check is that the count does not
    // grow.
    const std::size_t shown = boxes.shown().size();
    ASSERT_TRUE(again.OK());
    EXPECT_EQ(boxes.shown().size(), shown);
    // Saving under a new title moves the working copy to the new folder, the one after T2's. That
    // is why firstDir was kept: t1 no longer leads to the old set.
    EXPECT_EQ(t1->DirSrc(), calctest::SetDir(caseDir(2), calctest::SetNumber(t2->DirSrc()) + 1));
    EXPECT_EQ(stored(firstDir + "ZvC.mdb")["タイトル"], "T1");
    EXPECT_EQ(stored(t1->PathSrc())["タイトル"], "T1b");
}

TEST_F(KasyoDialogsTest, AFailedSaveIsReportedAndTheDialogStaysOpen)
{
    auto t1 = createSet("T1");
    ASSERT_EQ(t1->KeisanNen(7), 0);
    KasyoFileRules dialog(env(), 2);
    dialog.Selected = t1;
    dialog.ShowSave();
    // The set's file cannot be replaced any more.
    fs::remove(t1->PathSrc());
    // A directory under the file's name makes the replacement fail for any user, which removing
    // write permission would not do for root.
    fs::create_directory(t1->PathSrc());
    msg::ScriptedMessages boxes;
    // Answers the overwrite question; the failure comes after it, so the last box is the error.
    boxes.answer(msg::Yes);
    EXPECT_FALSE(dialog.OK());
    EXPECT_FALSE(dialog.Ok);
    EXPECT_EQ(boxes.last().prompt, "河床変動計算条件を保存できませんでした。");
    EXPECT_EQ(t1->KeisanNen(), 7) << "the working copy keeps the edits";
}

TEST_F(KasyoDialogsTest, BasicSettingsWriteFormulasAndBoundaries)
{
    auto set = createSet("T1");
    KasyoBasicRules dialog(*set);
    EXPECT_EQ(dialog.Ranges.size(), 10u) << "the template's eleven boundaries";
    EXPECT_EQ(dialog.Ranges[0].to, "0.05");
    // Down to one range, then the set's own two ranges typed in.
    msg::ScriptedMessages boxes;
    // Each Delete asks first, so each turn queues its own Yes; ten ranges take nine turns. A
    // Delete that removed nothing would keep this loop going for ever.
    while (dialog.Ranges.size() > 1) {
        boxes.answer(msg::Yes);
        dialog.CurrentRow = 1;
        dialog.Delete();
    }
    dialog.Delete();
    EXPECT_EQ(boxes.last().prompt, "粒度範囲は最低 1 範囲必要です。");
    EXPECT_EQ(dialog.Ranges.size(), 1u);
    // Emptied directly, because Delete refuses to remove the last range.
    dialog.Ranges.clear();
    dialog.CurrentRow = 0;
    // The editor is passed in as a function: mode 0 for a new range, 1 for a change, and true to
    // accept the bounds it wrote.
    dialog.Add([](int mode, float& from, float& to) {
        EXPECT_EQ(mode, 0);
        from = 0.05f;
        to = 0.1f;
        return true;
    });
    // The lower range is added second, so its place at the front can only come from sorting.
    dialog.Add([](int, float& from, float& to) {
        from = 0;
        to = 0.05f;
        return true;
    });
    ASSERT_EQ(dialog.Ranges.size(), 2u);
    EXPECT_EQ(dialog.Ranges[0].from, "0") << "sorted by the lower bound";
    // Soryusa is stored one higher than the field, 1 becoming "2", while Fuyusa and Kugekiritu are
    // stored as they stand. Reopening the dialog has to undo that shift.
    dialog.Soryusa = 1;
    dialog.Fuyusa = 2;
    dialog.Kugekiritu = 2;
    dialog.Ramda = "0.4";
    dialog.A = "0.12";
    ASSERT_TRUE(dialog.OK()) << boxes.last().prompt;

    // OK writes the working database, not the set's own file.
    auto items = stored(set->PathWork());
    EXPECT_EQ(items["掃流砂量式"], "2");
    EXPECT_EQ(items["浮遊砂量式"], "2");
    EXPECT_EQ(items["空隙率"], "2");
    EXPECT_EQ(items["空隙率λ"], "0.4");
    EXPECT_EQ(items["交換層厚a"], "0.12");
    // Neighbouring ranges share a boundary, so 0–0.05 and 0.05–0.1 are stored as three values: 0,
    // 0.05 and 0.1.
    EXPECT_EQ(items["粒径01"], "0");
    EXPECT_EQ(items["粒径02"], "0.05");
    EXPECT_EQ(items["粒径03"], "0.1");
    // Twenty ranges need 21 boundaries, hence 21 items. The unused ones must be overwritten with
    // -1, or the template's fourth to eleventh boundaries would survive the shorter list.
    for (int i = 4; i <= 21; ++i)
        EXPECT_EQ(items[std::string("粒径") + (i < 10 ? "0" : "") + std::to_string(i)], "-1") << i;
    // Counts boundaries, not ranges: three for two ranges.
    EXPECT_EQ(set->RyukeiNum(), 3);

    KasyoBasicRules reopened(*set);
    EXPECT_EQ(reopened.Ranges.size(), 2u);
    EXPECT_EQ(reopened.Soryusa, 1);
    EXPECT_EQ(reopened.Kugekiritu, 2);
}

TEST_F(KasyoDialogsTest, BasicSettingsChecksStopAtTheFirstFailure)
{
    auto set = createSet("T1");
    struct Case {
        const char* what;
        std::function<void(KasyoBasicRules&)> change;
        std::string message;
    };
    // Each case spoils a dialog that is otherwise as the set gave it, so the message can come only
    // from that change. In the gap case Ranges[2] is the third range, and its new lower bound no
    // longer meets the second, hence 2,3 counted from 1.
    const std::vector<Case> cases = {
        {"no bed-load formula", [](KasyoBasicRules& d) { d.Soryusa = -1; }, "掃流砂量式 が選択されていません。"},
        {"no suspended formula", [](KasyoBasicRules& d) { d.Fuyusa = -1; }, "浮遊砂量式 が選択されていません。"},
        {"λ 0", [](KasyoBasicRules& d) { d.Ramda = "0"; }, "( 0 < λ ≦ 0.9 )  の範囲で入力して下さい。"},
        {"λ 1, uniform not chosen", [](KasyoBasicRules& d) { d.Kugekiritu = 2, d.Ramda = "1"; },
         "( 0 < λ ≦ 0.9 )  の範囲で入力して下さい。"},
        {"λ 0.95, the engines' loosest bed passed", [](KasyoBasicRules& d) { d.Ramda = "0.95"; },
         "( 0 < λ ≦ 0.9 )  の範囲で入力して下さい。"},
        {"λ letters", [](KasyoBasicRules& d) { d.Ramda = "abc"; }, "λ が不正です。"},
        {"a 0", [](KasyoBasicRules& d) { d.A = "0"; }, "( 0 < a ) の範囲で入力して下さい。"},
        {"a letters", [](KasyoBasicRules& d) { d.A = "x"; }, "a が不正です。"},
        {"gap", [](KasyoBasicRules& d) { d.Ranges[2].from = "0.2"; }, "粒度範囲:\r\n番号2,3 において粒度範囲が不連続です。"},
        {"no range", [](KasyoBasicRules& d) { d.Ranges.clear(); }, "粒度範囲は最低 1 範囲必要です。"},
    };
    const auto before = stored(set->PathWork());
    for (const Case& c : cases) {
        // Built anew from the set, which drops the change of the case before.
        KasyoBasicRules dialog(*set);
        c.change(dialog);
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(dialog.OK()) << c.what;
        // Exactly one prompt: the checks stop at the first failure.
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(boxes.last().title, "警告");
    }
    EXPECT_EQ(stored(set->PathWork()), before) << "nothing written";
    // λ and a take the range their values by range take.
    for (const auto& [box, quantity] : {std::pair{&KasyoBasicRules::Ramda, &quantities::Porosity},
                                        std::pair{&KasyoBasicRules::A, &quantities::ExchangeLayer}})
        for (const auto& [text, taken] : quantitytest::ProbesOf(*quantity)) {
            // A probe that is taken is written to the working copy, so the next dialog opens with
            // it. The other fields still hold accepted values, and the outcome depends on the
            // probed one alone.
            KasyoBasicRules dialog(*set);
            dialog.*box = text;
            msg::ScriptedMessages boxes;
            EXPECT_EQ(dialog.OK(), taken) << quantity->name << " " << text;
        }
}

TEST_F(KasyoDialogsTest, RangeCommandsKeepTheirLimits)
{
    auto set = createSet("T1");
    KasyoBasicRules dialog(*set);
    // 10–20 sorted into place; OK then names the overlap.
    dialog.CurrentRow = 3;
    // The current row is the third, yet the new range lands eighth: sorting by the lower bound
    // decides the place, not the cursor.
    dialog.Add([](int, float& from, float& to) {
        from = 10;
        to = 20;
        return true;
    });
    ASSERT_EQ(dialog.Ranges.size(), 11u);
    EXPECT_EQ(dialog.Ranges[7].from, "10");
    EXPECT_EQ(dialog.Ranges[8].from, "50");
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(dialog.OK());
    // Counted from 1, the new range is number 8. It fails to meet number 7, and 20 does not meet
    // the 50 after it either, but only the first break is named.
    EXPECT_EQ(boxes.last().prompt, "粒度範囲:\r\n番号7,8 において粒度範囲が不連続です。");

    // Filler put in without Add; the contents do not matter, since the limit is on the number of
    // ranges.
    while (dialog.Ranges.size() < 20)
        dialog.Ranges.push_back({"1", "2"});
    dialog.Add([](int, float&, float&) {
        ADD_FAILURE() << "the editor opens with 20 ranges";
        return false;
    });
    EXPECT_EQ(boxes.last().prompt, "粒度範囲は最大 20 範囲まで設定可能です。");

    // 編集 changes the current row; a cancelled editor changes nothing.
    dialog.CurrentRow = 1;
    // CurrentRow counts from 1, so row 1 is Ranges[0].
    dialog.Edit(noEditor);
    EXPECT_EQ(dialog.Ranges[0].to, "0.05");
    dialog.Edit([](int mode, float& from, float& to) {
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(from, 0.0f);
        EXPECT_EQ(to, 0.05f);
        to = 0.06f;
        return true;
    });
    EXPECT_EQ(dialog.Ranges[0].to, "0.06");
}

TEST_F(KasyoDialogsTest, RangeEditorNeedsTwoNumbersInOrder)
{
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> messages;
    };
    const std::string order = "0 <= From(mm): < To(mm):を満たす必要があります。";
    // Text that is no number is reported for each box by itself, so "a" with "b" gives two
    // messages and "1" with "x" one. For the column width, 0.00390625 is exactly 10 characters
    // long, while 0.001953125 has 11 and 0.0009765625 has 12.
    const std::vector<Case> cases = {
        {"a", "b", {"数字を入力してください。", "数字を入力してください。"}},
        {"1", "x", {"数字を入力してください。"}},
        {"1", "1", {order}},
        {"-1", "2", {order}},
        {"2", "1", {order}},
        {"0", "0.5", {}},
        // A boundary Kasyojou01.Dat cannot hold in its 10 columns is refused at its box, not
        // only when the run writes the file; one of 1/256 mm still fits.
        {"0.0009765625", "0.5", {"From(mm): の値 0.0009765625 が 10 桁に収まりません。"}},
        {"0", "0.001953125", {"To(mm): の値 0.001953125 が 10 桁に収まりません。"}},
        {"0.00390625", "0.5", {}},
        {"0", "10001", {"To(mm): は 0 ≦ (粒径範囲) ≦ 10000 (mm) を満たす必要があります。"}},
    };
    for (const Case& c : cases) {
        msg::ScriptedMessages boxes;
        // A start value that neither box accepts, so an accepted case shows that the upper bound
        // was really written.
        float from = -9, to = -9;
        EXPECT_EQ(RyukeiEditRules::OK(c.from, c.to, from, to), c.messages.empty()) << c.from << " " << c.to;
        EXPECT_EQ(boxes.prompts(), c.messages) << c.from << " " << c.to;
        if (c.messages.empty()) {
            // Both accepted cases use 0.5 as their upper bound.
            EXPECT_EQ(to, 0.5f);
        }
    }
    // Each box takes what the quantity takes.
    for (const auto& [text, taken] : quantitytest::ProbesOf(quantities::GrainClass)) {
        msg::ScriptedMessages boxes;
        float from = 0, to = 0;
        // The quantity takes 0 and 10000, but 0 against a lower bound of 0, or 10000 against an
        // upper bound of 10000, breaks the rule that From is less than To. Those two probes are
        // therefore expected to fail.
        EXPECT_EQ(RyukeiEditRules::OK("0", text, from, to), taken && std::string(text) != "0") << "To " << text;
        EXPECT_EQ(RyukeiEditRules::OK(text, "10000", from, to), taken && std::string(text) != "10000") << "From " << text;
    }
}

TEST_F(KasyoDialogsTest, TimeSettingsRefuseAShortStepWhateverTheModeAndAnyFraction)
{
    auto set = createSet("T1");
    struct Case {
        const char* dt;
        const char* nen;
        const char* step;
        std::string message;
    };
    // Each case has one wrong box beside two good ones, except the last, where 3 and 4 are fine
    // alone and only their order is wrong.
    const std::vector<Case> cases = {
        {"59", "1", "1", "(dt ≧ 60)  の範囲で入力して下さい。"},
        // The riverbed engine reads its step as a single, every whole number up to 2^24 as itself.
        {"16777217", "1", "1", "(60 ≦ dt ≦ 16777216)  の範囲で入力して下さい。"},
        {"abc", "1", "1", "dt が不正です。"},
        {"60", "0", "1", "計算年(ハイドロサイクル回数)  が不正です。"},
        {"60", "", "1", "計算年(ハイドロサイクル回数)  が不正です。"},
        {"60", "1", "-2", "結果出力ステップ が不正です。"},
        // A whole-number box refuses a fraction rather than rounding it.
        {"60.5", "1", "1", "dt が不正です。"},
        {"60", "9.6", "1", "計算年(ハイドロサイクル回数)  が不正です。"},
        {"60", "1", "1.5", "結果出力ステップ が不正です。"},
        // A run of 3 years writing every 4 would write no result.
        {"60", "3", "4", "結果出力ステップ が計算年(ハイドロサイクル回数) を超えています。"},
    };
    for (const Case& c : cases) {
        KasyoTimeRules dialog(*set);
        EXPECT_EQ(dialog.TimeStep, 1);
        dialog.Dt = c.dt;
        dialog.Nen = c.nen;
        dialog.Step = c.step;
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(dialog.OK()) << c.dt;
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{c.message});
    }
    // dt and the years take their quantities' ranges.
    for (const auto& [box, quantity] : {std::pair{&KasyoTimeRules::Dt, &quantities::TimeStep},
                                        std::pair{&KasyoTimeRules::Nen, &quantities::RunYears}})
        for (const auto& [text, taken] : quantitytest::ProbesOf(*quantity)) {
            KasyoTimeRules probed(*set);
            // The boxes not probed get values that pass. An output step of 1 is needed here, as a
            // larger one could exceed an accepted number of years and be refused for that.
            probed.Dt = "60", probed.Nen = "1", probed.Step = "1";
            probed.*box = text;
            msg::ScriptedMessages boxes;
            EXPECT_EQ(probed.OK(), taken) << quantity->name << " " << text;
        }
    KasyoTimeRules dialog(*set);
    dialog.TimeStep = 2;
    dialog.Dt = "60";
    dialog.Nen = "3";
    // An output step of 2 in 3 years is accepted: it must not exceed the years but need not divide
    // them.
    dialog.Step = "2";
    ASSERT_TRUE(dialog.OK());
    auto items = stored(set->PathWork());
    EXPECT_EQ(items["計算タイムステップ"], "2");
    EXPECT_EQ(items["計算タイムステップdt"], "60");
    EXPECT_EQ(items["計算年"], "3");
    EXPECT_EQ(items["結果出力ステップ"], "2");
}
