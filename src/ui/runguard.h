#pragma once

#include <functional>

// A command that runs modal windows of its own for a long while (the template generator asking
// for texts) holds a RunGuard. A request to end the program that comes meanwhile (the session
// ends) does not tear the windows down under the command: it asks the command to stop through
// the guard and is carried out from the event loop once the guard is gone.
namespace qvl::ui {

class RunGuard
{
public:
    // stop: called once when an end of the program is requested while this guard is held.
    explicit RunGuard(std::function<void()> stop);
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// True while a guard is held.
bool RunGuardHeld();

// True while a guard is held and an end of the program has been requested.
bool QuitRequestedDuringRun();

// Runs quit at once when no guard is held. Otherwise calls the guard's stop (first request only)
// and runs quit, the first one requested, from the event loop after the guard is gone.
void RequestQuit(std::function<void()> quit);

} // namespace qvl::ui
