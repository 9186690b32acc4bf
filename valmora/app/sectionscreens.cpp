/*
 * Opens, refreshes and closes the section editors, viewers, plan views, interpolated-section tool
 * and insertion check windows inside the main window. A search result enters through Open, which
 * picks a rules object by display kind, lets it read the section, and touches a window only once
 * the read has found something. shell_.state.OpenViewFlags is the shared record of what is open:
 * opening sets a bit, the close callbacks of viewers, plan views and the tool clear theirs, and
 * the redraw methods test it. Editors and viewers of both kinds share one SectionsState, so the
 * order of their reads matters, above all in ShowNewDocument.
 */
#include "valmora/app/sectionscreens.h"

#include "valmora/interp/forms/checkviewforms.h"
#include "valmora/app/commands.h"
#include "valmora/app/featurescreens.h"
#include "valmora/interp/forms/form12.h"
#include "valmora/app/windowhost.h"
#include "valmora/positionsearch/forms/form7.h"
#include "valmora/calc/controller/kadocomm.h"
#include "shared/common/messages.h"
#include "shared/common/twips.h"
#include "shared/widgets/ownedwindow.h"
#include "valmora/interp/forms/planviewform.h"
#include "valmora/sections/forms/sectioneditorform.h"
#include "valmora/sections/forms/sectionvegetationform.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QApplication>

using sections::SectionKind;

// Members are built in the order the header declares them, so shell_ is set before databases()
// reads it, and sections exists before the editors and viewers that share it. The lambdas capture
// the shell by reference and dereference its database pointers only when called, so the databases
// need not be open yet, but the shell must outlive this object.
SectionScreens::SectionScreens(Shell& shell, WindowHost& window, FeatureScreens& features, std::function<void()> naisoMake)
    : shell_(shell), window_(window), features_(features), naisoMake_(std::move(naisoMake)), planned(SectionKind::Planned, sections, shell.state, databases()),
      present(SectionKind::Present, sections, shell.state, databases()),
      plannedViewer(SectionKind::Planned, sections, [&shell]() -> jet::Database& { return *shell.gdbWork; }),
      presentViewer(SectionKind::Present, sections, [&shell]() -> jet::Database& { return *shell.gdbWork; }),
      form7(shell.state, [&shell]() -> jet::Database& { return *shell.gdbWork; },
            [&shell]() -> jet::Database& { return *shell.dbIndex; }),
      plannedPlan(SectionKind::Planned, [&shell]() -> jet::Database& { return *shell.gdbWork; }),
      presentPlan(SectionKind::Present, [&shell]() -> jet::Database& { return *shell.gdbWork; }),
      vegetationChange(sections, shell.state, vegetationHost()),
      naiso({[&shell]() -> jet::Database& { return *shell.gdbWork; }, [&shell]() -> jet::Database& { return *shell.dbResult; }},
            [&shell] { return shell.GetDanmenKind(); }),
      plannedCheck(SectionKind::Planned, {[&shell]() -> jet::Database& { return *shell.gdbWork; }, [&shell]() -> jet::Database& { return *shell.dbResult; }}),
      presentCheck(SectionKind::Present, {[&shell]() -> jet::Database& { return *shell.gdbWork; }, [&shell]() -> jet::Database& { return *shell.dbResult; }}),
      selectSyokusei({[&shell]() -> jet::Database& { return *shell.gdbWork; }, [&shell]() -> jet::Database& { return *shell.dbResult; }},
                     [&shell]() -> jet::Database& { return *shell.dbIndex; }, [&shell] { return shell.GetDanmenKind(); },
                     [&shell] { return int(shell.state.DanmenInsertMode); })
{
}

sections::SectionDatabases SectionScreens::databases()
{
    // Fetched at each use: a case save or open reopens the work database.
    Shell* shell = &shell_;
    // The lambdas hold the shell's address, not this object's, and return references. A caller
    // that keeps such a reference across a reopen of the database would hold a stale one.
    return {[shell]() -> jet::Workspace& { return shell->gwsMain; }, [shell]() -> jet::Database& { return *shell->gdbWork; },
            [shell]() -> jet::Database& { return *shell->dbResult; }};
}

