/*
 * Drives the import and export dialogs against a test database, with message boxes answered from a
 * script. The import tests share a fixture that writes a small file, presses OK and then compares
 * the boxes, the log and the stored ranges. The export tests open a root that already holds flow
 * records, and check the written bytes and the cases that must write nothing. Answers are queued
 * before the click that uses them.
 */
#include "pellock/rules/registration/flowdistribution.h"

#include "platform/text/cp932.h"
#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/modulemain.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/testing/pellockroot.h"
#include "pellock/rules/registration/riverfile.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using pellocktest::PellockRoot;

// A line of the file: division, river, then the four reals.
std::string line(const std::string& river, const std::string& start, const std::string& end, const std::string& flow = "   100.000")
{
    // Start, end and flow must each be ten characters wide, or the fields after them shift out of
    // their columns.
    return "0" + riverfile::RiverField(river) + start + end + flow + "    12.000";
}

// The dialog works on the root's state and on the kind, so it is declared after both and destroyed
// before them.
class FlowImport : public ::testing::Test {
protected:
    PellockRoot r;
    pellock::FlowDistributionImport kind;
    // Paths of the logs the dialog asked to open; the callback records them and opens nothing.
    std::vector<std::string> opened;
    std::unique_ptr<pellock::ImportDialogRules> dialog;
    std::string file;

    void SetUp() override
    {
        r.open();
        dialog = std::make_unique<pellock::ImportDialogRules>(r.state, kind, [&](const std::string& p) { opened.push_back(p); });
        file = r.dir.str() + "/ryuryo.txt";
    }
    void write(const std::vector<std::string>& lines)
    {
        std::string bytes;
        for (const auto& l : lines)
            bytes += cp932::fromUtf8(l) + "\r\n";
        testsupport::WriteFile(file, bytes);
    }
    // Each import appends to this file, so a comparison with the whole text holds only after the
    // first one.
    std::string log() { return cp932::toUtf8(testsupport::ReadFile(r.root + "/Bin/ErrMsg.txt")); }
    // Gives each range as id:start-end and a blank, so one string shows the values and whether the
    // records are new.
    std::string ranges(const std::string& river)
    {
        auto q = r.state.gdbMaster->queryDef("Q_流量配分");
        q.setParameter("kasenmei", river);
        auto rs = q.openRecordset();
        std::string out;
        for (; !rs.isEOF(); rs.MoveNext())
            out += rs["レコード情報"].toString() + ":" + rs["区間始点"].toString() + "-" + rs["区間終点"].toString() + " ";
        return out;
    }
};

TEST_F(FlowImport, ChainImportsCleanAndAGapIsStoredWithItsWarning)
{
    write({line("AOBA", "     0.000", "     1.500"), line("AOBA", "     1.500", "     3.200"), line("AOBA", "     3.200", "     4.000")});
    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(dialog->GetShisenName(file), "AOBA");
        boxes.answer(msg::Ok);
        dialog->cmdOK_Click(file, "AOBA");
        // Reading the river's name shows no box, so the confirmation is the only prompt.
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"実行しますか？"});
        EXPECT_EQ(boxes.last().title, "選択");
    }
    EXPECT_EQ(ranges("AOBA"), "1:0-1.5 2:1.5-3.2 3:3.2-4 ");
    // The log's header begins with an empty line, hence the leading line break.
    EXPECT_EQ(log(), "\r\n流量配分  AOBA," + file + "\r\nエラーは発見されませんでした\r\n");

    write({line("AOBA", "     0.000", "     1.500"), line("AOBA", "     1.600", "     3.200"), line("AOBA", "     3.200", "     4.000")});
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        dialog->cmdOK_Click(file, "AOBA");
        // The confirmation, then the count of warnings.
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.last().prompt, "1個の警告を発見しました\rErrMsg,txt を開きます");
        EXPECT_EQ(boxes.last().title, "Tervane");
    }
    // The ids go on from 4 although records 1 to 3 were replaced, because the highest id is read
    // before the old records are deleted.
    EXPECT_EQ(opened, std::vector<std::string>{r.root + "/Bin/ErrMsg.txt"});
    // A gap is a warning: the ranges are stored as the file has them.
    EXPECT_EQ(ranges("AOBA"), "4:0-1.5 5:1.6-3.2 6:3.2-4 ");
    EXPECT_NE(log().find("2行目 ,流量配分の区間データが不正です（警告）\r\n1個の警告を発見しました\r\n"), std::string::npos);
}

