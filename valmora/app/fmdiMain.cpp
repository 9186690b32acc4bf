#include "valmora/app/fmdiMain.h"

#include "valmora/archive/forms/FormBkupDb.h"
#include "valmora/calc/forms/FormBkupSelFutou.h"
#include "valmora/app/consolewindow.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/app/featurescreens.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/widgets/forms.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/ownedwindow.h"
#include "shared/widgets/trappedslot.h"
#include "valmora/shell/forms/hardcopy.h"
#include "valmora/app/maindocument.h"
#include "valmora/app/sectionscreens.h"
#include "valmora/interp/forms/shisuiforms.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "shared/common/messages.h"
#include "valmora/shell/rules/treemenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Hides an MDI frame when the form inside it hides itself.
class FrameFollowsForm : public QObject {
public:
    FrameFollowsForm(QWidget* form, QMdiSubWindow* frame) : QObject(frame), frame_(frame) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::HideToParent && frame_->isVisible())
            frame_->hide();
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiSubWindow* frame_;
};

// The frame's own Close claims ctrl+F4 as well, and a key two shortcuts claim fires neither:
// ctrl+F4 is left to the main window, which closes the screen that has the keyboard.
void leaveCtrlF4ToTheWindow(QMdiSubWindow& frame)
{
    if (QMenu* menu = frame.systemMenu())
        for (QAction* action : menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)))
                action->setShortcuts(keys);
        }
}

// Esc that no control of a dialog inside the client area took closes it, as its close box does;
// Return presses its ＯＫ, as in a dialog of its own.
class DialogKeys : public QObject {
public:
    DialogKeys(QMdiSubWindow* frame, std::function<bool()> isDialog)
        : QObject(frame), frame_(frame), isDialog_(std::move(isDialog))
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape && isDialog_()) {
                frame_->close();
                return true;
            }
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && frame_->widget() && isDialog_())
                if (QAbstractButton* ok = keyboard::DefaultButton(*frame_->widget()); ok && ok->isEnabled()) {
                    ok->click();
                    return true;
                }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiSubWindow* frame_;
    std::function<bool()> isDialog_;
};

// Paints what the client area shows anew when another window of the program goes away: where
// the window manager does not expose the uncovered part again, the closed window's picture
// would stay on the background until something else redrew it. The client area's own update
// does not reach the index map and the screens over it, so each is updated.
class BackgroundAfterClosedWindows : public QObject {
public:
    BackgroundAfterClosedWindows(QWidget* main, QWidget* clientArea) : QObject(main), main_(main), clientArea_(clientArea)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            const auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window != main_ && main_->isVisible())
                for (QWidget* shown : clientArea_->findChildren<QWidget*>())
                    if (shown->isVisible())
                        shown->update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* main_;
    QWidget* clientArea_;
};

// Keeps the index map and its frame the size of the client area when the window is resized.
class MapFollowsClientArea : public QObject {
public:
    MapFollowsClientArea(QWidget* clientArea, Form3* map, QMdiSubWindow* frame) : QObject(frame), map_(map), frame_(frame)
    {
        clientArea->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const QSize client = static_cast<QResizeEvent*>(event)->size();
            frame_->setGeometry(0, 0, client.width(), client.height());
            map_->FollowClientArea(client);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Form3* map_;
    QMdiSubWindow* frame_;
};

} // namespace

Form3::Form3(QWidget* parent, Shell& shell) : QWidget(parent), shell_(shell)
{
    setObjectName("Form3");
    Pic1 = new surface::SurfaceWidget(this);
    Pic1->setObjectName("Pic1");
}

void Form3::SetSize(const QSize& client)
{
    resize(client);
    Pic1->setGeometry(0, 0, client.width(), client.height());
}

void Form3::FollowClientArea(const QSize& client)
{
    SetSize(client);
    if (fitted_ && GetIdxMax())
        DrawIdx();
}

bool Form3::GetIdxMax()
{
    fitted_ = true;
    return !shell_.gdbWork || IndexMap::GetIdxMax(*shell_.gdbWork, "計画河道断面テーブル", Pic1->width() * TwipsPerPixel,
                                                  Pic1->height() * TwipsPerPixel, transform_);
}

