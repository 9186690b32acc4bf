// The levee, bed material, structure and vegetation data of the shared river system go out
// through the writers and back through the imports in update mode; the files written again
// are the same bytes, and a flow run with the real engines gives the same structure file and
// levels as before.
#include "pellock/rules/registration/bedmaterial.h"
#include "platform/text/cp932.h"
#include "pellock/rules/registration/importer.h"
#include "pellock/rules/registration/importfile.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/planlevee.h"
#include "pellock/rules/registration/structure.h"
#include "pellock/rules/registration/vegetation.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/registration/riversettings.h"
#include "pellock/testing/realrecords.h"
#include "fixtures/river/river.h"

#include "valmora/cases/rules/casesave.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/files/files.h"
#include "valmora/calc/forms/flowcommands.h"
#include "valmora/calc/controller/kadocomm.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/process/process.h"
#include "shared/testing/testapp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

    // A river's reach of a year and kind (the main river's 2010 present sections) saved as the
    // case and run; its case folder.
    std::string run(std::int16_t caseNo, const std::string& river = fixture::kMainRiver, int year = 2010,
                    SectionKind kind = SectionKind::Present)
    {
        readReach(year, kind, false, river);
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
    // The lines (UTF-8) as a river file, CP932 with CR LF endings; its path.
    std::string write(const std::string& name, const std::vector<std::string>& lines) const
    {
        const std::string path = root + "/" + name;
        std::ofstream out(path, std::ios::binary);
        for (const std::string& l : lines)
            out << cp932::fromUtf8(l) << "\r\n";
        return path;
    }
    // The markers of the engines that stopped in the last run (an engine removes its own when it
    // ends normally), with what the run wrote to the console.
    std::string stops() const
    {
        std::string found;
        for (const auto& e : fs::directory_iterator(root + "/simulate"))
            if (e.path().extension() == ".err")
                found += e.path().filename().string() + " ";
        return found.empty() ? "" : found + "\n" + testsupport::ReadFile(root + "/simulate/run.txt");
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

// Real-looking structures of every kind, on a river whose beds lie from -5 m (a tidal reach) to
// 1,500 m (a torrent), with an old survey (1953) whose beds lie 1 m above the new one's (2010):
// a barrage 0.87 m above the new bed but under the old, a weir buried 1 mm by the new bed, a
// pier, a submerged bridge, a drop structure and a bed sill. Imported before the river's
// sections are stored or after, the import takes them all, and the flow run computes the reach
// with them.
TEST_F(RoundTrip, RealLookingStructuresImportInEitherOrderAndCompute)
{
    const struct {
        double lift; // of every level: the fixture's beds lie from about 5 m up
        bool structuresFirst;
    } cases[] = {{-10, false}, {-10, true}, {1495, true}, {1495, false}};
    // Every stored level of the river's sections and start levels, lifted; the old survey 1 m more.
    for (const char* table : {"現況横断面図座標テーブル", "計画横断面図座標テーブル"})
        master->execute(std::string("UPDATE ") + table + " SET 高さ = 高さ + 1 WHERE レコード情報 IN (SELECT レコード情報 FROM "
                        "河川マスターテーブル WHERE 測量年度 = 2004)");
    master->execute("UPDATE 河川マスターテーブル SET 測量年度 = 1953 WHERE 測量年度 = 2004 AND 情報管理フラグ IN (2, 3)");
    msg::ScriptedMessages unexpected;
    std::int16_t caseNo = 0;
    double lifted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lift) + (c.structuresFirst ? ", structures first" : ", sections first"));
        const double by = c.lift - lifted;
        lifted = c.lift;
        const std::vector<std::pair<const char*, std::vector<const char*>>> levelColumns = {
            {"現況河道断面テーブル",
             {"現況計算水位", "計画高水位", "左岸堤防天端高", "右岸堤防天端高", "現況河床高", "左岸堤内地盤高",
              "右岸堤内地盤高", "現況左岸高水敷高", "現況右岸高水敷高"}},
            {"計画河道断面テーブル", {"計画高水位", "計画堤防天端高", "計画河床高", "計画左岸高水敷高", "計画右岸高水敷高"}},
            {"現況横断面図座標テーブル", {"高さ"}},
            {"計画横断面図座標テーブル", {"高さ"}},
            {"流量配分テーブル", {"水位"}},
        };
        for (const auto& [table, columns] : levelColumns)
            for (const char* column : columns)
                master->execute(std::string("UPDATE ") + table + " SET " + column + " = " + column + " + ? WHERE " +
                                    column + " <> 0",
                                {by});
        // The new survey's lowest point at a distance.
        const auto bed = [&](double km) {
            return master->scalar("SELECT MIN(p.高さ) FROM 河川マスターテーブル AS m INNER JOIN 現況横断面図座標テーブル AS p "
                                  "ON p.レコード情報 = m.レコード情報 WHERE m.支流名 = ? AND m.測量年度 = 2010 AND "
                                  "ABS(m.距離標 - ?) < 0.001",
                                  {fixture::kMainRiver, km})
                .toDouble();
        };
        const auto line = [](const std::string& name, double km, int kind, const std::vector<double>& items) {
            char head[32];
            std::snprintf(head, sizeof head, "%10.3f%10d", km, kind);
            std::string second;
            for (std::size_t i = 0; i < 7; ++i) {
                char field[16];
                std::snprintf(field, sizeof field, i == 6 ? "%10.0f" : "%10.3f", i < items.size() ? items[i] : 0.0);
                second += field;
            }
            return std::vector<std::string>{"0" + riverfile::RiverField(fixture::kMainRiver) + cp932::padRight(name, 20) + head,
                                            second};
        };
        std::vector<std::string> file;
        for (const auto& record : {line("河口堰", 9, 1, {bed(9) + 0.87, 4, 0.5, 0.2, 60}),
                                   line("埋没堰", 6, 1, {bed(6) - 0.001, 2, 0.5, 0.5, 60}),
                                   line("青葉橋", 3, 2, {1.2, 60, 52, 2, 0, 0, 4}),
                                   line("沢口潜水橋", 4, 3, {1, 1.5, 3, 1.2, 0.8, 2, 3}),
                                   line("上原落差工", 7, 4, {1, 60}), line("中島床止め", 5, 5, {0.5})})
            file.insert(file.end(), record.begin(), record.end());
        const std::string path = write("structures" + std::to_string(caseNo) + ".txt", file);
        // Structures first: the river's sections are stored only after them.
        const std::vector<std::string> sectionTables = {"現況横断面図座標テーブル", "計画横断面図座標テーブル",
                                                        "現況河道断面テーブル", "計画河道断面テーブル", "河川マスターテーブル"};
        const std::string sections = "SELECT レコード情報 FROM 河川マスターテーブル WHERE 情報管理フラグ IN (2, 3)";
        if (c.structuresFirst)
            for (const std::string& table : sectionTables) {
                master->execute("CREATE TEMP TABLE [held " + table + "] AS SELECT * FROM " + table + " WHERE レコード情報 IN (" +
                                sections + ")");
                if (table != "河川マスターテーブル")
                    master->execute("DELETE FROM " + table + " WHERE レコード情報 IN (" + sections + ")");
            }
        if (c.structuresFirst)
            master->execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ IN (2, 3)");
        pellock::StructureImport structures;
        {
            msg::ScriptedMessages boxes;
            pellock::ImportDialogRules dialog(pellock, structures, [](const std::string&) {});
            EXPECT_TRUE(dialog.readDataFile(path, fixture::kMainRiver)) << boxes.last().prompt;
        }
        if (c.structuresFirst)
            for (const std::string& table : sectionTables) {
                master->execute("INSERT INTO " + table + " SELECT * FROM [held " + table + "]");
                master->execute("DROP TABLE [held " + table + "]");
            }
        EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 河川マスターテーブル AS m INNER JOIN 河川構造物テーブル AS t ON "
                                 "t.レコード情報 = m.レコード情報 WHERE m.支流名 = ?",
                                 {fixture::kMainRiver})
                      .toLong(),
                  6);

        // The imported records' main river, as 河川設定 sets it.
        master->execute("UPDATE 河川マスターテーブル SET 本流名 = ? WHERE 支流名 = ?", {fixture::kMainRiver, fixture::kMainRiver});
        const std::string folder = run(++caseNo);
        for (const std::string& prompt : unexpected.prompts())
            ADD_FAILURE() << prompt;
        EXPECT_EQ(stops(), "");
        const std::string written = cp932::toUtf8(testsupport::ReadFile(folder + "/Data716.dat"));
        for (const char* name : {"河口堰", "埋没堰", "青葉橋", "上原落差工", "中島床止め"})
            EXPECT_NE(written.find(name), std::string::npos) << name;
        // Every level the run writes (a section it writes none for has 0) above the river's beds.
        int computed = 0;
        for (const std::string& level : levels(folder))
            if (const double h = std::stod(level); h != 0) {
                EXPECT_GT(h, c.lift);
                ++computed;
            }
        EXPECT_GT(computed, 5);
    }
}

