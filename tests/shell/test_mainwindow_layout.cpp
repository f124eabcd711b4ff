// The main window's layout: the arithmetic in twips, and the widgets it places.
#include "test_frm1_fixture.h"

#include "shell/mainlayout.h"
#include "ui/twips.h"

#include <QStyle>

using namespace qvl;
using namespace qvl::shell;
using namespace qvl::test;

namespace {

// A design with M = 120 and a filter label 2580 wide, laid out vertically first.
MainLayout designed()
{
    MainLayout g = DesignLayout();
    g.P1c.left = 120;
    g.P2c.width = 2580;
    g.K1.width = 1455;
    return ArrangeVertically(g);
}

// What the user sees of the vertical arrangement: the left column stacks each label just above
// its box, the check boxes stand beside the buttons, and the list, the title row and the note box
// follow without overlapping.
TEST(MainLayout, LabelsStandAboveTheirBoxesAndNothingOverlaps)
{
    const MainLayout g = designed();
    const TwipRect* column[] = {&g.P1c, &g.P1, &g.P2c, &g.P2, &g.K3, &g.K2};
    for (const TwipRect* r : column)
        EXPECT_EQ(r->left, 120);
    for (std::size_t i = 1; i < std::size(column); ++i)
        EXPECT_GE(column[i]->top, column[i - 1]->bottom()) << i;
    const std::pair<const TwipRect*, const TwipRect*> labelled[] = {{&g.P1c, &g.P1}, {&g.P2c, &g.P2}, {&g.P4c, &g.P4}};
    for (const auto& [label, box] : labelled) {
        EXPECT_GE(box->top, label->bottom());
        EXPECT_LE(box->top - label->bottom(), 30);
        EXPECT_EQ(box->left, label->left);
    }
    // The check boxes: level with the first button, one below the other, above the second's end.
    EXPECT_EQ(g.F2.top, g.K3.top);
    EXPECT_EQ(g.F4.top, g.F2.bottom());
    EXPECT_LE(g.F4.bottom(), g.K2.bottom());
    // The list begins level with the group box and ends above the title row, which lies below the
    // buttons with its label beside it; the note box comes after both.
    EXPECT_EQ(g.L1.top, g.P1.top);
    EXPECT_LT(g.L1.bottom(), g.P3.top);
    EXPECT_GE(g.P3.top, g.K2.bottom());
    EXPECT_GE(g.P3c.top, g.P3.top);
    EXPECT_LT(g.P3c.top, g.P3.bottom());
    EXPECT_GE(g.P4.top, g.P3.bottom());
    EXPECT_EQ(g.Ver01.top, 0);
}

TEST(MainLayout, ResizeMeasuresForAClientTwelveThousandWide)
{
    const MainLayout g = ArrangeOnResize(designed(), 12000, 9000);
    EXPECT_EQ(g.P1c.width, 5750);
    EXPECT_EQ(g.P1.width, 5750);
    EXPECT_EQ(g.P2.width, 4095);
    EXPECT_EQ(g.K1.left, 4415);
    EXPECT_EQ(g.K1.height, 375);
    EXPECT_EQ(g.K1.bottom(), g.P2.bottom());
    EXPECT_EQ(g.K3.width, 1845);
    EXPECT_EQ(g.K2.width, 1845);
    EXPECT_EQ(g.F2.left, 4415);
    EXPECT_EQ(g.F4.left, 4415);
    EXPECT_EQ(g.L1c.left, 6000);
    EXPECT_EQ(g.L1.left, 6000);
    EXPECT_EQ(g.L1.width, 5850);
    EXPECT_EQ(g.Ver01.left, g.L1c.right() + 100);
    EXPECT_EQ(g.Ver01.right(), g.L1.right());
    EXPECT_EQ(g.P3.left, 6000);
    EXPECT_EQ(g.P3.width, 5850);
    EXPECT_EQ(g.P3c.right(), g.P3.left);
    EXPECT_EQ(g.P4c.width, g.P3c.left - 120);
    EXPECT_EQ(g.P4.width, 11730);
    EXPECT_EQ(g.P4.height, 9000 - g.P4.top - 120);
}

TEST(MainLayout, FindButtonIsTallerOnlyWhenTheFilterLabelEndsWellLeftOfIt)
{
    // 2580 + 120 <= W / 2 - 144 - 1455 holds from W = 8598 on.
    EXPECT_EQ(ArrangeOnResize(designed(), 8598, 6000).K1.height, 375);
    EXPECT_EQ(ArrangeOnResize(designed(), 8597, 6000).K1.height, 315);
    const MainLayout low = ArrangeOnResize(designed(), 8597, 6000);
    EXPECT_EQ(low.K1.bottom(), low.P2.bottom());
}

TEST(MainLayout, ButtonsAreAsWideAsTheFilterBelow1845)
{
    // P2 = W / 2 - 250 - 1455 - 200.
    const struct
    {
        int w;
        int buttons;
    } cases[] = {{7000, 1595}, {7498, 1844}, {7500, 1845}, {12000, 1845}};
    for (const auto& c : cases) {
        const MainLayout g = ArrangeOnResize(designed(), c.w, 6000);
        EXPECT_EQ(g.K3.width, c.buttons) << c.w;
        EXPECT_EQ(g.K2.width, c.buttons) << c.w;
    }
}

TEST(MainLayout, NegativeSizesAreRefusedAndTheOtherStepsRun)
{
    MainLayout before = ArrangeOnResize(designed(), 12000, 9000);
    // W / 2 - 250 < 0: the group label and box keep their widths; the list still moves.
    const MainLayout narrow = ArrangeOnResize(before, 400, 9000);
    EXPECT_EQ(narrow.P1c.width, before.P1c.width);
    EXPECT_EQ(narrow.P1.width, before.P1.width);
    EXPECT_EQ(narrow.L1c.left, 200);
    EXPECT_EQ(narrow.L1.width, 50);
    EXPECT_EQ(narrow.P2.width, before.P2.width);
    // A list narrower than its label leaves the status line as it was.
    EXPECT_EQ(narrow.Ver01.width, before.Ver01.width);
    // Client height 0 (minimised): the text box keeps its height.
    const MainLayout flat = ArrangeOnResize(before, 12000, 0);
    EXPECT_EQ(flat.P4.height, before.P4.height);
    EXPECT_EQ(flat.P4.width, before.P4.width);
    for (const MainLayout* g : {&narrow, &flat})
        for (const TwipRect* r :
             {&g->P1c, &g->P1, &g->P2, &g->K1, &g->K2, &g->K3, &g->L1, &g->Ver01, &g->P3, &g->P4c, &g->P4}) {
            EXPECT_GE(r->width, 0);
            EXPECT_GE(r->height, 0);
        }
}

TEST(MainLayout, WiderListLabelMovesTheStatusLineAndNarrowsIt)
{
    MainLayout g = designed();
    g.L1c.width = 765;
    const MainLayout normal = ArrangeOnResize(g, 12000, 9000);
    g = normal;
    g.L1c.width = 1800; // "Заметки (корзина):"
    const MainLayout bin = ArrangeOnResize(g, 12000, 9000);
    EXPECT_EQ(bin.Ver01.left, bin.L1c.left + 1800 + 100);
    EXPECT_EQ(bin.Ver01.right(), bin.L1.right());
    EXPECT_EQ(normal.Ver01.width - bin.Ver01.width, 1800 - 765);
}

TEST(MainLayout, HalfTwipsFromOddWidthsRoundToEven)
{
    // W / 2 - 250 = 4749.5 for W = 9999.
    EXPECT_EQ(ArrangeOnResize(designed(), 9999, 6000).P1c.width, 4750);
    EXPECT_EQ(ArrangeOnResize(designed(), 9997, 6000).P1c.width, 4748);
}

class LayoutOfTheWindow : public MainWindowTest
{
protected:
    QRect pixels(const TwipRect& r) const
    {
        const double tx = ui::TwipsPerPixelX(frm1());
        const double ty = ui::TwipsPerPixelY(frm1());
        const int x = ui::TwipsToPixels(r.left, tx);
        const int y = ui::TwipsToPixels(r.top, ty);
        return {x, y, ui::TwipsToPixels(r.right(), tx) - x, ui::TwipsToPixels(r.bottom(), ty) - y};
    }

