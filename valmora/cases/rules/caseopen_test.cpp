#include "valmora/cases/rules/caseopen.h"
#include "platform/text/cp932.h"
#include "valmora/cases/rules/casesave.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/files/files.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/workcopy.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using casetest::CaseTest;

namespace {

class CaseOpen : public CaseTest {
protected:
    std::unique_ptr<fdlgOpenBkupRules> dialog;
    std::map<std::string, std::vector<std::string>> savedWork, savedIndex;

    void SetUp() override
    {
        CaseTest::SetUp();
        dialog = std::make_unique<fdlgOpenBkupRules>(databases(), shared(), *doc_or_make());
    }
    CaseDocument* doc_or_make()
    {
        if (!doc)
            doc = std::make_unique<casetest::Document>(env(), *index, root, state.openCase);
        return doc.get();
    }
    // Reads the fixture reach (present, 2010) and saves it as the case.
    void saveCase(std::int16_t n, const std::string& memo = "")
    {
        readReach(2010, SectionKind::Present);
        Form6Rules save(databases(), shared(), *writers, *doc);
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        ASSERT_TRUE(save.Fm6_Disp());
        save.CaseNumberChanged(std::to_string(n));
        save.f.memo = memo;
        ASSERT_EQ(save.Ok(), Form6Rules::Outcome::Saved);
        savedWork = tables(*work);
        savedIndex = indexTables();
    }
    std::map<std::string, std::vector<std::string>> indexTables()
    {
        auto all = tables(*index);
        return {{"計算区間測量年度テーブル", all["計算区間測量年度テーブル"]}, {"バックアップテーブル", all["バックアップテーブル"]}};
    }
    // The dialog over the document of the moment (the reach read replaced it).
    bool open(std::int16_t n, std::function<bool()> save = {})
    {
        dialog = std::make_unique<fdlgOpenBkupRules>(databases(), shared(), *doc);
        if (save)
            dialog->saveOpenCase = std::move(save);
        doc->calls.clear();
        dialog->Fm5_GDisp();
        for (int row = 0; row < dialog->listed; ++row)
            if (dialog->rows[row][0] == std::to_string(n))
                dialog->SelChange(row);
        return dialog->Ok();
    }
};

} // namespace

TEST_F(CaseOpen, SavedCaseComesBackAfterAnotherReach)
{
    saveCase(3, "it's saved");
    // Another reach: planned sections of 2004, main river only.
    readReach(2004, SectionKind::Planned, true);
    ASSERT_NE(tables(*work), savedWork);
    ASSERT_NE(indexTables(), savedIndex);
    EXPECT_EQ(caseOpened(), 0);

    msg::ScriptedMessages boxes;
    ASSERT_TRUE(open(3));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    const auto restored = tables(*work);
    for (const auto& [table, rows] : savedWork)
        EXPECT_EQ(restored.at(table), rows) << table;
    EXPECT_EQ(indexTables(), savedIndex);
    EXPECT_EQ(caseOpened(), -1);
    EXPECT_EQ(openedCaseNo(), 3);
    EXPECT_EQ(danmenKind, SectionKind::Present);
    EXPECT_EQ(dataLoaded, 1);
    EXPECT_EQ(insertDone, -1); // nothing inserted and nothing pending
    EXPECT_EQ(insertMode, 3);
    EXPECT_EQ(doc->calls, (std::vector<std::string>{"RedrawIndexMap", "CaseOpen 3", "SetMenuState"}));
    EXPECT_EQ(doc->caption, "Valmora - ｹｰｽ 3 : 現況 : 2010 : " + fixture::kMainRiver + " : 0.00 ～ 10.50 (km)");
    EXPECT_TRUE(fs::exists(app->Path_Kasen()));
}