// Goes through the refusals in the order the dialog meets them: no path, no river, a cancelled
// confirmation, then a river that differs from the file's.
TEST_F(FlowImport, RefusalsChangeNothingAndShowNeitherLogNorCount)
{
    write({line("AOBA", "     0.000", "     1.500")});
    msg::ScriptedMessages boxes;
    dialog->cmdOK_Click("", "AOBA");
    dialog->cmdOK_Click(file, "");
    boxes.answer(msg::Cancel).answer(msg::Ok);
    dialog->cmdOK_Click(file, "AOBA");
    // The names are compared exactly, so a difference in case is enough, and this refusal comes
    // only after the confirmation.
    dialog->cmdOK_Click(file, "aoba");
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"ファイル名が入力されていません。", "河川名が入力されていません。",
                                                         "実行しますか？", "実行しますか？",
                                                         "入力した河川名はファイルの河川名と異なります。"}));
    // An empty file has no line 1 to compare: the failure box when it is chosen, the box
    // that says so when it is imported, and still no log.
    write({});
    EXPECT_EQ(dialog->GetShisenName(file), "");
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.62) が発生しました。GetShisenName\r\n", 0), 0u) << boxes.last().prompt;
    EXPECT_EQ(boxes.last().title, "警告");
    boxes.answer(msg::Ok);
    dialog->cmdOK_Click(file, "AOBA");
    EXPECT_EQ(boxes.last().prompt, "ファイルにデータがありません。\r\n" + file);
    // These refusals return before the log gets its header, so the log file is never created.
    EXPECT_FALSE(std::filesystem::exists(r.root + "/Bin/ErrMsg.txt"));
    EXPECT_EQ(ranges("AOBA"), "");
    EXPECT_TRUE(opened.empty());

    // After an import with faults, a refused one shows neither the count nor the log.
    write({line("AOBA", "     0.000", "     1.500", "     0.000")});
    // The flow of 0.000 is all that sets this line apart from one that imports clean, so it is
    // what opens the log.
    boxes.answer(msg::Ok).answer(msg::Ok);
    dialog->cmdOK_Click(file, "AOBA");
    EXPECT_EQ(opened.size(), 1u);
    const std::size_t shown = boxes.shown().size();
    // The other river is refused after the confirmation, which makes two more boxes. The earlier
    // findings were cleared when this import began, so the log is not opened again.
    dialog->cmdOK_Click(file, "KURO");
    EXPECT_EQ(boxes.shown().size(), shown + 2);
    EXPECT_EQ(boxes.last().prompt, "入力した河川名はファイルの河川名と異なります。");
    EXPECT_EQ(opened.size(), 1u);
}

// Imports a file, then makes a second import of it fail partway and expects the tables unchanged.
TEST_F(FlowImport, AFailureMidwayLeavesTheOldRowsAndSaysSo)
{
    write({line("AOBA", "     0.000", "     1.500"), line("AOBA", "     1.500", "     3.200")});
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        dialog->cmdOK_Click(file, "AOBA");
    }
    auto& master = *r.state.gdbMaster;
    // Taken after the first import, so the rows to be preserved are not empty.
    const std::string masterRows = PellockRoot::dump(master, "河川マスターテーブル");
    const std::string rangeRows = PellockRoot::dump(master, "流量配分テーブル");
    // The second line of the next import fails to store, after the deleter has run.
    PellockRoot::exec(master, "CREATE TRIGGER fail BEFORE INSERT ON 流量配分テーブル WHEN NEW.区間始点 > 1 "
                              "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Ok);
    dialog->cmdOK_Click(file, "AOBA");
    // The confirmation, then the failure box. By then the old records were deleted and the line
    // starting at 0.000 was stored; only the line at 1.500 sets off the trigger, so equal dumps
    // prove the rollback.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_NE(boxes.last().prompt.find("が発生しました。readDataFile\r\n"), std::string::npos);
    EXPECT_NE(boxes.last().prompt.find("データベースは変更されていません。"), std::string::npos);
    EXPECT_EQ(PellockRoot::dump(master, "河川マスターテーブル"), masterRows);
    EXPECT_EQ(PellockRoot::dump(master, "流量配分テーブル"), rangeRows);
    EXPECT_EQ(master.transactionDepth(), 0);
}

TEST_F(FlowImport, OnlyTheDialogsRiverIsReplacedUnderItsKanjiName)
{
    // The doubled quotes are SQL escapes: the names are O'HARA and 大'原川. A quote in both shows
    // that it passes through lookup, delete and insert.
    r.state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES ('O''HARA', '大''原川', '大原川')");
    write({line("O'HARA", "     0.000", "     1.500"), line("KURO", "     1.500", "     3.200")});
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Ok).answer(msg::Ok);
    dialog->cmdOK_Click(file, "O'HARA");
    dialog->cmdOK_Click(file, "O'HARA");
    // The first import stores ids 1 and 2. The second deletes record 1 and adds 3 and 4, so KURO
    // keeps 2 and gains 4.
    EXPECT_EQ(ranges("大'原川"), "3:0-1.5 ");
    // The other river's line is stored again under its own name.
    EXPECT_EQ(ranges("KURO"), "2:1.5-3.2 4:1.5-3.2 ");
}

