/*
 * Checks the twip arithmetic behind window placement and the window operations built on it. Pure
 * functions for rounding, conversion, sizing, centring, clipping and moving get cases with worked
 * numbers. WindowOpsTest then applies the same rules to real forms: placement over an owner, outer
 * rects in twips, the main-window commands, topmost state, fixed frames, colours and captions. The
 * fixture requires 15 twips a pixel, so every expected value can be written in whole twips and
 * pixels. Several checks wait for the window frame, because its size is known only after a show.
 */
#include "test_ui_fixture.h"

#include "support/wait.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

using namespace qvl::ui;
using namespace qvl::ui::testing;

namespace {

// Applied through whole pixels: within a pixel of the twip values.
void expectWithinAPixel(const TwipRect& actual, const TwipRect& expected)
{
    // 15 twips is one pixel on the 15 twips-a-pixel screen that the fixture requires.
    EXPECT_NEAR(actual.left, expected.left, 15);
    EXPECT_NEAR(actual.top, expected.top, 15);
    EXPECT_NEAR(actual.width, expected.width, 15);
    EXPECT_NEAR(actual.height, expected.height, 15);
}

// Calls back when the widget is told it is being shown, before it is mapped. Filters run in the
// reverse order of installing, so a spy installed first sees what later filters did.
class ShowSpy : public QObject
{
public:
    ShowSpy(QWidget* widget, std::function<void()> onShow) : onShow_(std::move(onShow))
    {
        // The filter is installed on construction and stays until the spy or the widget is
        // destroyed.
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            onShow_();
        // Returning false lets the Show event go on to the widget and to any other filters.
        return false;
    }

private:
    std::function<void()> onShow_;
};

// A window whose native window a test can throw away, as Qt does when some flags change.
class RecreatableWindow : public QWidget
{
public:
    using QWidget::destroy;
    using QWidget::QWidget;
};

class WindowOpsTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // 15 twips a pixel is 1440 twips an inch at 96 dpi. The hard-coded twip and pixel pairs in
        // these tests depend on it.
        ASSERT_EQ(TwipsPerPixelX(), 15.0) << "the offscreen screen is 96 dpi";
        ASSERT_EQ(TwipsPerPixelY(), 15.0);
    }
};

