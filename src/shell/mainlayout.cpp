#include "shell/mainlayout.h"

namespace qvl::shell {

namespace {

// Assignments of computed values: sizes below zero are refused, as the toolkit refused them.
void setWidth(TwipRect& r, double w)
{
    if (w >= 0)
        r.width = ui::RoundHalfEven(w);
}

void setHeight(TwipRect& r, double h)
{
    if (h >= 0)
        r.height = ui::RoundHalfEven(h);
}

void setLeft(TwipRect& r, double x)
{
    r.left = ui::RoundHalfEven(x);
}

} // namespace

MainLayout DesignLayout()
{
    // The top of P1c stays at or below 180: the list's height rule uses a coordinate as a height,
    // and a lower start would let the list run into the title row.
    constexpr int top = 90;
    constexpr int margin = 120;
    MainLayout g;
    g.P1c = {margin, top, 5450, 195};
    g.P1 = {margin, 0, 5450, 315};
    g.P2c = {margin, 0, 2580, 195};
    g.P2 = {margin, 0, 3795, 285};
    g.K1 = {4115, 0, 1455, 375};
    g.K3 = {margin, 0, 1845, 375};
    g.K2 = {margin, 0, 1845, 375};
    // The check boxes start at the "Найти" button and end where the list begins (250 - M beyond
    // the button), the room their captions need.
    g.F2 = {4115, 0, 1455 + 250 - margin, 255};
    g.F4 = {4115, 0, 1455 + 250 - margin, 255};
    g.L1c = {5700, top, 765, 195};
    g.L1 = {5700, 0, 5550, 1665};
    g.Ver01 = {4590, 0, 2685, 240};
    g.P3c = {4800, 0, 900, 195};
    g.P3 = {5700, 0, 5550, 285};
    g.P4c = {margin, 0, 4680, 195};
    g.P4 = {margin, 0, 11130, 5845};
    return g;
}

MainLayout ArrangeVertically(MainLayout g)
{
    const int m = g.P1c.left;
    g.P1.left = m;
    g.P1.top = g.P1c.top + 210;
    g.P2c.left = m;
    g.P2c.top = g.P1.top + 360;
    g.P2.left = m;
    g.P2.top = g.P2c.top + 210;
    g.K3.left = m;
    g.K3.top = g.P2.top + 390;
    g.K2.left = m;
    g.K2.top = g.K3.top + 420;
    g.F2.top = g.K3.top;
    g.F4.top = g.F2.top + g.F2.height;
    g.L1.top = g.P1.top;
    // The list's height is taken from K2's bottom, a coordinate, less 390 (DesignLayout keeps the
    // top this needs).
    setHeight(g.L1, g.K2.top + g.K2.height - 390);
    g.Ver01.top = 0;
    g.P3.top = g.K2.top + g.K2.height;
    g.P3c.top = g.P3.top + 120;
    g.P4c.left = m;
    g.P4c.top = g.P3c.top + 50;
    g.P4.left = m;
    g.P4.top = g.P4c.top + 210;
    return g;
}

MainLayout ArrangeOnResize(MainLayout g, int clientWidth, int clientHeight)
{
    const double w = clientWidth;
    const double h = clientHeight;
    const double m = g.P1c.left;

    setWidth(g.P1c, w / 2 - 250);
    setWidth(g.P1, g.P1c.width);
    setWidth(g.P2, double(g.P1.width) - g.K1.width - 200);
    setLeft(g.K1, g.P1.width + m - g.K1.width);
    setHeight(g.K1, g.P2c.width + m <= w / 2 - 1.2 * m - 1455 ? 375 : 315);
    g.K1.top = g.P2.top - (g.K1.height - g.P2.height);
    setWidth(g.K3, g.P2.width < 1845 ? g.P2.width : 1845);
    setWidth(g.K2, g.P2.width < 1845 ? g.P2.width : 1845);
    g.F2.left = g.K1.left;
    g.F4.left = g.K1.left;
    setLeft(g.L1c, w / 2);
    g.L1.left = g.L1c.left;
    setWidth(g.L1, w / 2 - 150);
    g.Ver01.left = g.L1c.left + g.L1c.width + 100;
    setWidth(g.Ver01, double(g.L1.width) - g.L1c.width - 100);
    g.P3.left = g.L1.left;
    setWidth(g.P3, g.L1.width);
    g.P3c.left = g.P3.left - g.P3c.width;
    setWidth(g.P4c, g.P3c.left - m);
    setWidth(g.P4, g.P3.left + g.P3.width - m);
    setHeight(g.P4, h - g.P4.top - m);
    return g;
}

} // namespace qvl::shell
