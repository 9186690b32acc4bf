// The flow-capacity forms under the offscreen platform: the dialogs' checks and states,
// and the result list's edit, CSV, print and hq2.dsk.
#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "shared/widgets/MSFlexGrid.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/calc/capacity/testing/ryukatestfiles.h"
#include "platform/settings/settings.h"
#include "shared/testing/modalscript.h"
#include "shared/testing/testapp.h"
#include "valmora/shell/forms/dialogs.h"
#include "shared/testing/screenshot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>

namespace fs = std::filesystem;

namespace {

class RyukaFormsTest : public casetest::CaseTest {
protected:
    QApplication& application = testapp::Application();
    void SetUp() override
    {
        CaseTest::SetUp();
        ::setenv("VALMORA_WINDIR", (base / "windows").c_str(), 1);
    }
};

TEST_F(RyukaFormsTest, SettingsDialogKeepsItsValuesUntilOkPasses)
{
    msg::ScriptedMessages boxes;
    fdlgRyukaRyuryo dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "流下能力流量設定");
    dialog.txtPitchLower->setText("20");
    dialog.txtCaseNumLower->setText("5");
    dialog.cmdOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.last().prompt, "下方 : ピッチ (%)  と ケース数の組み合わせが不正です。");
    EXPECT_EQ(boxes.last().style, msg::Exclamation);
    dialog.txtCaseNumLower->setText("4");
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    FormSetRyukaCase rates(nullptr, root);
    rates.Rates.SetIniData(); // the installed 80 to 120
    rates.SetListData();
    ASSERT_EQ(rates.List1->count(), 5);
    rates.Text1->setText("80");
    rates.Command3->click();
    rates.Text1->setText("85");
    rates.Command3->click();
    ASSERT_EQ(rates.List1->count(), 6);
    EXPECT_EQ(rates.List1->item(1)->text(), "  85%");
    rates.Command1->click();
    EXPECT_EQ(settings::readString(root + "/tarnel.ini", "DUZOZ", "RYURYO_RATE", ""), "80,85,90,100,110,120");
}

// Return in the percentage box adds it and leaves the dialog open; ＯＫ stores a percentage
// typed and not yet added with the others, and a refused one keeps the dialog open.
TEST_F(RyukaFormsTest, AReturnOrOkNeverDropsATypedPercentage)
{
    msg::ScriptedMessages boxes;
    FormSetRyukaCase rates(nullptr, root);
    rates.Rates.SetIniData();
    rates.SetListData();
    rates.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rates));
    const auto type = [&rates](const char* value) {
        rates.Text1->setFocus();
        rates.Text1->selectAll();
        QTest::keyClicks(rates.Text1, value);
    };
    type("150");
    QTest::keyClick(rates.Text1, Qt::Key_Return);
    ASSERT_TRUE(rates.isVisible()) << "Return closed the dialog";
    ASSERT_EQ(rates.List1->count(), 6);
    EXPECT_EQ(rates.List1->item(5)->text(), " 150%");
    type("x");
    rates.Command1->click();
    EXPECT_TRUE(rates.isVisible()) << "ＯＫ closed over a refused percentage";
    ASSERT_EQ(boxes.shown().size(), 1u);
    type("95");
    rates.Command1->click();
    EXPECT_FALSE(rates.isVisible());
    EXPECT_EQ(settings::readString(root + "/tarnel.ini", "DUZOZ", "RYURYO_RATE", ""), "80,90,95,100,110,120,150");
}

// A value that is not a number is refused the same way wherever it is typed: a sample rate
// added as a value of the capacity list's α editor.
TEST_F(RyukaFormsTest, ANonNumericValueIsRefusedUnderOneTitle)
{
    msg::ScriptedMessages boxes;
    FormSetRyukaCase rates(nullptr, root);
    rates.Rates.SetIniData();
    rates.SetListData();
    rates.Text1->setText("x");
    rates.Command3->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(rates.List1->count(), 5);
    ListEditForm alpha(nullptr, [](int, int, const QString&) {});
    alpha.Text1->setText("x");
    alpha.Accept();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].prompt, boxes.shown()[1].prompt);
    EXPECT_EQ(boxes.shown()[0].title, "警告");
    EXPECT_EQ(boxes.shown()[1].title, "警告");
}

