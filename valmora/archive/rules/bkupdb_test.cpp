#include "valmora/archive/rules/testing/bkupdbtest.h"

#include "shared/common/runoutcome.h"
#include "shared/store/casejournal.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/lzh/lzh.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/otherprogram.h"
#include "platform/text/cp932.h"

#include <chrono>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

using bkupdbtest::BkupDbTest;
using bkupdbtest::Records;

namespace {

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Boxes that look at the disk as they are shown.
class BoxSeeing : public msg::ScriptedMessages {
public:
    explicit BoxSeeing(std::function<void()> look) : look_(std::move(look)) {}
    msg::Answer box(const msg::Box& box) override
    {
        look_();
        return ScriptedMessages::box(box);
    }

private:
    std::function<void()> look_;
};

} // namespace

TEST_F(BkupDbTest, ExportedCaseListsVerifiesAndExtractsWithStandardTools)
{
    saveCase(5, 0, "初回");
    const std::string archive = exportCase(5, (scratch / "case5.lzh").string());

    EXPECT_EQ(cp932::fromUtf8("2024/05/01\r\n 2010 \r\n青葉川\r\n 0.1 \r\n 12.3 \r\n 0 \r\n初回\r\n"),
              ReadFile(caseDir(5) + "/info.dat"));
    std::string listing = (scratch / "listing.txt").string();
    ASSERT_EQ(0, std::system(("lhasa l " + archive + " > " + listing).c_str()));
    for (const char* name : {"info.dat", "data_05.MDB", "ZvC00001/ZvC.mdb"})
        EXPECT_NE(std::string::npos, ReadFile(listing).find(name)) << name;
    EXPECT_EQ(0, Shell("lhasa t " + archive));
    fs::create_directories(scratch / "x");
    ASSERT_EQ(0, Shell("cd " + (scratch / "x").string() + " && lhasa xq " + archive));
    EXPECT_EQ(tree(caseDir(5)), tree((scratch / "x").string()));
}

TEST_F(BkupDbTest, ExportedArchivesImportAsAnotherCaseInsertingThenOverwritingTheRow)
{
    const std::string memo = "右岸 'quoted' \"memo\"";
    saveCase(5, 0, memo);
    saveCase(7, 1, "");
    const std::string five = exportCase(5, (scratch / "five.lzh").string());
    const std::string seven = exportCase(7, (scratch / "seven.lzh").string());
    const std::string sixLines = ReadFile(caseDir(7) + "/info.dat");
    EXPECT_EQ(6, std::count(sixLines.begin(), sixLines.end(), '\n'));

    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(FormInpCaseNoRules::Outcome::Imported, importAs(five, "12"));
        EXPECT_TRUE(boxes.shown().empty());
    }
    auto imported = tree(caseDir(12));
    EXPECT_EQ(ReadFile(caseDir(5) + "/data_05.MDB"), imported["data_12.MDB"]);
    EXPECT_EQ(ReadFile(caseDir(5) + "/ZvC00001/ZvC.mdb"), imported["ZvC00001/ZvC.mdb"]);
    EXPECT_EQ(ReadFile(caseDir(5) + "/Kasen.mdb"), imported["Kasen.mdb"]);
    EXPECT_FALSE(imported.count("info.dat"));
    EXPECT_FALSE(imported.count("data_05.MDB"));
    EXPECT_EQ((std::vector<std::string>{"12", "2024/05/01", "2010", "青葉川", "0.1", "12.3", "0", memo}),
              registryRow(12));
    EXPECT_EQ(3u, rules->lines.size()); // refilled

    // Into a registered number: the row is overwritten, section kind and empty memo
    // included, and the folder holds the archive's case alone.
    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(FormInpCaseNoRules::Outcome::Imported, importAs(seven, "12"));
    }
    EXPECT_EQ((std::vector<std::string>{"12", "2024/05/01", "2010", "青葉川", "0.1", "12.3", "1", ""}), registryRow(12));
    auto replaced = tree(caseDir(12));
    EXPECT_EQ(ReadFile(caseDir(7) + "/data_07.MDB"), replaced["data_12.MDB"]);
    EXPECT_EQ(tree(caseDir(7)).size() - 1, replaced.size()); // all but info.dat
    EXPECT_EQ((std::vector<std::string>{"WorkData", "data_05", "data_07", "data_12"}), kadoEntries());
}

TEST_F(BkupDbTest, ArchiveChosenFromInsideTheTargetFolderIsReadBeforeTheSwap)
{
    saveCase(12, 0, "self");
    const std::string archive = exportCase(12, caseDir(12) + "/own.lzh");
    for (const auto& e : lzh::List(archive)) EXPECT_NE("own.lzh", e.path);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(FormInpCaseNoRules::Outcome::Imported, importAs(archive, "12"));
    EXPECT_FALSE(ReadFile(caseDir(12) + "/data_12.MDB").empty());
    EXPECT_EQ("self", registryRow(12).back());
}

namespace {

std::string Replaced(std::string bytes, const std::string& from, const std::string& to)
{
    auto at = bytes.find(from);
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
}

} // namespace

