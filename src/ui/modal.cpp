#include "ui/modal.h"

#include "ui/windowops.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QTimer>

#include <utility>

namespace qvl::ui {

namespace {

struct OpenLoop
{
    QPointer<QDialog> dialog;
    std::function<void()> close;
};

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> fn;
};

struct State
{
    QList<OpenLoop> loops;
    QList<Waiting> waiting;
    QList<QPointer<QObject>> toDelete;
    int holds = 0;
    bool closing = false;
};

void closeLoop(const QPointer<QDialog>& dialog, const std::function<void()>& close)
{
    if (!dialog)
        return;
    if (close)
        close();
    else
        dialog->reject();
}

State& state()
{
    static State s;
    return s;
}

// Posted rather than run: the loop that returned last is still on the stack of its caller.
void releaseWaiting()
{
    State& s = state();
    if (s.waiting.isEmpty() && s.toDelete.isEmpty())
        return;
    QTimer::singleShot(0, qApp, [] {
        State& st = state();
        if (!st.loops.isEmpty())
            return; // a new loop opened meanwhile; its end releases them
        if (st.holds == 0)
            for (const QPointer<QObject>& o : std::exchange(st.toDelete, {}))
                if (o)
                    o->deleteLater();
        // Back in the event loop with no dialog open: what waited for that comes next. A dialog
        // it opens while loops are being closed is closed too: nobody is there to answer it.
        for (Waiting& w : std::exchange(st.waiting, {}))
            if (w.context)
                WhenNoModalLoop(w.context, std::move(w.fn));
    });
}

} // namespace

int ExecModal(QDialog* dialog, std::function<void()> closeAtSessionEnd)
{
    QPointer<QDialog> guard = dialog;
    // Closing the box leaves the keyboard wherever the window manager puts it, often on the main
    // window; it goes back to the window the user was working in.
    const QPointer<QWidget> active = QApplication::activeWindow();
    State& s = state();
    s.loops.append({guard, closeAtSessionEnd});
    if (s.closing)
        QMetaObject::invokeMethod(dialog, [guard, closeAtSessionEnd] { closeLoop(guard, closeAtSessionEnd); },
                                  Qt::QueuedConnection);
    const int result = dialog->exec();
    for (qsizetype i = s.loops.size() - 1; i >= 0; --i) {
        if (s.loops.at(i).dialog == guard || s.loops.at(i).dialog.isNull()) {
            s.loops.removeAt(i);
            break;
        }
    }
    if (s.loops.isEmpty())
        releaseWaiting();
    if (active && active != dialog && active->isVisible() && !(active->windowState() & Qt::WindowMinimized))
        FocusForm(active);
    return guard ? result : int(QDialog::Rejected);
}

int ModalDepth()
{
    return int(state().loops.size());
}

void CloseOpenModals()
{
    state().closing = true;
    CloseModalsOpenNow();
}

void CloseModalsOpenNow()
{
    const QList<OpenLoop> loops = state().loops;
    for (qsizetype i = loops.size() - 1; i >= 0; --i)
        closeLoop(loops.at(i).dialog, loops.at(i).close);
}

void StopClosingModals()
{
    state().closing = false;
}

bool ClosingModals()
{
    return state().closing;
}

void WhenNoModalLoop(QObject* context, std::function<void()> fn)
{
    State& s = state();
    if (s.loops.isEmpty()) {
        if (context)
            fn();
        return;
    }
    s.waiting.append({context, std::move(fn)});
}

void DeleteLaterOutsideModalLoops(QObject* object)
{
    if (!object)
        return;
    if (UnloadedFormsMayBeDeleted()) {
        object->deleteLater();
        return;
    }
    State& s = state();
    if (!s.toDelete.contains(object))
        s.toDelete.append(object);
}

bool UnloadedFormsMayBeDeleted()
{
    const State& s = state();
    return s.loops.isEmpty() && s.holds == 0;
}

HoldUnloadedForms::HoldUnloadedForms()
{
    ++state().holds;
}

HoldUnloadedForms::~HoldUnloadedForms()
{
    State& s = state();
    if (--s.holds == 0 && s.loops.isEmpty())
        releaseWaiting();
}

void ProcessEventsHoldingForms(QEventLoop::ProcessEventsFlags flags)
{
    const HoldUnloadedForms hold;
    QCoreApplication::processEvents(flags);
}

} // namespace qvl::ui
