#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QInputEvent;
class QKeyEvent;

// "Is this key down now", by the Windows virtual-key codes the program's key handlers test. Qt has
// no global key state: an event filter on the application records presses and releases, and Ctrl,
// Shift and Alt come from the keyboard modifiers. A key pressed while another program had the focus
// is not seen.
namespace qvl::ui {

namespace vk {
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Alt = 18;
inline constexpr int Escape = 27;
inline constexpr int Insert = 45;
inline constexpr int F = 70;
inline constexpr int Add = 107;      // keypad +
inline constexpr int Subtract = 109; // keypad -
inline constexpr int F1 = 112;
inline constexpr int F5 = 116;
inline constexpr int F12 = 123;
} // namespace vk

// Installs the filter on the application once; later calls do nothing. Needs a QGuiApplication.
// The program's main() installs it before the first window; a test that presses keys does so too.
void InstallKeyStateFilter();

// The virtual-key code of a key event, 0 for keys the program does not know. The keypad's + and -
// are 107/109 only with the keypad modifier; Cyrillic letters give the code of their key.
int VirtualKeyOf(const QKeyEvent* event);

bool IsKeyDown(int virtualKey);
// The code as decimal text, as the handlers pass it; anything else is not down.
bool IsKeyDown(const QString& virtualKey);

// Whether the event itself shows the key held: Ctrl, Shift and Alt by its modifiers, which are the
// keys held when it happened; any other key when it is the key event's own key. Without an event
// (a handler run by a click or a pick), Ctrl, Shift and Alt as the input event being handled, the
// last one delivered, carried them.
bool EventShowsKey(const QInputEvent* event, int virtualKey);
// What a handler of an input event tests: the event shows the key, or it is down now. A program
// busy for a moment runs the handler after a quick chord is up again, so the key state alone would
// lose it.
bool IsKeyHeld(const QInputEvent* event, int virtualKey);

// Replaces the live query of Ctrl, Shift and Alt; an empty one restores the platform's. Offscreen,
// Qt answers that query from the last event it delivered, so a test that needs the keys up while
// an event says otherwise sets them here.
void SetModifierQuery(std::function<Qt::KeyboardModifiers()> query);

// Forgets every recorded key. Also done when the program loses the activation and whenever the
// keyboard moves to another of its windows, where a release can go astray.
void ClearKeyState();

} // namespace qvl::ui
