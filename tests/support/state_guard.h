#pragma once

#include <QString>

#include <functional>

// Shared state a test must leave as it found it. After every test each check runs; one that finds
// something left fails that test, naming it, and puts the state back so that the tests after it
// start clean. Qt's remembered keyboard modifiers and mouse buttons, the environment, the current
// folder and the windows on screen are checked in every test program; a layer's program adds the
// seams of its layer.
namespace qvl::test {

// leftover describes what the test left ("" when it left nothing); restore puts it back.
void AddSharedStateCheck(std::function<QString()> leftover, std::function<void()> restore);
// A seam with no way to read it back: put back after every test without a check.
void AddSharedStateReset(std::function<void()> restore);

// The checks of the ui layer's seams (message boxes, file dialogs, modal loops, loaded windows,
// key state), for the programs that link it.
void AddUiStateChecks();
// Those and the tools layer's (the request window's script, the command system).
void AddToolsStateChecks();

// Puts back what Qt remembers of the last key and mouse events delivered: no modifier, no button.
// A test's chord leaves its modifier there (QTest reports a modifier's own release with the
// modifier held), a double click its button; offscreen, keyboardModifiers() and mouseButtons()
// answer from them. A fixture that presses keys or clicks calls it in its TearDown.
void ReleaseHeldInput();

// Installs the guard with the checks common to every program (test main).
void InstallSharedStateGuard();

} // namespace qvl::test
