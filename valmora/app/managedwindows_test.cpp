// The main window under a real window manager, driven through its menus as a user does:
// children of the client area that nobody can lose or resize, and a background that keeps no
// picture of a closed dialog. Only a managed display shows these; a private one keeps the
// manager away from the other tests.
#include "valmora/app/testing/mainreach.h"
#include "platform/testing/scratch.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/displayinput.h"
#include "shared/testing/activemodal.h"

#include "valmora/app/consolewindow.h"
#include "shared/widgets/choicelists.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/archive/forms/FormBkupDb.h"
#include "valmora/calc/forms/FormBkupSelFutou.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "valmora/calc/forms/condforms.h"
#include "valmora/calc/forms/fdlgSisenSel.h"
#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "valmora/calc/capacity/testing/ryukatestfiles.h"
#include "shared/common/runoutcome.h"
#include "valmora/cases/forms/caseforms.h"
#include "valmora/features/forms/featureforms.h"
#include "valmora/features/forms/structureforms.h"
#include "valmora/interp/forms/form12.h"
#include "valmora/interp/forms/planviewform.h"
#include "valmora/sections/forms/sectiontoolforms.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/common/twips.h"
#include "platform/msg/qt/msg_qt.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>

namespace {

using testapp::Display;
using testapp::Settle;

class ManagedMainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Display();
        testapp::Application();
    }
};

// What the display shows of the widget: read back from the screen, so that a part nobody
// painted again keeps what was drawn there before.
QImage onScreen(const QWidget& widget)
{
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage();
}

int pixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// The size of the MDI frame after its bottom right corner was dragged out by 60 pixels, the
// pointer hovering over the corner first as a hand does.
QSize afterCornerDrag(QMdiSubWindow& frame)
{
    frame.raise();
    Settle();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(frame.mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&frame, &event);
        QApplication::processEvents();
    };
    const QPoint corner(frame.width() - 2, frame.height() - 2);
    send(QEvent::MouseMove, corner - QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, corner + QPoint(30, 30), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, corner + QPoint(60, 60), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, corner + QPoint(60, 60), Qt::LeftButton, Qt::NoButton);
    Settle();
    return frame.size();
}

// The flow-capacity case picker of the window, if one is open (it has no meta-object of its
// own to look it up by).
FormBkupSelRyuka* casePicker(const fmdiMain& window)
{
    FormBkupSelRyuka* found = nullptr;
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (auto* picker = dynamic_cast<FormBkupSelRyuka*>(dialog))
            found = picker;
    return found;
}

int casePickers(const fmdiMain& window)
{
    int n = 0;
    for (QDialog* dialog : window.findChildren<QDialog*>())
        n += dynamic_cast<FormBkupSelRyuka*>(dialog) != nullptr;
    return n;
}

TEST_F(ManagedMainWindow, TheMultipleCasePickerIsAChildOfTheClientAreaWithoutButtons)
{
    testapp::StartedWithReach program("managedpicker");
    program.start();
    fmdiMain& window = program.window;
    window.RunCommand("menuCalcRKMulti");
    Settle();
    FormBkupSelRyuka* picker = casePicker(window);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), "流下能力計算データ選択");
    auto* frame = qobject_cast<QMdiSubWindow*>(picker->parentWidget());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(window.mdiArea()->subWindowList().contains(frame));
    EXPECT_TRUE(frame->isVisible());
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint));
    // Inside the main window, not a window of its own the manager could stack beneath it.
    EXPECT_EQ(picker->window(), &window);
    EXPECT_FALSE(testapp::Managed(*picker));
    window.raise();
    window.activateWindow();
    Settle();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(window.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), frame);
    EXPECT_TRUE(onScreen(window).save(QString::fromStdString(testsupport::PictureFile("ryuka_case_picker.png"))));

    // Opened again while open: the same picker, brought back to the front.
    window.RunCommand("menuCalcRKMulti");
    EXPECT_EQ(casePickers(window), 1);
    picker->Command2->click();
    Settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(casePickers(window), 0) << "ｷｬﾝｾﾙ unloads it";
    window.RunCommand("menuCalcRKMulti");
    Settle();
    ASSERT_TRUE(casePicker(window));
    EXPECT_TRUE(casePicker(window)->isVisible());
}

TEST_F(ManagedMainWindow, AClosedDialogLeavesNoPictureOnTheBackground)
{
    testapp::StartedWithReach program("managedbackground");
    program.start();
    fmdiMain& window = program.window;
    window.resize(1000, 760);
    window.raise();
    window.activateWindow();
    Settle();
    const QRgb marker = qRgb(255, 0, 255); // drawn by nothing of the program
    QWidget* area = window.mdiArea()->viewport();
    ASSERT_EQ(pixelsOf(onScreen(*area), marker), 0);

    QDialog dialog(&window);
    dialog.setAutoFillBackground(true);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, QColor(marker));
    dialog.setPalette(palette);
    dialog.resize(300, 200);
    dialog.show();
    Settle();
    ASSERT_GT(pixelsOf(onScreen(*area), marker), 1000) << "the dialog is over the client area";
    dialog.hide();
    Settle();
    const QImage after = onScreen(*area);
    EXPECT_EQ(pixelsOf(after, marker), 0);
    after.save(QString::fromStdString(testsupport::PictureFile("background_after_dialog.png")));
}

const testapp::MenuScreen kFixedFrames[] = {
    {"Form7", false,
     [](testapp::StartedWithReach& p) {
         p.window.RunCommand("menuGenkyo");
         return p.window.Screen(525);
     }},
    {"Form9", true, [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuHeimenK", "Form9"); }},
    {"Form30", false, [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuHeimanG", "Form30"); }},
    {"Form12", false, testapp::OpenNaiso},
};

class FixedBorder : public ::testing::TestWithParam<testapp::MenuScreen> {
protected:
    static void SetUpTestSuite()
    {
        Display();
        testapp::Application();
    }
};

TEST_P(FixedBorder, CannotBeResizedByItsFrame)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start(GetParam().planned);
    msg::ScriptedMessages messages;
    QWidget* form = GetParam().open(program);
    ASSERT_TRUE(form && form->isVisible()) << GetParam().name;
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(testapp::Managed(*form)) << "a child of the client area";
    const QSize before = frame->size();
    EXPECT_EQ(afterCornerDrag(*frame), before);
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedBorder, ::testing::ValuesIn(kFixedFrames),
                         [](const ::testing::TestParamInfo<testapp::MenuScreen>& info) { return std::string(info.param.name); });

// The same drag on a frame of the usual border does resize it: the drag itself works.
TEST_F(ManagedMainWindow, ADragResizesAFrameOfTheUsualBorder)
{
    testapp::StartedWithReach program("managedsizable");
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(program.shell, program.window));
    QMdiSubWindow* frame = program.window.mdiArea()->addSubWindow(new QWidget);
    frame->resize(300, 200);
    frame->show();
    Settle();
    const QSize before = frame->size();
    EXPECT_EQ(afterCornerDrag(*frame), before + QSize(60, 60));
}

TEST_F(ManagedMainWindow, TheMainWindowsTitleBarIsOnTheScreen)
{
    testapp::StartedWithReach program("managedcaption");
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(program.shell, program.window));
    Settle();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = program.window.frameGeometry();
    EXPECT_GT(program.window.geometry().top() - frame.top(), 10) << "the manager's title bar";
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                           << frame.height();
}

// The picture pixel of the open section's point.
QPointF pixelOf(const sections::SectionPoint& point) { return {point.x / TwipsPerPixel, point.y / TwipsPerPixel}; }

TEST_F(ManagedMainWindow, ANewlyOpenedEditorTakesThePicturesClicks)
{
    testapp::StartedWithReach program("managedactive");
    program.start();
    SectionEditorForm* editor = program.openPresent("5.0");
    ASSERT_TRUE(editor && editor->isVisible());
    Settle();
    const auto& points = editor->Rules().Section().points;
    ASSERT_GE(points.size(), 2u);
    editor->ExcavateButton->click();
    EXPECT_TRUE(editor->BedClick(Qt::LeftButton, pixelOf(points.front()))) << "河床掘削 ignored the click";
}

// A case opened, or a reach read, under an open editor with unsaved edits: the editor asks
// first, and with the edits dropped shows the new document's section at its distance, its 保存
// writing none of them into it;
// a document without such a section closes the editor and the plan view of its kind.
TEST_F(ManagedMainWindow, AnOpenEditorFollowsTheDocumentOpenedUnderIt)
{
    testapp::StartedWithReach program("managednewcase");
    program.start();
    fmdiMain& window = program.window;
    jet::Database& work = *program.shell.gdbWork;
    const char* const spanAt5 =
        "SELECT 区間距離 FROM 河川マスターテーブル WHERE 支流名 = ? AND 距離標 = 5 AND 情報管理フラグ = 3";
    // Case 1 stores 750 m at 5.0 km; the reach read again stores 1000 m.
    work.execute("UPDATE 河川マスターテーブル SET 区間距離 = 750 WHERE 支流名 = ? AND 距離標 = 5 AND 情報管理フラグ = 3",
                 {fixture::kMainRiver});
    testapp::SaveCase(window, 1);
    {
        msg::ScriptedMessages messages;
        testapp::ModalScript script;
        testapp::readMainRiver(script);
        window.RunCommand("menuRead");
    }
    msg::ScriptedMessages messages;
    SectionEditorForm* editor = program.openPresent("5.0");
    ASSERT_TRUE(editor && editor->isVisible());
    Settle();
    ASSERT_EQ(editor->Text2->text().toStdString(), "1000");
    const std::string bed = editor->Text1[4]->text().toStdString();
    editor->Text2->selectAll();
    QTest::keyClicks(editor->Text2, "123");
    editor->Text1[4]->selectAll();
    QTest::keyClicks(editor->Text1[4], "9.5");
    ASSERT_TRUE(editor->Rules().Changed());

    {
        testapp::ModalScript script;
        testapp::chooseOpen(script, 1);
        script.on<fdlgOpenBkup>([](fdlgOpenBkup& d) {
            d.Grid1->setCurrentCell(0, 0);
            d.Command1->click();
        });
        // The editor asks over its typed boxes first: いいえ drops them.
        messages.answer(msg::No);
        window.RunCommand("menuRead");
    }
    ASSERT_EQ(messages.prompts(), std::vector<std::string>{"データが変更されています。保存しますか？"});
    Settle();
    ASSERT_EQ(program.shell.state.openCase.gintOpenedCaseNo(), 1);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Text2->text().toStdString(), "750");
    EXPECT_EQ(editor->Text1[4]->text().toStdString(), bed);
    onScreen(*editor).save(QString::fromStdString(testsupport::PictureFile("editor_after_case_open.png")));
    editor->Command3->click(); // 保存
    jet::Database& opened = *program.shell.gdbWork;
    EXPECT_FLOAT_EQ(opened.scalar(spanAt5, {fixture::kMainRiver}).toSingle(), 750);
    EXPECT_EQ(opened.scalar("SELECT 現況河床高 FROM 現況河道断面テーブル WHERE レコード情報 = ?",
                            {editor->Rules().Section().recordId})
                  .toSingle(),
              std::stof(bed));

    // Planned sections only: the present editor and plan view have nothing to show.
    QWidget* plan = testapp::OpenThroughSearch(program, "menuHeimanG", "Form30");
    ASSERT_TRUE(plan && plan->isVisible());
    {
        testapp::ModalScript script;
        testapp::readMainRiver(script, "2010", true);
        window.RunCommand("menuRead");
    }
    Settle();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(plan->isVisible());
    EXPECT_EQ(program.shell.state.OpenViewFlags & (0x2 | 0x800), 0);
    EXPECT_EQ(messages.shown().size(), 1u) << messages.last().prompt;
}

