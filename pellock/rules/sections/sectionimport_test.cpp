/*
 * Runs the section import through its dialog and compares what the master database holds
 * afterwards. The tests cover update and replace, the year 9999, the dialog's refusals, and what
 * is kept and reported when storing fails partway, when a disk flush fails or when the disk is
 * full. run() writes a file and answers the question, and records() turns the stored rows into one
 * line of text to compare. The last fixture exports, imports and exports again to show that the
 * two directions agree byte for byte.
 */
#include "pellock/rules/sections/sectionimport.h"

#include "pellock/rules/correction/editormodel.h"
#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/modulemain.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/jet/testing/commitfault.h"
#include "pellock/testing/pellockroot.h"
#include "fixtures/river/river.h"
#include "pellock/rules/testing/sectiontesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pellock::sections::SectionKind;
using pellocktest::PellockRoot;
using sectiontest::pt;
using sectiontest::Sec;

// Holds one dialog for each kind on the same open root. The year form and the opening of the log
// are lambdas that only record their calls. Without the river system the tables start with no
// sections, so the record numbers in the expected texts begin at 1.
class SectionImport : public ::testing::Test {
protected:
    explicit SectionImport(bool riverSystem = false) : r(riverSystem) {}
    PellockRoot r;
    std::string file;
    std::optional<std::int16_t> entered; // what NendoForm gives
    int nendoShown = 0;
    std::vector<std::string> logsOpened;
    std::unique_ptr<pellock::sections::SectionImportDialogRules> plan, present;

    void SetUp() override
    {
        r.open();
        file = r.dir.str() + "/sections.txt";
        // The lambda reads `entered` when it is called, so a test can set the year long after
        // SetUp.
        auto nendo = [this] {
            ++nendoShown;
            return entered;
        };
        auto openLog = [this](const std::string& path) { logsOpened.push_back(path); };
        plan = std::make_unique<pellock::sections::SectionImportDialogRules>(r.state, SectionKind::Planned, openLog, nendo);
        present = std::make_unique<pellock::sections::SectionImportDialogRules>(r.state, SectionKind::Present, openLog, nendo);
    }
    pellock::sections::SectionImportDialogRules& dialog(SectionKind kind) { return kind == SectionKind::Planned ? *plan : *present; }
    // Writes the file and runs OK, answering the question with OK.
    void run(SectionKind kind, const std::vector<Sec>& sections, bool replace, const std::string& year = "",
             const std::string& river = "AOBA")
    {
        testsupport::WriteFile(file, sectiontest::file(sections));
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        dialog(kind).cmdOK_Click(file, river, replace, year);
        // An import without faults shows the question and nothing else. A second box would be a
        // refusal or an error, and its text is then printed.
        EXPECT_EQ(boxes.shown().size(), 1u) << boxes.prompts().back();
    }
    // "id:km:year:level:points" of the river's present records in id order.
    std::string records(SectionKind kind, const std::string& river = "AOBA")
    {
        const auto& layout = pellock::sections::Layout(kind);
        // The last column counts the point rows on its own, so the text shows 座標数 beside what is
        // really there: 5/5 for five points.
        auto rs = r.state.gdbMaster->openRecordset(
            "SELECT m.レコード情報, m.距離標, m.測量年度, s.計画高水位, s.座標数, (SELECT COUNT(*) FROM " +
                std::string(layout.pointTable) + " p WHERE p.レコード情報 = m.レコード情報) FROM 河川マスターテーブル m, " +
                layout.sectionTable + " s WHERE m.レコード情報 = s.レコード情報 AND m.支流名 = ? AND m.情報管理フラグ = ? ORDER BY m.レコード情報",
            jet::RecordsetType::Snapshot, {river, sectionkind::ToFlag(kind)});
        std::string out;
        // Each record ends with a blank. SingleText keeps the distance short: the single nearest
        // to 12.3 reads as 12.3, not with the further digits it has as a double.
        for (; !rs.isEOF(); rs.MoveNext())
            out += rs.field(0).toString() + ":" + pellock::SingleText(rs.field(1)) + ":" + rs.field(2).toString() + ":" +
                   pellock::SingleText(rs.field(3)) + ":" + rs.field(4).toString() + "/" + rs.field(5).toString() + " ";
        return out;
    }
};

