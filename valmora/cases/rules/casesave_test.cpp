#include "valmora/cases/rules/casesave.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/testing/pragma.h"
#include "valmora/archive/rules/bkupdb.h"
#include "shared/common/runoutcome.h"
#include "platform/text/cp932.h"
#include "shared/store/casejournal.h"
#include "shared/store/dbaccess.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/jet/jet.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/otherprogram.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using casetest::CaseTest;

namespace {

class CaseSave : public CaseTest {
protected:
    std::unique_ptr<Form6Rules> dialog;

    void SetUp() override
    {
        CaseTest::SetUp();
        readReach(2010, SectionKind::Present);
        dialog = std::make_unique<Form6Rules>(databases(), shared(), *writers, *doc,
                                              [] { return std::string("2026/12/13"); });
    }
    // The dialog as the menu command shows it, the number and memo typed, OK answered Yes.
    Form6Rules::Outcome save(const std::string& number, const std::string& memo = "", bool conditionsOnly = false)
    {
        EXPECT_TRUE(dialog->Fm6_Disp());
        dialog->Form_Activate();
        dialog->CaseNumberChanged(number);
        dialog->f.memo = memo;
        dialog->f.CalcCheck = conditionsOnly;
        return dialog->Ok();
    }
    std::vector<std::string> registry(std::int16_t n)
    {
        auto rs = index->openRecordset("SELECT * FROM バックアップテーブル WHERE ケース番号 = ?", jet::RecordsetType::Snapshot, {n});
        std::vector<std::string> row;
        for (int i = 0; !rs.isEOF() && i < rs.fieldCount(); ++i)
            row.push_back(rs.field(i).toString());
        return row;
    }
    long indexCaseNo() { return long(index->scalar("SELECT ケース番号 FROM 計算区間測量年度テーブル ORDER BY rowid").toLong()); }
};

const char* const kCaseFiles[] = {"data_03.MDB", "Data711.dat", "data712.dat", "data713.dat", "Data714.dat",
                                  "Data715.dat", "Data716.dat", "Data717.dat", "Data718.dat", "Data721.dat",
                                  "Data722.dat", "data71.dat",  "Result.prm",  "Kasen.mdb"};

} // namespace

TEST_F(CaseSave, FixtureReachSavedAsCase3)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(dialog->Fm6_Disp());
    EXPECT_EQ(dialog->f.caseNumber, "1");
    EXPECT_EQ(dialog->f.createdOn, "2026/12/13");
    EXPECT_EQ(dialog->f.surveyYear, "2010");
    EXPECT_EQ(dialog->f.mainRiver, fixture::kMainRiver);
    EXPECT_EQ(dialog->f.sectionKind, "現況");
    dialog->Form_Activate();
    EXPECT_FALSE(dialog->f.CalcCheckEnabled); // a reach read from the master database

    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "it's the 2010 survey"), Form6Rules::Outcome::Saved);
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"この情報を保存しますか？"});
    EXPECT_EQ(boxes.last().title, "確認");

    const auto files = tree(caseDir(3));
    for (const char* name : kCaseFiles)
        EXPECT_EQ(files.count(name), 1u) << name;
    EXPECT_EQ(files.size(), std::size(kCaseFiles));
    const std::string caseDb = caseDir(3) + "/data_03.MDB";
    EXPECT_EQ(std::system(("sqlite3 '" + caseDb + "' 'PRAGMA integrity_check' > /dev/null").c_str()), 0);
    EXPECT_EQ(jet::testing::Pragma(*jet::Database::open(caseDb), "freelist_count").toLong(), 0);
    EXPECT_EQ(tables(*jet::Database::open(caseDb)), tables(*work));
    // Copied and compacted, the case database has the usual mode of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(caseDb).permissions(), fs::perms(0666 & ~mask));

    // Writers in their order, then the database copy, the river database and the controller.
    EXPECT_EQ(writers->calls, (std::vector<std::string>{"Data711.dat 3", "data712.dat 3", "data713.dat 3", "Data714.dat 3",
                                                        "Data715.dat 3", "Data716.dat 3", "Data717.dat 3", "Data718.dat 3",
                                                        "Data721.dat 3", "Data722.dat 3", "data71.dat 3"}));
    EXPECT_EQ(doc->calls, (std::vector<std::string>{"SerializeOut 3", "SaveRunOptions 3", "CaseSave 3"}));
    EXPECT_EQ(registry(3), (std::vector<std::string>{"3", "2026/12/13", "2010", fixture::kMainRiver, "0", "10.5", "1",
                                                     "it's the 2010 survey"}));
    EXPECT_EQ(indexCaseNo(), 3);
    EXPECT_EQ(work->scalar("SELECT ケース番号 FROM 計算区間測量年度テーブル WHERE 支流河川名 = ?", {fixture::kMainRiver}).toLong(), 3);
    EXPECT_EQ(selCaseNo, 3);
    EXPECT_EQ(dialog->f.status, "");
    EXPECT_EQ(doc->caption, "Valmora - ｹｰｽ 3 : 現況 : 2010 : " + fixture::kMainRiver + " : 0.00 ～ 10.50 (km)");
    EXPECT_TRUE(work->isOpen());
    EXPECT_GT(work->scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 0);

    // The dialog shown again fills from the saved case; saving as 3 again asks first.
    ASSERT_TRUE(dialog->Fm6_Disp());
    EXPECT_EQ(dialog->f.caseNumber, "3");
    EXPECT_EQ(dialog->f.memo, "it's the 2010 survey");
    boxes.answer(msg::Yes).answer(msg::No);
    EXPECT_EQ(dialog->Ok(), Form6Rules::Outcome::StaysOpen);
    EXPECT_EQ(boxes.last().prompt, "ケース番号3は既に存在します。\r\n上書きしますか ?");
    EXPECT_EQ(boxes.last().title, "選択");
    EXPECT_EQ(boxes.last().style, msg::YesNo | msg::Question | msg::DefaultButton2);
    EXPECT_EQ(dialog->f.status, "") << "いいえ leaves nothing being checked";
    EXPECT_EQ(tree(caseDir(3)), files);
}