// The real-looking records of every kind, a tidal river whose bed lies 5 m below the datum
// surveyed in 1953 and a torrent at 1,500 m surveyed in 2005, imported as the data program
// imports them and set as rivers of their own, compute with their discharges, start levels and
// structures: the run ends with a level at each section, above the river's bed.
TEST_F(RoundTrip, RealRecordsOfEveryKindCompute)
{
    const std::map<std::string, int> surveys = {{"SHIOIRI", 1953}, {"TAKANE", 2005}};
    msg::ScriptedMessages unexpected;
    std::int16_t caseNo = 0;
    for (const auto& [river, files] : pellocktest::RealRiverFiles()) {
        SCOPED_TRACE(river);
        for (const pellocktest::RiverFile& file : files) {
            msg::ScriptedMessages boxes;
            const std::string path = write(river + std::to_string(file.kind) + ".txt", file.lines);
            EXPECT_TRUE(pellock::ImportRiverFile(pellock, file.kind, path, [](const std::string&) {})) << file.what;
        }
        {
            pellock::RiverSettingsRules settings(pellock);
            msg::ScriptedMessages boxes;
            boxes.answer(msg::Ok);
            ASSERT_TRUE(settings.cmdOk_Click({river, river, "0", "", "0", "", "0"}));
        }
        const std::string folder = run(++caseNo, river, surveys.at(river), SectionKind::Present);
        for (const std::string& prompt : unexpected.prompts())
            ADD_FAILURE() << prompt;
        EXPECT_EQ(stops(), "");
        EXPECT_NE(cp932::toUtf8(testsupport::ReadFile(folder + "/Data716.dat")).find(river + "-"), std::string::npos);
        // A level at each section above its bed, the mouth's at the start level the file gives.
        std::vector<double> beds;
        auto c = master->openCursor("SELECT MIN(p.高さ) FROM 河川マスターテーブル AS m INNER JOIN 現況横断面図座標テーブル AS p ON "
                                    "p.レコード情報 = m.レコード情報 WHERE m.支流名 = ? AND m.測量年度 = ? GROUP BY m.距離標 "
                                    "ORDER BY m.距離標",
                                    {river, surveys.at(river)});
        while (c.next())
            beds.push_back(c.value(0).toDouble());
        const auto computed = levels(folder);
        ASSERT_EQ(computed.size(), beds.size());
        for (std::size_t i = 0; i < beds.size(); ++i)
            EXPECT_GT(std::stod(computed[i]), beds[i]) << i;
        EXPECT_NEAR(std::stod(computed[0]), master->scalar("SELECT f.水位 FROM 流量配分テーブル AS f INNER JOIN 河川マスターテーブル AS m "
                                                           "ON f.レコード情報 = m.レコード情報 WHERE m.支流名 = ? AND f.区間始点 = 0",
                                                           {river})
                                                   .toDouble(),
                    0.0005);
    }
}

} // namespace
