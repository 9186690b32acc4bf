/*
 * Drives the viewer's start, rerun and end against scratch folders and checks the results in the
 * settings files, the recorded message boxes and the values left in the settings. A test that
 * starts a viewer builds a Root first and a TestViewer on it, then calls Main and, where needed,
 * EndViewer or ReStart. Viewers built on the same Root share the lock folder and both settings
 * files, which is how one viewer's effect on the next is observed. ScriptedMessages stands in for
 * the boxes, so the texts and their number can be compared.
 */
#include "viewer/rules/simulator.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/process/process.h"
#include "platform/testing/scratch.h"
#include "platform/settings/settings.h"
#include "shared/common/programstart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A data root with bin and simulate, a plot file and a lock folder of its own.
struct Root {
    // Members are initialised in the order declared: dir comes first because the folder paths are
    // built from it, and root precedes ini and prm, which are appended to it.
    testsupport::ScratchDir dir{"viewer"};
    std::string root = (dir / "root").string();
    std::string lockFolder = (dir / "run").string();
    // The folder name holds a blank and Japanese characters, so a path split at blanks would show
    // up in the rerun test, which expects the plot file as one argument.
    std::string plot = (dir / "root" / "河道データ" / "data 03" / "fig2.plt").string();
    std::string ini = root + "/Bin/Quillet.ini";
    std::string prm = root + "/Bin/Quillet.prm";
    Root()
    {
        fs::create_directories(dir / "root" / "Bin");
        fs::create_directories(dir / "root" / "simulate");
        WriteFile(plot, "PS\r\n");
    }
};

// A viewer whose end is recorded instead of ending the test; its batch start goes through
// the main program's start routine (a test installs the recording launcher).
struct TestViewer {
    // ended and beforeStart stand before v because the functions handed to v reach them through
    // this. They are built before the viewer and destroyed after it, so a call made while v is
    // being released still finds them.
    bool ended = false;
    std::function<void()> beforeStart;
    viewer::Viewer v;
    explicit TestViewer(const Root& root)
        : v("Quillet", root.lockFolder,
            {mdlZvCommon::FileExists,
             [this](const std::vector<std::string>& line, int style, const std::string& folder) {
                 // An empty std::function throws when called, so tests that set no hook skip it.
                 // The hook runs inside the viewer's own start request, before the launcher sees
                 // the command.
                 if (beforeStart)
                     beforeStart();
                 return mdlZvCommon::ShellInDir(line, style, folder);
             },
             [this] { ended = true; }})
    {
    }
};

} // namespace