TEST_F(BkupDbTest, RefusedArchivesLeaveTheCaseTheyWereMeantToReplaceAsItWas)
{
    saveCase(5, 0, "five");
    saveCase(12, 1, "twelve");
    const std::string good = ReadFile(exportCase(5, (scratch / "good.lzh").string()));

    // Archives made from folders that lack what a case archive holds.
    WriteFile(scratch / "noinfo" / "data_05.MDB", "db");
    lzh::Archive((scratch / "noinfo.lzh").string(), (scratch / "noinfo").string());
    WriteFile(scratch / "nodb" / "info.dat", "2024/05/01\r\n2010\r\n川\r\n0\r\n1\r\n0\r\n");
    lzh::Archive((scratch / "nodb.lzh").string(), (scratch / "nodb").string());
    WriteFile(scratch / "badinfo" / "info.dat", "2024/05/01\r\nlast year\r\n川\r\n0\r\n1\r\n0\r\n");
    WriteFile(scratch / "badinfo" / "data_01.MDB", "db");
    lzh::Archive((scratch / "badinfo.lzh").string(), (scratch / "badinfo").string());

    struct Case {
        std::string name;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2), "ファイルの解凍に失敗しました。"},
        {"parent folder", Replaced(good, "ZvC00001\xFF", "..\xFFZvC01\xFF"), "ファイルの解凍に失敗しました。"},
        {"not an archive", "just text", "ファイルの解凍に失敗しました。"},
        {"no info.dat", ReadFile(scratch / "noinfo.lzh"), "info.dat がありません"},
        {"no database", ReadFile(scratch / "nodb.lzh"), "*.MDB"},
        {"bad info.dat", ReadFile(scratch / "badinfo.lzh"), "info.dat の 2 行目が数値ではありません"},
    };
    const auto before = tree(caseDir(12));
    const auto row = registryRow(12);
    const auto entries = kadoEntries();
    for (const auto& c : cases) {
        WriteFile(scratch / "bad.lzh", c.bytes);
        msg::ScriptedMessages boxes;
        auto outcome = importAs((scratch / "bad.lzh").string(), "12");
        EXPECT_NE(FormInpCaseNoRules::Outcome::StaysOpen, outcome) << c.name;
        ASSERT_FALSE(boxes.shown().empty()) << c.name;
        EXPECT_NE(std::string::npos, boxes.last().prompt.find(c.message)) << c.name << ": " << boxes.last().prompt;
        EXPECT_EQ(before, tree(caseDir(12))) << c.name;
        EXPECT_EQ(row, registryRow(12)) << c.name;
        EXPECT_EQ(entries, kadoEntries()) << c.name; // no staging folder or copy left
        EXPECT_FALSE(fs::exists(scratch / "河道データ" / "ZvC01")) << c.name;
    }
}

// Imports killed at random moments (a child process per import, SIGKILL), each followed by
// the next start's recovery: a registered case's folder holds the case its row describes, a
// number never registered has no folder, and nothing an import makes or sets aside is left.
TEST_F(BkupDbTest, AnImportKilledAnywhereIsFinishedOrUndoneAtTheNextStart)
{
    saveCase(2, 1, "2015 present");
    const std::string archive = exportCase(2, (scratch / "two.lzh").string());
    const std::string importedBytes = ReadFile(caseDir(2) + "/data_02.MDB");
    const auto restoreCase1 = [&] {
        std::filesystem::remove_all(caseDir(1));
        saveCase(1, 0, "2023 plan");
    };
    restoreCase1();
    const std::string planBytes = ReadFile(caseDir(1) + "/data_01.MDB");

    const auto started = std::chrono::steady_clock::now();
    {
        msg::ScriptedMessages boxes;
        ASSERT_EQ(importAs(archive, "9"), FormInpCaseNoRules::Outcome::Imported);
    }
    const auto oneImport = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::filesystem::remove_all(caseDir(9));
    index->execute("DELETE FROM バックアップテーブル WHERE ケース番号 = 9");

    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> moment(0, long(oneImport.count() * 6 / 5));
    for (int attempt = 1; attempt <= 20; ++attempt) {
        const int n = attempt % 2 ? 1 : 9;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            msg::ScriptedMessages boxes;
            importAs(archive, std::to_string(n));
            ::_exit(0);
        }
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
        const std::string nn = apppaths::CaseNumberText(std::int16_t(n));
        const auto row = registryRow(n);
        const std::string bytes = ReadFile(caseDir(n) + "/data_" + nn + ".MDB");
        if (row.empty()) {
            EXPECT_EQ(n, 9) << attempt;
            EXPECT_FALSE(std::filesystem::exists(caseDir(n))) << attempt;
        } else if (row.back() == "2015 present") {
            EXPECT_EQ(bytes, importedBytes) << "case " << n << ", attempt " << attempt;
            EXPECT_EQ(tree(caseDir(n)).count("ZvC00001/ZvC.mdb"), 1u) << attempt;
        } else {
            EXPECT_EQ(row.back(), "2023 plan") << attempt;
            EXPECT_EQ(bytes, planBytes) << "case " << n << ", attempt " << attempt;
        }
        std::vector<std::string> expected = {"WorkData", "data_01", "data_02"};
        if (n == 9 && !row.empty())
            expected.push_back("data_09");
        EXPECT_EQ(kadoEntries(), expected) << attempt;
        if (n == 1)
            restoreCase1();
        else if (!row.empty()) {
            std::filesystem::remove_all(caseDir(9));
            index->execute("DELETE FROM バックアップテーブル WHERE ケース番号 = 9");
        }
    }
}

