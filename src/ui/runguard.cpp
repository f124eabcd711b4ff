/*
 * Keeps one process-wide guard state: nesting depth, the outer guard's stop and the first quit
 * requested while a guard is held. RequestQuit runs quit at once with no guard, else stores it and
 * calls stop; the last guard's destructor posts the stored quit to the event loop.
 */
#include "ui/runguard.h"

#include <QApplication>
#include <QTimer>

namespace qvl::ui {

namespace {

struct GuardState
{
    int depth = 0;
    std::function<void()> stop;
    std::function<void()> pendingQuit;
};

GuardState& state()
{
    static GuardState s;
    return s;
}

} // namespace

RunGuard::RunGuard(std::function<void()> stop)
{
    GuardState& s = state();
    // Nested runs keep the outer stop: the outer command owns the windows.
    if (s.depth++ == 0)
        s.stop = std::move(stop);
}

RunGuard::~RunGuard()
{
    GuardState& s = state();
    if (--s.depth > 0)
        return;
    s.stop = {};
    // The quit is moved out and cleared before being posted, so a guard taken later starts with no
    // pending request.
    if (std::function<void()> quit = std::move(s.pendingQuit)) {
        s.pendingQuit = {};
        QTimer::singleShot(0, qApp, std::move(quit));
    }
}

bool RunGuardHeld()
{
    return state().depth > 0;
}

bool QuitRequestedDuringRun()
{
    const GuardState& s = state();
    return s.depth > 0 && bool(s.pendingQuit);
}

void RequestQuit(std::function<void()> quit)
{
    GuardState& s = state();
    if (s.depth == 0) {
        if (quit)
            quit();
        return;
    }
    if (s.pendingQuit)
        return;
    // An empty lambda still marks the request, so later requests are ignored and
    // QuitRequestedDuringRun turns true.
    s.pendingQuit = quit ? std::move(quit) : [] {};
    if (s.stop)
        s.stop();
}

} // namespace qvl::ui
