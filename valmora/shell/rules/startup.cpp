#include "shared/store/casejournal.h"
#include "shared/store/dbaccess.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/store/recordids.h"
#include "platform/settings/settings.h"
#include "valmora/shell/rules/shell.h"
#include "shared/store/workcopy.h"
#include "shared/store/workmdb.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const CrLf = "\r\n";

// The old runtime's error for a database handle that was never set.

jet::Database& need(const std::shared_ptr<jet::Database>& db)
{
    if (!db || !db->isOpen())
        throw msg::error(msg::ErrObjectNotSet);
    return *db;
}

bool endsTheProgram(int number) { return number == jet::ErrFileInUse || number == jet::ErrLocked; }

// `hint`, when given, follows on a line of its own: what the user can do about it.
void endingBox(const std::string& first, const std::string& hint = {})
{
    msg::box(first + CrLf + CrLf + "Valmoraを終了します" + (hint.empty() ? "" : CrLf + hint),
             msg::Exclamation | msg::OkOnly, std::string("警告"));
}

// The file and the reason of a locked database's error: the database layer follows them with
// its engine's text and the statement that met the lock, which tell the user nothing.
std::string fileAndReason(const msg::NumberedError& e)
{
    static const std::string kLocked = "' は別のプログラムがロックしています。";
    const std::string text = e.what();
    const std::size_t locked = text.find(kLocked);
    if (locked != std::string::npos)
        return text.substr(0, locked + kLocked.size());
    if (e.number() == jet::ErrLocked)
        return "データベースは別のプログラムがロックしています。";
    return text;
}

// One statement under the start-up's error handler: a locked database ends the program at
// once, saying which database and why; any other error is shown and start-up goes on. False
// when the program must end.
template <class Step>
bool guarded(Step step)
{
    try {
        step();
    } catch (const msg::NumberedError& e) {
        if (endsTheProgram(e.number())) {
            endingBox(std::string("データベースを開けません") + CrLf + fileAndReason(e));
            return false;
        }
        mdlMsgBox::RunErrorBox("Main", "警告");
    } catch (const std::exception&) {
        mdlMsgBox::RunErrorBox("Main", "警告");
    }
    return true;
}

