/*
 * Starts the plots and the Wendar calculation of clsZvQuillot on a scratch data root and checks
 * what they leave on disk and which command they hand over. No plot engine runs: the installed
 * launcher takes the commands, so the proof lies in the control files, print areas, settings and
 * arguments. The fixture saves case 3, a starter gets the word for its results where it needs one,
 * and the files are then compared byte for byte. Refused starts are checked from the other side: a
 * return of 0, an empty launcher and files left as they were. Plot objects made on the same root
 * share state through its files and settings.
 */
#include "valmora/calc/plots/zvquillot.h"

#include "shared/common/apppaths.h"
#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "valmora/calc/document/testing/launchertest.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/schema.h"
#include "platform/testing/scratch.h"
#include "platform/testing/synccalls.h"
#include "platform/settings/settings.h"
#include "valmora/calc/document/zvcommon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A data root with case 3 saved: its index row (range 0 to 12.6 km, present sections), its
// database with three rivers and two interpolation intervals, and its run options.
class PlotStart : public ::testing::Test {
protected:
    // Members are initialised in this order and build on each other: root needs scratch, while
    // simulate and caseDir need root. Destruction runs backwards, so the index database is let go
    // before the scratch folder object ends. Keep the order when adding a member.
    testsupport::ScratchDir scratch{"plot start"};
    std::string root = scratch.str();
    std::string simulate = root + "/simulate";
    std::string caseDir = apppaths::GetCaseDir(root, 3);
    std::shared_ptr<jet::Database> index;
    // Collects the commands in started() in the order of the starts. The tests read its size to
    // prove that nothing was started, and its last entry for the newest command.
    calctest::InstalledLauncher launcher;

