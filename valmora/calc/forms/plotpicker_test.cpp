/*
 * Tests the picker that starts one of three plots for a saved case, from the rows of the index
 * database to the command given to the launcher. The fixture builds a data root in a scratch
 * folder and is itself the host that the controller calls back. The tests read launcher.started(),
 * the scripted boxes and the files written under the root. They cover the normal path, an index
 * held by another program and an index without cases.
 */
#include "valmora/calc/forms/FormBkupSelFutou.h"

#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "shared/printarea/prnarea.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/document/testing/launchertest.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/schema.h"
#include "platform/testing/scratch.h"
#include "platform/testing/otherprogram.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/settings/settings.h"
#include "shared/testing/testapp.h"

#include <QCheckBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Two saved cases (1, and 3 with range 0.5 to 12.6 km) and a controller over them.
class PlotPicker : public ::testing::Test, public KadoCommHost {
protected:
    QApplication& application = testapp::Application();
    testsupport::ScratchDir scratch{"plotpicker"};
    // Members are built in this order and destroyed in reverse: root needs scratch before it, and
    // comm is gone before the index, menus and state it reaches through the host.
    std::string root = scratch.str();
    std::shared_ptr<jet::Database> index;
    MenuItems menus;
    ShellState state;
    std::unique_ptr<clsKadoComm> comm;
    calctest::InstalledLauncher launcher;

    void SetUp() override
    {
        fs::create_directories(root + "/simulate");
        fs::create_directories(root + "/Bin");
        // The print areas a data root is installed with.
        clsPrnArea areas(root + "/simulate");
        // Each pointer to member writes one kind of print area; these four make up the whole
        // content of the simulate folder, which a later test counts.
        for (auto write : {&clsPrnArea::PrnAreaWrite_SuiiJyuudanZu, &clsPrnArea::PrnAreaWrite_SuiiOudanZu,
                           &clsPrnArea::PrnAreaWrite_RyukaNouryokuZu, &clsPrnArea::PrnAreaWrite_DanmenTokuseiZu})
            ASSERT_EQ((areas.*write)(), 0);
        fs::create_directories(apppaths::FillFolders(root).gstrWorkDataDir);
        store::createDatabase(store::DbKind::Index, apppaths::GetIndexMdbPath(root));
        index = jet::Database::open(apppaths::GetIndexMdbPath(root));
        // Case 3 goes in before case 1, so the list has to order by case number to show 3 in its
        // second row.
        index->execute("INSERT INTO バックアップテーブル VALUES (3, '2026/12/13', 2010, '青葉川', 0.5, 12.6, 1, 'b')");
        index->execute("INSERT INTO バックアップテーブル VALUES (1, '2026/12/12', 2009, '青葉川', 0, 8, 0, 'a')");
        for (std::int16_t n : {1, 3}) {
            fs::create_directories(apppaths::GetCaseDir(root, n));
            store::createDatabase(store::DbKind::Work, apppaths::GetCaseMdbPath(root, n));
        }
        // Built last, because Index() dereferences the pointer that is opened above.
        comm = std::make_unique<clsKadoComm>(*this);
    }

    // The host's answers: plain members for menus and state, nothing done for captions and lists,
    // and no river master. What a test observes thus comes from the launcher, the boxes and the
    // files.
    MenuItems& Menus() override { return menus; }
    void CaptionSet(bool, std::int16_t) override {}
    jet::Database& Index() override { return *index; }
    // The index database serves here as well, so no work database has to be opened for the
    // controller.
    jet::Database& Work() override { return *index; }
    const std::string& RootDir() const override { return root; }
    ShellState& State() override { return state; }
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override { return nullptr; }
    void ShowFutouList(int, clsDoc&, const runoutcome::Ended&) override {}
};

} // namespace