// This object is passed as the form's target, so a place chosen in the search comes back through
// Open.
QWidget* SectionScreens::MakeForm7() { return new Form7(form7, *this); }

QWidget* SectionScreens::MakeEditor(SectionKind kind)
{
    // The callbacks are positional and must keep the order of SectionEditorHost's fields. They
    // read form10_ and the database when they run, so an editor can be made before the vegetation
    // dialog exists.
    SectionEditorHost host{[this] {
                               shell_.SetMenuState();
                               window_.RefreshMenus();
                           },
                           [this] { naisoMake_(); },
                           [this]() -> jet::Database& { return *shell_.dbIndex; },
                           [this] { showVegetationDialog(); },
                           [this] {
                               // Only takes the dialog out of sight; the next callback ends it
                               // through reject() instead, and only if it is showing.
                               if (form10_)
                                   form10_->hide();
                           },
                           [this] {
                               if (form10_ && form10_->isVisible())
                                   form10_->reject();
                           }};
    return new SectionEditorForm(kind == SectionKind::Planned ? planned : present, std::move(host));
}

bool SectionScreens::ShowPositionSearch(int kind)
{
    // Refused before any screen changes, so the caller gets false with the main window as it was.
    if (kind == 4 || kind == 5)
        return false;
    // The screen is shown first so that Screen(525) has a form to return; Fm7_Disp then sets it up
    // for the wanted kind.
    window_.ShowScreen(525);
    if (auto* form = dynamic_cast<Form7*>(window_.Screen(525)))
        form->Fm7_Disp(kind);
    return true;
}

PositionTargets::Outcome SectionScreens::Open(int dispKind, const std::string& river, const std::string& distance)
{
    // Kinds 0 and 1 go to the editors, 6 and 7 to the plan views, 8 and 9 to the viewers, with
    // planned before present in each pair. Kinds 2, 3, 10 and 11 are passed on to features_, and
    // any other number, such as 4, gives NotAvailable.
    switch (dispKind) {
    case 0:
        return openEditor(SectionKind::Planned, river, distance);
    case 1:
        return openEditor(SectionKind::Present, river, distance);
    case 6:
        return openPlan(plannedPlan, river, distance);
    case 7:
        return openPlan(presentPlan, river, distance);
    case 8:
        return openViewer(SectionKind::Planned, river, distance);
    case 9:
        return openViewer(SectionKind::Present, river, distance);
    case 2:
    case 3:
    case 10:
    case 11:
        return features_.Open(dispKind, river, distance);
    default:
        return Outcome::NotAvailable;
    }
}

// Reads the section into the kind's editor, then fills and shows its screen. Both early exits come
// before the flags and screens are touched and restore the override cursor, so a failed or empty
// search leaves the open windows' state alone.
PositionTargets::Outcome SectionScreens::openEditor(SectionKind kind, const std::string& river, const std::string& distance)
{
    sections::SectionEditor& editor = kind == SectionKind::Planned ? planned : present;
    if (!mdlMsgBox::Trapped("Fm7 Cmd1", msg::programTitle(), [&] {
        editor.Read(river, distance, sections::ReadFlag::Fresh);
    }, [] { QApplication::restoreOverrideCursor(); }))
        return Outcome::Failed;
    // A recordId of -1 after a read that did not fail means there is no section at this place,
    // which is reported apart from Failed.
    if (editor.Section().recordId == -1) {
        QApplication::restoreOverrideCursor();
        return Outcome::NotFound;
    }
    editor.Section().river = river;
    editor.Section().distanceText = distance;
    const sections::KindInfo& info = sections::Info(kind);
    // The form is loaded and filled before ShowScreen, so it does not appear with the section
    // shown earlier.
    if (auto* form = dynamic_cast<SectionEditorForm*>(window_.LoadScreen(info.screenCode)))
        form->Disp();
    // Set before SetMenuState below, so that the menus are worked out with this editor counted as
    // open.
    shell_.state.OpenViewFlags |= info.editorBit;
    window_.ShowScreen(info.screenCode);
    // The editor just opened takes the picture's clicks (植生, 河床上昇, 河床掘削, 粗度係数).
    editor.ActivateEditor();
    shell_.SetMenuState();
    window_.RefreshMenus();
    return Outcome::Opened;
}

