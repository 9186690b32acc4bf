// The other programs on a screen of 1000 x 700 under a real window manager: the main windows of
// the data program, Mendrel and the viewer, the viewer's display settings, and every form the
// data program opens from its menus, each inside the available area with every button on the
// screen or reached by scrolling, and each walked by keys alone.
#include "mendrel/forms/CMendrelDlg.h"
#include "pellock/forms/MdiDuzozMain.h"
#include "pellock/forms/NendoForm.h"
#include "pellock/forms/fdlgJacicConvert.h"
#include "pellock/forms/frmExchange.h"
#include "pellock/forms/leveeforms.h"
#include "pellock/forms/sectionforms.h"
#include "pellock/forms/selectorforms.h"
#include "pellock/forms/structureforms.h"
#include "pellock/forms/testing/formstesting.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "shared/common/programstart.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/displayinput.h"
#include "shared/testing/activemodal.h"
#include "shared/testing/screenfit.h"
#include "shared/testing/keywalk.h"
#include "shared/widgets/ownedwindow.h"
#include "viewer/forms/FormPlot.h"
#include "viewer/rules/renderlib.h"
#include "viewer/rules/simulator.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void smallDisplay()
{
    testapp::Display(1000, 700);
    testapp::Application();
}

// The viewer started on the two-river profile plot, as its program starts it.
struct Viewer {
    testsupport::ScratchDir dir{"small-viewer"};
    viewer::Viewer viewer{"Quillet",
                          (dir / "run").string(),
                          {mdlZvCommon::FileExists,
                           [](const std::vector<std::string>&, int, const std::string&) { return std::int64_t(1); }, [] {}}};
    viewer::RenderLibrary library{{QUILLET32_DIR}};
    std::unique_ptr<viewer::FormPlot> form;

    Viewer()
    {
        const fs::path root = dir / "root";
        const fs::path plot = root / "data 01" / "fig1.plt";
        fs::create_directories(root / "Bin");
        fs::create_directories(root / "simulate");
        fs::create_directories(plot.parent_path());
        fs::copy_file(fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/plot/jyudan-two-rivers/expected/fig1.plt", plot);
        testsupport::WriteFile(root / "simulate" / "page", "1,0,12.6\r\n2,0.1,3.3\r\n");
        if (viewer.Main({"2", plot.string()}, root.string()) != viewer::Viewer::Started::Show)
            return;
        form = std::make_unique<viewer::FormPlot>(viewer, library);
        form->Form_Init();
        ownedwindow::ShowOnScreen(*form);
    }
};

struct Program {
    const char* name;
    // Shows the window as its program does and hands it to the check.
    std::function<void(const std::function<void(QWidget&)>&)> shown;
};

const Program kPrograms[] = {
    {"Pellock",
     [](const std::function<void(QWidget&)>& check) {
         pellockformstest::Program program;
         program.window.show();
         check(program.window);
     }},
    {"Mendrel",
     [](const std::function<void(QWidget&)>& check) {
         CMendrelDlg window;
         window.show();
         check(window);
     }},
    {"Quillet",
     [](const std::function<void(QWidget&)>& check) {
         msg::ScriptedMessages messages;
         Viewer program;
         ASSERT_TRUE(program.form);
         check(*program.form);
     }},
    {"QuilletSettings",
     [](const std::function<void(QWidget&)>& check) {
         msg::ScriptedMessages messages;
         Viewer program;
         ASSERT_TRUE(program.form);
         ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(*program.form); }));
         bool shown = false;
         testapp::OnActiveModal([&](QWidget& dialog) {
             shown = true;
             check(dialog);
             static_cast<QDialog&>(dialog).reject();
         });
         program.form->cmdOption->click();
         EXPECT_TRUE(shown) << "表示設定 did not open";
     }},
};

class SmallScreenProgram : public ::testing::TestWithParam<Program> {
protected:
    static void SetUpTestSuite() { smallDisplay(); }
};

TEST_P(SmallScreenProgram, OpensInsideTheScreenWithEveryButton)
{
    GetParam().shown([](QWidget& window) { testapp::ExpectFitsTheScreen(window, GetParam().name); });
}

TEST_P(SmallScreenProgram, IsWalkedByKeys)
{
    GetParam().shown([](QWidget& window) { testapp::ExpectWalkedByKeys(window, GetParam().name); });
}

