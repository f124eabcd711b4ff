/*
 * Tests the tracker that turns Qt key events into numeric key codes and keeps the set of keys held
 * down. VirtualKeyOf maps a single event, the filter installed by UiTest::SetUp records presses
 * and releases, and IsKeyDown asks about a code given as a number or as decimal digits. The
 * fixture shows a QLineEdit and waits until it is active, so QTest key events reach it. The tests
 * cover keypad against main-keyboard keys, autorepeat, layout changes between press and release,
 * shortcut overrides, and the application or window losing the keyboard.
 */
#include "test_ui_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

using namespace qvl::ui;
using namespace qvl::ui::testing;

namespace {

// The same Qt key gives different codes with and without KeypadModifier, for example 5 gives 101
// on the keypad and 53 on the main keyboard. Letters map by key position, and an unknown key gives
// 0.
TEST(VirtualKeys, MapOfTheKeysTheHandlersTest)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    } cases[] = {
        {Qt::Key_Return, {}, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_F, Qt::ControlModifier, 70},
        {Qt::Key_A, {}, 65},
        {Qt::Key_Z, {}, 90},
        {Qt::Key_Insert, {}, 45},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_F5, {}, 116},
        {Qt::Key_F12, {}, 123},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Plus, {}, 187}, // the main keyboard's "+" is not keypad +
        {Qt::Key_Minus, {}, 189},
        {Qt::Key_Control, Qt::ControlModifier, 17},
        {Qt::Key_Shift, Qt::ShiftModifier, 16},
        {0x0410, {}, 70}, // Cyrillic А sits on the F key
        {0x0439, {}, 81}, // й on Q
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_5, {}, 53},
        {Qt::Key_unknown, {}, 0},
    };
    for (const auto& c : cases) {
        // The event is only built and mapped, never sent, so the held-key set stays as it was.
        const QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(VirtualKeyOf(&e), c.code) << std::hex << c.key;
    }
}

// Key events from QTest need a target widget, and the activation tests need a window that is
// active at the start.
class KeyStateTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        edit = std::make_unique<QLineEdit>();
        edit->show();
        // The ASSERT in SetUp ends the test at once if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(edit.get()));
    }
    void TearDown() override
    {
        // The line edit goes before the base teardown runs, so its window is already gone when
        // held input is released and the key state is cleared.
        edit.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<QLineEdit> edit;
};

// The widget's own filter sees the Escape press with 27 already marked down, so a handler can
// query the key it is handling.
TEST_F(KeyStateTest, PressMarksDownReleaseMarksUpAndTheHandlerSeesItsOwnKey)
{
    bool downInHandler = false;
    struct Probe : QObject
    {
        bool* seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                *seen = IsKeyDown(27);
            // Returning false lets the event go on to the line edit.
            return false;
        }
    } probe;
    probe.seen = &downInHandler;
    edit->installEventFilter(&probe);

    QTest::keyPress(edit.get(), Qt::Key_Escape);
    EXPECT_TRUE(downInHandler);
    EXPECT_TRUE(IsKeyDown(27));
    // The string form accepts decimal digits only, so "x27" is not read as 27.
    EXPECT_TRUE(IsKeyDown(QString("27")));
    EXPECT_FALSE(IsKeyDown(QString("x27")));
    QTest::keyRelease(edit.get(), Qt::Key_Escape);
    EXPECT_FALSE(IsKeyDown(27));
    edit->removeEventFilter(&probe);
}

