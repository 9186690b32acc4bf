/*
 * Opens two modal dialogs, drives their widgets as a user would and checks what they leave behind.
 * The reach tests build database files first, then share the rules, the range table and the shell
 * state with the dialog, so its outcome is read back from the work database and that state. The
 * flow options test needs no database and looks at a result object and its parameter file. A modal
 * call blocks its caller, so the input is queued on a zero timer beforehand and runs inside the
 * dialog's own event loop.
 */
#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/reach/forms/fdlgOpenMaster.h"

#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "shared/store/testing/testdb.h"

#include "shared/testing/testapp.h"
#include "shared/testing/choosing.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {


class Forms : public storetest::DbTest {
protected:
    // The reach dialog's rules over the fixture's river master and new work, index and result
    // databases, its river systems listed.
    void openReach()
    {
        testapp::Application();
        fixture::createRiverMaster(file("Master.MDB"));
        master = jet::Database::open(file("Master.MDB"));
        work = make(store::DbKind::Work, "work.MDB");
        index = make(store::DbKind::Index, "index.MDB");
        result = make(store::DbKind::Result, "result.MDB");
        // 2026 stands in for the current year, the highest that SpinUp reaches: from 2026 it would
        // need 2027 and leaves the text alone.
        openMaster.emplace(reach::Databases{*master, *work, *index}, state, 2026);
        keisanKukan.emplace(clsKeisanKukan::Databases{master.get(), index.get(), result.get()});
        // Needs the index database open, since it empties 計算区間テーブル there; it also sets the year to
        // 2026, which the tests replace with 2010.
        openMaster->Fm1_Init();
    }
    // The databases close before their folder goes.
    void TearDown() override
    {
        // Both objects were given the databases by reference or plain pointer, so they go before
        // the shared pointers let go.
        keisanKukan.reset();
        openMaster.reset();
        master = work = index = result = nullptr;
        storetest::DbTest::TearDown();
    }
    std::shared_ptr<jet::Database> master, work, index, result;
    // Declared before openMaster, which refers to it, so that it is destroyed after it.
    ShellState state;
    std::optional<reach::OpenMaster> openMaster;
    std::optional<clsKeisanKukan> keisanKukan;
};

TEST_F(Forms, TheReachDialogReadsWhatIsChosenInIt)
{
    openReach();
    reach::OpenMaster& rules = *openMaster;
    clsKeisanKukan& ranges = *keisanKukan;
    fdlgOpenMaster dialog(nullptr, rules, ranges, *master);
    ASSERT_EQ(dialog.DBList1->count(), 2);
    msg::ScriptedMessages boxes;
    bool read = false;
    // The choices have to be made while the dialog is up, because ShowModal resets the river and
    // the range on its way in.
    QTimer::singleShot(0, [&] {
        auto* item = dialog.DBList1->findItems(QString::fromStdString(fixture::kMainRiver), Qt::MatchExactly).front();
        dialog.DBList1->setCurrentItem(item);
        EXPECT_EQ(dialog.Grid1->item(0, 0)->text().toStdString(), fixture::kTributary);
        // Only two of the eight rows name a river in this system; the other six are blank, which
        // is why the next test skips empty cells.
        EXPECT_EQ(dialog.Grid1->rowCount(), 8);
        dialog.Text3->setText("2010");
        dialog.Option2->setChecked(true);
        dialog.Command1->click();
    });
    read = dialog.ShowModal();
    EXPECT_TRUE(read);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(state.DanmenKind(), SectionKind::Present);
    // A tributary read as a main river of its own gets 本支流区分 = 0 throughout this table, so finding
    // rows with 1 also shows that the main river was not taken for one.
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 現況河道断面テーブル WHERE 本支流区分 = 1").toLong(), 7);
}

