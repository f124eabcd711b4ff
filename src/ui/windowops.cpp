#include "ui/windowops.h"

#include "ui/form.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"

#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QWindow>
#include <QWidget>
#include <algorithm>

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
    MoveOuterTwips(window, o.left, o.top);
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

void SetFormsVisible(bool visible, const QString& name)
{
    QList<QWidget*> order = LoadedForms();
    if (!visible)
        std::reverse(order.begin(), order.end());
    for (QWidget* w : order) {
        if (name.isEmpty()) {
            w->setVisible(visible);
        } else if (FormNameMatches(w, name)) {
            w->setVisible(visible);
            return;
        }
    }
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

std::optional<TwipRect> ClipToWorkArea(const TwipRect& window, const TwipRect& workArea)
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
    if (const auto r = ClipToWorkArea(OuterRectTwips(main), WorkAreaTwips(main))) {
        SetOuterRectTwips(main, *r);
        return;
    }
    if (!quiet) {
        MsgBox(QStringLiteral("Корректировка размеров формы не требуется,\r\n"
                              "т.к. размеры не выходят за края экрана."),
               msg::OkOnly, QStringLiteral(":-)"));
    }
}

} // namespace qvl::ui
