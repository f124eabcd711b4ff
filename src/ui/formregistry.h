#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The program's own list of loaded windows in load order. Qt's top-level list is unordered and
// holds hidden helper windows too; the program needs "the window loaded before this one" and
// lookups by name. Index 0 is the first window loaded.
namespace qvl::ui {

// Appended at load; a window already in the list is not added twice.
void RegisterForm(QWidget* window);
// Removed after the window's unload handler has run; the last one out calls the handler below.
void UnregisterForm(QWidget* window);
// Removed without calling that handler (a window deleted without being unloaded).
void ForgetForm(const QWidget* window);
bool IsFormRegistered(const QWidget* window);

// The windows still alive, in load order.
QList<QWidget*> LoadedForms();
int LoadedFormCount();
QWidget* LoadedFormAt(int index);       // nullptr out of range
int IndexOfForm(const QWidget* window); // -1 when not loaded

// Lookups by objectName, blanks trimmed and letter case ignored.
// True when a loaded window bears the name ("" gives false).
bool IsFormLoaded(const QString& name);
// The highest index of a window with the name, -1 for "" or no match.
int FindFormIndex(const QString& name);
// The window at FindFormIndex(name), or nullptr.
QWidget* FindForm(const QString& name);

// Called whenever the list becomes empty by an unload (the program ends there).
void SetLastFormUnloadedHandler(std::function<void()> handler);

// Forgets every entry (tests).
void ClearFormRegistry();

} // namespace qvl::ui
