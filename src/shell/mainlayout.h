#pragma once

#include "ui/twips.h"

// The main window's layout, in twips. The arithmetic is kept apart from the widgets: the window
// keeps its controls' rectangles in twips and converts them only when it places the widgets.
namespace qvl::shell {

using ui::TwipRect;

// The rectangle of every control that takes part in the layout (the controls' own properties).
struct MainLayout
{
    TwipRect P1c, P1, P2c, P2, K1, K2, K3, F2, F4, L1c, L1, Ver01, P3c, P3, P4c, P4;

    bool operator==(const MainLayout&) const = default;
};

// The design geometry the window is built with: the group label's left edge is the margin, its top
// the starting point. The widths of the self-sizing labels (P2c, L1c) and of P3c are the window's to
// fill in from their captions.
MainLayout DesignLayout();
// The client size the window is designed for (without the menu bar).
inline constexpr int kDesignClientWidth = 11400;
inline constexpr int kDesignClientHeight = 8400;
// The smallest client area the window takes: every caption stays whole ("Сохранить" needs the
// filter box at least this wide, the filter label ends before the list) and a few lines of text
// remain. Below it the measures would cut captions.
inline constexpr int kMinClientWidth = 6600;
inline constexpr int kMinClientHeight = 3600;

// Places the controls one below the other, from the top of P1c (run when the window loads).
MainLayout ArrangeVertically(MainLayout g);

// Fits widths, the left column's button and the text box's height to a client area of the given
// size. Divisions are exact; each result is rounded to whole twips when it is assigned. A width or
// height that would be negative is refused, and that control keeps its previous value.
MainLayout ArrangeOnResize(MainLayout g, int clientWidth, int clientHeight);

} // namespace qvl::shell