// The tool windows that disable the editor they work on, each closed every way there is: the
// editor comes back whenever the tool goes, and stays disabled only while it is open.
enum class Closing { Button, CloseBox, Escape, CtrlF4, OwnerCloses };

// A click of the button with the mouse, which takes the keys from the box typed into.
void clickWithMouse(QAbstractButton& button)
{
    ASSERT_TRUE(testapp::Click(button.mapToGlobal(button.rect().center()))) << "no test extension on the display";
    Settle();
}

// The form's button that closes it without acting: 閉じる, else キャンセル (an editor's キャンセル
// only drops its edits).
QAbstractButton* closeButton(const QWidget& form)
{
    for (const char* caption : {"閉じる", "キャンセル", "ｷｬﾝｾﾙ"})
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
            if (button->text() == QString::fromUtf8(caption) && button->isVisible())
                return button;
    return nullptr;
}

struct OwnedTool {
    const char* name;
    // Opens the tool over the editor as a user does; the tool shown.
    std::function<QWidget*(SectionEditorForm&)> open;
    const char* distance = "5.0";
    // The tool works on the editor's picture, which stays disabled while it is open.
    bool disablesEditor = true;
};

// A press of the picture at the pixel, as the mouse gives it.
void pressPicture(SectionEditorForm& editor, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(editor.Pic1, button, Qt::NoModifier, at.toPoint());
}

const OwnedTool kOwnedTools[] = {
    {"CoordinateGrid",
     [](SectionEditorForm& editor) -> QWidget* {
         clickWithMouse(*editor.Command1);
         return editor.GridForm;
     }},
    {"Excavation",
     [](SectionEditorForm& editor) -> QWidget* {
         const auto& points = editor.Rules().Section().points;
         clickWithMouse(*editor.ExcavateButton);
         editor.BedClick(Qt::LeftButton, pixelOf(points.front()));
         editor.BedClick(Qt::LeftButton, pixelOf(points.back()));
         return editor.KussakuDialog;
     }},
    {"Roughness",
     [](SectionEditorForm& editor) -> QWidget* {
         const auto& point = editor.Rules().Section().points.front();
         clickWithMouse(*editor.Command4);
         editor.Pointer().MouseDown(sections::MouseButton::Left, point.x, point.y);
         editor.Pointer().DoubleClick();
         return editor.SodoDialog;
     }},
    // 植生変更: a window of the main window beside the editor, which stays usable; it goes
    // with the editor whose patch it edits.
    {"VegetationChange",
     [](SectionEditorForm& editor) -> QWidget* {
         clickWithMouse(*editor.Syokusei);
         const sections::VegetationPatch& v = editor.Rules().Section().patches.at(0);
         pressPicture(editor, QPointF((v.outline[0].x + v.outline[1].x) / 2 / TwipsPerPixel,
                                      (v.outline[0].y + v.outline[5].y) / 2 / TwipsPerPixel));
         for (QWidget* w : QApplication::topLevelWidgets())
             if (w->windowTitle() == "植生変更" && w->isVisible())
                 return w;
         return nullptr;
     },
     "4.0", false},
};

// The widget that takes the next key pressed, first of those the key reaches.
class KeyTaker : public QObject {
public:
    KeyTaker() { qApp->installEventFilter(this); }
    ~KeyTaker() override { qApp->removeEventFilter(this); }
    // Presses the X key on the display; the widget that took it.
    QWidget* type(const char* key)
    {
        taker_ = nullptr;
        EXPECT_TRUE(testapp::PressKeys({key})) << "no test extension on the display";
        static_cast<void>(testapp::WaitUntil([&] { return !taker_.isNull(); }));
        return taker_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !taker_)
            taker_ = static_cast<QWidget*>(watched);
        return QObject::eventFilter(watched, event);
    }

public:
    // The class and name of the widget that took the last key, for a failure's message.
    std::string last() const
    {
        return taker_ ? taker_->metaObject()->className() + (" " + taker_->objectName().toStdString()) : "nothing";
    }

private:
    QPointer<QWidget> taker_;
};

class OwnerGivenBack : public ::testing::TestWithParam<OwnedTool> {
protected:
    static void SetUpTestSuite()
    {
        Display();
        testapp::Application();
    }
};

TEST_P(OwnerGivenBack, HoweverTheToolCloses)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start();
    msg::ScriptedMessages messages;
    KeyTaker keys;
    const OwnedTool& kind = GetParam();
    // Every bit a tool sets for the menus while it is open: the grids, the excavation
    // dialogs and 植生変更.
    const std::int32_t toolBits = 0x2000 | 0x4000 | 0x20000 | 0x40000 | 0x80000;
    for (Closing closing : {Closing::Button, Closing::CloseBox, Closing::Escape, Closing::CtrlF4, Closing::OwnerCloses}) {
        // The close box is what the window manager's alt+F4 presses as well.
        const char* way = closing == Closing::Button     ? "its button"
                           : closing == Closing::CloseBox ? "close box"
                           : closing == Closing::Escape   ? "Esc"
                           : closing == Closing::CtrlF4   ? "ctrl+F4"
                                                          : "owner closing";
        SectionEditorForm* editor = program.openPresent(kind.distance);
        ASSERT_TRUE(editor && editor->isVisible()) << way;
        Settle();
        ASSERT_TRUE(editor->Pic1->isEnabled()) << way << ": the editor is not given back";
        // A digit typed at the end of a box of the panel that is not its first (the editor
        // closed over its tool would ask to save it).
        QLineEdit* typed = editor->Text1[4];
        if (closing != Closing::OwnerCloses) {
            ASSERT_TRUE(testapp::TypeAtEnd(*typed, "5")) << way;
        }
        const QString before = typed->text();
        QWidget* tool = kind.open(*editor);
        ASSERT_TRUE(tool) << way;
        Settle();
        ASSERT_TRUE(tool->isVisible()) << way;
        EXPECT_EQ(editor->Pic1->isEnabled(), !kind.disablesEditor) << way;
        if (closing == Closing::CloseBox)
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromStdString(testsupport::PictureFile(std::string("tool_") + kind.name + ".png")));
        switch (closing) {
        case Closing::Button:
            ASSERT_TRUE(closeButton(*tool)) << way;
            closeButton(*tool)->click();
            break;
        case Closing::CloseBox:
            tool->windowHandle()->close();
            EXPECT_FALSE(tool->isVisible()) << way;
            break;
        case Closing::Escape:
            QTest::keyClick(tool, Qt::Key_Escape);
            break;
        case Closing::CtrlF4:
            ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(*tool); })) << way;
            ASSERT_TRUE(testapp::PressKeys({"Control_L", "F4"})) << way;
            break;
        case Closing::OwnerCloses:
            editor->close();
            EXPECT_FALSE(editor->isVisible()) << way;
            EXPECT_FALSE(tool->isVisible()) << way;
            break;
        }
        Settle();
        EXPECT_FALSE(tool->isVisible()) << way << ": the tool did not close";
        EXPECT_EQ(editor->Pic1->isEnabled(), !tool->isVisible()) << way;
        EXPECT_EQ(editor->Command9->isEnabled(), !tool->isVisible()) << way;
        if (tool->isVisible())
            tool->windowHandle()->close();
        Settle();
        EXPECT_TRUE(editor->Pic1->isEnabled()) << way;
        // The menu state given back: no tool's bit left, no pick mode, 編集 › 植生 usable (no
        // menu held by a tool).
        EXPECT_EQ(program.shell.state.OpenViewFlags & toolBits, 0) << way;
        EXPECT_EQ(program.shell.state.SectionEditMode, -1) << way;
        EXPECT_TRUE(program.window.Item("menuSyoku")->isEnabled()) << way;
        if (closing != Closing::OwnerCloses) {
            // After what was typed there, not over it nor in the first box.
            QWidget* taker = keys.type("7");
            EXPECT_EQ(taker, typed) << way << ": the key went to " << keys.last();
            EXPECT_EQ(typed->text().toStdString(), (before + "7").toStdString()) << way;
            editor->Command8->click(); // キャンセル: the edits go, no question at the next opening
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, OwnerGivenBack, ::testing::ValuesIn(kOwnedTools),
                         [](const ::testing::TestParamInfo<OwnedTool>& info) { return std::string(info.param.name); });

// The editor's pickers 距離標選択 and 河川名選択 close on ctrl+F4 as on Esc, and the editor,
// still open, has the keys back in the box typed into last.
TEST_F(ManagedMainWindow, CtrlF4ClosesTheEditorsPickers)
{
    testapp::StartedWithReach program("managedpickerkeys");
    program.start();
    msg::ScriptedMessages messages;
    {
        // With the tributary, so that 河川名 has a river to choose.
        testapp::ModalScript script;
        testapp::readMainRiver(script, "2010", false, true);
        program.window.RunCommand("menuRead");
    }
    KeyTaker keys;
    SectionEditorForm* editor = program.openPresent("5.0");
    ASSERT_TRUE(editor && editor->isVisible());
    Settle();
    QLineEdit* typed = editor->Text1[4];
    ASSERT_TRUE(testapp::TypeAtEnd(*typed, "5"));
    for (QPushButton* button : {editor->Command12, editor->Command13}) {
        const std::string name = button->text().toStdString();
        QString title;
        bool closed = false;
        testapp::OnActiveModal([&](QWidget& picker) {
            title = picker.windowTitle();
            EXPECT_TRUE(testapp::PressKeys({"Control_L", "F4"})) << name;
            closed = testapp::WaitUntil([&] { return !picker.isVisible(); });
            if (!closed)
                static_cast<QDialog&>(picker).reject();
        });
        clickWithMouse(*button);
        EXPECT_TRUE(closed) << name << ": ctrl+F4 left " << title.toStdString() << " open";
        Settle();
        ASSERT_TRUE(editor->isVisible()) << name << ": the editor closed with it";
        const QString before = typed->text();
        QWidget* taker = keys.type("7");
        EXPECT_EQ(taker, typed) << name << ": the key went to " << keys.last();
        EXPECT_EQ(typed->text().toStdString(), (before + "7").toStdString()) << name;
    }
    editor->Command8->click();
}