TEST_F(RyukaFormsTest, OptionsDialogShowsTheOrdinaryFlowOptions)
{
    clsResult result;
    result.FutouParam.PlantDeadAreaEnabled = 0;
    result.RyukaUnitParam.FutouParam.PlantDeadAreaEnabled = 1;
    result.RyukaUnitParam.HyokaTakasa = 2;
    RyukaUnitParamDialog rules(result, true);
    fdlgRyukaUnitParam dialog(nullptr, rules);
    EXPECT_TRUE(dialog.Check2->isChecked());
    EXPECT_TRUE(dialog.Check2->isEnabled());
    EXPECT_TRUE(dialog.optHyoukaTakasa[2]->isChecked());
    dialog.cmdClose->click();
    EXPECT_FALSE(rules.blnOK);
    EXPECT_EQ(result.RyukaUnitParam.FutouParam.PlantDeadAreaEnabled, 1) << "cancel stores nothing";

    // Without vegetation of type zero the dead-water option is greyed, its text still whole.
    RyukaUnitParamDialog without(result, false);
    fdlgRyukaUnitParam greyed(nullptr, without);
    greyed.show();
    QApplication::processEvents();
    EXPECT_FALSE(greyed.Check2->isEnabled());
    EXPECT_GE(greyed.Check2->width(), greyed.Check2->sizeHint().width());
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(greyed, "capacity_run_options.png")));
}

TEST_F(RyukaFormsTest, PickerAndSetDialogOpenOnAnEmptyIndex)
{
    msg::ScriptedMessages boxes;
    fdlgRyukaResultSel sets(nullptr, root, *index);
    EXPECT_EQ(sets.windowTitle(), "流下能力計算 結果選択");
    EXPECT_EQ(sets.lvwResult->topLevelItemCount(), 0);
    sets.cmdOK->click();
    EXPECT_EQ(boxes.last().prompt, "選択されていません。");
    EXPECT_FALSE(sets.Ok);
}

