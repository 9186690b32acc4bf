#include "shared/widgets/choicelists.h"

#include "shared/testing/testapp.h"

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A list of one choice of three rows, as each program's application object makes it.
struct OneChoiceList {
    std::unique_ptr<QAbstractItemView> view;

    explicit OneChoiceList(bool tree)
    {
        if (tree) {
            auto* list = new QTreeWidget;
            for (const char* text : {"a", "b", "c"})
                list->addTopLevelItem(new QTreeWidgetItem(QStringList{text, "x"}));
            view.reset(list);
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
    for (bool tree : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(tree ? "tree: " : "list: ") + row.what);
            OneChoiceList list(tree);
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
    OneChoiceList list(false);
    list.view->setSelectionMode(QAbstractItemView::MultiSelection);
    list.takeKeys();
    EXPECT_EQ(list.current(), 0);
    EXPECT_FALSE(choicelists::HoldsOneChoice(*list.view));
}