// Reads first, then makes the kind's viewer window or reuses the one still open. While the viewer
// is open the editor of the same kind is disabled, and the close callback enables it again.
PositionTargets::Outcome SectionScreens::openViewer(SectionKind kind, const std::string& river, const std::string& distance)
{
    const bool isPlanned = kind == SectionKind::Planned;
    sections::SectionViewer& viewer = isPlanned ? plannedViewer : presentViewer;
    if (!mdlMsgBox::Trapped(isPlanned ? "Fm37_Read" : "Fm38_Read", msg::programTitle(), [&] {
        viewer.Read(river, distance);
    }, [] { QApplication::restoreOverrideCursor(); }))
        return Outcome::Failed;
    if (viewer.Section().recordId == -1) {
        QApplication::restoreOverrideCursor();
        return Outcome::NotFound;
    }
    viewer.Section().river = river;
    viewer.Section().distanceText = distance;
    // One bit per kind, so closing one viewer leaves the other's mark: 0x300000 with 0x100000
    // cleared is 0x200000.
    const std::int32_t bit = isPlanned ? 0x100000 : 0x200000;
    const std::int32_t editorCode = sections::Info(kind).screenCode;
    // QPointer becomes null by itself when the widget is destroyed, so a closed and deleted viewer
    // is built anew instead of being reached through a dangling pointer.
    QPointer<QWidget>& open = viewers_[isPlanned ? 0 : 1];
    if (!open) {
        // The callback captures the bit and screen code by value, as it runs long after this
        // method has returned. It looks the editor up at that moment, since one may have been made
        // or unloaded in between.
        auto* form = new SectionViewerForm(viewer, [this, bit, editorCode] {
            shell_.state.OpenViewFlags &= ~bit;
            if (QWidget* editor = window_.Screen(editorCode))
                editor->setEnabled(true);
            shell_.SetMenuState();
            window_.RefreshMenus();
        });
        form->setObjectName(isPlanned ? "fdlgDanmenKeikakuDisplay" : "fdlgDanmenGenkyoDisplay");
        open = form;
        form->Disp();
        window_.ShowChild(form);
    } else {
        static_cast<SectionViewerForm*>(open.data())->Disp();
        // The parent is raised because ShowChild has placed the form inside another widget;
        // raising the form would only reorder it within that parent.
        open->parentWidget()->raise();
    }
    shell_.state.OpenViewFlags |= bit;
    shell_.SetMenuState();
    window_.RefreshMenus();
    // The editor's screen may never have been made, in which case there is nothing to disable.
    if (QWidget* editor = window_.Screen(editorCode))
        editor->setEnabled(false);
    // Reached only on success, so after Failed or NotFound the search screen stays for another
    // try.
    window_.unloadScreen(525);
    return Outcome::Opened;
}