TEST_F(PlotPicker, OkStartsThePlotOfThePickedCaseEachTimeAndTheFormStaysOpen)
{
    FormBkupSelFutouRules rules(*comm, *index, root);
    FormBkupSelFutou form(rules);
    std::vector<int> splashes;
    // Takes the place of the splash and records its time in milliseconds.
    form.Splash = [&](int ms) { splashes.push_back(ms); };
    form.Open(FutouPlot::Profile);
    EXPECT_EQ(form.windowTitle().toStdString(), "計算結果データ選択");
    EXPECT_FALSE(form.Check1->isVisible());
    EXPECT_EQ(form.Label1->text().toStdString(), "バックアップデータベースより選択");
    ASSERT_EQ(form.List1->count(), 2);
    // The case number is set right in four places, so 3 becomes three blanks and a 3.
    ASSERT_EQ(form.List1->item(1)->text().toStdString().substr(0, 4), "   3");

    // Nothing selected, though the list has taken the keys: no row drawn as current, the
    // warning, nothing started.
    {
        QFocusEvent keys(QEvent::FocusIn, Qt::TabFocusReason);
        // On focus by Tab, a Qt item view by itself makes its first row current without selecting
        // it; the list must not show that.
        QApplication::sendEvent(form.List1, &keys);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.List1->currentItem(), nullptr) << "a row drawn as current that ＯＫ does not take";
        msg::ScriptedMessages messages;
        form.Command1->click();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt, "データが選択されていません。");
        EXPECT_EQ(messages.last().title, "警告");
        EXPECT_EQ(messages.last().style, msg::Exclamation);
    }
    EXPECT_TRUE(launcher.started().empty());
    EXPECT_TRUE(splashes.empty());

    // A case whose flow run has not ended is refused as its lists refuse it; once it has
    // results of a run that ended, its plots start.
    form.List1->setCurrentRow(1);
    {
        msg::ScriptedMessages messages;
        form.Command1->click();
        EXPECT_EQ(messages.prompts(), std::vector<std::string>{"ケースに対応する不等流計算結果ファイルが存在しません。"});
        EXPECT_TRUE(launcher.started().empty());
    }
    // This file alone turns the refusal above into a start; the checks here do not depend on its
    // text.
    testsupport::WriteFile(runoutcome::Data7311Dat(apppaths::GetCaseDir(root, 3)), "results\r\n");

    // One picker for the three plots: the kind set by the opening command decides.
    struct Row {
        FutouPlot kind;
        const char* batch;
        const char* plot;
        // Expected splash time in milliseconds: 5000 for the profile, 10000 for the other two.
        int splash;
    } rows[] = {
        {FutouPlot::Profile, "Jyudan.bat", "fig1.plt", 5000},
        {FutouPlot::Profile, "Jyudan.bat", "fig1.plt", 5000},
        {FutouPlot::CrossSections, "oudan.bat", "fig2.plt", 10000},
        {FutouPlot::Characteristics, "yarlow.bat", "fig4.plt", 10000},
    };
    form.List1->setCurrentRow(1);
    for (const Row& r : rows) {
        msg::ScriptedMessages messages;
        // The form stays open between rows, so the kind has to be taken at the click and not once
        // when the form opens.
        form.SetSyoriKind(r.kind);
        form.Command1->click();
        ASSERT_FALSE(launcher.started().empty()) << r.batch;
        const process::Command& c = launcher.started().back();
        // The batch comes from the shared simulate folder, the plot file from the folder of the
        // picked case, here 3.
        EXPECT_EQ(c.arguments.at(1), root + "/simulate/" + r.batch);
        EXPECT_EQ(c.arguments.at(2), apppaths::GetCaseDir(root, 3) + "/" + r.plot);
        EXPECT_EQ(splashes.back(), r.splash);
        EXPECT_TRUE(form.isVisible());
    }
    // Four clicks give four starts; the profile stands twice in the table so that a repeat of the
    // same plot is counted too.
    EXPECT_EQ(launcher.started().size(), std::size(rows));
    // The picked case's range from the index database.
    EXPECT_EQ(settings::readString(root + "/Bin/Quillet.prm", "Parameter", "DistBegin", ""), "0.5");
    EXPECT_EQ(settings::readString(root + "/Bin/Quillet.prm", "Parameter", "DistEnd", ""), "12.6");

    form.Command2->click();
    EXPECT_FALSE(form.isVisible());
}

// The case's range cannot be read while another program holds the index database: one box
// says so, and no plot starts over a made-up range of 0 to 0 km.
TEST_F(PlotPicker, ARangeThatCannotBeReadStartsNoPlot)
{
    // With results in place the case is not refused for lack of them, which leaves the range as
    // the thing that fails.
    testsupport::WriteFile(runoutcome::Data7311Dat(apppaths::GetCaseDir(root, 3)), "results\r\n");
    testsupport::OtherProgram other(jet::testing::HoldElsewhere("pellock", index->path(), true));
    // Without a running holder the index would be readable and the checks below would mean
    // nothing.
    ASSERT_GT(other.pid(), 0);
    for (FutouPlot kind : {FutouPlot::Profile, FutouPlot::CrossSections, FutouPlot::Characteristics}) {
        msg::ScriptedMessages messages;
        // Answers the wait for the held database with a cancel, so the call comes back instead of
        // waiting on.
        messages.cancelWait();
        // The result is 0 although no plot starts, so the boxes and the launcher tell the outcome.
        EXPECT_EQ(StartFutouPlot(*comm, *index, root, kind, 3), 0);
        std::vector<std::string> boxes;
        // Wait boxes are left out of the count, so exactly one message is allowed for each kind.
        for (const auto& shown : messages.shown())
            if (!shown.isWait)
                boxes.push_back(shown.prompt);
        ASSERT_EQ(boxes.size(), 1u);
        // The message has to name the program that holds the file, with its process number, and
        // the routine that could not read.
        EXPECT_NE(boxes[0].find("pellock (PID " + std::to_string(other.pid()) + ")"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("clsKadoComm.Dist"), std::string::npos) << boxes[0];
    }
    EXPECT_TRUE(launcher.started().empty());
    EXPECT_FALSE(fs::exists(root + "/Bin/Quillet.prm"));
    // Still the four print areas from SetUp, so no batch file was written for a plot that did not
    // start.
    EXPECT_EQ(std::distance(fs::directory_iterator(root + "/simulate"), fs::directory_iterator()), 4);
}

TEST_F(PlotPicker, WithoutSavedCasesTheListIsEmptyAndOkOnlyWarns)
{
    index->execute("DELETE FROM バックアップテーブル");
    FormBkupSelFutouRules rules(*comm, *index, root);
    FormBkupSelFutou form(rules);
    // The list is filled without Open(), which would also have set the kind; that is why the kind
    // is set separately below.
    form.FormInit();
    EXPECT_EQ(form.List1->count(), 0);
    msg::ScriptedMessages messages;
    form.SetSyoriKind(FutouPlot::CrossSections);
    form.Command1->click();
    // An empty list gives the same warning as a filled list with nothing chosen.
    EXPECT_EQ(messages.prompts(), std::vector<std::string>{"データが選択されていません。"});
    EXPECT_TRUE(launcher.started().empty());
}
