/*
 * Joins the data root with fixed folder and file names, and reads a case number back out of a
 * folder name. FillFolders works out one set of strings to be kept, while the Get functions build
 * their path anew on each call. Paths of a case are stacked: GetCaseDirPrefix and CaseNumberText
 * make GetCaseDir, and the file functions add a name that carries the same number.
 */
#include "shared/common/apppaths.h"

#include "platform/files/files.h"

#include <cstdlib>
#include <filesystem>

namespace apppaths {

std::string DefaultRootDir()
{
    // An unset HOME and an empty one are treated alike: both give "./Corlenta", relative to the
    // current directory.
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/Corlenta";
}

Folders FillFolders(const std::string& rootDir)
{
    Folders f;
    f.gstrRootDir = rootDir;
    f.gstrMasterDir = rootDir + "/" + "Master";
    f.gstrKadoDataDir = rootDir + "/" + "河道データ";
    // Built on the field set just above, as the simulate paths below build on gstrSimulateDir, so
    // the order of these assignments matters.
    f.gstrWorkDataDir = f.gstrKadoDataDir + "/" + "WorkData";
    f.gstrSimulateDir = rootDir + "/" + "simulate";
    f.gstrPathSelmarInp = f.gstrSimulateDir + "/" + "selmar.inp";
    f.gstrPathRuvaneInp = f.gstrSimulateDir + "/" + "ruvane.inp";
    f.gstrPathPavlekInp = f.gstrSimulateDir + "/" + "pavlek.inp";
    f.gstrPathVistelInp = f.gstrSimulateDir + "/" + "vistel.inp";
    f.gstrPathVistelBat = f.gstrSimulateDir + "/" + "vistel.bat";
    f.gstrPathWendarInp = f.gstrSimulateDir + "/" + "wendar.inp";
    return f;
}



std::string CaseNumberText(std::int16_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Needs exactly "data_" in either case plus two digits: ".../DATA_07" gives 7, "data_7" and
// "data_100" give 0. A path ending in "/" has an empty file name and gives 0 as well.
std::int16_t CaseNumberOf(const std::string& caseDir)
{
    const std::string name = std::filesystem::path(caseDir).filename().string();
    if (name.size() != 7 || !files::sameIgnoringCase(name.substr(0, 5), "data_"))
        return 0;
    const std::string digits = name.substr(5);
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // Two checked digits are left here, so stoi cannot throw and the value, at most 99, fits the
    // type.
    return std::int16_t(std::stoi(digits));
}

std::string GetMasterMdbPath(const std::string& rootDir) { return rootDir + "/Master/Master.MDB"; }
std::string GetWorkMdbPath(const std::string& rootDir) { return rootDir + "/河道データ/workdata/work.MDB"; }
std::string GetIndexMdbPath(const std::string& rootDir) { return rootDir + "/河道データ/workdata/index.MDB"; }
std::string GetResultMdbPath(const std::string& rootDir) { return rootDir + "/河道データ/workdata/result.MDB"; }
std::string GetSimEndPath(const std::string& rootDir) { return rootDir + "/河道データ/Workdata/SimEnd.DAT"; }
std::string GetCaseDirPrefix(const std::string& rootDir) { return rootDir + "/河道データ/data_"; }
std::string GetCaseDir(const std::string& rootDir, std::int16_t n) { return GetCaseDirPrefix(rootDir) + CaseNumberText(n); }

std::string GetCaseMdbPath(const std::string& rootDir, std::int16_t n)
{
    return GetCaseDir(rootDir, n) + "/data_" + CaseNumberText(n) + ".MDB";
}
std::string GetCaseLdbPath(const std::string& rootDir, std::int16_t n)
{
    return GetCaseDir(rootDir, n) + "/data_" + CaseNumberText(n) + ".LDB";
}
std::string GetCondMdbPath(const std::string& rootDir, std::int16_t n)
{
    return GetCaseDir(rootDir, n) + "/cond_" + CaseNumberText(n) + ".MDB";
}
std::string GetCondLdbPath(const std::string& rootDir, std::int16_t n)
{
    return GetCaseDir(rootDir, n) + "/cond_" + CaseNumberText(n) + ".LDB";
}

} // namespace apppaths