// An import over a disk that fails any one of its file calls, before or after the commit
// point of its registration, as a new case and over a saved one: after a start, the registry
// and the folder hold the archive's case if and only if the import said it imported it, and
// the case as it was otherwise; no box says stored of an import that failed.
TEST_F(BkupDbTest, AnImportFailingAtAnyCallIsImportedWholeOrNotAtAllAfterAStart)
{
    saveCase(2, 1, "2015 present");
    const std::string archive = exportCase(2, (scratch / "two.lzh").string());
    const auto imported = tree(caseDir(2));
    for (const int n : {9, 1}) {
        bool walked = false;
        for (int call = 1; !walked; ++call) {
            SCOPED_TRACE("case " + std::to_string(n) + ", call " + std::to_string(call));
            if (n == 1) {
                std::filesystem::remove_all(caseDir(1));
                saveCase(1, 0, "2023 plan");
            }
            const auto before = std::make_pair(registryRow(n), std::filesystem::exists(caseDir(n)) ? tree(caseDir(n)) : decltype(imported){});
            msg::ScriptedMessages boxes;
            FormInpCaseNoRules::Outcome outcome = FormInpCaseNoRules::Outcome::StaysOpen;
            std::string failed;
            {
                jet::testing::FailingFileCall fault(call);
                outcome = importAs(archive, std::to_string(n));
                walked = fault.calls() < call;
                failed = fault.failedCall();
            }
            SCOPED_TRACE(failed);
            const bool done = outcome == FormInpCaseNoRules::Outcome::Imported;
            for (const std::string& prompt : boxes.prompts())
                EXPECT_TRUE(done || prompt.find("保存されました") == std::string::npos) << prompt;
            // The start.
            EXPECT_TRUE(casejournal::sweepLeftovers(*jet::Database::open(index->path()), root).empty());
            const auto row = registryRow(n);
            const auto now = std::filesystem::exists(caseDir(n)) ? tree(caseDir(n)) : decltype(imported){};
            if (done) {
                ASSERT_FALSE(row.empty());
                EXPECT_EQ(row.back(), "2015 present");
                EXPECT_EQ(now.size(), imported.size() - 1) << "all but info.dat";
                EXPECT_EQ(now.at("Kasen.mdb"), imported.at("Kasen.mdb"));
            } else {
                EXPECT_EQ(std::make_pair(row, now), before);
            }
            if (walked) {
                EXPECT_TRUE(done);
            }
            if (n == 9) {
                std::filesystem::remove_all(caseDir(9));
                index->execute("DELETE FROM バックアップテーブル WHERE ケース番号 = 9");
            }
        }
    }
}

TEST_F(BkupDbTest, CaseNumberIsCheckedAndSpunWithinOneToThirty)
{
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"0", "ケース番号は １～３０ までです。"},
        {"31", "ケース番号は １～３０ までです。"},
        {"", "ケース番号は １～３０ までです。"},
        {"a", "ケース番号 数値チェックエラー"},
        {"1,500", "ケース番号は １～３０ までです。"},
        {"1,5", "ケース番号 数値チェックエラー"},
        // A fraction is no case number, not the case it rounds to.
        {"2.5", "ケース番号 数値チェックエラー"},
    };
    for (const auto& [text, message] : refused) {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(FormInpCaseNoRules::Outcome::StaysOpen, importAs("unused.lzh", text)) << text;
        EXPECT_EQ(message, boxes.last().prompt) << text;
        EXPECT_EQ("警告", boxes.last().title);
    }
    FormInpCaseNoRules dialog;
    dialog.SpinDown();
    EXPECT_EQ("1", dialog.caseNumber);
    dialog.CaseNumberChanged("29");
    dialog.SpinUp();
    dialog.SpinUp();
    EXPECT_EQ("30", dialog.caseNumber);
    EXPECT_EQ(30, dialog.CaseNo);
}

TEST_F(BkupDbTest, DeleteAsksThenRemovesTheFolderAndAfterItTheRow)
{
    saveCase(5, 0, "five");
    saveCase(7, 0, "seven");
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::No);
        EXPECT_FALSE(rules->Delete_Click(rowOf(5)));
        EXPECT_EQ("ケース番号5を削除してもよろしいですか？", boxes.last().prompt);
        EXPECT_TRUE(fs::exists(caseDir(5)));
        EXPECT_FALSE(rules->Delete_Click(-1));
        EXPECT_EQ("データが選択されていません。", boxes.last().prompt);
    }
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        EXPECT_TRUE(rules->Delete_Click(rowOf(5)));
    }
    EXPECT_FALSE(fs::exists(caseDir(5)));
    EXPECT_TRUE(registryRow(5).empty());
    EXPECT_EQ(1u, rules->lines.size());

    // A case folder that is a link goes as a link; what it pointed to stays.
    fs::remove_all(caseDir(7));
    WriteFile(scratch / "elsewhere" / "keep.txt", "keep");
    fs::create_directory_symlink(scratch / "elsewhere", caseDir(7));
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    EXPECT_TRUE(rules->Delete_Click(rowOf(7)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(caseDir(7))));
    EXPECT_EQ("keep", ReadFile(scratch / "elsewhere" / "keep.txt"));
}

// 削除 whose deletion of the row the index kept although the disk failed the flush that makes it
// durable: the case is deleted, row and folder, and the box says so with what the disk reported.
TEST_F(BkupDbTest, ADeleteTheIndexKeptIsFinishedWhateverItsFlushMeets)
{
    saveCase(5, 0, "five");
    saveCase(7, 0, "seven");
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    {
        jet::testing::FailingCommitFlush fault("index.MDB");
        EXPECT_TRUE(rules->Delete_Click(rowOf(5)));
        EXPECT_EQ(fault.failed(), 1);
    }
    EXPECT_EQ(boxes.last().prompt, "ケース番号5を削除しました。\r\nただし、その書き込みでディスクがエラーを報告しました。"
                                   "デバイス I/O エラーです。ディスクが直るまでに電源が切れると、この変更が失われることがあります。");
    EXPECT_EQ(rules->lines.size(), 1u);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(registryRow(5).empty());
        EXPECT_FALSE(fs::exists(fs::symlink_status(caseDir(5))));
        EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 5)));
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
    }
}

