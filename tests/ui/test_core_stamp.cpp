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
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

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
    EXPECT_EQ(FormatDateTimeStamp(kMoment.toUTC(), false), "05.03.2013_09:07:02"); // shown in local time
}

TEST(DateTimeStamp, NowComesFromTheClock)
{
    ManualClock clock;
    clock.setNow(kMoment);
    const ScopedClock scope(clock);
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
    EXPECT_EQ(FormatDateTimeStamp(shortText, false), "05.03.2013_09:07:00") << shortText.toStdString();
    const QString longText = russian.toString(kMoment, QLocale::LongFormat);
    EXPECT_EQ(FormatDateTimeStamp(longText, true), "2013.03.05_09:07:02") << longText.toStdString();
    EXPECT_EQ(FormatDateTimeStamp(QStringLiteral("вчера"), false), "");
}

TEST(ElapsedSeconds, FixedDecimalsInTheLocale)
{
    const struct
    {
        QLocale locale;
        qint64 start, end;
        int decimals;
        const char* expected;
    } cases[] = {
        {QLocale::c(), 1000, 1250, 4, "0.2500"},
        {QLocale(QLocale::Russian), 1000, 1250, 4, "0,2500"},
        {QLocale(QLocale::Russian), 1000, 1235568, 3, "1234,568"}, // no grouping
        {QLocale(QLocale::English), 1000, 1235568, 1, "1234.6"},
        {QLocale::c(), 1250, 1000, 2, "-0.25"},
        {QLocale::c(), 1000, 3000, 0, "2"},
        {QLocale::c(), 1000, 3000, -1, "2"},
    };
    for (const auto& c : cases) {
        const LocaleScope scope(c.locale);
        qint64 end = c.end;
        EXPECT_EQ(FormatElapsedSeconds(c.start, end, c.decimals), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(end, c.end);
    }
}

TEST(ElapsedSeconds, EndZeroMeasuresUpToNow)
{
    const LocaleScope c(QLocale::c());
    ManualClock clock;
    clock.setTickMs(qint64(3) << 32); // beyond the 32-bit tick count
    const ScopedClock scope(clock);

    const qint64 start = clock.tickMs() - 750;
    qint64 end = 0;
    EXPECT_EQ(FormatElapsedSeconds(start, end, 4), "0.7500");
    EXPECT_EQ(end, clock.tickMs());

    qint64 untouched = 0;
    EXPECT_EQ(FormatElapsedSeconds(0, untouched, 1), "0.0");
    EXPECT_EQ(untouched, 0);
}
