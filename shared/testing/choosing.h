#pragma once
// The ways an engineer chooses a row of a list or grid, for tests that drive each of them and
// check that the form follows the row drawn as chosen.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace choosing {

// The key pressed in the view.
inline std::function<void()> Key(QAbstractItemView* view, Qt::Key key)
{
    return [view, key] { QTest::keyClick(view, key); };
}

// A click on the row's cell in the column, with the modifiers held.
inline std::function<void()> Click(QAbstractItemView* view, int row, int column = 0, Qt::KeyboardModifiers keys = {})
{
    return [view, row, column, keys] {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(view->model()->index(row, column)).center());
    };
}

// Makes each step's choice in turn (a step has `what`, named in the failures, and `choose`):
// after it, one row must be drawn as chosen and be the current row, the one the keys move on
// from; `check(step, row)` then looks at what the form made of it. The walk ends at the first
// fatal failure: call it in ASSERT_NO_FATAL_FAILURE, so that the test ends there too.
template <class Steps, class Check>
void Walk(QAbstractItemView* view, const Steps& steps, const Check& check)
{
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.choose();
        QCoreApplication::processEvents();
        const QModelIndexList drawn = view->selectionModel()->selectedRows();
        ASSERT_EQ(drawn.size(), 1);
        const int row = drawn.front().row();
        EXPECT_EQ(view->currentIndex().row(), row);
        ASSERT_NO_FATAL_FAILURE(check(step, row));
    }
}

} // namespace choosing