TEST(ViewerCommandLine, KindAndPlotFile)
{
    // Accepting the command line is separate from knowing the kind: "7" and "abc" (read as 0) are
    // both taken, although FindPlotKind has a row for neither. 40000 is refused because a signed
    // 16-bit number ends at 32767. The 102 words are refused with kind still 0 although the first
    // word is "1", so nothing has been stored by then.
    struct Case {
        std::vector<std::string> args;
        bool taken;
        std::int16_t kind;
        std::string path;
    } cases[] = {
        {{}, true, 0, ""},
        {{"2"}, true, 2, ""},
        {{"2.5", "a.plt"}, true, 2, "a.plt"}, // ties to even
        {{"3.5", "a.plt"}, true, 4, "a.plt"},
        {{"2abc", "a.plt"}, true, 2, "a.plt"},
        {{"abc", "a.plt"}, true, 0, "a.plt"},
        {{"7", "a.plt"}, true, 7, "a.plt"},
        {{"1", "/root/data 03/fig3.plt", "extra"}, true, 1, "/root/data 03/fig3.plt"}, // whole, blanks kept
        {{"40000", "a.plt"}, false, 0, ""},
        {std::vector<std::string>(102, "1"), false, 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case makes the count below 0 or 1 for that case alone; two
        // refused cases sharing one would add up to 2.
        msg::ScriptedMessages messages;
        std::int16_t kind = 0;
        std::string path;
        EXPECT_EQ(viewer::ChkArg(c.args, kind, path), c.taken) << c.args.size();
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(messages.shown().size(), c.taken ? 0u : 1u);
        // The text is looked at only for a refused case, since an accepted one has shown no
        // message to look at.
        if (!c.taken) {
            EXPECT_EQ(messages.last().prompt, "mdlMain.ChkArg");
        }
    }
    EXPECT_EQ(viewer::ProgramName("/work/build/bin/quillet"), "Quillet");
}

TEST(ViewerStart, KindTableAndTitles)
{
    // A flow run's profile shows its water levels (水位縦断図表示); the stored sections' profile is the channel's.
    const char* titles[] = {"流下能力図", "水位縦断図", "河道横断図", "断面特性図", "河道縦断図", "河道横断図"};
    // Kinds start at 1 and the titles at index 0, so kind 6 is compared with titles[5]. Kinds 3
    // and 6 share a title and differ in number only. Root is new on each turn, so neither a lock
    // nor a settings file carries over, and it is declared before the viewer so that the folder is
    // still there when the viewer is destroyed.
    for (std::int16_t k = 1; k <= 6; ++k) {
        Root root;
        TestViewer t(root);
        msg::ScriptedMessages messages;
        ASSERT_EQ(t.v.Main({std::to_string(k), root.plot}, root.root), viewer::Viewer::Started::Show);
        EXPECT_EQ(t.v.Settings().gstrTitle, titles[k - 1]);
        EXPECT_EQ(t.v.Settings().gintPlotFileKind, k);
        EXPECT_EQ(t.v.Settings().gstrPath_Plot, root.plot);
        EXPECT_TRUE(messages.shown().empty());
    }
    EXPECT_EQ(viewer::FindPlotKind(0), nullptr);
    EXPECT_EQ(viewer::FindPlotKind(7), nullptr);
}

TEST(ViewerStart, InvalidKindOrMissingFileEndsAndWritesTheSettings)
{
    Root root;
    {
        TestViewer t(root);
        msg::ScriptedMessages messages;
        // No arguments pass ChkArg with kind 0; it is DispPlot that refuses the kind, and Main
        // then ends the viewer itself.
        EXPECT_EQ(t.v.Main({}, root.root), viewer::Viewer::Started::Ended);
        EXPECT_TRUE(t.ended);
        EXPECT_EQ(messages.last().prompt, "clsSimulator.DispPlot\r\n : 処理種別番号が不正です。");
        EXPECT_EQ(messages.last().title, "警告");
        // The settings belong to the Viewer and not to the controller, so they can still be read
        // after the end. The title stays empty because no row was found for kind 0.
        EXPECT_EQ(t.v.Settings().gstrTitle, "");
    }
    // No settings files: the defaults, written back at the end.
    EXPECT_EQ(settings::readString(root.ini, "HyoujiKoumoku", "AutoScale", ""), "1");
    EXPECT_EQ(settings::readString(root.ini, "HyoujiKoumoku", "RyuuryouMax", ""), "9999");
    EXPECT_EQ(settings::readString(root.ini, "HyoujiKoumoku", "KouzoubutuMeisyou", ""), "1");
    EXPECT_FALSE(fs::exists(root.prm)); // written only by a rerun

    // A second viewer on the same root, now with a valid kind but no path. The kind's title is
    // known by this point and appears in the message, with only blanks where the path would stand.
    TestViewer t(root);
    msg::ScriptedMessages messages;
    EXPECT_EQ(t.v.Main({"2"}, root.root), viewer::Viewer::Started::Ended);
    EXPECT_EQ(messages.last().prompt, "水位縦断図ファイル   が存在しません。");
}

// A plot batch whose engine stopped leaves no plot file: the viewer it starts names the engine
// and the stop's message, the last line the batch wrote to its log.
TEST(ViewerStart, APlotTheBatchDidNotWriteNamesTheEngineAndItsStop)
{
    Root root;
    const std::string missing = root.root + "/河道データ/data_01/fig3.plt";
    const std::string log = root.root + "/simulate/ryuka.bat.log";
    struct Row {
        const char* log; // nullptr: no log
        std::string shown;
    };
    const std::string prefix = "流下能力図ファイル " + missing + " がありません。Ryuka";
    const Row rows[] = {
        {"Stop - Program terminated.\n"
         " fig3.plt 1006 行目 37-42 桁: 値 20000000 が 6 桁の欄に収まりません\n",
         prefix + " が途中で止まりました: fig3.plt 1006 行目 37-42 桁: 値 20000000 が 6 桁の欄に収まりません"},
        {nullptr, prefix + " が正常に終了していません (止まったか、起動できませんでした)。"},
    };
    for (const Row& row : rows) {
        // The first row leaves a log behind; without the removal the second row would find it and
        // report the old stop. Removing a file that does not exist is no error, so the first turn
        // passes too.
        fs::remove(log);
        if (row.log)
            WriteFile(log, row.log);
        TestViewer t(root);
        msg::ScriptedMessages messages;
        // The exact comparison below also shows that the log's first line, "Stop - Program
        // terminated.", is left out of the message.
        EXPECT_EQ(t.v.Main({"1", missing}, root.root), viewer::Viewer::Started::Ended);
        EXPECT_EQ(messages.last().prompt, row.shown);
    }
}

TEST(ViewerStart, ASettingsFileThatIsNoCp932TextGivesOneWarningNamingItsLine)
{
    Root root;
    // The variable points the search for davidaz.ini at the scratch folder. It holds for the whole
    // process, so it is removed at the end of the test.
    const fs::path windir = root.dir / "win";
    ::setenv("VALMORA_WINDIR", windir.c_str(), 1);
    const std::string ini = (windir / "davidaz.ini").string();
    WriteFile(ini, "[DUZOZ]\r\nROOT_DIR=" + root.root + "\r\nNOTE=\x82\r\n");
    {
        msg::ScriptedMessages messages;
        EXPECT_EQ(viewer::ReadRootDir(), std::nullopt);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_NE(messages.last().prompt.find("'" + ini + "' の 3 行目"), std::string::npos) << messages.last().prompt;
        EXPECT_EQ(messages.last().title, "警告");
    }
    WriteFile(ini, "[DUZOZ]\r\nROOT_DIR=" + root.root + "\r\n");
    EXPECT_EQ(viewer::ReadRootDir(), root.root);
    ::unsetenv("VALMORA_WINDIR");
}

TEST(ViewerStart, OneViewerAtATime)
{
    Root root;
    TestViewer first(root);
    msg::ScriptedMessages messages;
    ASSERT_EQ(first.v.Main({"2", root.plot}, root.root), viewer::Viewer::Started::Show);

    // Same Root, hence the same lock folder; the different kind makes no difference to the lock.
    TestViewer second(root);
    EXPECT_EQ(second.v.Main({"3", root.plot}, root.root), viewer::Viewer::Started::AlreadyRunning);
    EXPECT_EQ(messages.last().prompt, "Quilletは既に表示されています。");
    // Main only reports AlreadyRunning here and leaves the end of the process to its caller.
    EXPECT_FALSE(second.ended);
    EXPECT_FALSE(fs::exists(root.ini)); // the second one wrote nothing

    first.v.EndViewer();
    // first is still in scope, so it is EndViewer that frees the lock and not the viewer's
    // destructor.
    TestViewer third(root);
    EXPECT_EQ(third.v.Main({"3", root.plot}, root.root), viewer::Viewer::Started::Show);
}

TEST(ViewerSettings, ABadKeyGetsItsDefaultAndTheRestIsRead)
{
    Root root;
    // Covers several sorts of value: no number (abc), empty, a fraction for a fractional setting
    // (5.5), a fraction for a whole-number setting (2.5, taken as 2), and keys that are absent,
    // such as KeikakuDakaSuii, which gets its default 1.
    WriteFile(root.ini, "[HyoujiKoumoku]\r\nAutoScale=abc\r\nRyuuryouMax=\r\nRyuuryouMin=5.5\r\nKeisanSuii=0\r\n"
                        "KonsekiSuii=2.5\r\nSyokusei=0\r\n");
    WriteFile(root.prm, "[Parameter]\r\nDistBeginMax=15.5\r\nDistBegin=10\r\nDistEnd=x\r\n");
    TestViewer t(root);
    msg::ScriptedMessages messages;
    ASSERT_EQ(t.v.Main({"2", root.plot}, root.root), viewer::Viewer::Started::Show);
    const viewer::DisplaySettings& s = t.v.Settings();
    EXPECT_EQ(s.gintAutoScale, 1);
    EXPECT_FLOAT_EQ(s.gsngRyuuryouMax, 9999);
    EXPECT_FLOAT_EQ(s.gsngRyuuryouMin, 5.5f);
    EXPECT_EQ(s.gintKeisanSuii, 0);
    EXPECT_EQ(s.gintKeikakuDakaSuii, 1);
    EXPECT_EQ(s.gintKonsekiSuii, 2);
    EXPECT_EQ(s.gintSyokusei, 0);
    EXPECT_FLOAT_EQ(s.gsngDistBeginMax, 15.5f);
    EXPECT_FLOAT_EQ(s.gsngDistEndMax, 2000);
    EXPECT_FLOAT_EQ(s.gsngDistBegin, 10);
    EXPECT_FLOAT_EQ(s.gsngDistEnd, 0);
    ASSERT_EQ(messages.shown().size(), 2u); // one report per file, naming the keys
    // The order of the messages is the order of reading: Quillet.ini first, then Quillet.prm. An
    // empty value is reported like a wrong one, as the bare "RyuuryouMax=" shows.
    EXPECT_NE(messages.shown()[0].prompt.find("AutoScale=abc, RyuuryouMax="), std::string::npos);
    EXPECT_NE(messages.shown()[0].prompt.find("clsSimulator.Ini_Read"), std::string::npos);
    EXPECT_NE(messages.shown()[1].prompt.find("DistEnd=x"), std::string::npos);

    // The end writes the values in use, not zeros, and keeps the file's other lines.
    t.v.EndViewer();
    // Keys already in the file keep their places and get the value in use, so abc becomes 1 and
    // 2.5 becomes 2. Keys that were absent follow after the last existing one, starting with
    // KeikakuDakaSuii.
    EXPECT_EQ(ReadFile(root.ini), "[HyoujiKoumoku]\r\nAutoScale=1\r\nRyuuryouMax=9999\r\nRyuuryouMin=5.5\r\n"
                                  "KeisanSuii=0\r\nKonsekiSuii=2\r\nSyokusei=0\r\nKeikakuDakaSuii=1\r\nSaganGY=1\r\n"
                                  "SaganG=1\r\nUganGY=1\r\nUganG=1\r\nKasyouDaka=1\r\nEnergyKoubai=1\r\n"
                                  "KouzoubutuMeisyou=1\r\n");
}

TEST(ViewerRerun, WritesSettingsAndPrintAreaThenStartsTheBatchHiddenThenEnds)
{
    Root root;
    const testsupport::ScopedPath path(testsupport::ScopedPath::BuildProgramsFirst());
    process::RecordingLauncher launcher;
    process::Launcher* previous = process::install(&launcher);

    TestViewer t(root);
    msg::ScriptedMessages messages;
    ASSERT_EQ(t.v.Main({"6", root.plot}, root.root), viewer::Viewer::Started::Show);
    viewer::DisplaySettings& s = t.v.Settings();
    // These values differ from what the start left in the settings, so finding them in the files
    // proves that the rerun wrote the current values.
    s.gsngDistBegin = -2.5f;
    s.gsngDistEnd = 12.6f;
    s.gintSyokusei = 0;
    s.gintAutoScale = 0;

    // At the start of the batch: Quillet.prm and prnarea2.dat written, Quillet.ini not yet,
    // and the lock free for the viewer that the batch starts.
    bool prmBefore = false, areaBefore = false, iniBefore = true, unlocked = false;
    t.beforeStart = [&] {
        prmBefore = fs::exists(root.prm);
        areaBefore = fs::exists(root.root + "/simulate/prnarea2.dat");
        iniBefore = fs::exists(root.ini);
        // A second viewer on the same root reaches Show only if the rerun has already let go of
        // the lock.
        TestViewer next(root);
        unlocked = next.v.Main({"6", root.plot}, root.root) == viewer::Viewer::Started::Show;
        next.v.EndViewer();
        // Ending next has written Quillet.ini. It is removed so that the check after ReStart can
        // be met only by the file that t writes at its own end.
        fs::remove(root.ini);
    };
    t.v.ReStart();

    EXPECT_TRUE(prmBefore);
    EXPECT_TRUE(areaBefore);
    EXPECT_FALSE(iniBefore);
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(t.ended);
    EXPECT_TRUE(fs::exists(root.ini));
    // Each distance fills ten columns with three decimals: -2.5 becomes four blanks and "-2.500".
    // Quillet.prm holds the same numbers in short form, and 12.6f comes out as 12.6 without the
    // digits of its binary rounding.
    EXPECT_EQ(ReadFile(root.root + "/simulate/prnarea2.dat"), "    -2.500    12.600\r\n0\r\n0\r\n");
    EXPECT_EQ(settings::readString(root.prm, "Parameter", "DistBegin", ""), "-2.5");
    EXPECT_EQ(settings::readString(root.prm, "Parameter", "DistEnd", ""), "12.6");
    EXPECT_EQ(settings::readString(root.ini, "HyoujiKoumoku", "AutoScale", ""), "0");

    ASSERT_EQ(launcher.started().size(), 1u);
    const process::Command& c = launcher.started()[0];
    EXPECT_EQ(c.window, process::Window::Hidden);
    EXPECT_EQ(c.workingDir, root.root + "/simulate");
    ASSERT_EQ(c.arguments.size(), 3u);
    EXPECT_EQ(c.arguments[0], "/c");
    EXPECT_EQ(c.arguments[1], root.root + "/simulate/DoOudan.bat");
    EXPECT_EQ(c.arguments[2], root.plot); // one argument, blank included
    EXPECT_TRUE(messages.shown().empty());
    // The recording launcher is local to this test, so the previous one goes back before it is
    // destroyed.
    process::install(previous);
}

// A settings file holding a byte that is no CP932 text, before or in the section read, warns
// naming the file and its line and the viewer shows the plot with the defaults; the file is
// not rewritten at the end, and the end says so.
TEST(ViewerSettings, AFileThatIsNoTextWarnsAndTheViewerGoesOn)
{
    Root root;
    // The bad byte sits in another section, before the one that is read. AutoScale=0 is well
    // formed, but the check below expects the default 1, so nothing is taken from such a file. In
    // the other file DistBegin=10 is dropped in the same way, although it precedes the bad bytes.
    const std::string ini = "[Other]\r\nNote=\x82\r\n[HyoujiKoumoku]\r\nAutoScale=0\r\n";
    const std::string prm = "[Parameter]\r\nDistBegin=10\r\nDistEnd=\xff\xfe\r\n";
    WriteFile(root.ini, ini);
    WriteFile(root.prm, prm);
    TestViewer t(root);
    msg::ScriptedMessages messages;
    ASSERT_EQ(t.v.Main({"2", root.plot}, root.root), viewer::Viewer::Started::Show);
    const viewer::DisplaySettings& s = t.v.Settings();
    EXPECT_EQ(s.gintAutoScale, 1);
    EXPECT_FLOAT_EQ(s.gsngRyuuryouMax, 9999);
    EXPECT_FLOAT_EQ(s.gsngDistBegin, 0);
    EXPECT_FLOAT_EQ(s.gsngDistEndMax, 2000);
    ASSERT_EQ(messages.shown().size(), 2u);
    // Listed in the order of reading; each pair holds the file with its line, and the method that
    // reports it.
    const std::vector<std::pair<std::string, std::string>> warned = {{"'" + root.ini + "' の 2 行目", "\r\nclsSimulator.Ini_Read"},
                                                                     {"'" + root.prm + "' の 3 行目", "\r\nclsSimulator.Param_Read"}};
    for (std::size_t i = 0; i < warned.size(); ++i) {
        EXPECT_NE(messages.shown()[i].prompt.find(warned[i].first), std::string::npos) << messages.shown()[i].prompt;
        EXPECT_NE(messages.shown()[i].prompt.find(warned[i].second), std::string::npos) << messages.shown()[i].prompt;
        EXPECT_EQ(messages.shown()[i].title, "警告");
    }

    t.v.EndViewer();
    ASSERT_EQ(messages.shown().size(), 3u);
    // rfind with start position 0 can match only at the beginning, so this checks that the text
    // starts with the method's name.
    EXPECT_EQ(messages.last().prompt.rfind("clsSimulator.Ini_Write\r\n", 0), 0u) << messages.last().prompt;
    EXPECT_NE(messages.last().prompt.find("'" + root.ini + "' の 2 行目"), std::string::npos) << messages.last().prompt;
    // Compared byte for byte: writing the defaults here would have destroyed the user's
    // AutoScale=0.
    EXPECT_EQ(ReadFile(root.ini), ini);
    EXPECT_EQ(ReadFile(root.prm), prm);
}