// Over changes to the open case not saved, the open asks first: 保存 saves them into the open
// case and opens only once that succeeded, 破棄 opens, キャンセル (the default) leaves
// everything as it was. Unchanged, it asks nothing; a reach read and never saved is read
// again from the master (SavedCaseComesBackAfterAnotherReach).
TEST_F(CaseOpen, AnOpenOverUnsavedChangesAsksFirst)
{
    saveCase(3);
    saveCase(4);
    const std::string question = "保存されていない変更があります。\r\nケース番号4に保存してから続けますか ?\r\n"
                                 "はい: 保存して続けます。\r\nいいえ: 変更を破棄して続けます。\r\nキャンセル: 何もしません。";
    const struct {
        const char* what;
        bool changed;
        msg::Answer answer;
        bool saves;
        bool opened;
        int savesAsked;
    } cases[] = {
        {"unchanged", false, msg::Cancel, true, true, 0},
        {"キャンセル", true, msg::Cancel, true, false, 0},
        {"破棄", true, msg::No, true, true, 0},
        {"保存", true, msg::Yes, true, true, 1},
        {"保存 that fails", true, msg::Yes, false, false, 1},
    };
    for (const auto& c : cases) {
        // Case 4 open, as after its save.
        state.openCase.Opened(4, SectionKind::Present);
        if (c.changed) {
            ASSERT_TRUE(state.openCase.WorkChanged());
        }
        msg::ScriptedMessages boxes;
        if (c.changed)
            boxes.answer(c.answer);
        int asked = 0;
        EXPECT_EQ(open(3, [&] { return ++asked, c.saves; }), c.opened) << c.what;
        EXPECT_EQ(asked, c.savesAsked) << c.what;
        if (!c.changed) {
            EXPECT_TRUE(boxes.shown().empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(boxes.shown().empty()) << c.what;
        EXPECT_EQ(boxes.shown().front().prompt, question) << c.what;
        EXPECT_EQ(msg::buttonsOf(boxes.shown().front().style), msg::YesNoCancel) << c.what;
        EXPECT_EQ(msg::defaultButtonOf(boxes.shown().front().style), 2) << c.what;
        EXPECT_EQ(openedCaseNo(), c.opened ? 3 : 4) << c.what;
    }

}

TEST_F(CaseOpen, FailedOpenLeavesWorkAndStateAsTheyWere)
{
    saveCase(3);
    saveCase(4);
    saveCase(5);
    readReach(2004, SectionKind::Planned, true);
    const auto workBefore = tables(*work);
    const auto indexBefore = indexTables();
    const auto kind = danmenKind;

    // No database in the case folder.
    fs::remove(files::resolve(apppaths::GetCaseMdbPath(root, 3)));
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(open(3));
        EXPECT_EQ(boxes.last().prompt, "保存ＤＢが存在しません。");
    }
    // A database that cannot take the case: its ranges table is gone.
    {
        auto broken = jet::Database::open(files::resolve(apppaths::GetCaseMdbPath(root, 4)));
        broken->execute("DROP TABLE 計算区間測量年度テーブル");
    }
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(open(4));
        EXPECT_NE(boxes.last().prompt.find("fdlgOpenBkup.Command1_Click"), std::string::npos);
    }
    EXPECT_EQ(tables(*work), workBefore);
    EXPECT_EQ(indexTables(), indexBefore);
    EXPECT_EQ(caseOpened(), 0);
    EXPECT_EQ(danmenKind, kind);
    EXPECT_TRUE(std::find(doc->calls.begin(), doc->calls.end(), "CaseOpen 4") == doc->calls.end());

    // A full disk as the work database is kept aside for the open: named as such.
    files::observeChanges({[](const files::ChangeEvent& e) {
                               return e.what == files::Change::Written && e.path.find(".opening-") != std::string::npos ? ENOSPC : 0;
                           },
                           {}});
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(open(5));
        files::observeChanges({});
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_NE(boxes.last().prompt.find(".opening-"), std::string::npos) << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find("に書き込めません。ディスクの空き領域が不足しています。"), std::string::npos)
            << boxes.last().prompt;
    }
    EXPECT_EQ(tables(*work), workBefore);
    EXPECT_EQ(caseOpened(), 0);
}

// The case's database needs bringing up to date from a file of its folder that is gone:
// the open fails after the index was written, and puts everything back.
TEST_F(CaseOpen, OpenFailingWhileTheCaseIsBroughtUpToDateLeavesEverythingAsItWas)
{
    saveCase(3);
    {
        auto older = jet::Database::open(files::resolve(apppaths::GetCaseMdbPath(root, 3)));
        older->execute("DROP TABLE 河川情報テーブル");
    }
    fs::remove(caseDir(3) + "/Data721.dat");
    readReach(2004, SectionKind::Planned, true);
    const auto workBefore = tables(*work);
    const auto indexBefore = indexTables();
    const auto kind = danmenKind;
    ASSERT_TRUE(state.openCase.Changed());

    msg::ScriptedMessages boxes;
    EXPECT_FALSE(open(3));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("fdlgOpenBkup.Command1_Click"), std::string::npos);
    EXPECT_EQ(tables(*work), workBefore);
    EXPECT_EQ(indexTables(), indexBefore);
    EXPECT_EQ(caseOpened(), 0);
    EXPECT_EQ(openedCaseNo(), 0);
    EXPECT_EQ(danmenKind, kind);
    // The reach read is still unsaved: a run asks for the save first.
    EXPECT_TRUE(state.openCase.Changed());
    EXPECT_TRUE(doc->calls.empty());
}