TEST_F(SectionImport, UpdateKeysOnRiverDistanceAsSingleAndYear)
{
    // Two sections share the distance 12.3 and differ only in the year, so a match on distance
    // alone would mix them up.
    Sec a, b, c;
    a.km = "2.000";
    b.km = "12.300";
    c.km = "12.300";
    c.year = "2005";
    run(SectionKind::Present, {a, b, c}, true);
    EXPECT_EQ(records(SectionKind::Present), "1:2:2004:12:4/4 2:12.3:2004:12:4/4 3:12.3:2005:12:4/4 ");
    // The editor's values that the file does not carry.
    r.state.gdbMaster->execute("UPDATE 現況河道断面テーブル SET 現況流下能力 = 321, 現況左岸構造区分 = 3, 現況右岸構造区分 = 4");

    // This file brings the 2004 section at 12.3 again, with a new level and a fifth point, and a
    // new one at 0.1. Record 2 has to change in place, 1 and 3 stay as they are, and the new
    // section becomes 4.
    b.level = "13.500";
    b.points.push_back(pt("0", "40.000"));
    Sec fresh;
    fresh.km = "0.1";
    run(SectionKind::Present, {b, fresh}, false, "", "");
    EXPECT_EQ(records(SectionKind::Present), "1:2:2004:12:4/4 2:12.3:2004:13.5:5/5 3:12.3:2005:12:4/4 4:0.1:2004:12:4/4 ");
    // Three rows still carry the editor's values, the updated record 2 among them; record 4 never
    // had them.
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT COUNT(*) FROM 現況河道断面テーブル WHERE 現況流下能力 = 321 AND 現況左岸構造区分 = 3 "
                                        "AND 現況右岸構造区分 = 4")
                  .toLong(),
              3);
    // Two sections at one distance and year: the later one updates what the earlier added.
    Sec twice = fresh;
    // Both stand at 5.000 in the year 2004 of one file. The first is added as record 5 and the
    // second has to find it there, which leaves a single record with the level 14.
    twice.km = "5.000";
    Sec later = twice;
    later.level = "14.000";
    run(SectionKind::Present, {twice, later}, false, "", "");
    EXPECT_EQ(records(SectionKind::Present),
              "1:2:2004:12:4/4 2:12.3:2004:13.5:5/5 3:12.3:2005:12:4/4 4:0.1:2004:12:4/4 5:5:2004:14:4/4 ");
    EXPECT_TRUE(logsOpened.empty());
}

TEST_F(SectionImport, ReplaceByYearDeletesOnlyThatYear)
{
    Sec y2001, y2002;
    y2001.year = "2001";
    y2002.year = "2002";
    y2002.km = "2.000";
    for (SectionKind kind : {SectionKind::Planned, SectionKind::Present}) {
        run(kind, {y2001, y2002}, true);
        // Importing 2001 again deletes record 1 and leaves 2 alone. The new section becomes 3, not
        // the number set free, and its level 20 tells it from the old one.
        Sec again = y2001;
        again.level = "20.000";
        run(kind, {again}, true, "2001");
        EXPECT_EQ(records(kind), "2:2:2002:12:4/4 3:1:2001:20:4/4 ") << int(kind);
        // Emptied so that the numbers start at 1 again and the same expected text fits the next
        // kind.
        for (const char* table : {"河川マスターテーブル", "計画河道断面テーブル", "計画横断面図座標テーブル", "現況河道断面テーブル",
                                  "現況横断面図座標テーブル"})
            r.state.gdbMaster->execute(std::string("DELETE FROM ") + table);
    }
    // Without a year every year goes.
    run(SectionKind::Planned, {y2001, y2002}, true);
    // The file holds only 2002, but with no year typed the river's 2001 section goes as well.
    run(SectionKind::Planned, {y2002}, true);
    EXPECT_EQ(records(SectionKind::Planned), "3:2:2002:12:4/4 ");
}

