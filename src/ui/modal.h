#pragma once

#include <QEventLoop>
#include <QPointer>

#include <functional>

class QDialog;
class QObject;

// The modal loops of the program's dialogs. Every dialog the kit and the windows run modally goes
// through ExecModal, so that the end of a session can close the open ones and a window that ends
// meanwhile is deleted only once the loops have returned to their callers.
namespace qvl::ui {

// Runs the dialog's modal loop. The dialog lives on the heap; it may be deleted while the loop runs
// (its parent ended), and the result is then QDialog::Rejected. closeAtSessionEnd ends the dialog
// when the session ends (reject() when none is given). Once the loop has returned, the window that
// was active when it opened gets the keyboard back.
int ExecModal(QDialog* dialog, std::function<void()> closeAtSessionEnd = {});

// How many of those loops are open.
int ModalDepth();

// Ends every open loop, the innermost first, each as at the end of a session (a message box with
// the answer it names for that). Until StopClosingModals(), a dialog opened meanwhile (by code that
// went on after its dialog was closed, or by what waited in WhenNoModalLoop) is closed the same way
// as soon as its loop runs.
void CloseOpenModals();
void StopClosingModals();
// Between CloseOpenModals() and StopClosingModals().
bool ClosingModals();
// Ends the loops open now the same way, and leaves a dialog opened later to its user.
void CloseModalsOpenNow();

// Runs fn once no loop is open: at once when none is, otherwise from the event loop after the last
// one has returned to its caller (fn then checks the state again). Dropped when context is gone.
void WhenNoModalLoop(QObject* context, std::function<void()> fn);

// deleteLater, but not before every open loop has returned and every hold below has ended: a
// window deleted inside a dialog's loop would be used by the code that opened the dialog once the
// dialog returns, and a handler that unloads its own window may still ask, refill or let events
// through afterwards.
void DeleteLaterOutsideModalLoops(QObject* object);

// True while no loop is open and no hold is held: a window unloaded now may go.
bool UnloadedFormsMayBeDeleted();

// While one lives, an unloaded window stays in memory (hidden, out of the list of loaded windows)
// and goes only once the last hold has ended. Held by code that lets events through itself, where
// no modal loop counts it: the handler that called it goes on using its window afterwards.
class HoldUnloadedForms
{
public:
    HoldUnloadedForms();
    ~HoldUnloadedForms();
    HoldUnloadedForms(const HoldUnloadedForms&) = delete;
    HoldUnloadedForms& operator=(const HoldUnloadedForms&) = delete;
};

// QCoreApplication::processEvents under a hold: what the events unload is deleted only later.
void ProcessEventsHoldingForms(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace qvl::ui
