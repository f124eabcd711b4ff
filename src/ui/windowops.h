#pragma once

#include <QSize>

#include "ui/twips.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace qvl::ui {

// What secondary windows read from the main window. The main window installs these when it loads;
// until then "Поверх всех" reads as unticked and no back colour is passed on.
struct MainWindowHooks
{
    std::function<bool()> alwaysOnTop; // F4 "Поверх всех" ticked
    std::function<QColor()> backColor; // the main window's BackColor; invalid: the default look
};
void SetMainWindowHooks(MainWindowHooks hooks);
bool MainWindowAlwaysOnTop();
QColor MainWindowBackColor();

// A caption as Qt shows it: "[*]" is Qt's placeholder for the modified mark, so a literal one in
// user text (a database title) is doubled.
QString EscapeWindowTitle(const QString& caption);
void SetCaption(QWidget* window, const QString& caption);

// The title-bar buttons a window of fixed size keeps beside its close box.
enum class FixedFrame { CloseOnly, WithMinimise };

// Gives a window its fixed size and the buttons it may have, before it is first shown. Equal
// minimum and maximum sizes drop maximising; a window that keeps no minimise button is announced as
// a toolbar window as well, because openbox keeps the minimise button of every other type whatever
// the Motif hints say. The width grows to fit the caption, so that the title bar never cuts it.
void SetFixedFrame(QWidget* window, QSize size, FixedFrame frame);
// The X11 window type SetFixedFrame announces for a window without a minimise button.
inline constexpr int kToolbarWindowType = 0x8;

// Makes a window topmost or not and shows it. Nothing happens when the flag already has that value
// and the window is visible: re-showing activates the window, and activation asks again.
void SetTopMost(QWidget* window, bool on);
bool IsTopMost(const QWidget* window);

// Moves the window to the owner's top-left corner, or, without an owner, to that of the window
// loaded before it; nothing at all when there is none. Where the window would stand off the owner's
// work area there, it moves in by as little as it takes (again once the window manager has framed
// it). Then the window lays itself out.
void PlaceFormOverOwner(QWidget* window, QWidget* owner = nullptr, bool topmost = false);

// Sets the back colour of every given control and returns the colour. An invalid colour changes
// nothing.
QColor ApplyBackColor(const QColor& colour, const QList<QWidget*>& controls);
// The back colour as ApplyBackColor sets it: the palette's Window role and the role the widget fills
// its background with (Button for check boxes and option buttons), background filled.
void SetBackColor(QWidget* widget, const QColor& colour);

// Gives the focus to a window: activates and raises it, restoring it from minimised.
void FocusForm(QWidget* window);
// The nearest visible window loaded before the given one (by default before the last loaded).
QWidget* PreviousVisibleForm(const QWidget* closing = nullptr);
// Focus to the last loaded window.
void FocusLastForm();

// The main window ("Frm1") when it is loaded.
QWidget* MainWindowForm();

// The arithmetic of the three main-window commands, on outer values in twips.
TwipRect CenterInWorkArea(const TwipRect& window, const TwipRect& workArea);
TwipRect SizeToWorkArea(const TwipRect& workArea); // 85 % across, 80 % down, centred
// The window moved, not resized, by as little as it takes to lie inside the work area; one larger
// than the work area keeps its left (top) edge on the work area's, where the caption is.
TwipRect MoveIntoWorkArea(const TwipRect& window, const TwipRect& workArea);
// The window pulled inside the work area, or nothing when it already lies inside. Each edge beyond
// the work area is cut off; where that would leave less than the minimum outer size, the window
// keeps the minimum and moves in instead, so that it lies inside whenever it fits.
std::optional<TwipRect> ClipToWorkArea(const TwipRect& window, const TwipRect& workArea,
                                       const QSize& minimumOuter = {});

// Centres the main window in the work area (not when it is minimised or maximised).
void CenterMainWindow();
// Main window to 85 % x 80 % of the work area, centred; only in the normal state.
void SizeMainWindowToWorkArea();
// Pulls the main window inside the work area; unless quiet, says so when nothing needs to change.
// Before the window manager has framed the window, the pull is done again, quietly, once the frame
// is known: the frame may push a window kept at its minimum size out again.
void ClipMainWindowToWorkArea(bool quiet);

} // namespace qvl::ui
