/*
 * Checks the composed paths as exact text, then that they lead to a real folder on disk. The first
 * two tests touch no files, since composing is plain string work. The last one lays out a scratch
 * folder, because only files::resolve can show that different spellings meet in one place.
 */
#include "shared/common/apppaths.h"

#include "platform/files/files.h"
#include "platform/testing/scratch.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(AppPaths, FoldersAndKadoCommPaths)
{
    const std::string r = "/d/Corlenta";
    const apppaths::Folders f = apppaths::FillFolders(r);
    EXPECT_EQ(f.gstrMasterDir, "/d/Corlenta/Master");
    EXPECT_EQ(f.gstrWorkDataDir, "/d/Corlenta/河道データ/WorkData");
    EXPECT_EQ(f.gstrPathSelmarInp, "/d/Corlenta/simulate/selmar.inp");
    EXPECT_EQ(f.gstrPathVistelBat, "/d/Corlenta/simulate/vistel.bat");

    // Each row pairs a composed path with its full expected text, so a change in letter case fails
    // too: "workdata" and "Workdata" are both expected here as they stand.
    struct {
        std::string got, expected;
    } cases[] = {
        {apppaths::GetMasterMdbPath(r), "/d/Corlenta/Master/Master.MDB"},
        {apppaths::GetWorkMdbPath(r), "/d/Corlenta/河道データ/workdata/work.MDB"},
        {apppaths::GetSimEndPath(r), "/d/Corlenta/河道データ/Workdata/SimEnd.DAT"},
        {apppaths::GetCaseDir(r, 3), "/d/Corlenta/河道データ/data_03"},
        {apppaths::GetCaseDir(r, 0), "/d/Corlenta/河道データ/data_00"},
        {apppaths::GetCaseDir(r, 30), "/d/Corlenta/河道データ/data_30"},
        {apppaths::GetCaseMdbPath(r, 12), "/d/Corlenta/河道データ/data_12/data_12.MDB"},
        {apppaths::GetCaseLdbPath(r, 1), "/d/Corlenta/河道データ/data_01/data_01.LDB"},
        {apppaths::GetCondMdbPath(r, 7), "/d/Corlenta/河道データ/data_07/cond_07.MDB"},
        {apppaths::GetCondLdbPath(r, 7), "/d/Corlenta/河道データ/data_07/cond_07.LDB"},
        {apppaths::GetIndexMdbPath("/d/"), "/d//河道データ/workdata/index.MDB"}, // nothing removes the doubled separator
        {apppaths::FillFolders("/d/").gstrMasterDir, "/d//Master"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(AppPaths, FileNamesChangeTheComposedPathsFromTheNextCall)
{
    // Named and not const: clsApp keeps a reference to it, so it must outlive app, and the change
    // to it further down has to be seen through app.
    apppaths::Folders f = apppaths::FillFolders("/r");
    clsApp app(f);
    EXPECT_EQ(app.Path_Kasen(), "/r/河道データ/WorkData/Kasen.mdb");
    EXPECT_EQ(app.Path_KasenMaster(), "/r/Master/Kasen.mdb");
    EXPECT_EQ(app.Path_KasyoCondMaster(), "/r/Master/ZvC.mdb");
    EXPECT_EQ(app.Path_KasyoBat(), "/r/simulate/Kasyo.Bat");
    EXPECT_EQ(app.Path_DurnelLog(), "/r/simulate/Durnel.Log");
    app.FileName_Kasen = "Other.mdb";
    EXPECT_EQ(app.Path_Kasen(), "/r/河道データ/WorkData/Other.mdb");
    // Changes the folder behind the object's back; the next path shows it because clsApp holds no
    // copy.
    f.gstrSimulateDir = "/s";
    EXPECT_EQ(app.Path_SelmarLog(), "/s/Selmar.Log");
}

TEST(AppPaths, DifferentSpellingsOfOneFolderResolveToIt)
{
    testsupport::ScratchDir scratch("vpaths");
    const fs::path root = scratch.path();
    // Only the folder is made, not the files: resolve has to return the folder's spelling on disk
    // and keep the file name as asked.
    fs::create_directories(root / "河道データ" / "WorkData");
    const std::string r = root.string();
    EXPECT_EQ(files::resolve(apppaths::GetWorkMdbPath(r)), (root / "河道データ/WorkData/work.MDB").string());
    EXPECT_EQ(files::resolve(apppaths::GetSimEndPath(r)), (root / "河道データ/WorkData/SimEnd.DAT").string());
    fs::remove_all(root);

    ::setenv("HOME", "/home/someone", 1);
    // HOME was set just before for the whole process, so the expected root does not depend on who
    // runs the test.
    EXPECT_EQ(apppaths::DefaultRootDir(), "/home/someone/Corlenta");
}
