/*
 * Drives the batch change dialog and both calculators through their widgets, by setting texts and
 * clicking, then reads the outcome back from the boxes, the grid and the database. The fixture
 * supplies the work and index databases. A ScriptedMessages object has to exist before the click
 * whose message box it records.
 */
#include "valmora/sodo/forms/sodoforms.h"

#include "shared/widgets/MSFlexGrid.h"
#include "valmora/calc/document/testing/reachshelltest.h"
#include "shared/testing/testapp.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace {

using fixture::kMainRiver;

class SodoFormsTest : public calctest::ReachShellTest {
protected:
    void SetUp() override
    {
        // Comes first because Qt widgets need an application object before they are constructed.
        testapp::Application();
        ReachShellTest::SetUp();
    }
    // The height of the left pile of 青葉川 at 1.0 km.
    float leftPile()
    {
        return work()
            .scalar("SELECT 高さ FROM 現況横断面図座標テーブル WHERE 順序 = 1 AND レコード情報 = (SELECT レコード情報 FROM "
                    "河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = 3 AND 距離標 = 1)",
                    {kMainRiver})
            .toSingle();
    }
};

TEST_F(SodoFormsTest, TheBatchChangeDialogRunsAndListsItsEnd)
{
    sodo::fdlgSodoRules rules(work(), index(), kMainRiver, kMainRiver, SectionKind::Present);
    fdlgSodo dialog(nullptr, rules);
    EXPECT_EQ(dialog.lblRivers[0]->text().toStdString(), kMainRiver);
    EXPECT_EQ(dialog.Range[0]->text().toStdString(), "0");
    EXPECT_EQ(dialog.txtSodo[1]->text().toStdString(), "0.03");
    // isHidden tells the pages apart although the dialog is never shown; isVisible would be false
    // for both.
    EXPECT_TRUE(dialog.picOptions[1]->isHidden());

    msg::ScriptedMessages boxes;
    dialog.txtSodo[0]->setText("0.21");
    dialog.cmdChange[0]->click();
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"左岸粗度係数: 0 < (粗度係数) < 0.2を満たしていません。"}));
    dialog.tbsOptions->setCurrentIndex(1);
    EXPECT_TRUE(dialog.picOptions[0]->isHidden());

    const float before = leftPile();
    dialog.chkCoord[2]->setChecked(false);
    // The refused 0.21 is still in its box, but a height run validates only the offsets, so it
    // does not stop this one.
    dialog.txtHeight[0]->setText("0.25");
    dialog.cmdChange[1]->click();
    EXPECT_EQ(dialog.MSFlexGrid2->TextMatrix(1, 1), "終了しました。");
    // The sum is formed in double and narrowed once, as ChangeSections does it, so exact equality
    // holds.
    EXPECT_EQ(leftPile(),
              float(before + 0.25));
    EXPECT_TRUE(dialog.ProgressBar1->isHidden());
}

TEST_F(SodoFormsTest, TheCalculatorsShowTheirResultsAndShareOneSandbarGroup)
{
    FormSodoKouSuijiki floodPlain;
    floodPlain.suisin_text->setText("1.5");
    floodPlain.kusa_height_text->setText("0.3");
    floodPlain.ok_bt->click();
    EXPECT_EQ(floodPlain.keisuu_text->text().toStdString(), "0.043");

    FormSodoTeiSuiro channel;
    channel.seg1_koubai_text->setText("200");
    channel.seg1_ryuukei_text->setText("50");
    channel.seg1_sinsui_text->setText("2");
    // The expected 0.032 ties this button to Sandbar::Single: Multi would give 0.033 and None
    // 0.030.
    channel.Option[0]->click();
    channel.seg1_ok_bt->click();
    EXPECT_EQ(channel.seg1_keisuu_text->text().toStdString(), "0.032");
    channel.Option[3]->click(); // 単列砂州 of セグメント2-1 clears セグメント１'s choice
    EXPECT_FALSE(channel.Option[0]->isChecked());
    msg::ScriptedMessages boxes;
    channel.seg1_ok_bt->click();
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"砂州の種類が入力されていません"}));
    EXPECT_EQ(channel.seg1_keisuu_text->text().toStdString(), "0.032"); // the previous result stays
}

} // namespace