// Follows the same path as openViewer, but the kind, the open bit and the place to read again all
// live in the PlanViewer, and no editor is disabled.
PositionTargets::Outcome SectionScreens::openPlan(PlanViewer& view, const std::string& river, const std::string& distance)
{
    if (!mdlMsgBox::Trapped(view.kind() == SectionKind::Planned ? "Fm9_Read" : "Fm30_Read", msg::programTitle(), [&] {
        view.Read(river, distance);
    }, [] { QApplication::restoreOverrideCursor(); }))
        return Outcome::Failed;
    if (!view.HasTarget()) {
        QApplication::restoreOverrideCursor();
        return Outcome::NotFound;
    }
    // Stored only after a target was found, so a later refresh reads the last place that had one,
    // not a search that came to nothing.
    view.refreshRiver = river;
    view.refreshKyori = distance;
    QPointer<QWidget>& open = plans_[view.kind() == SectionKind::Planned ? 0 : 1];
    const std::int32_t bit = view.OpenBit();
    if (!open) {
        auto* form = new PlanViewForm(view, [this, bit] {
            shell_.state.OpenViewFlags &= ~bit;
            shell_.SetMenuState();
            window_.RefreshMenus();
        });
        open = form;
        // The form must exist before Disp, and the drawing is done before the window is shown.
        view.Disp();
        window_.ShowChild(form);
    } else {
        view.Disp();
        open->parentWidget()->raise();
    }
    shell_.state.OpenViewFlags |= bit;
    shell_.SetMenuState();
    window_.RefreshMenus();
    window_.unloadScreen(525);
    return Outcome::Opened;
}

void SectionScreens::HeiReDraw()
{
    // The leading :: on the call picks the free function. Without it, name lookup would stop at
    // this member, which takes no arguments.
    mdlMsgBox::Trapped("HeiReDraw", msg::programTitle(), [&] {
        ::HeiReDraw(shell_.state.OpenViewFlags, plannedPlan, presentPlan);
    });
}

void SectionScreens::ShowNewDocument()
{
    // The feature records were of the reach before.
    features_.ReachReplaced();
    // The vegetation change dialog holds a patch of the document before.
    if (form10_ && form10_->isVisible()) {
        // Cancel comes before the loops below read again, so the pending change is dropped while
        // its own document's state is still in place.
        vegetationChange.Cancel();
        form10_->hide();
    }
    // For each kind the editor is renewed first and the viewer second, because both write the
    // shared sections state and the last read decides what it holds.
    for (SectionKind kind : {SectionKind::Planned, SectionKind::Present}) {
        auto* editor = dynamic_cast<SectionEditorForm*>(window_.Screen(sections::Info(kind).screenCode));
        if (editor)
            editor->ShowNewDocument();
        // The viewer reads last, as when it was opened: it owns its kind's open section.
        sections::SectionViewer& viewer = kind == SectionKind::Planned ? plannedViewer : presentViewer;
        QPointer<QWidget>& open = viewers_[kind == SectionKind::Planned ? 0 : 1];
        // With no viewer window open, the editor's own refresh stands as the last read for this
        // kind.
        if (!open)
            continue;
        // Stays false when the read fails as well as when it finds nothing, so either way the
        // viewer is closed and does not go on showing the old document.
        bool found = false;
        mdlMsgBox::Trapped(kind == SectionKind::Planned ? "Fm37_Read" : "Fm38_Read", msg::programTitle(), [&] {
            viewer.Read(viewer.panel.river, viewer.panel.distance);
            found = viewer.Section().recordId != -1;
        });
        if (found) {
            static_cast<SectionViewerForm*>(open.data())->Disp();
            continue;
        }
        open->close();
        // The viewer's empty read took the open section from the editor it gives back.
        if (editor)
            editor->ShowNewDocument();
    }
    for (PlanViewer* view : {&plannedPlan, &presentPlan}) {
        QPointer<QWidget>& open = plans_[view->kind() == SectionKind::Planned ? 0 : 1];
        // The bit is tested besides the pointer because the close callback clears the bit, while
        // the widget itself may live on for a time.
        if (!open || !(shell_.state.OpenViewFlags & view->OpenBit()))
            continue;
        bool found = false;
        mdlMsgBox::Trapped(view->kind() == SectionKind::Planned ? "Fm9_Read" : "Fm30_Read", msg::programTitle(), [&] {
            view->Read(view->refreshRiver, view->refreshKyori);
            found = view->HasTarget();
        });
        if (found)
            view->Disp();
        else
            static_cast<PlanViewForm*>(open.data())->Command2->click();
    }
    // The tool keeps its own river and distance, so it is read again at its last place and, if no
    // section is there, dismissed through its form's Command2 button.
    if (shell_.state.OpenViewFlags & OpenView::InterpolatedTool) {
        naiso.Fm12_Read(naiso.gstrNaiKasen, naiso.gstrNaiKyori);
        if (naiso.HasSection())
            naiso.Fm12_Disp();
        else if (auto* tool = dynamic_cast<Form12*>(window_.Screen(531)))
            tool->Command2->click();
    }
}