// Opens killed at random moments (a child process per open, SIGKILL): the index keeps
// the ranges of before or of after the open, never none, and what the open kept of the
// work database is private while it lasts and gone once work.MDB is opened again.
TEST_F(CaseOpen, AnOpenKilledAnywhereLeavesTheRangesWholeAndNoCopyBehind)
{
    saveCase(3);
    readReach(2004, SectionKind::Planned, true);
    const auto rangesBefore = indexTables().at("計算区間測量年度テーブル");
    const std::string workPath = work->path();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(open(3));
    const auto oneOpen = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const auto rangesAfter = indexTables().at("計算区間測量年度テーブル");
    ASSERT_NE(rangesAfter, rangesBefore);
    const auto leftovers = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(fs::path(workPath).parent_path()))
            if (const std::string name = e.path().filename().string(); name.find("work.MDB.") == 0) {
                found.push_back(name);
                // The kept copy is private; a copy on its way over work.MDB already has work.MDB's bits.
                if (name.find("work.MDB.opening-") == 0) {
                    EXPECT_EQ(e.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
                }
            }
        return found;
    };

    // Nothing of the work database goes to the shared temporary folder.
    const fs::path temporaries = base / "tmp";
    fs::create_directories(temporaries);
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    ::setenv("TMPDIR", temporaries.c_str(), 1);

    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> moment(0, long(oneOpen.count() * 6 / 5));
    for (int attempt = 1; attempt <= 12; ++attempt) {
        readReach(2004, SectionKind::Planned, true);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            msg::ScriptedMessages boxes;
            open(3);
            ::_exit(0);
        }
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const auto ranges = indexTables().at("計算区間測量年度テーブル");
        EXPECT_TRUE(ranges == rangesBefore || ranges == rangesAfter) << attempt;
        leftovers();
        // The next start.
        workcopy::sweepLeftovers(workPath);
        work = workspace.openDatabase(workPath);
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << attempt;
        EXPECT_TRUE(fs::is_empty(temporaries)) << attempt;
    }
    previous ? ::setenv("TMPDIR", kept.c_str(), 1) : ::unsetenv("TMPDIR");
}

// An open whose disk fails any one of its file calls, before or after a commit point: an open
// that says it opened the case leaves the work database and the index's ranges as the case has
// them, one that fails leaves them as they were, as the files hold them when opened again, and
// no box says stored of an open that failed.
TEST_F(CaseOpen, AnOpenFailingAtAnyCallOpensTheCaseWholeOrLeavesItAsItWas)
{
    saveCase(3);
    const std::string workPath = work->path(), indexPath = index->path();
    const auto onDisk = [&] {
        return std::make_pair(tables(*jet::Database::open(workPath)),
                              tables(*jet::Database::open(indexPath)).at("計算区間測量年度テーブル"));
    };
    readReach(2004, SectionKind::Planned, true);
    const auto before = onDisk();
    ASSERT_TRUE(open(3));
    const auto opened = onDisk();
    ASSERT_NE(opened, before);
    bool walked = false;
    for (int n = 1; !walked; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        readReach(2004, SectionKind::Planned, true);
        ASSERT_EQ(onDisk(), before);
        msg::ScriptedMessages boxes;
        bool done = false;
        std::string failed;
        {
            jet::testing::FailingFileCall fault(n);
            done = open(3);
            walked = fault.calls() < n;
            failed = fault.failedCall();
        }
        SCOPED_TRACE(failed);
        EXPECT_EQ(onDisk() == opened, done);
        EXPECT_EQ(onDisk() == before, !done);
        EXPECT_EQ(caseOpened() != 0, done);
        for (const std::string& prompt : boxes.prompts())
            EXPECT_TRUE(done || prompt.find("保存されました") == std::string::npos) << prompt;
        if (walked) {
            EXPECT_TRUE(done && boxes.shown().empty());
        }
    }
}

TEST_F(CaseOpen, ConditionsDatabaseStandsInForAMissingCaseDatabase)
{
    saveCase(3);
    fs::rename(files::resolve(apppaths::GetCaseMdbPath(root, 3)), apppaths::GetCondMdbPath(root, 3));
    readReach(2004, SectionKind::Planned, true);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(open(3));
    EXPECT_EQ(tables(*work).at("河川マスターテーブル"), savedWork.at("河川マスターテーブル"));
}

