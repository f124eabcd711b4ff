/*
 * Tests the message box and input box: MessageDialog's button sets, captions, order, default
 * button, handling of Esc and the close box, and sizing, plus the blocking MsgBox,
 * ShowMsgBoxWithCaptions and InputBox calls. A blocking call is driven by a 10 ms timer that finds
 * the active modal widget once it is visible and acts on it once, which ends the nested loop.
 * DialogScript can answer calls without showing anything and records each one as a DialogCall.
 * This fixture lets unscripted boxes appear, and some tests script answers or refuse unscripted
 * boxes again. A session-end mode makes boxes return fixed results while the scripted answers
 * wait.
 */
#include "test_ui_fixture.h"

#include "store/windows/storeui.h"
#include "ui/modal.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using namespace qvl::ui;
using namespace qvl::ui::testing;

namespace {

// The captions come in the order buttons() gives, which the layout tests also check runs left to
// right on screen.
QStringList captionsOf(const MessageDialog& d)
{
    QStringList out;
    for (const QPushButton* b : d.buttons())
        out << b->text();
    return out;
}

// Shows the dialog and waits until its layout has placed the buttons.
void showAndWait(MessageDialog& d)
{
    d.show();
    // An ASSERT in a void helper returns only from the helper, so the calling test keeps running
    // after a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
}

class MessageBoxTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The base fixture refuses unscripted boxes, which would keep any dialog from showing.
        DialogScript::setRefuseUnscripted(false); // these tests drive the real dialog
    }

    // Runs a box through the blocking call, acting on the dialog once it is shown.
    static int runBox(const std::function<int()>& call, const std::function<void(MessageDialog*)>& act)
    {
        // call() blocks in the dialog's own event loop, so the action has to come from the timer.
        // The acted flag limits it to the first tick that finds a visible dialog, and the timer
        // and its connection live on this stack frame until call() returns.
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Before the box shows there may be no modal widget, or one of another type, so those
            // ticks do nothing.
            auto* d = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
            if (!d || acted || !d->isVisible())
                return;
            acted = true;
            act(d);
        });
        poll.start();
        return call();
    }
};

