/*
 * Checks FormatDateTimeStamp in three ways: for a given moment, for the current time read through
 * a replaceable clock, and for date text in the user's locale. LocaleScope and ScopedClock change
 * the default locale and the clock only while the test that holds them runs.
 */
#include "platform/sys/clock.h"
#include "ui/core/stamp.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace qvl::ui::core;
using qvl::sys::ManualClock;
using qvl::sys::ScopedClock;

namespace {

// Sets the default locale for one test and puts the previous one back.
class LocaleScope
{
public:
    // previous_ is constructed before this body runs, so it holds the locale that was the default
    // before the new one is set.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// Built in local time; every part except the year is a single digit, so two-digit padding shows in
// each stamp.
const QDateTime kMoment(QDate(2013, 3, 5), QTime(9, 7, 2));

} // namespace

TEST(DateTimeStamp, BothOrdersWithTwoDigitParts)
{
    const LocaleScope arabic(QLocale(QLocale::Arabic, QLocale::Egypt)); // digits must never be localised
    EXPECT_EQ(FormatDateTimeStamp(kMoment, false), "05.03.2013_09:07:02");
    EXPECT_EQ(FormatDateTimeStamp(kMoment, true), "2013.03.05_09:07:02");
    EXPECT_EQ(FormatDateTimeStamp(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0)), false), "31.12.2024_00:00:00");
    EXPECT_EQ(FormatDateTimeStamp(QDateTime(QDate(2024, 1, 1), QTime(23, 59, 59)), true), "2024.01.01_23:59:59");
    EXPECT_EQ(FormatDateTimeStamp(QDateTime(), false), "");
    // Converting to UTC keeps the same instant, and the stamp shows it in local time again.
    EXPECT_EQ(FormatDateTimeStamp(kMoment.toUTC(), false), "05.03.2013_09:07:02"); // shown in local time
}

TEST(DateTimeStamp, NowComesFromTheClock)
{
    ManualClock clock;
    clock.setNow(kMoment);
    const ScopedClock scope(clock);
    // Empty text and the exact text "NOW" read the installed clock. Any other spelling is parsed
    // as a date.
    EXPECT_EQ(FormatDateTimeStamp(QString(), false), "05.03.2013_09:07:02");
    EXPECT_EQ(FormatDateTimeStamp(QStringLiteral("NOW"), true), "2013.03.05_09:07:02");
    EXPECT_EQ(FormatDateTimeStamp(QStringLiteral("now"), true), ""); // read as a date text, which fails
    EXPECT_EQ(FormatDateTimeStamp(QStringLiteral(" NOW"), true), "");
}

TEST(DateTimeStamp, TextInTheUsersLocale)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const LocaleScope ru(russian);
    const QString shortText = russian.toString(kMoment, QLocale::ShortFormat);
    // The short format drops the seconds, so the stamp ends in ":00" although kMoment has 2
    // seconds.
    EXPECT_EQ(FormatDateTimeStamp(shortText, false), "05.03.2013_09:07:00") << shortText.toStdString();
    const QString longText = russian.toString(kMoment, QLocale::LongFormat);
    EXPECT_EQ(FormatDateTimeStamp(longText, true), "2013.03.05_09:07:02") << longText.toStdString();
    EXPECT_EQ(FormatDateTimeStamp(QStringLiteral("вчера"), false), "");
}
