/*
 * Start-up, exit and the river name lookups run here against a scratch data root, with the message
 * boxes answered from a script. Each test builds its own PellockRoot first, because Main and
 * ReadIni find the root through the settings file. The boxes are set up before the call under
 * test, and their number and text show how far it got. The exit test goes through decline, plain
 * exit and exit with compaction on one root, so its blocks depend on their order.
 */
#include "pellock/rules/registration/modulemain.h"

#include "platform/files/files.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/testing/pellockroot.h"
#include "platform/settings/settings.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using pellocktest::PellockRoot;

TEST(PellockStartup, OpensTheThreeDatabasesOnTheRootOfTheSettingsFile)
{
    PellockRoot r;
    msg::ScriptedMessages boxes;
    pellock::PellockState state;
    ASSERT_EQ(ModuleMain::Main(state), ModuleMain::Started::Running);
    EXPECT_EQ(state.gstrRootDir, r.root);
    EXPECT_EQ(state.gstrMasterDb, r.root + "/Master/Master.mdb");
    // The state spells the folder Workdata, while the test of missing pieces removes the file
    // under WorkData; the two spellings differ in case only.
    EXPECT_EQ(state.gstrResultDb, r.root + "/河道データ/Workdata/Result.mdb");
    ASSERT_TRUE(state.gdbMaster && state.gdbResult && state.gdbExchange);
    EXPECT_TRUE(state.gdbMaster->queryDefExists("Q_流量配分"));
    EXPECT_EQ(state.gstrLastDir, std::filesystem::current_path().string());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(PellockStartup, RootSettingIsReadWholeOrDefaulted)
{
    PellockRoot r;
    // A slash and 119 letters make 120 bytes, within the 255 of the reader, so the root has to
    // come back uncut.
    const std::string longRoot = "/" + std::string(119, 'r');
    ASSERT_TRUE(settings::writeString("davidaz.ini", "DUZOZ", "ROOT_DIR", longRoot));
    EXPECT_EQ(ModuleMain::ReadIni(), longRoot);
    std::filesystem::remove(settings::profilePath("davidaz.ini"));
    EXPECT_EQ(ModuleMain::ReadIni(), std::string(std::getenv("HOME")) + "/Corlenta");
}

TEST(PellockStartup, MissingPiecesEndTheProgramWithTheirBox)
{
    struct Case {
        const char* remove;
        std::string message;
        bool unfinished = false; // the mark of a set-up cut short
    };
    // An empty `remove` points ROOT_DIR at a folder `none` below the root, a path deletes that
    // file, and nullptr goes with the unfinished mark.
    const Case cases[] = {
        {"", "指定ディレクトリ："},
        {"Master/Master.mdb", "マスターＤ／Ｂが存在しません\r\n\r\nTervaneを終了します"},
        {"河道データ/WorkData/Result.mdb", "河道データ/Workdata/Result.mdb が存在しません"},
        {"Master/Exchange.mdb", "Master/Exchange.mdb が存在しません"},
        // What it would store there, the set-up's next run would not keep.
        {nullptr, " は作成の途中です\r\n\r\nTervaneを終了します\r\n次のコマンドで作成を終えられます： valmora-setup --sample ",
         true},
    };
    // The mark is tested before `remove` is dereferenced, since its case carries nullptr.
    for (const Case& c : cases) {
        PellockRoot r;
        if (c.unfinished)
            testsupport::WriteFile(r.root + "/.sample-unfinished", "");
        else if (*c.remove)
            std::filesystem::remove(r.root + "/" + c.remove);
        else
            ASSERT_TRUE(settings::writeString("davidaz.ini", "DUZOZ", "ROOT_DIR", r.root + "/none"));
        msg::ScriptedMessages boxes;
        pellock::PellockState state;
        EXPECT_EQ(ModuleMain::Main(state), ModuleMain::Started::Ended) << c.message;
        // One box only: the first refusal ends the start-up, and no later check adds its own.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.last().prompt.find(c.message), std::string::npos) << boxes.last().prompt;
        EXPECT_EQ(boxes.last().title, "警告");
        EXPECT_FALSE(state.gdbMaster || state.gdbResult || state.gdbExchange);
    }
}

TEST(PellockStartup, ASettingsFileThatIsNoCp932TextEndsTheProgramNamingItsLine)
{
    PellockRoot r;
    const std::string ini = settings::profilePath("davidaz.ini");
    testsupport::WriteFile(ini, "[DUZOZ]\r\nROOT_DIR=" + r.root + "\r\nNOTE=\x82\r\n");
    msg::ScriptedMessages boxes;
    pellock::PellockState state;
    EXPECT_EQ(ModuleMain::Main(state), ModuleMain::Started::Ended);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("'" + ini + "' の 3 行目"), std::string::npos) << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find("Tervaneを終了します"), std::string::npos) << boxes.last().prompt;
    EXPECT_FALSE(state.gdbMaster || state.gdbResult || state.gdbExchange);
}