// 削除 whose deletion of the row the disk cuts short before its commit point (the flush of the
// index's journal) deletes nothing: the row and the folder stay, the box names the journal and is
// no deleted box, and a start finds nothing to finish.
TEST_F(BkupDbTest, ADeleteTheIndexDidNotKeepLeavesTheCaseWhole)
{
    saveCase(5, 0, "five");
    const auto registered = registryRow(5);
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    {
        jet::testing::FailingJournalFlush fault("index.MDB");
        EXPECT_FALSE(rules->Delete_Click(rowOf(5)));
        EXPECT_EQ(fault.failed(), 1);
    }
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.3000) が発生しました。Delete_Click\r\nファイル '", 0), 0u)
        << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find("index.MDB-journal' に書き込めません。デバイス I/O エラーです。"), std::string::npos)
        << boxes.last().prompt;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(registryRow(5), registered);
        EXPECT_TRUE(fs::exists(caseDir(5)));
        EXPECT_FALSE(fs::exists(casejournal::PathOf(root, 5)));
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
    }
}

// 削除 of a case whose folder is read-only leaves the case registered and whole; one whose
// folder turns out not removable once set aside is finished by a start, which says what it
// cannot finish and why for as long as it cannot.
TEST_F(BkupDbTest, ADeleteFinishesOrLeavesTheCaseWholeAndAStartSaysWhatItCannotFinish)
{
    saveCase(5, 0, "five");
    const auto before = tree(caseDir(5));
    const auto row = registryRow(5);
    const auto entries = kadoEntries();
    const auto readOnly = [](const char* folder) {
        files::observeChanges({[folder](const files::ChangeEvent& e) {
                                   return e.what == files::Change::Removed &&
                                                  fs::path(e.path).parent_path().filename() == folder
                                              ? EACCES
                                              : 0;
                               },
                               {}});
    };
    const std::string cause = "に書き込めません。このフォルダーに書き込む権限がありません。";
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        readOnly("data_05");
        EXPECT_FALSE(rules->Delete_Click(rowOf(5)));
        files::observeChanges({});
        EXPECT_NE(boxes.last().prompt.find("実行中にエラー (No.75) が発生しました。Delete_Click\r\nファイル '" + caseDir(5) + "/"),
                  std::string::npos)
            << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find(cause), std::string::npos) << boxes.last().prompt;
        EXPECT_EQ(registryRow(5), row);
        EXPECT_EQ(tree(caseDir(5)), before);
        EXPECT_EQ(kadoEntries(), entries);
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
    }
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        readOnly("data_05.delete");
        // Deleted all the same: the box says so and what stays, and the list no longer has it.
        EXPECT_TRUE(rules->Delete_Click(rowOf(5)));
        EXPECT_EQ(boxes.last().prompt.rfind("ケース番号5を削除しましたが、フォルダーを片付けられません。\r\nファイル '" +
                                                caseDir(5) + ".delete",
                                            0),
                  0u)
            << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find(cause), std::string::npos) << boxes.last().prompt;
        EXPECT_EQ(rules->lines.size(), 0u);
        const auto told = casejournal::sweepLeftovers(*index, root);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("ケース番号5の削除を完了できません。\r\nファイル '" + caseDir(5) + ".delete", 0), 0u) << told[0];
        EXPECT_NE(told[0].find(cause), std::string::npos) << told[0];
        files::observeChanges({});
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
        EXPECT_TRUE(registryRow(5).empty());
        EXPECT_FALSE(fs::exists(fs::symlink_status(caseDir(5))));
        EXPECT_EQ(kadoEntries().size(), entries.size() - 1);
    }
}

// 削除 whose record reached its folder but whose folder flush failed: the box says the case
// stays, and so it does at the next start, whatever power cut follows the box; a record that
// cannot be taken back is said to finish the delete at the next start, which it does; one
// whose removal cannot be flushed either is said to be taken back, though a power cut may
// still finish the delete.
TEST_F(BkupDbTest, ADeleteWhoseRecordCannotBeFlushedIsKeptOrSaidToFinishAtTheNextStart)
{
    const std::string kado = fs::path(caseDir(5)).parent_path().string();
    const std::string record = casejournal::PathOf(root, 5);
    const struct {
        const char* name;
        std::function<int(const files::ChangeEvent&)> fails;
        const char* says; // beside the record's failure
        bool deleted;     // at the next start
    } cases[] = {
        {"the record's flush",
         [&](const files::ChangeEvent& e) { return e.what == files::Change::Flushed && e.path == kado && fs::exists(record) ? EIO : 0; },
         "", false},
        {"the record's removal",
         [&](const files::ChangeEvent& e) {
             return (e.what == files::Change::Flushed && e.path == kado && fs::exists(record)) ||
                            (e.what == files::Change::Removed && e.path == record)
                        ? EIO
                        : 0;
         },
         "ケース番号5の削除は次回の起動時に完了します。", true},
        {"the removal's flush",
         [&](const files::ChangeEvent& e) { return e.what == files::Change::Flushed && e.path == kado ? EIO : 0; },
         "ケース番号5の削除を取り消しましたが、その取り消しをディスクに書き込めません。電源が切れると、次回の起動時に削除が完了することがあります。",
         false},
    };
    for (const auto& c : cases) {
        saveCase(5, 0, "five");
        rules->FormInit();
        const auto before = tree(caseDir(5));
        std::vector<testsupport::CrashStates::State> states;
        msg::ScriptedMessages boxes;
        {
            testsupport::RecordedFiles recorded(kado, c.fails);
            boxes.answer(msg::Yes);
            EXPECT_FALSE(rules->Delete_Click(rowOf(5))) << c.name;
            states = recorded.statesNow();
        }
        const std::string prompt = boxes.last().prompt;
        if (!*c.says) {
            testsupport::ScratchDir crash("crash");
            EXPECT_EQ(testsupport::checkEachState(states, crash.path(), "河道データ", [&](const std::string& copy) {
                          const std::string stateRoot = fs::path(copy).parent_path().string();
                          auto copyIndex = jet::Database::open(apppaths::GetIndexMdbPath(stateRoot));
                          EXPECT_TRUE(casejournal::sweepLeftovers(*copyIndex, stateRoot).empty());
                          return fs::exists(apppaths::GetCaseDir(stateRoot, 5)) ? "" : "deleted at the next start";
                      }),
                      "")
                << c.name;
        }
        if (*c.says)
            EXPECT_NE(prompt.find(c.says), std::string::npos) << c.name << prompt;
        else
            EXPECT_EQ(prompt.find("ケース番号5の削除"), std::string::npos) << c.name << prompt;
        EXPECT_NE(prompt.find("data_05.saving' に書き込めません。"), std::string::npos) << prompt;
        EXPECT_EQ(tree(caseDir(5)), before) << c.name;
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty()) << c.name;
        EXPECT_EQ(fs::exists(caseDir(5)), !c.deleted) << c.name;
        EXPECT_EQ(registryRow(5).empty(), c.deleted) << c.name;
    }
}

