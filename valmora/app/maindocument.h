#pragma once
// The open document as the main window drives it: the calculation controller made over the
// shell, and the reach read, the case save and the case open, which hand their results to
// the controller.
#include "valmora/cases/forms/caseforms.h"
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/reach/rules/openmaster.h"
#include "valmora/shell/rules/shell.h"

#include <functional>
#include <memory>

class ConditionScreens;
class SectionScreens;
class WindowHost;

// The controller's part in a save and an open, on the shell's controller and main window.
class ShellCaseDocument : public DocumentCase {
public:
    ShellCaseDocument(Shell& shell, WindowHost& window, SectionScreens& sections);
    void CaseSave() override;
    void CaseOpen() override;
    void RedrawIndexMap() override;
    void SetMenuState() override;
    void SetBusy(bool busy) override;

private:
    Shell& shell_;
    WindowHost& window_;
    SectionScreens& sections_;
};

class MainDocument {
public:
    // `conditions`: the condition screens, whose changes not stored refuse a run.
    MainDocument(Shell& shell, WindowHost& window, SectionScreens& sections, ConditionScreens& conditions);
    ~MainDocument();

    // The controller together with its host on the shell: the two are released together.
    std::shared_ptr<clsKadoComm> MakeKadoComm(Shell& shell);
    // At start-up: the reach dialog's ranges emptied and its year the current year.
    void InitReadDialogs();
    // 読み込み from the master database: the reach dialog; after a read the index map, the
    // menu state and the controller's new document.
    void ReadMaster();
    // 読み込み of a saved case.
    void ReadCase();
    // The save form of its screen, over the save rules.
    QWidget* MakeSaveForm();
    // 保存: fills the save form and shows its screen.
    void SaveCase();
    // 保存 under the open case's number without the form, as a run asks for it; false when
    // nothing was saved.
    [[nodiscard]] bool SaveOpenCase();
    [[nodiscard]] bool PickCase(std::int16_t& caseNo);

private:
    // Before a read or an open replaces the work database: every form holding typed values
    // asks (typedwork::MayLeaveAll; the section editors their own question), then the open
    // case's edits through
    // fmdiMainRules::MayReplaceOpenCase. False when the action must not go on.
    [[nodiscard]] bool MayReplaceOpen();
    // 保存 of that question: the open case saved under its number; a reach never saved opens
    // the save screen for its number instead, and the action waits for another try (false).
    [[nodiscard]] bool SaveBeforeReplace();
    CaseDatabases Databases();
    Form6Rules& SaveRules();
    fdlgOpenBkupRules& OpenRules();

    Shell& shell_;
    WindowHost& window_;
    SectionScreens& sections_;
    ConditionScreens& conditions_;
    ShellCaseDocument doc_;
    // What the reach dialog keeps from one showing to the next.
    struct ReachChoices {
        std::string yearText;
        int year = 0;
        std::optional<SectionKind> kindOption;
    } reach_;
    std::unique_ptr<WorkCaseWriters> writers_;
    std::unique_ptr<Form6Rules> saveRules_;
    std::unique_ptr<fdlgOpenBkupRules> openRules_;
    fdlgOpenBkup* openDialog_ = nullptr;
};
