#pragma once

#include <QTest>

#include <gtest/gtest.h>

// Waits that fail. QtTest's QTRY_* macros return from a GoogleTest test on time-out without failing
// it, and every check after them is skipped; these run events until the condition holds and, when
// the time runs out, fail the test and end it. Default time as QTRY_*: 5 s.

// Until the condition holds.
#define QVL_WAIT_UNTIL(condition, ...)                                                                                 \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(condition); }, ::qvl::test::waitMs(__VA_ARGS__)))          \
        << "waited " << ::qvl::test::waitMs(__VA_ARGS__) << " ms for: " #condition

// Until actual == expected; on time-out the failure shows both values.
#define QVL_WAIT_EQ(actual, expected, ...)                                                                             \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, ::qvl::test::waitMs(__VA_ARGS__));     \
        ASSERT_EQ(actual, expected) << "after waiting " << ::qvl::test::waitMs(__VA_ARGS__) << " ms";                  \
    } while (false)

namespace qvl::test {
constexpr int waitMs(int ms = 5000)
{
    return ms;
}
} // namespace qvl::test