// 削除 while another program writes the index: キャンセル of the wait ends the delete with one
// box naming the file and the program; the case and the list stay as they were, and the list
// is not read again (a second wait) from the index still held.
TEST_F(BkupDbTest, ADeleteWhoseWaitIsCancelledLeavesTheCaseAndTheList)
{
    saveCase(5, 0, "five");
    const int line = rowOf(5);
    const auto before = tree(caseDir(5));
    const auto row = registryRow(5);
    const auto lines = rules->lines;
    const std::string indexPath = index->path();
    testsupport::OtherProgram other(jet::testing::HoldElsewhere("pellock", indexPath, true));
    ASSERT_GT(other.pid(), 0);
    // A second wait that nobody cancels ends soon, and fails the test as it used to end the program.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        boxes.cancelWait();
        EXPECT_NO_THROW(EXPECT_FALSE(rules->Delete_Click(line)));
        ASSERT_EQ(boxes.shown().size(), 3u);
        EXPECT_TRUE(boxes.shown()[1].isWait);
        EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.3186) が発生しました。Delete_Click\r\n", 0), 0u) << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find("pellock (PID " + std::to_string(other.pid()) + ")"), std::string::npos)
            << boxes.last().prompt;
    }
    other.End();
    EXPECT_EQ(rules->lines, lines);
    EXPECT_EQ(registryRow(5), row);
    EXPECT_EQ(tree(caseDir(5)), before);
    EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
}

// The open case is neither deleted nor imported over: every screen reads its folder.
TEST_F(BkupDbTest, TheOpenCaseIsNeitherDeletedNorImportedOver)
{
    saveCase(5, 0, "five");
    saveCase(7, 1, "seven");
    const std::string archive = exportCase(7, (scratch / "seven.lzh").string());
    state.openCase.Opened(5, SectionKind::Planned);
    const auto before = tree(caseDir(5));
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(rules->Delete_Click(rowOf(5)));
    EXPECT_EQ("ケース番号5の情報は、現在読込まれています。\r\n閉じてから削除してください。", boxes.last().prompt);
    EXPECT_EQ(importAs(archive, "5"), FormInpCaseNoRules::Outcome::Hides);
    EXPECT_EQ("ケース番号5の情報は、現在読込まれています。\r\n閉じてから読み込んでください。", boxes.last().prompt);
    EXPECT_EQ(tree(caseDir(5)), before);
    EXPECT_EQ(registryRow(5).back(), "five");

    // A reach read (case 0) or another case open changes nothing for case 5.
    state.openCase.ReachRead(SectionKind::Planned);
    boxes.answer(msg::Yes);
    EXPECT_TRUE(rules->Delete_Click(rowOf(5)));
    state.openCase.Opened(5, SectionKind::Planned);
    state.openCase.SavedAs(7);
    EXPECT_EQ(importAs(archive, "5"), FormInpCaseNoRules::Outcome::Imported);
}