    void SetUp() override
    {
        // The folders come first because the plain file streams used here and in the tests do not
        // create a missing folder; they would fail without a word and leave the file out.
        for (const std::string& folder : {simulate, root + "/Bin", caseDir, apppaths::FillFolders(root).gstrWorkDataDir})
            fs::create_directories(folder);
        const std::string indexPath = apppaths::GetIndexMdbPath(root);
        store::createDatabase(store::DbKind::Index, indexPath);
        index = jet::Database::open(indexPath);
        // The values come back in the control files: the 1 after the range is the section kind
        // that closes JYUDAN.INP, and 0 to 12.6 is the range the tests plot. BackupDbListStr2
        // makes the first line of WENDAR.INP from this database.
        index->execute("INSERT INTO バックアップテーブル VALUES (3, '2026/12/13', 2010, '青葉川', 0, 12.6, 1, 'メモ')");
        const std::string caseMdb = apppaths::GetCaseMdbPath(root, 3);
        store::createDatabase(store::DbKind::Work, caseMdb);
        {
            // Opened in a block of its own so that the fixture drops its handle on the case
            // database at once. One test deletes this file later. The index stays open instead,
            // since the plot objects are built on a reference to it.
            auto db = jet::Database::open(caseMdb);
            // Only the first row names std::tuple. The element type is deduced from it and the
            // bare braces of the others are converted to it, so a new row needs the same three
            // types in the same order.
            for (const auto& [river, b, e] : {std::tuple{"青葉川", 0.0, 12.6}, {"白沢川", 0.1, 3.2}, {"黒川", 1.0, 2.5}})
                db->execute("INSERT INTO 支流条件テーブル (支流河川名, 区間始点, 区間終点) VALUES (?, ?, ?)", {river, b, e});
            // The two intervals reappear as the last two lines of oudan.inp, under a line holding
            // their count, 2. A change here must be made in the expected text of the cross-section
            // row as well.
            db->execute("INSERT INTO 断面内挿区間テーブル VALUES ('青葉川', 1.5, 4.25, 0.2, 1)");
            db->execute("INSERT INTO 断面内挿区間テーブル VALUES ('白沢川', 0.1, 3.2, 0.5, 0)");
        }
        std::ofstream(caseDir + "/Result.prm", std::ios::binary) << "0\r\n1\r\n0\r\n0\r\n0\r\n";
        // The print areas as the data root's set-up installs them.
        for (const auto& [name, text] : installedPrintAreas)
            std::ofstream(simulate + "/" + name, std::ios::binary) << text;
    }
    // Each file ends with its auto-scale line set to 1, and the profile's ten flags are all 1. A
    // flow-run plot that reads such a file and writes it back with auto-scale on therefore leaves
    // the same bytes, which lets a test compare with this text directly.
    const std::map<std::string, std::string> installedPrintAreas = {
        {"prnarea1.dat", "     0.000     0.000\r\n  9999.000     0.000\r\n1111111111\r\n1\r\n"},
        {"prnarea2.dat", "     0.000     0.000\r\n1\r\n1\r\n"},
        {"prnarea3.dat", "     0.000     0.000\r\n  9999.000     0.000\r\n1\r\n1\r\n"},
        {"prnarea4.dat", "     0.000     0.000\r\n1\r\n"}};
    std::string inCase(const char* name) const { return caseDir + "/" + name; }
    // The owner's word for the results of a folder (case 3's when none is given): a flow
    // result there, and no batch naming it.
    runoutcome::Ended word(const std::string& folder = {}) const
    {
        // The result file is made on demand, because the word can only be taken from a folder that
        // holds a flow result; the dereference below relies on it. An existing result file is left
        // alone. For another folder the caller gets a word that is valid there but not for case 3.
        const std::string dir = folder.empty() ? caseDir : folder;
        fs::create_directories(dir);
        if (!fs::exists(runoutcome::Data7311Dat(dir)))
            std::ofstream(runoutcome::Data7311Dat(dir)) << "results\r\n";
        return *runoutcome::Flow(simulate, dir).ended;
    }
    std::string ini(const char* key) const { return settingsValue("Quillet.ini", "HyoujiKoumoku", key); }
    std::string prm(const char* key) const { return settingsValue("Quillet.prm", "Parameter", key); }
    std::string settingsValue(const char* file, const char* section, const char* key) const
    {
        // The default "(absent)" sets a key that was never written apart from one written empty,
        // so a failed comparison shows which of the two happened.
        return settings::readString(root + "/Bin/" + file, section, key, "(absent)");
    }
    static std::string lines(std::initializer_list<std::string> items)
    {
        // Builds the expected bytes of a control file: each item converted to CP932 and closed
        // with CR LF, the last one included. The sources hold UTF-8, so a river name compared
        // without the conversion would never match.
        std::string text;
        for (const std::string& item : items)
            text += cp932::fromUtf8(item) + "\r\n";
        return text;
    }
    // Every name in simulate, so that a left temporary shows.
    std::vector<std::string> installedNames() const
    {
        // The map hands its names over in ascending order, so this list can be compared with the
        // sorted one of simulateNames without sorting it again.
        std::vector<std::string> names;
        for (const auto& [name, text] : installedPrintAreas)
            names.push_back(name);
        return names;
    }
    std::vector<std::string> simulateNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(simulate))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives the entries in no fixed order, so comparing two listings
        // needs the sort.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

