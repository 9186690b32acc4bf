#pragma once
// Where every file and folder of the main program lies below the data root. Paths are
// composed as text, "/" being the separator; nothing is checked or created here. Opening
// goes through the case-blind resolver, so "workdata" and "WorkData" name one folder.
#include <cstdint>
#include <string>

namespace apppaths {

// The data root when the settings file names none: $HOME/Corlenta.
std::string DefaultRootDir();

// Folder variables and engine list paths, filled from the data root at start-up.
struct Folders {
    std::string gstrRootDir;
    std::string gstrMasterDir;
    std::string gstrKadoDataDir;
    std::string gstrWorkDataDir;
    std::string gstrSimulateDir;
    std::string gstrPathSelmarInp;
    std::string gstrPathRuvaneInp;
    std::string gstrPathPavlekInp;
    std::string gstrPathVistelInp;
    std::string gstrPathVistelBat;
    std::string gstrPathWendarInp;
};
Folders FillFolders(const std::string& rootDir);



// The case number in two digits at least: 3 gives "03", 12 gives "12".
std::string CaseNumberText(std::int16_t n);
// The case whose folder (data_NN, as GetCaseDir names it) this is; 0 for another folder.
std::int16_t CaseNumberOf(const std::string& caseDir);

std::string GetMasterMdbPath(const std::string& rootDir);
// The mark inside a data root while valmora-setup --sample lays it out: a root holding it is
// not whole, and no program opens it (rootcheck::Check).
inline constexpr const char* kUnfinishedRootMark = ".sample-unfinished";
std::string GetWorkMdbPath(const std::string& rootDir);
std::string GetIndexMdbPath(const std::string& rootDir);
std::string GetResultMdbPath(const std::string& rootDir);
std::string GetSimEndPath(const std::string& rootDir);
std::string GetCaseDirPrefix(const std::string& rootDir);
std::string GetCaseDir(const std::string& rootDir, std::int16_t n);
std::string GetCaseMdbPath(const std::string& rootDir, std::int16_t n);
std::string GetCaseLdbPath(const std::string& rootDir, std::int16_t n);
std::string GetCondMdbPath(const std::string& rootDir, std::int16_t n);
std::string GetCondLdbPath(const std::string& rootDir, std::int16_t n);

} // namespace apppaths

// File names of the main program and the paths composed from them on every call, so a
// changed name or folder shows in the next path.
class clsApp {
public:
    // The folders live for the whole run (filled at start-up before the object is made).
    explicit clsApp(const apppaths::Folders& folders) : folders_(folders) {}
    explicit clsApp(apppaths::Folders&&) = delete;

    std::string ExtCSV = "csv";
    std::string FileName_Kasen = "Kasen.mdb";
    std::string FileName_KasyoCondPrefix = "ZvC";
    std::string FileName_KasyoCond = "ZvC.mdb";
    std::string FileName_TmpPrefix = "qd";
    std::string FileName_KasyoBat = "Kasyo.Bat";
    std::string FileName_TobrinInp = "Tobrin.Inp";
    std::string FileName_OstrinInp = "Ostrin.Inp";
    std::string FileName_DurnelInp = "Durnel.Inp";
    std::string FileName_OstrinWrk = "Ostrin.Wrk";
    std::string FileName_TobrinChk = "Tobrin.Chk";
    std::string FileName_TobrinWrk = "Tobrin.Wrk";
    std::string FileName_Result = "Result.prm";
    std::string FileName_SelmarLog = "Selmar.Log";
    std::string FileName_RuvaneLog = "Ruvane.Log";
    std::string FileName_PavlekLog = "Pavlek.Log";
    std::string FileName_TobrinLog = "Tobrin.Log";
    std::string FileName_OstrinLog = "Ostrin.Log";
    std::string FileName_DurnelLog = "Durnel.Log";
    std::string FileName_Data7312Dat = "Data7312.Dat";
    std::string FileName_Data7313Dat = "Data7313.Dat";

    std::string Path_Kasen() const { return in(folders_.gstrWorkDataDir, FileName_Kasen); }
    std::string Path_KasenMaster() const { return in(folders_.gstrMasterDir, FileName_Kasen); }
    std::string Path_KasyoCondMaster() const { return in(folders_.gstrMasterDir, FileName_KasyoCond); }
    std::string Path_KasyoBat() const { return in(folders_.gstrSimulateDir, FileName_KasyoBat); }
    std::string Path_TobrinInp() const { return in(folders_.gstrSimulateDir, FileName_TobrinInp); }
    std::string Path_OstrinInp() const { return in(folders_.gstrSimulateDir, FileName_OstrinInp); }
    std::string Path_DurnelInp() const { return in(folders_.gstrSimulateDir, FileName_DurnelInp); }
    std::string Path_SelmarLog() const { return in(folders_.gstrSimulateDir, FileName_SelmarLog); }
    std::string Path_RuvaneLog() const { return in(folders_.gstrSimulateDir, FileName_RuvaneLog); }
    std::string Path_PavlekLog() const { return in(folders_.gstrSimulateDir, FileName_PavlekLog); }
    std::string Path_TobrinLog() const { return in(folders_.gstrSimulateDir, FileName_TobrinLog); }
    std::string Path_OstrinLog() const { return in(folders_.gstrSimulateDir, FileName_OstrinLog); }
    std::string Path_DurnelLog() const { return in(folders_.gstrSimulateDir, FileName_DurnelLog); }

private:
    static std::string in(const std::string& folder, const std::string& name) { return folder + "/" + name; }
    const apppaths::Folders& folders_;
};
