#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QWidget;
class QPushButton;

// The program's own message box, used for every message of the program: QMessageBox orders its
// buttons by the desktop (GNOME puts Cancel first), makes No the escape button of a Yes/No box and
// renders HTML-like text. This one has the Windows button order, its own captions, Esc only where
// a Cancel or a lone OK exists, and plain text.
namespace qvl::ui {

// Style bits and results, as the message boxes of the program are written.
namespace msg {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;

inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;

inline constexpr int DefaultButton1 = 0;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;

inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;

// The answer a question takes when the session ends and nobody is there to give one: the button
// that changes nothing, or, for the questions that would lose the user's text, the one that saves
// it. Part of the style, as AtSessionEnd(No). A box that names none ends as its close box would,
// and where it has no close box with Cancel, which is none of its buttons: never with a button
// that acts.
constexpr int AtSessionEnd(int result)
{
    return (result & 0x7) << 12;
}
} // namespace msg

// The title every box shows when the caller gives none.
inline QString ApplicationTitle()
{
    return QStringLiteral("Quorvel");
}

// The parts of a style value.
int MsgButtonSet(int style);    // 0..5; any other set is shown as OK only
int MsgIconBits(int style);     // 0, 16, 32, 48 or 64
int MsgDefaultIndex(int style); // 0, 1 or 2 (a button the set lacks falls back to the first)
// The result the box gives at the end of a session (see msg::AtSessionEnd).
int MsgSessionEndResult(int style);
QList<int> MsgSetResults(int buttonSet);   // the results of the buttons, left to right
QStringList MsgSetCaptions(int buttonSet); // their standard captions
// The result of Esc and the close box: Cancel where there is one, OK in an OK-only box, else 0
// (nothing happens).
int MsgEscapeResult(int buttonSet);

// The title as a window shows it: "[*]" is Qt's modified-mark placeholder, so a literal one is
// doubled; an empty title gives the application title.
QString DialogWindowTitle(const QString& title);

// The width a window needs for the window manager to show the caption whole beside its icon and
// the given number of title-bar buttons.
int CaptionWidth(const QString& caption, const QWidget* window, int buttons = 3);

class MessageDialog : public QDialog
{
    Q_OBJECT
public:
    // captions: replacements for the first buttons, an empty one keeps the standard caption.
    MessageDialog(const QString& prompt, int styleBits, const QString& title, const QStringList& captions = {},
                  QWidget* parent = nullptr);

    const QList<QPushButton*>& buttons() const { return buttons_; }
    QLabel* textLabel() const { return text_; }
    int escapeResult() const { return escape_; }
    int defaultIndex() const { return default_; }
    int sessionEndResult() const { return sessionEnd_; }

    // The end of a session: the box gives its session-end result.
    void closeAtSessionEnd();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QPushButton*> buttons_;
    QLabel* text_ = nullptr;
    int escape_ = 0;
    int default_ = 0;
    int sessionEnd_ = 0;
};

// The display is gone: from now on no box opens. A message box gives its session-end result
// (msg::AtSessionEnd), an input box gives nothing, as its Cancel would.
void OpenNoMoreBoxes();
// Whether a message box opened now gives its session-end result without waiting for an answer:
// the display is gone, or the end of the session is closing every modal loop.
bool BoxesGiveSessionEndResults();

// A message box: the result of the button chosen (msg::Ok ... msg::No).
int MsgBox(const QString& prompt, int style = msg::OkOnly, const QString& title = {});

// A message box whose first three buttons carry the given captions (an empty one keeps the
// standard caption); the buttons keep their results, so the first of a Yes/No/Cancel box still
// gives Yes.
int ShowMsgBoxWithCaptions(const QString& prompt, int buttons, const QString& title, const QString& caption1,
                           const QString& caption2, const QString& caption3);

// An input box with "ОК" and "Отмена". Cancel gives nothing, which differs from an empty answer.
// The position, when given, is the dialog's top-left corner in twips from the screen's.
std::optional<QString> InputBox(const QString& prompt, const QString& title = {}, const QString& initial = {},
                                std::optional<QPoint> positionTwips = std::nullopt);

// Test seam. While answers are queued, a box shows nothing: it takes the next answer and records
// the call. With refuseUnscripted set, a box without an answer is recorded too and gives its default
// button's result (an input box: its proposed text), so that a test never blocks on a modal window.
// A box opened while the session ends is recorded and ends as the real one would (a message box
// with its session-end result, an input box with nothing), leaving the queued answer unused.
struct DialogCall
{
    enum class Kind { Message, Input };
    Kind kind = Kind::Message;
    QString text;  // as given (CR LF kept)
    QString title; // as shown
    int icon = 0;
    int buttonSet = 0;
    int defaultIndex = 0;
    int sessionEndResult = 0; // what the box gives when the session ends
    QStringList captions;     // as shown, left to right
    QString initial;
    std::optional<QPoint> positionTwips;
    bool scripted = true; // false: recorded under refuseUnscripted or at the session's end
};

class DialogScript
{
public:
    static void answer(int result);
    static void answerInput(std::optional<QString> text);
    static int pendingAnswers();
    static int pendingInputAnswers();
    static const QList<DialogCall>& calls();
    static void setRefuseUnscripted(bool on);
    // Clears the queues, the records, refuseUnscripted and a display marked gone.
    static void reset();
};

} // namespace qvl::ui