// A save makes each of its files durable once: the case folder's files go to the disk in
// one pass before the record says the case is whole, and the work database's own writes (the
// version and the ranges) are one commit.
TEST_F(CaseSave, ASaveFlushesEachFileOnceAndCommitsTheWorkDatabaseOnce)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    std::map<std::string, int> flushes;
    files::observeChanges({{}, [&](const files::ChangeEvent& e) {
                               if (e.what == files::Change::Flushed)
                                   ++flushes[e.path];
                           }});
    const auto outcome = save("3");
    files::observeChanges({});
    ASSERT_EQ(outcome, Form6Rules::Outcome::Saved);
    const std::string folder = files::resolve(caseDir(3));
    for (const char* name : kCaseFiles)
        EXPECT_EQ(flushes[folder + "/" + name], 1) << name;
    EXPECT_EQ(flushes[folder], 1);
    EXPECT_EQ(flushes[work->path()], 1);
}

TEST_F(CaseSave, NumbersOutsideOneToThirtyAreRefused)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "ケース番号は １～３０ までです。"},
        {"31", "ケース番号は １～３０ までです。"},
        {"", "ケース番号は １～３０ までです。"},
        {"ab", "ケース番号 数値チェックエラー"},
        {"1,500", "ケース番号は １～３０ までです。"},
        {"1,5", "ケース番号 数値チェックエラー"},
        // A whole-number box refuses a fraction, and what its two places leave of "2.5".
        {"2.5", "ケース番号 数値チェックエラー"},
        {"2.", "ケース番号 数値チェックエラー"},
    };
    for (const auto& [number, message] : cases) {
        // Refused before "この情報を保存しますか？" is asked: the only box is the refusal.
        msg::ScriptedMessages boxes;
        EXPECT_EQ(save(number), Form6Rules::Outcome::StaysOpen) << number;
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{message}) << number;
        EXPECT_EQ(boxes.last().title, "エラー");
        EXPECT_EQ(msg::iconOf(boxes.last().style), msg::Exclamation);
    }
    EXPECT_EQ(index->scalar("SELECT COUNT(*) FROM バックアップテーブル").toLong(), 0);
    EXPECT_TRUE(writers->calls.empty());

    // No at the first question hides the dialog and saves nothing.
    msg::ScriptedMessages boxes;
    boxes.answer(msg::No);
    EXPECT_EQ(save("3"), Form6Rules::Outcome::Hidden);
    EXPECT_FALSE(fs::exists(caseDir(3)));
}

TEST_F(CaseSave, SpinButtonStaysInsideTheRange)
{
    struct Case {
        std::string typed;
        bool up;
        std::string shown;
    };
    const std::vector<Case> cases = {{"1", false, "1"}, {"1", true, "2"}, {"29", true, "30"}, {"30", true, "30"},
                                     {"2", false, "1"}, {"ab", true, "1"}, {"7.6", false, "7"}};
    for (const auto& c : cases) {
        dialog->CaseNumberChanged(c.typed);
        c.up ? dialog->SpinUp() : dialog->SpinDown();
        EXPECT_EQ(dialog->f.caseNumber, c.shown) << c.typed;
    }
}

TEST_F(CaseSave, ASaveKilledBetweenStepsDamagesNothing)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    fs::create_directories(caseDir(3) + "/ZvC00001");
    touch(caseDir(3) + "/ZvC00001/ZvC.mdb");
    touch(caseDir(3) + "/Data7311.dat");
    const auto before = tree(caseDir(3));
    const auto registered = registry(3);

    for (int step : {1, 5, 11}) {
        writers->throwAt = step;
        boxes.answer(msg::Yes).answer(msg::Yes);
        EXPECT_EQ(save("3", "second"), Form6Rules::Outcome::StaysOpen) << step;
        EXPECT_EQ(boxes.last().prompt, "実行中にエラー (No.5) が発生しました。Fm6 Cmd1\r\nwriter stopped");
        EXPECT_EQ(registry(3), registered) << step;
        EXPECT_EQ(tree(caseDir(3)), before) << step;
        EXPECT_EQ(indexCaseNo(), 3);
        EXPECT_TRUE(work->isOpen());
    }

    // A new number: neither a registry row nor a folder remains, the ranges keep case 3.
    writers->throwAt = 4;
    boxes.answer(msg::Yes);
    EXPECT_EQ(save("4"), Form6Rules::Outcome::StaysOpen);
    EXPECT_TRUE(registry(4).empty());
    EXPECT_FALSE(fs::exists(caseDir(4)));
    EXPECT_EQ(indexCaseNo(), 3);
    EXPECT_EQ(work->scalar("SELECT ケース番号 FROM 計算区間測量年度テーブル WHERE 支流河川名 = ?", {fixture::kMainRiver}).toLong(), 3);
    EXPECT_EQ(doc->calls.back(), "CaseSave 3");
}

TEST_F(CaseSave, OverwriteKeepsConditionSetsAndDropsOldResults)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3"), Form6Rules::Outcome::Saved);
    fs::create_directories(caseDir(3) + "/ZvC00001");
    touch(caseDir(3) + "/ZvC00001/ZvC.mdb");
    for (const char* old : {"Data7311.dat", "info.dat", "hq.dsk"})
        touch(caseDir(3) + "/" + old);
    boxes.answer(msg::Yes).answer(msg::Yes);
    ASSERT_EQ(save("3", "again"), Form6Rules::Outcome::Saved);
    const auto files = tree(caseDir(3));
    EXPECT_EQ(files.count("ZvC00001/ZvC.mdb"), 1u);
    for (const char* old : {"Data7311.dat", "info.dat", "hq.dsk"})
        EXPECT_EQ(files.count(old), 0u) << old;
    EXPECT_EQ(files.size(), std::size(kCaseFiles) + 1);
    EXPECT_EQ(registry(3).back(), "again");
    // No folder of an earlier save is left beside the case.
    for (const auto& e : fs::directory_iterator(folders.gstrKadoDataDir))
        EXPECT_TRUE(e.path().filename() == "WorkData" || e.path().filename() == "data_03") << e.path();
}

