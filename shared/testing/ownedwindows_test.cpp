// Windows that disable their owner or stay over it, under a real window manager: after a
// message box and after the main window is activated, each kind stays above its owner.
#include "valmora/chart/forms/frmQdChart.h"
#include "platform/testing/scratch.h"
#include "valmora/sections/forms/sectioneditorform.h"
#include "valmora/sections/forms/sectiontoolforms.h"
#include "valmora/sections/rules/testing/sectionedits_testing.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/testing/testapp.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/screenfit.h"
#include "shared/widgets/ownedwindow.h"
#include "pellock/forms/NendoForm.h"
#include "viewer/forms/fdlgPrintRange.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using testapp::Display;
using testapp::Settle;

// Where the window stands against the main window in the window manager's stacking.
bool above(const QWidget& window, const QWidget& main)
{
    const auto order = Display().Stacking();
    const auto at = [&](const QWidget& w) { return std::find(order.begin(), order.end(), w.winId()) - order.begin(); };
    return at(window) < std::ptrdiff_t(order.size()) && at(window) > at(main);
}

// A main window with an MDI area, as the program's, holding `editor`.
struct MainWindow {
    QMainWindow main;
    explicit MainWindow(QWidget* editor)
    {
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(1000, 800);
        area->addSubWindow(editor)->show();
        main.show();
        // Framed where the manager puts it: what is centred over it goes by its frame.
        EXPECT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(main) && main.frameGeometry() != main.geometry(); }));
        Settle();
    }
};

// The window is shown; it must stay above the main window after a message box over the
// main window and after the main window is activated, as a click on it does.
void expectStaysAbove(const QWidget& window, QMainWindow& main, const std::string& kind)
{
    Settle();
    ASSERT_TRUE(window.isVisible()) << kind;
    EXPECT_TRUE(above(window, main)) << kind << " when shown";
    {
        QMessageBox box(QMessageBox::Warning, "Valmora", "高さ 数値チェックエラー", QMessageBox::Ok, &main);
        box.setWindowModality(Qt::NonModal);
        box.show();
        Settle();
    }
    main.activateWindow();
    Settle();
    EXPECT_TRUE(above(window, main)) << kind << " after a message box";
    main.raise();
    main.activateWindow();
    Settle();
    EXPECT_TRUE(above(window, main)) << kind << " after the main window was activated";
}

class GridOverEditor : public sectiontest::EditorTest {
protected:
    void SetUp() override
    {
        Display();
        EditorTest::SetUp();
        testapp::Application();
    }
};

TEST_F(GridOverEditor, StaysAboveTheDisabledEditorCentredOverTheMainWindow)
{
    addSection(9001, 1.0f, {{1, 0, 10}, {2, 10, 10}, {0, 20, 2}, {0, 30, 0}, {3, 60, 10}, {4, 70, 10}});
    present->Read(sectiontest::kRiver, "1", sections::ReadFlag::Fresh);
    SectionEditorHost host{[] {}, {}, [this]() -> jet::Database& { return *index; }, {}, {}, {}};
    auto* editor = new SectionEditorForm(*present, std::move(host));
    editor->Disp();
    MainWindow window(editor);
    present->ActivateEditor();
    editor->Command1->click();
    ASSERT_TRUE(editor->GridForm);
    EXPECT_FALSE(editor->Pic1->isEnabled());
    const QWidget& grid = *editor->GridForm;
    expectStaysAbove(grid, window.main, "coordinate grid");
    const QPoint offset = grid.frameGeometry().center() - window.main.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
}

viewer::DisplaySettings settings;

struct WindowCase {
    const char* name;
    const char* kind;
    // Makes the window over the main window and shows it modal, as its program does.
    std::function<QDialog*(QWidget& main)> make;
};

const WindowCase kCases[] = {
    {"RiverbedChart", "riverbed chart", [](QWidget& main) -> QDialog* { return new frmQdChart(&main); }},
    {"PellockDialog", "Pellock dialog", [](QWidget& main) -> QDialog* { return new NendoForm(&main); }},
    {"ViewerDialog", "viewer dialog", [](QWidget& main) -> QDialog* { return new viewer::fdlgPrintRange(&main, settings, 4); }},
};

class ModalOverMain : public ::testing::TestWithParam<WindowCase> {
protected:
    static void SetUpTestSuite()
    {
        Display();
        testapp::Application();
    }
};

TEST_P(ModalOverMain, StaysAboveTheMainWindow)
{
    MainWindow window(new QWidget);
    std::unique_ptr<QDialog> dialog(GetParam().make(window.main));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    expectStaysAbove(*dialog, window.main, GetParam().kind);
}

// Closed by its close box or by Esc, the dialog ends its modality: the main window takes
// input again.
TEST_P(ModalOverMain, GivesTheMainWindowBackOnCloseBoxAndEsc)
{
    MainWindow window(new QWidget);
    for (const bool escape : {false, true}) {
        std::unique_ptr<QDialog> dialog(GetParam().make(window.main));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(*dialog); }));
        ASSERT_EQ(QApplication::activeModalWidget(), dialog.get());
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->windowHandle()->close();
        static_cast<void>(testapp::WaitUntil([&] { return !dialog->isVisible(); }));
        EXPECT_FALSE(dialog->isVisible()) << GetParam().kind << (escape ? " Esc" : " close box");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << GetParam().kind << (escape ? " Esc" : " close box");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModalOverMain, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// Windows of their own (the viewer, the flow-capacity list) open inside the screen's available
// area, frame and title bar included, even where their owner stands low on the screen and the
// window manager would centre them over it; one larger than the screen is made to fit.
TEST(WindowOnScreen, OpensInsideTheAvailableArea)
{
    Display();
    testapp::Application();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setWindowTitle("Valmora");
    owner.setGeometry(area.left() + 100, area.bottom() - 160, 600, 100);
    owner.show();
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(owner); }));
    // The viewer's fixed size, the list's size, and more than the screen holds.
    for (const QSize size : {QSize(794, 575), QSize(1100, 700), QSize(area.width() + 200, area.height() + 200)}) {
        QWidget window(&owner, Qt::Window);
        window.setWindowTitle("流下能力計算結果リスト");
        window.resize(size);
        window.move(area.left() + 40, area.bottom() - 120);
        ownedwindow::ShowOnScreen(window);
        // Framed by the manager, then moved inside.
        static_cast<void>(testapp::WaitUntil([&] { return area.contains(window.frameGeometry()) && testapp::Managed(window); }));
        ASSERT_TRUE(window.isVisible());
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(
            testsupport::PictureFile("on_screen_" + std::to_string(size.width()) + ".png")));
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << size.width() << "x" << size.height() << " at " << window.frameGeometry().x() << ","
            << window.frameGeometry().y() << " " << window.frameGeometry().width() << "x"
            << window.frameGeometry().height();
    }
}

} // namespace
