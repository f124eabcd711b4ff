/*
 * Converts window geometry between Qt's logical pixels and twips, using the logical dpi of the
 * window's screen (or the primary screen) and rounding halves to even. The readers report the
 * outer rectangle, client size and work area in twips, and the writers move and size windows from
 * twips. SetOuterRectTwips needs the frame margins to turn an outer size into a client size. Until
 * the window manager has framed the window, it applies the outer size as the client size and
 * leaves a FrameCorrector filter on the window, which resizes it once FrameKnown holds and then
 * deletes itself.
 */
#include "ui/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <limits>

namespace qvl::ui {

int RoundHalfEven(double value)
{
    // Infinite or NaN input, such as a product with an infinite ratio, yields 0 instead of an
    // undefined cast.
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode rounds halves to even
    // Clamp before the cast, because converting a double outside int's range is undefined; for
    // example 3e9 yields INT_MAX.
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

QScreen* ScreenOf(const QWidget* window)
{
    if (window) {
        if (QScreen* s = window->screen())
            return s;
    }
    return QGuiApplication::primaryScreen();
}

namespace {

double twipsPerPixel(double dpi)
{
    // 1440 twips per inch divided by dots per inch: 120 dpi gives 12. A zero or negative dpi falls
    // back to 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

QMargins frameMargins(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // Frame thickness per side. right() and bottom() are inclusive on both rectangles, so the
    // off-by-one cancels in the differences.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Applies an outer size once the frame margins are known, then removes itself.
class FrameCorrector : public QObject
{
public:
    // As the window's child, the corrector dies with it. window_ is a QPointer, so it reads null
    // if the window is destroyed first.
    FrameCorrector(QWidget* window, QSize outer) : QObject(window), window_(window), outer_(outer)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && window_) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
                if (FrameKnown(window_)) {
                    const QMargins m = frameMargins(window_);
                    // Outer minus margins: an outer size of 800x600 with margins 1,30,1,1 gives a
                    // client size of 798x569.
                    const QSize client(outer_.width() - m.left() - m.right(), outer_.height() - m.top() - m.bottom());
                    QWidget* w = window_;
                    // window_ is cleared before resize() because resize delivers Resize back into
                    // this filter at once. With window_ null, that nested call does nothing, so
                    // the correction runs only once.
                    deleteLater();
                    window_ = nullptr;
                    if (client.width() > 0 && client.height() > 0)
                        w->resize(client);
                }
                break;
            default:
                break;
            }
        }
        // Every event passes through; the filter only watches.
        return false;
    }

private:
    QPointer<QWidget> window_;
    QSize outer_;
};

} // namespace

double TwipsPerPixelX(const QWidget* window)
{
    const QScreen* s = ScreenOf(window);
    // With no screen at all, the ratio is 15.
    return s ? twipsPerPixel(s->logicalDotsPerInchX()) : 15.0;
}

double TwipsPerPixelY(const QWidget* window)
{
    const QScreen* s = ScreenOf(window);
    return s ? twipsPerPixel(s->logicalDotsPerInchY()) : 15.0;
}

int PixelsToTwips(double pixels, double twipsPerPixel)
{
    return RoundHalfEven(pixels * twipsPerPixel);
}

int TwipsToPixels(double twips, double twipsPerPixel)
{
    // A zero or negative ratio yields 0 instead of dividing by it.
    return twipsPerPixel > 0 ? RoundHalfEven(twips / twipsPerPixel) : 0;
}

TwipRect OuterRectTwips(const QWidget* window)
{
    if (!window)
        return {};
    const double tx = TwipsPerPixelX(window);
    const double ty = TwipsPerPixelY(window);
    const QRect r = window->frameGeometry();
    return {PixelsToTwips(r.x(), tx), PixelsToTwips(r.y(), ty), PixelsToTwips(r.width(), tx),
            PixelsToTwips(r.height(), ty)};
}

QSize ClientSizeTwips(const QWidget* window)
{
    if (!window)
        return {};
    return {PixelsToTwips(window->width(), TwipsPerPixelX(window)),
            PixelsToTwips(window->height(), TwipsPerPixelY(window))};
}

QSize TwipsSizeToPixels(int width, int height, const QWidget* window)
{
    return {TwipsToPixels(width, TwipsPerPixelX(window)), TwipsToPixels(height, TwipsPerPixelY(window))};
}

TwipRect WorkAreaTwips(const QWidget* window)
{
    const QScreen* s = ScreenOf(window);
    if (!s)
        return {};
    const double tx = TwipsPerPixelX(window);
    const double ty = TwipsPerPixelY(window);
    const QRect a = s->availableGeometry();
    const int left = PixelsToTwips(a.x(), tx);
    const int top = PixelsToTwips(a.y(), ty);
    // Right and bottom are rounded as edges and the size is taken as their difference, so left +
    // width lands exactly on the rounded right edge.
    const int right = PixelsToTwips(a.x() + a.width(), tx);
    const int bottom = PixelsToTwips(a.y() + a.height(), ty);
    return {left, top, right - left, bottom - top};
}

bool FrameKnown(const QWidget* window)
{
    // Before framing, frameGeometry equals geometry. A window without a frame therefore never
    // counts as known.
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

void MoveOuterTwips(QWidget* window, int left, int top)
{
    if (!window)
        return;
    window->move(TwipsToPixels(left, TwipsPerPixelX(window)), TwipsToPixels(top, TwipsPerPixelY(window)));
}

void ResizeClientTwips(QWidget* window, int width, int height)
{
    if (!window)
        return;
    const int w = TwipsToPixels(width, TwipsPerPixelX(window));
    const int h = TwipsToPixels(height, TwipsPerPixelY(window));
    // Sizes that round to 0 pixels or below are ignored.
    if (w > 0 && h > 0)
        window->resize(w, h);
}

void SetOuterRectTwips(QWidget* window, const TwipRect& rect)
{
    if (!window)
        return;
    const double tx = TwipsPerPixelX(window);
    const double ty = TwipsPerPixelY(window);
    const QSize outer(TwipsToPixels(rect.width, tx), TwipsToPixels(rect.height, ty));
    window->move(TwipsToPixels(rect.left, tx), TwipsToPixels(rect.top, ty));
    // The children are copied first because deleting a child changes children() during the loop.
    const QObjectList children = window->children();
    for (QObject* child : children) {
        // A corrector still waiting from an earlier call would later apply its older outer size
        // over this one.
        if (dynamic_cast<FrameCorrector*>(child))
            delete child;
    }
    if (FrameKnown(window)) {
        const QMargins m = frameMargins(window);
        const QSize client(outer.width() - m.left() - m.right(), outer.height() - m.top() - m.bottom());
        // With the frame known, the client size is corrected at once and no corrector is needed.
        if (client.width() > 0 && client.height() > 0)
            window->resize(client);
        return;
    }
    // The outer size serves as the client size for now; the corrector shrinks it by the margins
    // once they are known.
    if (outer.width() > 0 && outer.height() > 0)
        window->resize(outer);
    new FrameCorrector(window, outer); // owned by the window
}

} // namespace qvl::ui
