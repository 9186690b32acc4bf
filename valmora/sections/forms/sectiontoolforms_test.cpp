// The tool windows under the offscreen platform: the raise and the excavation dialog driven
// through the editor, the coordinate grid window, and the section list printed to PDF.
#include "valmora/sections/forms/sectioneditorform.h"
#include "valmora/sections/rules/testing/sectionedits_testing.h"
#include "valmora/sections/forms/sectiontoolforms.h"

#include "shared/common/apppaths.h"
#include "platform/text/cp932.h"
#include "valmora/shell/rules/formrules.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"
#include "shared/testing/manageddisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

using namespace sections;
using sectiontest::kRiver;

namespace {

class ToolFormsTest : public sectiontest::EditorTest {
protected:
    int menuStates = 0;
    bool hostFails = false; // the main window's menu update and interpolation throw
    std::unique_ptr<SectionEditorForm> form;

    void SetUp() override
    {
        EditorTest::SetUp();
        testapp::Application();
    }
    void openEditor()
    {
        addSection(9001, 1.0f, {{1, 0, 10}, {2, 10, 10}, {0, 20, 2}, {0, 30, 0}, {0, 40, 1}, {0, 50, 3}, {3, 60, 10}, {4, 70, 10}});
        present->Read(kRiver, "1", ReadFlag::Fresh);
        auto failing = [this] {
            if (hostFails)
                throw msg::NumberedError(3000, "予約済みエラーです。");
        };
        SectionEditorHost host{[this, failing] { failing(), ++menuStates; }, failing,
                               [this]() -> jet::Database& { return *index; }, {}, {}, {}};
        form = std::make_unique<SectionEditorForm>(*present, std::move(host));
        form->Disp();
        form->show();
        present->ActivateEditor();
    }
    // The picture pixel of a section point.
    QPointF at(double distance, double height) const
    {
        const auto& t = present->Section().transform;
        return {t.CnvX(distance) / TwipsPerPixel, t.CnvY(height) / TwipsPerPixel};
    }
};

int pdfPages(const std::string& pdf)
{
    const std::regex page(R"(/Type\s*/Page[^s])");
    return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Runs a look at the screen each time a box is about to be shown.
class LookingMessages : public msg::ScriptedMessages {
public:
    std::function<void()> look;
    msg::Answer box(const msg::Box& box) override
    {
        if (look)
            look();
        return ScriptedMessages::box(box);
    }
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

TEST_F(ToolFormsTest, TheRaisedLevelIsMarkedWhileTheQuestionIsAsked)
{
    LookingMessages boxes;
    openEditor();
    form->RaiseButton->click();
    QApplication::processEvents();
    PaintCounter counter;
    form->Pic1->installEventFilter(&counter);
    bool redTick = false;
    int paintedBeforeAsking = 0;
    boxes.look = [&] {
        // Updates are delivered on the platform's next frame.
        QElapsedTimer waited;
        waited.start();
        while (counter.paints == 0 && waited.elapsed() < 2000) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        paintedBeforeAsking = counter.paints;
        const QImage shot = testapp::Screenshot(*form->Pic1, "raise_question.png");
        const QPointF p = at(35, 5);
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = shot.pixelColor(int(p.x()) + dx, int(p.y()) + dy);
                redTick = redTick || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
            }
    };
    boxes.answer(msg::No);
    EXPECT_TRUE(form->BedClick(Qt::LeftButton, at(35, 5)));
    EXPECT_EQ(boxes.last().prompt, "これでいいですか。");
    EXPECT_TRUE(redTick);
    // The picture was painted anew before the box took over the screen.
    EXPECT_GT(paintedBeforeAsking, 0);
}

// Every panel box takes typing only where 保存 writes it: the survey year shows the master
// row's year and takes no key, so nothing typed there is lost.
TEST_F(ToolFormsTest, APanelBoxTakesTypingOnlyWhereTheSaveWritesIt)
{
    msg::ScriptedMessages boxes;
    openEditor();
    for (const PanelField& f : PanelFields(SectionKind::Present)) {
        QLineEdit* box = form->Text1[std::size_t(f.index)];
        ASSERT_NE(box, nullptr) << f.column;
        const bool typed = box->isEnabled() && !box->isReadOnly();
        EXPECT_EQ(typed, f.saved) << f.column;
    }
    QLineEdit* year = form->Text1[16];
    EXPECT_EQ(year->text().toStdString(), "2010");
    year->setFocus();
    QTest::keyClicks(year, "1999");
    EXPECT_EQ(year->text().toStdString(), "2010");
}

// Another window changed the shown section's spacing: the editor shows it once it is
// activated again, and a pick mode shows in the picture's pointer.
TEST_F(ToolFormsTest, TheEditorShowsTheStoredRowWhenActivatedAndItsModeInThePointer)
{
    msg::ScriptedMessages boxes;
    openEditor();
    EXPECT_EQ(form->Text2->text().toStdString(), "100");
    work->execute("UPDATE 河川マスターテーブル SET 区間距離 = 12.5 WHERE レコード情報 = 9001");
    // A value with every digit a single holds shows whole in its box.
    work->execute("UPDATE 現況河道断面テーブル SET 現況河床高 = -0.0001234567 WHERE レコード情報 = 9001");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(form->Text2->text().toStdString(), "12.5");
    EXPECT_EQ(form->Text1[4]->text().toStdString(), "-0.0001234567");

    EXPECT_EQ(form->Pic1->cursor().shape(), Qt::CrossCursor);
    for (QPushButton* mode : {form->RaiseButton, form->Syokusei, form->ExcavateButton}) {
        mode->click();
        EXPECT_EQ(form->Pic1->cursor().shape(), Qt::PointingHandCursor) << mode->text().toStdString();
        form->CancelEdits();
        EXPECT_EQ(form->Pic1->cursor().shape(), Qt::CrossCursor) << mode->text().toStdString();
    }
    form->Command4->click(); // 粗度係数
    EXPECT_EQ(form->Pic1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(*form, "editor_roughness_pointer.png")));
}

TEST_F(ToolFormsTest, RaiseAndExcavationThroughTheEditor)
{
    msg::ScriptedMessages boxes;
    openEditor();
    form->RaiseButton->click();
    EXPECT_EQ(state.SectionEditMode, 2);
    // The other editor is the active one: the click is not this editor's.
    state.ActiveSectionEditor = SectionKind::Planned;
    EXPECT_FALSE(form->BedClick(Qt::LeftButton, at(35, 5)));
    present->ActivateEditor();
    boxes.answer(msg::Yes);
    EXPECT_TRUE(form->BedClick(Qt::LeftButton, at(35, 5)));
    EXPECT_EQ(present->Section().points.size(), 6u);
    EXPECT_EQ(state.SectionEditMode, -1);

    form->ExcavateButton->click();
    EXPECT_TRUE(form->BedClick(Qt::LeftButton, at(0, 10)));
    EXPECT_TRUE(form->BedClick(Qt::LeftButton, at(70, 10)));
    ASSERT_TRUE(form->KussakuDialog->isVisible());
    EXPECT_EQ(form->KussakuDialog->windowTitle().toStdString(), "現況河道河床掘削");
    EXPECT_EQ(form->KussakuDialog->Text1[0]->text().toStdString(), "0.000");
    EXPECT_FALSE(form->Pic1->isEnabled());
    form->KussakuDialog->Text1[0]->setText("1");
    form->KussakuDialog->Command1->click();
    EXPECT_FALSE(form->KussakuDialog->isVisible());
    EXPECT_TRUE(form->Pic1->isEnabled());
    EXPECT_NEAR(scratchRows(9001)[0][2], 9, 1e-5);
    EXPECT_TRUE(present->Section().pointsChanged);
    EXPECT_TRUE(boxes.shown().size() == 1u) << boxes.last().prompt;
}

TEST_F(ToolFormsTest, CoordinateGridWindowEditsAndCloses)
{
    msg::ScriptedMessages boxes;
    openEditor();
    form->Command1->click();
    ASSERT_TRUE(form->GridForm && form->GridForm->isVisible());
    CoordinateGridForm& grid = *form->GridForm;
    EXPECT_EQ(grid.windowTitle().toStdString(), "現況河道断面座標変更");
    EXPECT_EQ(state.OpenViewFlags & 0x4000, 0x4000);
    EXPECT_FALSE(form->Pic1->isEnabled());
    EXPECT_EQ(grid.Grid1->rowCount(), 10);
    EXPECT_EQ(grid.Grid1->item(3, 1)->text().toStdString(), "30");

    grid.Grid1->setCurrentCell(3, 0);
    EXPECT_EQ(grid.Text2->text().toStdString(), "0");
    EXPECT_EQ(grid.Combo1->currentText().toStdString(), "0不明");
    grid.Text2->setText("-1.25");
    grid.Command4->click();
    EXPECT_EQ(grid.Grid1->item(3, 2)->text().toStdString(), "-1.25");
    grid.Command1->click();
    EXPECT_FALSE(grid.isVisible());
    EXPECT_TRUE(form->Pic1->isEnabled());
    EXPECT_EQ(state.OpenViewFlags & 0x4000, 0);
    EXPECT_NEAR(scratchRows(9001)[3][2], -1.25, 1e-6);
    EXPECT_NEAR(present->Section().points[3].height, -1.25, 1e-6);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// Esc with a height typed and not yet put in its row asks first: キャンセル keeps the grid open
// with the value, 保存 puts it in (更新) and closes through 閉じる, which writes the rows back.
TEST_F(ToolFormsTest, EscInTheCoordinateGridOverATypedHeightAsks)
{
    msg::ScriptedMessages boxes;
    openEditor();
    form->Command1->click();
    ASSERT_TRUE(form->GridForm && form->GridForm->isVisible());
    CoordinateGridForm& grid = *form->GridForm;
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.Grid1->setCurrentCell(3, 0);
    grid.Text2->setFocus();
    grid.Text2->selectAll();
    QTest::keyClicks(grid.Text2, "-2.5");
    boxes.answer(msg::Cancel);
    QTest::keyClick(grid.Text2, Qt::Key_Escape);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(grid.isVisible());
    EXPECT_EQ(grid.Text2->text().toStdString(), "-2.5");
    boxes.answer(msg::Yes);
    QTest::keyClick(grid.Text2, Qt::Key_Escape);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_FALSE(grid.isVisible());
    EXPECT_NEAR(scratchRows(9001)[3][2], -2.5, 1e-6);
}

// An error behind one of the editor's own handlers shows one box naming the procedure and the
// editor goes on; nothing reaches the event loop's last resort, which names the control instead.
TEST_F(ToolFormsTest, AnErrorBehindAHandlerShowsOneBoxNamingTheProcedure)
{
    msg::ScriptedMessages boxes;
    openEditor();
    const auto none = [] {};
    const struct {
        const char* procedure;
        std::function<void()> prepare, act;
    } cases[] = {
        {"SectionEditorForm.Naiso_Click", none, [&] { QTest::mouseClick(form->Naiso, Qt::LeftButton); }},
        {"SectionEditorForm.Pic1_MouseDown", [&] { form->RaiseButton->click(); },
         [&] {
             boxes.answer(msg::No);
             QTest::mouseClick(form->Pic1, Qt::LeftButton, {}, at(35, 5).toPoint());
         }},
        {"CoordinateGridForm.Command1_Click", [&] { form->Command1->click(); },
         [&] { QTest::mouseClick(form->GridForm->Command1, Qt::LeftButton); }},
        {"SectionEditorForm.Form_QueryUnload", none, [&] { form->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        form->show();
        present->ActivateEditor();
        c.prepare();
        const std::size_t before = boxes.shown().size();
        hostFails = true;
        c.act();
        hostFails = false;
        const std::string error = std::string("実行中にエラー (No.3000) が発生しました。") + c.procedure + "\r\n予約済みエラーです。";
        std::size_t errors = 0;
        for (std::size_t i = before; i < boxes.shown().size(); ++i)
            errors += boxes.shown()[i].prompt.rfind("実行中にエラー", 0) == 0;
        EXPECT_EQ(errors, 1u);
        EXPECT_EQ(boxes.last().prompt, error);
        EXPECT_FALSE(QApplication::overrideCursor());
        form->CancelEdits();
    }
}

// The 粗度係数 box opens with its value selected: a digit typed replaces the value.
TEST_F(ToolFormsTest, TheRoughnessBoxOpensWithItsValueSelected)
{
    RoughnessDialog dialog(nullptr);
    dialog.Text1->setText("0.040");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(testapp::WaitUntil([&] { return QApplication::focusWidget() == dialog.Text1; }));
    QApplication::processEvents();
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(dialog.Text1, &five);
    EXPECT_EQ(dialog.Text1->text().toStdString(), "5");
}

// 保存 in the middle of a roughness edit, after a run was given by a single click: the
// question of the final OK is asked, and はい writes the run with the save, いいえ leaves the
// points as stored.
TEST_F(ToolFormsTest, SaveDuringARoughnessEditWritesTheRunGivenOrAsks)
{
    for (const msg::Answer answer : {msg::Yes, msg::No}) {
        const bool yes = answer == msg::Yes;
        msg::ScriptedMessages boxes;
        for (const char* table : {"現況横断面図座標テーブル", "現況河道断面テーブル", "河川マスターテーブル"})
            work->execute(std::string("DELETE FROM ") + table + " WHERE レコード情報 = 9001");
        openEditor();
        form->Command4->click(); // 粗度係数
        // A single click at the third point: the run of the first two.
        QTest::mouseClick(form->Pic1, Qt::LeftButton, Qt::NoModifier, at(20, 2).toPoint());
        ASSERT_TRUE(testapp::WaitUntil([&] { return form->SodoDialog->isVisible(); }));
        form->SodoDialog->Text1->setText("0.05");
        form->SodoDialog->Command1->click();
        ASSERT_FALSE(form->SodoDialog->isVisible());
        boxes.answer(answer);
        form->Command3->click(); // 保存
        ASSERT_FALSE(boxes.shown().empty()) << "保存 dropped the run without a word";
        EXPECT_EQ(boxes.last().prompt, "粗度係数の変更を実行します。");
        std::vector<double> stored;
        for (auto c = work->openCursor("SELECT 粗度係数 FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001 ORDER BY 順序");
             c.next();)
            stored.push_back(c.value(0).toDouble());
        ASSERT_EQ(stored.size(), 8u);
        for (std::size_t i = 0; i < stored.size(); ++i)
            EXPECT_NEAR(stored[i], i < 2 && yes ? 0.05 : 0.03 + double(i) / 1000, 1e-6) << (yes ? "yes" : "no") << ", point " << i;
        EXPECT_EQ(state.SectionEditMode, -1);
        EXPECT_EQ(state.OpenViewFlags & 0x10000, 0);
        EXPECT_FALSE(present->Section().pointsChanged);
        form.reset();
    }
}

TEST_F(ToolFormsTest, SectionListFillsPrintsAndWritesItsCase)
{
    msg::ScriptedMessages boxes;
    // A case of 35 sections of one river in its output tables.
    work->execute("DELETE FROM 河川マスター出力テーブル");
    work->execute("DELETE FROM 現況河道断面出力テーブル");
    for (int i = 0; i < 35; ++i) {
        work->execute("INSERT INTO 河川マスター出力テーブル (レコード情報, 支流名, 本流名, 距離標, 情報管理フラグ) VALUES (?, ?, ?, ?, 3)",
                      {8000 + i, kRiver, kRiver, 0.2f * float(i)});
        work->execute("INSERT INTO 現況河道断面出力テーブル (レコード情報, 計画高水位, 余裕高, 現況河床高, [左岸杭座標(X)]) "
                      "VALUES (?, 12.5, 1.2, 3.25, -123456.7)",
                      {8000 + i});
    }
    const std::string caseDb = apppaths::GetCaseMdbPath(root, 1);
    std::filesystem::create_directories(caseDir(1));
    std::filesystem::copy_file(work->path(), caseDb, std::filesystem::copy_options::overwrite_existing);
    index->execute("DELETE FROM バックアップテーブル");
    index->execute("INSERT INTO バックアップテーブル (ケース番号, 作成日付, 測量年度, 本流河川名, 区間始点, 区間終点, 断面種類, メモ) "
                   "VALUES (1, '2026/12/14', 2010, ?, 0, 7, 1, '')",
                   {kRiver});

    auto* list = new FormDanmenList(root);
    ASSERT_TRUE(list->Grid_Setting(*index, caseDb, 1));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    EXPECT_EQ(list->windowTitle().toStdString(), "断面リスト表示");
    EXPECT_EQ(list->Grid1->columnCount(), 15);
    EXPECT_EQ(list->Grid1->rowCount(), 35);
    EXPECT_EQ(list->Grid1->item(1, 1)->text().toStdString(), "0.2");
    EXPECT_EQ(list->Grid1->item(1, 2)->text().toStdString(), "-123456.7");
    EXPECT_FALSE(list->Label1->text().isEmpty());
    list->show();
    // Every heading shows whole over its column.
    for (int c = 0; c < list->Grid1->columnCount(); ++c)
        EXPECT_GE(list->Grid1->columnWidth(c), list->Grid1->horizontalHeader()->sectionSizeHint(c))
            << list->Grid1->horizontalHeaderItem(c)->text().toStdString();
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(*list, "section_list.png")));

    const std::string pdf = (std::filesystem::path(root) / "list.pdf").string();
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    list->Print();
    ::unsetenv("VALMORA_PRINT_TO");
    EXPECT_EQ(pdfPages(testapp::ReadFile(pdf)), 2);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;

    // CSV形式出力 names its file in the file dialog service, starting in the data root.
    const std::string csv = (std::filesystem::path(root) / "list.csv").string();
    boxes.type(csv);
    list->Command3->click();
    EXPECT_TRUE(boxes.last().isSaveFile);
    EXPECT_EQ(boxes.last().defaultText, root);
    const std::string bytes = testapp::ReadFile(csv);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 36);
    EXPECT_NE(bytes.find(cp932::fromUtf8("\r\n試験川")), std::string::npos);

    // A name typed without an extension is a CSV file; a folder that is not there is said so.
    boxes.type((std::filesystem::path(root) / "list2").string());
    list->Command3->click();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root) / "list2.csv"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root) / "list2"));
    EXPECT_EQ(boxes.shown().size(), 2u) << "the two file dialogs only";
    // "list" where list.csv is: asked about list.csv; いいえ opens the dialog again, which is
    // cancelled, and the file stays as it was.
    const std::string before = testapp::ReadFile(csv);
    boxes.type((std::filesystem::path(root) / "list").string()).answer(msg::No).type("");
    list->Command3->click();
    EXPECT_EQ(boxes.shown()[boxes.shown().size() - 2].prompt, csv + " は既に存在します。\r\n上書きしますか？");
    EXPECT_TRUE(boxes.last().isSaveFile);
    EXPECT_EQ(testapp::ReadFile(csv), before);
    // A folder that takes no file says so, not that it is missing.
    boxes.type("/proc/list.csv");
    list->Command3->click();
    EXPECT_NE(boxes.last().prompt.find("このフォルダーにはファイルを作成できません。"), std::string::npos) << boxes.last().prompt;
    boxes.type((std::filesystem::path(root) / "gone" / "list.csv").string());
    list->Command3->click();
    EXPECT_NE(boxes.last().prompt.find("FormDanmenList.Command3_Click"), std::string::npos) << boxes.last().prompt;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root) / "gone"));
    list->close(); // deletes itself
}