// The question before a save over a case names the results of its runs that ended, which
// the save removes with every file of the folder.
TEST_F(CaseSave, TheOverwriteQuestionNamesTheResultsTheSaveRemoves)
{
    const struct {
        const char* what;
        std::vector<const char*> results;
        const char* removed;
    } rows[] = {
        {"no run", {}, ""},
        {"a flow run", {"data7311.dat"}, "上書きすると、不等流計算の結果は削除されます。\r\n"},
        {"a capacity run", {"ryuka.dat", "hq.dsk"}, "上書きすると、流下能力計算の結果は削除されます。\r\n"},
        {"both", {"data7311.dat", "ryuka.dat", "hq.dsk"}, "上書きすると、不等流計算と流下能力計算の結果は削除されます。\r\n"},
    };
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3"), Form6Rules::Outcome::Saved);
    for (const auto& row : rows) {
        for (const char* file : row.results)
            touch(caseDir(3) + "/" + file);
        boxes.answer(msg::Yes).answer(msg::No);
        EXPECT_EQ(save("3"), Form6Rules::Outcome::StaysOpen) << row.what;
        EXPECT_EQ(boxes.last().prompt, std::string("ケース番号3は既に存在します。\r\n") + row.removed + "上書きしますか ?")
            << row.what;
        for (const char* file : row.results)
            fs::remove(caseDir(3) + "/" + file);
    }
}

// The engines read and write the case folder itself: a save over a case that a going run
// reads is refused before anything is written, naming the run; a case no run reads is saved.
TEST_F(CaseSave, ASaveOverACaseAGoingRunReadsIsRefusedNamingTheRun)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "three"), Form6Rules::Outcome::Saved);
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("4", "four"), Form6Rules::Outcome::Saved);
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("5", "five"), Form6Rules::Outcome::Saved);
    const std::string simulate = folders.gstrSimulateDir;
    fs::create_directories(simulate);
    const std::string kado = folders.gstrKadoDataDir;
    struct Going {
        const char* batchFile;
        const char* control;
        std::string lines;
        const char* text;
        std::int16_t free; // a case the run does not read, saved over meanwhile
    };
    const Going runs[] = {
        {"Flowbat.bat", "SELMAR.INP", caseDir(3) + "/Data721.dat\r\n",
         "ケース 3 の不等流計算が実行中です。コンソールに終了が表示されてから保存してください。", 4},
        {"Kasyo.Bat", "DURNEL.INP", caseDir(3) + "/ZvC00001/Kasyores01.Dat\r\n",
         "ケース 3 の河床変動計算が実行中です。コンソールに終了が表示されてから保存してください。", 4},
        // A set's capacity run takes the flow results of each of its cases.
        {"vistel.bat", "VISTEL.INP",
         "0\r\n" + caseDir(4) + "/data7311.dat\r\n" + caseDir(4) + "/riv.jkn\r\n" + caseDir(3) + "/data7311.dat\r\n" +
             caseDir(3) + "/riv.jkn\r\n" + kado + "/rm00001/hq.dsk\r\n" + kado + "/rm00001/ryuka.dat\r\n",
         "流下能力計算が実行中です。コンソールに終了が表示されてから保存してください。", 5},
    };
    for (const Going& run : runs) {
        SCOPED_TRACE(run.batchFile);
        testsupport::WriteFile(simulate + "/" + run.control, cp932::fromUtf8(run.lines));
        ASSERT_EQ(runoutcome::RecordRunning(simulate, run.batchFile, ::getpgrp()), "");
        const auto before = tree(caseDir(3));
        const auto registered = registry(3);
        boxes.answer(msg::Yes);
        const std::size_t shown = boxes.shown().size();
        EXPECT_EQ(save("3", "over"), Form6Rules::Outcome::StaysOpen);
        // No overwrite question: the refusal comes first.
        ASSERT_EQ(boxes.shown().size(), shown + 2);
        EXPECT_EQ(boxes.last().prompt, run.text);
        EXPECT_EQ(dialog->f.status, "");
        EXPECT_EQ(tree(caseDir(3)), before);
        EXPECT_EQ(registry(3), registered);
        EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 3)));
        boxes.answer(msg::Yes).answer(msg::Yes);
        EXPECT_EQ(save(std::to_string(run.free), "free"), Form6Rules::Outcome::Saved);
        EXPECT_EQ(registry(run.free).back(), "free");
        runoutcome::RecordEnded(simulate, run.batchFile);
    }
    // Ended: the save over it goes on.
    boxes.answer(msg::Yes).answer(msg::Yes);
    EXPECT_EQ(save("3", "over"), Form6Rules::Outcome::Saved);
    EXPECT_EQ(registry(3).back(), "over");
}

// The registry's commit is kept although the disk fails the flush that makes it durable: the
// save finishes over the case it registered, and its box says what is stored and what the disk
// reported, at once and after a start.
TEST_F(CaseSave, ARegistrationTheIndexKeptFinishesTheSaveWhateverItsFlushMeets)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    touch(caseDir(3) + "/Data7311.dat");
    boxes.answer(msg::Yes).answer(msg::Yes);
    {
        jet::testing::FailingCommitFlush fault("index.MDB");
        ASSERT_EQ(save("3", "second"), Form6Rules::Outcome::Saved);
        EXPECT_EQ(fault.failed(), 1);
    }
    EXPECT_EQ(boxes.last().prompt, "ケース番号3を保存しました。\r\nただし、その書き込みでディスクがエラーを報告しました。"
                                   "デバイス I/O エラーです。ディスクが直るまでに電源が切れると、この変更が失われることがあります。");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(registry(3).back(), "second");
        EXPECT_EQ(tree(caseDir(3)).count("Data7311.dat"), 0u) << "the folder is the one registered";
        EXPECT_EQ(tree(caseDir(3)).size(), std::size(kCaseFiles));
        EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 3)));
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
    }
}

