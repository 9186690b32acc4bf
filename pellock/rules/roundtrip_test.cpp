// The levee, bed material, structure and vegetation data of the shared river system go out
// through the writers and back through the imports in update mode; the files written again
// are the same bytes, and a flow run with the real engines gives the same structure file and
// levels as before.
#include "pellock/rules/registration/bedmaterial.h"
#include "platform/text/cp932.h"
#include "pellock/rules/registration/importer.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/planlevee.h"
#include "pellock/rules/registration/structure.h"
#include "pellock/rules/registration/vegetation.h"

#include "valmora/cases/rules/casesave.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/files/files.h"
#include "valmora/calc/forms/flowcommands.h"
#include "valmora/calc/controller/kadocomm.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/process/process.h"
#include "shared/testing/testapp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class RoundTrip : public casetest::CaseTest, public KadoCommHost {
protected:
    MenuItems menus;
    std::unique_ptr<clsKadoComm> comm;
    const testsupport::ScopedPath path{testsupport::ScopedPath::BuildProgramsFirst()};
    process::RecordingLauncher launcher;
    process::Launcher* previousLauncher = nullptr;
    pellock::PellockState pellock;

    void SetUp() override
    {
        testapp::Application();
        CaseTest::SetUp();
        comm = std::make_unique<clsKadoComm>(*this);
        previousLauncher = process::install(&launcher);
        for (const char* engine : {"selmar", "ruvane", "pavlek"})
            fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                          fs::copy_options::overwrite_existing);
        pellock.gstrRootDir = root;
        pellock.gdbMaster = master;
        pellock.gdbExchange = workspace.openDatabase(files::resolve(root + "/Master/Exchange.mdb"));
    }
    void TearDown() override
    {
        process::install(previousLauncher);
        comm.reset();
        pellock.gdbMaster.reset();
        pellock.gdbExchange.reset();
        CaseTest::TearDown();
    }

    MenuItems& Menus() override { return menus; }
    void CaptionSet(bool, std::int16_t) override {}
    jet::Database& Index() override { return *index; }
    jet::Database& Work() override { return *work; }
    const std::string& RootDir() const override { return root; }
    ShellState& State() override { return state; }
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override { return std::make_shared<clsKasenMasterMdb>(env()); }
    void ShowFutouList(int, clsDoc&, const runoutcome::Ended&) override {}

    // The 2010 present-section reach saved as the case and run; its case folder.
    std::string run(std::int16_t caseNo)
    {
        readReach(2010, SectionKind::Present);
        comm->MasterOpen();
        WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return danmenKind; },
                             [this] { return comm->gclsDoc->DanmenKind; });
        Form6Rules save(databases(), shared(), real, *doc);
        {
            msg::ScriptedMessages boxes;
            boxes.answer(msg::Yes);
            EXPECT_TRUE(save.Fm6_Disp());
            save.CaseNumberChanged(std::to_string(caseNo));
            EXPECT_EQ(save.Ok(), Form6Rules::Outcome::Saved);
        }
        comm->CaseSave();
        {
            msg::ScriptedMessages boxes;
            EXPECT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
        }
        const process::Command& started = launcher.started().back();
        const std::string line = "cd '" + started.workingDir + "' && '" + started.program + "' /c Flowbat.bat < /dev/null > run.txt 2>&1";
        EXPECT_EQ(std::system(line.c_str()), 0);
        return caseDir(caseNo);
    }
    // Columns 95-104 of data7311.dat: the calculated levels, section by section.
    static std::vector<std::string> levels(const std::string& caseFolder)
    {
        std::vector<std::string> out;
        std::string bytes = testsupport::ReadFile(caseFolder + "/data7311.dat");
        std::size_t start = bytes.find('\n') + 1;
        for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(bytes.substr(start + 94, 10));
        return out;
    }
};

TEST_F(RoundTrip, FilesComeBackByteForByteAndTheFlowRunIsUnchanged)
{
    // The system has no plan levee: one with berms on two faces.
    pellock::LeveeValues levee;
    levee.start = 0, levee.end = 10, levee.presentLow = 0.03f, levee.plannedLow = 0.03f;
    levee.crown[0] = 16.5f, levee.crown[1] = 16.4f, levee.freeboard[0] = levee.freeboard[1] = 1.5f;
    levee.counts[0] = 3, levee.counts[2] = 1;
    pellock::InsertMasterRow(*master, {9001, fixture::kMainRiver, fixture::kMainRiver, 9, std::nullopt, std::nullopt});
    pellock::InsertLeveeRow(*master, 9001, levee);
    for (auto [face, order] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{1, 3}, std::pair{3, 1}})
        master->execute("INSERT INTO 堤防横断面図小段テーブル VALUES (9001, ?, ?, 2, ?, 3.5)", {face, order, 1.5f * float(order)});

    const std::string before = run(1);
    ASSERT_TRUE(fs::exists(before + "/data7311.dat")) << testsupport::ReadFile(root + "/simulate/run.txt");
    const std::string structuresBefore = testsupport::ReadFile(before + "/Data716.dat");
    const auto levelsBefore = levels(before);
    ASSERT_GT(levelsBefore.size(), 5u);
    ASSERT_NE(structuresBefore.find(cp932::fromUtf8("青葉堰")), std::string::npos) << cp932::toUtf8(structuresBefore);

    pellock::PlanLeveeImport levees;
    pellock::BedMaterialImport beds;
    pellock::StructureImport structures;
    pellock::VegetationImport vegetation({});
    using Writer = bool (*)(pellock::PellockState&, const std::string&, const std::string&, const std::string&);
    const std::pair<Writer, pellock::ImportKind*> kinds[] = {{pellock::WritePlanTeibou, &levees},
                                                             {pellock::WriteMaterial, &beds},
                                                             {pellock::WriteKouzou, &structures},
                                                             {pellock::WriteSyokusei, &vegetation}};
    int files = 0;
    for (const auto& [write, kind] : kinds)
        for (const std::string& river : {fixture::kMainRiver, fixture::kTributary}) {
            msg::ScriptedMessages boxes;
            const std::string first = root + "/out" + std::to_string(++files) + ".txt";
            if (!write(pellock, first, river, "")) {
                EXPECT_EQ(boxes.last().prompt, "該当するデータがありません。");
                continue;
            }
            pellock::ImportDialogRules dialog(pellock, *kind, [](const std::string&) {});
            dialog.SetReplaceMode(false);
            ASSERT_TRUE(dialog.readDataFile(first, ""));
            ASSERT_TRUE(write(pellock, first + ".again", river, ""));
            EXPECT_EQ(testsupport::ReadFile(first + ".again"), testsupport::ReadFile(first)) << first;
        }
    EXPECT_EQ(files, 8);

    const std::string after = run(2);
    EXPECT_EQ(testsupport::ReadFile(after + "/Data716.dat"), structuresBefore);
    EXPECT_EQ(levels(after), levelsBefore);
}

} // namespace