INSTANTIATE_TEST_SUITE_P(Programs, SmallScreenProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// 表示設定, opened by a click on its button and closed with Esc, gives the keys back to the plot
// window's box typed into, not to the button: a digit typed afterwards lands after what was
// typed there, the text not selected.
TEST_F(SmallScreenProgram, TheViewerTakesTheKeysBackAfterItsSettingsCloseWithEsc)
{
    msg::ScriptedMessages messages;
    Viewer program;
    ASSERT_TRUE(program.form);
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(*program.form); }));
    QLineEdit& rate = *program.form->TextRate;
    ASSERT_TRUE(testapp::TypeAtEnd(rate, "5"));
    const QString before = rate.text();
    bool closed = false;
    testapp::EscOnNextModal(closed);
    QPushButton& settings = *program.form->cmdOption;
    ASSERT_TRUE(testapp::Click(settings.mapToGlobal(settings.rect().center()))) << "no test extension on the display";
    ASSERT_TRUE(closed) << "Esc left 表示設定 open";
    ASSERT_TRUE(testapp::WaitUntil([&] { return program.form->isActiveWindow(); }));
    testapp::Settle();
    ASSERT_TRUE(testapp::PressKeys({"7"}));
    EXPECT_EQ(rate.text().toStdString(), (before + "7").toStdString())
        << "the key went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

// The viewer is a window of its own: Esc, ctrl+F4 and alt+F4 (the window manager's) close it.
TEST_F(SmallScreenProgram, TheViewerClosesOnItsKeys)
{
    for (const std::vector<std::string>& keys : std::vector<std::vector<std::string>>{{"Escape"}, {"Control_L", "F4"}, {"Alt_L", "F4"}}) {
        const std::string name = keys.size() == 1 ? keys[0] : keys[0] + "+" + keys[1];
        msg::ScriptedMessages messages;
        Viewer program;
        ASSERT_TRUE(program.form) << name;
        ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(*program.form); })) << name;
        testapp::Settle();
        ASSERT_TRUE(testapp::PressKeys(keys)) << name;
        EXPECT_TRUE(testapp::WaitUntil([&] { return !program.form->isVisible(); })) << name << " left it open";
    }
}

// A form of the data program reached from a menu, and the forms it leads to: the selectors
// pick the main river's first record, the editors open their point, berm and folder forms.
struct PellockForm {
    const char* name;
    std::function<void(MdiDuzozMain&)> command;
    // The captions of the windows shown on the way, in order.
    std::vector<std::string> captions;
};

void pickMainRiver(SelectorForm& selector)
{
    pellockformstest::pick(selector.DBListHonryu, fixture::kMainRiver);
    pellockformstest::pick(selector.DBListShiryu, fixture::kMainRiver);
}

// Goes on from a shown form to the next one of its walk.
void goOn(QDialog& dialog)
{
    if (auto* selector = dynamic_cast<DispDataForm3*>(&dialog)) {
        pickMainRiver(*selector);
        selector->Command3->click();
        selector->Command2->click();
    } else if (auto* selector = dynamic_cast<DispDataForm*>(&dialog)) {
        pickMainRiver(*selector);
        selector->Combokyori->setCurrentIndex(0);
        selector->Command2->click();
    } else if (auto* selector = dynamic_cast<SelectorForm*>(&dialog)) {
        pickMainRiver(*selector);
        selector->Command2->click();
    } else if (auto* years = dynamic_cast<YearChk*>(&dialog)) {
        years->List1->setCurrentRow(0);
        years->Command1->click();
    } else if (auto* chooser = dynamic_cast<frmKouzou*>(&dialog)) {
        chooser->Options[1]->click();
        chooser->cmdOk->click();
    } else if (auto* editor = dynamic_cast<SectionEditorForm*>(&dialog)) {
        editor->cmdPoint->click();
    } else if (auto* levee = dynamic_cast<frmKeiTeibou*>(&dialog)) {
        levee->txtStart->setText("0");
        levee->txtEnd->setText("4");
        levee->cmdNew->click();
        levee->cmdRightUra->click();
    } else if (auto* converter = dynamic_cast<fdlgJacicConvert*>(&dialog)) {
        converter->cmdDir->click();
    }
}

