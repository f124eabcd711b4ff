#pragma once

class QListWidget;

// List box operations on QListWidget. -1 means "no row".
namespace qvl::ui {

int GetListCount(const QListWidget* list); // -1 without a list
// The first visible row; 0 for an empty list, -1 without a list.
int GetListTopIndex(const QListWidget* list);
// Scrolls so that the row is the first visible one: 0, or -1 when out of range.
int SetListTopIndex(QListWidget* list, int index);
// The selected row (not the current row: a list that gets the focus has a current row without a
// selection), -1 when none.
int GetListCurSel(const QListWidget* list);
// Selects a row without the list's own signals (no "click"), scrolling it into view: exactly -1
// does nothing and gives 0; other values round half to even; out of range gives -1 and changes
// nothing; else the row.
int SetListCurSel(QListWidget* list, double index);
// -1 reads the selected row; any other index selects as SetListCurSel.
int GetOrSetListIndex(QListWidget* list, double index);

} // namespace qvl::ui