TEST(TwipArithmetic, RoundingIsHalfToEvenAndConversionsUseTheScreenDpi)
{
    const struct
    {
        double value;
        int rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {7.0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_EQ(TwipsToPixels(1500, 15), 100);
    EXPECT_EQ(TwipsToPixels(50, 15), 3);     // 3.33
    EXPECT_EQ(TwipsToPixels(22.5, 15), 2);   // 1.5 -> 2
    EXPECT_EQ(TwipsToPixels(37.5, 15), 2);   // 2.5 -> 2
    EXPECT_EQ(PixelsToTwips(100, 12), 1200); // 120 dpi
    EXPECT_EQ(TwipsToPixels(1500, 12), 125);
}

TEST(TwipArithmetic, SizeToWorkAreaIs85By80PercentCentred)
{
    // 1920 x 1040 px at 15 twips a pixel.
    const TwipRect work{0, 0, 28800, 15600};
    // 85% of 28800 is 24480 and 80% of 15600 is 12480. The spare 4320 and 3120 are split evenly,
    // giving left 2160 and top 1560.
    EXPECT_EQ(SizeToWorkArea(work), (TwipRect{2160, 1560, 24480, 12480}));
    const TwipRect shifted{600, 300, 28800, 15600};
    // Same size, offset by the work area's own corner: 2160 + 600 and 1560 + 300.
    EXPECT_EQ(SizeToWorkArea(shifted), (TwipRect{2760, 1860, 24480, 12480}));
}

TEST(TwipArithmetic, CenterInWorkAreaKeepsTheSize)
{
    const TwipRect work{0, 450, 12000, 9000};
    // Left is (12000 - 6000) / 2 = 3000 and top is 450 + (9000 - 3000) / 2 = 3450. The old corner
    // (100, 100) plays no part.
    EXPECT_EQ(CenterInWorkArea({100, 100, 6000, 3000}, work), (TwipRect{3000, 3450, 6000, 3000}));
    // (12000 - 6015) / 2 = 2992.5 -> 2992
    EXPECT_EQ(CenterInWorkArea({0, 0, 6015, 3000}, work).left, 2992);
}

TEST(TwipArithmetic, ClipToWorkAreaCases)
{
    // No change gives nullopt. Otherwise each edge past the work area is cut and the others stay:
    // 7100 + 5000 = 12100 loses 100 of width, and a top at -600 moves to 0 and loses 600 of
    // height.
    const TwipRect work{0, 0, 12000, 9000};
    const struct
    {
        const char* what;
        TwipRect window;
        std::optional<TwipRect> expected;
    } cases[] = {
        {"fully inside", {1000, 1000, 5000, 4000}, std::nullopt},
        {"exactly the work area", {0, 0, 12000, 9000}, std::nullopt},
        {"100 over the right edge", {7100, 1000, 5000, 4000}, TwipRect{7100, 1000, 4900, 4000}},
        {"partly above the top: bottom edge stays", {1000, -600, 5000, 4000}, TwipRect{1000, 0, 5000, 3400}},
        {"left of the left edge", {-300, 1000, 5000, 4000}, TwipRect{0, 1000, 4700, 4000}},
        {"below the bottom", {1000, 6000, 5000, 4000}, TwipRect{1000, 6000, 5000, 3000}},
        {"larger than the work area", {-100, -100, 13000, 10000}, TwipRect{0, 0, 12000, 9000}},
    };
    // A window larger than the work area on every side comes back as exactly the work area.
    for (const auto& c : cases)
        EXPECT_EQ(ClipToWorkArea(c.window, work), c.expected) << c.what;
}

TEST(TwipArithmetic, ClipToWorkAreaMovesInWhereTheMinimumStopsTheShrink)
{
    // 1280 x 1024 px at 15 twips a pixel.
    const TwipRect work{0, 0, 19200, 15360};
    const struct
    {
        const char* what;
        TwipRect window;
        QSize least;
        std::optional<TwipRect> expected;
    } cases[] = {
        {"saved far off the bottom right: the minimum, wholly inside",
         {14000, 13000, 12000, 9000},
         {6600, 3900},
         TwipRect{12600, 11460, 6600, 3900}},
        {"a cut that leaves more than the minimum is only a cut",
         {14000, 1000, 6000, 4000},
         {4000, 3000},
         TwipRect{14000, 1000, 5200, 4000}},
        {"far above the top: at the top edge, minimum height",
         {1000, -3500, 5000, 4000},
         {3000, 2000},
         TwipRect{1000, 0, 5000, 2000}},
        {"far left: at the left edge, minimum width",
         {-4000, 1000, 5000, 4000},
         {3000, 2000},
         TwipRect{0, 1000, 3000, 4000}},
        {"minimum wider than the work area: keeps the left edge",
         {-500, 1000, 21000, 4000},
         {20000, 2000},
         TwipRect{0, 1000, 20000, 4000}},
        {"inside at the minimum: nothing to do", {12600, 11460, 6600, 3900}, {6600, 3900}, std::nullopt},
    };
    // Far above, the bottom at 500 leaves less than 2000, so the top goes to 0 with the minimum
    // height. A minimum wider than the work area keeps the left edge at 0 rather than pushing the
    // window off the far side.
    for (const auto& c : cases)
        EXPECT_EQ(ClipToWorkArea(c.window, work, c.least), c.expected) << c.what;
}

TEST(TwipArithmetic, MoveIntoWorkAreaMovesByAsLittleAsItTakes)
{
    // The size never changes; only the overrun is taken back. The right edge gives 12000 - 5000 =
    // 7000, and the bottom gives 450 + 9000 - 4000 = 5450. A window larger than the work area gets
    // the work area's corner.
    const TwipRect work{0, 450, 12000, 9000}; // a panel above
    const struct
    {
        const char* what;
        TwipRect window;
        TwipRect expected;
    } cases[] = {
        {"inside: stays", {1000, 1000, 5000, 4000}, {1000, 1000, 5000, 4000}},
        {"exactly the work area: stays", {0, 450, 12000, 9000}, {0, 450, 12000, 9000}},
        {"100 over the right edge", {7100, 1000, 5000, 4000}, {7000, 1000, 5000, 4000}},
        {"over the bottom", {1000, 6000, 5000, 4000}, {1000, 5450, 5000, 4000}},
        {"at the far corner: both", {11000, 9000, 5000, 4000}, {7000, 5450, 5000, 4000}},
        {"under the panel", {1000, 0, 5000, 4000}, {1000, 450, 5000, 4000}},
        {"left of the screen", {-300, 1000, 5000, 4000}, {0, 1000, 5000, 4000}},
        {"wider and taller than the work area: its corner at the work area's",
         {3000, 3000, 13000, 10000},
         {0, 450, 13000, 10000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveIntoWorkArea(c.window, work), c.expected) << c.what;
}

TEST_F(WindowOpsTest, PlacedOverAnOwnerNearTheScreensEdgeTheWindowLiesWhollyOnIt)
{
    // Owner 200 x 150, window 300 x 250. Where the owner touches an edge, the window is pushed in
    // by the 100 px difference, so its frame ends at the work area's edge.
    const QRect work = ScreenOf(nullptr)->availableGeometry();
    TestForm* owner = loadForm("Frm1");
    owner->resize(200, 150);
    TestForm* w = loadForm("Frm5");
    w->resize(300, 250);
    const struct
    {
        const char* where;
        QPoint owner;
        QPoint expected;
    } cases[] = {
        {"top left: the owner's corner", work.topLeft() + QPoint(10, 20), work.topLeft() + QPoint(10, 20)},
        {"bottom right corner", work.bottomRight() - QPoint(199, 149), work.bottomRight() - QPoint(299, 249)},
        {"right edge", QPoint(work.right() - 199, work.top() + 30), QPoint(work.right() - 299, work.top() + 30)},
        {"bottom edge", QPoint(work.left() + 40, work.bottom() - 149), QPoint(work.left() + 40, work.bottom() - 249)},
    };
    for (const auto& c : cases) {
        owner->move(c.owner);
        // Only one owner and one window are used; PlaceFormOverOwner reads the owner's current
        // place on every pass.
        PlaceFormOverOwner(w);
        EXPECT_EQ(w->pos(), c.expected) << c.where;
        EXPECT_TRUE(work.contains(w->frameGeometry())) << c.where;
    }
}

// Placed before either window has a frame, the window is measured without one; the frame the
// window manager adds when it shows would then reach past the screen's edge.
TEST_F(WindowOpsTest, PlacedAtTheScreensEdgeBeforeItsFrameIsKnownTheShownWindowStaysOnIt)
{
    const QRect work = ScreenOf(nullptr)->availableGeometry();
    const struct
    {
        const char* where;
        QPoint owner;
    } cases[] = {
        {"bottom right corner", work.bottomRight() - QPoint(199, 149)},
        {"right edge", QPoint(work.right() - 199, work.top() + 30)},
        {"bottom edge", QPoint(work.left() + 40, work.bottom() - 149)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TestForm* owner = loadForm("Frm1");
        owner->resize(200, 150);
        owner->move(c.owner);
        TestForm* w = loadForm("Frm5");
        w->resize(300, 250);
        PlaceFormOverOwner(w);
        // Placement must happen while the window still has no frame, which is the situation being
        // checked.
        ASSERT_FALSE(FrameKnown(w));
        w->show();
        // FrameKnown turns true once the shown window has been framed. The containment check is
        // waited for too, because the window may still be moved after framing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(w); }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return work.contains(w->frameGeometry()); }, 2000))
            << "frame at " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " size "
            << w->frameGeometry().width() << "x" << w->frameGeometry().height();
        // Each case builds fresh windows and deletes them here, so no frame is carried over from
        // the case before.
        delete w;
        delete owner;
    }
}

TEST_F(WindowOpsTest, PlaceFormOverOwnerForTheOnlyWindowDoesNothing)
{
    TestForm* only = loadForm("Frm2");
    only->move(40, 50);
    PlaceFormOverOwner(only);
    EXPECT_EQ(only->pos(), QPoint(40, 50));
    // With no window loaded before it there is no owner, so both the position and the resize count
    // stay as they were.
    EXPECT_EQ(only->resizeCalls, 0) << "not even the resize call";
}

TEST_F(WindowOpsTest, PlaceFormOverOwnerTakesTheOwnersOuterCornerInTwips)
{
    TestForm* owner = loadForm("Frm1");
    owner->resize(300, 200);
    // 1500 and 3000 twips are 100 and 200 px, so the owner's outer corner reads back as exactly
    // those twips.
    owner->move(TwipsToPixels(1500, 15), TwipsToPixels(3000, 15));
    EXPECT_EQ(OuterRectTwips(owner).left, 1500);
    EXPECT_EQ(OuterRectTwips(owner).top, 3000);
    TestForm* w = loadForm("Frm2");
    w->resize(300, 200); // room for it on the screen there
    const int before = w->resizeCalls;

    PlaceFormOverOwner(w); // the window loaded before it
    // The window lands at the owner's corner, with one resize call counted by the form.
    EXPECT_EQ(w->pos(), QPoint(100, 200));
    EXPECT_EQ(w->resizeCalls, before + 1);

    TestForm* third = loadForm("Frm2a");
    third->resize(300, 200);
    third->move(0, 0);
    // An explicit owner replaces the window loaded before. With false passed, the window must not
    // come out topmost.
    PlaceFormOverOwner(third, owner, false); // an explicit owner
    EXPECT_EQ(third->pos(), QPoint(100, 200));
    EXPECT_FALSE(IsTopMost(third));
}

TEST_F(WindowOpsTest, PlacedOverAShownOwnerAtItsFrameCorner)
{
    TestForm* owner = loadForm("Frm1");
    owner->setGeometry(120, 90, 300, 200);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
    TestForm* w = loadForm("Frm2");
    PlaceFormOverOwner(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // With the owner already shown and framed, the frames' top-left corners line up, not the
    // client areas.
    EXPECT_EQ(w->frameGeometry().topLeft(), owner->frameGeometry().topLeft());
}

TEST_F(WindowOpsTest, ClipMainWindowCases)
{
    const TwipRect work = WorkAreaTwips(nullptr);
    TestForm* main = loadForm("Frm1");
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));

    // Fully inside: the OK box, no icon, title ":-)"; quiet: nothing at all.
    SetOuterRectTwips(main, {work.left + 1500, work.top + 1500, 6000, 4500});
    // Quiet mode shows nothing when nothing needs doing.
    ClipMainWindowToWorkArea(true);
    EXPECT_TRUE(DialogScript::calls().isEmpty());
    // The non-quiet call shows a single OK-only box with no icon and the title ":-)".
    ClipMainWindowToWorkArea(false);
    ASSERT_EQ(DialogScript::calls().size(), 1);
    const DialogCall& call = DialogScript::calls().at(0);
    EXPECT_EQ(call.text,
              QString("Корректировка размеров формы не требуется,\r\nт.к. размеры не выходят за края экрана."));
    EXPECT_EQ(call.title, ":-)");
    EXPECT_EQ(call.icon, 0);
    EXPECT_EQ(call.buttonSet, msg::OkOnly);

    // 105 twips (7 px) over the right edge: 105 narrower, same left edge.
    SetOuterRectTwips(main, {work.right() - 5895, work.top + 1500, 6000, 4500});
    // The left edge is work.right() - 5895, so a 6000-wide window ends 105 twips, 7 px, past the
    // right edge.
    const TwipRect before = OuterRectTwips(main);
    ClipMainWindowToWorkArea(false);
    const TwipRect after = OuterRectTwips(main);
    EXPECT_EQ(after.left, before.left);
    // Only the width shrinks, by exactly those 105 twips, bringing the right edge to the work
    // area's. No message is added.
    EXPECT_EQ(after.width, before.width - 105);
    EXPECT_EQ(after.right(), work.right());
    EXPECT_EQ(DialogScript::calls().size(), 1) << "no message when something changed";
}

TEST_F(WindowOpsTest, ClipBringsAWindowAtItsMinimumSizeWhollyInside)
{
    const TwipRect work = WorkAreaTwips(nullptr);
    TestForm* main = loadForm("Frm1");
    main->setMinimumSize(440, 259);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // Restored far beyond the bottom right corner: only the minimum size is left of the window.
    SetOuterRectTwips(main, {work.right() - 1000, work.bottom() - 800, 12000, 9000});

    // Cutting the restored rect would leave less than 440 x 259, so the window keeps its minimum
    // size and is moved wholly inside.
    ClipMainWindowToWorkArea(false);
    const TwipRect after = OuterRectTwips(main);
    EXPECT_EQ(main->size(), QSize(440, 259));
    EXPECT_GE(after.left, work.left);
    EXPECT_GE(after.top, work.top);
    EXPECT_LE(after.right(), work.right());
    EXPECT_LE(after.bottom(), work.bottom());
    EXPECT_TRUE(DialogScript::calls().isEmpty()) << "something changed";

    // Now inside: the command says there is nothing to do.
    ClipMainWindowToWorkArea(false);
    // A second call finds the window inside, shows the one message and moves nothing.
    EXPECT_EQ(DialogScript::calls().size(), 1);
    EXPECT_EQ(OuterRectTwips(main), after);
}

TEST_F(WindowOpsTest, MainWindowCommandsLeaveAMaximisedOrMinimisedWindowAlone)
{
    TestForm* main = loadForm("Frm1");
    main->setGeometry(-200, -200, 2000, 2000);
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        main->setWindowState(state);
        const QRect before = main->geometry();
        ClipMainWindowToWorkArea(false);
        SizeMainWindowToWorkArea();
        CenterMainWindow();
        // Clipping, sizing and centring must each leave a maximised or minimised window's geometry
        // and state as they were, and show no message.
        EXPECT_EQ(main->geometry(), before);
        EXPECT_EQ(main->windowState(), state);
    }
    EXPECT_TRUE(DialogScript::calls().isEmpty());
}

TEST_F(WindowOpsTest, SizeAndCenterTheMainWindowInTheWorkArea)
{
    const TwipRect work = WorkAreaTwips(nullptr);
    TestForm* main = loadForm("Frm1");
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    SizeMainWindowToWorkArea();
    // The wait lets the geometry change arrive. expectWithinAPixel allows for the target twips
    // being rounded to pixels.
    QTest::qWait(20);
    expectWithinAPixel(OuterRectTwips(main), SizeToWorkArea(work));

    SetOuterRectTwips(main, {0, 0, 6000, 4500});
    CenterMainWindow();
    QTest::qWait(20);
    expectWithinAPixel(OuterRectTwips(main), CenterInWorkArea({0, 0, 6000, 4500}, work));
}

TEST_F(WindowOpsTest, OuterSizeSetBeforeTheFrameIsKnownIsCorrectedAfterTheFirstShow)
{
    TestForm* w = loadForm("Frm1");
    SetOuterRectTwips(w, {1500, 1500, 6000, 4500});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // 6000 x 4500 twips is 400 x 300 px. The size is set before any frame exists, but the outer
    // size must still come out right once the window is framed.
    QVL_WAIT_EQ(w->frameGeometry().size(), QSize(400, 300));
    // Saving and restoring the outer size again must not grow the window.
    const TwipRect saved = OuterRectTwips(w);
    // Reading the outer rect and setting it back must return the same rect.
    SetOuterRectTwips(w, saved);
    EXPECT_EQ(OuterRectTwips(w), saved);
}

TEST_F(WindowOpsTest, SetTopMostTogglesTheFlagKeepsThePlaceAndShows)
{
    TestForm* w = loadForm("Frm2");
    w->setGeometry(100, 100, 200, 150);
    SetTopMost(w, true);
    EXPECT_TRUE(IsTopMost(w));
    // Besides setting the flag, SetTopMost shows a hidden window.
    EXPECT_TRUE(w->isVisible()) << "it also shows the window";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint pos = w->pos();

    int shows = 0;
    struct Counter : QObject
    {
        int* shows;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                ++*shows;
            return false;
        }
    } counter;
    counter.shows = &shows;
    w->installEventFilter(&counter);
    // Asking for the state the window already has must not show it again.
    SetTopMost(w, true);
    EXPECT_EQ(shows, 0) << "unchanged: no re-show, so activation cannot ask again";

    // A new native window would lose the frame from Qt's idea of the place.
    const WId native = w->winId();
    SetTopMost(w, false);
    EXPECT_FALSE(IsTopMost(w));
    EXPECT_FALSE(w->windowHandle()->flags() & Qt::WindowStaysOnTopHint) << "the native window is told";
    // Clearing the flag updates the native window's flags in place: the same WId, no Show event
    // and the same position.
    EXPECT_EQ(w->winId(), native) << "the native window is kept";
    EXPECT_EQ(shows, 0) << "never hidden and shown again";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), pos);
    w->removeEventFilter(&counter);
}