// Follows one flow-run profile from end to end: the range in Quillet.prm, the flags in
// Quillet.ini, the control file, the print area, the page file and finally the command. The old
// log must be gone by then, or its last line could be taken for a message of this run.
TEST_F(PlotStart, ProfileOfCase3WritesRangeSettingsControlFilePageFileAndStartsItsBatchHidden)
{
    msg::ScriptedMessages messages;
    // An earlier run's log of the hidden batch: the viewer quotes its last line on a stop.
    WriteFile(simulate + "/Jyudan.bat.log", " earlier stop\r\n");
    clsZvQuillot plot(*index, root);
    EXPECT_EQ(plot.Plot_Jyudan(word(), 3, 0.0f, 12.6f), 1);
    EXPECT_FALSE(fs::exists(simulate + "/Jyudan.bat.log"));

    for (const char* key : {"DistBeginMin", "DistEndMin", "DistBegin"})
        EXPECT_EQ(prm(key), "0") << key;
    // The end goes in as a float, and 12.6f is really about 12.60000038. The settings must
    // nevertheless hold the short text 12.6, as must the page file below.
    for (const char* key : {"DistBeginMax", "DistEndMax", "DistEnd"})
        EXPECT_EQ(prm(key), "12.6") << key;
    EXPECT_EQ(ini("AutoScale"), "1");
    EXPECT_EQ(ini("KeisanSuii"), "1");

    // After the paths, the kind of the case (1 present), which names its levees.
    EXPECT_EQ(ReadFile(simulate + "/JYUDAN.INP"),
              lines({inCase("flow.dsk"), inCase("data7311.dat"), inCase("fig1.plt"), inCase("data717.dat"),
                     inCase("data716.dat"), simulate + "/prnarea1.dat", "1"}));
    // The streamed prompt is evaluated only when the check fails, that is when a box was shown, so
    // last() is not called on an empty list.
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    EXPECT_EQ(ReadFile(simulate + "/prnarea1.dat"), installedPrintAreas.at("prnarea1.dat"));
    // One line for each river of the case database, numbered from 1 and followed by the start and
    // end of its interval in km.
    EXPECT_EQ(ReadFile(simulate + "/page"), "1,0,12.6\r\n2,0.1,3.2\r\n3,1,2.5\r\n");
    float b = -1, e = -1;
    EXPECT_EQ(clsPage(root).Search(4, b, e), 2);

    // Stops the test here if nothing was started, because the next line takes the first element.
    ASSERT_EQ(launcher.started().size(), 1u);
    const process::Command& c = launcher.started()[0];
    EXPECT_EQ(fs::path(c.program).filename(), "vcmd");
    EXPECT_EQ(c.arguments, (std::vector<std::string>{"/c", simulate + "/Jyudan.bat", inCase("fig1.plt")}));
    EXPECT_EQ(c.window, process::Window::Hidden);
    EXPECT_EQ(c.workingDir, simulate);
}

