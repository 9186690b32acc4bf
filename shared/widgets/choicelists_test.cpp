#include "shared/widgets/choicelists.h"

#include "shared/testing/testapp.h"

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

enum class Kind { List, Tree, Grid };
const char* kindName(Kind kind) { return kind == Kind::List ? "list: " : kind == Kind::Tree ? "tree: " : "grid: "; }

// A list of one choice of three rows ("a", "b", "c"), as each program's application object
// makes it: a list, a tree, or a grid that chooses whole rows.
struct OneChoiceList {
    std::unique_ptr<QAbstractItemView> view;

    explicit OneChoiceList(Kind kind)
    {
        const char* texts[] = {"a", "b", "c"};
        if (kind == Kind::Tree) {
            auto* list = new QTreeWidget;
            for (const char* text : texts)
                list->addTopLevelItem(new QTreeWidgetItem(QStringList{text, "x"}));
            view.reset(list);
        } else if (kind == Kind::Grid) {
            auto* grid = new QTableWidget(3, 2);
            for (int r = 0; r < 3; ++r) {
                grid->setItem(r, 0, new QTableWidgetItem(texts[r]));
                grid->setItem(r, 1, new QTableWidgetItem("x"));
            }
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            view.reset(grid);
        } else {
            auto* list = new QListWidget;
            list->addItems({"a", "b", "c"});
            view.reset(list);
        }
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->show();
    }
    QModelIndex row(int r) const { return view->model()->index(r, 0); }
    void takeKeys() const
    {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(view.get(), &in);
    }
    void click(int r, Qt::KeyboardModifiers keys = {}) const
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(row(r)).center());
    }
    void select(int r) const { view->selectionModel()->select(row(r), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows); }
    // The current row, -1 none, once the events that made it have run.
    int current() const
    {
        QCoreApplication::processEvents();
        return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    }
    bool chosen(int r) const { return view->selectionModel()->isSelected(row(r)); }
};

} // namespace

// Whatever made a row current, ＯＫ finds it chosen; a list without a choice draws no current
// row, not even when it takes the keys.
TEST(ChoiceLists, ARowDrawnAsCurrentIsTheChosenOne)
{
    testapp::Application();
    const struct {
        const char* what;
        std::function<void(const OneChoiceList&)> act;
        int current;
    } rows[] = {
        {"takes the keys", [](const OneChoiceList& l) { l.takeKeys(); }, -1},
        {"then a key down", [](const OneChoiceList& l) { l.takeKeys(); QTest::keyClick(l.view.get(), Qt::Key_Down); }, 0},
        {"a click", [](const OneChoiceList& l) { l.click(1); }, 1},
        {"ctrl+click undoes it", [](const OneChoiceList& l) { l.click(1); l.click(1, Qt::ControlModifier); }, -1},
        {"the form clears the choice", [](const OneChoiceList& l) { l.click(2); l.view->clearSelection(); }, -1},
        {"chosen by the form, then the keys", [](const OneChoiceList& l) { l.select(2); l.takeKeys(); }, 2},
        {"chosen by the form while another is current", [](const OneChoiceList& l) { l.click(0); l.select(2); }, 2},
    };
    for (Kind kind : {Kind::List, Kind::Tree, Kind::Grid})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(kindName(kind)) + row.what);
            OneChoiceList list(kind);
            row.act(list);
            const int current = list.current();
            EXPECT_EQ(current, row.current);
            if (current >= 0) {
                EXPECT_TRUE(list.chosen(current));
            }
        }
}

// A list of several choices keeps Qt's own current row, which is not its choice.
TEST(ChoiceLists, ListsOfSeveralChoicesAreLeftAlone)
{
    testapp::Application();
    OneChoiceList list(Kind::List);
    list.view->setSelectionMode(QAbstractItemView::MultiSelection);
    list.takeKeys();
    EXPECT_EQ(list.current(), 0);
    EXPECT_FALSE(choicelists::HoldsOneChoice(*list.view));
    // Nor is a grid of cells.
    OneChoiceList cells(Kind::Grid);
    cells.view->setSelectionBehavior(QAbstractItemView::SelectItems);
    EXPECT_FALSE(choicelists::HoldsOneChoice(*cells.view));
}

// A grid that draws its choice over some columns and keeps its cursor in another keeps both.
TEST(ChoiceLists, AGridsCursorBesideItsChosenCellsStays)
{
    testapp::Application();
    OneChoiceList grid(Kind::Grid);
    auto& table = static_cast<QTableWidget&>(*grid.view);
    table.setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
    table.setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 0), true);
    grid.takeKeys();
    QCoreApplication::processEvents();
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(table.currentColumn(), 1);
}

// Whatever chooses a row, the form hears of it once, with the row drawn as chosen; a row the
// form itself chooses while it hears is not reported back to it.
TEST(ChoiceLists, EveryWayOfChoosingReachesTheForm)
{
    testapp::Application();
    const auto key = [](Qt::Key k) { return [k](const OneChoiceList& l) { QTest::keyClick(l.view.get(), k); }; };
    const struct {
        const char* what;
        std::function<void(const OneChoiceList&)> act;
        std::vector<int> heard;
    } rows[] = {
        {"key down", key(Qt::Key_Down), {0}},
        {"key down twice, then up", [key](const OneChoiceList& l) { key(Qt::Key_Down)(l); key(Qt::Key_Down)(l); key(Qt::Key_Up)(l); }, {0, 1, 0}},
        {"down, end, then home", [key](const OneChoiceList& l) { key(Qt::Key_Down)(l); key(Qt::Key_End)(l); key(Qt::Key_Home)(l); }, {0, 2, 0}},
        {"end with nothing chosen", key(Qt::Key_End), {2}},
        {"a typed letter", [](const OneChoiceList& l) { QTest::keyClicks(l.view.get(), "c"); }, {2}},
        {"a click", [](const OneChoiceList& l) { l.click(1); }, {1}},
        {"a click on the chosen row", [](const OneChoiceList& l) { l.click(1); l.click(1); }, {1}},
        {"ctrl+click undoes it", [](const OneChoiceList& l) { l.click(1); l.click(1, Qt::ControlModifier); }, {1, -1}},
        {"the form chooses", [](const OneChoiceList& l) { l.select(2); }, {2}},
    };
    for (Kind kind : {Kind::List, Kind::Tree, Kind::Grid})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(kindName(kind)) + row.what);
            OneChoiceList list(kind);
            list.view->setFocus();
            std::vector<int> heard;
            choicelists::FollowChoice(*list.view, "frmTest.List1_Click", [&](int r) {
                heard.push_back(r);
                EXPECT_EQ(r, choicelists::ChosenRow(*list.view));
            });
            row.act(list);
            QCoreApplication::processEvents();
            EXPECT_EQ(heard, row.heard);
        }

    // A form that refuses the last row puts the one before back, and hears of neither again.
    OneChoiceList list(Kind::Grid);
    std::vector<int> heard;
    choicelists::FollowChoice(*list.view, "frmTest.List1_Click", [&](int r) {
        heard.push_back(r);
        if (r == 2)
            list.select(1);
    });
    list.click(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(choicelists::ChosenRow(*list.view), 1);
    EXPECT_EQ(list.current(), 1);
}
