#pragma once
// The main program's shared state for the whole run: data root and folders, the open
// databases, the shell's flags, the menus, and the fixed choices of the forms that the
// start-up prepares. One instance, owned by main().
#include "shared/common/apppaths.h"
#include "shared/store/dbaccess.h"
#include "platform/jet/jet.h"
#include "valmora/shell/rules/menus.h"
#include "valmora/shell/rules/neighbours.h"
#include "shared/common/profile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class clsKadoComm;

// One Valmora per data root, from any user or machine: an exclusive lock on a file inside the
// root, held for the run and freed by the system when the program ends. The file names its
// holder (user, host, process), so that the next start can say who has the root.
class InstanceLock {
public:
    // Null when the root's lock cannot be had; `refusal` then says why: who holds it, or
    // why the file cannot be made.
    static std::unique_ptr<InstanceLock> Acquire(const std::string& root, std::string& refusal);
    // <root>/.valmora-lock.
    static std::string PathFor(const std::string& root);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    static constexpr const char* kFileName = ".valmora-lock";
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

struct Shell {
    apppaths::Folders folders;
    std::unique_ptr<clsApp> gclsApp;
    clsView gclsView;
    ShellState state;
    MenuItems menus;
    SectionEditorButtons editorButtons;
    NeighbourForms forms;

    // The default workspace: the four databases are opened through it, so that its
    // transactions span them.
    jet::Workspace gwsMain;
    std::unique_ptr<InstanceLock> instanceLock;
    std::shared_ptr<jet::Database> gdbMaster, gdbWork, dbIndex, dbResult;
    // The calculation controller, which holds the open document; last, so that it goes
    // before the menus and databases it works on.
    std::shared_ptr<clsKadoComm> gclsKadoComm;

    const std::string& gstrRootDir() const { return folders.gstrRootDir; }
    std::optional<SectionKind> GetDanmenKind() const { return state.DanmenKind(); }
    void SetMenuState() { menustate::SetMenuState(state, GetDanmenKind(), menus, editorButtons); }
};

// Marks the open reach or case changed at every commit that writes the work database, through
// any connection of the shell's workspace, whichever screen or tool made it; `firstChange` is
// called when it turns changed (the caption's sign). Stopped before whatever `firstChange`
// reaches goes.
void TrackWorkChanges(Shell& shell, std::function<void()> firstChange);
void StopTrackingWorkChanges(Shell& shell);

// What start-up and quit ask of the windows.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual void PlaceAndShowMainWindow() = 0;
    virtual void ShowIndexMap() = 0; // sized to the main window's client area
    virtual void DisableIndexMap() = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual void UnloadAllForms() = 0;
    // The calculation controller over the main window; its making switches the menu groups
    // off. Without a window there is no controller, only that menu state.
    virtual std::shared_ptr<clsKadoComm> MakeKadoComm(Shell& shell)
    {
        clsKadoCommMenus::Initialize(shell.menus);
        return nullptr;
    }
    // The fixed state of the reach and case dialogs, once the databases are open.
    virtual void InitReadDialogs() {}
    // The runs whose batches the program's consoles still run, by name ("河床変動計算"): the
    // program's end stops them.
    virtual std::vector<std::string> RunsGoing() const { return {}; }
};

namespace inifile {
// The data root named by davidaz.ini ([DUZOZ] ROOT_DIR), else the built-in default.
std::string ReadIni();
} // namespace inifile

// The main program's start and end.
namespace mdlKadoMain {

enum class Started { Running, Ended };

// Start-up: data root, folders, the four databases, the windows, the flags and menus and
// the forms' fixed choices. Ended when the program must stop (no root, no master
// database, another program on the same root, a database file locked elsewhere).
Started Main(Shell& shell, StartupHost& host);

// The year of today's date.
std::int16_t StoreCurrentYear();

} // namespace mdlKadoMain

// The main window without widgets.
namespace fmdiMainRules {
// Asks "Valmoraを終了しますか ?", after a line naming each run still going that the end stops
// (`StartupHost::RunsGoing`) and a line saying so when the work database holds changes its
// case's files do not (`OpenCase::Edited`); on Yes ends the program's work (the open document and the
// controller released, forms unloaded, index and result databases closed and compacted)
// and returns true. Any other answer changes nothing.
bool ConfirmQuit(Shell& shell, StartupHost& host);
// Before an action replaces the open case or reach (another case opened, a reach read): true
// when nothing unsaved goes with it, or the engineer lets it go. With edits since the open
// reach was read or the case opened or saved (`OpenCase::Edited`), asks
// "保存されていない変更があります。" with 保存 (はい: `save`, true once saved and the action
// may go on; for a reach never saved it opens the save screen and the action stops), 破棄
// (いいえ) and キャンセル, the default.
[[nodiscard]] bool MayReplaceOpenCase(const OpenCase& open, const std::function<bool()>& save);
} // namespace fmdiMainRules
