#include "ui/listbox.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>

namespace qvl::ui {

int GetListCount(const QListWidget* list)
{
    return list ? list->count() : -1;
}

int GetListTopIndex(const QListWidget* list)
{
    if (!list)
        return -1;
    if (list->count() == 0)
        return 0;
    const int row = list->indexAt(QPoint(1, 1)).row();
    if (row >= 0)
        return row;
    // No row at the corner (a list not laid out yet): per-item scrolling counts rows.
    if (list->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        return list->verticalScrollBar()->value();
    return 0;
}

int SetListTopIndex(QListWidget* list, int index)
{
    if (!list || index < 0 || index >= list->count())
        return -1;
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

int GetListCurSel(const QListWidget* list)
{
    if (!list || !list->selectionModel())
        return -1;
    const int current = list->currentRow();
    if (current >= 0 && list->item(current) && list->item(current)->isSelected())
        return current;
    int lowest = -1;
    for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) {
        if (lowest < 0 || i.row() < lowest)
            lowest = i.row();
    }
    return lowest;
}

int SetListCurSel(QListWidget* list, double index)
{
    if (index == -1.0)
        return 0;
    if (!list || !std::isfinite(index))
        return -1;
    const double row = std::nearbyint(index);
    if (row < 0 || row >= static_cast<double>(list->count()))
        return -1;
    const int r = static_cast<int>(row);
    // The list's own signals are its "click"; the view still scrolls the row into view.
    const QSignalBlocker blocker(list);
    list->setCurrentRow(r, QItemSelectionModel::ClearAndSelect);
    return r;
}

int GetOrSetListIndex(QListWidget* list, double index)
{
    if (index == -1.0)
        return GetListCurSel(list);
    return SetListCurSel(list, index);
}

} // namespace qvl::ui
