// The dialogs before the runs (flow, capacity, riverbed, plots), their condition dialogs and the result lists on a
// screen of 1000 x 700 under a real window manager, over a main window that fills the screen:
// each opens inside the available area with every button on the screen or reached by
// scrolling.
#include "valmora/calc/forms/FormKekkaFutou.h"
#include "valmora/calc/forms/FormKekkaKasyo.h"
#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/calc/forms/fdlgSisenSel.h"
#include "valmora/calc/forms/kasyoforms.h"
#include "valmora/calc/forms/printrangeform.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "valmora/calc/forms/sedimentforms.h"
#include "valmora/calc/plots/prnrange.h"
#include "valmora/cases/testing/casestest.h"
#include "fixtures/river/river.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/testapp.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/displayinput.h"
#include "shared/testing/activemodal.h"
#include "shared/testing/screenfit.h"
#include "shared/testing/keywalk.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SmallRunDialogs;

struct RunDialog {
    const char* name;
    // The dialog over `owner`; what it works on is kept by the test.
    std::function<std::unique_ptr<QDialog>(SmallRunDialogs& test, QWidget& owner)> make;
};

class SmallRunDialogs : public casetest::CaseTest, public ::testing::WithParamInterface<RunDialog> {
public:
    using CaseTest::env;
    using CaseTest::index;
    using CaseTest::root;

    static void SetUpTestSuite()
    {
        testapp::Display(1000, 700);
        testapp::Application();
    }
    static void TearDownTestSuite() { owner_.reset(); }
    // The main window every dialog opens over, filling the screen: shown once for the suite, as
    // the window manager takes seconds to place a maximized window.
    static QWidget* Owner()
    {
        if (!owner_) {
            owner_ = std::make_unique<QWidget>();
            owner_->setWindowTitle("Valmora");
            owner_->showMaximized();
        }
        const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
        QWidget& main = *owner_;
        return testapp::WaitUntil([&] { return testapp::Managed(main) && main.frameGeometry().height() >= screenHeight - 10; })
                   ? owner_.get()
                   : nullptr;
    }
    // Keeps what a dialog works on for the test's length.
    template <class T, class... Args>
    T& keep(Args&&... args)
    {
        auto held = std::make_shared<T>(std::forward<Args>(args)...);
        kept_.emplace_back(held);
        return *held;
    }
    // A riverbed condition set saved in case 2.
    clsKasyoCond& conditionSet()
    {
        fs::create_directories(caseDir(2));
        auto& set = keep<clsKasyoCond>(env());
        EXPECT_EQ(set.DBNew(), 0);
        EXPECT_EQ(set.Title("T1"), 0);
        EXPECT_EQ(set.DBSaveNew(2), 0);
        return set;
    }
    // The river database with a hydrograph of one section of the main river.
    std::string riverDatabase()
    {
        if (!fs::exists(app->Path_Kasen()))
            fs::copy_file(app->Path_KasenMaster(), app->Path_Kasen());
        auto db = jet::Database::open(app->Path_Kasen());
        db->execute("INSERT INTO 河川名 (河川名) VALUES (?)", {fixture::kMainRiver});
        db->execute("INSERT INTO ハイドロ (ID, 河川ID, コメント, 発生日時, インターバル) VALUES (1, 1, '', '', 60)");
        db->execute("INSERT INTO ハイドロ区間 (ID, ハイドロID, [From(km)], [To(km)]) VALUES (1, 1, 8, 20)");
        db->execute("INSERT INTO ハイドロ流量 (ハイドロ区間ID, Order1, 流量) VALUES (1, 1, 120)");
        return app->Path_Kasen();
    }

    // The main river's hydrograph in the river database.
    sediment::HydroRules& hydrograph()
    {
        const std::string path = riverDatabase();
        auto& hydro = keep<clsHydro>();
        hydro.ID = 1;
        hydro.KasenID = 1;
        auto& rules = keep<sediment::HydroRules>(path, hydro, 8.0f, 20.0f, fixture::kMainRiver);
        rules.Init();
        return rules;
    }

private:
    std::vector<std::any> kept_;
    static inline std::unique_ptr<QWidget> owner_;
};

