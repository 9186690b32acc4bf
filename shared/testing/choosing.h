#pragma once
// The ways an engineer chooses a row of a list or grid, for tests that drive each of them and
// check that the form follows the row drawn as chosen.
#include <QAbstractItemView>
#include <QTest>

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

} // namespace choosing
