#include "ui/msgbox.h"

#include "ui/modal.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <deque>
#include <limits>

namespace qvl::ui {

namespace {

// The width at which an input box wraps its prompt.
constexpr int kInputPromptWidth = 5400;

struct Script
{
    std::deque<int> answers;
    std::deque<std::optional<QString>> inputAnswers;
    QList<DialogCall> calls;
    bool refuseUnscripted = false;
};

bool g_noMoreBoxes = false;

Script& script()
{
    static Script s;
    return s;
}

QStringList shownCaptions(int buttonSet, const QStringList& captions)
{
    QStringList shown = MsgSetCaptions(buttonSet);
    for (qsizetype i = 0; i < shown.size() && i < captions.size() && i < 3; ++i) {
        if (!captions.at(i).isEmpty())
            shown[i] = captions.at(i);
    }
    return shown;
}

QStyle::StandardPixmap iconPixmap(int icon)
{
    switch (icon) {
    case msg::Critical:
        return QStyle::SP_MessageBoxCritical;
    case msg::Question:
        return QStyle::SP_MessageBoxQuestion;
    case msg::Exclamation:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

int showMessage(const QString& prompt, int style, const QString& title, const QStringList& captions)
{
    if (g_noMoreBoxes)
        return MsgSessionEndResult(style);
    Script& s = script();
    // Nobody answers a box the end of the session closes: not the script either.
    const bool sessionEnd = ClosingModals();
    const bool queued = !s.answers.empty();
    const bool scripted = queued && !sessionEnd;
    if (queued || s.refuseUnscripted) {
        const int set = MsgButtonSet(style);
        DialogCall call;
        call.kind = DialogCall::Kind::Message;
        call.text = prompt;
        call.title = title.isEmpty() ? ApplicationTitle() : title;
        call.icon = MsgIconBits(style);
        call.buttonSet = set;
        call.defaultIndex = MsgDefaultIndex(style);
        call.sessionEndResult = MsgSessionEndResult(style);
        call.captions = shownCaptions(set, captions);
        call.scripted = scripted;
        s.calls.append(call);
        if (sessionEnd)
            return call.sessionEndResult;
        if (scripted) {
            const int answer = s.answers.front();
            s.answers.pop_front();
            return answer;
        }
        return MsgSetResults(set).value(call.defaultIndex, msg::Ok);
    }
    // On the heap behind a guard: the parent window may be deleted while the box is open (the
    // session ends), and it would then delete a dialog that lives on our stack.
    QPointer<MessageDialog> dialog = new MessageDialog(prompt, style, title, captions, QApplication::activeWindow());
    const int result = ExecModal(dialog, [dialog] {
        if (dialog)
            dialog->closeAtSessionEnd();
    });
    if (!dialog)
        return msg::Cancel;
    delete dialog.data();
    return result;
}

} // namespace

void OpenNoMoreBoxes()
{
    g_noMoreBoxes = true;
}

bool BoxesGiveSessionEndResults()
{
    return g_noMoreBoxes || ClosingModals();
}

int MsgButtonSet(int style)
{
    const int set = style & 0x7;
    return set <= msg::RetryCancel ? set : msg::OkOnly;
}

int MsgIconBits(int style)
{
    const int icon = style & 0x70;
    switch (icon) {
    case msg::Critical:
    case msg::Question:
    case msg::Exclamation:
    case msg::Information:
        return icon;
    default:
        return 0;
    }
}

int MsgDefaultIndex(int style)
{
    const int index = (style & 0x300) >> 8;
    return index < MsgSetResults(MsgButtonSet(style)).size() ? index : 0;
}

int MsgSessionEndResult(int style)
{
    const int set = MsgButtonSet(style);
    const int named = (style >> 12) & 0x7;
    if (named != 0 && MsgSetResults(set).contains(named))
        return named;
    const int escape = MsgEscapeResult(set);
    return escape != 0 ? escape : msg::Cancel;
}

QList<int> MsgSetResults(int buttonSet)
{
    switch (buttonSet) {
    case msg::OkCancel:
        return {msg::Ok, msg::Cancel};
    case msg::AbortRetryIgnore:
        return {msg::Abort, msg::Retry, msg::Ignore};
    case msg::YesNoCancel:
        return {msg::Yes, msg::No, msg::Cancel};
    case msg::YesNo:
        return {msg::Yes, msg::No};
    case msg::RetryCancel:
        return {msg::Retry, msg::Cancel};
    default:
        return {msg::Ok};
    }
}

QStringList MsgSetCaptions(int buttonSet)
{
    QStringList out;
    for (int result : MsgSetResults(buttonSet)) {
        switch (result) {
        case msg::Ok:
            out << QStringLiteral("ОК");
            break;
        case msg::Cancel:
            out << QStringLiteral("Отмена");
            break;
        case msg::Abort:
            out << QStringLiteral("Прервать");
            break;
        case msg::Retry:
            out << QStringLiteral("Повтор");
            break;
        case msg::Ignore:
            out << QStringLiteral("Пропустить");
            break;
        case msg::Yes:
            out << QStringLiteral("Да");
            break;
        case msg::No:
            out << QStringLiteral("Нет");
            break;
        default:
            break;
        }
    }
    return out;
}

int MsgEscapeResult(int buttonSet)
{
    const QList<int> results = MsgSetResults(buttonSet);
    if (results.contains(msg::Cancel))
        return msg::Cancel;
    if (results == QList<int>{msg::Ok})
        return msg::Ok;
    return 0;
}

int CaptionWidth(const QString& caption, const QWidget* window, int buttons)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(QString(caption).replace(QStringLiteral("[*]"), QString()));
    // Room for the window icon, the buttons a window manager draws anyway and the title bar's
    // margins; its title font may be a little wider than ours.
    const int frame = (buttons + 3) * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return text + text / 5 + frame;
}

QString DialogWindowTitle(const QString& title)
{
    return EscapeWindowTitle(title.isEmpty() ? ApplicationTitle() : title);
}

MessageDialog::MessageDialog(const QString& prompt, int styleBits, const QString& title, const QStringList& captions,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MsgBox"));
    const int set = MsgButtonSet(styleBits);
    escape_ = MsgEscapeResult(set);
    default_ = MsgDefaultIndex(styleBits);
    sessionEnd_ = MsgSessionEndResult(styleBits);

    // Without an escape result the close box goes too, as on Windows.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (escape_ != 0)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(DialogWindowTitle(title));
    setModal(true);
    setSizeGripEnabled(false);

    auto* top = new QHBoxLayout;
    const int icon = MsgIconBits(styleBits);
    if (icon != 0) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("MsgBoxIcon"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(iconPixmap(icon), nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        top->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("MsgBoxText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setText(ToLf(prompt)); // labels show LF; a CR would be drawn as a blank
    // The texts come wrapped to their widths; a label wrapping them again gives ragged lines.
    text_->setWordWrap(false);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(text_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const QList<int> results = MsgSetResults(set);
    const QStringList shown = shownCaptions(set, captions);
    for (qsizetype i = 0; i < results.size(); ++i) {
        auto* b = new QPushButton(shown.at(i), this);
        b->setObjectName(QStringLiteral("MsgBoxButton%1").arg(i + 1));
        b->setAutoDefault(true);
        const int result = results.at(i);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        row->addWidget(b);
        buttons_.append(b);
    }
    row->addStretch(1);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addSpacing(8);
    main->addLayout(row);
    // At least as wide as the caption with the window manager's icon and close box beside it, so
    // that the caption is never cut; a fixed size leaves the window manager no maximise button.
    main->addSpacerItem(new QSpacerItem(CaptionWidth(windowTitle(), this), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    main->setSizeConstraint(QLayout::SetFixedSize);
    // The layout keeps the size fixed; the helper gives the window no minimise or maximise button.
    SetFixedFrame(this, sizeHint(), FixedFrame::CloseOnly);

    if (!buttons_.isEmpty()) {
        buttons_.at(default_)->setDefault(true);
        buttons_.at(default_)->setFocus(Qt::OtherFocusReason);
    }
    setAccessibleName(windowTitle());
    setAccessibleDescription(text_->text());
}

void MessageDialog::reject()
{
    if (escape_ != 0)
        done(escape_);
}

void MessageDialog::closeAtSessionEnd()
{
    done(sessionEnd_);
}

void MessageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!buttons_.isEmpty())
        buttons_.at(default_)->setFocus(Qt::OtherFocusReason);
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    return showMessage(prompt, style, title, {});
}

int ShowMsgBoxWithCaptions(const QString& prompt, int buttons, const QString& title, const QString& caption1,
                           const QString& caption2, const QString& caption3)
{
    return showMessage(prompt, buttons, title, {caption1, caption2, caption3});
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& initial,
                                std::optional<QPoint> positionTwips)
{
    if (g_noMoreBoxes)
        return std::nullopt;
    Script& s = script();
    const bool sessionEnd = ClosingModals();
    const bool queued = !s.inputAnswers.empty();
    const bool scripted = queued && !sessionEnd;
    if (queued || s.refuseUnscripted) {
        DialogCall call;
        call.kind = DialogCall::Kind::Input;
        call.text = prompt;
        call.title = title.isEmpty() ? ApplicationTitle() : title;
        call.captions = {QStringLiteral("ОК"), QStringLiteral("Отмена")};
        call.initial = initial;
        call.positionTwips = positionTwips;
        call.scripted = scripted;
        s.calls.append(call);
        if (sessionEnd)
            return std::nullopt;
        if (scripted) {
            // Moved out as a QString: GCC 12 warns (wrongly) of an uninitialised optional copy.
            const bool cancelled = !s.inputAnswers.front().has_value();
            QString answer = cancelled ? QString() : std::move(*s.inputAnswers.front());
            s.inputAnswers.pop_front();
            if (cancelled)
                return std::nullopt;
            return answer;
        }
        return initial;
    }

    // On the heap behind a guard, as the message box: its parent may go while it is open.
    QPointer<QInputDialog> guard = new QInputDialog(QApplication::activeWindow());
    QInputDialog& dialog = *guard;
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(DialogWindowTitle(title));
    dialog.setLabelText(ToLf(prompt));
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        // The prompts are long single lines; wrapped at a fixed width they keep the box narrow.
        label->setWordWrap(true);
        label->setFixedWidth(TwipsToPixels(kInputPromptWidth, TwipsPerPixelX(&dialog)));
    }
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("ОК"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(std::numeric_limits<int>::max());
    // The message boxes' frame: a fixed size and a close box only. QInputDialog's layout would set
    // the size limits itself and leave the box resizable. Sized before the first show, the box is
    // also placed by its frame, not by its client area.
    QSize size = dialog.sizeHint();
    if (QLayout* layout = dialog.layout()) {
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        if (layout->hasHeightForWidth())
            size.setHeight(layout->totalHeightForWidth(size.width()));
    }
    SetFixedFrame(&dialog, size, FixedFrame::CloseOnly);
    if (positionTwips) {
        const QScreen* screen = ScreenOf(QApplication::activeWindow());
        const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
        dialog.move(origin + QPoint(TwipsToPixels(positionTwips->x(), TwipsPerPixelX(&dialog)),
                                    TwipsToPixels(positionTwips->y(), TwipsPerPixelY(&dialog))));
    }
    const int result = ExecModal(guard);
    if (!guard)
        return std::nullopt;
    const QString text = dialog.textValue();
    delete guard.data();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return text;
}

void DialogScript::answer(int result)
{
    script().answers.push_back(result);
}

void DialogScript::answerInput(std::optional<QString> text)
{
    script().inputAnswers.push_back(std::move(text));
}

int DialogScript::pendingAnswers()
{
    return static_cast<int>(script().answers.size());
}

int DialogScript::pendingInputAnswers()
{
    return static_cast<int>(script().inputAnswers.size());
}

const QList<DialogCall>& DialogScript::calls()
{
    return script().calls;
}

void DialogScript::setRefuseUnscripted(bool on)
{
    script().refuseUnscripted = on;
}

void DialogScript::reset()
{
    Script& s = script();
    s.answers.clear();
    s.inputAnswers.clear();
    s.calls.clear();
    s.refuseUnscripted = false;
    g_noMoreBoxes = false;
}

} // namespace qvl::ui