TEST_F(SectionImport, Year9999IsAskedOncePerImport)
{
    Sec a, b, c;
    a.year = b.year = c.year = "9999";
    b.km = "2.000";
    c.km = "3.000";
    struct Case {
        msg::Answer question;
        std::optional<std::int16_t> entered;
        const char* stored;
    };
    // Yes with a year stores that year. No, or a form that gives no year, leaves the 9999 in
    // place.
    for (const Case& k : {Case{msg::Yes, 2000, "2000"}, Case{msg::No, std::nullopt, "9999"}, Case{msg::Yes, std::nullopt, "9999"}}) {
        entered = k.entered;
        nendoShown = 0;
        testsupport::WriteFile(file, sectiontest::file({a, b, c}));
        msg::ScriptedMessages boxes;
        // The first answer is for the question whether to run, the second for the one about the
        // year.
        boxes.answer(msg::Ok).answer(k.question);
        present->cmdOK_Click(file, "AOBA", true, "");
        // Two boxes for three sections: the year question comes with the first 9999 and its answer
        // serves the other two.
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.last().prompt, "測量年度に9999年がありました。\r測量年度を変更しますか？");
        EXPECT_EQ(boxes.last().title, "確認");
        EXPECT_EQ(nendoShown, k.question == msg::Yes ? 1 : 0);
        // Replace mode without a year clears the sections of the case before, so the list has
        // three years and no more.
        EXPECT_EQ(r.state.gdbMaster->scalar("SELECT GROUP_CONCAT(測量年度) FROM 河川マスターテーブル").toString(),
                  std::string(k.stored) + "," + k.stored + "," + k.stored);
    }
}

