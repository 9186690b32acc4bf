#include "shared/widgets/choicelists.h"

#include "shared/widgets/trappedslot.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

namespace choicelists {

namespace {

// A row counts as chosen when any of its cells is: a grid may draw its choice over some columns
// and keep its cursor in another.
bool unchosenCurrent(const QAbstractItemView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    if (!selection)
        return false;
    const QModelIndex current = selection->currentIndex();
    if (!current.isValid())
        return false;
    for (const QModelIndex& chosen : selection->selectedIndexes())
        if (chosen.row() == current.row() && chosen.parent() == current.parent())
            return false;
    return true;
}

// The chosen row becomes current, or no row is; true when one is chosen.
bool currentIsTheChoice(QAbstractItemView& view)
{
    QItemSelectionModel* selection = view.selectionModel();
    const QModelIndexList chosen = selection->selectedIndexes();
    if (chosen.isEmpty()) {
        selection->clearCurrentIndex();
        return false;
    }
    // In the column the cursor was in, where the chosen row has it.
    const QModelIndex current = selection->currentIndex();
    QModelIndex row = chosen.front();
    if (current.isValid()) {
        const QModelIndex sameColumn = row.siblingAtColumn(current.column());
        if (sameColumn.isValid())
            row = sameColumn;
    }
    selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    return true;
}

class ChoiceOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (!view || !view->selectionModel() || !HoldsOneChoice(*view))
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress) {
            // Home and End of a grid of rows go to its first and last row, as in a list, not to
            // the ends of the row the cursor is in.
            const auto* key = static_cast<QKeyEvent*>(event);
            // Without a current row every move of the view goes to the first row: End from
            // there goes to the last.
            if (key->key() == Qt::Key_End && !view->currentIndex().isValid() && view->model()->rowCount() > 0)
                view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::NoUpdate);
            if (!qobject_cast<QTableWidget*>(view) || (key->key() != Qt::Key_Home && key->key() != Qt::Key_End) ||
                (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
                return QObject::eventFilter(watched, event);
            QKeyEvent toRow(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ControlModifier, key->text(),
                            key->isAutoRepeat(), ushort(key->count()));
            QCoreApplication::sendEvent(view, &toRow);
            return true;
        }
        if (event->type() == QEvent::Polish) {
            // Queued: a click makes its row current before it chooses it.
            connect(
                view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                trappedslot::TrappedSlot("DrawOnlyTheChoice", [view] {
                    if (HoldsOneChoice(*view) && unchosenCurrent(*view))
                        currentIsTheChoice(*view);
                }),
                Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusIn && (!view->currentIndex().isValid() || unchosenCurrent(*view))) {
            // "No current row" set through the view keeps its own focus handler, which runs
            // next, from making the first row current.
            if (!currentIsTheChoice(*view))
                view->setCurrentIndex(QModelIndex());
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool HoldsOneChoice(const QAbstractItemView& view)
{
    if (view.selectionMode() != QAbstractItemView::SingleSelection)
        return false;
    if (qobject_cast<const QListWidget*>(&view) || qobject_cast<const QTreeWidget*>(&view))
        return true;
    // A grid of cells, each its own choice, is no list.
    return qobject_cast<const QTableWidget*>(&view) && view.selectionBehavior() == QAbstractItemView::SelectRows;
}

int ChosenRow(const QAbstractItemView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList chosen = selection->selectedIndexes();
    return chosen.isEmpty() ? -1 : chosen.front().row();
}

void FollowChoice(QAbstractItemView& view, std::string procedure, std::function<void(int row)> chosen)
{
    auto reporting = std::make_shared<bool>(false);
    QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view,
                     trappedslot::TrappedSlot(std::move(procedure), [&view, chosen = std::move(chosen), reporting] {
                         if (*reporting)
                             return;
                         *reporting = true;
                         const auto done = qScopeGuard([&] { *reporting = false; });
                         chosen(ChosenRow(view));
                     }));
}

void DrawOnlyTheChoice(QApplication& app) { app.installEventFilter(new ChoiceOnly(&app)); }

} // namespace choicelists