// A commit of the save that the disk cuts short before its commit point (the flush of its
// journal) stores nothing of it, the first commit (the work database's ranges) or the
// registration alike: the save is undone whole, over an existing case or as a new one, the box
// names the file and is no saved box, and the registry, the folders and the ranges keep what
// they held, at once and after a start.
TEST_F(CaseSave, ACommitCutShortBeforeItsPointUndoesTheSave)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    touch(caseDir(3) + "/Data7311.dat");
    const auto before = tree(caseDir(3));
    const auto registered = registry(3);
    for (const char* database : {"work.MDB", "index.MDB"})
        for (const char* number : {"3", "4"}) {
            SCOPED_TRACE(std::string(database) + ", case " + number);
            const bool over = number == std::string("3");
            boxes.answer(msg::Yes);
            if (over)
                boxes.answer(msg::Yes);
            {
                jet::testing::FailingJournalFlush fault(database);
                EXPECT_EQ(save(number, "second"), Form6Rules::Outcome::StaysOpen);
                EXPECT_EQ(fault.failed(), 1);
            }
            EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.3000) が発生しました。Fm6 Cmd1\r\nファイル '", 0), 0u)
                << boxes.last().prompt;
            EXPECT_NE(boxes.last().prompt.find(std::string(database) + "-journal' に書き込めません。デバイス I/O エラーです。"),
                      std::string::npos)
                << boxes.last().prompt;
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_EQ(registry(3), registered);
                EXPECT_EQ(tree(caseDir(3)), before);
                EXPECT_TRUE(registry(4).empty());
                EXPECT_FALSE(fs::exists(caseDir(4)));
                EXPECT_EQ(indexCaseNo(), 3);
                EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
            }
            EXPECT_TRUE(work->isOpen());
        }
}

TEST_F(CaseSave, FailedCopyReopensTheWorkDatabase)
{
    // A folder where the database copy has to go, left there before the copy starts.
    writers->hook = [&](int step, std::int16_t) {
        if (step == 0)
            fs::create_directories(apppaths::GetCaseMdbPath(root, 6));
    };
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    EXPECT_EQ(save("6"), Form6Rules::Outcome::StaysOpen);
    EXPECT_NE(boxes.last().prompt.find("Fm6 Cmd1"), std::string::npos);
    ASSERT_TRUE(work->isOpen());
    EXPECT_GT(work->scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 0);
    EXPECT_TRUE(registry(6).empty());
    EXPECT_FALSE(fs::exists(caseDir(6)));
}

TEST_F(CaseSave, FailedCompactionWarnsAndFinishesTheSave)
{
    // Another program holding the working river database: its compaction cannot run.
    const int held = ::open(files::resolve(app->Path_Kasen()).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    const auto outcome = save("7");
    ::close(held);
    ASSERT_EQ(outcome, Form6Rules::Outcome::Saved);
    const auto prompts = boxes.prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[1].substr(0, 16), "mdlDb.DB_Compact");
    // The save's own box names the file and the cause as the compaction's does.
    EXPECT_EQ(prompts[2], "Form6.CaseSave" + prompts[1].substr(16));
    EXPECT_NE(prompts[2].find(files::resolve(app->Path_Kasen())), std::string::npos) << prompts[2];
    EXPECT_TRUE(fs::exists(caseDir(7) + "/Kasen.mdb"));
    EXPECT_TRUE(fs::exists(caseDir(7) + "/data_07.MDB"));
    EXPECT_EQ(registry(7).at(0), "7");
    EXPECT_EQ(doc->calls.back(), "CaseSave 7");
    EXPECT_EQ(doc->document->CaseNumber(), 7);
}

// A case file that meets an I/O error as it is put in place, the run options and the river
// database of sediment inputs as much as the others, fails the save as a whole, naming the
// file and the cause: the previous save stays registered and whole.
TEST_F(CaseSave, AnIOErrorPlacingAnyCaseFileFailsTheSave)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    for (const char* file : {"Result.prm", "Kasen.mdb"}) {
        SCOPED_TRACE(file);
        const auto before = tree(caseDir(3));
        ASSERT_EQ(before.count(file), 1u);
        const auto registered = registry(3);
        doc->document->Result.FutouParam.AdjustQuantity ^= 1; // options that differ from the saved ones
        files::observeChanges({[&](const files::ChangeEvent& e) {
                                   const fs::path to(e.to);
                                   return e.what == files::Change::Renamed && to.filename() == file &&
                                                  to.parent_path().filename() == "data_03"
                                              ? EIO
                                              : 0;
                               },
                               {}});
        boxes.answer(msg::Yes).answer(msg::Yes);
        const auto outcome = save("3", "second");
        files::observeChanges({});
        EXPECT_EQ(outcome, Form6Rules::Outcome::StaysOpen);
        EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.75) が発生しました。Fm6 Cmd1\r\nファイル '", 0), 0u)
            << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find(std::string(file) + "' に書き込めません。デバイス I/O エラーです。"), std::string::npos)
            << boxes.last().prompt;
        EXPECT_EQ(tree(caseDir(3)), before);
        EXPECT_EQ(registry(3), registered);
        EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 3)));
    }
}

// A save refused by a full disk at any case file leaves the work database as it was, its
// copy of the ranges and its version rows included, whatever the ranges of the index.
TEST_F(CaseSave, ASaveRefusedOnAFullDiskLeavesTheWorkDatabaseAsItWas)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    // The work database's ranges as a case opened since left them, other than the index's.
    work->execute("UPDATE 計算区間測量年度テーブル SET ケース番号 = 9");
    work->execute("UPDATE 属性テーブル SET [Value] = '0' WHERE [Key] = 'VersionMinor'");
    const auto before = tables(*work);
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               const fs::path to(e.to);
                               return e.what == files::Change::Renamed && to.filename() == "Result.prm" &&
                                              to.parent_path().filename() == "data_04"
                                          ? ENOSPC
                                          : 0;
                           },
                           {}});
    boxes.answer(msg::Yes);
    const auto outcome = save("4", "second");
    files::observeChanges({});
    EXPECT_EQ(outcome, Form6Rules::Outcome::StaysOpen);
    EXPECT_NE(boxes.last().prompt.find("に書き込めません。ディスクの空き領域が不足しています。"), std::string::npos)
        << boxes.last().prompt;
    EXPECT_EQ(tables(*work), before);
    EXPECT_TRUE(registry(4).empty());
}