// A click on the greyed editor leaves the keyboard with its 座標 grid: Esc then closes the grid.
TEST_F(ManagedMainWindow, AClickOnTheGreyedEditorLeavesTheKeyboardWithItsGrid)
{
    testapp::StartedWithReach program("managedgridkeys");
    program.start();
    msg::ScriptedMessages messages;
    SectionEditorForm* editor = program.openPresent("5.0");
    ASSERT_TRUE(editor && editor->isVisible());
    editor->Command1->click();
    QWidget* grid = editor->GridForm;
    ASSERT_TRUE(grid && testapp::WaitUntil([&] { return testapp::ActiveOnTop(*grid); }));
    ASSERT_FALSE(editor->Pic1->isEnabled());
    // A point of the grey picture that the grid does not cover.
    const QRect picture(editor->Pic1->mapToGlobal(QPoint(0, 0)), editor->Pic1->size());
    QPoint at;
    for (const QPoint corner : {picture.topLeft() + QPoint(10, 10), picture.bottomLeft() + QPoint(10, -10),
                                picture.topRight() + QPoint(-10, 10), picture.bottomRight() + QPoint(-10, -10)})
        if (!grid->frameGeometry().contains(corner))
            at = corner;
    ASSERT_FALSE(at.isNull()) << "the grid covers the whole picture";
    ASSERT_TRUE(testapp::Click(at)) << "no test extension on the display";
    EXPECT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(*grid); })) << "the grid lost the keyboard";
    ASSERT_TRUE(testapp::PressKeys({"Escape"}));
    EXPECT_TRUE(testapp::WaitUntil([&] { return !grid->isVisible(); })) << "Esc did not close the grid";
    EXPECT_TRUE(testapp::WaitUntil([&] { return editor->Pic1->isEnabled(); }));
}

// Both editors pick two points for 河床掘削 with the mouse. While the dialog is open the
// editor is disabled: no click on its picture, of any button, picks again, and ＯＫ lowers
// exactly the range the dialog was opened for.
class PickingEditor : public ::testing::TestWithParam<SectionKind> {
protected:
    static void SetUpTestSuite()
    {
        Display();
        testapp::Application();
    }
};

TEST_P(PickingEditor, TakesNoClickWhileItsDialogIsOpen)
{
    const bool planned = GetParam() == SectionKind::Planned;
    testapp::StartedWithReach program(planned ? "pickplanned" : "pickpresent");
    program.start(planned);
    msg::ScriptedMessages messages;
    program.window.RunCommand(planned ? "menuKeikaku" : "menuGenkyo");
    auto* search = dynamic_cast<Form7*>(program.window.Screen(525));
    ASSERT_TRUE(search);
    search->Combo2->setEditText(QString::fromStdString(fixture::kMainRiver));
    search->Combo1->setEditText("5.0");
    search->Command1->click();
    Settle();
    auto* editor = dynamic_cast<SectionEditorForm*>(program.window.Screen(planned ? 5261 : 5262));
    ASSERT_TRUE(editor && editor->isVisible());
    const std::vector<sections::SectionPoint> before = editor->Rules().Section().points;
    ASSERT_GE(before.size(), 6u);
    editor->ExcavateButton->click();
    pressPicture(*editor, pixelOf(before[1]));
    pressPicture(*editor, pixelOf(before[before.size() / 2]));
    Settle();
    ASSERT_TRUE(editor->KussakuDialog->isVisible());
    ASSERT_FALSE(editor->Pic1->isEnabled());
    const auto picked = editor->Rules().Section().excavation.index;
    const std::size_t drawn = editor->Pic1->List().items.size();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString(testsupport::PictureFile(planned ? "excavation_planned.png" : "excavation_present.png")));

    // The grey picture clicked, double clicked and right clicked elsewhere.
    const QPoint elsewhere = pixelOf(before[before.size() - 2]).toPoint();
    QTest::mouseClick(editor->Pic1, Qt::LeftButton, Qt::NoModifier, elsewhere);
    QTest::mouseDClick(editor->Pic1, Qt::LeftButton, Qt::NoModifier, elsewhere);
    QTest::mouseClick(editor->Pic1, Qt::RightButton, Qt::NoModifier, elsewhere);
    Settle();
    EXPECT_EQ(editor->Rules().Section().excavation.index, picked);
    EXPECT_EQ(editor->Pic1->List().items.size(), drawn) << "a new mark was drawn";

    editor->KussakuDialog->Text1[0]->setText("1");
    editor->KussakuDialog->Text1[1]->setText("1");
    editor->KussakuDialog->Command1->click();
    Settle();
    EXPECT_FALSE(editor->KussakuDialog->isVisible());
    const auto& after = editor->Rules().Section().points;
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < int(after.size()); ++i) {
        const bool inRange = i >= picked[0] && i <= picked[1];
        EXPECT_NEAR(after[std::size_t(i)].height, before[std::size_t(i)].height - (inRange ? 1 : 0), 1e-4) << "point " << i;
    }
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

INSTANTIATE_TEST_SUITE_P(Editors, PickingEditor, ::testing::Values(SectionKind::Planned, SectionKind::Present),
                         [](const ::testing::TestParamInfo<SectionKind>& info) {
                             return std::string(info.param == SectionKind::Planned ? "Planned" : "Present");
                         });

QMdiSubWindow* frameOf(QWidget* screen) { return screen ? qobject_cast<QMdiSubWindow*>(screen->parentWidget()) : nullptr; }

// The screen of the client area in front of all others.
QMdiSubWindow* inFront(const fmdiMain& window) { return window.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(); }

// The commands that show 保存データ処理 and the two 粗度係数計算 screens, and their forms.
const std::pair<const char*, const char*> kKeptScreens[] = {
    {"menuDataSyori", "FormBkupDb"}, {"menuKouSodoCalc", "FormSodoKouSuijiki"}, {"menuSodoCalc", "FormSodoTeiSuiro"}};

// 保存データ処理 and the two 粗度係数計算 screens stay above editors inside the main window, and
// the index map behind everything, but the screen with the keyboard is in front of them all.
TEST_F(ManagedMainWindow, KeptScreensStayAboveEditorsButNotAboveTheScreenWithTheKeyboard)
{
    testapp::StartedWithReach program("managedontop");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    SectionEditorForm* editor = program.openPresent("5.0");
    ASSERT_TRUE(editor && editor->isVisible());
    std::vector<std::pair<const char*, QMdiSubWindow*>> kept;
    for (const auto& [command, form] : kKeptScreens) {
        window.RunCommand(command);
        kept.emplace_back(form, frameOf(window.mdiArea()->findChild<QWidget*>(form)));
    }
    QMdiSubWindow* editorFrame = frameOf(editor);
    QMdiSubWindow* map = frameOf(window.IndexMap());
    ASSERT_TRUE(editorFrame && map && kept.front().second);
    // The editor clicked, then a kept screen: the editor goes back under all of them.
    for (QMdiSubWindow* activated : {editorFrame, kept.front().second}) {
        window.mdiArea()->setActiveSubWindow(activated);
        window.activateWindow();
        ASSERT_TRUE(testapp::WaitUntil([&] { return window.mdiArea()->activeSubWindow() == activated; }));
        Settle();
        const auto order = window.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        EXPECT_EQ(order.first(), map) << "the map lies under every screen";
        if (activated == editorFrame) {
            EXPECT_EQ(order.last(), editorFrame) << "the editor with the keyboard is covered";
        }
        for (const auto& [name, frame] : kept) {
            ASSERT_TRUE(frame && frame->isVisible()) << name;
            // A frame inside the client area, not a window the manager could stack below the main window.
            EXPECT_EQ(frame->window(), &window) << name;
            EXPECT_FALSE(testapp::Managed(*frame)) << name;
            if (activated != editorFrame) {
                EXPECT_GT(order.indexOf(frame), order.indexOf(editorFrame)) << name << " behind the editor";
            }
        }
    }
    EXPECT_TRUE(onScreen(window).save(QString::fromStdString(testsupport::PictureFile("screens_kept_on_top.png"))));
}

// The dialogs of the menus inside the main window, by the screen each shows.
const std::pair<const char*, std::int32_t> kScreenDialogs[] = {
    {"menuGenkyo", 525}, {"menuWrite", 512}, {"mnuCondKasen", 5411}, {"mnuKeisuSettei", 5412}, {"menuSonotaDisp", 523}};
// The dialogs of the menus that are windows of their own.
const char* const kWindowDialogs[] = {"menuRead", "menuKyoriPitch", "mnuSodoChg", "mnuHelpAbout"};