void Form3::DrawIdx()
{
    Pic1->List().Clear();
    if (shell_.dbIndex && shell_.gdbWork)
        Pic1->List() = IndexMap::DrawIdx(*shell_.dbIndex, *shell_.gdbWork, shell_.GetDanmenKind(),
                                         shell_.gclsView.KyoriPitch(), Pic1->width() * TwipsPerPixel,
                                         Pic1->height() * TwipsPerPixel, transform_);
    Pic1->Refresh();
}

const surface::DisplayList& Form3::Drawing() const { return Pic1->List(); }

frmTvwMenu::frmTvwMenu(QWidget* parent, const MenuItems& items, std::function<void(const std::string&)> run)
    : QWidget(parent), items_(items), run_(std::move(run))
{
    setObjectName("frmTvwMenu");
    setWindowTitle(QString::fromUtf8("補助メニュー"));
    tvwMenu = new QTreeWidget(this);
    tvwMenu->setHeaderHidden(true);
    tvwMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QIcon closedFolder = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon openFolder = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon card = style()->standardIcon(QStyle::SP_FileIcon);
    for (const auto& node : TreeMenuNodes()) {
        QTreeWidgetItem* item = node.parent.empty() ? new QTreeWidgetItem(tvwMenu)
                                                    : new QTreeWidgetItem(nodes_.at(node.parent));
        item->setText(0, QString::fromStdString(node.caption));
        item->setData(0, Qt::UserRole, QString::fromStdString(node.key));
        item->setIcon(0, node.folder ? closedFolder : card);
        nodes_[node.key] = item;
    }
    connect(tvwMenu, &QTreeWidget::itemExpanded, this, trappedslot::TrappedSlot("frmTvwMenu.tvwMenu_Expand", [this, openFolder](QTreeWidgetItem* item) {
        if (frmTvwMenuRules::MayExpand(item->data(0, Qt::UserRole).toString().toStdString(), items_))
            item->setIcon(0, openFolder);
        else
            item->setExpanded(false);
    }));
    connect(tvwMenu, &QTreeWidget::itemCollapsed, this,
            trappedslot::TrappedSlot("frmTvwMenu.tvwMenu_Collapse", [closedFolder](QTreeWidgetItem* item) { item->setIcon(0, closedFolder); }));
    connect(tvwMenu, &QTreeWidget::itemDoubleClicked, this, trappedslot::TrappedSlot("frmTvwMenu.tvwMenu_DblClick", [this](QTreeWidgetItem* item, int) {
        DoubleClick(item->data(0, Qt::UserRole).toString().toStdString());
    }));
    cmdQuit = new QPushButton(QString::fromUtf8("閉じる"), this);
    connect(cmdQuit, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmTvwMenu.cmdQuit_Click", [this] {
        // Hidden, not closed: the tree keeps its open folders for the next showing.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->hide();
        else
            hide();
    }));
    setFixedWidth(TwipsToPixels(4590));
    setMinimumHeight(TwipsToPixels(945));
    resize(TwipsToPixels(frmTvwMenuRules::LoadWidth), TwipsToPixels(6000));
}

QTreeWidgetItem* frmTvwMenu::Node(const std::string& key) const
{
    auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : it->second;
}

void frmTvwMenu::DoubleClick(const std::string& key) { frmTvwMenuRules::DoubleClick(key, items_, run_); }

void frmTvwMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const auto layout = frmTvwMenuRules::Resize(height() * TwipsPerPixel);
    tvwMenu->setGeometry(0, 0, TwipsToPixels(layout.treeWidth), TwipsToPixels(layout.treeHeight));
    cmdQuit->setGeometry(TwipsToPixels(layout.buttonLeft), TwipsToPixels(layout.buttonTop), TwipsToPixels(1695),
                         TwipsToPixels(375));
}