// The engines read and write the case folder itself: a delete of, or an import over, a case
// that a going run reads is refused naming the run, whichever case is open; another case goes.
TEST_F(BkupDbTest, ACaseAGoingRunReadsIsNeitherDeletedNorImportedOver)
{
    saveCase(5, 0, "five");
    saveCase(7, 1, "seven");
    const std::string archive = exportCase(7, (scratch / "seven.lzh").string());
    const std::string simulate = apppaths::FillFolders(root).gstrSimulateDir;
    fs::create_directories(simulate);
    const std::string set = root + "/河道データ/rm00001";
    struct Going {
        const char* batchFile;
        const char* control;
        std::string lines;
        const char* run; // as the refusal names it
    };
    const Going runs[] = {
        {"Flowbat.bat", "SELMAR.INP", caseDir(5) + "/Data721.dat\r\n", "ケース 5 の不等流計算"},
        {"Kasyo.Bat", "DURNEL.INP", caseDir(5) + "/ZvC00001/Kasyores01.Dat\r\n", "ケース 5 の河床変動計算"},
        {"VistelM.bat", "VISTEL.INP", "0\r\n" + caseDir(5) + "/data7311.dat\r\n" + caseDir(5) + "/riv.jkn\r\n" + caseDir(5) + "/hq.dsk\r\n" + caseDir(5) + "/ryuka.dat\r\n",
         "ケース 5 の流下能力計算"},
        // A set's capacity run takes the flow results of each of its cases.
        {"vistel.bat", "VISTEL.INP", "0\r\n" + caseDir(5) + "/data7311.dat\r\n" + caseDir(5) + "/riv.jkn\r\n" + set + "/hq.dsk\r\n" + set + "/ryuka.dat\r\n",
         "流下能力計算"},
    };
    state.openCase.Opened(7, SectionKind::Present);
    for (const Going& run : runs) {
        SCOPED_TRACE(run.batchFile);
        WriteFile(simulate + "/" + run.control, cp932::fromUtf8(run.lines));
        ASSERT_EQ(runoutcome::RecordRunning(simulate, run.batchFile, ::getpgrp()), "");
        const auto before = tree(caseDir(5));
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(rules->Delete_Click(rowOf(5)));
        EXPECT_EQ(boxes.prompts(),
                  std::vector<std::string>{std::string(run.run) + "が実行中です。コンソールに終了が表示されてから削除してください。"});
        EXPECT_EQ(importAs(archive, "5"), FormInpCaseNoRules::Outcome::Hides);
        EXPECT_EQ(boxes.last().prompt, std::string(run.run) + "が実行中です。コンソールに終了が表示されてから読み込んでください。");
        EXPECT_EQ(tree(caseDir(5)), before);
        EXPECT_EQ(registryRow(5).back(), "five");
        runoutcome::RecordEnded(simulate, run.batchFile);
    }
    // A case the going run does not read is deleted meanwhile; once the run has ended, its own too.
    ASSERT_EQ(runoutcome::RecordRunning(simulate, "Flowbat.bat", ::getpgrp()), "");
    WriteFile(simulate + "/SELMAR.INP", cp932::fromUtf8(caseDir(5) + "/Data721.dat\r\n"));
    state.openCase.ReachRead(SectionKind::Planned);
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    EXPECT_TRUE(rules->Delete_Click(rowOf(7)));
    runoutcome::RecordEnded(simulate, "Flowbat.bat");
    boxes.answer(msg::Yes);
    EXPECT_TRUE(rules->Delete_Click(rowOf(5)));
    EXPECT_FALSE(fs::exists(caseDir(5)));
}

// A delete takes the case's save record with it: the next start does not register the
// deleted case again.
TEST_F(BkupDbTest, ADeleteRemovesTheCasesSaveRecord)
{
    saveCase(5, 0, "five");
    casejournal::Write(root, {casejournal::Entry::Phase::Written, "", {5, "2024/05/01", 2010, "青葉川", 0.1f, 12.3f, 0, "five"}});
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes);
    ASSERT_TRUE(rules->Delete_Click(rowOf(5)));
    EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
    EXPECT_TRUE(registryRow(5).empty());
    EXPECT_FALSE(fs::exists(caseDir(5)));
}

// An import that meets a full disk says so and names the file it could not write, whether
// the archive's copy or an extracted file; the case stays as it was.
TEST_F(BkupDbTest, AnImportOntoAFullDiskNamesTheFileAndTheCause)
{
    saveCase(5, 0, "five");
    saveCase(7, 1, "seven");
    const std::string archive = exportCase(7, (scratch / "seven.lzh").string());
    const auto archiveSize = fs::file_size(archive);
    ASSERT_GT(fs::file_size(caseDir(7) + "/data_07.MDB"), archiveSize + 4096);
    const auto before = tree(caseDir(5));
    const struct {
        unsigned long limit;
        const char* start;
        const char* file;
    } cases[] = {
        {(unsigned long)archiveSize / 2, "実行中にエラー (No.57) が発生しました。Ok_Click\r\nファイル '", "data_05.import1.lzh'"},
        {(unsigned long)archiveSize + 4096, "ファイルの解凍に失敗しました。\r\nファイル '", "data_07.MDB'"},
    };
    for (const auto& c : cases) {
        msg::ScriptedMessages boxes;
        {
            testsupport::FileSizeLimit nearlyFull(c.limit);
            importAs(archive, "5");
        }
        const std::string prompt = boxes.shown().empty() ? "" : boxes.last().prompt;
        EXPECT_EQ(prompt.rfind(c.start, 0), 0u) << prompt;
        EXPECT_NE(prompt.find(std::string(c.file) + " に書き込めません。ディスクの空き領域が不足しています。"), std::string::npos) << prompt;
        EXPECT_EQ(tree(caseDir(5)), before);
        EXPECT_EQ(registryRow(5).back(), "five");
    }
}