// Over a kept screen, 位置検索, 保存 and every dialog of the menus opens in front and takes what
// is typed; Esc closes the dialogs that are windows of their own. Each dialog is opened over one
// kept screen, the kept screens in turn, so that every kept screen has dialogs of both kinds
// over it: what keeps a screen above the editors is the screen's, whichever dialog comes.
TEST_F(ManagedMainWindow, ADialogOpenedOverAKeptScreenIsInFrontAndTakesTheKeys)
{
    testapp::StartedWithReach program("manageddialogs");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    KeyTaker keys;
    constexpr std::size_t kKept = std::size(kKeptScreens);
    std::size_t turn = 0;
    QPointer<QMdiSubWindow> kept;
    const char* keptForm = nullptr;
    // The next kept screen, open and in front; the one before closed.
    const auto keepNext = [&] {
        if (kept) {
            kept->close();
            // Gone before it is opened again, as the program's own loop would have it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const auto& [command, form] = kKeptScreens[turn++ % kKept];
        keptForm = form;
        window.RunCommand(command);
        kept = frameOf(window.mdiArea()->findChild<QWidget*>(form));
        return kept && testapp::WaitUntil([&] { return inFront(window) == kept; });
    };
    std::set<std::pair<std::string, bool>> covered;
    for (const auto& [command, code] : kScreenDialogs) {
        ASSERT_TRUE(keepNext()) << keptForm;
        const std::string name = std::string(keptForm) + " " + command;
        covered.insert({keptForm, true});
        window.RunCommand(command);
        QMdiSubWindow* dialog = frameOf(window.Screen(code));
        ASSERT_TRUE(dialog && dialog->isVisible()) << name;
        ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(window); })) << name;
        Settle();
        EXPECT_EQ(inFront(window), dialog) << name << ": covered by " << inFront(window)->widget()->objectName().toStdString();
        EXPECT_EQ(window.mdiArea()->activeSubWindow(), dialog) << name;
        QWidget* taker = keys.type("3");
        EXPECT_TRUE(taker && dialog->isAncestorOf(taker)) << name << ": the key went to "
                                                          << (taker ? taker->objectName().toStdString() : "nothing");
        // Where the key went is all this asks: the 3 is no work to keep.
        for (QLineEdit* typed : dialog->findChildren<QLineEdit*>())
            typed->setModified(false);
        if (onScreen(window).save(QString::fromStdString(testsupport::PictureFile("dialog_over_" + name + ".png"))))
            dialog->close();
        ASSERT_TRUE(testapp::WaitUntil([&] { return !window.Screen(code) || !window.Screen(code)->isVisible(); }));
    }
    for (const char* command : kWindowDialogs) {
        ASSERT_TRUE(keepNext()) << keptForm;
        const std::string name = std::string(keptForm) + " " + command;
        covered.insert({keptForm, false});
        bool inFrontWithKeys = false;
        bool escClosed = false;
        testapp::OnActiveModal([&](QWidget& dialog) {
            QWidget* taker = keys.type("3");
            inFrontWithKeys = taker && taker->window() == &dialog;
            for (QLineEdit* typed : dialog.findChildren<QLineEdit*>())
                typed->setModified(false);
            EXPECT_TRUE(keys.type("Escape")) << name;
            escClosed = testapp::WaitUntil([&] { return !dialog.isVisible(); });
            if (!escClosed)
                static_cast<QDialog&>(dialog).reject();
        });
        window.RunCommand(command);
        EXPECT_TRUE(inFrontWithKeys) << name;
        EXPECT_TRUE(escClosed) << name << ": Esc left it open";
    }
    if (kept)
        kept->close();
    EXPECT_EQ(covered.size(), 2 * kKept) << "a kept screen had no dialog of one kind over it";
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// 係数設定 asks with ＯＫ/キャンセル: stacked as a dialog over 保存データ処理 while an editor takes
// the keys, closed by Esc, and taking the keys again when it is opened again from the menu.
TEST_F(ManagedMainWindow, TheCoefficientsScreenIsADialog)
{
    testapp::StartedWithReach program("managedcoefficients");
    program.start(true);
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    KeyTaker keys;
    window.RunCommand("menuDataSyori");
    QMdiSubWindow* archives = frameOf(window.mdiArea()->findChild<QWidget*>("FormBkupDb"));
    window.RunCommand("mnuKeisuSettei");
    QMdiSubWindow* coefficients = frameOf(window.Screen(5412));
    ASSERT_TRUE(archives && coefficients);
    QWidget* editor = testapp::OpenThroughSearch(program, "menuKeikaku", "fdlgDanmenKeikakuEdit");
    ASSERT_TRUE(editor && testapp::WaitUntil([&] { return inFront(window) == frameOf(editor); }));
    Settle();
    const auto order = window.mdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(order.indexOf(coefficients), order.indexOf(archives)) << "係数設定 fell behind 保存データ処理";
    for (int opened = 0; opened < 2; ++opened) {
        window.RunCommand("mnuKeisuSettei");
        ASSERT_TRUE(testapp::WaitUntil([&] { return inFront(window) == coefficients; }));
        Settle();
        QWidget* taker = keys.type("5");
        EXPECT_TRUE(taker && coefficients->isAncestorOf(taker)) << "opening " << opened;
    }
    // The 5 typed is not stored: Esc asks first, and 破棄 closes.
    messages.answer(msg::No);
    ASSERT_TRUE(testapp::PressKeys({"Escape"}));
    EXPECT_TRUE(testapp::WaitUntil([&] { return !window.Screen(5412) || !window.Screen(5412)->isVisible(); }))
        << "Esc left 係数設定 open";
    EXPECT_EQ(messages.shown().size(), 1u);
}

// The ways a screen of the client area closes; CtrlF4AndQuitDeclined is ctrl+F4 followed by the
// quit question answered いいえ (asked by alt+F4, or by 終了 where a dialog has the keys), and
// AltF4 the window manager's alt+F4, which closes a dialog.
enum class ScreenClosing { Button, Esc, CloseBox, CtrlF4, CtrlF4AndQuitDeclined, AltF4 };

struct ClosedScreen {
    const char* name;
    std::function<QWidget*(testapp::StartedWithReach&)> open;
    std::vector<ScreenClosing> ways;
    // The screen used just before it, which takes the keys back: 係数設定 unless opening it
    // goes through another screen.
    std::int32_t usedBefore = 5412;
};

QWidget* shownBy(testapp::StartedWithReach& program, const char* command, const char* form)
{
    program.window.RunCommand(command);
    return program.window.mdiArea()->findChild<QWidget*>(form);
}

const std::vector<ScreenClosing> kDialogWays = {ScreenClosing::Button, ScreenClosing::Esc, ScreenClosing::CloseBox,
                                                ScreenClosing::CtrlF4, ScreenClosing::CtrlF4AndQuitDeclined,
                                                ScreenClosing::AltF4};
const std::vector<ScreenClosing> kScreenWays = {ScreenClosing::Button, ScreenClosing::CloseBox, ScreenClosing::CtrlF4,
                                                ScreenClosing::CtrlF4AndQuitDeclined};

const ClosedScreen kClosedScreens[] = {
    {"PositionSearch", [](testapp::StartedWithReach& p) { return shownBy(p, "menuGenkyo", "Form7"); }, kDialogWays},
    {"Save", [](testapp::StartedWithReach& p) { return shownBy(p, "menuWrite", "Form6"); }, kDialogWays},
    {"RiverConditions", [](testapp::StartedWithReach& p) { return shownBy(p, "mnuCondKasen", "frmCondSelect"); }, kDialogWays},
    {"Others", [](testapp::StartedWithReach& p) { return shownBy(p, "menuSonotaDisp", "fdlgSonota"); }, kDialogWays},
    {"Archives", [](testapp::StartedWithReach& p) { return shownBy(p, "menuDataSyori", "FormBkupDb"); }, kScreenWays},
    {"ChannelRoughness", [](testapp::StartedWithReach& p) { return shownBy(p, "menuSodoCalc", "FormSodoTeiSuiro"); }, kScreenWays},
    {"PresentEditor", [](testapp::StartedWithReach& p) -> QWidget* { return p.openPresent("5.0"); }, kScreenWays},
    {"Interpolation", testapp::OpenNaiso, kScreenWays, 5262},
    {"PlanView", [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuHeimanG", "Form30"); }, kScreenWays},
};

const char* screenClosingName(ScreenClosing way)
{
    switch (way) {
    case ScreenClosing::Button: return "button";
    case ScreenClosing::Esc: return "Esc";
    case ScreenClosing::CloseBox: return "close box";
    case ScreenClosing::CtrlF4: return "ctrl+F4";
    case ScreenClosing::CtrlF4AndQuitDeclined: return "ctrl+F4 and alt+F4 declined";
    case ScreenClosing::AltF4: return "alt+F4";
    }
    return "";
}

// alt+F4 through the window manager (or 終了 where a dialog has the keys, which alt+F4 would
// close), the quit question answered いいえ in a real box.
void declineQuit(fmdiMain& window, bool byMenu = false)
{
    msg::QtMessages boxes(&window);
    msg::Service* before = msg::install(&boxes);
    bool asked = false;
    testapp::OnActiveModal([&](QWidget& shown) {
        if (auto* box = qobject_cast<QMessageBox*>(&shown)) {
            asked = true;
            // A screen holding typed values asks before the quit question: キャンセル calls the quit off.
            if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
                cancel->click();
            else
                box->button(QMessageBox::No)->click();
        }
    });
    if (byMenu)
        window.RunCommand("menuQuit");
    else
        EXPECT_TRUE(testapp::PressKeys({"Alt_L", "F4"})) << "no test extension on the display";
    // On a busy machine the window manager may pass alt+F4 on after the screen looked settled.
    const bool answered = testapp::WaitUntil([&] { return asked; });
    msg::install(before);
    EXPECT_TRUE(answered) << "alt+F4 did not ask";
    EXPECT_TRUE(window.isVisible());
}

class KeysAfterClosing : public ManagedMainWindow, public ::testing::WithParamInterface<ClosedScreen> {};

// 係数設定 used first, then the screen, closed every way it closes: a digit typed afterwards
// lands in a box of 係数設定.
TEST_P(KeysAfterClosing, GoToTheWindowUsedBefore)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    KeyTaker keys;
    window.RunCommand("mnuKeisuSettei");
    ASSERT_TRUE(window.Screen(5412) &&
                testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == window.Screen(5412)->parentWidget(); }));
    // A digit typed at the end of a box of 係数設定 that is not its first.
    QLineEdit* typed = static_cast<Form29*>(window.Screen(5412))->Text1[3];
    ASSERT_TRUE(testapp::TypeAtEnd(*typed, "5"));
    for (ScreenClosing way : GetParam().ways) {
        const std::string name = std::string(GetParam().name) + " by " + screenClosingName(way);
        const QPointer<QWidget> screen = GetParam().open(program);
        const QPointer<QWidget> before = window.Screen(GetParam().usedBefore);
        ASSERT_TRUE(screen && screen->isVisible() && before) << name;
        ASSERT_TRUE(testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == screen->parentWidget(); })) << name;
        Settle();
        switch (way) {
        case ScreenClosing::Button:
            ASSERT_TRUE(closeButton(*screen)) << name;
            closeButton(*screen)->click();
            break;
        case ScreenClosing::Esc:
            ASSERT_TRUE(testapp::PressKeys({"Escape"}));
            break;
        case ScreenClosing::CloseBox:
            frameOf(screen)->close();
            break;
        case ScreenClosing::CtrlF4:
        case ScreenClosing::CtrlF4AndQuitDeclined:
            ASSERT_TRUE(testapp::PressKeys({"Control_L", "F4"}));
            break;
        case ScreenClosing::AltF4:
            // Through the window manager: the dialog closes, the program asks nothing.
            ASSERT_TRUE(testapp::PressKeys({"Alt_L", "F4"}));
            break;
        }
        ASSERT_TRUE(testapp::WaitUntil([&] { return !screen || !screen->isVisible(); })) << name << ": still open";
        // A screen closed by its frame goes as the event loop would let it, to be made afresh.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // 係数設定, used before, is a dialog: alt+F4 would close it, 終了 asks.
        if (way == ScreenClosing::CtrlF4AndQuitDeclined)
            declineQuit(window, GetParam().usedBefore == 5412);
        Settle();
        ASSERT_TRUE(before);
        if (GetParam().usedBefore != 5412) {
            auto* taker = qobject_cast<QLineEdit*>(keys.type("7"));
            EXPECT_TRUE(taker && before->isAncestorOf(taker) && taker->text().contains('7'))
                << name << ": the key went to " << keys.last();
            continue;
        }
        // After what was typed there, not over it nor in the first box.
        const QString typedBefore = typed->text();
        QWidget* taker = keys.type("7");
        EXPECT_EQ(taker, typed) << name << ": the key went to " << keys.last();
        EXPECT_EQ(typed->text().toStdString(), (typedBefore + "7").toStdString()) << name;
    }
}