fmdiMain::fmdiMain(Shell& shell) : shell_(shell), commands_(shell, *this)
{
    setObjectName("fmdiMain");
    setWindowTitle("Valmora");
    mdi_ = new QMdiArea(this);
    mdi_->setBackground(QApplication::palette().brush(QPalette::Dark));
    setCentralWidget(mdi_);
    backgroundAfterClosed_ = new BackgroundAfterClosedWindows(this, mdi_->viewport());

    std::map<std::string, QMenu*> menus;
    for (const auto& node : MenuTree()) {
        if (node.separator) {
            menus.at(node.parent)->addSeparator();
            continue;
        }
        const bool isMenu = !MenuChildren(node.id).empty();
        const QString caption = QString::fromStdString(node.caption);
        QAction* action = nullptr;
        if (isMenu) {
            QMenu* menu = node.parent.empty() ? menuBar()->addMenu(caption) : menus.at(node.parent)->addMenu(caption);
            menus[node.id] = menu;
            action = menu->menuAction();
        } else {
            action = node.parent.empty() ? menuBar()->addAction(caption) : menus.at(node.parent)->addAction(caption);
            const std::string id = node.id;
            connect(action, &QAction::triggered, this, trappedslot::TrappedSlot("fmdiMain.mnuCommand_Click", [this, id] { RunCommand(id); }));
        }
        action->setObjectName(QString::fromStdString(node.id));
        actions_[node.id] = action;
    }
    features_ = std::make_unique<FeatureScreens>(shell_, *this);
    sections_ = std::make_unique<SectionScreens>(shell_, *this, *features_,
                                                 [this] { commands_.menuNaiso_Make(); });
    document_ = std::make_unique<MainDocument>(shell_, *this, *sections_, commands_.Conditions());
    RegisterScreen(512, [this] { return document_->MakeSaveForm(); });
    for (std::int32_t code : ConditionScreens::Codes)
        RegisterScreen(code, [this, code] { return commands_.Conditions().Make(code); });
    RegisterScreen(525, [this] { return sections_->MakeForm7(); });
    RegisterScreen(5261, [this] { return sections_->MakeEditor(sections::SectionKind::Planned); });
    RegisterScreen(5262, [this] { return sections_->MakeEditor(sections::SectionKind::Present); });
    RegisterScreen(531, [this] { return sections_->MakeForm12(); });
    // A vegetation or structure edit shows in the open plan views; a vegetation edit also in
    // the interpolated-section tool.
    features_->vegetation.SyoReDraw = [this] {
        sections_->HeiReDraw();
        sections_->NaisoReDraw();
    };
    for (const auto& structure : features_->structures)
        if (structure)
            structure->HeiReDraw = [this] { sections_->HeiReDraw(); };
    features_->Register();
    RefreshMenus();
    // alt+F4 is the main window's close (the quit question, or the dialog in use), as the window
    // manager's is where it leaves the key to the program; ctrl+F4 closes the screen that has
    // the keyboard.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this), &QShortcut::activated, this, trappedslot::TrappedSlot("fmdiMain.Form_KeyDown", [this] {
        if (QMdiSubWindow* screen = ScreenWithKeyboard())
            screen->close();
    }));
    // A closed screen hands the keyboard back to the one used before it, not to the oldest.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Queued: the activated frame raises itself only after the signal. A window of its own
    // taking the keyboard deactivates the screens; their stacking stays.
    connect(
        mdi_, &QMdiArea::subWindowActivated, this,
        trappedslot::TrappedSlot("fmdiMain.MDIForm_Activate", [this](QMdiSubWindow* sub) {
            if (sub)
                Restack();
        }),
        Qt::QueuedConnection);
    previousConsole_ = process::setConsoleWindow(
        [this](const process::Command& command, std::unique_ptr<process::PipedProgram> program, const std::string& error) {
            ConsoleWindow::Show(command, std::move(program), error, this, [this] { RunsChanged(); });
            RunsChanged();
        });
}

// The controller works through this window, and the screens' closing touches its members:
// both go first.
fmdiMain::~fmdiMain()
{
    process::setConsoleWindow(std::move(previousConsole_));
    shell_.gclsKadoComm.reset();
    // A tool window still open hides as the client area is taken apart, which must not be
    // repainted then.
    delete backgroundAfterClosed_;
    delete takeCentralWidget();
}