// The river database of sediment inputs is part of the case: a save that cannot write it
// (a folder in its place, as a full disk refuses it) is undone, and the previous save with its
// copy stays.
TEST_F(CaseSave, ACaseWithoutItsRiverbedInputsIsNotSaved)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    const auto before = tree(caseDir(3));
    const auto registered = registry(3);
    ASSERT_EQ(before.count("Kasen.mdb"), 1u);

    doc->beforeSerializeOut = [&](std::int16_t n, files::BatchedFlushes&) {
        fs::create_directories(caseDir(n) + "/Kasen.mdb/in the way");
    };
    boxes.answer(msg::Yes).answer(msg::Yes);
    EXPECT_EQ(save("3", "second"), Form6Rules::Outcome::StaysOpen);
    EXPECT_NE(boxes.last().prompt.find("Kasen.mdb' に書き込めません。同じ名前のフォルダーがあります。"), std::string::npos)
        << boxes.last().prompt;
    EXPECT_EQ(tree(caseDir(3)), before);
    EXPECT_EQ(registry(3), registered);
    EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 3)));
}

// A previous folder that cannot be cleared once the case is registered (a condition set of
// the same name already in the new folder) leaves the case saved, says which folder stays,
// and leaves no record: the next start does not register the case again after its delete.
TEST_F(CaseSave, APreviousFolderThatCannotBeClearedLeavesNoRecordThatRegistersTheCaseAgain)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    fs::create_directories(caseDir(3) + "/ZvC00001");
    touch(caseDir(3) + "/ZvC00001/ZvC.mdb");
    writers->hook = [&](int step, std::int16_t n) {
        if (step == 1)
            fs::create_directories(caseDir(n) + "/ZvC00001");
    };
    boxes.answer(msg::Yes).answer(msg::Yes);
    ASSERT_EQ(save("3", "second"), Form6Rules::Outcome::Saved);
    EXPECT_EQ(boxes.last().title, "WokBackup");
    EXPECT_EQ(boxes.last().prompt.rfind("ケース番号3を保存しましたが、前回の保存のフォルダーを片付けられません。\r\nファイル '", 0), 0u)
        << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find("data_03.save1'"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(registry(3).back(), "second");
    EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 3)));

    // The user deletes the case; the next start leaves it deleted, and its previous folder goes.
    index->execute("DELETE FROM バックアップテーブル WHERE ケース番号 = 3");
    fs::remove_all(caseDir(3));
    EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
    EXPECT_TRUE(registry(3).empty());
    EXPECT_FALSE(fs::exists(caseDir(3) + ".save1"));
}

// A case folder that cannot be written, or a condition set's folder inside it, is refused
// before anything moves, naming it.
TEST_F(CaseSave, AReadOnlyCaseFolderIsRefusedBeforeAnythingMoves)
{
    const std::pair<std::int16_t, std::string> folders[] = {{3, ""}, {4, "/ZvC00001"}};
    for (const auto& [n, inside] : folders) {
        SCOPED_TRACE(n);
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        ASSERT_EQ(save(std::to_string(n), "first"), Form6Rules::Outcome::Saved);
        testsupport::WriteFile(caseDir(n) + "/ZvC00001/Kasyo.dat", "set");
        {
            testsupport::ReadOnlyFolder readOnly(caseDir(n) + inside);
            if (!readOnly.made())
                GTEST_SKIP() << "no way to make a folder read-only here";
            const auto before = tree(caseDir(n));
            boxes.answer(msg::Yes).answer(msg::Yes);
            EXPECT_EQ(save(std::to_string(n), "second"), Form6Rules::Outcome::StaysOpen);
            EXPECT_EQ(tree(caseDir(n)), before);
        }
        EXPECT_NE(boxes.last().prompt.find(caseDir(n) + inside + "' "), std::string::npos) << boxes.last().prompt;
        // A read-only mount, or (without the rights for one) a folder without write permission.
        EXPECT_TRUE(boxes.last().prompt.find("読み取り専用です。") != std::string::npos ||
                    boxes.last().prompt.find("権限がありません。") != std::string::npos)
            << boxes.last().prompt;
        EXPECT_EQ(registry(n).back(), "first");
        EXPECT_FALSE(fs::exists(casejournal::PathOf(root, n)));
        EXPECT_FALSE(fs::exists(caseDir(n) + ".save1"));
    }
}

// A save that reported an error registers nothing: with the work database held by another
// program when the save writes to it, the save shows the box and is undone, even when the
// other program lets go while the box is up.
TEST_F(CaseSave, ASaveThatReportsAnErrorRegistersNothing)
{
    struct LettingGoAtTheFirstError : msg::ScriptedMessages {
        std::function<void()> letGo;
        msg::Answer box(const msg::Box& shown) override
        {
            if (letGo && msg::buttonsFor(shown.style).size() == 1)
                std::exchange(letGo, nullptr)();
            return ScriptedMessages::box(shown);
        }
    } boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    const auto before = tree(caseDir(3));
    const auto registered = registry(3);

    auto other = jet::Database::open(work->path());
    std::optional<jet::Transaction> held(std::in_place, *other);
    other->execute("DELETE FROM 属性テーブル");
    boxes.letGo = [&] { held.reset(); };
    boxes.answer(msg::Yes).answer(msg::Yes);
    boxes.cancelWait();
    EXPECT_EQ(save("3", "second"), Form6Rules::Outcome::StaysOpen);
    ASSERT_GE(boxes.shown().size(), 5u);
    EXPECT_EQ(std::count_if(boxes.shown().begin(), boxes.shown().end(), [](const auto& b) { return b.isWait; }), 1);
    EXPECT_EQ(boxes.shown().size(), 5u) << boxes.last().prompt;
    EXPECT_EQ(registry(3), registered);
    EXPECT_EQ(tree(caseDir(3)), before);
    EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 3)));
}