// The main keyboard's "+" marks 187, as the mapping table gives, and not the keypad's 107.
TEST_F(KeyStateTest, KeypadPlusIsNotTheMainKeyboardsPlus)
{
    QTest::keyPress(edit.get(), Qt::Key_Plus);
    EXPECT_FALSE(IsKeyDown(107));
    QTest::keyRelease(edit.get(), Qt::Key_Plus);
    QTest::keyPress(edit.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(IsKeyDown(107));
    QTest::keyRelease(edit.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FALSE(IsKeyDown(107));
}

TEST_F(KeyStateTest, AutoRepeatReleaseKeepsTheKeyDown)
{
    QTest::keyPress(edit.get(), Qt::Key_F5);
    // The last argument marks the event as autorepeat, and such a release must leave the key held.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(edit.get(), &repeatRelease);
    EXPECT_TRUE(IsKeyDown(116));
    QTest::keyRelease(edit.get(), Qt::Key_F5);
    EXPECT_FALSE(IsKeyDown(116));
}

TEST_F(KeyStateTest, AReleaseMatchesItsPressByTheKeyNotBySymbol)
{
    // The layout switched while the keys were held: the releases report other symbols (the "."
    // key is "Ю", the "Q" key "Й" in the Russian layout), and another key sharing no scan code
    // stays down.
    const auto send = [this](QEvent::Type type, int key, quint32 scan, const QString& text) {
        // The native scan code is set per key while the native virtual key and modifiers are 0, so
        // only the scan code can pair a release with its press.
        QKeyEvent e(type, key, Qt::NoModifier, scan, 0, 0, text);
        QCoreApplication::sendEvent(edit.get(), &e);
    };
    send(QEvent::KeyPress, Qt::Key_Period, 60, QStringLiteral("."));
    send(QEvent::KeyPress, Qt::Key_W, 25, QStringLiteral("w"));
    EXPECT_TRUE(IsKeyDown(190));
    send(QEvent::KeyRelease, 0x42E, 60, QStringLiteral("ю"));
    // The release carries the "." key's scan code 60 under another Qt key and clears 190. W (87),
    // with scan code 25, stays down.
    EXPECT_FALSE(IsKeyDown(190));
    EXPECT_TRUE(IsKeyDown(87));
    send(QEvent::KeyRelease, 0x426, 25, QStringLiteral("ц"));
    EXPECT_FALSE(IsKeyDown(87));
}

TEST_F(KeyStateTest, ShortcutOverrideCountsAsAPress)
{
    // A menu shortcut brings ShortcutOverride and KeyRelease, never KeyPress.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_N, Qt::ControlModifier);
    // Only a ShortcutOverride is sent for Ctrl+N, and it alone marks N (78) down.
    QCoreApplication::sendEvent(edit.get(), &override);
    EXPECT_TRUE(IsKeyDown(78));
}

TEST_F(KeyStateTest, LosingTheActivationForgetsEveryKey)
{
    QTest::keyPress(edit.get(), Qt::Key_F);
    ASSERT_TRUE(IsKeyDown(70));
    // An application-wide deactivation sent to qApp clears every held key, F (70) included.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(IsKeyDown(70));
}

TEST_F(KeyStateTest, TheKeyboardMovingToAnotherWindowForgetsEveryKey)
{
    // The press closed or left its window, so its release went astray; the program itself stays
    // active throughout.
    QTest::keyPress(edit.get(), Qt::Key_Escape);
    ASSERT_TRUE(IsKeyDown(27));
    QLineEdit next;
    next.show();
    next.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&next));
    // Activating the second window cleared Escape, though no release was ever sent.
    EXPECT_FALSE(IsKeyDown(27));
    // Keys pressed in the new window count as before.
    QTest::keyPress(&next, Qt::Key_F5);
    EXPECT_TRUE(IsKeyDown(116));
    next.hide();
    edit->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(edit.get()));
    // Going back to the first window clears F5 in turn, so every change of the active window
    // resets the set.
    EXPECT_FALSE(IsKeyDown(116));
}

// During the Ctrl+F press, Ctrl (17) and F read down while Shift (16) reads up.
TEST_F(KeyStateTest, CtrlComesFromTheKeyboardModifiers)
{
    bool ctrlInHandler = false;
    struct Probe : QObject
    {
        bool* seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F)
                *seen = IsKeyDown(17) && IsKeyDown(70) && !IsKeyDown(16);
            return false;
        }
    } probe;
    probe.seen = &ctrlInHandler;
    edit->installEventFilter(&probe);
    QTest::keyClick(edit.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(ctrlInHandler);
    edit->removeEventFilter(&probe);
}

} // namespace