// A screen that the program opens with a box for the engineer: the box has the keys and its
// text selected, so that a digit typed replaces what it held.
struct OpenedWithBox {
    const char* name;
    std::function<QWidget*(testapp::StartedWithReach&)> open;
    std::function<QLineEdit*(QWidget&)> box;
    // Closed over a value typed and not stored, it asks first (answered いいえ here).
    bool asksOverTyped = false;
};

const OpenedWithBox kOpenedWithBox[] = {
    {"SaveCaseNumber", [](testapp::StartedWithReach& p) { return shownBy(p, "menuWrite", "Form6"); },
     [](QWidget& form) { return static_cast<Form6&>(form).Text1; }, true},
    {"WeirDistance",
     [](testapp::StartedWithReach& p) -> QWidget* {
         p.window.RunCommand("menuKasen");
         auto* selector = dynamic_cast<Form15*>(p.window.Screen(522));
         if (!selector)
             return nullptr;
         selector->Option1[0]->click();
         selector->Command1->click();
         auto* list = dynamic_cast<Form17*>(p.window.Screen(524));
         if (!list)
             return nullptr;
         list->Grid1->setCurrentCell(0, 0);
         list->Command1->click();
         return p.window.Screen(52651);
     },
     [](QWidget& form) { return static_cast<StructureEditor&>(form).Text1; }, true},
    {"ConditionsFirstBox",
     [](testapp::StartedWithReach& p) -> QWidget* {
         p.window.RunCommand("mnuCondKasen");
         auto* select = dynamic_cast<frmCondSelect*>(p.window.Screen(5411));
         if (!select)
             return nullptr;
         select->Command1->click();
         return p.window.Screen(54112);
     },
     [](QWidget& form) { return static_cast<frmCondHonsen&>(form).Text1[0]; }, true},
};

class BoxOfAnOpenedScreen : public ManagedMainWindow, public ::testing::WithParamInterface<OpenedWithBox> {};

TEST_P(BoxOfAnOpenedScreen, HasTheKeysWithItsTextSelected)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    KeyTaker keys;
    // Opened twice: shown again, the box is entered afresh as well.
    for (int opened = 0; opened < 2; ++opened) {
        const QPointer<QWidget> screen = GetParam().open(program);
        ASSERT_TRUE(screen && screen->isVisible()) << opened;
        ASSERT_TRUE(testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == screen->parentWidget(); })) << opened;
        Settle();
        QLineEdit* box = GetParam().box(*screen);
        QWidget* taker = keys.type("3");
        EXPECT_EQ(taker, box) << opened << ": the key went to " << keys.last();
        EXPECT_EQ(box->text().toStdString(), "3") << opened;
        if (GetParam().asksOverTyped)
            messages.answer(msg::No);
        frameOf(screen)->close();
        ASSERT_TRUE(testapp::WaitUntil([&] { return !screen || !screen->isVisible(); }));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
    }
    EXPECT_EQ(messages.shown().size(), GetParam().asksOverTyped ? 2u : 0u) << messages.last().prompt;
}

INSTANTIATE_TEST_SUITE_P(Screens, BoxOfAnOpenedScreen, ::testing::ValuesIn(kOpenedWithBox),
                         [](const ::testing::TestParamInfo<OpenedWithBox>& info) { return std::string(info.param.name); });

// ファイル › 保存 by hand: the number typed over the one shown, ＯＫ clicked with the mouse and
// the question answered in a real box; whether the save went through.
bool saveByHand(fmdiMain& window, const char* number)
{
    window.RunCommand("menuWrite");
    const QPointer<Form6> save = dynamic_cast<Form6*>(window.Screen(512));
    if (!save || !testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == save->parentWidget(); }))
        return false;
    Settle();
    save->Text1->selectAll();
    if (!testapp::PressKeys({number}) || save->Text1->text() != number)
        return false;
    msg::QtMessages boxes(&window);
    msg::Service* before = msg::install(&boxes);
    testapp::OnActiveModal([](QWidget& shown) {
        if (auto* box = qobject_cast<QMessageBox*>(&shown))
            box->button(QMessageBox::Yes)->click();
    });
    clickWithMouse(*save->Command1);
    const bool saved = testapp::WaitUntil([&] { return !save || !save->isVisible(); });
    msg::install(before);
    Settle();
    return saved;
}

// What the engineer did just before opening 保存.
struct BeforeSave {
    const char* name;
    std::function<void(testapp::StartedWithReach&)> act;
};

const BeforeSave kBeforeSave[] = {
    {"ACompletedSave", [](testapp::StartedWithReach&) {}},
    {"RiverPickerClosedByItsButton",
     [](testapp::StartedWithReach& p) {
         p.window.RunCommand("mnuCondKasen");
         const QPointer<QWidget> picker = p.window.Screen(5411);
         ASSERT_TRUE(picker && testapp::WaitUntil([&] { return p.window.ScreenWithKeyboard() == picker->parentWidget(); }));
         Settle();
         ASSERT_TRUE(closeButton(*picker));
         clickWithMouse(*closeButton(*picker));
         ASSERT_TRUE(testapp::WaitUntil([&] { return !picker || !picker->isVisible(); }));
     }},
    {"BulkChangeClosedByItsCloseBox",
     [](testapp::StartedWithReach& p) {
         // The river picked first, then the change dialog closed by its ×.
         bool shown = false;
         testapp::OnActiveModal([&](QWidget& picker) {
             auto* rivers = dynamic_cast<fdlgSisenSel*>(&picker);
             ASSERT_TRUE(rivers);
             rivers->List1->setCurrentRow(0);
             testapp::OnActiveModal([&](QWidget& dialog) {
                 shown = dialog.windowTitle() == "河道断面一括変更";
                 dialog.windowHandle()->close();
             });
             rivers->cmdOK->click();
         });
         p.window.RunCommand("mnuSodoChg");
         ASSERT_TRUE(shown);
     }},
    {"RunConsoleClosedByEsc",
     [](testapp::StartedWithReach& p) {
         process::Command run;
         run.program = "/bin/sh";
         run.arguments = {"-c", "echo 不等流計算"};
         run.console = true;
         ASSERT_NE(process::SystemLauncher().start(run), 0);
         const QPointer<ConsoleWindow> console = p.window.findChild<ConsoleWindow*>("ConsoleWindow");
         ASSERT_TRUE(console && testapp::WaitUntil([&] { return console && testapp::ActiveOnTop(*console); }));
         ASSERT_TRUE(testapp::PressKeys({"Escape"}));
         ASSERT_TRUE(testapp::WaitUntil([&] { return !console || !console->isVisible(); }));
     }},

    {"AFlowRun",
     [](testapp::StartedWithReach& p) {
         testapp::EngineRun engines(p.root.root, {"selmar", "ruvane", "pavlek"});
         EXPECT_EQ(testapp::RunFlow(p.window), std::vector<std::string>{});
         ASSERT_EQ(engines.runner.started.size(), 1u);
     }},
};

class SaveAfter : public ManagedMainWindow, public ::testing::WithParamInterface<BeforeSave> {};

// A case saved by hand, then each of these: 保存 opened again takes a typed number in
// ケース番号, over the number shown.
TEST_P(SaveAfter, TakesATypedCaseNumber)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    KeyTaker keys;
    ASSERT_TRUE(saveByHand(window, "2"));
    ASSERT_NO_FATAL_FAILURE(GetParam().act(program));
    Settle();
    window.RunCommand("menuWrite");
    const QPointer<Form6> save = dynamic_cast<Form6*>(window.Screen(512));
    ASSERT_TRUE(save && save->isVisible());
    ASSERT_TRUE(testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == save->parentWidget(); }));
    Settle();
    QWidget* taker = keys.type("3");
    EXPECT_EQ(taker, save->Text1) << "the key went to " << keys.last();
    EXPECT_EQ(save->Text1->text().toStdString(), "3");
}

INSTANTIATE_TEST_SUITE_P(Closes, SaveAfter, ::testing::ValuesIn(kBeforeSave),
                         [](const ::testing::TestParamInfo<BeforeSave>& info) { return std::string(info.param.name); });

// 条件入力 closed by Esc, its close box or ctrl+F4 goes back to 河川名選択 as its キャンセル does.
TEST_F(ManagedMainWindow, TheConditionsClosedAnyWayGoBackToTheRiverPicker)
{
    testapp::StartedWithReach program("managedconditionsback");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    for (ScreenClosing way : {ScreenClosing::Esc, ScreenClosing::CloseBox, ScreenClosing::CtrlF4}) {
        window.RunCommand("mnuCondKasen");
        const QPointer<frmCondSelect> select = dynamic_cast<frmCondSelect*>(window.Screen(5411));
        ASSERT_TRUE(select);
        select->Command1->click();
        const QPointer<QWidget> conditions = window.Screen(54112);
        ASSERT_TRUE(conditions && conditions->isVisible() && !select->isVisible()) << screenClosingName(way);
        ASSERT_TRUE(testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == conditions->parentWidget(); }));
        Settle();
        if (way == ScreenClosing::CloseBox)
            frameOf(conditions)->close();
        else
            ASSERT_TRUE(testapp::PressKeys(way == ScreenClosing::Esc ? std::vector<std::string>{"Escape"}
                                                                     : std::vector<std::string>{"Control_L", "F4"}));
        ASSERT_TRUE(testapp::WaitUntil([&] { return !conditions || !conditions->isVisible(); })) << screenClosingName(way);
        Settle();
        ASSERT_TRUE(select) << screenClosingName(way);
        EXPECT_TRUE(select->isVisible()) << screenClosingName(way) << ": 河川名選択 stayed hidden";
        select->Command2->click();
        Settle();
    }
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// Return in 河川名選択 presses its ＯＫ, as in a dialog of its own.
TEST_F(ManagedMainWindow, ReturnPressesOkInTheRiverPicker)
{
    testapp::StartedWithReach program("managedreturn");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    window.RunCommand("mnuCondKasen");
    auto* picker = dynamic_cast<frmCondSelect*>(window.Screen(5411));
    ASSERT_TRUE(picker && testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == picker->parentWidget(); }));
    Settle();
    bool pressed = false;
    QObject::connect(picker->Command1, &QPushButton::clicked, [&] { pressed = true; });
    ASSERT_TRUE(testapp::PressKeys({"Return"}));
    EXPECT_TRUE(testapp::WaitUntil([&] { return pressed; }));
}

// Types the characters (X key names) one by one into the box that has the keyboard.
void typeKeys(const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        ASSERT_TRUE(testapp::PressKeys({key})) << "no test extension on the display";
}