// An import that cannot read or rename what it extracted names the file and the cause the
// system gave: a disk error is no "file exists" nor "invalid path", a folder in a file's
// place no "file not found"; the case stays as it was.
TEST_F(BkupDbTest, AnImportThatFailsNamesTheTrueCause)
{
    saveCase(5, 0, "five");
    saveCase(7, 1, "seven");
    const std::string archive = exportCase(7, (scratch / "seven.lzh").string());
    const std::string odd = (scratch / "odd").string();
    fs::create_directories(odd + "/info.dat");
    fs::copy_file(caseDir(7) + "/data_07.MDB", odd + "/data_07.MDB");
    lzh::Archive((scratch / "odd.lzh").string(), odd);
    const auto before = tree(caseDir(5));
    const struct {
        const char* name;
        std::string archive;
        std::function<bool(const files::ChangeEvent&)> fails; // with EIO
        std::string says;
    } cases[] = {
        {"the database's rename", archive,
         [](const files::ChangeEvent& e) { return e.what == files::Change::Renamed && e.to.ends_with("/data_05.MDB"); },
         "実行中にエラー (No.75) が発生しました。Ok_Click\r\nファイル '" + caseDir(5) + ".import1/data_05.MDB' に書き込めません。デバイス I/O エラーです。"},
        {"the folder swap", archive,
         [&](const files::ChangeEvent& e) { return e.what == files::Change::Renamed && e.path == caseDir(5); },
         "実行中にエラー (No.75) が発生しました。Ok_Click\r\nファイル '" + caseDir(5) + "' に書き込めません。デバイス I/O エラーです。"},
        {"a folder as info.dat", (scratch / "odd.lzh").string(), [](const files::ChangeEvent&) { return false; },
         "実行中にエラー (No.57) が発生しました。Ok_Click\r\nファイル '" + caseDir(5) +
             ".import1/info.dat' を読み込めません。同じ名前のフォルダーがあります。"},
    };
    for (const auto& c : cases) {
        msg::ScriptedMessages boxes;
        files::observeChanges({[&](const files::ChangeEvent& e) { return c.fails(e) ? EIO : 0; }, {}});
        importAs(c.archive, "5");
        files::observeChanges({});
        ASSERT_FALSE(boxes.shown().empty()) << c.name;
        EXPECT_EQ(boxes.last().prompt, c.says) << c.name;
        EXPECT_EQ(tree(caseDir(5)), before) << c.name;
        EXPECT_EQ(registryRow(5).back(), "five") << c.name;
    }
}

// An import whose last steps fail (its record cannot be marked done on a full disk, or the
// row cannot be written and the record not marked back) puts the old case back before its
// box: the case opened in the same session is the old one, and the next start changes nothing.
TEST_F(BkupDbTest, AnImportThatFailsAfterTheSwapPutsTheOldCaseBackBeforeItsBox)
{
    saveCase(1, 0, "2023 plan");
    saveCase(2, 1, "2015 present");
    const std::string archive = exportCase(2, (scratch / "two.lzh").string());
    const std::string record = casejournal::PathOf(root, 1);
    const struct {
        const char* name;
        bool rowFails;    // the registration fails
        int recordWrites; // writes of the record that succeed, the rest meet a full disk
    } cases[] = {
        {"record not marked done", false, 1},
        {"row not written, record not marked back", true, 2},
    };
    for (const auto& c : cases) {
        if (c.rowFails)
            index->execute("CREATE TRIGGER refused BEFORE UPDATE ON バックアップテーブル BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        const auto before = tree(caseDir(1));
        const auto entries = kadoEntries();
        int writes = 0;
        std::map<std::string, std::string> atTheBox;
        BoxSeeing boxes([&] { atTheBox = tree(caseDir(1)); });
        files::observeChanges({[&](const files::ChangeEvent& e) {
                                   if (e.what != files::Change::Renamed || e.to != record)
                                       return 0;
                                   return ++writes > c.recordWrites ? ENOSPC : 0;
                               },
                               {}});
        const auto outcome = importAs(archive, "1");
        files::observeChanges({});
        EXPECT_EQ(outcome, FormInpCaseNoRules::Outcome::HidesAndUnloadsList) << c.name;
        EXPECT_EQ(writes, c.recordWrites + 1) << c.name;
        ASSERT_EQ(boxes.shown().size(), 1u) << c.name;
        EXPECT_EQ(atTheBox, before) << c.name;
        EXPECT_EQ(registryRow(1).back(), "2023 plan") << c.name;
        EXPECT_EQ(kadoEntries(), entries) << c.name;
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, root).empty());
        EXPECT_EQ(tree(caseDir(1)), before) << c.name;
        EXPECT_EQ(registryRow(1).back(), "2023 plan") << c.name;
        if (c.rowFails)
            index->execute("DROP TRIGGER refused");
    }
}

TEST_F(BkupDbTest, ExportFailuresSaySoAndLeaveNoArchive)
{
    saveCase(5, 0, "five");
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(rules->WriteFile_Click(-1, "x.lzh"));
    EXPECT_EQ("データが選択されていません。", boxes.last().prompt);
    const std::size_t shown = boxes.shown().size();
    EXPECT_FALSE(rules->WriteFile_Click(rowOf(5), "")); // dialog cancelled
    EXPECT_EQ(shown, boxes.shown().size());

    EXPECT_FALSE(rules->WriteFile_Click(rowOf(5), (scratch / "missing" / "x.lzh").string()));
    EXPECT_EQ("ファイルの圧縮に失敗しました。\r\nファイル '" + (scratch / "missing" / "x.lzh").string() +
                  "' に書き込めません。フォルダーが見つかりません。",
              boxes.last().prompt);
    EXPECT_EQ("ファイル圧縮", boxes.last().title);
    EXPECT_EQ(msg::Critical, msg::iconOf(boxes.last().style));
    EXPECT_FALSE(fs::exists(scratch / "missing"));

    fs::remove_all(caseDir(5));
    EXPECT_FALSE(rules->WriteFile_Click(rowOf(5), (scratch / "x.lzh").string()));
    EXPECT_NE(std::string::npos, boxes.last().prompt.find("実行中にエラー (No.76) が発生しました。WriteFile_Click"));
}