// Runs five starters through the same checks, one table row each. The row order matters: the
// river-data profile stands last and is the only one that uses prnarea1.dat, so the viewer's file
// written before the loop reaches it unchanged and the checks after the loop see its result.
TEST_F(PlotStart, EachStarterWritesItsControlFileAndStartsItsBatchWithItsPlotFile)
{
    // A print area written by the viewer earlier: every flag on but one, auto-scale off.
    const std::string viewerProfile = "    -2.500    12.600\r\n   120.000     0.000\r\n1101111111\r\n0\r\n";
    std::ofstream(simulate + "/hq.dsk") << "left by an earlier run\r\n";
    // An empty control text skips the comparison of the control file, as for the river-data
    // cross-sections. In the interval lines of oudan.inp the river name is filled to 16
    // characters, here 3 plus 13 blanks, and four columns of ten follow: start, end and two more
    // values, such as 1.500, 4.250, 0.200 and 1.
    struct Row {
        const char* name;
        std::function<std::int64_t(clsZvQuillot&)> start;
        const char* batch;
        std::string plotFile;
        const char* controlFile;
        std::string control;
    } rows[] = {
        {"cross-sections", [this](clsZvQuillot& q) { return q.Plot_Oudan(word(), 3, 0, 12.6f); }, "oudan.bat", inCase("fig2.plt"),
         "oudan.inp",
         lines({inCase("data7311.dat"), inCase("oudan.wrk"), inCase("fig2.plt"), inCase("data715.dat"),
                simulate + "/prnarea2.dat", "1", "2",
                "青葉川" + std::string(13, ' ') + "     1.500     4.250     0.200         1",
                "白沢川" + std::string(13, ' ') + "     0.100     3.200     0.500         0"})},
        {"characteristics", [this](clsZvQuillot& q) { return q.Plot_Tokusei(word(), 3, 0, 12.6f); }, "yarlow.bat",
         inCase("fig4.plt"), "YARLOW.INP",
         lines({inCase("pavlek.wrk"), inCase("oudan.wrk"), inCase("fig4.plt"), simulate + "/prnarea4.dat"})},
        {"flow capacity",
         [this](clsZvQuillot& q) { return q.Plot_Ryuka(word(), inCase("hq.dsk"), inCase("data716.dat"), inCase("fig3.plt"), 0, 12.6f); },
         "ryuka.bat", inCase("fig3.plt"), "RYUKA.INP",
         lines({inCase("hq.dsk"), inCase("fig3.plt"), inCase("data716.dat"), simulate + "/prnarea3.dat"})},
        {"river-data cross-sections", [](clsZvQuillot& q) { return q.Plot_WendarOudan(3, 0, 12.6f); }, "DoOudan.bat",
         inCase("fig2.plt"), "WENDAR.INP", {}},
        {"river-data profile", [](clsZvQuillot& q) { return q.Plot_WendarJyudan(3, 0, 12.6f); }, "DoJyudan.bat",
         inCase("fig1.plt"), "WENDAR.INP",
         lines({*mdlZvCommon::BackupDbListStr2(*index, 3), "1",
                inCase("data712.dat"), inCase("data713.dat"), inCase("dboudan.wrk"), inCase("dbflow.dsk"),
                inCase("dbinf.dat")})},
    };
    std::ofstream(simulate + "/prnarea1.dat", std::ios::binary) << viewerProfile;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Written anew before each row, together with the plot file and the log, so that each
        // start finds something to remove. The check after the loop that this file is gone thus
        // speaks for the last row, the river-data profile.
        std::ofstream(inCase("dboudan.wrk")) << "old\r\n";
        std::ofstream(r.plotFile) << "an earlier plot\r\n";
        const std::string log = simulate + "/" + r.batch + ".log";
        std::ofstream(log) << "an earlier stop\r\n";
        msg::ScriptedMessages messages;
        const std::size_t before = launcher.started().size();
        clsZvQuillot plot(*index, root);
        // The clean-up is one pass before the run writes anything: each folder synced once
        // with every removal in it, and no file flushed while an earlier one stays.
        std::map<std::string, int> folderSyncs;
        bool written = false, writtenBesideEarlier = false;
        {
            // Watches the sync calls for the length of this block only. A call on a folder before
            // the first file flush counts as clean-up; folder syncs after it are ignored, since by
            // then the writing has begun. Any file flush while the old plot or log still exists
            // sets writtenBesideEarlier, which stays set.
            const testsupport::SyncCalls calls([&](const testsupport::SyncCall& call) {
                if (fs::is_directory(call.path)) {
                    if (!written)
                        ++folderSyncs[call.path];
                    return;
                }
                written = true;
                writtenBesideEarlier = writtenBesideEarlier || fs::exists(r.plotFile) || fs::exists(log);
            });
            EXPECT_NE(r.start(plot), 0);
        }
        EXPECT_FALSE(writtenBesideEarlier);
        // Comparing the whole map demands exactly one sync for each of the two folders and none
        // for a third. The keys are canonical paths because the scratch root may be reached
        // through a link.
        EXPECT_EQ(folderSyncs, (std::map<std::string, int>{{fs::canonical(caseDir).string(), 1},
                                                           {fs::canonical(simulate).string(), 1}}));
        // The count must rise by one before back() is read; otherwise the command of the previous
        // row could pass for this one.
        ASSERT_EQ(launcher.started().size(), before + 1);
        const process::Command& c = launcher.started().back();
        EXPECT_EQ(c.arguments, (std::vector<std::string>{"/c", simulate + "/" + r.batch, r.plotFile}));
        EXPECT_EQ(c.window, process::Window::Hidden);
        EXPECT_FALSE(fs::exists(r.plotFile)) << "the viewer shows this plot or none";
        if (!r.control.empty()) {
            EXPECT_EQ(ReadFile(simulate + "/" + r.controlFile), r.control);
        }
        EXPECT_EQ(prm("DistEnd"), "12.6");
        EXPECT_EQ(ini("AutoScale"), "1");
    }
    // The flow-capacity plot never reads an hq.dsk of another run.
    EXPECT_FALSE(fs::exists(simulate + "/hq.dsk"));
    // The river-data starts let Wendar write its work files anew.
    EXPECT_FALSE(fs::exists(inCase("dboudan.wrk")));
    // After the river-data profile: the viewer's ranges and flags kept, but neither the
    // computed water level nor the energy line, and auto-scale on.
    EXPECT_EQ(ReadFile(simulate + "/prnarea1.dat"), "    -2.500    12.600\r\n   120.000     0.000\r\n0101111101\r\n1\r\n");
    EXPECT_EQ(ini("KeisanSuii"), "0");
    EXPECT_EQ(ini("EnergyKoubai"), "0");
}