// The command as a user would type it in a shell.
std::string quotedForShell(const std::string& path)
{
    if (path.find_first_of(" \t'\"$`\\") == std::string::npos)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string InstanceLock::PathFor(const std::string& root)
{
    std::error_code ec;
    std::string full = std::filesystem::weakly_canonical(files::resolve(root), ec).string();
    if (ec)
        full = root;
    // FNV-1a: the same name from every build of the program.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : full)
        hash = (hash ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "valmora-%016llx.lock", static_cast<unsigned long long>(hash));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime && std::filesystem::is_directory(runtime, ec) ? runtime : "/tmp";
    return folder + "/" + name;
}

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& root)
{
    const int fd = ::open(PathFor(root).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() { ::close(fd_); }

namespace inifile {

std::string ReadIni()
{
    std::string root = settings::readString("davidaz.ini", "DUZOZ", "ROOT_DIR", apppaths::DefaultRootDir(), 255);
    return root.substr(0, root.find('\0'));
}

} // namespace inifile

namespace mdlKadoMain {

std::int16_t StoreCurrentYear()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return std::int16_t(local.tm_year + 1900);
}

Started Main(Shell& shell, StartupHost& host)
{
    std::string root;
    if (!guarded([&] { root = inifile::ReadIni(); }))
        return Started::Ended;
    if (!guarded([&] {
            shell.folders = apppaths::FillFolders(root);
            shell.gclsApp = std::make_unique<clsApp>(shell.folders);
            shell.gclsKadoComm = host.MakeKadoComm(shell);
            shell.gclsView = clsView();
        }))
        return Started::Ended;
    if (!files::isDirectory(files::resolve(root))) {
        endingBox("指定ディレクトリ：" + root + " が存在しません",
                  "データディレクトリは次のコマンドで作成できます： valmora-setup " + quotedForShell(root));
        return Started::Ended;
    }
    if (files::exists(files::resolve(root) + "/" + apppaths::kUnfinishedRootMark)) {
        endingBox("データディレクトリ：" + root + " は作成の途中です",
                  "次のコマンドで作成を終えられます： valmora-setup --sample " + quotedForShell(root));
        return Started::Ended;
    }
    if (!files::exists(files::resolve(apppaths::GetMasterMdbPath(root)))) {
        endingBox("マスターＤ／Ｂが存在しません", files::resolve(apppaths::GetMasterMdbPath(root)));
        return Started::Ended;
    }
    // A second program on the root would fight the first over its databases.
    shell.instanceLock = InstanceLock::Acquire(root);
    if (!shell.instanceLock) {
        endingBox("データディレクトリ：" + root + " は、起動中の別のValmoraが使用しています");
        return Started::Ended;
    }

    const std::pair<std::shared_ptr<jet::Database>*, std::string> databases[] = {
        {&shell.gdbMaster, apppaths::GetMasterMdbPath(root)},
        {&shell.gdbWork, apppaths::GetWorkMdbPath(root)},
        {&shell.dbIndex, apppaths::GetIndexMdbPath(root)},
        {&shell.dbResult, apppaths::GetResultMdbPath(root)},
    };
    for (const auto& [handle, path] : databases)
        if (!guarded([&] { *handle = shell.gwsMain.openDatabase(files::resolve(path)); }))
            return Started::Ended;

    auto index = [&]() -> jet::Database& { return need(shell.dbIndex); };
    NeighbourForms& forms = shell.forms;
    const std::function<void()> steps[] = {
        // A case save that a kill cut short is finished or undone before anything lists cases.
        [&] { casejournal::Recover(index(), root); },
        [&] { workcopy::RemoveLeftovers(apppaths::GetWorkMdbPath(root)); },
        [&] { mdlDb::ExecuteNamedQuery(index(), "Delete Grid1", "DELETE * FROM 計算区間テーブル"); },
        [&] { host.PlaceAndShowMainWindow(); },
        [&] { host.ShowIndexMap(); },
        [&] { host.SetBusy(true); },
        [&] { shell.state.DanmenKind.reset(); },
        [&] { shell.state.gintCurrentYear = StoreCurrentYear(); },
        [&] {
            const std::string simEnd = files::resolve(apppaths::GetSimEndPath(root));
            if (files::exists(simEnd))
                files::remove(simEnd);
        },
        [&] {
            shell.state.ActiveSectionEditor.reset();
            shell.state.OpenViewFlags = 0;
            shell.state.gintDataLoaded = 0;
        },
        [&] { shell.SetMenuState(); },
        [&] { host.DisableIndexMap(); },
        [&] { host.InitReadDialogs(); },
        [&] { NeighbourInit::Fm7_Init(forms, shell.state); },
        [&] { NeighbourInit::Fm10_Init(forms); },
        [&] { NeighbourInit::Fm8_Init(forms); },
        [&] { NeighbourInit::Fm11_Init(forms); },
        [&] { NeighbourInit::Fm18_Init(forms); },
        [&] { NeighbourInit::Fm19_Init(forms); },
        [&] { NeighbourInit::Fm15_Init(forms); },
        [&] { NeighbourInit::Fm17_Init(index()); },
        [&] { NeighbourInit::Fm25_Init(index()); },
        [&] { NeighbourInit::Fm13_Init(forms, index()); },
        [&] { NeighbourInit::Fm14_Init(forms, index()); },
        [&] { NeighbourInit::Fm12_Init(forms); },
        [&] { Module3::AddPlantField(need(shell.gdbWork)); },
        [&] { host.SetBusy(false); },
        [&] { store::WarnOfDuplicateRecordIds({shell.gdbMaster.get(), shell.gdbWork.get()}); },
    };
    for (const auto& step : steps)
        if (!guarded(step))
            return Started::Ended;
    return Started::Running;
}

} // namespace mdlKadoMain

namespace fmdiMainRules {

bool ConfirmQuit(Shell& shell, StartupHost& host)
{
    if (mdlMsgBox::MsgQuestion("Valmoraを終了しますか ?", msg::YesNo) != msg::Yes)
        return false;
    shell.state.SectionEditMode = -1;
    // The controller's release closes its open document first.
    shell.gclsKadoComm.reset();
    host.UnloadAllForms();
    for (auto* db : {&shell.dbIndex, &shell.dbResult}) {
        if (*db)
            (*db)->close();
        db->reset();
    }
    const std::string root = shell.gstrRootDir();
    // A compaction that fails is reported there and leaves its file as it was.
    for (const std::string& path : {apppaths::GetIndexMdbPath(root), apppaths::GetResultMdbPath(root)})
        static_cast<void>(mdlDb::DB_Compact(files::resolve(path)));
    return true;
}

} // namespace fmdiMainRules