// A set chosen with the keys is the one ＯＫ takes, its cases shown as for a click.
TEST_F(RyukaFormsTest, TheSetDialogTakesTheSetChosenWithTheKeys)
{
    msg::ScriptedMessages boxes;
    clsRyukaMulti stored(root);
    for (std::int16_t n : {1, 2, 3})
        stored.AddCase(n);
    stored.gstrTitle = "比較";
    stored.gstrDir = stored.MakeDir();
    ASSERT_EQ(stored.SerializeOut(), 0);
    fdlgRyukaResultSel sets(nullptr, root, *index);
    sets.show();
    ASSERT_EQ(sets.lvwResult->topLevelItemCount(), 1);
    QFocusEvent keys(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(sets.lvwResult, &keys);
    QTest::keyClick(sets.lvwResult, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_TRUE(sets.lvwResult->topLevelItem(0)->isSelected());
    // Undone with ctrl+click, the choice ＯＫ takes stays drawn.
    QTest::mouseClick(sets.lvwResult->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sets.lvwResult->visualItemRect(sets.lvwResult->topLevelItem(0)).center());
    QApplication::processEvents();
    ASSERT_TRUE(sets.lvwResult->topLevelItem(0)->isSelected());
    EXPECT_EQ(sets.lvwResult->currentItem(), sets.lvwResult->topLevelItem(0));
    sets.cmdOK->click();
    EXPECT_TRUE(sets.Ok) << boxes.last().prompt;
    clsRyukaMulti chosen(root);
    ASSERT_TRUE(sets.Sets.Ok(chosen));
    EXPECT_EQ(chosen.gstrTitle, "比較");
}

TEST_F(RyukaFormsTest, ResultListEditsPrintsAndWritesHq2)
{
    const std::string case1 = caseDir(1);
    ryukatest::WriteCapacityCase(case1, 31);
    msg::ScriptedMessages boxes;
    FormKekkaRyuka form(nullptr, root);
    // The word of a run of another case's results shows nothing.
    const std::string other = caseDir(3);
    fs::create_directories(other);
    testsupport::WriteFile(other + "/data7311.dat", ryukatest::Data7311(31));
    EXPECT_FALSE(form.Show(*runoutcome::Flow(root + "/simulate", other).ended, case1 + "/ryuka.dat"));
    EXPECT_TRUE(form.List.rows.empty());
    EXPECT_TRUE(boxes.shown().empty());
    // The owner's word that the run of case 1's results ended: no batch names them.
    ASSERT_TRUE(form.Show(*runoutcome::Capacity(root + "/simulate", case1).ended, case1 + "/ryuka.dat"));
    EXPECT_EQ(form.windowTitle(), "流下能力計算結果リスト (ケース 1)");
    EXPECT_EQ(form.Label3->text(), "Ｈ．Ｗ．Ｌ");
    EXPECT_EQ(form.Grid1->Rows(), 101);
    EXPECT_EQ(form.Grid1->TextMatrix(1, RyukaCol::LevelL), "11.000") << "fixed decimals, as beside it";
    EXPECT_EQ(form.Grid1->TextMatrix(1, RyukaCol::CapL), "260.") << "2 (11 + 0.5)^2 = 264.5";
    EXPECT_EQ(form.Grid1->TextMatrix(2, RyukaCol::CapR), "-999.");
    EXPECT_EQ(form.Grid1->TextMatrix(2, RyukaCol::Note), "H-Q 曲線なし（水位が変わらないか、異なる流量が足りない）");
    EXPECT_TRUE(form.Legend->text().contains("-99999.0"));
    // As the list opens, each column with room in view for its heading shows the heading there
    // (備考 over the long notes included).
    form.show();
    testapp::Screenshot(form, "capacity_list.png");
    QHeaderView& header = *form.Grid1->horizontalHeader();
    for (int c = 0; c < RyukaCol::Count; ++c) {
        const QString heading = header.model()->headerData(c, Qt::Horizontal).toString();
        const int from = std::max(0, header.sectionViewportPosition(c));
        const int to = std::min(header.width(), header.sectionViewportPosition(c) + header.sectionSize(c));
        if (to - from < header.fontMetrics().boundingRect(heading).width() + 12)
            continue;
        EXPECT_TRUE(testapp::ShowsLinesOrText(header.grab(QRect(from, 0, to - from, header.height())).toImage(), 3))
            << heading.toStdString() << " out of view";
    }
    form.EditCell(1, RyukaCol::CapL);
    EXPECT_EQ(boxes.last().prompt, "このセルは編集できません。");
    EXPECT_EQ(boxes.last().title, "警告");

    // An α typed into the grid counts on 再計算; キャンセル puts every α back.
    form.Grid1->TextMatrix(1, RyukaCol::AlphaL, "1");
    form.Command4->click();
    EXPECT_EQ(form.Grid1->TextMatrix(1, RyukaCol::CapL), "220.");
    form.Command3->click();
    EXPECT_EQ(form.Grid1->TextMatrix(1, RyukaCol::AlphaL), "0.00");
    EXPECT_EQ(form.Grid1->TextMatrix(1, RyukaCol::CapL), "260.");

    // CSV出力 asks through the file dialog service, starting in the data root.
    const std::string csv = case1 + "/list.csv";
    boxes.type(csv);
    form.Command5->click();
    EXPECT_TRUE(boxes.last().isSaveFile);
    EXPECT_EQ(boxes.last().defaultText, root);
    const std::string csvText = testapp::ReadFile(csv);
    EXPECT_EQ(std::count(csvText.begin(), csvText.end(), '\n'), 32);

    const std::string pdf = case1 + "/list.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    form.PrintList();
    ::unsetenv("VALMORA_PRINT_TO");
    const std::string bytes = testapp::ReadFile(pdf);
    const std::regex page("/Type\\s*/Page[^s]");
    EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 2)
        << "31 rows: 30 on the first page, one on the second";

    std::string plotted;
    form.StartPlot = [&](const KekkaRyukaList&, const std::string& hq2, const runoutcome::Ended&) { plotted = hq2; };
    form.Command1->click();
    EXPECT_EQ(plotted, case1 + "/hq2.dsk");
    const std::string hq2 = testapp::ReadFile(plotted);
    EXPECT_EQ(std::count(hq2.begin(), hq2.end(), '\n'), 1 + 31);
    EXPECT_EQ(boxes.shown().size(), 2u) << boxes.last().prompt;

    // Opened as wide as its columns, the notes' column whole in view; Esc closes it as it
    // closes every other result list.
    const int noteEnd = header.sectionViewportPosition(RyukaCol::Note) + header.sectionSize(RyukaCol::Note);
    EXPECT_TRUE(noteEnd <= header.width() || form.frameGeometry().width() >= form.screen()->availableGeometry().width())
        << noteEnd << " beyond " << header.width() << " in a window narrower than the screen";
    QTest::keyClick(form.Grid1, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// An α through its cell's edit dialog, left with ＯＫ or ｷｬﾝｾﾙ: the dialog goes, the list
// stays with what was set.
TEST_F(RyukaFormsTest, TheCellsEditDialogGoesWithEitherButton)
{
    const std::string case1 = caseDir(1);
    ryukatest::WriteCapacityCase(case1, 31);
    msg::ScriptedMessages boxes;
    FormKekkaRyuka form(nullptr, root);
    ASSERT_TRUE(form.Show(*runoutcome::Capacity(root + "/simulate", case1).ended, case1 + "/ryuka.dat"));
    for (const bool ok : {true, false}) {
        testapp::ModalScript script;
        script.on<ListEditForm>([ok](ListEditForm& d) {
            d.Text1->setText(ok ? "1" : "2");
            if (ok)
                d.Accept();
            else
                d.close();
        });
        form.EditCell(1, RyukaCol::AlphaL);
        EXPECT_EQ(form.Grid1->TextMatrix(1, RyukaCol::AlphaL), "1") << ok;
    }
    // An α beyond its range is refused naming the box and the section; the dialog stays for another.
    testapp::ModalScript script;
    script.on<ListEditForm>([&boxes](ListEditForm& d) {
        d.Text1->setText("1e30");
        d.Accept();
        EXPECT_EQ(boxes.last().prompt.rfind("左岸α(m) 数値有効範囲エラー", 0), 0u) << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find("距離標 0.200"), std::string::npos) << boxes.last().prompt;
        EXPECT_TRUE(d.isVisible());
        d.Text1->setText("2");
        d.Accept();
    });
    form.EditCell(2, RyukaCol::AlphaL);
    EXPECT_EQ(form.Grid1->TextMatrix(2, RyukaCol::AlphaL), "2");
}

// A large 係数A is shown whole, and so is a long reason for a missing curve far down the list:
// no column is narrower than the values it holds, as the list opens or after 再計算.
TEST_F(RyukaFormsTest, TheListCutsNoValue)
{
    const std::string case1 = caseDir(1);
    ryukatest::WriteCapacityCase(case1, 80);
    std::string dat = cp932::toUtf8(testapp::ReadFile(case1 + "/ryuka.dat"));
    const std::string small = "Q=       2.0";
    dat.replace(dat.find(small), small.size(), "Q=  144020.5");
    const std::size_t far = dat.find("     15.000");
    ASSERT_NE(far, std::string::npos);
    dat.replace(far + 66, dat.find('\r', far) - far - 66,
                "  999.000  H-Q 曲線なし: どのケースでも水位が同じで、流量を変えても水位が変わらないため曲線を引けない");
    testsupport::WriteFile(case1 + "/ryuka.dat", cp932::fromUtf8(dat));
    msg::ScriptedMessages boxes;
    FormKekkaRyuka form(nullptr, root);
    ASSERT_TRUE(form.Show(*runoutcome::Capacity(root + "/simulate", case1).ended, case1 + "/ryuka.dat"));
    form.show();
    QApplication::processEvents();
    bool large = false, longNote = false;
    for (int row = 1; row < form.Grid1->Rows(); ++row) {
        large = large || form.Grid1->TextMatrix(row, RyukaCol::A).find("14402") != std::string::npos;
        longNote = longNote || form.Grid1->TextMatrix(row, RyukaCol::Note).find("曲線を引けない") != std::string::npos;
    }
    ASSERT_TRUE(large) << "the large value is not in the list";
    ASSERT_TRUE(longNote) << "the long reason is not in the list";
    // The text of a cell with the margins the style draws around it.
    const int margins = 2 * (form.Grid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, form.Grid1) + 1);
    for (const char* when : {"opened", "再計算"}) {
        if (std::string(when) == "再計算")
            form.Command4->click();
        for (int row = 1; row < form.Grid1->Rows(); ++row)
            for (int column = 0; column < RyukaCol::Count; ++column) {
                const QString text = QString::fromStdString(form.Grid1->TextMatrix(row, column));
                EXPECT_LE(form.Grid1->fontMetrics().horizontalAdvance(text) + margins, form.Grid1->columnWidth(column))
                    << when << ": " << text.toStdString() << " in row " << row << ", column " << column;
            }
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

TEST_F(RyukaFormsTest, AMissingResultClosesTheList)
{
    msg::ScriptedMessages boxes;
    testsupport::WriteFile(caseDir(2) + "/hyouka", "0\r\n");
    testsupport::WriteFile(caseDir(2) + "/data7311.dat", "results\r\n");
    FormKekkaRyuka form(nullptr, root);
    EXPECT_FALSE(form.Show(*runoutcome::Flow(root + "/simulate", caseDir(2)).ended, caseDir(2) + "/ryuka.dat"));
    EXPECT_EQ(boxes.last().prompt, caseDir(2) + "/ryuka.datが存在しません。");
    EXPECT_EQ(boxes.last().title, "警告");
}

// The list comes to the front with the keyboard whenever it is shown, also over a window
// that took the keyboard after it opened (the main window, once a box closed).
TEST_F(RyukaFormsTest, TheListComesInFrontWithTheKeyboard)
{
    const std::string case1 = caseDir(1);
    ryukatest::WriteCapacityCase(case1, 3);
    QWidget main;
    main.show();
    FormKekkaRyuka form(&main, root);
    const runoutcome::Ended ended = *runoutcome::Capacity(root + "/simulate", case1).ended;
    for (int shown = 0; shown < 2; ++shown) {
        main.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &main);
        ASSERT_TRUE(form.Show(ended, case1 + "/ryuka.dat"));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &form) << shown;
    }
}

} // namespace