// Gives the flow results recognisable contents and then starts both river-data plots. As no batch
// runs, two things are shown: the control files send Wendar and the plot engines to the db files,
// and the clean-up before the start does not touch flow.dsk or oudan.wrk.
TEST_F(PlotStart, PlottingTheSectionsOfACaseLeavesItsFlowResultsAsTheyAre)
{
    // The results of a flow run of the case.
    const std::string flowDsk = "flow run profile\r\n  1.000  2.000\r\n";
    const std::string oudanWrk = "flow run sections\r\n";
    std::ofstream(inCase("flow.dsk"), std::ios::binary) << flowDsk;
    std::ofstream(inCase("oudan.wrk"), std::ios::binary) << oudanWrk;

    msg::ScriptedMessages messages;
    EXPECT_NE(clsZvQuillot(*index, root).Plot_WendarJyudan(3, 0, 12.6f), 0);
    // Wendar writes its own profile data, and the profile engine reads that one.
    const std::string wendarInp = ReadFile(simulate + "/WENDAR.INP");
    const std::string jyudanInp = ReadFile(simulate + "/JYUDAN.INP");
    EXPECT_NE(wendarInp.find(cp932::fromUtf8(inCase("dbflow.dsk")) + "\r\n"), std::string::npos);
    // The first line of JYUDAN.INP names the profile data to read, so the text up to the first CR
    // LF is compared as a whole.
    EXPECT_EQ(jyudanInp.substr(0, jyudanInp.find("\r\n")), cp932::fromUtf8(inCase("dbflow.dsk")));

    EXPECT_NE(clsZvQuillot(*index, root).Plot_WendarOudan(3, 0, 12.6f), 0);
    const std::string oudanInp = ReadFile(simulate + "/oudan.inp");
    EXPECT_NE(ReadFile(simulate + "/WENDAR.INP").find(cp932::fromUtf8(inCase("dboudan.wrk")) + "\r\n"), std::string::npos);
    EXPECT_NE(oudanInp.find("\r\n" + cp932::fromUtf8(inCase("dboudan.wrk")) + "\r\n"), std::string::npos);
    // The search uses full paths, so the slash before the name counts: a path ending in
    // /dbflow.dsk does not contain one ending in /flow.dsk. Searching for the bare names would hit
    // the db files too.
    for (const std::string& text : {wendarInp, jyudanInp, oudanInp}) {
        EXPECT_EQ(text.find(cp932::fromUtf8(inCase("flow.dsk"))), std::string::npos);
        EXPECT_EQ(text.find(cp932::fromUtf8(inCase("oudan.wrk"))), std::string::npos);
    }

    EXPECT_EQ(ReadFile(inCase("flow.dsk")), flowDsk);
    EXPECT_EQ(ReadFile(inCase("oudan.wrk")), oudanWrk);
    // The flow run's plots read the flow run's files again.
    EXPECT_NE(clsZvQuillot(*index, root).Plot_Oudan(word(), 3, 0, 12.6f), 0);
    EXPECT_NE(ReadFile(simulate + "/oudan.inp").find("\r\n" + cp932::fromUtf8(inCase("oudan.wrk")) + "\r\n"),
              std::string::npos);
}