TEST_F(WindowOpsTest, ActivatedSecondaryWindowBecomesTopmostWhenAlwaysOnTopIsTicked)
{
    bool ticked = false;
    // The hook is read at activation. While it answers false, the second window stays normal.
    SetMainWindowHooks({[&] { return ticked; }, {}});
    TestForm* a = loadForm("Frm1");
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a));
    TestForm* b = loadForm("Frm2");
    b->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    EXPECT_FALSE(IsTopMost(b));

    ticked = true;
    FocusForm(a);
    ASSERT_TRUE(QTest::qWaitForWindowActive(a));
    FocusForm(b);
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    // Once ticked, switching away and back makes the activated window topmost.
    EXPECT_TRUE(IsTopMost(b));

    ticked = false;
    FocusForm(a);
    ASSERT_TRUE(QTest::qWaitForWindowActive(a));
    FocusForm(b);
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    // Unticking does not undo topmost state at the next activation.
    EXPECT_TRUE(IsTopMost(b)) << "an unticked box changes nothing at activation";
}

TEST_F(WindowOpsTest, ClosingAWindowFocusesTheNearestVisibleWindowLoadedBeforeIt)
{
    // Load order is a, hidden, b, c; hidden is loaded but never shown.
    TestForm* a = loadForm("Frm1");
    TestForm* hidden = loadForm("Frm5");
    TestForm* b = loadForm("Frm2");
    TestForm* c = loadForm("Frm2a");
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c)}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    EXPECT_FALSE(hidden->isVisible());

    // Closing a window that is not the last one: the window before it, not the last one.
    FocusForm(a);
    ASSERT_TRUE(QTest::qWaitForWindowActive(a));
    FocusForm(b);
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    b->close();
    // b is closed while active, so activation goes to a, the visible window loaded before it, not
    // to c, the last one loaded.
    QVL_WAIT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(a));

    FocusForm(c);
    ASSERT_TRUE(QTest::qWaitForWindowActive(c));
    // The window loaded just before c is hidden and b is closed, so a is activated again.
    c->close(); // skips the hidden Frm5
    QVL_WAIT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(a));
}