// キャンセル of the wait for another program writing the index, as the save checks whether the
// case exists, ends the save with one box naming the file and the program: the dialog stays
// open with what was typed, and nothing is written.
TEST_F(CaseSave, ACancelledWaitInTheChecksKeepsTheDialogAndWritesNothing)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "first"), Form6Rules::Outcome::Saved);
    const auto before = tree(caseDir(3));
    const auto registered = registry(3);
    const auto sections = work->scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong();

    ASSERT_TRUE(dialog->Fm6_Disp());
    dialog->Form_Activate();
    dialog->CaseNumberChanged("3");
    dialog->f.memo = "second";
    const std::size_t shownBefore = boxes.shown().size();
    const std::string indexPath = index->path();
    testsupport::OtherProgram other(jet::testing::HoldElsewhere("pellock", indexPath, true));
    ASSERT_GT(other.pid(), 0);
    const std::string holder = "pellock (PID " + std::to_string(other.pid()) + ")";
    boxes.answer(msg::Yes);
    boxes.cancelWait();
    EXPECT_EQ(dialog->Ok(), Form6Rules::Outcome::StaysOpen);
    other.End();

    ASSERT_EQ(boxes.shown().size(), shownBefore + 3);
    EXPECT_TRUE(boxes.shown()[shownBefore + 1].isWait);
    const std::string& error = boxes.last().prompt;
    EXPECT_EQ(error.rfind("実行中にエラー (No.3186) が発生しました。Fm6 Cmd1\r\n", 0), 0u) << error;
    EXPECT_NE(error.find(indexPath), std::string::npos) << error;
    EXPECT_NE(error.find(holder), std::string::npos) << error;
    EXPECT_EQ(dialog->f.caseNumber, "3");
    EXPECT_EQ(dialog->f.memo, "second");
    EXPECT_EQ(dialog->f.status, "");
    EXPECT_EQ(registry(3), registered);
    EXPECT_EQ(tree(caseDir(3)), before);
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), sections);
}

TEST_F(CaseSave, ConditionsOnlySaveCopiesTheOpenedCase)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3"), Form6Rules::Outcome::Saved);
    openCase(3);
    const auto registered = registry(3);
    writers->calls.clear();

    // Refused to the opened case's own number, before anything is written.
    boxes.answer(msg::Yes).answer(msg::Yes);
    ASSERT_TRUE(dialog->Fm6_Disp());
    dialog->Form_Activate();
    EXPECT_TRUE(dialog->f.CalcCheckEnabled);
    dialog->f.CalcCheck = true;
    dialog->f.memo = "changed";
    EXPECT_EQ(dialog->Ok(), Form6Rules::Outcome::StaysOpen);
    EXPECT_EQ(boxes.last().prompt, "このケース番号の情報は、現在読込まれています。\r\n計算条件のみの保存はできません。");
    EXPECT_EQ(registry(3), registered);
    EXPECT_TRUE(writers->calls.empty());

    // A section edited since the open is not in the river files this save copies: the work
    // database stays changed against case 5's files.
    state.openCase.WorkChanged();
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("5", "conditions", true), Form6Rules::Outcome::Saved);
    EXPECT_TRUE(state.openCase.Changed());
    EXPECT_EQ(writers->calls, (std::vector<std::string>{"Data721.dat 5", "Data722.dat 5", "Data715.dat 5"}));
    const auto source = tree(caseDir(3));
    const auto target = tree(caseDir(5));
    for (const char* name : {"Data711.dat", "data712.dat", "Data718.dat", "data71.dat", "Kasen.mdb"})
        EXPECT_EQ(target.at(name), source.at(name)) << name;
    EXPECT_EQ(target.at("Data721.dat"), "Data721.dat of case 5\r\n");
    EXPECT_EQ(target.count("data_05.MDB"), 1u);
    EXPECT_EQ(doc->calls.back(), "CaseSave 5");
    EXPECT_EQ(doc->document->CaseNumber(), 5);
    EXPECT_EQ(registry(5).back(), "conditions");

    // Only conditions changed since the open: the save writes all of them, nothing is left
    // for a run to ask about.
    openCase(3);
    {
        const OpenCase::ConditionsCommit conditions(state.openCase);
        state.openCase.WorkChanged();
    }
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("6", "conditions only", true), Form6Rules::Outcome::Saved);
    EXPECT_FALSE(state.openCase.Changed());
}

// Case 3 opened and saved as case 5: the open case is 5 for the archive screen as for the
// conditions-only save, so the archive keeps case 5 and lets case 3 go, and the save copies
// case 5's files.
TEST_F(CaseSave, AfterASaveUnderAnotherNumberTheArchiveAndTheConditionsOnlySaveSeeTheNewCase)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3"), Form6Rules::Outcome::Saved);
    openCase(3);
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("5", "case 5"), Form6Rules::Outcome::Saved);
    EXPECT_EQ(doc->document->CaseNumber(), 5);

    lzh::Archiver archiver;
    FormBkupDbRules archive(*index, root, archiver, state);
    const auto rowOf = [&](std::int16_t n) {
        archive.FormInit();
        for (std::size_t i = 0; i < archive.lines.size(); ++i)
            if (std::atoi(archive.lines[i].c_str()) == n)
                return int(i);
        return -1;
    };
    EXPECT_FALSE(archive.Delete_Click(rowOf(5)));
    EXPECT_EQ(boxes.last().prompt, "ケース番号5の情報は、現在読込まれています。\r\n閉じてから削除してください。");
    boxes.answer(msg::Yes);
    ASSERT_TRUE(archive.Delete_Click(rowOf(3)));
    EXPECT_FALSE(fs::exists(caseDir(3)));
    EXPECT_TRUE(registry(3).empty());

    boxes.answer(msg::Yes);
    const auto shown = boxes.shown().size();
    ASSERT_EQ(save("7", "conditions", true), Form6Rules::Outcome::Saved);
    EXPECT_EQ(boxes.shown().size(), shown + 1u) << boxes.last().prompt;
    const auto source = tree(caseDir(5));
    const auto target = tree(caseDir(7));
    for (const char* name : {"Data711.dat", "data712.dat", "Data718.dat", "data71.dat", "Kasen.mdb"})
        EXPECT_EQ(target.at(name), source.at(name)) << name;
}