QAction* fmdiMain::Item(const std::string& id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void fmdiMain::RunCommand(const std::string& id)
{
    // An error that leaves a command (a キャンセル of a wait, say) ends the command, not the
    // program: the engineer's unsaved work stays.
    mdlMsgBox::Trapped("fmdiMain." + id.substr(0, id.find('(')) + "_Click", "エラー", [&] { commands_.Run(id); });
    RefreshMenus();
}

void fmdiMain::RefreshMenus()
{
    for (auto& [id, action] : actions_)
        action->setEnabled(shell_.menus.Enabled(id));
    // An open that brought the copied database up to date has said it holds the case again.
    ShowCaption();
}

void fmdiMain::RedrawIndexMap()
{
    if (form3_ && form3_->GetIdxMax())
        form3_->DrawIdx();
}

void fmdiMain::PlaceAndShowMainWindow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const ScreenRect place =
        MainWindowPlacement({available.x(), available.y(), available.width(), available.height()});
    ownedwindow::ShowFramedAt(*this, QRect(place.x, place.y, place.width, place.height));
}

void fmdiMain::ShowIndexMap()
{
    if (!form3_) {
        form3_ = new Form3(nullptr, shell_);
        form3Window_ = mdi_->addSubWindow(form3_, Qt::FramelessWindowHint);
        leaveCtrlF4ToTheWindow(*form3Window_);
        new MapFollowsClientArea(mdi_->viewport(), form3_, form3Window_);
    }
    const QSize client = mdi_->viewport()->size();
    form3_->SetSize(client);
    form3Window_->setGeometry(0, 0, client.width(), client.height());
    form3Window_->show();
    form3_->DrawIdx();
}

void fmdiMain::DisableIndexMap()
{
    // Its frame too: a click on the map must not raise it over the screens.
    if (form3Window_)
        form3Window_->setEnabled(false);
}

void fmdiMain::SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void fmdiMain::UnloadAllForms()
{
    // The quit frees the index database and the controller next, which the screens, the
    // windows of their own and the rules kept for them hold: what closes goes now, not at the
    // next turn of the event loop, and those rules with it. Only the tree menu is kept, hidden.
    for (ConsoleWindow* console : findChildren<ConsoleWindow*>("ConsoleWindow"))
        console->CloseForQuit();
    std::vector<QPointer<QWidget>> closing;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != this && widget->testAttribute(Qt::WA_DeleteOnClose))
            closing.emplace_back(widget);
    for (QMdiSubWindow* frame : mdi_->subWindowList())
        if (frame != treeMenuWindow_)
            closing.emplace_back(frame);
    mdi_->closeAllSubWindows();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != this)
            widget->close();
    for (const QPointer<QWidget>& widget : closing)
        if (widget && (!widget->isWindow() || !widget->isVisible()))
            delete widget.data();
    archiveRules_.reset();
    plotPickerRules_.reset();
}

bool fmdiMain::IsVisible(const std::string& form)
{
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QString::fromStdString(form))
            return sub->isVisible();
    return false;
}


void fmdiMain::HardCopy()
{
    discard(ScrCapture::Run(this, QString::fromStdString(shell_.gstrRootDir())), DiscardReason::AlreadyReported);
}

int fmdiMain::OpenSelect()
{
    if (!openSelect_)
        openSelect_ = new fdlgOpenSelect(this);
    // Kept from one showing to the next: Esc and the close box end it as ｷｬﾝｾﾙ does, not as
    // the last OK did.
    openSelect_->Ok = 0;
    openSelect_->exec();
    return openSelect_->Ok == -1 ? openSelect_->Selected : -1;
}

