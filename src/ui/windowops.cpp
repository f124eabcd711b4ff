#include "ui/windowops.h"

#include "ui/form.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"

#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace qvl::ui {

namespace {

MainWindowHooks& hooks()
{
    static MainWindowHooks h;
    return h;
}

bool isNormalState(const QWidget* w)
{
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Changes the topmost flag. A native window takes it as it is: changing the widget's flags would
// hide it and make a new native window, whose place Qt then keeps a frame's height off, so that
// windows placed over it (and the saved place) land too high.
void setTopMostFlag(QWidget* window, bool on, bool showAfter)
{
    if (IsTopMost(window) != on) {
        const Qt::WindowFlags flags = window->windowFlags() ^ Qt::WindowStaysOnTopHint;
        if (QWindow* handle = window->windowHandle()) {
            window->overrideWindowFlags(flags);
            handle->setFlags(flags);
        } else {
            window->setWindowFlags(flags);
        }
    }
    if (showAfter && !window->isVisible()) {
        const bool noActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}

// The platform window reads the type only when its flags are set.
void announceToolbarType(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!handle || handle->property("_q_xcb_wm_window_type").toInt() == kToolbarWindowType)
        return;
    handle->setProperty("_q_xcb_wm_window_type", kToolbarWindowType);
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags ^ Qt::WindowStaysOnBottomHint);
    handle->setFlags(flags);
}

// Announces the type when the native window exists but is not yet mapped. Creating it earlier
// would make a move() before the first show place the client area instead of the frame.
class ToolbarTypeOnShow : public QObject
{
public:
    explicit ToolbarTypeOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            announceToolbarType(static_cast<QWidget*>(watched));
        return false;
    }
};

// The least outer size in twips: the least client size and the frame, as far as it is known.
QSize minimumOuterTwips(const QWidget* window)
{
    QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    least += window->frameGeometry().size() - window->geometry().size();
    return {PixelsToTwips(least.width(), TwipsPerPixelX(window)),
            PixelsToTwips(least.height(), TwipsPerPixelY(window))};
}

// Runs a window's placement once more after the window manager has framed it (the frame is known
// only then), one event later, when the window has taken the size the frame leaves it; then goes.
// A window holds one such step per kind: installing one again replaces the one waiting.
class AgainWhenFramed : public QObject
{
public:
    enum class Kind { ClipMainWindow, MoveIntoWorkArea };