TEST_F(CaseOpen, GridListsTheCasesAndKeepsTheChoiceOnEmptyRows)
{
    saveCase(2);
    saveCase(5);
    touch(caseDir(5) + "/data7311.dat");
    // A capacity run that ended leaves both its results.
    testsupport::WriteFile(caseDir(2) + "/hq.dsk", "hq");
    testsupport::WriteFile(caseDir(2) + "/ryuka.dat", "ryuka");
    dialog = std::make_unique<fdlgOpenBkupRules>(databases(), shared(), *doc);
    dialog->Fm5_GDisp();
    ASSERT_EQ(dialog->rows.size(), 10u);
    EXPECT_EQ(dialog->listed, 2);
    EXPECT_EQ(dialog->rows[0][0], "2");
    EXPECT_EQ(dialog->rows[1][6], "現況");
    EXPECT_EQ(dialog->rows[1][8], "○");
    EXPECT_EQ(dialog->rows[1][9], "");
    EXPECT_EQ(dialog->rows[0][9], "○");
    EXPECT_EQ(dialog->rows[5][0], "");
    EXPECT_EQ(selCaseNo, -1);

    // OK before any choice opens nothing and says what to choose.
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(dialog->Ok());
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"読み込むケースを一覧から選択してください。"});
    }
    EXPECT_EQ(caseOpened(), 0);
    dialog->SelChange(1);
    EXPECT_EQ(selCaseNo, 5);
    dialog->SelChange(7);
    EXPECT_EQ(selCaseNo, 5);
    EXPECT_EQ(dialog->chosenRow, 1);

    // The case's last flow batch stopped in Ruvane: its results are no run's word, and the
    // run is marked as stopped, not as never run.
    const std::string simulate = root + "/simulate";
    fs::create_directories(simulate);
    testsupport::WriteFile(simulate + "/SELMAR.INP", cp932::fromUtf8(caseDir(5) + "/data721.dat\r\n"));
    for (const char* engine : {"Selmar.log", "Ruvane.log", "Ruvane.err", "Pavlek.log"})
        touch(simulate + "/" + engine);
    dialog->Fm5_GDisp();
    EXPECT_EQ(dialog->rows[1][8], "止");

    for (int n = 6; n <= 16; ++n)
        index->execute("INSERT INTO バックアップテーブル VALUES (?, '2026/12/13', 2010, 'x', 0, 1, 0, '')", {n});
    dialog->Fm5_GDisp();
    EXPECT_EQ(dialog->rows.size(), 13u);
    EXPECT_EQ(dialog->listed, 13);
}

TEST_F(CaseOpen, PickerListsCasesOrSaysThereAreNone)
{
    msg::ScriptedMessages boxes;
    fdlgBkupSelRules empty(*index, root);
    EXPECT_FALSE(empty.Load());
    EXPECT_EQ(boxes.last().prompt, "バックアップデータベースケースがありません。");

    saveCase(3, "memo");
    fdlgBkupSelRules picker(*index, root);
    ASSERT_TRUE(picker.Load());
    ASSERT_EQ(picker.lines.size(), 1u);
    EXPECT_EQ(picker.lines[0].substr(0, 4), "   3");
    std::int16_t chosen = 0;
    EXPECT_FALSE(picker.Ok(-1, chosen));
    EXPECT_EQ(boxes.last().prompt, "選択されていません。");
    ASSERT_TRUE(picker.Ok(0, chosen));
    EXPECT_EQ(chosen, 3);
}

TEST_F(CaseOpen, RiverInformationOfAnOlderCaseIsRebuilt)
{
    saveCase(3);
    {
        auto older = jet::Database::open(files::resolve(apppaths::GetCaseMdbPath(root, 3)));
        older->execute("DROP TABLE 河川情報テーブル");
        older->execute("DELETE FROM 支流条件流量配分テーブル");
        older->execute("INSERT INTO 支流条件流量配分テーブル (支流名) VALUES (?)", {fixture::kTributary});
    }
    // Two river blocks; the tributary has one distribution line.
    std::ofstream out(caseDir(3) + "/Data721.dat", std::ios::binary);
    const auto line = [&](const std::string& river, const std::string& point) {
        out << cp932::fromUtf8(cp932::padRight(river, 19) + point) << "\r\n";
    };
    line(fixture::kMainRiver, "");
    line("", "       0.0");
    line("", "      10.5");
    line(fixture::kTributary, "");
    line(fixture::kMainRiver, "       6.0");
    line("", "       3.0");
    line(fixture::kTributary, "     200.0");
    out.close();
    readReach(2004, SectionKind::Planned, true);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(open(3));
    auto rs = work->openRecordset("SELECT * FROM 河川情報テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
    std::vector<std::string> rows;
    for (; !rs.isEOF(); rs.MoveNext())
        rows.push_back(mdlDb::FieldValues(rs));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        fixture::kMainRiver + "\t" + fixture::kMainRiver + "\t0\t1\t\t0\t\t10.5\t",
                        fixture::kTributary + "\t" + fixture::kMainRiver + "\t0\t1\t" + fixture::kMainRiver + "\t6\t\t3\t",
                    }));
}