// Exports a river, imports that file and exports again, for a river without a romaji entry and for
// one with.
TEST(FlowExport, WritesTheFileThatImportsBackByteForByte)
{
    PellockRoot r(true);
    r.open();
    auto& s = r.state;
    // The romaji name is looked up by river and main river, so the exchange row and the master
    // rows must name the same main river.
    s.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES ('SHIRASAWA', ?, ?)", {fixture::kTributary, fixture::kMainRiver});
    s.gdbMaster->execute("UPDATE 河川マスターテーブル SET 本流名 = ? WHERE 支流名 = ?", {fixture::kMainRiver, fixture::kTributary});
    const std::string first = r.dir.str() + "/first.txt", second = r.dir.str() + "/second.txt";
    s.gintWriteKind = 1;
    pellock::ExportDialogRules exportDialog(s);
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(exportDialog.cmdOK_Click(first, fixture::kMainRiver, ""));
    // "0", the name in 19 bytes, four reals of 10 columns, CR LF.
    const std::string name = "青葉川" + std::string(13, ' ');
    // The three kanji take 6 bytes in CP932, and 13 blanks fill the field to 19.
    EXPECT_EQ(cp932::toUtf8(testsupport::ReadFile(first)), "0" + name + "     0.000     6.000   800.000     9.850\r\n"
                                                             "0" + name + "     6.000    10.000   600.000     0.000\r\n");

    pellock::FlowDistributionImport kind;
    pellock::ImportDialogRules importDialog(s, kind, [](const std::string&) {});
    for (const std::string& river : {fixture::kMainRiver, std::string("SHIRASAWA")}) {
        // The export asks by the stored name, but the import must be given the name in the file,
        // which is the romaji one.
        const std::string stored = ModuleMain::KanjiRiverName(*s.gdbExchange, river);
        ASSERT_TRUE(exportDialog.cmdOK_Click(first, stored, ""));
        boxes.answer(msg::Ok);
        importDialog.cmdOK_Click(first, river);
        ASSERT_TRUE(importDialog.stored()) << river;
        ASSERT_TRUE(exportDialog.cmdOK_Click(second, stored, ""));
        EXPECT_EQ(testsupport::ReadFile(second), testsupport::ReadFile(first)) << river;
    }
    // The file still holds the last pass, the tributary: division 1, nine letters and ten blanks.
    EXPECT_EQ(cp932::toUtf8(testsupport::ReadFile(second)).substr(0, 20), "1SHIRASAWA          ");
    // Just the two confirmations: no export failed and neither import had anything to report.
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>(2, "実行しますか？"));
}

TEST(FlowExport, NothingMatchedOrTooWideWritesNoFile)
{
    PellockRoot r(true);
    r.open();
    auto& s = r.state;
    s.gintWriteKind = 1;
    pellock::ExportDialogRules dialog(s);
    const std::string out = r.dir.str() + "/out.txt";
    msg::ScriptedMessages boxes;
    // Imported records carry no survey year; the fixture's carry 2004.
    EXPECT_TRUE(dialog.cmdOK_Click(out, fixture::kMainRiver, " 2010 "));
    // The blanks around 2010 pass the numeric check, so the query runs and finds no rows.
    EXPECT_EQ(boxes.last().prompt, "該当するデータがありません。");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(dialog.cmdOK_Click(out, fixture::kMainRiver, "2004年"));
    EXPECT_EQ(boxes.last().prompt, "測量年度が数値ではありません");
    EXPECT_FALSE(dialog.cmdOK_Click("", fixture::kMainRiver, ""));
    EXPECT_FALSE(dialog.cmdOK_Click(out, "", ""));
    // One box for each of the four calls.
    EXPECT_EQ(boxes.shown().size(), 4u);

    testsupport::WriteFile(out, "old");
    // 1.5e12 needs 13 digits and cannot fit ten columns. It sits in the second row, so the first
    // line was already built when the writer failed, and the old file must still be whole.
    s.gdbMaster->execute("UPDATE 流量配分テーブル SET 流量 = 1.5e12 WHERE 流量 = 600");
    EXPECT_TRUE(dialog.cmdOK_Click(out, fixture::kMainRiver, "2004"));
    EXPECT_NE(boxes.last().prompt.find("WriteHaibunData\r\n流量 の値"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(testsupport::ReadFile(out), "old");
}

} // namespace