    static void install(QWidget* window, Kind kind, std::function<void(QWidget*)> step)
    {
        for (QObject* child : window->children())
            if (auto* waiting = dynamic_cast<AgainWhenFramed*>(child); waiting && waiting->kind_ == kind)
                delete waiting;
        new AgainWhenFramed(window, kind, std::move(step)); // owned by the window
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || done_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (FrameKnown(static_cast<QWidget*>(watched))) {
                done_ = true;
                auto* window = static_cast<QWidget*>(watched);
                QMetaObject::invokeMethod(
                    this,
                    [this, window] {
                        deleteLater();
                        step_(window);
                    },
                    Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    AgainWhenFramed(QWidget* window, Kind kind, std::function<void(QWidget*)> step)
        : QObject(window), kind_(kind), step_(std::move(step))
    {
        window->installEventFilter(this);
    }
    Kind kind_;
    std::function<void(QWidget*)> step_;
    bool done_ = false;
};

// The outer size a window will have on screen: before the window manager has framed it, its own
// size with the frame its owner has.
QSize expectedOuterSize(const QWidget* window, const QWidget* owner)
{
    if (FrameKnown(window))
        return window->frameGeometry().size();
    QSize size = window->size();
    if (FrameKnown(owner))
        size += owner->frameGeometry().size() - owner->geometry().size();
    return size;
}

} // namespace

void SetMainWindowHooks(MainWindowHooks h)
{
    hooks() = std::move(h);
}

bool MainWindowAlwaysOnTop()
{
    return hooks().alwaysOnTop ? hooks().alwaysOnTop() : false;
}

QColor MainWindowBackColor()
{
    return hooks().backColor ? hooks().backColor() : QColor();
}

QString EscapeWindowTitle(const QString& caption)
{
    QString t = caption;
    t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return t;
}

void SetCaption(QWidget* window, const QString& caption)
{
    if (window)
        window->setWindowTitle(EscapeWindowTitle(caption));
}

bool IsTopMost(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void SetFixedFrame(QWidget* window, QSize size, FixedFrame frame)
{
    if (!window)
        return;
    Qt::WindowFlags flags = window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
    if (frame == FixedFrame::CloseOnly)
        flags &= ~Qt::WindowMinimizeButtonHint;
    else
        flags |= Qt::WindowMinimizeButtonHint;
    if (flags != window->windowFlags())
        window->setWindowFlags(flags);

    const int captionWidth = CaptionWidth(window->windowTitle(), window, frame == FixedFrame::CloseOnly ? 1 : 2);
    size.setWidth(std::max(size.width(), captionWidth));
    window->setFixedSize(size);

    if (frame == FixedFrame::CloseOnly) {
        if (window->windowHandle())
            announceToolbarType(window);
        else
            new ToolbarTypeOnShow(window);
    }
}

void SetTopMost(QWidget* window, bool on)
{
    if (!window)
        return;
    if (IsTopMost(window) == on && window->isVisible())
        return;
    setTopMostFlag(window, on, true);
}

void PlaceFormOverOwner(QWidget* window, QWidget* owner, bool topmost)
{
    if (!window)
        return;
    if (!owner) {
        int i = LoadedFormCount() - 1;
        if (i >= 0 && LoadedFormAt(i) == window)
            --i;
        if (i < 0)
            return;
        owner = LoadedFormAt(i);
    }
    if (!owner)
        return;
    const TwipRect o = OuterRectTwips(owner);
    setTopMostFlag(window, topmost, false);
    const QSize outer = expectedOuterSize(window, owner);
    const TwipRect over{o.left, o.top, PixelsToTwips(outer.width(), TwipsPerPixelX(window)),
                        PixelsToTwips(outer.height(), TwipsPerPixelY(window))};
    const TwipRect placed = MoveIntoWorkArea(over, WorkAreaTwips(owner));
    MoveOuterTwips(window, placed.left, placed.top);
    if (!FrameKnown(window))
        AgainWhenFramed::install(window, AgainWhenFramed::Kind::MoveIntoWorkArea, [](QWidget* framed) {
            if (!isNormalState(framed))
                return;
            const TwipRect now = OuterRectTwips(framed);
            const TwipRect inside = MoveIntoWorkArea(now, WorkAreaTwips(framed));
            if (inside != now)
                MoveOuterTwips(framed, inside.left, inside.top);
        });
    window->raise();
    if (FormBase* form = AsForm(window))
        form->formResize();
}

void SetBackColor(QWidget* widget, const QColor& colour)
{
    if (!widget || !colour.isValid())
        return;
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    // Check boxes and option buttons fill their background with the button colour; a window's own
    // role is the window colour, so that its push buttons keep their face.
    p.setColor(widget->backgroundRole(), colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

QColor ApplyBackColor(const QColor& colour, const QList<QWidget*>& controls)
{
    for (QWidget* c : controls)
        SetBackColor(c, colour);
    return colour;
}

void FocusForm(QWidget* window)
{
    if (!window)
        return;
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

QWidget* PreviousVisibleForm(const QWidget* closing)
{
    int index = closing ? IndexOfForm(closing) : LoadedFormCount() - 1;
    if (index < 0)
        index = LoadedFormCount();
    for (int i = index - 1; i >= 0; --i) {
        QWidget* w = LoadedFormAt(i);
        if (w && w->isVisible())
            return w;
    }
    return nullptr;
}

void FocusLastForm()
{
    FocusForm(LoadedFormAt(LoadedFormCount() - 1));
}

QWidget* MainWindowForm()
{
    return FindForm(QStringLiteral("Frm1"));
}

TwipRect CenterInWorkArea(const TwipRect& window, const TwipRect& workArea)
{
    TwipRect r = window;
    r.top = RoundHalfEven((workArea.bottom() - workArea.top - window.height) / 2.0) + workArea.top;
    r.left = RoundHalfEven((workArea.right() - workArea.left - window.width) / 2.0) + workArea.left;
    return r;
}

TwipRect SizeToWorkArea(const TwipRect& workArea)
{
    const int h = workArea.height;
    const int w = workArea.width;
    TwipRect r;
    r.height = RoundHalfEven(h * 80 / 100.0);
    r.top = RoundHalfEven((h - r.height) / 2.0) + workArea.top;
    r.width = RoundHalfEven(w * 85 / 100.0);
    r.left = RoundHalfEven((w - r.width) / 2.0) + workArea.left;
    return r;
}

TwipRect MoveIntoWorkArea(const TwipRect& window, const TwipRect& workArea)
{
    TwipRect r = window;
    r.left = std::max(workArea.left, std::min(r.left, workArea.right() - r.width));
    r.top = std::max(workArea.top, std::min(r.top, workArea.bottom() - r.height));
    return r;
}

std::optional<TwipRect> ClipToWorkArea(const TwipRect& window, const TwipRect& workArea, const QSize& minimumOuter)
{
    TwipRect r = window;
    bool changed = false;
    if (r.top < workArea.top) {
        r.height -= workArea.top - r.top;
        r.top = workArea.top;
        changed = true;
    }
    if (r.left < workArea.left) {
        r.width -= workArea.left - r.left;
        r.left = workArea.left;
        changed = true;
    }
    if (r.left + r.width > workArea.right()) {
        r.width = workArea.right() - r.left;
        changed = true;
    }
    if (r.top + r.height > workArea.bottom()) {
        r.height = workArea.bottom() - r.top;
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    // The window cannot be made that small: it keeps its minimum and comes in by as little as it
    // must; one wider than the work area keeps its left (top) edge, where the caption is.
    if (r.width < window.width && r.width < minimumOuter.width()) {
        r.width = std::min(window.width, minimumOuter.width());
        r.left = std::max(workArea.left, std::min(r.left, workArea.right() - r.width));
    }
    if (r.height < window.height && r.height < minimumOuter.height()) {
        r.height = std::min(window.height, minimumOuter.height());
        r.top = std::max(workArea.top, std::min(r.top, workArea.bottom() - r.height));
    }
    return r;
}

void CenterMainWindow()
{
    QWidget* main = MainWindowForm();
    if (!main || !isNormalState(main))
        return;
    const TwipRect r = CenterInWorkArea(OuterRectTwips(main), WorkAreaTwips(main));
    MoveOuterTwips(main, r.left, r.top);
}

void SizeMainWindowToWorkArea()
{
    QWidget* main = MainWindowForm();
    if (!main || !isNormalState(main))
        return;
    SetOuterRectTwips(main, SizeToWorkArea(WorkAreaTwips(main)));
}

void ClipMainWindowToWorkArea(bool quiet)
{
    QWidget* main = MainWindowForm();
    if (!main || !isNormalState(main))
        return;
    if (const auto r = ClipToWorkArea(OuterRectTwips(main), WorkAreaTwips(main), minimumOuterTwips(main))) {
        SetOuterRectTwips(main, *r);
        if (!FrameKnown(main))
            AgainWhenFramed::install(main, AgainWhenFramed::Kind::ClipMainWindow,
                                     [](QWidget*) { ClipMainWindowToWorkArea(true); });
        return;
    }
    if (!quiet) {
        MsgBox(QStringLiteral("Корректировка размеров формы не требуется,\r\n"
                              "т.к. размеры не выходят за края экрана."),
               msg::OkOnly, QStringLiteral(":-)"));
    }
}

} // namespace qvl::ui
