#pragma once

#include <QRect>
#include <QSize>

class QWidget;
class QScreen;

// Window positions and sizes are kept in twips (1/1440 inch), the unit of the layout measures and
// of the settings file; Qt works in logical pixels. Convert only at the widget boundary.
namespace qvl::ui {

// A rectangle in twips with exclusive right and bottom edges (left + width, top + height).
struct TwipRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const TwipRect&) const = default;
};

// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

// The screen a window is on, or the primary screen (nullptr only without any screen).
QScreen* ScreenOf(const QWidget* window);

// 1440 / the screen's logical dpi: 15 at 96 dpi.
double TwipsPerPixelX(const QWidget* window = nullptr);
double TwipsPerPixelY(const QWidget* window = nullptr);

int PixelsToTwips(double pixels, double twipsPerPixel);
int TwipsToPixels(double twips, double twipsPerPixel);

// Outer values (frame included), as the window's Left/Top/Width/Height.
TwipRect OuterRectTwips(const QWidget* window);
// The client area's size.
QSize ClientSizeTwips(const QWidget* window);
// A size in twips as pixels of the window's screen.
QSize TwipsSizeToPixels(int width, int height, const QWidget* window);
// The screen without the task bar; each edge a whole number of twips.
TwipRect WorkAreaTwips(const QWidget* window);

// Whether the window manager has told the window's frame (a shown window with a frame).
bool FrameKnown(const QWidget* window);

// Moves the frame's top-left corner.
void MoveOuterTwips(QWidget* window, int left, int top);
// Sets the client size (the sizes the windows are designed with).
void ResizeClientTwips(QWidget* window, int width, int height);
// Moves and sizes by outer values. Before the window manager has told us the frame, the size is
// applied as it is and corrected once the frame is known; otherwise every save and restore pass
// would grow the window by its frame.
void SetOuterRectTwips(QWidget* window, const TwipRect& rect);

} // namespace qvl::ui