TEST_F(WindowOpsTest, ApplyBackColorColoursEachControlAndReturnsTheColour)
{
    QWidget a;
    QWidget b;
    const QColor colour(0x20, 0x40, 0x60);
    // The colour is returned unchanged, so a caller can pass it straight to SetBackColor as the
    // later check does.
    EXPECT_EQ(ApplyBackColor(colour, {&a, &b}), colour);
    EXPECT_EQ(a.palette().color(QPalette::Window), colour);
    EXPECT_EQ(b.palette().color(QPalette::Window), colour);
    // Auto fill makes the palette colour actually painted behind the control.
    EXPECT_TRUE(a.autoFillBackground());

    QWidget c;
    const QColor before = c.palette().color(QPalette::Window);
    // An invalid QColor leaves the palette as it was.
    ApplyBackColor(QColor(), {&c});
    EXPECT_EQ(c.palette().color(QPalette::Window), before);
}

// What is drawn, not only what is stored: the background right of the caption, where neither the
// indicator nor the text is.
TEST_F(WindowOpsTest, BackColourReachesWhatCheckBoxesAndOptionButtonsDraw)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* check = new QCheckBox(QStringLiteral("Только чтение"));
    auto* option = new QRadioButton(QStringLiteral("Вариант"));
    auto* button = new QPushButton(QStringLiteral("Выполнить"));
    for (QWidget* w : std::initializer_list<QWidget*>{check, option, button}) {
        // The fixed 260 px width leaves room to the right of each caption, where the sample is
        // taken.
        w->setFixedWidth(260);
        layout->addWidget(w);
    }
    const QColor colour(0xC0, 0x30, 0x50);
    // As a window does when it loads.
    SetBackColor(&window, ApplyBackColor(colour, {check, option}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto backgroundOf = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        // Sampled 4 px in from the right at mid-height, clear of the indicator and the text.
        return image.pixelColor(image.width() - 4, image.height() / 2);
    };
    EXPECT_EQ(backgroundOf(check), colour);
    EXPECT_EQ(backgroundOf(option), colour);
    EXPECT_EQ(backgroundOf(&window), colour);
    // The push button is left out of ApplyBackColor, so its face must not take the window colour.
    EXPECT_NE(button->grab().toImage().pixelColor(button->width() / 2, button->height() / 2), colour)
        << "the window's colour is no push button's face";
}

