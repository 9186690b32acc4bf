#pragma once
// Lists of one choice draw a row as current only when it is the chosen one. Qt makes a list's
// first row current, unchosen, when the list takes the keys, and a row stays current when its
// choice is undone (ctrl+click, a refused choice cleared by the form): either draws a choice
// that ＯＫ does not find.
class QAbstractItemView;
class QApplication;

namespace choicelists {
// From now on every list and tree of one choice (QListWidget, QTreeWidget) of the application
// holds a current row only while it is chosen: taking the keys makes no row current, and a
// row whose choice is undone stops being current once the event that undid it has run.
void DrawOnlyTheChoice(QApplication& app);
// Whether the view is such a list.
bool HoldsOneChoice(const QAbstractItemView& view);
} // namespace choicelists
