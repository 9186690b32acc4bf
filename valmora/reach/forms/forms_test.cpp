#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/reach/forms/fdlgOpenMaster.h"

#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "shared/store/testing/testdb.h"

#include "shared/testing/testapp.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace {


class Forms : public storetest::DbTest {};

TEST_F(Forms, TheReachDialogReadsWhatIsChosenInIt)
{
    testapp::Application();
    fixture::createRiverMaster(file("Master.MDB"));
    auto master = jet::Database::open(file("Master.MDB"));
    auto work = make(store::DbKind::Work, "work.MDB");
    auto index = make(store::DbKind::Index, "index.MDB");
    auto result = make(store::DbKind::Result, "result.MDB");
    ShellState state;
    reach::OpenMaster rules({*master, *work, *index}, state, 2026);
    clsKeisanKukan ranges({master.get(), index.get(), result.get()});
    rules.Fm1_Init();
    fdlgOpenMaster dialog(nullptr, rules, ranges, *master);
    ASSERT_EQ(dialog.DBList1->count(), 2);
    msg::ScriptedMessages boxes;
    bool read = false;
    QTimer::singleShot(0, [&] {
        auto* item = dialog.DBList1->findItems(QString::fromStdString(fixture::kMainRiver), Qt::MatchExactly).front();
        dialog.DBList1->setCurrentItem(item);
        emit dialog.DBList1->itemClicked(item);
        EXPECT_EQ(dialog.Grid1->item(0, 0)->text().toStdString(), fixture::kTributary);
        EXPECT_EQ(dialog.Grid1->rowCount(), 8);
        dialog.Text3->setText("2010");
        dialog.Option2->setChecked(true);
        dialog.Command1->click();
    });
    read = dialog.ShowModal();
    EXPECT_TRUE(read);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(state.DanmenKind(), SectionKind::Present);
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 現況河道断面テーブル WHERE 本支流区分 = 1").toLong(), 7);
}

TEST_F(Forms, TheFlowOptionsDialogShowsTheInverseAndWrites)
{
    testapp::Application();
    struct Owner : CaseOwner {
        std::string root;
        std::int16_t CaseNumber() const override { return 1; }
        const std::string& RootDir() const override { return root; }
    } owner;
    owner.root = dir.string();
    std::filesystem::create_directories(dir / "河道データ" / "data_01");
    clsResult result;
    result.Parent = &owner;
    result.FutouParam.PlantDeadAreaEnabled = 0;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto boxes = d->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1]->checkState(), Qt::Checked);
        EXPECT_FALSE(boxes[1]->isEnabled());
        boxes[0]->setChecked(true);
        d->findChildren<QPushButton*>().front()->click();
    });
    EXPECT_TRUE(fdlgFutouParam::ShowModal(nullptr, result, false));
    EXPECT_EQ(result.FutouParam.AdjustQuantity, 1);
    EXPECT_EQ(result.FutouParam.PlantDeadAreaEnabled, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "河道データ" / "data_01" / "Result.prm"));
}

} // namespace