// Return in an entry box of 条件入力 sets the row as 設定 does and the screen stays; ＯＫ stores
// a row typed and not set, setting it first.
TEST_F(ManagedMainWindow, ReturnInTheConditionsEntryBoxesSetsTheRow)
{
    testapp::StartedWithReach program("managedconditionsreturn");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    window.RunCommand("mnuCondKasen");
    auto* select = dynamic_cast<frmCondSelect*>(window.Screen(5411));
    ASSERT_TRUE(select);
    select->Command1->click();
    const QPointer<frmCondHonsen> conditions = dynamic_cast<frmCondHonsen*>(window.Screen(54112));
    ASSERT_TRUE(conditions && testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == conditions->parentWidget(); }));
    const auto discharge = [&](int row) {
        return program.shell.gdbWork
            ->scalar("SELECT 流量 FROM 支流条件流量配分テーブル WHERE 支流名 = ? ORDER BY rowid LIMIT 1 OFFSET ?",
                     {std::string(fixture::kMainRiver), row})
            .toDouble();
    };
    const double before[] = {discharge(0), discharge(1)};
    QLineEdit* box = conditions->Text1[2];
    for (int row : {0, 1}) {
        conditions->DBGrid1->setCurrentCell(row, 0);
        box->setFocus();
        box->selectAll();
        Settle();
        typeKeys(row == 0 ? std::vector<std::string>{"4", "3", "2", "1"} : std::vector<std::string>{"6", "5"});
        if (row == 0) {
            typeKeys({"Return"});
            ASSERT_TRUE(conditions && conditions->isVisible()) << "Return closed the screen";
            EXPECT_EQ(conditions->DBGrid1->item(0, 2)->text().toStdString(), "4321");
            EXPECT_EQ(discharge(0), before[0]) << "nothing is stored before ＯＫ";
        }
    }
    conditions->Command1->click();
    EXPECT_FALSE(conditions->isVisible());
    EXPECT_EQ(discharge(0), 4321.0);
    EXPECT_EQ(discharge(1), 65.0) << "ＯＫ dropped the row typed and not set (" << before[1] << ")";
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// 条件入力 closed by a key or its close box over a discharge typed and not stored asks first,
// as 終了 does: キャンセル (the default, so Return loses nothing) keeps the screen and the typed
// text, いいえ drops it, はい stores it as ＯＫ does. The program behind never quits.
TEST_F(ManagedMainWindow, TheConditionsClosedOverATypedValueAskFirst)
{
    testapp::StartedWithReach program("managedconditionsclose");
    program.start();
    fmdiMain& window = program.window;
    const auto discharge = [&] {
        return program.shell.gdbWork
            ->scalar("SELECT 流量 FROM 支流条件流量配分テーブル WHERE 支流名 = ? ORDER BY rowid LIMIT 1",
                     {std::string(fixture::kMainRiver)})
            .toDouble();
    };
    const double before = discharge();
    const struct {
        ScreenClosing way;
        msg::Answer answer;
        bool stays;
        double stored; // 0: as before
    } cases[] = {
        {ScreenClosing::Esc, msg::Cancel, true, 0},      {ScreenClosing::CloseBox, msg::Cancel, true, 0},
        {ScreenClosing::CtrlF4, msg::Cancel, true, 0},   {ScreenClosing::AltF4, msg::Cancel, true, 0},
        {ScreenClosing::Esc, msg::No, false, 0},         {ScreenClosing::AltF4, msg::Yes, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(screenClosingName(c.way));
        msg::ScriptedMessages messages;
        window.RunCommand("mnuCondKasen");
        auto* select = dynamic_cast<frmCondSelect*>(window.Screen(5411));
        ASSERT_TRUE(select);
        select->Command1->click();
        const QPointer<frmCondHonsen> conditions = dynamic_cast<frmCondHonsen*>(window.Screen(54112));
        ASSERT_TRUE(conditions &&
                    testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == conditions->parentWidget(); }));
        conditions->DBGrid1->setCurrentCell(0, 0);
        QLineEdit* box = conditions->Text1[2];
        box->setFocus();
        box->selectAll();
        Settle();
        typeKeys({"7"});
        messages.answer(c.answer);
        if (c.way == ScreenClosing::CloseBox)
            frameOf(conditions)->close();
        else
            ASSERT_TRUE(testapp::PressKeys(c.way == ScreenClosing::Esc      ? std::vector<std::string>{"Escape"}
                                           : c.way == ScreenClosing::CtrlF4 ? std::vector<std::string>{"Control_L", "F4"}
                                                                            : std::vector<std::string>{"Alt_L", "F4"}));
        ASSERT_TRUE(testapp::WaitUntil([&] { return !messages.shown().empty(); })) << "closed without a question";
        EXPECT_EQ(messages.shown().front().prompt.rfind("保存されていない変更があります。", 0), 0u) << messages.shown().front().prompt;
        EXPECT_EQ(msg::defaultButtonOf(messages.shown().front().style), 2);
        Settle();
        EXPECT_TRUE(window.isVisible());
        ASSERT_TRUE(conditions);
        EXPECT_EQ(conditions->isVisible(), c.stays);
        if (c.stays) {
            EXPECT_EQ(box->text().toStdString(), "7");
            conditions->Command2->click(); // キャンセル, the button: the engineer's own choice
            Settle();
        }
        EXPECT_EQ(discharge(), c.stored ? c.stored : before);
        EXPECT_EQ(messages.shown().size(), 1u) << messages.last().prompt;
        select->Command2->click();
        Settle();
    }
}

// A screen whose button refuses a value typed into one of its boxes.
struct RefusedValue {
    const char* name;
    std::function<QWidget*(testapp::StartedWithReach&)> open;
    std::function<QLineEdit*(QWidget&)> box;
    std::vector<std::string> typed; // X key names
    std::function<QAbstractButton*(QWidget&)> button;
    bool planned = false;
};

QWidget* weirEditor(testapp::StartedWithReach& p)
{
    p.window.RunCommand("menuKasen");
    auto* selector = dynamic_cast<Form15*>(p.window.Screen(522));
    if (!selector)
        return nullptr;
    selector->Option1[0]->click();
    selector->Command1->click();
    auto* list = dynamic_cast<Form17*>(p.window.Screen(524));
    if (!list)
        return nullptr;
    list->Grid1->setCurrentCell(0, 0);
    list->Command1->click();
    return p.window.Screen(52651);
}

QWidget* mainRiverConditions(testapp::StartedWithReach& p)
{
    p.window.RunCommand("mnuCondKasen");
    auto* select = dynamic_cast<frmCondSelect*>(p.window.Screen(5411));
    if (!select)
        return nullptr;
    select->Command1->click();
    // Its first row in the boxes, so that only the box typed into is refused.
    auto* conditions = dynamic_cast<frmCondHonsen*>(p.window.Screen(54112));
    if (conditions)
        conditions->DBGrid1->setCurrentCell(0, 0);
    return conditions;
}

const RefusedValue kRefusedValues[] = {
    {"WeirWidth", weirEditor, [](QWidget& f) { return static_cast<StructureEditor&>(f).Text2[3]; }, {"0"},
     [](QWidget& f) -> QAbstractButton* { return static_cast<StructureEditor&>(f).Command1; }},
    {"Discharge", mainRiverConditions, [](QWidget& f) { return static_cast<frmCondHonsen&>(f).Text1[2]; }, {"minus"},
     [](QWidget& f) -> QAbstractButton* { return static_cast<frmCondHonsen&>(f).Set_Button; }},
    {"Coefficient", [](testapp::StartedWithReach& p) { return shownBy(p, "mnuKeisuSettei", "Form29"); },
     [](QWidget& f) { return static_cast<Form29&>(f).Text1[1]; }, {"minus"},
     [](QWidget& f) -> QAbstractButton* { return static_cast<Form29&>(f).Command1; }},
    // 保存 of the planned editor, past the read-only boxes around the width.
    {"PlannedWidth",
     [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuKeikaku", "fdlgDanmenKeikakuEdit"); },
     [](QWidget& f) { return static_cast<SectionEditorForm&>(f).Text1[4]; }, {"minus"},
     [](QWidget& f) -> QAbstractButton* { return static_cast<SectionEditorForm&>(f).Command3; }, true},
    // d50 below captions of the grading curve that share their words with d10's.
    {"BedMaterialD50", [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuKasyo", "Form18", "2.9"); },
     [](QWidget& f) { return static_cast<Form18&>(f).Text3[4]; }, {"minus"},
     [](QWidget& f) -> QAbstractButton* { return static_cast<Form18&>(f).Command1; }},
    // The right bank's box of a row the left bank's box shares.
    {"PresentRightBankCrown",
     [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuGenkyo", "fdlgDanmenGenkyoEdit"); },
     [](QWidget& f) { return static_cast<SectionEditorForm&>(f).Text1[9]; }, {"minus"},
     [](QWidget& f) -> QAbstractButton* { return static_cast<SectionEditorForm&>(f).Command3; }},
};

class KeysAfterARefusal : public ManagedMainWindow, public ::testing::WithParamInterface<RefusedValue> {};

// A value typed, the keys moved on to a button and Space pressed there: the refusal, answered
// by Return, gives the keys to the box it names with its text selected, so that the next
// digit replaces the refused value.
TEST_P(KeysAfterARefusal, GoToTheBoxTheRefusalNames)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start(GetParam().planned);
    fmdiMain& window = program.window;
    KeyTaker keys;
    const QPointer<QWidget> screen = GetParam().open(program);
    ASSERT_TRUE(screen && testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == screen->parentWidget(); }));
    QLineEdit* box = GetParam().box(*screen);
    box->setFocus();
    box->selectAll();
    Settle();
    typeKeys(GetParam().typed);
    QAbstractButton* button = GetParam().button(*screen);
    button->setFocus();
    Settle();
    msg::QtMessages boxes(&window);
    msg::Service* before = msg::install(&boxes);
    std::string refusal;
    testapp::OnActiveModal([&](QWidget& shown) {
        if (auto* message = qobject_cast<QMessageBox*>(&shown)) {
            refusal = message->text().toStdString();
            QTest::keyClick(message, Qt::Key_Return);
        }
    });
    ASSERT_TRUE(testapp::PressKeys({"space"}));
    const bool refused = testapp::WaitUntil([&] { return !refusal.empty(); });
    msg::install(before);
    ASSERT_TRUE(refused) << "nothing was refused";
    ASSERT_TRUE(screen && screen->isVisible()) << refusal;
    Settle();
    QWidget* taker = keys.type("7");
    EXPECT_EQ(taker, box) << refusal << ": the key went to " << keys.last();
    EXPECT_EQ(box->text().toStdString(), "7") << refusal;
}

INSTANTIATE_TEST_SUITE_P(Screens, KeysAfterARefusal, ::testing::ValuesIn(kRefusedValues),
                         [](const ::testing::TestParamInfo<RefusedValue>& info) { return std::string(info.param.name); });

