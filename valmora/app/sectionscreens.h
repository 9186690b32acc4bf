#pragma once
// The section editors and the position search inside the main window: the open sections of
// both kinds, the editors' rules and forms, and what the position search's ＯＫ opens.
#include "valmora/interp/rules/checkview.h"
#include "valmora/positionsearch/rules/form7rules.h"
#include "valmora/interp/rules/naisotool.h"
#include "valmora/interp/rules/planviewer.h"
#include "valmora/sections/rules/sectioneditor.h"
#include "valmora/sections/rules/sectionvegetation.h"
#include "valmora/sections/rules/sectionviewer.h"

#include <QPointer>
#include "valmora/shell/rules/shell.h"

#include <functional>

class QWidget;
class WindowHost;
class FeatureScreens;
class Form10;

class SectionScreens : public PositionTargets {
    // First: the editors' databases are fetched through the shell.
    Shell& shell_;
    WindowHost& window_;
    // The position search's kinds of feature records open there.
    FeatureScreens& features_;
    // The editors' 内挿断面 button: the menu command that opens the interpolated-section tool.
    std::function<void()> naisoMake_;

public:
    SectionScreens(Shell& shell, WindowHost& window, FeatureScreens& features, std::function<void()> naisoMake);

    sections::SectionsState sections;
    sections::SectionEditor planned, present;
    sections::SectionViewer plannedViewer, presentViewer;
    Form7Rules form7;
    // The plan views (kinds 6 and 7 of the position search).
    PlanViewer plannedPlan, presentPlan;
    // KadoComm.HeiReDraw: re-reads the open plan views after a structure or vegetation edit.
    void HeiReDraw();
    // Another document replaced the work database (a case opened, a reach read): every open
    // window of a section shows that document's section at its place, or closes when it has
    // none there; unsaved edits and tools of the document before are dropped.
    void ShowNewDocument();
    // The vegetation change dialog of both editors, made when a pick first shows it.
    sections::VegetationChange vegetationChange;
    Form10* VegetationDialog() const;
    // The interpolated-section tool (screen 531), opened by the editors' 内挿断面 button.
    NaisoTool naiso;
    QWidget* MakeForm12();
    [[nodiscard]] bool OpenNaisoTool(const struct NaisoSource& source);
    // After a vegetation edit: the open tool re-read at its section; kept when it is gone.
    void NaisoReDraw();
    // The insertion check views (表示 → 計画断面挿入後確認 / 現況断面挿入後確認).
    checkview::CheckView plannedCheck, presentCheck;
    checkview::SelectSyokusei selectSyokusei;
    [[nodiscard]] bool ShowSelectSyokusei();

    // The forms of screens 525, 5261 and 5262, made when the switcher first shows them.
    QWidget* MakeForm7();
    QWidget* MakeEditor(sections::SectionKind kind);
    // The menu's position search for a display kind; false for a kind whose window is not built.
    [[nodiscard]] bool ShowPositionSearch(int kind);

    Outcome Open(int dispKind, const std::string& river, const std::string& distance) override;

private:
    sections::SectionDatabases databases();
    Outcome openEditor(sections::SectionKind kind, const std::string& river, const std::string& distance);
    Outcome openViewer(sections::SectionKind kind, const std::string& river, const std::string& distance);
    Outcome openPlan(PlanViewer& view, const std::string& river, const std::string& distance);
    // The viewer of each kind while it is open.
    QPointer<QWidget> viewers_[2];
    QPointer<QWidget> plans_[2];
    sections::VegetationChangeHost vegetationHost();
    void showVegetationDialog();
    QPointer<Form10> form10_;
    QPointer<QWidget> selectSyokusei_;
    QPointer<QWidget> checkViews_[2];
};
