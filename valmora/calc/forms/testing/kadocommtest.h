#pragma once
// The calculation controller on a data root with the fixture system, for the tests of the
// open case and of the runs started from the menus.
#include "valmora/calc/controller/kadocomm.h"
#include "platform/testing/scratch.h"

#include "platform/msg/testing/msg_script.h"
#include "valmora/calc/document/testing/launchertest.h"
#include "valmora/calc/forms/flowcommands.h"
#include "valmora/calc/forms/futoulist.h"
#include "valmora/cases/rules/casesave.h"
#include "valmora/cases/testing/casestest.h"
#include "shared/widgets/MSFlexGrid.h"
#include "shared/testing/testapp.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kadocommtest {

namespace fs = std::filesystem;

// A data root with the fixture system, the controller on it, and the main program's part
// played by the test: menus, caption, databases, and the result list shown headless.
class KadoCommTest : public casetest::CaseTest, public KadoCommHost {
protected:
    MenuItems menus;
    std::vector<std::string> captions;
    std::vector<int> listsShown;
    QApplication& application = testapp::Application();
    MSFlexGrid grid;
    std::unique_ptr<KekkaFutou2List> list;
    std::unique_ptr<clsKadoComm> comm;
    calctest::InstalledLauncher launcher;

    void SetUp() override
    {
        CaseTest::SetUp();
        // The sample settings are read from and written back to the Windows folder.
        ::setenv("VALMORA_WINDIR", (base / "windows").c_str(), 1);
        comm = std::make_unique<clsKadoComm>(*this);
    }
    void TearDown() override
    {
        comm.reset();
        CaseTest::TearDown();
    }

    MenuItems& Menus() override { return menus; }
    void CaptionSet(bool master, std::int16_t caseNo) override
    {
        captions.push_back(master ? "master" : "case " + std::to_string(caseNo));
    }
    jet::Database& Index() override { return *index; }
    jet::Database& Work() override { return *work; }
    const std::string& RootDir() const override { return root; }
    ShellState& State() override { return state; }
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override { return std::make_shared<clsKasenMasterMdb>(env()); }
    void ShowFutouList(int which, clsDoc& doc, const runoutcome::Ended& ended) override
    {
        listsShown.push_back(which);
        list = std::make_unique<KekkaFutou2List>(grid);
        // The tests look at the rows and the boxes, whether the list would open or not.
        static_cast<void>(list->DocToView(ended, FutouResultPathsOf(doc.Result), doc.DanmenKind.value_or(SectionKind::Present)));
    }

    // Reads the 2010 present-section reach and saves it as a case with the real writers.
    // `beforeSave` changes the work database after the read, before the controller opens it.
    void readAndSave(std::int16_t caseNo, const std::function<void()>& beforeSave = {})
    {
        openReach(beforeSave);
        saveCase(caseNo);
    }
    void openReach(const std::function<void()>& beforeOpen = {})
    {
        readReach(2010, SectionKind::Present);
        if (beforeOpen)
            beforeOpen();
        comm->MasterOpen();
    }
    void saveCase(std::int16_t caseNo)
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        Form6Rules::Outcome outcome = Form6Rules::Outcome::Hidden;
        withSave([&](Form6Rules& save) {
            ASSERT_TRUE(save.Fm6_Disp());
            save.CaseNumberChanged(std::to_string(caseNo));
            outcome = save.Ok();
        });
        ASSERT_EQ(outcome, Form6Rules::Outcome::Saved);
        comm->CaseSave();
    }
    // A condition screen holding changes its ＯＫ has not stored, as the main window tells it:
    // a warning, and the run refused.
    bool unstoredConditions = false;
    bool RefusedForUnstoredConditions() override
    {
        if (unstoredConditions)
            msg::box("条件の変更が保存されていません。", msg::Exclamation);
        return unstoredConditions;
    }
    // The save the controller asks for before a run on a changed case, with the real writers.
    bool SaveOpenCase() override
    {
        bool saved = false;
        withSave([&](Form6Rules& save) { saved = save.SaveOpenCase(); });
        if (saved)
            comm->CaseSave();
        return saved;
    }
    void withSave(const std::function<void(Form6Rules&)>& use)
    {
        WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return danmenKind; },
                             [this] { return comm->gclsDoc->DanmenKind; });
        Form6Rules save(databases(), shared(), real, *doc);
        use(save);
    }
    // Saved case n opened into the work database, as the open dialog leaves the controller.
    void openSavedCase(std::int16_t caseNo)
    {
        state.openCase.Opened(caseNo, *danmenKind);
        comm->CaseOpen();
    }
    // Starts the flow run of the case from the menu and runs the started batch to its end,
    // as the started window would.
    void runFlow(std::int16_t caseNo)
    {
        {
            msg::ScriptedMessages boxes;
            ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        }
        ASSERT_EQ(launcher.started().size(), 1u);
        const std::string simulate = simulateDir();
        const std::string run =
            "cd '" + simulate + "' && '" + launcher.started()[0].program + "' /c Flowbat.bat < /dev/null > run.txt 2>&1";
        ASSERT_EQ(std::system(run.c_str()), 0);
        ASSERT_TRUE(fs::exists(caseDir(caseNo) + "/data7311.dat")) << testsupport::ReadFile(simulate + "/run.txt");
        for (const char* marker : {"selmar.err", "ruvane.err", "pavlek.err"})
            EXPECT_FALSE(fs::exists(fs::path(simulate) / marker)) << marker;
    }
    std::string simulateDir() const { return fs::canonical(fs::path(root) / "simulate").string(); }
    void installEngines()
    {
        for (const char* engine : {"selmar", "ruvane", "pavlek", "vistel"})
            fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                          fs::copy_options::overwrite_existing);
    }
};

} // namespace kadocommtest
