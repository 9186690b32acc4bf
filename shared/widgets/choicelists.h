#pragma once
// Lists of one choice draw a row as current only when it is the chosen one. Qt makes a list's
// first row current, unchosen, when the list takes the keys, and a row stays current when its
// choice is undone (ctrl+click, a refused choice cleared by the form): either draws a choice
// that ＯＫ does not find.
#include <functional>
#include <string>

class QAbstractItemView;
class QApplication;

namespace choicelists {
// From now on every list, tree and row grid of one choice (QListWidget, QTreeWidget, a
// QTableWidget that selects whole rows) of the application holds a current row only while it
// is chosen: taking the keys makes no row current, and a row whose choice is undone stops
// being current once the event that undid it has run.
void DrawOnlyTheChoice(QApplication& app);
// Whether the view is such a list.
bool HoldsOneChoice(const QAbstractItemView& view);

// The chosen row of a list of one choice, -1 when none is chosen.
int ChosenRow(const QAbstractItemView& view);
// Calls `chosen` with the chosen row (-1 none) each time the list's choice changes, however it
// was made: the keys, a click, a typed letter, the form. A list whose choice fills another
// list or is read by ＯＫ follows it so, never clicks alone. What `chosen` itself chooses (a
// refused row put back) is its own and is not reported to it again. `chosen` runs under the
// trap of `procedure` ("frmRyuryo.List1_Click"), as every slot of a form does.
void FollowChoice(QAbstractItemView& view, std::string procedure, std::function<void(int row)> chosen);
} // namespace choicelists
