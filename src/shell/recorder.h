#pragma once

#include <QString>

class QAction;

// The "Моя команда" recorder: a menu command chosen with Ctrl held is stored for the button K3
// instead of running; the button replays it. The stored value is a handler name such as
// "mnu2fa_Click"; its menu item carries the only check mark of the main window's menus.
namespace qvl::shell {

class AppContext;
class Frm1;

// The key state the recorder and the menu commands decide by (Windows virtual-key codes): held
// by the input event being handled, or down now.
bool CommandKeyDown(int virtualKey);

// Keys down among Insert, A to Z and F1 to F12 (0 to 39).
int CountHeldKeys();

// The decision alone: Ctrl down, no other key of CountHeldKeys held, and both switches exactly
// "True".
bool ShouldRecordCommand(bool ctrlDown, int heldKeys, const QString& masterSwitch, const QString& buttonSwitch);

// The menu item of a handler name: the name up to its last "_", the whole name without one.
QString MenuItemOfHandler(const QString& handlerName);

// Offers a command: true when it was recorded (the caller must stop), false when it is to run.
bool RememberMyCommand(AppContext& app, const QString& handlerName);

// Checks exactly the item of that handler and unchecks every other; an empty or unknown name leaves
// none checked. The menus of the menu bar and separators carry no mark.
void MarkMyCommandMenu(Frm1& frm1, const QString& handlerName);

// The caption of an item (fullPath false), or the captions from the menu bar down to it joined by
// separator. An empty name means the checked item. Unknown names give "".
QString GetMenuCaptionPath(const Frm1& frm1, const QString& name, const QString& separator, bool fullPath);
QString GetMenuCaptionPath(const Frm1& frm1, const QAction* item, const QString& separator, bool fullPath);

// The text of the button's help box (already word-wrapped); path is "" when no command is set.
QString MyCommandHelpText(const QString& path);
inline const QString kMyCommandHelpTitle = QStringLiteral("Переопределяемая кнопка \"Моя команда\"");

} // namespace qvl::shell
