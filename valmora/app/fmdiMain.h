#pragma once
// The main window: the multiple-document frame with the menu bar, the index map and the
// tree menu. Its commands and rules live in MainCommands and the rule classes beside it.
#include "valmora/app/commands.h"
#include "valmora/app/windowhost.h"
#include "valmora/shell/rules/formrules.h"
#include "valmora/shell/rules/indexmap.h"
#include "platform/process/process.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class FormBkupDb;
class FormBkupDbRules;
class FormBkupSelFutou;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTreeWidget;
class QTreeWidgetItem;
class MainDocument;
class SectionScreens;
class FeatureScreens;
class ShisuiScreens;
class fdlgOpenSelect;
class frmPitch;
namespace lzh {
class Archiver;
}
namespace surface {
class SurfaceWidget;
}

// The index map: a picture filling the main window's client area.
class Form3 : public QWidget {
public:
    Form3(QWidget* parent, Shell& shell);
    surface::SurfaceWidget* Pic1;
    // Sizes the form and its picture to the main window's client area.
    void SetSize(const QSize& client);
    // The client area's new size: the map is sized to it and, once a reach or case has
    // given it extents, fitted again and redrawn, so that the whole map stays in view.
    void FollowClientArea(const QSize& client);
    // Extents of the planned sections' piles (after a reach or case was opened); false after
    // the box of a work database that cannot be read, when there is nothing to redraw.
    [[nodiscard]] bool GetIdxMax();
    // Redraws the rivers of the calculation range.
    void DrawIdx();
    const surface::DisplayList& Drawing() const;

private:
    Shell& shell_;
    IndexMapTransform transform_;
    bool fitted_ = false; // extents were asked for
};

// "補助メニュー": the tree of the main window's menus.
class frmTvwMenu : public QWidget {
public:
    frmTvwMenu(QWidget* parent, const MenuItems& items, std::function<void(const std::string&)> run);
    QTreeWidget* tvwMenu;
    QTreeWidgetItem* Node(const std::string& key) const;
    // As a double click on the node does.
    void DoubleClick(const std::string& key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const MenuItems& items_;
    std::function<void(const std::string&)> run_;
    std::map<std::string, QTreeWidgetItem*> nodes_;
    class QPushButton* cmdQuit;
};

// The main window: menus, tree menu, index map and the screens it opens.
class fmdiMain : public QMainWindow, public CommandHost, public WindowHost {
public:
    explicit fmdiMain(Shell& shell);
    ~fmdiMain() override;

    // WindowHost, and the switcher's part of CommandHost
    void RegisterScreen(std::int32_t code, std::function<QWidget*()> make) override;
    void ShowScreen(std::int32_t code) override { screens::ShowScreen(shell_.state.CurScreenCode, code, *this); }
    QWidget* Screen(std::int32_t code) const override;
    QWidget* LoadScreen(std::int32_t code) override;
    // The codes of every screen registered, in order.
    std::vector<std::int32_t> ScreenCodes() const;
    void ShowChild(QWidget* form) override;
    void ShowChildOnTop(QWidget* form) override;
    void hideScreen(std::int32_t code) override;
    void unloadScreen(std::int32_t code) override;
    void showScreen(std::int32_t code) override;

    QAction* Item(const std::string& id) const;
    void CaptionSet(bool master, const CaptionFacts& facts) override
    {
        caption_ = CaptionText(master, facts);
        ShowCaption();
    }
    // The caption, followed by " *" while the work database holds changes that its case's
    // files do not (a reach never saved, a change since the save or open). Qt's own modified
    // mark would follow the active MDI screen instead.
    void ShowCaption() override
    {
        if (!caption_.empty())
            setWindowTitle(QString::fromStdString(caption_ + (shell_.state.openCase.Changed() ? " *" : "")));
    }
    // Runs a menu item's command as a click does, then shows the new menu state.
    void RunCommand(const std::string& id);
    void RefreshMenus() override;
    void RedrawIndexMap() override;
    void RunsChanged() override;

    MainCommands& Commands() { return commands_; }
    // The case archive screen once it was opened, else null.
    FormBkupDb* Archives() const;
    // The flow result case picker once it was opened, else null.
    FormBkupSelFutou* FutouPlotPicker() const;
    QMdiArea* mdiArea() const { return mdi_; }
    Form3* IndexMap() const { return form3_; }
    frmTvwMenu* TreeMenu() const { return treeMenu_; }