// The river-data profile turns the energy line off for its own plot only: the next profile
// of a flow run shows it as the user had set it, on or off, even after two river-data plots.
TEST_F(PlotStart, TheRiverDataProfileLeavesTheUsersEnergyLineAsItWas)
{
    // Each round sets the print area and Quillet.ini afresh, so the second does not depend on what
    // the first left. With flag 1 the ten flags go from 1101111111 to 0101111101 and back; with
    // flag 0 only the first one changes, to 0 and back.
    for (const char* flag : {"1", "0"}) {
        SCOPED_TRACE(std::string("energy line ") + flag);
        const std::string flags = std::string("11011111") + flag + "1";
        std::ofstream(simulate + "/prnarea1.dat", std::ios::binary)
            << "     0.000    12.600\r\n   120.000     0.000\r\n" + flags + "\r\n1\r\n";
        ASSERT_TRUE(settings::writeString(root + "/Bin/Quillet.ini", "HyoujiKoumoku", "EnergyKoubai", flag));
        msg::ScriptedMessages messages;
        // The second plot finds the energy line already at 0 and must not take that 0 for the
        // user's setting. Each plot also uses a new object, so the held value has to outlive the
        // one that stored it; a plain member would lose it.
        for (int plot = 0; plot < 2; ++plot)
            EXPECT_NE(clsZvQuillot(*index, root).Plot_WendarJyudan(3, 0, 12.6f), 0);
        EXPECT_EQ(ini("EnergyKoubai"), "0");
        // Two range lines of 20 characters and their CR LF take 2 x 22 = 44 bytes, so the ten
        // flags start at offset 44. The first is the computed water level, the ninth the energy
        // line.
        EXPECT_EQ(ReadFile(simulate + "/prnarea1.dat").substr(44, 10), "0101111101");
        // The first flow-run profile takes the held setting back. The second finds nothing held
        // and has to keep what the first one restored.
        for (int plot = 0; plot < 2; ++plot) {
            EXPECT_NE(clsZvQuillot(*index, root).Plot_Jyudan(word(), 3, 0, 12.6f), 0);
            EXPECT_EQ(ini("EnergyKoubai"), flag);
            EXPECT_EQ(ini("KeisanSuii"), "1");
            EXPECT_EQ(ReadFile(simulate + "/prnarea1.dat").substr(44, 10), flags);
        }
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
}

// The old oudan.inp has to go even though the start fails, so that no later run of the engine can
// read the control file of another plot. Only the case database is missing; the index row is still
// there, so the failure arises while the control file is being prepared.
TEST_F(PlotStart, AMissingCaseDatabaseLeavesNoCrossSectionControlFileAndStartsNothing)
{
    std::ofstream(simulate + "/oudan.inp") << "from the previous plot\r\n";
    fs::remove(apppaths::GetCaseMdbPath(root, 3));
    for (int wendar = 0; wendar < 2; ++wendar) {
        msg::ScriptedMessages messages;
        clsZvQuillot plot(*index, root);
        EXPECT_EQ(wendar ? plot.Plot_WendarOudan(3, 0, 12.6f) : plot.Plot_Oudan(word(), 3, 0, 12.6f), 0);
        // The box names the step that failed, with the prefix clsQuillot, whereas boxes of the
        // Plot_ methods themselves begin with clsZvQuillot. The checks depend on these exact
        // spellings.
        EXPECT_NE(messages.last().prompt.find("clsQuillot.OudanReady"), std::string::npos) << messages.last().prompt;
        EXPECT_FALSE(fs::exists(simulate + "/oudan.inp"));
        EXPECT_FALSE(fs::exists(simulate + "/WENDAR.INP"));
    }
    EXPECT_EQ(simulateNames(), installedNames());
    EXPECT_EQ(ReadFile(simulate + "/prnarea2.dat"), installedPrintAreas.at("prnarea2.dat"));
    EXPECT_TRUE(launcher.started().empty());
}

// A print area that cannot be read ends the plot in its one box: neither the print area
// (the engineer's settings), the viewer's settings nor a control file is written, and no
// batch starts.
TEST_F(PlotStart, ADamagedPrintAreaStartsNothingAndWritesNothing)
{
    // The profile's levels and display items as the engineer set them, then a flag line cut
    // short; each other kind's file cut before its flags.
    const std::map<std::string, std::string> damaged = {
        {"prnarea1.dat", "     0.000    12.600\r\n    30.000     5.000\r\n10111\r\n"},
        {"prnarea2.dat", "     0.000    12.600\r\n"},
        {"prnarea3.dat", "     abc       2.000\r\n"},
        {"prnarea4.dat", ""}};
    // One row for each starter that reads a print area, so the profile and cross-section files
    // appear twice: once for the flow run's plot, once for the river-data plot. The reader is the
    // method whose name must open the box.
    struct Row {
        const char* file;
        std::function<std::int64_t(clsZvQuillot&)> start;
        const char* reader;
    } rows[] = {
        {"prnarea1.dat", [this](clsZvQuillot& q) { return q.Plot_Jyudan(word(), 3, 0, 12.6f); }, "PrnAreaRead_SuiiJyuudanZu"},
        {"prnarea1.dat", [](clsZvQuillot& q) { return q.Plot_WendarJyudan(3, 0, 12.6f); }, "PrnAreaRead_SuiiJyuudanZu"},
        {"prnarea2.dat", [this](clsZvQuillot& q) { return q.Plot_Oudan(word(), 3, 0, 12.6f); }, "PrnAreaRead_SuiiOudanZu"},
        {"prnarea2.dat", [](clsZvQuillot& q) { return q.Plot_WendarOudan(3, 0, 12.6f); }, "PrnAreaRead_SuiiOudanZu"},
        {"prnarea3.dat",
         [this](clsZvQuillot& q) { return q.Plot_Ryuka(word(), inCase("hq.dsk"), inCase("data716.dat"), inCase("fig3.plt"), 0, 12.6f); },
         "PrnAreaRead_RyukaNouryokuZu"},
        {"prnarea4.dat", [this](clsZvQuillot& q) { return q.Plot_Tokusei(word(), 3, 0, 12.6f); }, "PrnAreaRead_DanmenTokuseiZu"},
    };
    word();
    std::ofstream(inCase("hq.dsk")) << "hq\r\n";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reader);
        for (const auto& [name, text] : damaged)
            std::ofstream(simulate + "/" + name, std::ios::binary) << text;
        // Taken after the damaged files are laid down, so that any difference afterwards, a
        // control file or a left temporary, comes from the start.
        const std::vector<std::string> before = simulateNames();
        msg::ScriptedMessages messages;
        clsZvQuillot plot(*index, root);
        EXPECT_EQ(r.start(plot), 0);
        // Exactly one box: the reader has already told the user why, and the starter returns 0
        // without adding its own.
        ASSERT_EQ(messages.shown().size(), 1u);
        // rfind with position 0 can match only at the very start, so this asks whether the prompt
        // begins with the reader's name.
        EXPECT_EQ(messages.last().prompt.rfind(std::string("clsPrnArea.") + r.reader, 0), 0u) << messages.last().prompt;
        EXPECT_EQ(ReadFile(simulate + "/" + r.file), damaged.at(r.file));
        EXPECT_EQ(simulateNames(), before);
        // SetUp creates neither settings file, so finding one would prove that the start wrote
        // settings before it had read the print area.
        EXPECT_FALSE(fs::exists(root + "/Bin/Quillet.prm"));
        EXPECT_FALSE(fs::exists(root + "/Bin/Quillet.ini"));
    }
    EXPECT_TRUE(launcher.started().empty());
}

