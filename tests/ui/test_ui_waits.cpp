// The suite's own means: waits that fail when they run out, and putting back the input state a
// test's keys and clicks leave in Qt.
#include "support/state_guard.h"
#include "support/wait.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(Waits, AWaitThatRunsOutFailsTheTestAndEndsIt)
{
    EXPECT_FATAL_FAILURE(QVL_WAIT_UNTIL(false, 20), "waited 20 ms for: false");
    EXPECT_FATAL_FAILURE(QVL_WAIT_EQ(1 + 1, 3, 20), "after waiting 20 ms");
    // A check after the wait does not run.
    EXPECT_FATAL_FAILURE(
        {
            QVL_WAIT_UNTIL(false, 20);
            ADD_FAILURE() << "ran on";
        },
        "waited");
}

TEST(Waits, AWaitRunsEventsUntilTheConditionHolds)
{
    int fired = 0;
    QTimer::singleShot(50, [&] { ++fired; });
    QVL_WAIT_UNTIL(fired > 0, 2000);
    QTimer::singleShot(50, [&] { ++fired; });
    QVL_WAIT_EQ(fired, 2, 2000);
}

TEST(HeldInput, AChordAndADoubleClickAreReleased)
{
    QLineEdit box;
    // QTest reports a modifier's own release with the modifier held, and a double click without
    // its release: Qt then still answers Ctrl and the left button.
    QTest::mouseDClick(&box, Qt::LeftButton);
    QTest::keyClick(&box, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::ControlModifier);
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::LeftButton);
    qvl::test::ReleaseHeldInput();
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
}

} // namespace