// Called while the constructor is still initialising members, so it only builds callbacks. They
// look up editors and views when they run, and do nothing for a kind whose editor screen is
// absent.
sections::VegetationChangeHost SectionScreens::vegetationHost()
{
    auto editor = [this](SectionKind kind) {
        return dynamic_cast<SectionEditorForm*>(window_.Screen(sections::Info(kind).screenCode));
    };
    sections::VegetationChangeHost host;
    host.Redraw = [editor](SectionKind kind, int highlighted) {
        if (SectionEditorForm* form = editor(kind)) {
            form->Disp();
            // Highlight follows Disp, so the mark is put on the picture just redrawn, and Refresh
            // comes last to bring both to the screen.
            form->Pointer().Highlight(highlighted);
            form->Pic1->Refresh();
        }
    };
    host.Unhighlight = [editor](SectionKind kind) {
        if (SectionEditorForm* form = editor(kind)) {
            form->Pointer().Unhighlight();
            form->Pic1->Refresh();
        }
    };
    // The change shows in the open plan views' and interpolated-section tool's memory until
    // the editor saves it.
    host.CopyToViews = [this](const sections::VegetationPatch& patch) {
        // The && order matters: the patch is copied only into a view whose bit is set, and a
        // negative result from CopyToPlanList skips the redraw.
        for (PlanViewer* view : {&plannedPlan, &presentPlan})
            if ((shell_.state.OpenViewFlags & view->OpenBit()) &&
                sections::CopyToPlanList(view->view.PlanVegetationList, patch) >= 0)
                view->Disp();
        if ((shell_.state.OpenViewFlags & OpenView::InterpolatedTool) && naiso.HasSection() &&
            sections::CopyToPlanList(naiso.view.PlanVegetationList, patch) >= 0)
            naiso.Fm12_Disp();
    };
    host.SetMenuState = [this] {
        shell_.SetMenuState();
        window_.RefreshMenus();
    };
    return host;
}

// Null until a pick first shows the dialog, so callers must check it.
Form10* SectionScreens::VegetationDialog() const { return form10_; }

void SectionScreens::showVegetationDialog()
{
    // Made once and then reused; the main window is passed in as its owner.
    if (!form10_)
        form10_ = new Form10(vegetationChange, window_.Window());
    form10_->Fm10_Disp();
    // Beside the patch picked, which stays in sight while its values are changed.
    SectionKind kind{};
    // Picked reports the kind through its argument, which is used only when a patch is returned.
    // With no patch, or no editor screen for it, the dialog is centred on the main window.
    const sections::VegetationPatch* patch = vegetationChange.Picked(kind);
    auto* editor = patch ? dynamic_cast<SectionEditorForm*>(window_.Screen(sections::Info(kind).screenCode)) : nullptr;
    if (!editor) {
        ownedwindow::ShowCentred(*form10_, *window_.Window());
        return;
    }
    // Bounding box of the outline in picture pixels. A default QRect is null, so the first point
    // replaces it, and each 1 by 1 rectangle makes its own pixel count: points at (10, 20) and
    // (30, 25) give a box at (10, 20), 21 wide and 6 high.
    QRect around;
    for (const auto& point : patch->outline)
        around |= QRect(QPoint(int(point.x / TwipsPerPixel), int(point.y / TwipsPerPixel)), QSize(1, 1));
    // Only the corner is mapped to screen coordinates, since moving the box does not alter its
    // size.
    ownedwindow::ShowBeside(*form10_, QRect(editor->Pic1->mapToGlobal(around.topLeft()), around.size()));
}