// The folder standing at the control file's path holds another one, x. An empty folder could be
// removed like a file, while a filled one stays in the way and makes the start fail.
TEST_F(PlotStart, AControlFileThatCannotBeWrittenStartsNothing)
{
    // A folder in the way of the control file.
    fs::create_directories(simulate + "/YARLOW.INP/x");
    msg::ScriptedMessages messages;
    clsZvQuillot plot(*index, root);
    EXPECT_EQ(plot.Plot_Tokusei(word(), 3, 0, 12.6f), 0);
    EXPECT_NE(messages.last().prompt.find("clsZvQuillot.Plot_Tokusei"), std::string::npos) << messages.last().prompt;
    EXPECT_TRUE(launcher.started().empty());
}

// A plot of a run's results starts only on the word that this run ended: the word for
// another folder's results starts nothing and writes nothing.
TEST_F(PlotStart, NoPlotStartsWithoutTheWordForItsResults)
{
    // A genuine word with a result file behind it, but for another folder. The starts below can
    // therefore fail only because the word does not belong to the results of case 3. The Wendar
    // starts are left out, as they take no word.
    const runoutcome::Ended other = word(root + "/河道データ/data_04");
    msg::ScriptedMessages messages;
    clsZvQuillot plot(*index, root);
    const std::function<std::int64_t()> starts[] = {
        [&] { return plot.Plot_Jyudan(other, 3, 0, 12.6f); },
        [&] { return plot.Plot_Oudan(other, 3, 0, 12.6f); },
        [&] { return plot.Plot_Tokusei(other, 3, 0, 12.6f); },
        [&] { return plot.Plot_Ryuka(other, inCase("hq.dsk"), inCase("data716.dat"), inCase("fig3.plt"), 0, 12.6f); },
        [&] { return plot.PlotOnly_Jyudan(other, 3); },
        [&] { return plot.PlotOnly_Oudan(other, 3); },
        [&] { return plot.PlotOnly_Tokusei(other, 3); },
        [&] { return plot.PlotOnly_Ryuka(other, 3); },
    };
    for (const auto& start : starts)
        EXPECT_EQ(start(), 0);
    EXPECT_TRUE(launcher.started().empty());
    EXPECT_EQ(simulateNames(), installedNames());
    // This refusal is silent: 0 comes back without a box, unlike the failures in the other tests.
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PlotStart, ThePlotOnlyStartsShowACasesPlotFileAsItIsAndWendarCalcRunsWendarAlone)
{
    msg::ScriptedMessages messages;
    clsZvQuillot plot(*index, root);
    // The four starters have one signature, so the table holds member pointers. The viewer's kind
    // is not the number in the file name: fig1.plt goes with 2, fig2.plt with 3, fig4.plt with 4
    // and fig3.plt with 1.
    const struct {
        std::int64_t (clsZvQuillot::*start)(const runoutcome::Ended&, std::int16_t);
        const char* kind;
        const char* plotFile;
    } rows[] = {{&clsZvQuillot::PlotOnly_Jyudan, "2", "fig1.plt"},
                {&clsZvQuillot::PlotOnly_Oudan, "3", "fig2.plt"},
                {&clsZvQuillot::PlotOnly_Tokusei, "4", "fig4.plt"},
                {&clsZvQuillot::PlotOnly_Ryuka, "1", "fig3.plt"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.plotFile);
        // The fixture has no plot files, so these starts also show that the path is passed on
        // without the file having to exist.
        EXPECT_NE((plot.*r.start)(word(), 3), 0);
        const process::Command& c = launcher.started().back();
        EXPECT_EQ(c.program, root + "/Bin/quillet");
        EXPECT_EQ(c.arguments, (std::vector<std::string>{r.kind, inCase(r.plotFile)}));
        EXPECT_EQ(c.window, process::Window::Normal);
        EXPECT_EQ(c.workingDir, simulate);
    }
    EXPECT_EQ(simulateNames(), installedNames()) << "no engine runs, so nothing is prepared for one";

    std::ofstream(inCase("dboudan.wrk")) << "old\r\n";
    EXPECT_NE(plot.WendarCalc(3), 0);
    EXPECT_EQ(ReadFile(simulate + "/WENDAR.INP"),
              lines({*mdlZvCommon::BackupDbListStr2(*index, 3), "1", inCase("data712.dat"), inCase("data713.dat"),
                     inCase("dboudan.wrk"), inCase("dbflow.dsk"), inCase("dbinf.dat")}));
    EXPECT_FALSE(fs::exists(inCase("dboudan.wrk")));
    const process::Command& wendar = launcher.started().back();
    EXPECT_EQ(wendar.program, root + "/Bin/wendar");
    // With no arguments, the working folder is what leads Wendar to its WENDAR.INP, so the next
    // checks matter as much as the program path.
    EXPECT_TRUE(wendar.arguments.empty());
    EXPECT_EQ(wendar.window, process::Window::Normal);
    EXPECT_EQ(wendar.workingDir, simulate);
    // Four viewer starts and one of Wendar. The count must still be 5 after the failed call at the
    // end.
    EXPECT_EQ(launcher.started().size(), 5u);
    EXPECT_TRUE(messages.shown().empty());

    // A control file that cannot be written: its box, and Wendar is not started.
    fs::remove(simulate + "/WENDAR.INP");
    // The control file of the successful call had to be removed first, since a folder cannot be
    // created where a file of that name exists.
    fs::create_directories(simulate + "/WENDAR.INP/x");
    EXPECT_EQ(plot.WendarCalc(3), 0);
    EXPECT_NE(messages.last().prompt.find("clsQuillot.WendarCalcReady"), std::string::npos) << messages.last().prompt;
    EXPECT_EQ(launcher.started().size(), 5u);
}
