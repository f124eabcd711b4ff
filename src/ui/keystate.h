#pragma once

#include <QString>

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
void InstallKeyStateFilter();

// The virtual-key code of a key event, 0 for keys the program does not know. The keypad's + and -
// are 107/109 only with the keypad modifier; Cyrillic letters give the code of their key.
int VirtualKeyOf(const QKeyEvent* event);

bool IsKeyDown(int virtualKey);
// The code as decimal text, as the handlers pass it; anything else is not down.
bool IsKeyDown(const QString& virtualKey);

// Forgets every recorded key. Also done when the program loses the activation and whenever the
// keyboard moves to another of its windows, where a release can go astray.
void ClearKeyState();

} // namespace qvl::ui