// An escape result of 0 means the set has no button that Esc or the close box can stand for, as
// with AbortRetryIgnore and YesNo.
TEST_F(MessageBoxTest, ButtonSetsInWindowsOrderWithRussianCaptionsAndResults)
{
    const struct
    {
        int set;
        QStringList captions;
        QList<int> results;
        int escape;
    } cases[] = {
        {msg::OkOnly, {"ОК"}, {msg::Ok}, msg::Ok},
        {msg::OkCancel, {"ОК", "Отмена"}, {msg::Ok, msg::Cancel}, msg::Cancel},
        {msg::AbortRetryIgnore, {"Прервать", "Повтор", "Пропустить"}, {msg::Abort, msg::Retry, msg::Ignore}, 0},
        {msg::YesNoCancel, {"Да", "Нет", "Отмена"}, {msg::Yes, msg::No, msg::Cancel}, msg::Cancel},
        {msg::YesNo, {"Да", "Нет"}, {msg::Yes, msg::No}, 0},
        {msg::RetryCancel, {"Повтор", "Отмена"}, {msg::Retry, msg::Cancel}, msg::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        for (int i = 0; i < c.results.size(); ++i) {
            // A new dialog for each button, because a click closes the one it lands on.
            MessageDialog d("Текст", c.set, "Заголовок");
            EXPECT_EQ(captionsOf(d), c.captions);
            EXPECT_EQ(d.escapeResult(), c.escape);
            showAndWait(d);
            // Left to right on screen, whatever the desktop's button box order would be.
            for (int k = 1; k < d.buttons().size(); ++k)
                EXPECT_LT(d.buttons().at(k - 1)->x(), d.buttons().at(k)->x());
            // Clicking button i ends the dialog with that button's result and hides it.
            QTest::mouseClick(d.buttons().at(i), Qt::LeftButton);
            EXPECT_EQ(d.result(), c.results.at(i));
            EXPECT_FALSE(d.isVisible());
        }
    }
}

// MsgEscapeResult gives what Esc and the close box return. When it is 0 both leave the box open,
// and the window also loses its close button.
TEST_F(MessageBoxTest, EscAndCloseBoxGiveCancelOrLoneOkAndDoNothingElsewhere)
{
    // Covers every integer from OkOnly to RetryCancel.
    for (int set = msg::OkOnly; set <= msg::RetryCancel; ++set) {
        SCOPED_TRACE(set);
        const int expected = MsgEscapeResult(set);
        {
            MessageDialog d("Текст", set, "");
            showAndWait(d);
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_EQ(d.isVisible(), expected == 0);
            if (expected != 0) {
                EXPECT_EQ(d.result(), expected);
            }
            EXPECT_EQ(d.windowFlags().testFlag(Qt::WindowCloseButtonHint), expected != 0);
        }
        {
            MessageDialog d("Текст", set, "");
            showAndWait(d);
            d.close(); // the close box
            EXPECT_EQ(d.isVisible(), expected == 0);
            if (expected != 0) {
                EXPECT_EQ(d.result(), expected);
            }
        }
    }
}

TEST_F(MessageBoxTest, DeleteDialogCaptionsOrderDefaultButtonAndResults)
{
    // The Question icon with the second button as default. The custom captions relabel the buttons
    // but leave each position's result unchanged.
    const int style = msg::YesNoCancel + msg::Question + msg::DefaultButton2;
    MessageDialog d("Удалить заметку?", style, "Удаление заметки", {"В корзину..", "Удалить!", "Отмена"});
    EXPECT_EQ(captionsOf(d), (QStringList{"В корзину..", "Удалить!", "Отмена"}));
    showAndWait(d);
    // The window has to be active before the focused button can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QPushButton* del = d.buttons().at(1);
    EXPECT_TRUE(del->isDefault());
    EXPECT_TRUE(del->hasFocus());
    EXPECT_LT(d.buttons().at(0)->x(), del->x());
    EXPECT_LT(del->x(), d.buttons().at(2)->x());
    EXPECT_NE(d.findChild<QLabel*>("MsgBoxIcon"), nullptr);
    QTest::keyClick(del, Qt::Key_Return);
    // Return on the relabelled second button still gives No, since results follow the position.
    EXPECT_EQ(d.result(), msg::No) << "the relabelled second button keeps No";

    // Through the blocking call, the first button gives Yes and the third gives Cancel, and Esc
    // gives Cancel because YesNoCancel has a cancel result.
    for (const auto& [index, result] : {std::pair{0, msg::Yes}, std::pair{2, msg::Cancel}}) {
        EXPECT_EQ(runBox(
                      [&] {
                          return ShowMsgBoxWithCaptions("Удалить заметку?", style, "Удаление заметки", "В корзину..",
                                                        "Удалить!", "Отмена");
                      },
                      [index](MessageDialog* box) { QTest::mouseClick(box->buttons().at(index), Qt::LeftButton); }),
                  result);
    }
    EXPECT_EQ(runBox([&] { return ShowMsgBoxWithCaptions("?", style, "", "В корзину..", "Удалить!", "Отмена"); },
                     [](MessageDialog* box) { QTest::keyClick(box, Qt::Key_Escape); }),
              msg::Cancel);
}

TEST_F(MessageBoxTest, LinesAsGivenAndAtLeastAsWideAsTheCaption)
{
    // The callers wrap their texts: the box keeps every line whole, however long.
    const QString longLine = QString(QStringLiteral("Удалить заметку безвозвратно ")).repeated(6).trimmed();
    // The CRLF in the text splits it into two lines, and the first line must keep its full width
    // with no wrapping.
    MessageDialog wide(longLine + "\r\nДа?", msg::YesNo + msg::Question, "Удаление");
    wide.show();
    EXPECT_FALSE(wide.textLabel()->wordWrap());
    EXPECT_GE(wide.textLabel()->width(), wide.textLabel()->fontMetrics().horizontalAdvance(longLine));
    // A short text under a long caption: the box takes the caption's width.
    const QString caption = QStringLiteral("Зафиксировано изменение в очень длинном заголовке окна");
    MessageDialog narrow("Да?", msg::OkOnly, caption);
    narrow.show();
    EXPECT_GE(narrow.width(), CaptionWidth(caption, &narrow));
    // The caption width includes more than the advance of the caption text itself, and the narrow
    // box must be at least that wide.
    EXPECT_GT(CaptionWidth(caption, &narrow), narrow.fontMetrics().horizontalAdvance(caption));
    // A fixed size: no window manager offers to resize or maximise it.
    EXPECT_EQ(narrow.minimumSize(), narrow.maximumSize());
}

// DefaultButton2 and DefaultButton3 choose the second or third button. A default the set lacks,
// and the value 768, both fall back to the first button.
TEST_F(MessageBoxTest, DefaultButtonBitsAndFallback)
{
    const struct
    {
        int style;
        int index;
    } cases[] = {
        {msg::YesNoCancel, 0},
        {msg::YesNoCancel + msg::DefaultButton2, 1},
        {msg::YesNoCancel + msg::DefaultButton3, 2},
        {msg::YesNo + msg::DefaultButton3, 0}, // a button the set lacks
        {msg::OkOnly + msg::DefaultButton2, 0},
        {msg::YesNoCancel + 768, 0},
    };
    for (const auto& c : cases) {
        MessageDialog d("Текст", c.style, "");
        EXPECT_EQ(d.defaultIndex(), c.index) << c.style;
        EXPECT_TRUE(d.buttons().at(c.index)->isDefault()) << c.style;
    }
}

TEST_F(MessageBoxTest, EmptyTitleEmptyCaptionsIconsAndPlainText)
{
    // An empty title gets the program's fixed title and empty captions fall back to the set's own.
    // The text is shown as plain text, so the tags stay literal and CRLF becomes LF.
    MessageDialog d("<b>не</b> жирный\r\nвторая строка", msg::YesNoCancel + msg::Exclamation, "", {"", "", ""});
    EXPECT_EQ(d.windowTitle(), "Quorvel");
    EXPECT_EQ(captionsOf(d), (QStringList{"Да", "Нет", "Отмена"}));
    EXPECT_EQ(d.textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.textLabel()->text(), "<b>не</b> жирный\nвторая строка");

    MessageDialog partial("Текст", msg::YesNoCancel, "", {"", "Удалить!", ""});
    EXPECT_EQ(captionsOf(partial), (QStringList{"Да", "Удалить!", "Отмена"}));

    MessageDialog plain("Текст", msg::OkOnly, "Т");
    EXPECT_EQ(plain.findChild<QLabel*>("MsgBoxIcon"), nullptr);
    // MsgIconBits keeps only the icon part: 16 stays 16, 48 + 4 + 256 gives 48, and 80 gives 0.
    EXPECT_EQ(MsgIconBits(16), 16);
    EXPECT_EQ(MsgIconBits(48 + 4 + 256), 48);
    EXPECT_EQ(MsgIconBits(80), 0);
}

// YesNo has no escape result, so neither Esc nor close() ends the blocking call, and only the
// click on the second button returns No.
TEST_F(MessageBoxTest, YesNoBoxIgnoresEscThroughTheBlockingCall)
{
    bool stillOpenAfterEsc = false;
    const int result = runBox(
        [] {
            return MsgBox("Данные были изменены.\r\nСохраняемся?", msg::YesNo + msg::Question,
                          "Зафиксировано изменение");
        },
        [&](MessageDialog* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();
            stillOpenAfterEsc = box->isVisible();
            QTest::mouseClick(box->buttons().at(1), Qt::LeftButton);
        });
    EXPECT_TRUE(stillOpenAfterEsc);
    EXPECT_EQ(result, msg::No);
}

TEST_F(MessageBoxTest, ScriptedAnswersShowNothingAndRecordTheCall)
{
    // One queued message answer and two queued input answers: a string, then nullopt as a cancel.
    // Each call uses up one answer and shows nothing.
    DialogScript::answer(msg::No);
    DialogScript::answerInput(QString("ответ"));
    DialogScript::answerInput(std::nullopt);

    EXPECT_EQ(ShowMsgBoxWithCaptions("Удалить?", 35 + 256, "", "В корзину..", "", "Отмена"), msg::No);
    EXPECT_EQ(InputBox("Имя:", "Ввод", "предложено", QPoint(1500, 3000)), std::optional<QString>("ответ"));
    EXPECT_EQ(InputBox("Имя:", "", ""), std::nullopt);
    EXPECT_EQ(DialogScript::pendingAnswers(), 0);
    EXPECT_EQ(DialogScript::pendingInputAnswers(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The recorded call splits style 35 + 256 into YesNoCancel, the Question icon and a default at
    // index 1. The empty second caption is recorded as the set's own "Нет", and the position is
    // kept in twips exactly as given.
    ASSERT_EQ(DialogScript::calls().size(), 3);
    const DialogCall& box = DialogScript::calls().at(0);
    EXPECT_EQ(box.kind, DialogCall::Kind::Message);
    EXPECT_EQ(box.text, "Удалить?");
    EXPECT_EQ(box.title, "Quorvel");
    EXPECT_EQ(box.icon, msg::Question);
    EXPECT_EQ(box.buttonSet, msg::YesNoCancel);
    EXPECT_EQ(box.defaultIndex, 1);
    EXPECT_EQ(box.captions, (QStringList{"В корзину..", "Нет", "Отмена"}));
    const DialogCall& input = DialogScript::calls().at(1);
    EXPECT_EQ(input.kind, DialogCall::Kind::Input);
    EXPECT_EQ(input.title, "Ввод");
    EXPECT_EQ(input.initial, "предложено");
    EXPECT_EQ(input.positionTwips, QPoint(1500, 3000));
    EXPECT_EQ(DialogScript::calls().at(2).title, "Quorvel");
}

TEST_F(MessageBoxTest, RefusedUnscriptedBoxGivesTheDefaultButton)
{
    // Refused boxes return at once: the message box gives its default button (DefaultButton3 is
    // Cancel), and the input box gives its initial text.
    DialogScript::setRefuseUnscripted(true);
    EXPECT_EQ(MsgBox("?", msg::YesNoCancel + msg::DefaultButton3, "Т"), msg::Cancel);
    EXPECT_EQ(InputBox("?", "Т", "как есть"), std::optional<QString>("как есть"));
    ASSERT_EQ(DialogScript::calls().size(), 2);
    EXPECT_FALSE(DialogScript::calls().at(0).scripted);
}

// While the session ends nobody answers, the script included: a box gives what the program's box
// gives then, and the script's answers wait for the boxes after it.
TEST_F(MessageBoxTest, ScriptedBoxesAtTheSessionEndGiveTheirSessionEndResults)
{
    DialogScript::answer(msg::Yes);
    DialogScript::answerInput(QString("ответ"));
    // While modals are being closed, each box gives its session-end result and leaves the queued
    // Yes and "ответ" unused. That result is the AtSessionEnd value if one is named, otherwise the
    // close-box result; an input box gives nullopt.
    CloseOpenModals();
    EXPECT_TRUE(BoxesGiveSessionEndResults());
    EXPECT_EQ(MsgBox("Удалить?", msg::YesNo | msg::AtSessionEnd(msg::No), "Т"), msg::No);
    EXPECT_EQ(MsgBox("Сохранить?", msg::YesNoCancel | msg::AtSessionEnd(msg::Yes), "Т"), msg::Yes);
    EXPECT_EQ(MsgBox("Сжать?", msg::YesNoCancel, "Т"), msg::Cancel); // none named: as its close box
    EXPECT_EQ(InputBox("Имя:", "Т", "предложено"), std::nullopt);
    StopClosingModals();
    ASSERT_EQ(DialogScript::calls().size(), 4);
    EXPECT_FALSE(DialogScript::calls().at(0).scripted);
    EXPECT_EQ(DialogScript::calls().at(0).sessionEndResult, msg::No);

    // Once closing stops, the waiting answers are used in order, so the same box now returns the
    // scripted Yes.
    EXPECT_EQ(MsgBox("Удалить?", msg::YesNo | msg::AtSessionEnd(msg::No), "Т"), msg::Yes);
    EXPECT_EQ(InputBox("Имя:", "Т", "предложено"), std::optional<QString>("ответ"));

    // A display that is gone is forgotten with the script.
    OpenNoMoreBoxes();
    EXPECT_TRUE(BoxesGiveSessionEndResults());
    // reset also clears the session-end mode that OpenNoMoreBoxes set.
    DialogScript::reset();
    EXPECT_FALSE(BoxesGiveSessionEndResults());
}

TEST_F(MessageBoxTest, InputBoxTellsCancelFromAnEmptyAnswer)
{
    // Like runBox, but for the QInputDialog that InputBox shows.
    const auto run = [](const std::function<void(QInputDialog*)>& act) {
        QTimer poll;
        poll.setInterval(10);
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!d || acted || !d->isVisible())
                return;
            acted = true;
            act(d);
        });
        poll.start();
        // The prompt holds markup on purpose, to show that it is displayed as plain text.
        return InputBox("<i>Имя</i>:", "", "предложено", QPoint(1500, 3000));
    };
    QString labelText;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QPoint pos;
    QString title;
    const auto accepted = run([&](QInputDialog* d) {
        const QLabel* label = d->findChild<QLabel*>();
        labelText = label->text();
        format = label->textFormat();
        for (const QPushButton* b : d->findChildren<QPushButton*>())
            buttons << b->text();
        pos = d->frameGeometry().topLeft();
        title = d->windowTitle();
        // Clearing the field and accepting gives an empty string, not nullopt, so callers can tell
        // OK with no text from Cancel.
        d->findChild<QLineEdit*>()->clear();
        d->accept();
    });
    EXPECT_EQ(accepted, std::optional<QString>(""));
    EXPECT_EQ(labelText, "<i>Имя</i>:");
    EXPECT_EQ(format, Qt::PlainText);
    // Both lists are sorted, so the check ignores the order in which the buttons are found.
    std::sort(buttons.begin(), buttons.end());
    QStringList expectedButtons{"ОК", "Отмена"};
    std::sort(expectedButtons.begin(), expectedButtons.end());
    EXPECT_EQ(buttons, expectedButtons);
    // The twip position 1500, 3000 puts the frame at 100, 200, which is 15 twips per pixel on both
    // axes.
    EXPECT_EQ(pos, QPoint(100, 200));
    EXPECT_EQ(title, "Quorvel");

    EXPECT_EQ(run([](QInputDialog* d) { d->reject(); }), std::nullopt);
    EXPECT_EQ(run([](QInputDialog* d) { d->accept(); }), std::optional<QString>("предложено"));
}

