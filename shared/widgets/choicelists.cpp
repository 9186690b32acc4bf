#include "shared/widgets/choicelists.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QTreeWidget>

namespace choicelists {

namespace {

bool unchosenCurrent(const QAbstractItemView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    if (!selection)
        return false;
    const QModelIndex current = selection->currentIndex();
    return current.isValid() && !selection->isSelected(current) && !selection->isRowSelected(current.row(), current.parent());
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
    selection->setCurrentIndex(chosen.front(), QItemSelectionModel::NoUpdate);
    return true;
}

class ChoiceOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish && event->type() != QEvent::FocusIn)
            return QObject::eventFilter(watched, event);
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (!view || !view->selectionModel() || !HoldsOneChoice(*view))
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Polish) {
            // Queued: a click makes its row current before it chooses it.
            connect(
                view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                [view] {
                    if (HoldsOneChoice(*view) && unchosenCurrent(*view))
                        currentIsTheChoice(*view);
                },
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
    return view.selectionMode() == QAbstractItemView::SingleSelection &&
           (qobject_cast<const QListWidget*>(&view) || qobject_cast<const QTreeWidget*>(&view));
}

void DrawOnlyTheChoice(QApplication& app) { app.installEventFilter(new ChoiceOnly(&app)); }

} // namespace choicelists
