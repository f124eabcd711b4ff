/*
 * Keeps a list's rows as one text each and shows them in a single-selection view, and offers
 * list-box style reads and writes of the count, top row and selected row for any item view.
 * ListModel swaps all rows in one model reset. ListBox re-emits each selection change as
 * itemSelectionChanged, stops a click from emptying its single selection, and selects the first
 * row on a navigation key when nothing is selected. The free functions reach rows through the
 * view's model and root index, giving -1 when there is no list or no such row.
 */
#include "ui/listbox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>

namespace qvl::ui {

// ---- ListModel --------------------------------------------------------------------------------

ListModel::ListModel(QObject* parent) : QAbstractListModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // Only top-level rows exist, so any valid parent has none.
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    // The row check also rejects an index kept from before a reset shrank the list.
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return m_texts[index.row()];
    return {};
}

void ListModel::setTexts(QStringList texts)
{
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

void ListModel::clear()
{
    // An empty list skips the reset, so views keep their state instead of being reset for nothing.
    if (m_texts.isEmpty())
        return;
    beginResetModel();
    m_texts.clear();
    endResetModel();
}

// ---- ListBox ----------------------------------------------------------------------------------

ListBox::ListBox(QWidget* parent) : QListView(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString ListBox::text(int row) const
{
    return row >= 0 && row < m_model->texts().size() ? m_model->texts()[row] : QString();
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base runs first, so the view's own handling is done before receivers of
    // itemSelectionChanged run.
    QListView::selectionChanged(selected, deselected);
    emit itemSelectionChanged();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // In single selection, Deselect or Toggle would leave no row selected; NoUpdate keeps the
    // selected row.
    if (selectionMode() == SingleSelection && (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const int key = event->key();
    const bool firstRowKey = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home || key == Qt::Key_Space;
    // Only unmodified keys (Shift allowed) are taken here; a Ctrl, Alt or Meta chord goes to Qt
    // unchanged. The event is accepted and returned so Qt does not also move the current row.
    if (firstRowKey && selectionMode() == SingleSelection && !(event->modifiers() & chord) && selectionModel() &&
        !selectionModel()->hasSelection() && m_model->rowCount() > 0) {
        const QModelIndex first = m_model->index(0, 0);
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        scrollTo(first);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// ---- List box operations ----------------------------------------------------------------------

namespace {

int rowCountOf(const QAbstractItemView* list)
{
    return list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
}

QModelIndex indexOf(const QAbstractItemView* list, int row)
{
    return list->model() ? list->model()->index(row, 0, list->rootIndex()) : QModelIndex();
}

} // namespace

int GetListCount(const QAbstractItemView* list)
{
    return list ? rowCountOf(list) : -1;
}

int GetListTopIndex(const QAbstractItemView* list)
{
    if (!list)
        return -1;
    if (rowCountOf(list) == 0)
        return 0;
    // Point (1,1) of the viewport lies in the topmost visible row.
    const int row = list->indexAt(QPoint(1, 1)).row();
    if (row >= 0)
        return row;
    // No row at the corner (a list not laid out yet): per-item scrolling counts rows.
    if (list->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        return list->verticalScrollBar()->value();
    return 0;
}

int SetListTopIndex(QAbstractItemView* list, int index)
{
    if (!list || index < 0 || index >= rowCountOf(list))
        return -1;
    list->scrollTo(indexOf(list, index), QAbstractItemView::PositionAtTop);
    return 0;
}

int GetListCurSel(const QAbstractItemView* list)
{
    if (!list || !list->selectionModel())
        return -1;
    const QItemSelectionModel* selection = list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current))
        return current.row();
    int lowest = -1;
    for (const QModelIndex& i : selection->selectedIndexes()) {
        if (lowest < 0 || i.row() < lowest)
            lowest = i.row();
    }
    return lowest;
}

int SetListCurSel(QAbstractItemView* list, double index)
{
    // Exactly -1 is checked before the null list, so it gives 0 even without a list.
    if (index == -1.0)
        return 0;
    if (!list || !std::isfinite(index) || !list->selectionModel())
        return -1;
    // nearbyint in the default rounding mode rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    // -0.4 gives -0.0, which is not below 0, so it selects row 0.
    const double row = std::nearbyint(index);
    if (row < 0 || row >= static_cast<double>(rowCountOf(list)))
        return -1;
    const int r = static_cast<int>(row);
    // The list's own signals are its "click"; the view still scrolls the row into view.
    const QSignalBlocker blocker(list);
    // ClearAndSelect makes the row both current and the only selected one, which GetListCurSel
    // then reads back.
    list->selectionModel()->setCurrentIndex(indexOf(list, r), QItemSelectionModel::ClearAndSelect);
    return r;
}

int GetOrSetListIndex(QAbstractItemView* list, double index)
{
    // -1 reads the selection here, so SetListCurSel's -1 branch is not reached through this path.
    if (index == -1.0)
        return GetListCurSel(list);
    return SetListCurSel(list, index);
}

} // namespace qvl::ui