// The river drawn as chosen, however it was chosen, is the one whose ranges the grid shows
// and the one ＯＫ reads, with those ranges.
TEST_F(Forms, TheReachDialogFollowsTheRiverDrawnAsChosen)
{
    openReach();
    reach::OpenMaster& rules = *openMaster;
    clsKeisanKukan& ranges = *keisanKukan;
    const std::string& tributary = fixture::kTributary; // listed first: its own system
    const std::string& main = fixture::kMainRiver;       // the system of both rivers
    const std::vector<std::string> ofTributary = {tributary}, ofMain = {tributary, main};
    // Both passes use the same rules and databases, so the second read replaces the reach stored
    // by the first.
    for (const bool endOnMain : {false, true}) {
        SCOPED_TRACE(endOnMain ? "read the main river's system" : "read the tributary's system");
        fdlgOpenMaster dialog(nullptr, rules, ranges, *master);
        QListWidget* list = dialog.DBList1;
        ASSERT_EQ(list->item(0)->text().toStdString(), tributary);
        // These build actions without sending anything; the input goes out when the returned
        // function is called.
        const auto key = [list](Qt::Key k) { return choosing::Key(list, k); };
        const auto click = [list](int row) { return choosing::Click(list, row, 0); };
        // No row is current at first, so the first Down lands on row 0 and the second on row 1.
        // The last click falls on the row already current and must leave its ranges shown.
        const struct {
            const char* what;
            std::function<void()> choose;
            const std::vector<std::string>& rivers;
        } steps[] = {
            {"down", key(Qt::Key_Down), ofTributary},
            {"down again", key(Qt::Key_Down), ofMain},
            {"up", key(Qt::Key_Up), ofTributary},
            {"end", key(Qt::Key_End), ofMain},
            {"home", key(Qt::Key_Home), ofTributary},
            {"a click", click(1), ofMain},
            {"a typed letter", [list, &tributary] {
                 // The list searches by the event's text, so no key code is needed. The click
                 // before it left row 1 current, which makes the jump back to row 0 a real change.
                 QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromStdString(tributary).left(1));
                 QApplication::sendEvent(list, &typed);
             }, ofTributary},
            {"a click on the first", click(0), ofTributary},
        };
        msg::ScriptedMessages boxes;
        bool read = false;
        QTimer::singleShot(0, [&] {
            ASSERT_NO_FATAL_FAILURE(choosing::Walk(list, steps, [&](const auto& step, int) {
                std::vector<std::string> shown;
                for (int r = 0; r < dialog.Grid1->rowCount(); ++r)
                    if (const auto* cell = dialog.Grid1->item(r, 0); cell && !cell->text().isEmpty())
                        shown.push_back(cell->text().toStdString());
                EXPECT_EQ(shown, step.rivers);
            }));
            if (endOnMain) {
                // The walk ended on the tributary, so the main river has to be chosen again.
                key(Qt::Key_End)();
                // The space bar on a row of the ranges opens that river's range, as a click does.
                std::string ranged;
                // The space bar opens a second modal dialog and keyClick does not return until
                // that closes, so its closing is queued first.
                QTimer::singleShot(0, [&] {
                    if (auto* range = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                        ranged = range->windowTitle().toStdString() + " " + ranges.keptRiver();
                        range->reject();
                    }
                });
                dialog.Grid1->setFocus();
                QTest::keyClick(dialog.Grid1, Qt::Key_Down);
                // Without a current cell the row is -1 and item would give a null pointer below.
                ASSERT_GE(dialog.Grid1->currentRow(), 0);
                const std::string atCursor = dialog.Grid1->item(dialog.Grid1->currentRow(), 0)->text().toStdString();
                QTest::keyClick(dialog.Grid1, Qt::Key_Space);
                EXPECT_EQ(ranged, "計算区間入力 " + atCursor);
            }
            dialog.Text3->setText("2010");
            dialog.Option2->setChecked(true);
            dialog.Command1->click();
            // After a refused read the dialog is still open; closing it lets ShowModal return, so
            // the test fails instead of hanging.
            if (dialog.isVisible())
                dialog.reject();
        });
        read = dialog.ShowModal();
        EXPECT_TRUE(read);
        // The streamed part is evaluated only when the expectation fails, so last is not called on
        // an empty list.
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        std::vector<std::string> rivers;
        // A river has many records here, hence DISTINCT; the sort gives the order of the expected
        // lists.
        for (auto rs = work->openRecordset("SELECT DISTINCT 支流名 FROM 河川マスターテーブル ORDER BY 支流名", jet::RecordsetType::Snapshot);
             !rs.isEOF(); rs.MoveNext())
            rivers.push_back(rs["支流名"].toString());
        EXPECT_EQ(rivers, endOnMain ? ofMain : ofTributary);
    }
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
    // The folder number matches the case number 1 that the owner returns.
    std::filesystem::create_directories(dir / "河道データ" / "data_01");
    clsResult result;
    result.Parent = &owner;
    result.FutouParam.PlantDeadAreaEnabled = 0;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // ShowModal creates the dialog itself, so its widgets can only be found by type, in the
        // order they were added.
        auto boxes = d->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1]->checkState(), Qt::Checked);
        EXPECT_FALSE(boxes[1]->isEnabled());
        boxes[0]->setChecked(true);
        d->findChildren<QPushButton*>().front()->click();
    });
    EXPECT_TRUE(fdlgFutouParam::ShowModal(nullptr, result, false));
    EXPECT_EQ(result.FutouParam.AdjustQuantity, 1);
    // The box is checked while the stored value is 0, so writing its state back without inverting
    // it would give 1 here.
    EXPECT_EQ(result.FutouParam.PlantDeadAreaEnabled, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "河道データ" / "data_01" / "Result.prm"));
}

} // namespace