const PellockForm kPellockForms[] = {
    {"ReadFlowDistribution", [](MdiDuzozMain& w) { w.ReadCommand(0); }, {"データファイル読み込み"}},
    {"ReadPlannedSections", [](MdiDuzozMain& w) { w.ReadCommand(1); }, {"データファイル読み込み"}},
    {"ReadPresentSections", [](MdiDuzozMain& w) { w.ReadCommand(2); }, {"データファイル読み込み"}},
    {"ReadPlanLevees", [](MdiDuzozMain& w) { w.ReadCommand(3); }, {"データファイル読み込み"}},
    {"ReadBedMaterial", [](MdiDuzozMain& w) { w.ReadCommand(4); }, {"データファイル読み込み"}},
    {"ReadVegetation", [](MdiDuzozMain& w) { w.ReadCommand(5); }, {"データファイル読み込み"}},
    {"ReadStructures", [](MdiDuzozMain& w) { w.ReadCommand(6); }, {"データファイル読み込み"}},
    {"ReadTraceLevels", [](MdiDuzozMain& w) { w.ReadCommand(7); }, {"データファイル読み込み"}},
    {"ReadObservedLevels", [](MdiDuzozMain& w) { w.ReadCommand(8); }, {"データファイル読み込み"}},
    {"SurveyYear",
     [](MdiDuzozMain& w) {
         NendoForm form(&w);
         w.presentModal(form);
     },
     {"測量年度入力"}},
    {"EditFlowDistribution", [](MdiDuzozMain& w) { w.EditCommand(0); }, {"表示データ検索", "流量配分修正"}},
    {"EditPlannedSection", [](MdiDuzozMain& w) { w.EditCommand(1); },
     {"表示データ検索", "測量年度確認", "計画河道断面修正", "座標"}},
    {"EditPresentSection", [](MdiDuzozMain& w) { w.EditCommand(2); },
     {"表示データ検索", "測量年度確認", "現況河道断面修正", "座標"}},
    {"EditPlanLevee", [](MdiDuzozMain& w) { w.EditCommand(3); }, {"表示データ検索", "計画堤防断面修正", "堤防断面"}},
    {"EditBedMaterial", [](MdiDuzozMain& w) { w.EditCommand(4); }, {"表示データ検索", "河床材料修正"}},
    {"EditVegetation", [](MdiDuzozMain& w) { w.EditCommand(5); }, {"表示データ検索", "測量年度確認", "植生修正"}},
    {"EditStructure", [](MdiDuzozMain& w) { w.EditCommand(6); },
     {"構造物選択", "表示データ検索", "河川構造物（橋脚）修正"}},
    {"EditTraceLevel", [](MdiDuzozMain& w) { w.EditCommand(7); }, {"表示データ検索", "その他／痕跡水位修正"}},
    {"EditObservedLevel", [](MdiDuzozMain& w) { w.EditCommand(8); }, {"表示データ検索", "その他／観測水位・ハイドロ修正"}},
    {"Write", [](MdiDuzozMain& w) { w.WriteCommand(0); }, {"テキストファイル書き出し"}},
    {"Convert", [](MdiDuzozMain& w) { w.ConvertCommand(); }, {"河川定期縦横断測量ﾌｧｲﾙｺﾝﾊﾞｰﾄ", "ﾃﾞｨﾚｸﾄﾘ参照"}},
    {"RiverSettings", [](MdiDuzozMain& w) { w.SetRiverCommand(); }, {"河川情報設定"}},
    {"KanjiNames",
     [](MdiDuzozMain& w) {
         w.KanjiCommand();
         for (QWidget* window : QApplication::topLevelWidgets())
             if (auto* form = dynamic_cast<frmExchange*>(window))
                 w.presentModal(*form);
     },
     {"漢字河川名設定"}},
    {"About", [](MdiDuzozMain& w) { w.mnuAbout->trigger(); }, {"ﾊﾞｰｼﾞｮﾝ情報"}},
};

class SmallScreenPellock : public ::testing::TestWithParam<PellockForm> {
protected:
    static void SetUpTestSuite() { smallDisplay(); }
};

TEST_P(SmallScreenPellock, EveryFormOfTheMenuOpensInsideTheScreenWithEveryButton)
{
    pellockformstest::Program program;
    program.window.show();
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(program.window); }));
    msg::ScriptedMessages messages;
    std::vector<std::string> captions;
    program.window.presentModal = [&](QDialog& dialog) {
        const std::string caption = dialog.windowTitle().toStdString();
        captions.push_back(caption);
        dialog.show();
        testapp::ExpectFitsTheScreen(dialog, std::string(GetParam().name) + "_" + std::to_string(captions.size()));
        goOn(dialog);
        if (dialog.isVisible())
            dialog.reject();
    };
    GetParam().command(program.window);
    EXPECT_EQ(captions, GetParam().captions);
}

// Every window on the way walked by keys alone and closed with Esc, which ends the way there:
// the walk is gone again for each window, the ones before it left by the way they lead on.
TEST_P(SmallScreenPellock, EveryFormOfTheMenuIsWalkedByKeys)
{
    for (std::size_t escAt = 1; escAt <= GetParam().captions.size(); ++escAt) {
        pellockformstest::Program program;
        program.window.show();
        ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(program.window); }));
        msg::ScriptedMessages messages;
        std::vector<std::string> captions;
        program.window.presentModal = [&](QDialog& dialog) {
            captions.push_back(dialog.windowTitle().toStdString());
            // A window that deletes itself when it closes (漢字河川名設定) is gone after its Esc.
            const QPointer<QDialog> alive(&dialog);
            dialog.show();
            if (captions.size() == escAt) {
                testapp::ExpectWalkedByKeys(dialog, std::string(GetParam().name) + "_" + std::to_string(escAt));
            } else {
                // On as a hand goes on: once the window has the keyboard.
                EXPECT_TRUE(testapp::WaitUntil([&] { return dialog.isActiveWindow(); })) << captions.back();
                goOn(dialog);
            }
            if (alive && alive->isVisible())
                alive->reject();
        };
        GetParam().command(program.window);
        EXPECT_EQ(captions, std::vector<std::string>(GetParam().captions.begin(), GetParam().captions.begin() + escAt));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SmallScreenPellock, ::testing::ValuesIn(kPellockForms),
                         [](const ::testing::TestParamInfo<PellockForm>& info) { return std::string(info.param.name); });

} // namespace