    void expectTidy()
    {
        const MainLayout& g = frm1()->layoutTwips();
        const struct
        {
            const char* name;
            const TwipRect* rect;
        } places[] = {{"P1c", &g.P1c},     {"P1", &g.P1},   {"P2c", &g.P2c}, {"P2", &g.P2},   {"K1", &g.K1},
                      {"K2", &g.K2},       {"F2", &g.F2},   {"F4", &g.F4},   {"L1c", &g.L1c}, {"L1", &g.L1},
                      {"Ver01", &g.Ver01}, {"P3c", &g.P3c}, {"P3", &g.P3},   {"P4c", &g.P4c}, {"P4", &g.P4}};
        for (const auto& p : places)
            EXPECT_EQ(child(p.name)->geometry(), pixels(*p.rect)) << p.name;
        // The self-sizing labels show their Cyrillic captions whole.
        for (const char* name : {"P2c", "L1c"})
            EXPECT_GE(child(name)->width(), child(name)->sizeHint().width()) << name;
        // The text box fills the client area down to the margin.
        const int clientHeight = ui::PixelsToTwips(frm1()->centralWidget()->height(), ui::TwipsPerPixelY(frm1()));
        EXPECT_EQ(g.P4.bottom(), clientHeight - g.P1c.left);
    }
};

TEST_F(LayoutOfTheWindow, ControlsSitWhereTheMeasuresPutThemAtEverySize)
{
    start();
    ASSERT_TRUE(app->shell().bStartupDone);
    expectTidy();
    const int wide = child("L1")->width();
    frm1()->resize(1000, 700);
    QCoreApplication::processEvents();
    expectTidy();
    EXPECT_GT(child("L1")->width(), wide);
    for (const char* name : {"P1c", "L1c", "K1", "K2"})
        EXPECT_GE(child(name)->width(), child(name)->sizeHint().width()) << name;
    // The check boxes show their captions whole and end where the list begins.
    for (const char* name : {"F2", "F4"}) {
        auto* box = child<QCheckBox>(name);
        const int needed = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                           box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                           box->fontMetrics().horizontalAdvance(box->text());
        EXPECT_GE(box->width(), needed) << name;
        EXPECT_LE(box->geometry().right(), child("L1")->x()) << name;
    }
}

TEST_F(LayoutOfTheWindow, SmallestWindowKeepsEveryCaptionWhole)
{
    start();
    frm1()->resize(180, 160);
    QCoreApplication::processEvents();
    const double tx = ui::TwipsPerPixelX(frm1());
    EXPECT_EQ(frm1()->centralWidget()->width(), ui::TwipsToPixels(kMinClientWidth, tx));
    expectTidy();
    for (const char* name : {"P1c", "L1c", "K1", "K2"})
        EXPECT_GE(child(name)->width(), child(name)->sizeHint().width()) << name;
    // The filter label ends before the list begins.
    EXPECT_LE(child("P2c")->geometry().right(), child("L1")->x());
    EXPECT_GT(child("P4")->height(), 3 * child("P4")->fontMetrics().lineSpacing());
    // Back to a normal size: everything is laid out again.
    frm1()->resize(760, 580);
    QCoreApplication::processEvents();
    expectTidy();
}

TEST_F(LayoutOfTheWindow, BinCaptionWidensTheListLabelAndTheStatusLineMakesRoom)
{
    start();
    QLabel* label = child<QLabel>("L1c");
    const int before = child("Ver01")->x();
    label->setText(QStringLiteral("Заметки (корзина):"));
    frm1()->ArrangeMainWindowOnResize();
    const MainLayout& g = frm1()->layoutTwips();
    EXPECT_EQ(g.Ver01.left, g.L1c.right() + 100);
    EXPECT_EQ(g.Ver01.right(), g.L1.right());
    EXPECT_GT(child("Ver01")->x(), before);
    EXPECT_GE(label->width(), label->sizeHint().width());
}

} // namespace
