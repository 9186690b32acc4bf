#include "shared/store/dbaccess.h"
#include "shared/store/nextstart.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "shared/common/messages.h"
#include "shared/common/rootcheck.h"
#include "shared/store/recordids.h"
#include "platform/settings/settings.h"
#include "valmora/shell/rules/shell.h"
#include "shared/store/workcopy.h"
#include "shared/store/workmdb.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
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

// The file, the reason and the program holding it, of a locked database's error, as the
// wait's box named them: the database layer's advice to try again does not fit a program
// that ends.
std::string fileAndReason(const msg::NumberedError& e)
{
    static const std::string kLocked = "' は別のプログラムがロックしています。";
    static const std::string kTryAgain = "そのプログラムの処理が終わってから";
    const std::string text = e.what();
    const std::size_t locked = text.find(kLocked);
    if (locked != std::string::npos)
        return text.substr(0, std::min(text.find(kTryAgain, locked), text.size()));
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

// What the root's lock file holds: user, host and process, a line each.
const std::string& holderText()
{
    static const std::string text = [] {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0)
            host[0] = '\0';
        const passwd* user = ::getpwuid(::geteuid());
        return (user ? std::string(user->pw_name) : std::to_string(::geteuid())) + "\n" + host + "\n" +
               std::to_string(::getpid()) + "\n";
    }();
    return text;
}

// The program that holds the lock file open at `fd`, as its text names it.
std::string holderOf(int fd)
{
    char bytes[512] = {};
    const ssize_t got = ::pread(fd, bytes, sizeof bytes - 1, 0);
    std::vector<std::string> lines(1);
    for (ssize_t i = 0; i < got; ++i)
        if (bytes[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += bytes[i];
    if (lines.size() != 4 || !lines.back().empty())
        return "別のValmora";
    return "別のValmora（ユーザー " + lines[0] + "、ホスト " + lines[1] + "、プロセス " + lines[2] + "）";
}

} // namespace

std::string InstanceLock::PathFor(const std::string& root) { return files::resolve(root) + "/" + kFileName; }

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& root, std::string& refusal)
{
    const std::string path = PathFor(root);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        refusal = files::notWrittenText(path, errno);
        return nullptr;
    }
    discard(::fchmod(fd, 0666), DiscardReason::DegradesSafely);
    // A lock of the open file description: refused to another open of the file in this
    // process as in any other, and over a network file system to another machine.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
        refusal = errno == EAGAIN || errno == EACCES
                      ? "データディレクトリ：" + root + " は、起動中の" + holderOf(fd) + "が使用しています"
                      : files::notWrittenText(path, errno);
        ::close(fd);
        return nullptr;
    }
    const bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, holderText().data(), holderText().size(), 0) ==
                                                      ssize_t(holderText().size());
    discard(named, DiscardReason::DegradesSafely);
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() { ::close(fd_); }

void TrackWorkChanges(Shell& shell, std::function<void()> firstChange)
{
    shell.gwsMain.onCommit([&shell, firstChange = std::move(firstChange)](const std::vector<std::string>& written) {
        if (!shell.gdbWork)
            return;
        std::error_code ec;
        const std::string work = std::filesystem::weakly_canonical(shell.gdbWork->path(), ec).string();
        if (std::find(written.begin(), written.end(), work) != written.end() && shell.state.openCase.WorkChanged() &&
            firstChange)
            firstChange();
    });
}

void StopTrackingWorkChanges(Shell& shell) { shell.gwsMain.onCommit({}); }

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
    if (const auto refusal = rootcheck::Check(root)) {
        endingBox(refusal->reason, refusal->hint);
        return Started::Ended;
    }
    // A second program on the root, from any user or machine, would fight the first over
    // its databases.
    std::string refusal;
    shell.instanceLock = InstanceLock::Acquire(root, refusal);
    if (!shell.instanceLock) {
        endingBox(refusal);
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
    // What a start sweeps, before anything lists cases: what a kill left of an action, each
    // layer's own (each database sweeps its own as it opens); each is guarded as every step.
    // First every record the next start finishes (nextstart.h); one that cannot be is named
    // with its cause, and tried again at the next start.
    nextstart::Root records{root, shell.folders.gstrSimulateDir, index, {}};
    for (const auto& [handle, path] : databases)
        records.databases.push_back(path);
    std::vector<std::function<void()>> sweeps;
    for (const nextstart::Finish finish : nextstart::Kinds())
        sweeps.push_back([&records, finish] {
            for (const std::string& text : finish(records))
                msg::box(text, msg::Exclamation, std::string("警告"));
        });
    sweeps.push_back([&] { workcopy::sweepLeftovers(apppaths::GetWorkMdbPath(root)); });
    // The riverbed inputs' working copy is opened only by the riverbed screens.
    sweeps.push_back([&] { jet::sweepLeftovers(shell.gclsApp->Path_Kasen()); });
    for (const auto& sweep : sweeps)
        if (!guarded(sweep))
            return Started::Ended;
    NeighbourForms& forms = shell.forms;
    const std::function<void()> steps[] = {
        [&] { mdlDb::ExecuteNamedQuery(index(), "Delete Grid1", "DELETE * FROM 計算区間テーブル"); },
        [&] { host.PlaceAndShowMainWindow(); },
        [&] { host.ShowIndexMap(); },
        [&] { host.SetBusy(true); },
        [&] { shell.state.openCase.Closed(); },
        [&] { shell.state.gintCurrentYear = StoreCurrentYear(); },
        [&] {
            const std::string simEnd = files::resolve(apppaths::GetSimEndPath(root));
            // Nothing reads the file: one that stays is only an old program's leftover.
            if (files::exists(simEnd))
                discard(files::remove(simEnd), DiscardReason::ReadByNoOne);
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
    // What was edited since the read, open or save goes with the program; a reach as read is
    // read again from the master.
    std::string going;
    for (const std::string& run : host.RunsGoing())
        going += run + "が実行中です。終了すると" + run + "は中止され、その結果は失われます。" + CrLf;
    const bool changed = shell.state.openCase.Edited();
    const std::string unsaved = changed ? std::string("保存されていない変更があります。") + CrLf : "";
    // With work unsaved or a run going, Return keeps it: いいえ is the default.
    if (mdlMsgBox::MsgQuestion(going + unsaved + "Valmoraを終了しますか ?",
                               msg::YesNo | (changed || !going.empty() ? msg::DefaultButton2 : 0)) !=
        msg::Yes)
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
        discard(mdlDb::DB_Compact(files::resolve(path)), DiscardReason::AlreadyReported);
    return true;
}

bool MayReplaceOpenCase(const OpenCase& open, const std::function<bool()>& save)
{
    // A reach or case as it was read, opened or saved comes again from the master or its files.
    if (!open.Edited())
        return true;
    const std::int16_t n = open.CurCaseNo();
    // A reach never saved has no number yet: 保存 opens the save screen, where it is typed.
    const std::string saveLines =
        n < 1 ? std::string("読み込んだ区間はケースとして保存されていません。保存しますか ?") + CrLf +
                    "はい: 保存の画面を開きます (読み込みはしません)。" + CrLf
              : "ケース番号" + std::to_string(n) + "に保存してから続けますか ?" + CrLf + "はい: 保存して続けます。" + CrLf;
    return mdlMsgBox::GoesOnAfterAsking(std::string("保存されていない変更があります。") + CrLf + saveLines +
                                            "いいえ: 変更を破棄して続けます。" + CrLf + "キャンセル: 何もしません。",
                                        save);
}

} // namespace fmdiMainRules
