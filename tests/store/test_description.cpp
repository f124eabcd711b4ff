#include "store/description.h"

#include <gtest/gtest.h>

using namespace qvl::store;
using namespace Qt::StringLiterals;

namespace {

// The separator, code 175 of Windows-1251: the split and fit cases below spell it out.
const QString J = u"Ї"_s;

// An entry of the given length that begins with its count.
QString entry(const QString& count, int length)
{
    return (count + u"\t(03.11.2013_14:05:09, pc [h], user [u])"_s).leftJustified(length, u'x', true);
}

TEST(Description, LeadingNumberTakesTheCountAndIgnoresTheRest)
{
    const struct
    {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"12\t(03.11.2013_14:05:09, pc [h], user [u])", 12},
        {u"-", 0},
        {u"", 0},
        {u"abc", 0},
        {u" 1 2x", 12}, // blanks between digits are skipped
        {u"3.5e2", 350},
        {u"\t7", 7},
        {u"1\n2", 12}, // line feeds between digits too
        {u"\n5", 0},   // but not before the number
        {u"-5 notes", -5},
        {u"+3", 3},
        {u".5", 0.5},
        {u"1e", 1}, // an exponent without digits is no exponent
        {u"2E+3x", 2000},
        {u"0x1F", 0},  // no hexadecimal prefixes
        {u"1e999", 0}, // beyond any count: no number
        {u"١٢", 0},    // only the digits 0-9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf16(c.text)), c.value);
    }
}

TEST(Description, NumberTextWritesWholeCountsWithoutDecimals)
{
    EXPECT_EQ(numberText(350), u"350"_s);
    EXPECT_EQ(numberText(-0.0), u"0"_s);
    EXPECT_EQ(numberText(16777217), u"16777217"_s);
    EXPECT_EQ(numberText(4.5), u"4.5"_s);
}

TEST(Description, SplitIsExactAndAlwaysGivesFourParts)
{
    const struct
    {
        QString stored;
        QStringList parts;
    } cases[] = {
        {u"aЇbЇc"_s, {u"a"_s, u"b"_s, u"c"_s, u""_s}},
        {u"aЇb"_s, {u"a"_s, u"b"_s, u""_s, u""_s}},
        {u"ЇЇЇ"_s, {u""_s, u""_s, u""_s, u""_s}},
        // parts beyond the fourth go back into the title
        {u"0Ї0Ї0ЇЇжак"_s, {u"0"_s, u"0"_s, u"0"_s, u"Їжак"_s}},
        {u"1Ї2Ї3ЇаЇбЇ"_s, {u"1"_s, u"2"_s, u"3"_s, u"аЇбЇ"_s}},
        // "ї" differs from the separator only in letter case: no split there
        {u"0Ї0Ї0ЇМої нотатки"_s, {u"0"_s, u"0"_s, u"0"_s, u"Мої нотатки"_s}},
        // no separator: the one text, for the caller to make the title
        {u"Мої нотатки"_s, {u"Мої нотатки"_s}},
        {u""_s, {u""_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(splitDescription(c.stored), c.parts);
    }
}

TEST(Description, FitKeepsARecordWithinTheLimitAsItIs)
{
    QStringList parts{entry(u"1"_s, 80), entry(u"2"_s, 80), entry(u"3"_s, 80), u"Мои заметки"_s};
    const QStringList before = parts;
    const QString s = fitDescription(parts);
    EXPECT_EQ(s.size(), 254);
    EXPECT_EQ(s, before.join(J));
    EXPECT_EQ(parts, before);

    // a padded record is written as four parts
    QStringList two = splitDescription(u"aЇb"_s);
    EXPECT_EQ(fitDescription(two), u"aЇbЇЇ"_s);
}

struct FitCase
{
    const char* what;
    QStringList parts;
    QStringList trimmed; // the parts afterwards
    QString stored;      // "" when it is the trimmed parts joined
};

TEST(Description, FitTrimsTheCountersFromTheDeletedOneAndTheTitleLast)
{
    const QString title20 = u"Заголовок базы 20 зн"_s;
    const QString title50 = QString(50, u'т');
    const QString title300 = QString(300, u'Т');
    const FitCase cases[] = {
        {"255: one character off the deleted-notes entry",
         {entry(u"1"_s, 80), entry(u"2"_s, 80), entry(u"3"_s, 81), u"Мои заметки"_s},
         {entry(u"1"_s, 80), entry(u"2"_s, 80), entry(u"3"_s, 80), u"Мои заметки"_s},
         {}},
        {"323: only the deleted-notes entry, to 31",
         {entry(u"1"_s, 100), entry(u"2"_s, 100), entry(u"3"_s, 100), title20},
         {entry(u"1"_s, 100), entry(u"2"_s, 100), entry(u"3"_s, 31), title20},
         {}},
        {"313: the deleted entry keeps its count, then the changed entry goes to 90",
         {entry(u"1"_s, 110), entry(u"2"_s, 110), entry(u"3"_s, 40), title50},
         {entry(u"1"_s, 110), entry(u"2"_s, 90), u"3"_s, title50},
         {}},
        {"a title longer than the limit: counters emptied, then the title cut",
         {u"0"_s, u"0"_s, u"0"_s, title300},
         {u""_s, u""_s, u""_s, title300},
         u"ЇЇЇ"_s + title300.left(251)},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList parts = c.parts;
        const QString s = fitDescription(parts);
        EXPECT_EQ(parts, c.trimmed);
        EXPECT_EQ(s, c.stored.isEmpty() ? c.trimmed.join(J) : c.stored);
        EXPECT_EQ(s.size(), 254);
    }
}

TEST(Description, FitNeverCutsASurrogatePairInTwo)
{
    // 😀 is two UTF-16 units; a cut through it would store half a character.
    QStringList parts{u"0"_s, u"0"_s, u"0"_s, QString(250, u'a') + u"😀😀"_s};
    const QString s = fitDescription(parts);
    EXPECT_LE(s.size(), 254);
    EXPECT_FALSE(s.back().isHighSurrogate());
}

TEST(Description, CounterRuleAddsToTheLeadingNumberWithStampAndPcUser)
{
    const QString stamp = u"03.11.2013_14:05:09"_s;
    const QString pc = u"pc [h], user [u]"_s;
    QStringList parts{u"-"_s, u"12\t(01.01.2010_00:00:00, pc [a], user [b])"_s, u"abc"_s, u"Заметки"_s};
    addToCounter(parts, CounterAdded, 1, stamp, pc);
    addToCounter(parts, CounterChanged, 1, stamp, pc);
    addToCounter(parts, CounterDeleted, 5, stamp, pc);
    EXPECT_EQ(parts, (QStringList{u"1\t(03.11.2013_14:05:09, pc [h], user [u])"_s,
                                  u"13\t(03.11.2013_14:05:09, pc [h], user [u])"_s,
                                  u"5\t(03.11.2013_14:05:09, pc [h], user [u])"_s, u"Заметки"_s}));

    // The disconnected state's one part is left alone.
    QStringList one{QString()};
    addToCounter(one, CounterAdded, 1, stamp, pc);
    EXPECT_EQ(one, QStringList{QString()});
}

} // namespace