TEST_F(SectionImport, AFailureMidwayLeavesTheOldRecords)
{
    Sec a, b;
    b.km = "2.000";
    run(SectionKind::Present, {a, b}, true);
    jet::Database& m = *r.state.gdbMaster;
    // A section is spread over these three tables, so all of them have to be unchanged.
    const std::string before = PellockRoot::dump(m, "河川マスターテーブル") + PellockRoot::dump(m, "現況河道断面テーブル") +
                               PellockRoot::dump(m, "現況横断面図座標テーブル");
    // The old sections are 1 and 2, so the new ones become 3 and 4. The trigger stops the points
    // of 4, when the old rows are already deleted and 3 is written, so only a full rollback can
    // bring the first state back.
    PellockRoot::exec(m, "CREATE TRIGGER fail BEFORE INSERT ON 現況横断面図座標テーブル WHEN NEW.レコード情報 = 4 "
                         "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    testsupport::WriteFile(file, sectiontest::file({a, b}));
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Ok);
    present->cmdOK_Click(file, "AOBA", true, "");
    EXPECT_NE(boxes.last().prompt.find("データベースは変更されていません。"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(PellockRoot::dump(m, "河川マスターテーブル") + PellockRoot::dump(m, "現況河道断面テーブル") +
                  PellockRoot::dump(m, "現況横断面図座標テーブル"),
              before);
    // The transaction has to be closed as well; left open, it would take in whatever is written
    // next.
    EXPECT_EQ(m.transactionDepth(), 0);
}

// An import whose commit the master database kept although the disk failed the flush that makes
// it durable has stored the file: its box says so and what the disk reported, never that the
// database is unchanged.
TEST_F(SectionImport, AnImportTheDatabaseKeptIsReportedStored)
{
    Sec a, b;
    b.km = "2.000";
    testsupport::WriteFile(file, sectiontest::file({a, b}));
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Ok);
    {
        // In force for this one import, on the file name of the master database. The count of 1
        // below proves that the flush really failed; without it the test would show nothing.
        jet::testing::FailingCommitFlush fault(std::filesystem::path(r.state.gdbMaster->path()).filename().string());
        present->cmdOK_Click(file, "AOBA", true, "");
        EXPECT_EQ(fault.failed(), 1);
    }
    for (const std::string& prompt : boxes.prompts())
        EXPECT_EQ(prompt.find("データベースは変更されていません。"), std::string::npos) << prompt;
    EXPECT_NE(std::find(boxes.prompts().begin(), boxes.prompts().end(),
                        "データを登録しました。\r\nただし、その書き込みでディスクがエラーを報告しました。"
                        "デバイス I/O エラーです。ディスクが直るまでに電源が切れると、この変更が失われることがあります。"),
              boxes.prompts().end());
    jet::Database& m = *r.state.gdbMaster;
    EXPECT_EQ(m.transactionDepth(), 0);
    const std::string stored = records(SectionKind::Present);
    // records() closes each record with a blank, so two blanks mean that both sections are there.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), ' '), 2) << stored;
}

// An import whose commit the disk cuts short before its commit point (the flush of the master's
// journal) stores nothing, and says so: the database is unchanged, never that data was stored.
TEST_F(SectionImport, AnImportTheDatabaseDidNotKeepIsReportedUnchanged)
{
    Sec a, b;
    b.km = "2.000";
    testsupport::WriteFile(file, sectiontest::file({a, b}));
    const std::string before = records(SectionKind::Present);
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Ok);
    {
        jet::testing::FailingJournalFlush fault(std::filesystem::path(r.state.gdbMaster->path()).filename().string());
        present->cmdOK_Click(file, "AOBA", true, "");
        EXPECT_EQ(fault.failed(), 1);
    }
    // No box may claim that the data was stored, and the last one has to say that nothing was
    // changed; a silent failure would pass the first check alone.
    for (const std::string& prompt : boxes.prompts())
        EXPECT_EQ(prompt.find("データを登録しました。"), std::string::npos) << prompt;
    EXPECT_NE(boxes.last().prompt.find("データベースは変更されていません。"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(r.state.gdbMaster->transactionDepth(), 0);
    EXPECT_EQ(records(SectionKind::Present), before);
}

// A planned-section import larger than the room left on a real small file system, where the
// superuser may mount one (in a child of its own mount namespace, so nothing stays mounted
// whatever happens): the notice names the master database and the full disk as the cause, no
// notice says data was stored, and Master.MDB keeps its old sections when opened again.
TEST(SectionImportOnAFullDisk, NamesTheFileAndTheFullDiskAndKeepsTheOldSections)
{
    // The child reports its result by exit code, since an assertion that fails in a forked process
    // does not reach the parent's test run.
    enum { Kept = 0, NotPermitted = 77, Thrown = 1, Changed = 2 };
    testsupport::ScratchDir outside("fulldisk");
    // The report lies outside the small disk, so it can still be written when that disk is full.
    const std::string small = outside.str() + "/small", report = outside.str() + "/notices.txt";
    const std::string old = outside.str() + "/old.txt", large = outside.str() + "/large.txt";
    std::filesystem::create_directories(small);
    Sec a, b;
    b.km = "2.000";
    testsupport::WriteFile(old, sectiontest::file({a, b}));
    // 150 sections of 300 points: some 6 MB in the database, on a disk of 8 MB.
    std::vector<Sec> many(150);
    // The distances run from 10.000 to 159.000, and each section has 300 points from code 1 to
    // code 4: 45000 point rows in all.
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].km = std::to_string(10 + i) + ".000";
        many[i].points.clear();
        for (int p = 0; p < 300; ++p)
            many[i].points.push_back(pt(p == 0 ? "1" : p == 299 ? "4" : "0", std::to_string(p) + ".000"));
    }
    testsupport::WriteFile(large, sectiontest::file(many));

    // The mount is made in the child's own namespace, which ends with it. The child leaves by
    // _exit on each path, so it never goes on to run the remaining tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The mounts are made private before the small disk is mounted, or the new mount could
        // spread to the parent's namespace. Without the needed rights one of these calls fails and
        // the test is skipped.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8m") != 0)
            ::_exit(NotPermitted);
        // The data root is laid out on the small disk.
        ::setenv("TMPDIR", small.c_str(), 1);
        std::ofstream notices(report, std::ios::binary);
        try {
            // Made after TMPDIR is set, which is what puts its files on the small disk.
            PellockRoot r;
            r.open();
            const auto nothing = [](const std::string&) {};
            const auto noYear = [] { return std::optional<std::int16_t>(); };
            pellock::sections::SectionImportDialogRules plan(r.state, SectionKind::Planned, nothing, noYear);
            {
                // Stores the two old sections while there is still room. These boxes have a scope
                // of their own, so the notices hold only those of the large import.
                msg::ScriptedMessages boxes;
                boxes.answer(msg::Ok);
                plan.cmdOK_Click(old, "AOBA", true, "");
            }
            const std::string master = r.state.gdbMaster->path();
            const auto sections = [](jet::Database& m) {
                return PellockRoot::dump(m, "河川マスターテーブル") + PellockRoot::dump(m, "計画河道断面テーブル") +
                       PellockRoot::dump(m, "計画横断面図座標テーブル");
            };
            const std::string before = sections(*r.state.gdbMaster);
            // The rest of the disk taken but for 256 KB.
            struct statvfs disk {};
            ::statvfs(small.c_str(), &disk);
            // Free blocks times block size gives bytes. With 7 MB free the filler takes all but
            // 256 KB. The test for less free space than that keeps the unsigned subtraction from
            // wrapping round to a huge size.
            const unsigned long free = disk.f_bavail * disk.f_frsize, roomLeft = 256ul << 10;
            std::ofstream(small + "/filler", std::ios::binary) << std::string(free > roomLeft ? free - roomLeft : 0, 'f');
            {
                msg::ScriptedMessages boxes;
                boxes.answer(msg::Ok);
                // Replace mode deletes the old sections in the same import that then runs out of
                // room, so they survive only if the deletion is undone too.
                plan.cmdOK_Click(large, "AOBA", true, "");
                for (const std::string& prompt : boxes.prompts())
                    notices << prompt << "\n";
            }
            notices << "master " << master << "\n";
            // The program closed and started again.
            r.state.gdbMaster->close();
            // Read through a new connection, so that the file on the disk is compared and not
            // pages the old connection still held.
            const bool kept = sections(*jet::Database::open(master)) == before;
            // _exit does not flush C++ streams, so the report has to be closed before it or its
            // last lines could be lost.
            notices.close();
            ::_exit(kept ? Kept : Changed);
        } catch (const std::exception& e) {
            notices << "thrown " << e.what() << "\n";
            notices.close();
            ::_exit(Thrown);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, so the checks below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NotPermitted)
        GTEST_SKIP() << "no small file system can be mounted here (mounting needs the superuser)";
    const std::string notices = testsupport::ReadFile(report);
    EXPECT_EQ(WEXITSTATUS(status), Kept) << "2: the master database changed\n" << notices;
    const std::size_t named = notices.rfind("master ");
    ASSERT_NE(named, std::string::npos) << notices;
    // Skips the 7 characters of the word and its blank and drops the line end. For "master /x" and
    // a line end, 10 characters in all, this takes 2 from position 7: "/x".
    const std::string master = notices.substr(named + 7, notices.size() - named - 8);
    EXPECT_NE(notices.find("ファイル '" + master), std::string::npos) << notices;
    EXPECT_NE(notices.find("に書き込めません。ディスクの空き領域が不足しています。"), std::string::npos) << notices;
    EXPECT_EQ(notices.find("データを登録しました。"), std::string::npos) << notices;
    // A full disk must not be told as a device error, since the user can cure it by making room.
    EXPECT_EQ(notices.find("デバイス I/O エラー"), std::string::npos) << notices;
}

