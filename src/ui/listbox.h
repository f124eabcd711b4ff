#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

class QAbstractItemView;

// List box operations on item views with a one-column model. -1 means "no row".
namespace qvl::ui {

// The rows of a list box: one text per row, held as shared strings (no item object per row).
class ListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces every row in one model reset.
    void setTexts(QStringList texts);
    void clear();
    const QStringList& texts() const { return m_texts; }

private:
    QStringList m_texts;
};

// A single-selection list over its own ListModel. Like QListWidget it tells a change of the
// selection by a signal of its own, so blocking the view's signals silences that "click" while the
// view still follows the selection (scrolling, painting).
class ListBox : public QListView
{
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    ListModel* listModel() const { return m_model; }
    void setTexts(QStringList texts) { m_model->setTexts(std::move(texts)); }
    void clear() { m_model->clear(); }
    // The text of a row; "" out of range.
    QString text(int row) const;

signals:
    void itemSelectionChanged();

protected:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // A click or Ctrl+Space never takes the selection away: Qt's single selection would let Ctrl
    // deselect the selected row.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // With no row selected, Down, Up, Home and Space select the first row. Qt makes a row current
    // without selecting it, so the first Down would select the second and, in a list of one, the
    // keys would select nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ListModel* m_model;
};

int GetListCount(const QAbstractItemView* list); // -1 without a list
// The first visible row; 0 for an empty list, -1 without a list.
int GetListTopIndex(const QAbstractItemView* list);
// Scrolls so that the row is the first visible one: 0, or -1 when out of range.
int SetListTopIndex(QAbstractItemView* list, int index);
// The selected row (not the current row: a list that gets the focus has a current row without a
// selection), -1 when none.
int GetListCurSel(const QAbstractItemView* list);
// Selects a row without the list's own signals (no "click"), scrolling it into view: exactly -1
// does nothing and gives 0; other values round half to even; out of range gives -1 and changes
// nothing; else the row.
int SetListCurSel(QAbstractItemView* list, double index);
// -1 reads the selected row; any other index selects as SetListCurSel.
int GetOrSetListIndex(QAbstractItemView* list, double index);

} // namespace qvl::ui