// Esc and the close box (ctrl+F4 and alt+F4 close it as they do) over a percentage typed or added and not stored ask first:
// キャンセル (the default) keeps the dialog with its text, いいえ drops it, はい stores it as ＯＫ
// does. Unchanged, or closed by its キャンセル button, the dialog closes without a word.
TEST_F(RyukaFormsTest, ClosingOverATypedPercentageAsksFirst)
{
    enum class Edit { None, Typed, Added };
    enum class Way { Esc, CloseBox, CancelButton };
    const struct {
        const char* what;
        Edit edit;
        Way way;
        std::optional<msg::Answer> answer; // none: no question
        bool stays;
        const char* stored;
    } cases[] = {
        {"unchanged, Esc", Edit::None, Way::Esc, std::nullopt, false, "80,90,100,110,120"},
        {"typed, Esc, キャンセル", Edit::Typed, Way::Esc, msg::Cancel, true, "80,90,100,110,120"},
        {"typed, close box, キャンセル", Edit::Typed, Way::CloseBox, msg::Cancel, true, "80,90,100,110,120"},
        {"added, Esc, いいえ", Edit::Added, Way::Esc, msg::No, false, "80,90,100,110,120"},
        {"typed, Esc, はい", Edit::Typed, Way::Esc, msg::Yes, false, "80,90,100,110,120,150"},
        {"typed, the キャンセル button", Edit::Typed, Way::CancelButton, std::nullopt, false, "80,90,100,110,120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settings::writeString(root + "/tarnel.ini", "DUZOZ", "RYURYO_RATE", "80,90,100,110,120"));
        msg::ScriptedMessages boxes;
        if (c.answer)
            boxes.answer(*c.answer);
        FormSetRyukaCase rates(nullptr, root);
        rates.Rates.SetIniData();
        rates.SetListData();
        rates.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rates));
        rates.Text1->setFocus();
        rates.Text1->selectAll();
        if (c.edit != Edit::None)
            QTest::keyClicks(rates.Text1, "150");
        if (c.edit == Edit::Added)
            QTest::keyClick(rates.Text1, Qt::Key_Return);
        switch (c.way) {
        case Way::Esc: QTest::keyClick(rates.Text1, Qt::Key_Escape); break;
        case Way::CloseBox: {
            // As the window manager closes it: through its window.
            QCloseEvent close;
            QApplication::sendEvent(rates.windowHandle(), &close);
            break;
        }
        case Way::CancelButton: QTest::mouseClick(rates.Command2, Qt::LeftButton); break;
        }
        QApplication::processEvents();
        ASSERT_EQ(boxes.shown().size(), c.answer ? 1u : 0u) << (boxes.shown().empty() ? "" : boxes.last().prompt);
        if (c.answer) {
            EXPECT_EQ(boxes.last().prompt.rfind("保存されていない変更があります。", 0), 0u) << boxes.last().prompt;
        }
        EXPECT_EQ(rates.isVisible(), c.stays);
        if (c.stays) {
            EXPECT_EQ(rates.Text1->text().toStdString(), "150");
        }
        EXPECT_EQ(settings::readString(root + "/tarnel.ini", "DUZOZ", "RYURYO_RATE", ""), c.stored);
    }
}
