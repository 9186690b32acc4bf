/*
 * Opens the position search and the planned and present section editors inside the main window.
 * Form7 is given this object as its target, and Open reads the chosen section into the editor of
 * its kind, fills the form, sets that editor's bit in OpenViewFlags and shows it. The editors and
 * the search rules are held here and reach their databases through the shell.
 */
#include "sectionscreens.h"

#include "fmdiMain.h"
#include "form7.h"
#include "messages.h"
#include "sectioneditorform.h"

#include <QApplication>

using sections::SectionKind;

// databases() reads shell_, so shell_ must be declared ahead of planned and present in the class:
// members are initialised in declaration order, whatever the order of this list.
SectionScreens::SectionScreens(Shell& shell, fmdiMain& window)
    : shell_(shell), window_(window), planned(SectionKind::Planned, sections, shell.state, databases()),
      present(SectionKind::Present, sections, shell.state, databases()),
      form7(shell.state, [&shell]() -> jet::Database& { return *shell.gdbWork; },
            [&shell]() -> jet::Database& { return *shell.dbIndex; })
{
}

sections::SectionDatabases SectionScreens::databases()
{
    // Fetched at each use: a case save or open reopens the work database.
    Shell* shell = &shell_;
    return {[shell]() -> jet::Workspace& { return shell->gwsMain; }, [shell]() -> jet::Database& { return *shell->gdbWork; },
            [shell]() -> jet::Database& { return *shell->dbResult; }};
}

QWidget* SectionScreens::MakeForm7() { return new Form7(form7, *this); }

QWidget* SectionScreens::MakeEditor(SectionKind kind)
{
    SectionEditorHost host{[this] {
                               shell_.SetMenuState();
                               window_.RefreshMenus();
                           },
                           [this] { window_.Commands().menuNaiso_Make(); }};
    return new SectionEditorForm(kind == SectionKind::Planned ? planned : present, std::move(host));
}

bool SectionScreens::ShowPositionSearch(int kind)
{
    if (kind != 0 && kind != 1)
        return false;
    window_.ShowScreen(525);
    if (auto* form = dynamic_cast<Form7*>(window_.Screen(525)))
        form->Fm7_Disp(kind);
    return true;
}

PositionTargets::Outcome SectionScreens::Open(int dispKind, const std::string& river, const std::string& distance)
{
    if (dispKind != 0 && dispKind != 1)
        return Outcome::NotAvailable;
    const SectionKind kind = dispKind == 0 ? SectionKind::Planned : SectionKind::Present;
    sections::SectionEditor& editor = kind == SectionKind::Planned ? planned : present;
    try {
        // An exception here ends in an error box and Failed, before a form is loaded or a flag
        // set.
        editor.Read(river, distance, sections::ReadFlag::Fresh);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        mdlMsgBox::RunErrorBox("Fm7 Cmd1", msg::programTitle());
        return Outcome::Failed;
    }
    if (editor.Section().recordId == -1) {
        QApplication::restoreOverrideCursor();
        return Outcome::NotFound;
    }
    // Stored ahead of LoadScreen and Disp, so the section already carries the searched river and
    // distance when the form is filled.
    editor.Section().river = river;
    editor.Section().distanceText = distance;
    const sections::KindInfo& info = sections::Info(kind);
    if (auto* form = dynamic_cast<SectionEditorForm*>(window_.LoadScreen(info.screenCode)))
        form->Disp();
    shell_.state.OpenViewFlags |= info.editorBit;
    window_.ShowScreen(info.screenCode);
    shell_.SetMenuState();
    window_.RefreshMenus();
    return Outcome::Opened;
}
