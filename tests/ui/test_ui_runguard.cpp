#include "ui/runguard.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace qvl::ui;

TEST(RunGuard, AnEndRequestedDuringARunStopsItOnceAndClosesFromTheEventLoopAfterIt)
{
    int quits = 0;
    RequestQuit([&] { ++quits; });
    EXPECT_EQ(quits, 1); // no run: at once

    int stops = 0;
    {
        RunGuard guard([&] { ++stops; });
        EXPECT_FALSE(QuitRequestedDuringRun());
        RequestQuit([&] { quits += 10; });
        RequestQuit([&] { quits += 100; }); // a second request changes nothing
        EXPECT_EQ(stops, 1);
        EXPECT_TRUE(QuitRequestedDuringRun());
        QCoreApplication::processEvents();
        EXPECT_EQ(quits, 1); // not while the run goes on
    }
    EXPECT_FALSE(QuitRequestedDuringRun());
    EXPECT_EQ(quits, 1);
    QTest::qWait(20);
    EXPECT_EQ(quits, 11);
}

} // namespace