namespace {

// An archiver whose readiness calls answer as told.
class FakeArchiver : public lzh::Archiver {
public:
    int version = 100;
    bool running = false;
    int background = 0, cursor = 0;
    bool setWorks = true;
    int GetVersion() const override { return version; }
    bool GetRunning() const override { return running; }
    int GetBackGroundMode() const override { return background; }
    bool SetBackGroundMode(int mode) override { return setWorks && (background = mode, true); }
    int GetCursorMode() const override { return cursor; }
    bool SetCursorMode(int mode) override { return setWorks && (cursor = mode, true); }
};

} // namespace

TEST(LhaModule, ReadinessChecksVersionBusyAndModes)
{
    struct Case {
        const char* name;
        std::function<void(FakeArchiver&)> set;
        bool ready;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"ready", [](FakeArchiver&) {}, true, ""},
        {"old version", [](FakeArchiver& a) { a.version = 39; }, false, "UNLHA32.DLL Ver 0.40を使用して下さい"},
        {"busy", [](FakeArchiver& a) { a.running = true; }, false, ""},
        {"background switched off", [](FakeArchiver& a) { a.background = 1; }, true, ""},
        {"background stuck", [](FakeArchiver& a) { a.background = 1, a.setWorks = false; }, false, ""},
        {"cursor stuck", [](FakeArchiver& a) { a.cursor = 1, a.setWorks = false; }, false, ""},
    };
    for (const auto& c : cases) {
        FakeArchiver archiver;
        c.set(archiver);
        msg::ScriptedMessages boxes;
        EXPECT_EQ(c.ready, LHA_MODULE::UnlhaReady(archiver)) << c.name;
        EXPECT_EQ(c.message, boxes.shown().empty() ? "" : boxes.last().prompt) << c.name;
        if (c.ready) {
            EXPECT_EQ(0, archiver.GetBackGroundMode() + archiver.GetCursorMode()) << c.name;
        }
        if (!c.message.empty()) {
            EXPECT_EQ("バージョン", boxes.last().title);
        }
    }
}

// A power cut anywhere in an import (over a case, into a free number) or a 削除 leaves, once
// the next start has run, the case registered with its old folder or its new one, or (a
// free number, a deleted case) neither row nor folder: every state the model of
// crashstates.h allows. The states hold those a kill at any file operation leaves (every
// change there, all data kept).
TEST_F(BkupDbTest, APowerCutAnywhereInAnImportOrADeleteLeavesTheCaseOldOrNew)
{
    saveCase(1, 0, "2023 plan");
    saveCase(2, 1, "2015 present");
    saveCase(5, 0, "five");
    const std::string archive = exportCase(2, (scratch / "two.lzh").string());
    using Tree = std::optional<std::map<std::string, std::string>>;
    // The memo a state's registry holds for case `n` once the next start has run on it
    // ("none" without a row), and the case's folder (none without one).
    const auto afterTheNextStart = [](const std::string& kado, int n) {
        const std::string stateRoot = fs::path(kado).parent_path().string();
        auto index = jet::Database::open(apppaths::GetIndexMdbPath(stateRoot));
        EXPECT_TRUE(casejournal::sweepLeftovers(*index, stateRoot).empty());
        const jet::Value memo = index->scalar("SELECT メモ FROM バックアップテーブル WHERE ケース番号 = ?", {n});
        const std::string folder = apppaths::GetCaseDir(stateRoot, std::int16_t(n));
        return std::make_pair(memo.isNull() ? std::string("none") : memo.toString(),
                              fs::exists(fs::symlink_status(folder)) ? Tree(tree(folder)) : std::nullopt);
    };
    struct Action {
        const char* name;
        int n;
        std::function<void()> run;
    };
    const std::vector<Action> actions = {
        {"an import over a case", 1, [&] { EXPECT_EQ(importAs(archive, "1"), FormInpCaseNoRules::Outcome::Imported); }},
        {"an import into a free number", 9, [&] { EXPECT_EQ(importAs(archive, "9"), FormInpCaseNoRules::Outcome::Imported); }},
        {"a delete", 5, [&] {
             msg::ScriptedMessages boxes;
             boxes.answer(msg::Yes);
             EXPECT_TRUE(rules->Delete_Click(rowOf(5)));
         }},
    };
    for (const Action& action : actions) {
        const auto row = registryRow(action.n);
        const std::string oldMemo = row.empty() ? "none" : row.back();
        const Tree oldFolder = fs::exists(caseDir(action.n)) ? Tree(tree(caseDir(action.n))) : std::nullopt;
        std::vector<testsupport::CrashStates::State> states;
        {
            testsupport::RecordedFiles recorded((scratch / "河道データ").string());
            msg::ScriptedMessages boxes;
            action.run();
            states = recorded.states();
        }
        const auto newRow = registryRow(action.n);
        const std::string newMemo = newRow.empty() ? "none" : newRow.back();
        const Tree newFolder = fs::exists(caseDir(action.n)) ? Tree(tree(caseDir(action.n))) : std::nullopt;
        ASSERT_NE(oldMemo + (oldFolder ? "folder" : ""), newMemo + (newFolder ? "folder" : "")) << action.name;
        std::cout << action.name << ": " << states.size() << " crash states\n";
        testsupport::ScratchDir crash("crash");
        const std::string failures = testsupport::checkEachState(states, crash.path(), "河道データ", [&](const std::string& kado) {
            const auto [memo, folder] = afterTheNextStart(kado, action.n);
            if ((memo == oldMemo && folder == oldFolder) || (memo == newMemo && folder == newFolder))
                return std::string();
            return "registered '" + memo + "', folder " +
                   (folder == oldFolder ? "old" : folder == newFolder ? "new" : folder ? std::to_string(folder->size()) + " files" : "none");
        });
        EXPECT_EQ(failures, "") << action.name;
    }
}