// 内挿断面 asks with ＯＫ and 閉じる: Return in its distance box presses ＯＫ, Esc closes it.
TEST_F(ManagedMainWindow, TheInterpolationToolTakesReturnAndEsc)
{
    testapp::StartedWithReach program("managednaisokeys");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    const QPointer<QWidget> tool = testapp::OpenNaiso(program);
    ASSERT_TRUE(tool && testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == tool->parentWidget(); }));
    auto* naiso = static_cast<Form12*>(tool.data());
    bool pressed = false;
    QObject::connect(naiso->Command1, &QPushButton::clicked, [&] { pressed = true; });
    naiso->Text1->setFocus();
    Settle();
    ASSERT_TRUE(testapp::PressKeys({"Return"}));
    EXPECT_TRUE(testapp::WaitUntil([&] { return pressed; })) << "Return did nothing";
    ASSERT_TRUE(tool && tool->isVisible());
    naiso->Text1->setFocus();
    Settle();
    ASSERT_TRUE(testapp::PressKeys({"Escape"}));
    EXPECT_TRUE(testapp::WaitUntil([&] { return !tool || !tool->isVisible(); })) << "Esc left 内挿断面 open";
}

// 保存, 位置検索 and 内挿断面, dialogs, with text typed into their entry box and closed each way
// through the window manager: ×, Esc, ctrl+F4 and alt+F4 ask over the typed text and close the
// dialog after 破棄, Return presses its ＯＫ over the typed text; the program behind never asks
// to quit.
TEST_F(ManagedMainWindow, TheChangedDialogsClosedEachWayWithTypedTextKeepTheProgram)
{
    testapp::StartedWithReach program("managedtypedwalk");
    program.start();
    fmdiMain& window = program.window;
    struct Dialog {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QLineEdit*(QWidget&)> box;
        std::function<QAbstractButton*(QWidget&)> ok;
        bool okAsks = false; // ＯＫ asks before it acts
        bool keeps = true;   // what is typed is work to keep, not a search
    };
    const Dialog dialogs[] = {
        {"保存", [&] { return (window.RunCommand("menuWrite"), window.Screen(512)); },
         [](QWidget& f) { return static_cast<Form6&>(f).Text2; },
         [](QWidget& f) -> QAbstractButton* { return static_cast<Form6&>(f).Command1; }, true},
        {"位置検索", [&] { return (window.RunCommand("menuGenkyo"), window.Screen(525)); },
         [](QWidget& f) { return static_cast<Form7&>(f).Combo1->lineEdit(); },
         [](QWidget& f) -> QAbstractButton* { return static_cast<Form7&>(f).Command1; }, false, false},
        {"内挿断面", [&] { return testapp::OpenNaiso(program); }, [](QWidget& f) { return static_cast<Form12&>(f).Text1; },
         [](QWidget& f) -> QAbstractButton* { return static_cast<Form12&>(f).Command1; }},
    };
    struct Way {
        const char* name;
        std::vector<std::string> keys; // none: the close box
    };
    const Way ways[] = {{"×", {}}, {"Esc", {"Escape"}}, {"ctrl+F4", {"Control_L", "F4"}}, {"alt+F4", {"Alt_L", "F4"}},
                        {"Return", {"Return"}}};
    // Return on every dialog (each takes it its own way); the ways out in turn over the dialogs
    // that keep what is typed, each closed by two of them (the question is the one owner's on
    // every way); alt+F4, the window manager's own, over the search as well.
    std::vector<std::pair<const Dialog*, const Way*>> walked;
    std::size_t keeping = 0;
    for (const Way& way : ways) {
        if (way.name == std::string("Return")) {
            for (const Dialog& dialog : dialogs)
                walked.emplace_back(&dialog, &way);
            continue;
        }
        const Dialog* dialog = &dialogs[keeping++ % std::size(dialogs)];
        while (!dialog->keeps)
            dialog = &dialogs[keeping++ % std::size(dialogs)];
        walked.emplace_back(dialog, &way);
        if (way.name == std::string("alt+F4"))
            for (const Dialog& search : dialogs)
                if (!search.keeps)
                    walked.emplace_back(&search, &way);
    }
    for (const auto& [dialogAt, wayAt] : walked) {
        const Dialog& dialog = *dialogAt;
        const Way& way = *wayAt;
        SCOPED_TRACE(std::string(dialog.name) + " by " + way.name);
        const bool isReturn = way.name == std::string("Return");
        msg::ScriptedMessages messages;
        const QPointer<QWidget> form = dialog.open();
        ASSERT_TRUE(form && testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == form->parentWidget(); }));
        QLineEdit* box = dialog.box(*form);
        ASSERT_TRUE(box);
        bool pressed = false;
        const QMetaObject::Connection ok = QObject::connect(dialog.ok(*form), &QAbstractButton::clicked, [&] { pressed = true; });
        box->setFocus();
        box->selectAll();
        Settle();
        typeKeys({"5"});
        EXPECT_EQ(box->text().toStdString(), "5");
        if (isReturn && dialog.okAsks)
            messages.answer(msg::No); // the save is not wanted here
        // The typed 5 is not stored: every way out asks first, and 破棄 closes.
        if (!isReturn && dialog.keeps)
            messages.answer(msg::No);
        if (way.keys.empty())
            frameOf(form)->close();
        else
            ASSERT_TRUE(testapp::PressKeys(way.keys));
        if (isReturn)
            EXPECT_TRUE(testapp::WaitUntil([&] { return pressed; })) << "Return did not press ＯＫ";
        else
            EXPECT_TRUE(testapp::WaitUntil([&] { return !form || !form->isVisible(); })) << "the dialog stayed";
        Settle();
        QObject::disconnect(ok);
        EXPECT_FALSE(pressed && !isReturn) << "closed by ＯＫ";
        EXPECT_TRUE(window.isVisible());
        for (const std::string& prompt : messages.prompts())
            EXPECT_EQ(prompt.find("Valmoraを終了しますか"), std::string::npos) << "the program behind asked to quit";
        if (!isReturn && dialog.keeps) {
            ASSERT_FALSE(messages.prompts().empty());
            EXPECT_EQ(messages.prompts().front().rfind("保存されていない変更があります。", 0), 0u);
        }
        // Whatever stayed open closes before the next way.
        for (std::int32_t code : {512, 525, 531})
            if (QWidget* open = window.Screen(code); open && open->isVisible())
                frameOf(open)->close();
        Settle();
        // A frame closed by its close box goes once the program's own loop runs again,
        // which the test's waits stand in for only partly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ctrl+F4, pressed as a keyboard does, closes the screen used before once the one over it has
// closed: 保存データ処理 after the section editor closed by ctrl+F4 and the quit question was
// declined, the section editor after 内挿断面 closed by its 閉じる.
TEST_F(ManagedMainWindow, CtrlF4ClosesTheScreenUsedBefore)
{
    testapp::StartedWithReach program("managedctrlf4");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    const auto ctrlF4Closes = [&](const QPointer<QWidget>& screen, const char* name) {
        ASSERT_TRUE(screen && screen->isVisible()) << name;
        Settle();
        ASSERT_TRUE(testapp::PressKeys({"Control_L", "F4"}));
        EXPECT_TRUE(testapp::WaitUntil([&] { return !screen || !screen->isVisible(); })) << name << " stayed open";
    };
    window.RunCommand("menuDataSyori");
    const QPointer<QWidget> archives = window.mdiArea()->findChild<QWidget*>("FormBkupDb");
    const QPointer<QWidget> editor = program.openPresent("5.0");
    ASSERT_TRUE(editor && testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == editor->parentWidget(); }));
    ctrlF4Closes(editor, "the section editor");
    declineQuit(window);
    ctrlF4Closes(archives, "保存データ処理");

    const QPointer<QWidget> tool = testapp::OpenNaiso(program);
    const QPointer<QWidget> present = window.Screen(5262);
    ASSERT_TRUE(tool && testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == tool->parentWidget(); }));
    Settle();
    static_cast<Form12*>(tool.data())->Command2->click();
    ASSERT_TRUE(testapp::WaitUntil([&] { return !tool || !tool->isVisible(); }));
    ctrlF4Closes(present, "the section editor under 内挿断面");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

INSTANTIATE_TEST_SUITE_P(Screens, KeysAfterClosing, ::testing::ValuesIn(kClosedScreens),
                         [](const ::testing::TestParamInfo<ClosedScreen>& info) { return std::string(info.param.name); });

// ctrl+F4 closes the screen that has the keyboard and Esc and alt+F4 a dialog inside the main
// window; alt+F4 over a screen that is no dialog, as the window manager takes it or as the
// program does, asks to quit and closes no screen; the question says that the reach edited
// since its read is not saved and keeps it on Return (いいえ is its default).
TEST_F(ManagedMainWindow, TheCloseKeysCloseTheScreenTheDialogAndTheMainWindow)
{
    testapp::StartedWithReach program("managedkeys");
    program.start();
    // An edit since the read: the work database holds what no master or case file does.
    program.shell.state.openCase.WorkChanged();
    ASSERT_TRUE(program.shell.state.openCase.Edited());
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    for (const auto& [command, code] : {std::pair{"menuGenkyo", 525}, std::pair{"menuWrite", 512}}) {
        for (const char* key : {"ctrl+F4", "Escape", "alt+F4 of the manager", "alt+F4 of the program"}) {
            window.RunCommand(command);
            // Closed, the screen may be deleted: it is watched, not held.
            const QPointer<QWidget> screen = window.Screen(code);
            ASSERT_TRUE(screen && screen->isVisible()) << command << " " << key;
            ASSERT_TRUE(testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == screen->parentWidget(); }))
                << command << " " << key;
            const std::string pressed = key;
            if (pressed == "Escape")
                ASSERT_TRUE(testapp::PressKeys({"Escape"}));
            else if (pressed == "alt+F4 of the manager")
                ASSERT_TRUE(testapp::PressKeys({"Alt_L", "F4"}));
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4,
                                pressed == "ctrl+F4" ? Qt::ControlModifier : Qt::AltModifier);
            EXPECT_TRUE(testapp::WaitUntil([&] { return !screen || !screen->isVisible(); }))
                << command << " " << key << ": the screen stayed";
            Settle();
            EXPECT_TRUE(window.isVisible()) << command << " " << key;
        }
    }
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    const char* const question = "保存されていない変更があります。\r\nValmoraを終了しますか ?";
    for (const bool throughManager : {true, false}) {
        window.RunCommand("menuDataSyori");
        const QPointer<QWidget> archives = window.mdiArea()->findChild<QWidget*>("FormBkupDb");
        ASSERT_TRUE(archives && archives->isVisible());
        ASSERT_TRUE(testapp::WaitUntil([&] { return window.ScreenWithKeyboard() == archives->parentWidget(); }));
        messages.answer(msg::No);
        const std::size_t asked = messages.shown().size();
        if (throughManager)
            ASSERT_TRUE(testapp::PressKeys({"Alt_L", "F4"})) << "no test extension on the display";
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::AltModifier);
        ASSERT_TRUE(testapp::WaitUntil([&] { return messages.shown().size() > asked; }))
            << (throughManager ? "openbox's " : "") << "alt+F4 did not ask";
        EXPECT_EQ(messages.last().prompt, question);
        EXPECT_EQ(msg::defaultButtonOf(messages.last().style), 1) << "はい is the default over unsaved work";
        Settle();
        EXPECT_TRUE(archives && archives->isVisible()) << "alt+F4 closed the screen";
        EXPECT_TRUE(window.isVisible());
    }
}