// Conditions saved over an existing case from an opened case that lacks files, or with a
// writer that stops: one box, and the case and its registry row stay as they were.
TEST_F(CaseSave, AConditionsOnlySaveThatFailsAStepKeepsTheCaseItWouldReplace)
{
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3"), Form6Rules::Outcome::Saved);
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("5", "case 5"), Form6Rules::Outcome::Saved);
    openCase(3);
    const auto before = tree(caseDir(5));
    const auto registered = registry(5);

    const std::pair<const char*, std::function<void()>> faults[] = {
        {"files missing from the opened case",
         [&] {
             fs::remove(caseDir(3) + "/Data714.dat");
             fs::remove(caseDir(3) + "/Kasen.mdb");
         }},
        {"a writer that stops", [&] { writers->throwAt = 10; }},
    };
    for (const auto& [fault, cause] : faults) {
        cause();
        boxes.answer(msg::Yes).answer(msg::Yes);
        const auto shown = boxes.shown().size();
        EXPECT_EQ(save("5", "conditions", true), Form6Rules::Outcome::StaysOpen) << fault;
        ASSERT_EQ(boxes.shown().size(), shown + 3u) << fault;
        EXPECT_NE(boxes.last().prompt.find("CondCopy"), std::string::npos) << fault << ": " << boxes.last().prompt;
        EXPECT_EQ(tree(caseDir(5)), before) << fault;
        EXPECT_EQ(registry(5), registered) << fault;
    }
}

// A conditions-only save as a new case whose disk fails any one of its file calls, before or
// after a commit point: the save says saved if and only if the index holds the case's row after
// a start, and the row and the folder agree: no folder without a row, no row without a folder.
TEST_F(CaseSave, AConditionsOnlySaveAsANewCaseFailingAtAnyCallRegistersTheFolderItLeaves)
{
    msg::ScriptedMessages setUp;
    setUp.answer(msg::Yes);
    ASSERT_EQ(save("3"), Form6Rules::Outcome::Saved);
    bool walked = false;
    for (int n = 1; !walked; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        openCase(3);
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        Form6Rules::Outcome outcome = Form6Rules::Outcome::Hidden;
        std::string failed;
        {
            jet::testing::FailingFileCall fault(n);
            outcome = save("5", "conditions", true);
            walked = fault.calls() < n;
            failed = fault.failedCall();
        }
        SCOPED_TRACE(failed);
        const bool saved = outcome == Form6Rules::Outcome::Saved;
        EXPECT_TRUE(saved || outcome == Form6Rules::Outcome::StaysOpen);
        for (const std::string& prompt : boxes.prompts())
            EXPECT_TRUE(saved || (prompt.find("保存しました") == std::string::npos &&
                                  prompt.find("保存されました") == std::string::npos))
                << prompt;
        // The start.
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
        const bool registered = mdlIndexMdb::CaseExists(*jet::Database::open(index->path()), 5);
        EXPECT_EQ(registered, saved);
        EXPECT_EQ(fs::exists(caseDir(5)), registered);
        EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 5)));
        if (walked) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(boxes.shown().size(), 1u) << boxes.last().prompt;
        }
        fs::remove_all(caseDir(5));
        index->execute("DELETE FROM バックアップテーブル WHERE ケース番号 = 5");
    }
}

TEST_F(CaseSave, CaseWritersOfTheWorkDatabaseFillTheFolder)
{
    WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return danmenKind; },
                         [this] { return doc->document->DanmenKind; });
    Form6Rules withReal(databases(), shared(), real, *doc);
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_TRUE(withReal.Fm6_Disp());
    withReal.CaseNumberChanged("3");
    ASSERT_EQ(withReal.Ok(), Form6Rules::Outcome::Saved);
    EXPECT_EQ(boxes.prompts().size(), 1u) << boxes.prompts().back();

    // The same files as the writers' own full sequence writes into another folder.
    fs::create_directories(caseDir(9));
    ASSERT_TRUE(casefiles::CaseFiles(*work, root).PutAll(9, *work, *doc->document->DanmenKind, nullptr));
    const auto saved = tree(caseDir(3));
    const auto direct = tree(caseDir(9));
    for (const auto& [name, bytes] : direct) {
        ASSERT_EQ(saved.count(name), 1u) << name;
        EXPECT_EQ(saved.at(name), bytes) << name;
    }
    EXPECT_EQ(direct.size(), 11u);
    for (const char* name : kCaseFiles)
        EXPECT_EQ(saved.count(name), 1u) << name;
    // The case database is copied from the rebuilt output tables the section files come from.
    auto caseDb = jet::Database::open(caseDir(3) + "/data_03.MDB");
    for (const char* table : {"河川マスター出力テーブル", "現況河道断面出力テーブル", "現況横断面図座標出力テーブル"}) {
        const std::string count = std::string("SELECT COUNT(*) FROM ") + table;
        EXPECT_GT(caseDb->scalar(count).toLong(), 0) << table;
        EXPECT_EQ(caseDb->scalar(count).toLong(), work->scalar(count).toLong()) << table;
    }
}

TEST_F(CaseSave, AWriterThatCannotWriteItsFileWholeUndoesTheSave)
{
    WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return danmenKind; },
                         [this] { return doc->document->DanmenKind; });
    Form6Rules withReal(databases(), shared(), real, *doc);
    const auto saveAs = [&](const std::string& number) {
        EXPECT_TRUE(withReal.Fm6_Disp());
        withReal.CaseNumberChanged(number);
        withReal.f.memo = "memo " + number;
        return withReal.Ok();
    };
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(saveAs("3"), Form6Rules::Outcome::Saved);
    const auto before = tree(caseDir(3));
    const auto registered = registry(3);

    // Too wide for the coefficients' 10 columns: the last but one writer stops.
    work->execute("UPDATE 係数テーブル SET 項目1 = 12345678901");
    for (const std::string number : {"3", "4"}) {
        boxes.answer(msg::Yes);
        if (number == "3")
            boxes.answer(msg::Yes); // overwrite
        const auto shown = boxes.shown().size();
        EXPECT_EQ(saveAs(number), Form6Rules::Outcome::StaysOpen) << number;
        ASSERT_EQ(boxes.shown().size(), shown + (number == "3" ? 3u : 2u)) << "the writer's box and no other";
        EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.6) が発生しました。Put722\r\n項目1 の値", 0), 0u) << boxes.last().prompt;
    }
    EXPECT_EQ(tree(caseDir(3)), before);
    EXPECT_EQ(registry(3), registered);
    EXPECT_TRUE(registry(4).empty());
    EXPECT_FALSE(fs::exists(caseDir(4)));
    // The runs follow the document's case, still the one saved whole.
    EXPECT_EQ(doc->calls.back(), "CaseSave 3");
    EXPECT_EQ(doc->document->CaseNumber(), 3);
}