TEST(WindowTitles, LiteralPlaceholderIsDoubled)
{
    QWidget w;
    // Creates the native window so its title can be read back.
    w.winId(); // the native window shows the processed title
    SetCaption(&w, "База [*] заметок");
    ASSERT_NE(w.windowHandle(), nullptr);
    // Qt treats "[*]" in a window title as the modified-state placeholder and hides it; the native
    // title must still show it literally.
    EXPECT_EQ(w.windowHandle()->title(), "База [*] заметок");
    SetCaption(&w, "Quorvel");
    // A caption without the placeholder passes through unchanged.
    EXPECT_EQ(w.windowHandle()->title(), "Quorvel");
}

} // namespace

// What the window manager reads: equal minimum and maximum sizes, no maximise hint, the minimise
// hint only where it is kept, and the toolbar type (which alone drops openbox's minimise button)
// only on a window without one. The caption widens a window too narrow for it.
TEST_F(WindowOpsTest, FixedFrameSetsTheSizeButtonsAndWindowTypeBeforeTheFirstShow)
{
    // The first two cases become CloseOnly, from a Tool and from a normal window that had both
    // size hints. The third keeps a minimise button, so it must not get the toolbar type.
    const struct
    {
        FixedFrame frame;
        Qt::WindowFlags flags;
        QString caption;
        bool minimise;
        bool toolbarType;
    } cases[] = {
        {FixedFrame::CloseOnly, Qt::Tool | Qt::WindowCloseButtonHint, QStringLiteral("Окно"), false, true},
        {FixedFrame::CloseOnly, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint,
         QStringLiteral("Окно"), false, true},
        {FixedFrame::WithMinimise, Qt::Window | Qt::WindowMaximizeButtonHint, QStringLiteral("Окно"), true, false},
    };
    for (const auto& c : cases) {
        RecreatableWindow window(nullptr, c.flags);
        window.setWindowTitle(c.caption);
        int typeAtShow = 0;
        // Reads the window-type property at the moment of Show, before mapping, which is the value
        // the window manager sees.
        ShowSpy spy(&window, [&] {
            if (QWindow* handle = window.windowHandle())
                typeAtShow = handle->property("_q_xcb_wm_window_type").toInt();
        });
        // The window is fixed at 400 x 120: equal minimum and maximum sizes, no maximise hint, and
        // the minimise hint only for WithMinimise.
        SetFixedFrame(&window, QSize(400, 120), c.frame);
        SCOPED_TRACE(int(c.frame));
        EXPECT_EQ(window.minimumSize(), QSize(400, 120));
        EXPECT_EQ(window.maximumSize(), QSize(400, 120));
        EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(bool(window.windowFlags() & Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_TRUE(window.windowFlags() & Qt::CustomizeWindowHint);
        // Masking the flags compares only the type part, so Tool stays Tool and Window stays
        // Window.
        EXPECT_EQ(window.windowType(), c.flags & Qt::WindowType_Mask) << "the window keeps its type";
        if (c.toolbarType) {
            // A native window created before the first show would take a later move() as the
            // client area's place, so the window lands a title bar's height off its place.
            EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created));
            window.show();
            EXPECT_EQ(typeAtShow, kToolbarWindowType) << "the type is set before the window is mapped";
            // The native window carries the same flags as the widget once shown.
            EXPECT_EQ(window.windowHandle()->flags(), window.windowFlags());
            window.hide();
            window.destroy(); // a recreated native window gets the type again
            window.show();
            EXPECT_EQ(window.windowHandle()->property("_q_xcb_wm_window_type").toInt(), kToolbarWindowType);
        } else {
            window.winId();
            // A window without the toolbar type never gets the property, so it reads as invalid.
            EXPECT_FALSE(window.windowHandle()->property("_q_xcb_wm_window_type").isValid());
        }
    }

    QWidget narrow(nullptr, Qt::Tool);
    narrow.setWindowTitle(QStringLiteral("Переименовать/ удалить группу"));
    SetFixedFrame(&narrow, QSize(40, 50), FixedFrame::CloseOnly);
    // 40 px is too narrow for the caption, so the width grows to what CaptionWidth returns for it,
    // while the height stays 50.
    EXPECT_EQ(narrow.width(), CaptionWidth(narrow.windowTitle(), &narrow, 1));
    EXPECT_EQ(narrow.height(), 50);
}