TEST_F(SectionImport, DialogChecks)
{
    testsupport::WriteFile(file, sectiontest::file({Sec()}));
    struct Case {
        SectionKind kind;
        std::string path, river;
        bool replace;
        std::string year, refusal;
    };
    // The dialog itself finds all but the last of these, before it asks whether to run. A river
    // that differs from the file's shows only once the file is read, after the question.
    const Case cases[] = {
        {SectionKind::Planned, "", "AOBA", true, "", "ファイル名が入力されていません。"},
        {SectionKind::Planned, file, "", true, "", "河川名が入力されていません。"},
        {SectionKind::Planned, file, "AOBA", true, "2004.0", "計画年度が不正です。"},
        {SectionKind::Present, file, "AOBA", true, "1899", "測量年度が不正です。"},
        {SectionKind::Present, file, "AOBA", true, "40000", "測量年度が不正です。"},
        {SectionKind::Present, file, "KURO", true, "", "入力した河川名はファイルの河川名と異なります。"},
    };
    for (const Case& c : cases) {
        msg::ScriptedMessages boxes;
        // Only the case with the other river gets as far as the question, so only that one needs
        // an OK waiting.
        if (c.path == file && !c.river.empty() && c.year.empty())
            boxes.answer(msg::Ok);
        dialog(c.kind).cmdOK_Click(c.path, c.river, c.replace, c.year);
        EXPECT_EQ(boxes.last().prompt, c.refusal);
    }
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 0);
    // Update mode needs no river; the log's header then names none.
    run(SectionKind::Planned, {Sec()}, false, "", "");
    EXPECT_NE(cp932::toUtf8(testsupport::ReadFile(r.root + "/Bin/ErrMsg.txt")).find("\r\n計画河道断面  ," + file + "\r\n"),
              std::string::npos);
}

