// The sections of the fixture river system go out through Pellock's writers and back in
// through its imports; Valmora then reads the same reach and writes the same case files.
#include "valmora/calc/document/casefiles.h"
#include "pellock/rules/registration/exporter.h"
#include "shared/store/keisankukan.h"
#include "pellock/rules/registration/modulemain.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/reach/rules/openmaster.h"
#include "pellock/testing/pellockroot.h"
#include "fixtures/river/river.h"
#include "pellock/rules/registration/riversettings.h"
#include "shared/store/schema.h"
#include "pellock/rules/sections/sectionimport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using pellock::sections::SectionKind;
using pellocktest::PellockRoot;

const char* const kCaseFiles[] = {"data71.dat",  "Data711.dat", "data712.dat", "data713.dat", "Data714.dat", "Data715.dat",
                                  "Data716.dat", "Data717.dat", "Data718.dat", "Data721.dat", "Data722.dat"};

// The river settings a person gives both rivers after an import.
void settle(pellock::PellockState& state)
{
    pellock::RiverSettingsRules settings(state);
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Ok).answer(msg::Ok);
    ASSERT_TRUE(settings.cmdOk_Click({fixture::kMainRiver, fixture::kMainRiver, "0", "", "0", "", "0"}));
    ASSERT_TRUE(settings.cmdOk_Click({fixture::kTributary, fixture::kMainRiver, "0", fixture::kMainRiver, "6", "", "0"}));
}

// Reads the main river's reach of a year and kind into a new work database and writes the
// case files into `folder`; the files' bytes by name.
std::map<std::string, std::string> caseFiles(jet::Database& master, const std::filesystem::path& folder, int year,
                                             SectionKind kind)
{
    std::filesystem::create_directories(folder / "河道データ" / "data_01");
    for (auto [kind, name] : {std::pair{store::DbKind::Work, "work.MDB"}, std::pair{store::DbKind::Index, "index.MDB"},
                               std::pair{store::DbKind::Result, "result.MDB"}})
        store::createDatabase(kind, (folder / name).string());
    auto work = jet::Database::open((folder / "work.MDB").string());
    auto index = jet::Database::open((folder / "index.MDB").string());
    auto result = jet::Database::open((folder / "result.MDB").string());
    ShellState shell;
    reach::OpenMaster dialog({master, *work, *index}, shell, 2026);
    clsKeisanKukan ranges({&master, index.get(), result.get()});
    msg::ScriptedMessages boxes;
    dialog.Fm1_Init();
    dialog.BeforeShow();
    dialog.river = fixture::kMainRiver;
    EXPECT_TRUE(ranges.DBList1_Click(fixture::kMainRiver));
    dialog.YearTextChanged(std::to_string(year));
    dialog.kindOption = kind;
    EXPECT_TRUE(dialog.Ok());
    casefiles::CaseFiles files(*work, folder.string());
    EXPECT_TRUE(files.PutAll(1, *work, kind, nullptr));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    std::map<std::string, std::string> bytes;
    for (const char* name : kCaseFiles)
        bytes[name] = testsupport::ReadFile((folder / "河道データ" / "data_01" / name).string());
    return bytes;
}

TEST(SectionsInValmora, AnImportedMasterReadsAsTheSameReach)
{
    PellockRoot r(true);
    r.open();
    auto& s = r.state;
    settle(s);
    const std::filesystem::path dir = r.dir.path();
    const auto plan = caseFiles(*s.gdbMaster, dir / "before-plan", 2004, SectionKind::Planned);
    const auto present = caseFiles(*s.gdbMaster, dir / "before-present", 2010, SectionKind::Present);

    s.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES ('AOBA', ?, ?)", {fixture::kMainRiver, fixture::kMainRiver});
    pellock::ExportDialogRules exportDialog(s);
    const std::string file = (dir / "sections.txt").string();
    for (SectionKind kind : {SectionKind::Planned, SectionKind::Present})
        for (const std::string& river : {std::string("AOBA"), fixture::kTributary}) {
            s.gintWriteKind = kind == SectionKind::Planned ? 2 : 3;
            pellock::sections::SectionImportDialogRules importDialog(s, kind, [](const std::string&) {},
                                                                     [] { return std::nullopt; });
            msg::ScriptedMessages boxes;
            ASSERT_TRUE(exportDialog.cmdOK_Click(file, ModuleMain::KanjiRiverName(*s.gdbExchange, river), ""));
            boxes.answer(msg::Ok);
            // Plan sections replaced, present ones updated: the file carries neither the
            // bank protection codes nor 現況流下能力, which only an update keeps.
            importDialog.cmdOK_Click(file, river, kind == SectionKind::Planned, "");
            ASSERT_TRUE(importDialog.Frame().stored()) << river;
        }
    EXPECT_EQ(s.gdbMaster->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 本流名 IS NULL").toLong(), 21 + 7);
    settle(s);

    EXPECT_EQ(caseFiles(*s.gdbMaster, dir / "after-plan", 2004, SectionKind::Planned), plan);
    EXPECT_EQ(caseFiles(*s.gdbMaster, dir / "after-present", 2010, SectionKind::Present), present);
}

} // namespace
