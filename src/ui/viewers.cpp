/*
 * Builds the text viewer windows and the wait pop-up. TextViewerForm creates T1, chooses wrapping
 * and scroll bars from wrapLines, and sizes the client area in twips. It filters T1's key presses:
 * Ctrl with keypad + or - steps the font; without Ctrl a subclass's handleExtraKey gets a turn;
 * Esc unloads the form. formResize keeps T1 inside a 50-twip border. Frm2a's F5 calls one
 * process-wide hook set through SetExecuteSelectedTextHook. Frm0_PopUp is a fixed tool window
 * centred on its screen at its first show, and LoadWaitPopUp loads one and fills its tag and text.
 */
#include "ui/viewers.h"

#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

namespace qvl::ui {

namespace {

std::function<void(QWidget*)>& executeHook()
{
    // A function-local static holds one hook for the whole process. It is empty until
    // SetExecuteSelectedTextHook is called.
    static std::function<void(QWidget*)> hook;
    return hook;
}

QFont viewerFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    // A fractional point size needs setPointSizeF; setPointSize would truncate it to 9.
    f.setPointSizeF(9.75);
    return f;
}

} // namespace

TextViewerForm::TextViewerForm(const QString& name, const QString& caption, int clientWidthTwips, int clientHeightTwips,
                               bool wrapLines, QWidget* parent)
    : QvlForm(parent), t1_(new NoteEdit(this))
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    t1_->setObjectName(QStringLiteral("T1"));
    t1_->setFont(viewerFont());
    t1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (wrapLines) {
        t1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        t1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        t1_->setLineWrapMode(QPlainTextEdit::NoWrap);
        t1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    t1_->setAccessibleName(caption);
    // The form filters T1's keys so that they are seen before the editor consumes them.
    t1_->installEventFilter(this);
    // Client size in twips. ResizeClientTwips ignores values that round to no pixels.
    ResizeClientTwips(this, clientWidthTwips, clientHeightTwips);
}

void TextViewerForm::formLoad()
{
    applyMainBackColor();
    SetTextMargins(t1_, 3, 3, false);
    placeOverPreviousForm();
    t1_->setFocus(Qt::OtherFocusReason);
}

void TextViewerForm::formResize()
{
    // A 50-twip border on every side; a window too small for it keeps T1 as it is.
    const double tx = TwipsPerPixelX(this);
    const double ty = TwipsPerPixelY(this);
    const QSize inner = ClientSizeTwips(this);
    const int border = 50;
    // For example, a client area of 10725x6300 twips puts T1 at 50,50 with a size of 10625x6200
    // twips. At 15 twips per pixel that is 3,3 and 708x413 pixels, since each value is rounded
    // separately.
    if (inner.width() - 2 * border < 0 || inner.height() - 2 * border < 0)
        return;
    t1_->setGeometry(TwipsToPixels(border, tx), TwipsToPixels(border, ty),
                     TwipsToPixels(inner.width() - 2 * border, tx), TwipsToPixels(inner.height() - 2 * border, ty));
}

void TextViewerForm::formUnload()
{
    t1_->clear();
}

bool TextViewerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == t1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Ctrl branch comes first. Ctrl with any other key skips handleExtraKey but still
        // reaches the Esc check below.
        if (IsKeyHeld(key, vk::Control)) {
            if (IsKeyHeld(key, vk::Add)) {
                StepFontSize(t1_, QStringLiteral("up"));
                return true;
            }
            if (IsKeyHeld(key, vk::Subtract)) {
                StepFontSize(t1_, QStringLiteral("down"));
                return true;
            }
        } else if (handleExtraKey()) {
            return true;
        }
        // Esc is caught here as well because, while T1 has focus, keyPressEvent on the form would
        // not see it.
        if (IsKeyHeld(key, vk::Escape)) {
            UnloadForm(this);
            return true;
        }
    }
    return QvlForm::eventFilter(watched, event);
}

void TextViewerForm::keyPressEvent(QKeyEvent* event)
{
    // Esc pressed while the form itself, rather than T1, receives the key.
    if (IsKeyHeld(event, vk::Escape)) {
        UnloadForm(this);
        return;
    }
    QvlForm::keyPressEvent(event);
}