    // CommandHost
    void PlaceAndShowMainWindow() override;
    void ShowIndexMap() override;
    void DisableIndexMap() override;
    void SetBusy(bool busy) override;
    void UnloadAllForms() override;
    bool IsVisible(const std::string& form) override;
    void HardCopy() override;
    int OpenSelect() override;
    void ShowTreeMenu() override;
    void ShowPitch() override;
    void ShowAbout() override;
    void EndProgram() override;
    QWidget* Window() override { return this; }
    void ReadMaster() override;
    void ReadCase() override;
    void SaveCase() override;
    [[nodiscard]] bool PickCase(std::int16_t& caseNo) override;
    void ShowArchives() override;
    void ShowFutouPlotPicker(FutouPlot kind) override;
    void DrawingSplash(int ms) override;
    [[nodiscard]] bool ShowPositionSearch(int kind) override;
    [[nodiscard]] bool ShowShisuiList() override;
    void ShowStructureSelector(bool edit) override;
    void ShowFeatureList(int listKind) override;
    void SetLevelEditMode(bool edit) override;
    [[nodiscard]] bool OpenNaisoTool(const NaisoSource& source) override;
    [[nodiscard]] bool ShowSelectSyokusei() override;
    SectionScreens& Sections() { return *sections_; }
    FeatureScreens& Features() { return *features_; }
    // The expansion and contraction point list and its view once the menu opened them.
    ShisuiScreens* Shisui() const { return shisui_.get(); }
    std::shared_ptr<clsKadoComm> MakeKadoComm(Shell& shell) override;
    void InitReadDialogs() override;
    std::vector<std::string> RunsGoing() const override;

    // The screen inside the client area that has the keyboard (the index map is none), or null.
    QMdiSubWindow* ScreenWithKeyboard() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Stacks the screens as they stand now: the one with the keyboard in front, the rest by
    // their layers, the index map behind.
    void Restack();
    // The layer a screen of the client area stacks in while it does not have the keyboard.
    screens::Layer layerOf(const QMdiSubWindow* frame) const;
    // Sizes the frame to its form, within the client area, and centres it in the main window.
    void placeCentred(QMdiSubWindow* frame);
    // Shows the screen in front with the keyboard.
    void bringForward(QMdiSubWindow* frame);

    // A form as an MDI child whose frame hides with it, so that a form that hides itself
    // leaves no empty frame behind.
    QMdiSubWindow* addChild(QWidget* form, Qt::WindowFlags flags = {});

    Shell& shell_;
    std::string caption_;
    MainCommands commands_;
    QMdiArea* mdi_;
    // 終了 unloads the map with the other screens.
    QPointer<Form3> form3_;
    QPointer<QMdiSubWindow> form3Window_;
    frmTvwMenu* treeMenu_ = nullptr;
    QMdiSubWindow* treeMenuWindow_ = nullptr;
    std::map<std::string, QAction*> actions_;
    std::map<std::int32_t, std::function<QWidget*()>> screenMakers_;
    std::map<std::int32_t, QMdiSubWindow*> screens_;
    bool quitting_ = false;
    // The dialogs kept from one showing to the next.
    fdlgOpenSelect* openSelect_ = nullptr;
    frmPitch* pitch_ = nullptr;
    std::unique_ptr<lzh::Archiver> archiver_;
    std::unique_ptr<FormBkupDbRules> archiveRules_;
    QPointer<QMdiSubWindow> archives_;
    // The small screens kept above editors, views and lists (not above the screen with the
    // keyboard, nor above a dialog).
    std::vector<QPointer<QMdiSubWindow>> keptOnTop_;
    std::unique_ptr<FormBkupSelFutouRules> plotPickerRules_;
    QPointer<QMdiSubWindow> plotPicker_;
    // Each part holds the ones before it.
    std::unique_ptr<FeatureScreens> features_;
    std::unique_ptr<SectionScreens> sections_;
    std::unique_ptr<MainDocument> document_;
    std::unique_ptr<ShisuiScreens> shisui_;
    process::ConsoleWindowStart previousConsole_;
    // Repaints the client area when another window hides; gone before the client area is.
    QObject* backgroundAfterClosed_ = nullptr;
};