const RunDialog kDialogs[] = {
    {"FlowOptions",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         auto& rules = t.keep<FutouParamDialog>(t.keep<clsResult>(), true);
         return std::make_unique<fdlgFutouParam>(&owner, rules);
     }},
    {"CapacityOptions",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         auto& rules = t.keep<RyukaUnitParamDialog>(t.keep<clsResult>(), true);
         return std::make_unique<fdlgRyukaUnitParam>(&owner, rules);
     }},
    {"CapacitySamples", [](SmallRunDialogs&, QWidget& owner) -> std::unique_ptr<QDialog> { return std::make_unique<fdlgRyukaRyuryo>(&owner); }},
    {"CapacityRates",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         auto form = std::make_unique<FormSetRyukaCase>(&owner, t.root);
         form->Rates.SetIniData();
         form->SetListData();
         return form;
     }},
    {"CapacitySets",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         return std::make_unique<fdlgRyukaResultSel>(&owner, t.root, *t.index);
     }},
    {"RiverbedFile",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         t.conditionSet();
         auto& rules = t.keep<KasyoFileRules>(t.env(), 2);
         rules.Selected = std::make_shared<clsKasyoCond>(t.env());
         rules.ShowOpen();
         return std::make_unique<fdlgKasyoFile>(&owner, rules);
     }},
    {"RiverbedBasic",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         return std::make_unique<fdlgKasyoBasic>(&owner, "基本設定", t.conditionSet());
     }},
    {"RiverbedTime",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         return std::make_unique<fdlgKasyoTime>(&owner, "計算時間設定", t.conditionSet());
     }},
    {"GrainRange",
     [](SmallRunDialogs&, QWidget& owner) -> std::unique_ptr<QDialog> { return std::make_unique<fdlgRyukeiEdit>(&owner, 1, 0.05f, 0.1f); }},
    {"PlotRange",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         fs::create_directories(fs::path(t.root) / "simulate");
         return std::make_unique<fdlgPrintRange>(&owner, t.keep<clsPrintRange>(t.root));
     }},
    {"Tributaries",
     [](SmallRunDialogs&, QWidget& owner) -> std::unique_ptr<QDialog> { return std::make_unique<fdlgSisenSel>(&owner); }},
    {"Hydrograph",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         return std::make_unique<fdlgHydro>(&owner, t.hydrograph(), 8.0f, 20.0f);
     }},
    {"HydrographSection",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         // A section's rules live as long as the test, made in place from the hydrograph's.
         struct Section {
             sediment::HydroKukanRules rules;
             explicit Section(sediment::HydroRules& hydrograph) : rules(hydrograph.Kukan(true)) {}
         };
         return std::make_unique<fdlgHydroKukan>(&owner, t.keep<Section>(t.hydrograph()).rules);
     }},
    {"HydrographSeries",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         auto& rules = t.hydrograph();
         rules.Selected = 0;
         auto& series = t.keep<std::unique_ptr<sediment::HydroSeriesRules>>(rules.Series());
         EXPECT_TRUE(series);
         return std::make_unique<fdlgHydroRyuryo>(&owner, *series, rules.RiverName, rules.Items[0].row);
     }},
    {"Porosity",
     [](SmallRunDialogs& t, QWidget& owner) -> std::unique_ptr<QDialog> {
         const std::string path = t.riverDatabase();
         auto& rules = t.keep<sediment::RangeListRules>(sediment::RangeTable::Kugekiritu, path, 8.0f, 20.0f, -1);
         rules.Init();
         return std::make_unique<fdlgRangeList>(&owner, rules);
     }},
    // The result lists: what they list does not change their frame.
    {"FlowList", [](SmallRunDialogs&, QWidget& owner) -> std::unique_ptr<QDialog> { return std::make_unique<FormKekkaFutou2>(&owner); }},
    {"VelocityList", [](SmallRunDialogs&, QWidget& owner) -> std::unique_ptr<QDialog> { return std::make_unique<FormKekkaFutou3>(&owner); }},
    {"RiverbedList", [](SmallRunDialogs&, QWidget& owner) -> std::unique_ptr<QDialog> { return std::make_unique<FormKekkaKasyo>(&owner); }},
};

TEST_P(SmallRunDialogs, OpensInsideTheScreenWithEveryButton)
{
    msg::ScriptedMessages messages;
    // Dialogs are centred over their owner: the owner fills the screen first.
    QWidget* main = Owner();
    ASSERT_TRUE(main);
    std::unique_ptr<QDialog> dialog = GetParam().make(*this, *main);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    testapp::ExpectFitsTheScreen(*dialog, GetParam().name);
    dialog->reject();
}

// Each dialog walked by keys alone over its owner, then closed with Esc.
TEST_P(SmallRunDialogs, IsWalkedByKeysAndClosesOnEsc)
{
    msg::ScriptedMessages messages;
    QWidget* main = Owner();
    ASSERT_TRUE(main);
    std::unique_ptr<QDialog> dialog = GetParam().make(*this, *main);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    testapp::ExpectWalkedByKeys(*dialog, GetParam().name);
}

// 基本設定's λ typed into, 編集 clicked and 粒径範囲 編集 closed with Esc: a digit typed then lands
// after what was typed in λ, its text not selected.
TEST_F(SmallRunDialogs, TheBasicSettingsGiveTheKeysBackToTheBoxTypedInto)
{
    msg::ScriptedMessages messages;
    fdlgKasyoBasic basic(nullptr, "基本設定", conditionSet());
    basic.show();
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(basic); }));
    QLineEdit& ramda = *basic.txtRamda;
    ASSERT_TRUE(ramda.isEnabled());
    ASSERT_TRUE(testapp::TypeAtEnd(ramda, "5"));
    const QString before = ramda.text();
    basic.grdRyukei->setCurrentCell(0, 0);
    bool closed = false;
    testapp::EscOnNextModal(closed);
    QPushButton& edit = *basic.cmdEdit;
    ASSERT_TRUE(testapp::Click(edit.mapToGlobal(edit.rect().center())));
    ASSERT_TRUE(closed) << "Esc left 粒径範囲 編集 open";
    ASSERT_TRUE(testapp::WaitUntil([&] { return basic.isActiveWindow(); }));
    testapp::Settle();
    ASSERT_TRUE(testapp::PressKeys({"9"}));
    EXPECT_EQ(ramda.text().toStdString(), (before + "9").toStdString());
    basic.reject();
}

INSTANTIATE_TEST_SUITE_P(Runs, SmallRunDialogs, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<RunDialog>& info) { return std::string(info.param.name); });

} // namespace