TEST_F(MessageBoxTest, InputBoxHasTheMessageBoxFrameAndWrapsItsPrompt)
{
    struct Shown
    {
        QSize size, minimum, maximum;
        Qt::WindowFlags flags;
        int windowType = 0;
        bool sizedBeforeShow = false;
        int promptLines = 0;
    };
    // Records the dialog's size, limits, flags, window type and the prompt's line count on the
    // first tick that finds it visible, then rejects it. The valid size is the guard that keeps it
    // to one record.
    const auto show = [](const QString& prompt, std::optional<QPoint> place) {
        Shown shown;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || shown.size.isValid())
                return;
            shown.size = d->size();
            shown.minimum = d->minimumSize();
            shown.maximum = d->maximumSize();
            shown.flags = d->windowFlags();
            // A property read from the native window, compared below with kToolbarWindowType.
            shown.windowType = d->windowHandle()->property("_q_xcb_wm_window_type").toInt();
            shown.sizedBeforeShow = d->testAttribute(Qt::WA_Resized);
            const QLabel* label = d->findChild<QLabel*>();
            // The line count is the label's height divided by its line spacing, in integer
            // division.
            shown.promptLines = label->height() / label->fontMetrics().lineSpacing();
            d->reject();
        });
        poll.start();
        InputBox(prompt, "Пользовательское название БД", "", place);
        return shown;
    };
    const QString longPrompt =
        QString("Пожалуйста, введите новое пользовательское название БД,- будет отражено в заголовке программы. ")
            .repeated(3);
    const Shown shortBox = show("Имя:", QPoint(1500, 3000));
    const Shown longBox = show(longPrompt, std::nullopt);
    for (const Shown& s : {shortBox, longBox}) {
        EXPECT_EQ(s.minimum, s.maximum) << "a fixed size";
        EXPECT_EQ(s.size, s.minimum);
        EXPECT_FALSE(s.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(s.flags & Qt::WindowCloseButtonHint);
        EXPECT_EQ(s.windowType, kToolbarWindowType) << "announced as the message boxes are, for openbox";
        // A box that Qt sizes itself at its first show does so after making its native window, and
        // is then placed by its client area: a title bar above the place asked for.
        EXPECT_TRUE(s.sizedBeforeShow);
    }
    // The long prompt, repeated three times, wraps to at least six lines at the same width. The
    // extra height equals the extra lines times the label font's line spacing.
    EXPECT_EQ(longBox.size.width(), shortBox.size.width()) << "the prompt wraps at a fixed width";
    EXPECT_GE(longBox.promptLines, 6);
    EXPECT_EQ(longBox.size.height() - shortBox.size.height(),
              (longBox.promptLines - shortBox.promptLines) * QFontMetrics(QApplication::font("QLabel")).lineSpacing())
        << "as tall as its lines";
}

// The store's enums map onto the box's: RetryCancel, Exclamation and the second default become
// index 1. The scripted Retry comes back as MsgResult::Retry, and the recorded title is the second
// argument of message().
TEST_F(MessageBoxTest, StoreMessagesMapsTheStoresStyleAndResults)
{
    using namespace qvl::store;
    DialogScript::answer(msg::Retry);
    DialogScript::answerInput(QString("x"));
    StoreMessages messages;
    EXPECT_EQ(messages.message("Ошибка", "Ошибка при подключении..", MsgIcon::Exclamation, MsgButtons::RetryCancel,
                               MsgDefault::Second),
              MsgResult::Retry);
    EXPECT_EQ(messages.inputBox("?", "T", "", std::nullopt), std::optional<QString>("x"));
    const DialogCall& call = DialogScript::calls().at(0);
    EXPECT_EQ(call.icon, msg::Exclamation);
    EXPECT_EQ(call.buttonSet, msg::RetryCancel);
    EXPECT_EQ(call.defaultIndex, 1);
    EXPECT_EQ(call.title, "Ошибка при подключении..");
}

} // namespace
