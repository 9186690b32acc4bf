// The main window's water-level profile on a real display (Xvfb under the test run): the
// plot batch is started hidden with the case's plot file, and that batch, run as started,
// writes the plot and starts the viewer on it; the result-output item opens the case picker.
#include "valmora/app/fmdiMain.h"
#include "valmora/calc/forms/FormBkupSelFutou.h"
#include "valmora/app/testing/mainprogram.h"
#include "shared/testing/modalscript.h"
#include "shared/testing/testroot.h"

#include "shared/common/apppaths.h"
#include "platform/files/files.h"
#include "valmora/calc/controller/kadocomm.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/process/process.h"
#include "shared/store/schema.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(MainWindowPlot, ProfileStartsItsBatchWhichPlotsTheCaseAndStartsTheViewer)
{
    testapp::OnScreenApplication();
    TestRoot root("mainplot");
    const std::string r = root.root.string();

    // Case 1 with the results of a flow run (the fixture of the profile plot engine).
    const std::string caseDir = apppaths::GetCaseDir(r, 1);
    fs::create_directories(caseDir);
    const fs::path fixture = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/plot/jyudan-two-rivers/input";
    for (const char* file : {"flow.dsk", "data7311.dat", "data716.dat", "data717.dat"})
        fs::copy_file(fixture / file, fs::path(caseDir) / file);
    store::createDatabase(store::DbKind::Work, apppaths::GetCaseMdbPath(r, 1));
    {
        auto db = jet::Database::open(apppaths::GetCaseMdbPath(r, 1));
        db->execute("INSERT INTO 支流条件テーブル (支流河川名, 区間始点, 区間終点) VALUES ('Seg1', 0, 5)");
    }
    // The plot engine from the build, the viewer a stand-in that notes its arguments.
    const fs::path bin = root.root / "Bin";
    fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / "jyudan", bin / "jyudan");
    testapp::InstallViewerStandIn(root.root);

    const testsupport::ScopedPath path(testsupport::ScopedPath::BuildProgramsFirst());
    process::RecordingLauncher launcher;
    process::Launcher* previous = process::install(&launcher);

    Shell shell;
    fmdiMain window(shell);
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(shell, window));
    ASSERT_TRUE(shell.gclsKadoComm);
    shell.dbIndex->execute("INSERT INTO バックアップテーブル VALUES (1, '2026/12/14', 2010, 'Seg1', 0, 5, 1, '')");

    // Without a flow run there is nothing to plot.
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuZumenJudan");
        EXPECT_EQ(messages.prompts(), std::vector<std::string>{"不等流計算を行っていません。"});
    }
    EXPECT_TRUE(launcher.started().empty());

    shell.gclsKadoComm->gintFutoCaseNo = 1;
    {
        msg::ScriptedMessages messages; // the first plot finds no print area yet and says so
        window.RunCommand("menuZumenJudan");
    }
    ASSERT_EQ(launcher.started().size(), 1u);
    const process::Command c = launcher.started()[0];
    const std::string simulate = files::resolve(r + "/simulate");
    const std::string plot = caseDir + "/fig1.plt";
    EXPECT_EQ(fs::path(c.program).filename(), "vcmd");
    EXPECT_EQ(c.arguments, (std::vector<std::string>{"/c", simulate + "/Jyudan.bat", plot}));
    EXPECT_EQ(c.window, process::Window::Hidden);
    EXPECT_EQ(c.workingDir, simulate);

    // The batch as the launcher would run it.
    std::string line = "cd '" + c.workingDir + "' && '" + c.program + "'";
    for (const std::string& argument : c.arguments)
        line += " '" + argument + "'";
    line += " < /dev/null > batch-run.txt 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    const std::string console = testsupport::ReadFile(simulate + "/batch-run.txt");
    EXPECT_GT(fs::file_size(plot), 100u) << console;
    EXPECT_EQ(testsupport::ReadFile(simulate + "/viewer-args.txt"), "2\n" + plot + "\n") << console;

    // 結果出力表示's profile opens the case picker in the window and returns at once.
    window.RunCommand("menuPlotJudan");
    FormBkupSelFutou* picker = window.FutouPlotPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle().toStdString(), "計算結果データ選択");
    EXPECT_FALSE(picker->Check1->isVisible());
    EXPECT_EQ(picker->List1->count(), 1);
    EXPECT_EQ(launcher.started().size(), 1u);
    picker->Command2->click();
    EXPECT_FALSE(picker->parentWidget()->isVisible());

    process::install(previous);
}
