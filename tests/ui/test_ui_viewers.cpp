/*
 * Exercises the text viewers Frm2 and Frm2a and the popup Frm0_PopUp through the UiTest fixture.
 * Each test opens windows with openViewer or openMain, drives them with QTest key clicks or
 * directly sent events, and reads back geometry, palette, font, focus and registration.
 * SetMainWindowHooks, SetModifierQuery and SetExecuteSelectedTextHook replace what the windows ask
 * of the rest of the program. Any test that sets one of these hooks puts the default back, so
 * later tests see the normal behaviour. Windows are shown and waited for as active before keys are
 * sent, so focus and activation checks see the state the windows reach once mapped.
 */
#include "test_ui_fixture.h"

#include "store/windows/storeui.h"
#include "support/wait.h"
#include "ui/noteedit.h"
#include "ui/twips.h"
#include "ui/viewers.h"

#include <QAccessible>
#include <QPointer>
#include <QScreen>

using namespace qvl::ui;
using namespace qvl::ui::testing;

namespace {

class ViewerTest : public UiTest
{
protected:
    // The F5 test installs a hook that captures a local list by reference. Clearing it here,
    // before the base teardown, stops a test that ended early from leaving that hook behind for
    // the next one.
    void TearDown() override
    {
        SetExecuteSelectedTextHook({});
        UiTest::TearDown();
    }

    // Follows the load order the windows expect: load() first, then the text, then show. EXPECT
    // rather than ASSERT lets a window that never becomes active fail the test without stopping
    // it, and the caller still gets the pointer.
    template <class T> T* openViewer(const QString& caption, const QString& text)
    {
        auto* v = new T;
        v->setWindowTitle(caption);
        v->load();
        v->textBox()->setPlainText(text);
        v->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        return v;
    }

    // Loads Frm1 as the main window at a fixed 500 x 400 place, so the placement checks have a
    // known frame corner to compare with.
    TestForm* openMain()
    {
        TestForm* main = loadForm("Frm1");
        main->setGeometry(60, 45, 500, 400);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        return main;
    }
};

// Both viewers and the popup must report the Window role and their caption as the accessible name.
// The popup is only loaded, not shown, so its check does not depend on mapping.
TEST_F(ViewerTest, EveryWindowIsAWindowToTheAccessibilityBus)
{
    Frm2* report = openViewer<Frm2>("Отчёт", "текст");
    Frm2a* help = openViewer<Frm2a>("Справка", "текст");
    auto* popup = new Frm0_PopUp;
    popup->load();
    for (QWidget* w : std::initializer_list<QWidget*>{report, help, popup}) {
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->role(), QAccessible::Window) << w->objectName().toStdString();
        EXPECT_EQ(a11y->text(QAccessible::Name), w->windowTitle());
    }
    // The controls inside keep their own roles.
    QAccessibleInterface* t1 = QAccessible::queryAccessibleInterface(report->textBox());
    ASSERT_NE(t1, nullptr);
    // Only the top-level widget counts as a window; T1 must keep a control role.
    EXPECT_NE(t1->role(), QAccessible::Window);
    popup->close();
}