void TextViewerForm::changeEvent(QEvent* event)
{
    // Keeps T1's accessible name in step with the caption whenever the title changes.
    if (event->type() == QEvent::WindowTitleChange)
        t1_->setAccessibleName(windowTitle());
    QvlForm::changeEvent(event);
}

Frm2::Frm2(QWidget* parent)
    : TextViewerForm(QStringLiteral("Frm2"), QStringLiteral("Information (vertical + horizontal scrollbars)"), 10725,
                     6300, false, parent)
{
}

Frm2a::Frm2a(QWidget* parent)
    : TextViewerForm(QStringLiteral("Frm2a"), QStringLiteral("Information (vertical scrollbar)"), 9375, 6000, true,
                     parent)
{
}

bool Frm2a::handleExtraKey()
{
    // F5 is checked through IsKeyDown, not through the key event passed to the filter.
    if (!IsKeyDown(vk::F5))
        return false;
    // Without a hook, F5 is still reported as handled and does nothing.
    if (const auto& hook = executeHook())
        hook(textBox());
    return true;
}

void SetExecuteSelectedTextHook(std::function<void(QWidget*)> hook)
{
    executeHook() = std::move(hook);
}

Frm0_PopUp::Frm0_PopUp(QWidget* parent)
    : QvlForm(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      p1_(new NoteEdit(this))
{
    setObjectName(QStringLiteral("Frm0_PopUp"));
    setWindowTitle(QStringLiteral(" Внимание!"));
    setFocusPreviousOnUnload(false);
    const double tx = TwipsPerPixelX(this);
    const double ty = TwipsPerPixelY(this);
    // SetFixedFrame fixes the client size at 5250x1155 twips, widened if needed to fit the
    // caption.
    SetFixedFrame(this, TwipsSizeToPixels(5250, 1155, this), FixedFrame::CloseOnly);
    p1_->setObjectName(QStringLiteral("P1"));
    // P1 leaves 30 twips at the top and left, 75 at the right (5250 - 30 - 5145) and 60 at the
    // bottom (1155 - 30 - 1065).
    p1_->setGeometry(TwipsToPixels(30, tx), TwipsToPixels(30, ty), TwipsToPixels(5145, tx), TwipsToPixels(1065, ty));
    p1_->setAccessibleName(windowTitle().trimmed());
    QPalette pal = p1_->palette();
    // The text area takes the button colour as its base, so it shows on the button face instead of
    // the usual white.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    p1_->setPalette(pal);
}

void Frm0_PopUp::formLoad()
{
    SetTextMargins(p1_, 2, 2, false);
}

void Frm0_PopUp::formActivate()
{
    // The pop-up is raised to topmost only while Frm1 is loaded and the main window stays on top.
    if (IsFormLoaded(QStringLiteral("Frm1")) && MainWindowAlwaysOnTop())
        SetTopMost(this, true);
}

void Frm0_PopUp::formUnload()
{
    p1_->clear();
}

void Frm0_PopUp::showEvent(QShowEvent* event)
{
    // Centring happens only on the first show; later shows keep the place the window has.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = ScreenOf(this)) {
            const QRect screen = s->geometry();
            // Before the frame is known, this is just the client size. For example, a 1920x1080
            // screen and a 350x80 window give the position 785,500.
            const QSize outer = frameGeometry().size();
            move(screen.x() + (screen.width() - outer.width()) / 2,
                 screen.y() + (screen.height() - outer.height()) / 2);
        }
    }
    QvlForm::showEvent(event);
}

Frm0_PopUp* LoadWaitPopUp(const QString& tag, const QString& text)
{
    auto* popup = new Frm0_PopUp;
    popup->load();
    // The list fill builds the pop-up's captions on its Tag.
    popup->setTag(tag);
    popup->textBox()->setPlainText(ToLf(text));
    return popup;
}

QString PopUpConnectingCaption(const QString& tag)
{
    return tag + QStringLiteral(" [подключение к БД..]");
}

QString PopUpConnectingText()
{
    return QStringLiteral("Пожалуйста подождите, происходит подключение к БД...\r\n"
                          "Возможно, это займет некоторое время- все зависит от насыщенности базы информацией.");
}

QString PopUpRefillText()
{
    return QStringLiteral("Пожалуйста подождите, происходит обновление списка заметок...");
}

} // namespace qvl::ui