QWidget* SectionScreens::MakeForm12()
{
    // Closing hides the screen and does not unload it, so the form stays available; the cleared
    // bit is what makes NaisoReDraw and CopyToViews pass it over.
    auto* tool = new Form12(naiso, [this] {
        shell_.state.OpenViewFlags &= ~OpenView::InterpolatedTool;
        window_.hideScreen(531);
    });
    // The editors are windows of the same main window: no activation tells them to look again.
    tool->StoredRowsChanged = [this] {
        for (SectionKind kind : {SectionKind::Planned, SectionKind::Present})
            if (auto* editor = dynamic_cast<SectionEditorForm*>(window_.Screen(sections::Info(kind).screenCode)))
                editor->ShowStoredRow();
    };
    return tool;
}

// The place comes from the editor's panel, not from the source, so the editor of that kind must
// already show a section. True is returned whether or not the tool opened.
bool SectionScreens::OpenNaisoTool(const NaisoSource& source)
{
    // The editor's header labels: the river and the 距離標 of the section it shows.
    const sections::SectionEditor& editor = source.kind == SectionKind::Planned ? planned : present;
    // Loaded before Open so that the form exists when the tool takes its section; the bit and the
    // screen follow only if Open succeeds.
    window_.LoadScreen(531);
    if (naiso.Open({source.table, source.kind, source.caption}, editor.panel.river, editor.panel.distance)) {
        shell_.state.OpenViewFlags |= OpenView::InterpolatedTool;
        window_.ShowScreen(531);
    }
    return true;
}

void SectionScreens::NaisoReDraw()
{
    if (!(shell_.state.OpenViewFlags & OpenView::InterpolatedTool))
        return;
    // Reads at the place the tool remembers. Without a section there it only skips the redraw,
    // whereas ShowNewDocument dismisses the tool.
    naiso.Fm12_Read(naiso.gstrNaiKasen, naiso.gstrNaiKyori);
    if (naiso.HasSection())
        naiso.Fm12_Disp();
}

// The three databases must be open because the callbacks given to selectSyokusei and the check
// views dereference them unchecked. Form_Load runs only when the window is made, and its argument
// is true only if gclsKadoComm exists and has an empty current case number.
bool SectionScreens::ShowSelectSyokusei()
{
    if (!shell_.gdbWork || !shell_.dbResult || !shell_.dbIndex)
        return false;
    if (selectSyokusei_) {
        static_cast<frmSelectSyokusei*>(selectSyokusei_.data())->Reappear();
        return true;
    }
    // A saved case brings its own insertions: the ranges and work tables are rebuilt from it.
    selectSyokusei.Form_Load(shell_.gclsKadoComm && shell_.gclsKadoComm->Valid_CurCaseNo().empty());
    // The callback runs when the selection window asks for a check view; there is one slot per
    // kind, so both can be open together but neither twice.
    auto* form = new frmSelectSyokusei(selectSyokusei, plannedCheck, presentCheck, [this](checkview::CheckView& view) {
        QPointer<QWidget>& open = checkViews_[view.kind() == SectionKind::Planned ? 0 : 1];
        if (!open) {
            // The check view's callback brings the selection window back, and tests the pointer
            // first because that window may have been destroyed meanwhile.
            auto* shown = new SyokuHeimenForm(view, [this] {
                if (selectSyokusei_)
                    static_cast<frmSelectSyokusei*>(selectSyokusei_.data())->Reappear();
            });
            open = shown;
            shown->Disp();
            window_.ShowChild(shown);
        } else {
            // An existing view is redrawn first, then its parent is shown, in case it was hidden,
            // and raised above the other windows.
            static_cast<SyokuHeimenForm*>(open.data())->Disp();
            open->parentWidget()->show();
            open->parentWidget()->raise();
        }
    });
    // Stored before the window is shown, so the check views' callback and the next call of this
    // method find it.
    selectSyokusei_ = form;
    window_.ShowChild(form);
    return true;
}