// Reads the design values straight after construction, before load(), so nothing here comes from
// the main window's hooks. Frm2 does not wrap and always shows a horizontal scroll bar; Frm2a
// wraps at the widget width and never shows one.
TEST_F(ViewerTest, DesignValuesOfBothViewers)
{
    auto* report = new Frm2;
    auto* help = new Frm2a;
    EXPECT_EQ(report->objectName(), "Frm2");
    EXPECT_EQ(report->windowTitle(), "Information (vertical + horizontal scrollbars)");
    EXPECT_EQ(report->size(), QSize(715, 420));
    EXPECT_EQ(report->textBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(report->textBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(help->objectName(), "Frm2a");
    EXPECT_EQ(help->windowTitle(), "Information (vertical scrollbar)");
    EXPECT_EQ(help->size(), QSize(625, 400));
    EXPECT_EQ(help->textBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(help->textBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (TextViewerForm* v : {static_cast<TextViewerForm*>(report), static_cast<TextViewerForm*>(help)}) {
        EXPECT_EQ(v->textBox()->objectName(), "T1");
        // 9.75 pt is also the size the font-step checks count from.
        EXPECT_EQ(v->textBox()->font().pointSizeF(), 9.75);
        EXPECT_EQ(v->textBox()->font().family(), "MS Sans Serif");
        EXPECT_FALSE(v->windowIcon().isNull());
    }
    delete report;
    delete help;
}

TEST_F(ViewerTest, LoadTakesTheMainBackColourMarginsPlacementAndFocus)
{
    const QColor back(0xC0, 0xE0, 0xF0);
    // The second hook supplies the colour that load() copies into the viewer's window palette.
    SetMainWindowHooks({{}, [&] { return back; }});
    TestForm* main = openMain();
    Frm2a* first = openViewer<Frm2a>("Справка", "раз");
    EXPECT_EQ(first->palette().color(QPalette::Window), back);
    // The same 3 px inner margin that the resize check expects around T1.
    EXPECT_EQ(first->textBox()->leftTextMargin(), 3);
    EXPECT_EQ(first->textBox()->rightTextMargin(), 3);
    EXPECT_TRUE(first->textBox()->hasFocus());
    // The first viewer takes the main window's outer corner, frame included, not its client
    // corner.
    EXPECT_EQ(first->frameGeometry().topLeft(), main->frameGeometry().topLeft());

    // Two help topics in a row: two windows, the second at the first one's corner.
    first->move(first->pos() + QPoint(30, 20));
    // A move is applied asynchronously, so the test waits for the frame to report the new corner
    // before opening the second topic. Otherwise the second window would be placed at the old
    // corner.
    QVL_WAIT_EQ(first->frameGeometry().topLeft(), main->frameGeometry().topLeft() + QPoint(30, 20));
    Frm2a* second = openViewer<Frm2a>("Справка 2", "два");
    // Each load makes a new window; a second help topic does not reuse the first.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->frameGeometry().topLeft(), first->frameGeometry().topLeft());
}

// Esc unregisters the window at once and hands activation to the window opened just before it:
// help goes back to the report, then the report to the main window.
TEST_F(ViewerTest, EscClosesAndTheWindowOpenedBeforeIsActive)
{
    TestForm* main = openMain();
    Frm2* report = openViewer<Frm2>("Информация о БД", "отчёт");
    Frm2a* help = openViewer<Frm2a>("Справка", "текст");
    QPointer<Frm2a> helpRef(help);

    QTest::keyClick(help->textBox(), Qt::Key_Escape);
    EXPECT_FALSE(IsFormRegistered(help));
    // Activation arrives through events, hence a wait rather than a direct check.
    QVL_WAIT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(report));
    flushDeletes();
    // The QPointer turns null only once the object is deleted, which happens when pending
    // deletions are flushed, not inside the key handler.
    EXPECT_TRUE(helpRef.isNull());

    // Esc on the window itself, T1 not focused.
    report->setFocus();
    // The same key is sent to the form itself rather than to T1, so Esc must also be handled at
    // the window level.
    QTest::keyClick(report, Qt::Key_Escape);
    EXPECT_FALSE(IsFormRegistered(report));
    QVL_WAIT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(main));
}

// Ctrl with the keypad + or - steps the font through fixed sizes. The selection, the margins and
// the text must stay as they were.
TEST_F(ViewerTest, CtrlKeypadPlusAndMinusStepTheFontKeepingSelectionAndMargins)
{
    Frm2a* help = openViewer<Frm2a>("Справка", "первая\r\nвторая строка");
    NoteEdit* t1 = help->textBox();
    SelectRange(t1, 8, 6);
    const QString selected = GetSelText(t1);
    const Qt::KeyboardModifiers ctrlPad = Qt::ControlModifier | Qt::KeypadModifier;

    QList<double> sizes;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(t1, Qt::Key_Plus, ctrlPad);
        sizes << t1->font().pointSizeF();
    }
    // From 9.75 the steps go 12, 13.5, 18 and 24. The fifth press finds no larger size and leaves
    // 24.
    EXPECT_EQ(sizes, (QList<double>{12, 13.5, 18, 24, 24}));
    EXPECT_EQ(GetSelText(t1), selected);
    EXPECT_EQ(t1->leftTextMargin(), 3);
    EXPECT_EQ(t1->rightTextMargin(), 3);
    EXPECT_EQ(CanonicalText(t1), "первая\r\nвторая строка") << "no '+' typed into the text";

    QFont f = t1->font();
    // Starting again from 9.75, one step down gives 8.25, the smallest size, so the second press
    // changes nothing.
    f.setPointSizeF(9.75);
    t1->setFont(f);
    QTest::keyClick(t1, Qt::Key_Minus, ctrlPad);
    EXPECT_EQ(t1->font().pointSizeF(), 8.25);
    QTest::keyClick(t1, Qt::Key_Minus, ctrlPad);
    EXPECT_EQ(t1->font().pointSizeF(), 8.25);

    // The main keyboard's "+" and "-" do not count.
    QTest::keyClick(t1, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(t1->font().pointSizeF(), 8.25);
    // Keypad + without Ctrl is no font step either.
    t1->setReadOnly(true);
    QTest::keyClick(t1, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(t1->font().pointSizeF(), 8.25);
}

TEST_F(ViewerTest, QuickCtrlKeypadChordCountsByTheModifiersItsKeyEventCarries)
{
    // Handled after Ctrl is up again, as in a program busy for a moment: only the event shows Ctrl.
    Frm2* report = openViewer<Frm2>("Отчёт", "текст");
    NoteEdit* t1 = report->textBox();
    const double before = t1->font().pointSizeF();
    // With the modifier query answering no modifiers, the size can change only if the handler
    // reads Ctrl from the key event itself.
    SetModifierQuery([] { return Qt::NoModifier; });
    // Plus from 9.75 lands on 12 and minus brings it back to 9.75, so the pair also checks the
    // step down.
    for (const auto& [key, expected] : {std::pair{Qt::Key_Plus, 12.0}, std::pair{Qt::Key_Minus, 9.75}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier | Qt::KeypadModifier);
        QCoreApplication::sendEvent(t1, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier | Qt::KeypadModifier);
        QCoreApplication::sendEvent(t1, &release);
        EXPECT_EQ(t1->font().pointSizeF(), expected) << key;
    }
    SetModifierQuery({});
    // Checked after the loop because the loop's expected values assume a starting size of 9.75.
    EXPECT_EQ(before, 9.75);
    EXPECT_EQ(CanonicalText(t1), "текст");
}

// The hook records the selection instead of running it. F5 in the report viewer and Ctrl+F5 in the
// help viewer must both leave the list empty; plain F5 in help passes the selected text once.
TEST_F(ViewerTest, F5RunsTheSelectionOnlyInTheHelpWindowAndNotWithCtrl)
{
    QList<QString> ran;
    SetExecuteSelectedTextHook([&](QWidget* box) { ran << GetSelText(box); });
    Frm2* report = openViewer<Frm2>("Отчёт", "notepad");
    SelectAllText(report->textBox());
    QTest::keyClick(report->textBox(), Qt::Key_F5);
    EXPECT_TRUE(ran.isEmpty());

    Frm2a* help = openViewer<Frm2a>("Справка", "xdg-open .");
    SelectAllText(help->textBox());
    QTest::keyClick(help->textBox(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(ran.isEmpty());
    QTest::keyClick(help->textBox(), Qt::Key_F5);
    EXPECT_EQ(ran, (QList<QString>{"xdg-open ."}));

    SetExecuteSelectedTextHook({});
    // With no hook, F5 runs the default, and the window must still be registered afterwards.
    QTest::keyClick(help->textBox(), Qt::Key_F5); // the default does nothing
    EXPECT_TRUE(IsFormRegistered(help));
}

TEST_F(ViewerTest, ResizeKeepsT1FiftyTwipsFromEveryEdge)
{
    Frm2* report = openViewer<Frm2>("Отчёт", "");
    // The design size, one smaller and one larger, so both shrinking and growing must relayout T1.
    for (QSize size : {QSize(715, 420), QSize(300, 200), QSize(1000, 700)}) {
        report->resize(size);
        QVL_WAIT_EQ(report->size(), size);
        const QRect t1 = report->textBox()->geometry();
        EXPECT_NEAR(t1.left(), 3, 1);
        EXPECT_NEAR(t1.top(), 3, 1);
        // QRect::right() is left + width - 1, so the right gap is width - right - 1, and the
        // bottom works the same way. The one-pixel tolerance allows for rounding the 3.33 px that
        // 50 twips make.
        EXPECT_NEAR(report->width() - t1.right() - 1, 3, 1);
        EXPECT_NEAR(report->height() - t1.bottom() - 1, 3, 1);
    }
}

TEST_F(ViewerTest, UnloadEmptiesT1)
{
    Frm2* report = openViewer<Frm2>("Отчёт", "секрет");
    NoteEdit* t1 = report->textBox();
    report->close();
    // T1 is read straight after close(); unloading the window must already have cleared its text.
    EXPECT_EQ(CanonicalText(t1), "");
}

TEST_F(ViewerTest, PopUpIsAFixedToolWindowCentredOnTheScreen)
{
    TestForm* main = openMain();
    auto* popup = new Frm0_PopUp;
    EXPECT_EQ(popup->objectName(), "Frm0_PopUp");
    EXPECT_EQ(popup->windowTitle(), " Внимание!");
    EXPECT_EQ(popup->size(), QSize(350, 77));
    // Equal minimum and maximum sizes make the popup a fixed-size window.
    EXPECT_EQ(popup->minimumSize(), popup->maximumSize());
    EXPECT_EQ(popup->windowType(), Qt::Tool);
    EXPECT_FALSE(popup->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(popup->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(popup->textBox()->objectName(), "P1");
    EXPECT_EQ(popup->textBox()->geometry(), QRect(2, 2, 343, 71));
    EXPECT_EQ(popup->textBox()->palette().color(QPalette::Base), popup->palette().color(QPalette::Button));

    qvl::store::StoreProgressPopup progress;
    // find() reports the loaded popup's tag: nothing before load(), the tag after it, and nothing
    // again after close().
    EXPECT_EQ(progress.find(), std::nullopt) << "not loaded yet";
    popup->setTag("Подключение");
    popup->load();
    EXPECT_EQ(popup->textBox()->leftTextMargin(), 2);
    EXPECT_EQ(progress.find(), std::optional<QString>("Подключение"));
    // load() alone leaves the popup hidden; showAndRepaint() is what shows it.
    EXPECT_FALSE(popup->isVisible());

    progress.showAndRepaint();
    ASSERT_TRUE(popup->isVisible());
    const QRect screen = popup->screen()->geometry();
    // Centred on the whole screen's geometry within 2 px, and so not at the main window's corner
    // the way viewers are placed.
    EXPECT_NEAR(popup->frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(popup->frameGeometry().center().y(), screen.center().y(), 2);
    EXPECT_NE(popup->frameGeometry().topLeft(), main->frameGeometry().topLeft()) << "not placed over a window";

    // setCaption passes the caption through unchanged, brackets, leading zeros and percent sign
    // included.
    progress.setCaption("Подключение [поиск: 007%]");
    EXPECT_EQ(popup->windowTitle(), "Подключение [поиск: 007%]");

    // Closing it leaves the focus alone.
    popup->textBox()->setPlainText("текст");
    FocusForm(popup);
    QVL_WAIT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(popup));
    NoteEdit* p1 = popup->textBox();
    // Closing clears P1 and the tag. Unlike a viewer, it hands no activation back: after a short
    // wait the main window must still not be active.
    popup->close();
    EXPECT_EQ(CanonicalText(p1), "");
    EXPECT_EQ(progress.find(), std::nullopt);
    QTest::qWait(20);
    EXPECT_NE(QApplication::activeWindow(), static_cast<QWidget*>(main));
}

// The ticked hook alone is not enough. A popup loaded while no Frm1 is loaded stays normal, but
// one loaded after the main window becomes topmost, possibly later, hence the wait.
TEST_F(ViewerTest, PopUpTopmostOnlyWithTheMainWindowLoadedAndTicked)
{
    SetMainWindowHooks({[] { return true; }, {}});
    auto* popup = new Frm0_PopUp;
    popup->load();
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup));
    EXPECT_FALSE(IsTopMost(popup)) << "no Frm1 loaded";
    popup->close();

    openMain();
    auto* second = new Frm0_PopUp;
    second->load();
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    QVL_WAIT_UNTIL(IsTopMost(second));
}

} // namespace