// The quit question as a real box over the main window, answered いいえ: the main window has
// the keyboard again and its menus answer.
TEST_F(ManagedMainWindow, AfterNoToTheQuitQuestionTheMainWindowTakesInput)
{
    testapp::StartedWithReach program("managedquit");
    program.start();
    program.shell.state.openCase.WorkChanged(); // an edit since the read
    ASSERT_TRUE(program.shell.state.openCase.Edited());
    fmdiMain& window = program.window;
    msg::QtMessages boxes(&window);
    msg::Service* before = msg::install(&boxes);
    window.activateWindow();
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(window); }));
    bool asked = false;
    testapp::OnActiveModal([&](QWidget& shown) {
        auto* box = qobject_cast<QMessageBox*>(&shown);
        ASSERT_TRUE(box);
        asked = box->text() == "保存されていない変更があります。\nValmoraを終了しますか ?";
        EXPECT_EQ(box->parentWidget(), &window);
        box->button(QMessageBox::No)->click();
    });
    window.windowHandle()->close(); // the close box
    msg::install(before);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(testapp::WaitUntil([&] { return window.isActiveWindow(); })) << "the keyboard went elsewhere";
    // Typed input reaches it: ctrl+F4 on an open screen closes that screen.
    window.RunCommand("menuGenkyo");
    Settle();
    const QPointer<QWidget> search = window.Screen(525);
    ASSERT_TRUE(search && search->isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F4, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(search && search->isVisible());
}

// A capacity list asked for just after a real box closed over the main window (which the
// window manager then gives the keyboard back) stands above the main window, with the
// keyboard, also when it was open already.
TEST_F(ManagedMainWindow, TheCapacityListShownAfterABoxComesInFront)
{
    testapp::StartedWithReach program("managedcapacitylist");
    program.start();
    fmdiMain& window = program.window;
    const std::string root = program.root.root.string(), case1 = apppaths::GetCaseDir(root, 1);
    ryukatest::WriteCapacityCase(case1, 3);
    const runoutcome::Ended ended = *runoutcome::Capacity(root + "/simulate", case1).ended;
    // Open already, then the main window takes the keyboard; the list is asked for again.
    FormKekkaRyuka list(&window, root);
    ASSERT_TRUE(list.Show(ended, case1 + "/ryuka.dat"));
    Settle();
    window.activateWindow();
    window.raise();
    Settle();
    msg::QtMessages boxes(&window);
    msg::Service* before = msg::install(&boxes);
    QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->button(QMessageBox::Ok)->click();
    });
    msg::box("一覧を開きます。", msg::Information);
    msg::install(before);
    ASSERT_TRUE(list.Show(ended, case1 + "/ryuka.dat"));
    Settle();
    const auto order = Display().Stacking();
    const auto at = [&order](const QWidget& w) { return std::find(order.begin(), order.end(), w.winId()) - order.begin(); };
    EXPECT_GT(at(list), at(window)) << "the list behind the main window";
    EXPECT_TRUE(list.isActiveWindow()) << "the keyboard stayed with the main window";
    EXPECT_TRUE(onScreen(list).save(QString::fromStdString(testsupport::PictureFile("capacity_list_in_front.png"))));
}

// The case pickers (情報リスト表示's and the plot's), closed, leave the index map as it was.
TEST_F(ManagedMainWindow, AClosedCasePickerLeavesNoPictureOnTheMap)
{
    testapp::StartedWithReach program("managedpicker2");
    program.start();
    fmdiMain& window = program.window;
    testapp::SaveCase(window, 1);
    window.raise();
    window.activateWindow();
    Settle();
    QWidget* area = window.mdiArea()->viewport();
    const QImage before = onScreen(*area);
    bool shown = false;
    {
        testapp::ModalScript script;
        // Closed once the display has shown it.
        script.on<fdlgBkupSel>([&](fdlgBkupSel& picker) {
            shown = picker.isVisible();
            QTimer::singleShot(800, &picker, [&picker] { picker.Command2->click(); });
        });
        window.RunCommand("mnuFutoListOnly");
    }
    ASSERT_TRUE(shown);
    Settle();
    window.RunCommand("menuPlotJudan");
    Settle();
    ASSERT_TRUE(window.FutouPlotPicker() && window.FutouPlotPicker()->isVisible());
    window.FutouPlotPicker()->Command2->click();
    Settle();
    const QImage after = onScreen(*area);
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_EQ(changed, 0);
    after.save(QString::fromStdString(testsupport::PictureFile("map_after_picker.png")));
}

// The run console is a window of its own: Esc, ctrl+F4 and alt+F4 (the window manager's) close it.
TEST_F(ManagedMainWindow, TheRunConsoleClosesOnItsKeys)
{
    testapp::StartedWithReach program("managedconsolekeys");
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(program.shell, program.window));
    Settle();
    for (const std::vector<std::string>& keys : std::vector<std::vector<std::string>>{{"Escape"}, {"Control_L", "F4"}, {"Alt_L", "F4"}}) {
        const std::string name = keys.size() == 1 ? keys[0] : keys[0] + "+" + keys[1];
        process::Command run;
        run.program = "/bin/sh";
        run.arguments = {"-c", "echo 流下能力計算"};
        run.console = true;
        ASSERT_NE(process::SystemLauncher().start(run), 0);
        const QPointer<ConsoleWindow> console = program.window.findChild<ConsoleWindow*>("ConsoleWindow");
        ASSERT_TRUE(console) << name;
        ASSERT_TRUE(testapp::WaitUntil([&] { return console && testapp::ActiveOnTop(*console); })) << name;
        ASSERT_TRUE(testapp::PressKeys(keys)) << name;
        EXPECT_TRUE(testapp::WaitUntil([&] { return !console || !console->isVisible(); })) << name << " left it open";
        if (console)
            console->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
    }
}

// The saved cases' grid, tabbed into at each opening, has no case chosen: the first Down
// chooses the first case, the next the second.
TEST_F(ManagedMainWindow, TheFirstDownInTheCaseGridChoosesTheFirstCase)
{
    testapp::StartedWithReach program("managedcasegrid");
    program.start();
    fmdiMain& window = program.window;
    testapp::SaveCase(window, 1);
    testapp::SaveCase(window, 2);
    for (const char* opening : {"first opening", "second opening"}) {
        std::vector<int> chosen;
        {
            msg::ScriptedMessages messages;
            testapp::OnActiveModal([&](QWidget& select) {
                auto* which = dynamic_cast<fdlgOpenSelect*>(&select);
                ASSERT_TRUE(which);
                testapp::OnActiveModal([&](QWidget& shown) {
                    auto* d = dynamic_cast<fdlgOpenBkup*>(&shown);
                    ASSERT_TRUE(d);
                    for (int tabs = 0; tabs < 5 && (tabs == 0 || QApplication::focusWidget() != d->Grid1); ++tabs)
                        ASSERT_TRUE(testapp::PressKeys({"Tab"}));
                    ASSERT_EQ(QApplication::focusWidget(), d->Grid1);
                    for (int down = 0; down < 2; ++down) {
                        ASSERT_TRUE(testapp::PressKeys({"Down"}));
                        chosen.push_back(choicelists::ChosenRow(*d->Grid1));
                    }
                    // The first opening opens the case chosen; the dialog is kept for the next.
                    (opening == std::string("first opening") ? d->Command1 : d->Command2)->click();
                });
                which->Option1[1]->setChecked(true);
                which->cmdOK->click();
            });
            window.RunCommand("menuRead");
        }
        EXPECT_EQ(chosen, (std::vector<int>{0, 1})) << opening;
        Settle();
    }
}

// The run console stays over the main window while its batch runs: a click on the main window,
// the main window taking the keyboard or a screen opened there leaves it in view.
TEST_F(ManagedMainWindow, TheRunConsoleStaysOverTheMainWindow)
{
    testapp::StartedWithReach program("managedconsoleover");
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(program.shell, program.window));
    Settle();
    fmdiMain& window = program.window;
    process::Command run;
    run.program = "/bin/sh";
    run.arguments = {"-c", "echo 河床変動計算; sleep 120"};
    run.console = true;
    ASSERT_NE(process::SystemLauncher().start(run), 0);
    const QPointer<ConsoleWindow> console = window.findChild<ConsoleWindow*>("ConsoleWindow");
    ASSERT_TRUE(console);
    ASSERT_TRUE(testapp::WaitUntil([&] { return console && testapp::ActiveOnTop(*console); }));
    const auto consoleAbove = [&] {
        const auto order = Display().Stacking();
        const auto at = [&order](const QWidget& w) { return std::find(order.begin(), order.end(), w.winId()) - order.begin(); };
        return console && at(*console) < std::ptrdiff_t(order.size()) && at(*console) > at(window);
    };
    const QRect frame = window.frameGeometry();
    ASSERT_TRUE(testapp::Click(QPoint(frame.left() + 40, frame.bottom() - 40)));
    Settle();
    EXPECT_TRUE(consoleAbove()) << "a click on the main window";
    window.activateWindow();
    window.raise();
    Settle();
    EXPECT_TRUE(consoleAbove()) << "the main window raised";
    window.RunCommand("menuDataSyori");
    Settle();
    EXPECT_TRUE(window.Archives() && window.Archives()->isVisible());
    EXPECT_TRUE(consoleAbove()) << "保存データ処理 opened";
    if (console)
        console->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ManagedMainWindow, TheRunConsoleFitsTheScreenAndKeepsTheWholeRun)
{
    testapp::StartedWithReach program("managedconsole");
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(program.shell, program.window));
    Settle();
    process::Command run;
    run.program = "/bin/sh";
    run.arguments = {"-c", "for i in $(seq 1 20000); do echo 流下能力計算 $i; done"};
    run.console = true;
    ASSERT_NE(process::SystemLauncher().start(run), 0);
    ConsoleWindow* console = program.window.findChild<ConsoleWindow*>("ConsoleWindow");
    ASSERT_TRUE(console);
    for (int i = 0; i < 50 && !console->Finished(); ++i)
        Settle();
    ASSERT_TRUE(console->Finished());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = console->frameGeometry();
    EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                           << frame.height();
    EXPECT_GT(console->geometry().top(), frame.top()) << "its title bar";
    EXPECT_EQ(console->Output->document()->blockCount(), 20001);
    console->Output->verticalScrollBar()->setValue(0);
    const QString top = console->Output->cursorForPosition(QPoint(2, 2)).block().text();
    EXPECT_EQ(top.toStdString(), "流下能力計算 1");
    console->close();
}

} // namespace