TEST(PellockStartup, ExitAsksThenUnloadsTheWindowsClosesAndOffersCompaction)
{
    PellockRoot r;
    r.open();
    std::vector<bool> notice;
    // The windows go while their databases are still open.
    std::vector<bool> unloaded;
    // Notes whether Exchange.mdb is open at the moment of the call, so one `true` proves both the
    // order and that the windows were unloaded once.
    const auto unload = [&] { unloaded.push_back(r.state.gdbExchange && r.state.gdbExchange->isOpen()); };
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::No);
        EXPECT_FALSE(ModuleMain::Exit(r.state, unload, [&](bool on) { notice.push_back(on); }));
        EXPECT_EQ(boxes.last().prompt, "Tervaneを終了してもよろしいですか？");
        EXPECT_TRUE(r.state.gdbMaster && r.state.gdbMaster->isOpen());
        EXPECT_TRUE(unloaded.empty());
    }
    {
        msg::ScriptedMessages boxes;
        // Yes leaves the program, No declines the compaction, so `notice` stays empty.
        boxes.answer(msg::Yes).answer(msg::No);
        EXPECT_TRUE(ModuleMain::Exit(r.state, unload, [&](bool on) { notice.push_back(on); }));
        EXPECT_FALSE(r.state.gdbMaster);
        EXPECT_TRUE(notice.empty());
        EXPECT_EQ(unloaded, std::vector<bool>{true});
    }
    // The exit before closed the databases, so they are opened again for the next one.
    r.open();
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes).answer(msg::Yes);
        EXPECT_TRUE(ModuleMain::Exit(r.state, unload, [&](bool on) { notice.push_back(on); }));
        EXPECT_EQ(notice, (std::vector<bool>{true, false}));
        EXPECT_EQ(boxes.shown().size(), 2u); // all three compacted without a warning
        EXPECT_TRUE(jet::isSqliteFile(files::resolve(r.root + "/Master/Master.mdb")));
    }
}

TEST(PellockNames, LookupsBindNamesAndPreferTheMatchingMainRiver)
{
    PellockRoot r;
    r.open();
    auto& ex = *r.state.gdbExchange;
    // Two rivers share the kanji name 白沢川 and differ in their main river, which is what the romaji
    // lookup has to tell apart.
    ex.execute("INSERT INTO 漢字河川名テーブル VALUES ('SHIRASAWA', '白沢川', '青葉川')");
    ex.execute("INSERT INTO 漢字河川名テーブル VALUES ('SHIRASAWA2', '白沢川', '赤川')");
    // The doubled quote is SQL escaping and stores O'HARA; the lookup below passes the single
    // quote as it is, which works only when the name is bound.
    ex.execute("INSERT INTO 漢字河川名テーブル VALUES ('O''HARA', '大原川', '大原川')");
    EXPECT_EQ(ModuleMain::KanjiRiverName(ex, "SHIRASAWA"), "白沢川");
    EXPECT_EQ(ModuleMain::KanjiRiverName(ex, "O'HARA"), "大原川");
    EXPECT_EQ(ModuleMain::KanjiRiverName(ex, "UNKNOWN"), "UNKNOWN");
    EXPECT_EQ(ModuleMain::RomajiRiverName(ex, "白沢川", "赤川"), "SHIRASAWA2");
    EXPECT_EQ(ModuleMain::RomajiRiverName(ex, "白沢川", ""), "SHIRASAWA");
    EXPECT_EQ(ModuleMain::RomajiRiverName(ex, "大原川", ""), "O'HARA");
    EXPECT_EQ(ModuleMain::RomajiRiverName(ex, "黒川", ""), "黒川");
}

} // namespace