void fmdiMain::ShowTreeMenu()
{
    if (!treeMenu_) {
        treeMenu_ = new frmTvwMenu(nullptr, shell_.menus, [this](const std::string& id) { RunCommand(id); });
        treeMenuWindow_ =
            mdi_->addSubWindow(treeMenu_, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        treeMenuWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
        leaveCtrlF4ToTheWindow(*treeMenuWindow_);
        treeMenuWindow_->show();
        const int frame = treeMenuWindow_->height() - treeMenu_->height();
        treeMenuWindow_->resize(treeMenuWindow_->width(),
                                std::min(mdi_->viewport()->height(), TwipsToPixels(6000) + frame));
    }
    treeMenuWindow_->move(0, 0);
    treeMenuWindow_->show();
    treeMenuWindow_->raise();
}

void fmdiMain::ShowPitch()
{
    if (!pitch_)
        pitch_ = new frmPitch(this, shell_.gclsView, [this] {
            if (form3_)
                form3_->DrawIdx();
        });
    pitch_->exec();
}

void fmdiMain::ShowAbout()
{
    frmAbout about(this, "Valmora", QString::fromStdString(AboutVersionText(1, 0, 0)), windowIcon());
    about.exec();
}

void fmdiMain::EndProgram()
{
    quitting_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void fmdiMain::ReadMaster() { document_->ReadMaster(); }
void fmdiMain::ReadCase() { document_->ReadCase(); }
void fmdiMain::SaveCase() { document_->SaveCase(); }
bool fmdiMain::PickCase(std::int16_t& caseNo) { return document_->PickCase(caseNo); }
void fmdiMain::ShowArchives()
{
    if (!shell_.dbIndex)
        return;
    if (!archiveRules_) {
        archiver_ = std::make_unique<lzh::Archiver>();
        archiveRules_ = std::make_unique<FormBkupDbRules>(*shell_.dbIndex, shell_.gstrRootDir(), *archiver_, shell_.state);
    }
    // Kept loaded while open and refilled at each opening; made afresh after its frame was closed.
    if (!archives_) {
        auto* form = new FormBkupDb(*archiveRules_);
        form->setObjectName("FormBkupDb");
        archives_ = addChild(form);
        keptOnTop_.emplace_back(archives_);
    }
    auto* form = static_cast<FormBkupDb*>(archives_->widget());
    form->FormInit();
    form->show();
    bringForward(archives_);
}

void fmdiMain::ShowFutouPlotPicker(FutouPlot kind)
{
    if (!shell_.dbIndex || !shell_.gclsKadoComm)
        return;
    // One picker for the three plots; made afresh after its frame was closed.
    if (!plotPicker_) {
        plotPickerRules_ = std::make_unique<FormBkupSelFutouRules>(*shell_.gclsKadoComm, *shell_.dbIndex,
                                                                   shell_.gstrRootDir());
        auto* form = new FormBkupSelFutou(*plotPickerRules_);
        plotPicker_ = addChild(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    auto* form = static_cast<FormBkupSelFutou*>(plotPicker_->widget());
    form->Open(kind);
    bringForward(plotPicker_);
}

FormBkupSelFutou* fmdiMain::FutouPlotPicker() const
{
    return plotPicker_ ? static_cast<FormBkupSelFutou*>(plotPicker_->widget()) : nullptr;
}

void fmdiMain::DrawingSplash(int ms) { frmSplite_Zumen::Splite_Zumen(this, ms); }
bool fmdiMain::ShowPositionSearch(int kind) { return sections_->ShowPositionSearch(kind); }
void fmdiMain::ShowStructureSelector(bool edit) { features_->ShowStructureSelector(edit); }
void fmdiMain::ShowFeatureList(int listKind) { features_->ShowList(listKind); }
void fmdiMain::SetLevelEditMode(bool edit) { features_->SetLevelEditMode(edit); }

namespace {

// A form that customises its title bar (a fixed border without minimise and maximise
// buttons) gets a frame with that title bar; others the usual frame.
Qt::WindowFlags frameFlags(const QWidget& form)
{
    const Qt::WindowFlags own = form.windowFlags();
    return own.testFlag(Qt::CustomizeWindowHint) ? Qt::SubWindow | (own & ~Qt::WindowType_Mask) : Qt::WindowFlags();
}

} // namespace

bool fmdiMain::ShowShisuiList()
{
    if (!shell_.gdbWork || !shell_.dbIndex || !shell_.GetDanmenKind())
        return false;
    if (!shisui_)
        shisui_ = std::make_unique<ShisuiScreens>(
            shell_.gwsMain, [this]() -> jet::Database& { return *shell_.gdbWork; }, [this]() -> jet::Database& { return *shell_.dbIndex; },
            [this] { return shell_.GetDanmenKind(); },
            [this](QWidget* form) {
                // Hidden until the list or view shows.
                addChild(form, frameFlags(*form))->hide();
            });
    shisui_->SearchKyusyukuKyukaku();
    return true;
}

bool fmdiMain::OpenNaisoTool(const NaisoSource& source) { return sections_->OpenNaisoTool(source); }

bool fmdiMain::ShowSelectSyokusei() { return sections_->ShowSelectSyokusei(); }

std::vector<std::string> fmdiMain::RunsGoing() const
{
    std::vector<std::string> runs;
    for (const ConsoleWindow* console : findChildren<ConsoleWindow*>("ConsoleWindow"))
        if (const auto run = console->RunGoing())
            runs.push_back(runoutcome::RunName(*run));
    return runs;
}

void fmdiMain::RunsChanged()
{
    const auto refill = [](QWidget* form, QListWidget* list, const std::function<void()>& fill) {
        if (!form || !form->isVisible())
            return;
        const int row = list->currentRow();
        fill();
        if (row >= 0 && row < list->count())
            list->setCurrentRow(row);
    };
    if (FormBkupDb* archives = Archives())
        refill(archives, archives->List1, [archives] { archives->FormInit(); });
    if (FormBkupSelFutou* picker = FutouPlotPicker())
        refill(picker, picker->List1, [picker] { picker->FormInit(); });
    commands_.RunsChanged();
}

FormBkupDb* fmdiMain::Archives() const { return archives_ ? static_cast<FormBkupDb*>(archives_->widget()) : nullptr; }

QMdiSubWindow* fmdiMain::addChild(QWidget* form, Qt::WindowFlags flags)
{
    QMdiSubWindow* frame = mdi_->addSubWindow(form, flags);
    leaveCtrlF4ToTheWindow(*frame);
    new FrameFollowsForm(form, frame);
    new DialogKeys(frame, [this, frame] { return layerOf(frame) == screens::Layer::Dialog; });
    return frame;
}

std::shared_ptr<clsKadoComm> fmdiMain::MakeKadoComm(Shell& shell) { return document_->MakeKadoComm(shell); }
void fmdiMain::InitReadDialogs() { document_->InitReadDialogs(); }

QMdiSubWindow* fmdiMain::ScreenWithKeyboard() const
{
    if (!isActiveWindow())
        return nullptr;
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    return sub && sub != form3Window_ && sub->isVisible() ? sub : nullptr;
}

screens::Layer fmdiMain::layerOf(const QMdiSubWindow* frame) const
{
    if (frame == form3Window_)
        return screens::Layer::Map;
    if (std::find(keptOnTop_.begin(), keptOnTop_.end(), frame) != keptOnTop_.end())
        return screens::Layer::Kept;
    if (frame == plotPicker_ || (frame->widget() && keyboard::IsDialog(*frame->widget())))
        return screens::Layer::Dialog;
    for (const auto& [code, screen] : screens_)
        if (screen == frame)
            return WhenReplaced(code) == Replaced::LeftOpen ? screens::Layer::Ordinary : screens::Layer::Dialog;
    return screens::Layer::Ordinary;
}

void fmdiMain::Restack()
{
    std::erase_if(keptOnTop_, [](const QPointer<QMdiSubWindow>& kept) { return kept.isNull(); });
    const QList<QMdiSubWindow*> frames = mdi_->subWindowList(QMdiArea::StackingOrder);
    std::vector<screens::Layer> layers;
    for (const QMdiSubWindow* frame : frames)
        layers.push_back(layerOf(frame));
    const auto order = screens::StackingOrder(layers, frames.indexOf(mdi_->activeSubWindow()));
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] != i) {
            for (std::size_t at : order)
                frames[qsizetype(at)]->raise();
            return;
        }
}

void fmdiMain::placeCentred(QMdiSubWindow* frame)
{
    frame->adjustSize();
    // No larger than the client area: a form that cannot shrink scrolls what does not fit.
    frame->resize(frame->size().boundedTo(mdi_->viewport()->size()));
    const auto place = screens::CenterInMdi(height() * TwipsPerPixel, width() * TwipsPerPixel,
                                             frame->height() * TwipsPerPixel, frame->width() * TwipsPerPixel);
    frame->move(TwipsToPixels(place.left), TwipsToPixels(place.top));
}

void fmdiMain::bringForward(QMdiSubWindow* frame)
{
    frame->show();
    frame->raise();
    mdi_->setActiveSubWindow(frame);
    // Shown again while it was the active screen, it has not taken the keys back by itself.
    if (frame->widget())
        keyboard::GiveKeysWithin(*frame->widget());
}

void fmdiMain::closeEvent(QCloseEvent* event)
{
    // A dialog in use is the window alt+F4 (the window manager's or the program's) closes, as
    // its own close box does, never the program behind it.
    if (QMdiSubWindow* screen = ScreenWithKeyboard(); !quitting_ && screen && layerOf(screen) == screens::Layer::Dialog) {
        event->ignore();
        screen->close();
        return;
    }
    bool quits = quitting_;
    // A question that failed keeps the program running.
    if (!quits)
        mdlMsgBox::Trapped("fmdiMain.MDIForm_QueryUnload", "エラー", [&] { quits = commands_.ConfirmQuit(); });
    event->setAccepted(quits);
}

void fmdiMain::RegisterScreen(std::int32_t code, std::function<QWidget*()> make) { screenMakers_[code] = std::move(make); }

QWidget* fmdiMain::Screen(std::int32_t code) const
{
    auto it = screens_.find(code);
    return it == screens_.end() ? nullptr : it->second->widget();
}

void fmdiMain::hideScreen(std::int32_t code)
{
    if (auto it = screens_.find(code); it != screens_.end())
        it->second->hide();
}

void fmdiMain::unloadScreen(std::int32_t code)
{
    if (auto it = screens_.find(code); it != screens_.end()) {
        QMdiSubWindow* sub = it->second;
        screens_.erase(it);
        mdi_->removeSubWindow(sub);
        // Later: the screen that goes may be the one whose button asked for the switch.
        sub->hide();
        sub->deleteLater();
    }
}

std::vector<std::int32_t> fmdiMain::ScreenCodes() const
{
    std::vector<std::int32_t> codes;
    for (const auto& [code, make] : screenMakers_)
        codes.push_back(code);
    return codes;
}

QWidget* fmdiMain::LoadScreen(std::int32_t code)
{
    auto maker = screenMakers_.find(code);
    if (maker == screenMakers_.end())
        return nullptr;
    QMdiSubWindow*& sub = screens_[code];
    if (!sub) {
        QWidget* screen = maker->second();
        screen->setObjectName(QString::fromStdString(ScreenForm(code)));
        sub = addChild(screen, frameFlags(*screen));
        // Closed by its own close box: made afresh at the next showing.
        connect(sub, &QObject::destroyed, this, trappedslot::TrappedSlot("fmdiMain.Screen_Unload", [this, code, sub] {
            if (auto it = screens_.find(code); it != screens_.end() && it->second == sub)
                screens_.erase(it);
        }));
        sub->hide();
    }
    return sub->widget();
}

void fmdiMain::ShowChildOnTop(QWidget* form)
{
    ShowChild(form);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        keptOnTop_.emplace_back(frame);
}

void fmdiMain::ShowChild(QWidget* form)
{
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = addChild(form, frameFlags(*form));
    connect(form, &QObject::destroyed, frame, &QObject::deleteLater);
    placeCentred(frame);
    bringForward(frame);
}

void fmdiMain::showScreen(std::int32_t code)
{
    if (!LoadScreen(code)) {
        msg::box(NotAvailableText(ScreenForm(code)), msg::Information);
        return;
    }
    QMdiSubWindow* sub = screens_.at(code);
    // A form that hid itself (OK, cancel) is shown again with its frame.
    sub->widget()->show();
    placeCentred(sub);
    bringForward(sub);
}