// The same dialogs over a root that has the river system, whose stored sections are what the
// export writes.
class SectionRoundTrip : public SectionImport {
protected:
    SectionRoundTrip() : SectionImport(true) {}
};

TEST_F(SectionRoundTrip, ExportImportExportIsByteIdentical)
{
    auto& s = r.state;
    // Ties the romaji name used in the files to the kanji name under which the main river is
    // stored.
    s.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES ('AOBA', ?, ?)", {fixture::kMainRiver, fixture::kMainRiver});
    const std::string first = r.dir.str() + "/first.txt", second = r.dir.str() + "/second.txt";
    pellock::ExportDialogRules exportDialog(s);
    // The main river under its romaji name, the tributary in kanji.
    for (SectionKind kind : {SectionKind::Planned, SectionKind::Present})
        for (const std::string& river : {std::string("AOBA"), fixture::kTributary}) {
            SCOPED_TRACE(river + std::to_string(int(kind)));
            s.gintWriteKind = kind == SectionKind::Planned ? 2 : 3;
            // The export is asked for the name in the database and the import for the name in the
            // file, so both are needed here.
            const std::string stored = ModuleMain::KanjiRiverName(*s.gdbExchange, river);
            msg::ScriptedMessages boxes;
            ASSERT_TRUE(exportDialog.cmdOK_Click(first, stored, ""));
            boxes.answer(msg::Ok);
            // Replace mode puts the file in place of the very sections it was written from, so
            // whatever the text had lost would be missing from the second export.
            dialog(kind).cmdOK_Click(first, river, true, "");
            ASSERT_TRUE(dialog(kind).Frame().stored());
            ASSERT_TRUE(exportDialog.cmdOK_Click(second, stored, ""));
            EXPECT_EQ(testsupport::ReadFile(second), testsupport::ReadFile(first));
            // Column 1 is the division, so the river's name starts at offset 1. Four bytes are
            // enough to tell AOBA from a kanji name.
            EXPECT_EQ(cp932::toUtf8(testsupport::ReadFile(first)).substr(1, 4), river.substr(0, 4));
            // The single box is the question of the import; neither export may show one.
            EXPECT_EQ(boxes.shown().size(), 1u);
        }
    // The 2010 survey alone.
    s.gintWriteKind = 3;
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(exportDialog.cmdOK_Click(first, fixture::kMainRiver, "2010"));
    // Twelve sections of six lines each: four attribute lines and two lines of points, which hold
    // five to eight.
    EXPECT_EQ(riverfile::SplitLines(testsupport::ReadFile(first)).size(), 12u * 6u);
}

} // namespace