// Saves killed at random moments (a child process per save, SIGKILL), each followed by the
// next start's recovery: every registered case has a whole folder holding that save, a
// case that was never registered has no folder, nothing is left aside, and the condition
// sets of an overwritten case survive.
TEST_F(CaseSave, ASaveKilledAnywhereIsFinishedOrUndoneAtTheNextStart)
{
    // Each save leaves its memo in its folder, so the folder tells which save it holds.
    writers->hook = [&](int step, std::int16_t n) {
        if (step == 1)
            std::ofstream(caseDir(n) + "/memo.txt", std::ios::binary) << dialog->f.memo;
    };
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(save("3", "save 0"), Form6Rules::Outcome::Saved);
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    fs::create_directories(caseDir(3) + "/ZvC00001");
    touch(caseDir(3) + "/ZvC00001/ZvC.mdb");

    const auto expectWholeOrAbsent = [&](std::int16_t n, int attempt) {
        const auto row = registry(n);
        if (row.empty()) {
            EXPECT_FALSE(fs::exists(caseDir(n))) << "case " << n << ", attempt " << attempt;
            return;
        }
        const auto files = tree(caseDir(n));
        ASSERT_EQ(files.count("memo.txt"), 1u) << "case " << n << ", attempt " << attempt;
        EXPECT_EQ(files.at("memo.txt"), row.back()) << "case " << n << ", attempt " << attempt;
        for (const char* name : kCaseFiles)
            EXPECT_EQ(files.count(std::string(name) == "data_03.MDB" ? apppaths::CaseNumberText(n).insert(0, "data_") + ".MDB" : name), 1u)
                << name << " of case " << n << ", attempt " << attempt;
    };

    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> moment(0, long(oneSave.count() * 6 / 5));
    for (int attempt = 1; attempt <= 20; ++attempt) {
        const std::int16_t n = attempt % 2 ? 3 : std::int16_t(10 + attempt / 2);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            boxes.answer(msg::Yes).answer(msg::Yes);
            save(std::to_string(n), "save " + std::to_string(attempt));
            ::_exit(0);
        }
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
        expectWholeOrAbsent(3, attempt);
        expectWholeOrAbsent(n, attempt);
        EXPECT_EQ(tree(caseDir(3)).count("ZvC00001/ZvC.mdb"), 1u) << attempt;
        for (const auto& e : fs::directory_iterator(folders.gstrKadoDataDir)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "WorkData" || (name.rfind("data_", 0) == 0 && name.find('.') == std::string::npos))
                << name << ", attempt " << attempt;
        }
    }
}

// A power cut anywhere in a save over a case leaves, once the next start has run, the case
// registered with its previous save's folder or with the new one, its condition sets kept,
// and a file the save replaced outside its new folder new once the case is: every state the
// model of crashstates.h allows. The states are checked in slices, one a test.
class CaseSavePowerCut : public CaseSave, public ::testing::WithParamInterface<int> {};

TEST_P(CaseSavePowerCut, AnywhereLeavesThePreviousSaveOrTheNew)
{
    const std::string outside = folders.gstrKadoDataDir + "/WorkData/outside.txt";
    writers->hook = [&](int step, std::int16_t n) {
        if (step == 1)
            std::ofstream(caseDir(n) + "/memo.txt", std::ios::binary) << dialog->f.memo;
    };
    doc->beforeSerializeOut = [&](std::int16_t, files::BatchedFlushes& batch) {
        ASSERT_EQ(files::replaceFile(outside, [&](std::ostream& out) { out << dialog->f.memo; }, batch), files::Replaced::Done);
    };
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_EQ(save("3", "save 0"), Form6Rules::Outcome::Saved);
    fs::create_directories(caseDir(3) + "/ZvC00001");
    touch(caseDir(3) + "/ZvC00001/ZvC.mdb");
    const auto previous = tree(caseDir(3));
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(folders.gstrKadoDataDir);
        boxes.answer(msg::Yes).answer(msg::Yes);
        ASSERT_EQ(save("3", "save 1"), Form6Rules::Outcome::Saved);
        states = recorded.states();
    }
    const auto saved = tree(caseDir(3));
    RecordProperty("crash_states", int(states.size()));
    std::cout << "a save over a case: " << states.size() << " crash states\n";
    testsupport::ScratchDir scratch("crash");
    const std::string failures = testsupport::checkEachState(states, scratch.path(), "河道データ", [&](const std::string& kado) {
        const std::string stateRoot = fs::path(kado).parent_path().string();
        auto stateIndex = jet::Database::open(apppaths::GetIndexMdbPath(stateRoot));
        EXPECT_TRUE(casejournal::sweepLeftovers(*stateIndex, stateRoot).empty());
        const std::string memo = stateIndex->scalar("SELECT メモ FROM バックアップテーブル WHERE ケース番号 = 3").toString();
        const std::string dir = apppaths::GetCaseDir(stateRoot, 3);
        const auto folder = fs::exists(dir) ? tree(dir) : std::map<std::string, std::string>();
        const std::string placed = kado + "/WorkData/outside.txt";
        if (memo == "save 1" && (!fs::exists(placed) || testsupport::ReadFile(placed) != "save 1"))
            return std::string("registered 'save 1' without the file it replaced outside its folder");
        if ((memo == "save 0" && folder == previous) || (memo == "save 1" && folder == saved))
            return std::string();
        return "registered '" + memo + "', folder " +
               (folder == previous ? "of save 0" : folder == saved ? "of save 1" : std::to_string(folder.size()) + " files");
    }, {GetParam(), 4});
    EXPECT_EQ(failures, "");
}

INSTANTIATE_TEST_SUITE_P(Slices, CaseSavePowerCut, ::testing::Range(0, 4));

