// What the data program's screens show and where typing goes: the river name from its first
// character, the converter's whole message column and errors of more than one line, typed
// point values kept after a refusal, the export dialog's focus on 選択.
#include "pellock/forms/TextWriteFrm.h"
#include "pellock/forms/fdlgJacicConvert.h"
#include "pellock/forms/testing/formstesting.h"
#include "pellock/forms/sectionforms.h"
#include "pellock/forms/structureforms.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "shared/store/schema.h"
#include "shared/widgets/MSFlexGrid.h"
#include "shared/testing/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pellockformstest::Program;
using pellock::sections::SectionKind;

const std::string kLongName = "北沢放水路第二支川";

// The whole name fits the box and is shown from its first character.
void ExpectWholeName(QLineEdit* box, const std::string& form)
{
    EXPECT_EQ(box->text().toStdString(), kLongName) << form;
    EXPECT_EQ(box->cursorPosition(), 0) << form;
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 8) << form;
}

TEST(PellockScreens, TheSectionAndStructureEditorsShowTheWholeRiverName)
{
    Program p;
    pellock::sections::SectionEditor sections(p.r.state, SectionKind::Present, kLongName, fixture::kMainRiver, "2010");
    sections.Open("0");
    frmGenDuzoz sectionForm(p.r.state, sections, [](QDialog&) {});
    sectionForm.show();
    QApplication::processEvents();
    ExpectWholeName(sectionForm.txtRiverName, "frmGenDuzoz");
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(sectionForm, "frmGenDuzoz.png")));

    pellock::KouzouEditor weirs(p.r.state, 1, kLongName, fixture::kMainRiver);
    weirs.Open(0);
    StructureEditorForm structureForm(weirs);
    structureForm.show();
    QApplication::processEvents();
    ExpectWholeName(structureForm.txtRiverName, "StructureEditorForm");
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(structureForm, "StructureEditorForm.png")));
}

TEST(PellockScreens, TheConvertersMessageColumnEndsWithinTheGrid)
{
    Program p;
    fdlgJacicConvert form(p.r.root, [](QDialog&) {});
    form.show();
    QApplication::processEvents();
    QHeaderView* header = form.MSFlexGrid2->horizontalHeader();
    // The message column ends at the grid's right edge, neither beyond it nor short of it.
    EXPECT_EQ(header->length(), form.MSFlexGrid2->viewport()->width());
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(form, "fdlgJacicConvert.png")));
}

// An error wider than the message column wraps, and its row is as high as its lines: the
// last line ("…す。", "…ません。") is not cut.
TEST(PellockScreens, TheConvertersErrorRowsAreAsHighAsTheirLines)
{
    Program p;
    const std::string dir = p.r.dir.str();
    store::createDatabase(store::DbKind::Jacic, p.r.root + "/Master/JACIC.mdb");
    testsupport::WriteFile(dir + "/Length.csv", "0.200,200,200,16,15.5,7,8.25,13,19990401\r\n");
    // One levee shoulder and one low-water shoulder: the long warning that the shoulders are
    // not defined, and the counts.
    testsupport::WriteFile(dir + "/Width/w.csv", "0.200,180,16,15.5,9,9,2,14,13,13.5,12.5,0,19990401\r\n3,0,16\r\n13,10,16\r\n");
    fdlgJacicConvert form(p.r.root, [](QDialog&) {});
    form.ShowModal();
    form.Text1[0]->setText(QString::fromStdString(dir + "/Length.csv"));
    form.Text1[2]->setText(QString::fromStdString(dir + "/Width"));
    form.Text1[3]->setText("AOBA");
    form.Option1[1]->setChecked(true);
    for (int i : {4, 5, 6})
        form.Text1[i]->setText(QString::fromStdString(dir + "/aoba" + std::to_string(i)));
    form.show();
    form.resize(form.minimumSizeHint().width(), form.height());
    MSFlexGrid& grid = *form.MSFlexGrid2;
    auto& view = static_cast<QAbstractItemView&>(grid);
    // Rows one line high unless made higher, as on a display whose default row fits one line
    // (the offscreen one's fits two).
    grid.verticalHeader()->setDefaultSectionSize(view.sizeHintForRow(0));
    QApplication::processEvents();
    msg::ScriptedMessages messages;
    form.Command2->click();
    QApplication::processEvents();
    ASSERT_GE(grid.rowCount(), 3);
    int tallest = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // As high as the view finds its wrapped text needs, cell margins and grid line included.
        EXPECT_GE(grid.rowHeight(row), view.sizeHintForRow(row)) << grid.item(row, 1)->text().toStdString();
        tallest = std::max(tallest, view.sizeHintForRow(row));
    }
    ASSERT_GT(tallest, grid.verticalHeader()->defaultSectionSize()) << "no error wraps: the test shows nothing";
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(form, "fdlgJacicConvert_errors.png")));
}

TEST(PellockScreens, APointRefusedForItsCodeKeepsWhatWasTyped)
{
    Program p;
    const auto id = std::int32_t(p.count("SELECT MIN(レコード情報) FROM 河川マスターテーブル WHERE 情報管理フラグ = 2"));
    pellock::sections::PointEditor points(p.r.state, SectionKind::Planned, id);
    points.Open();
    ZahyoForm form(points);
    form.show();
    msg::ScriptedMessages boxes;
    form.ComboCode->setEditText("");
    form.TextKyori->setText("12.5");
    form.TextTakasa->setText("7.25");
    form.TextKeisuu->setText("0.035");
    form.CommandInsert->click();
    EXPECT_EQ(boxes.last().prompt, "座標コードが未入力です。");
    EXPECT_EQ(form.TextKyori->text().toStdString(), "12.5");
    EXPECT_EQ(form.TextTakasa->text().toStdString(), "7.25");
    EXPECT_EQ(form.TextKeisuu->text().toStdString(), "0.035");
}

TEST(PellockScreens, TheExportDialogStartsOnItsSelectButton)
{
    Program p;
    TextWriteFrm form(p.r.state, "流量配分データ書き出し");
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(form.focusWidget(), form.CmdSelect);
    EXPECT_EQ(form.TextFileName->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(form, "TextWriteFrm.png")));
}

} // namespace
