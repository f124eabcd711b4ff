/*
 * Converts between the stored description text and its four parts, and reads and writes the counts
 * inside them. splitDescription and fitDescription go from text to parts and back, with normalise
 * padding or folding the list to four parts. leadingNumber reads the count at the start of a
 * counter entry, numberText writes it back, and addToCounter combines the two. fitDescription
 * keeps the stored text within kDescriptionMaxLength by cutting the counters before the title, and
 * no cut splits a surrogate pair.
 */
#include "store/description.h"

#include "platform/sys/codepage.h"

#include <algorithm>
#include <cmath>

namespace qvl::store {

namespace {

bool isDigit(QChar c)
{
    // Only ASCII digits count; other Unicode digits end the number.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The first m units of text, never ending inside a surrogate pair.
QString leftUnits(const QString& text, qsizetype m)
{
    // If the cut would leave a lone high surrogate as the last unit, for example m = 3 with
    // text[2] high, only 2 units are kept. A negative m gives "".
    if (m > 0 && m < text.size() && text[m - 1].isHighSurrogate())
        --m;
    return text.left(std::max<qsizetype>(m, 0));
}

// Pads or folds parts to exactly the four of the stored form.
void normalise(QStringList& parts)
{
    if (parts.size() > kDescriptionParts) {
        // Six parts a, b, c, d, e, f become a, b, c and "d", "e", "f" joined with separators.
        const QString title = parts.mid(DatabaseTitle).join(descriptionSeparator());
        parts = parts.mid(0, DatabaseTitle);
        parts.append(title);
    }
    while (parts.size() < kDescriptionParts)
        parts.append(QString());
}

} // namespace

QChar descriptionSeparator()
{
    return sys::ansiChar(175);
}

double leadingNumber(QStringView entry)
{
    const qsizetype n = entry.size();
    qsizetype i = 0;
    // Line feeds are not skipped before the sign or the first digit; they are skipped only between
    // digits.
    while (i < n && (entry[i] == QLatin1Char(' ') || entry[i] == QLatin1Char('\t')))
        ++i;
    auto skipGaps = [&] {
        while (i < n &&
               (entry[i] == QLatin1Char(' ') || entry[i] == QLatin1Char('\t') || entry[i] == QLatin1Char('\n')))
            ++i;
    };
    // Gaps are skipped between digits, never before the first one.
    auto takeDigits = [&](QString& out) {
        int count = 0;
        for (;;) {
            if (count > 0)
                skipGaps();
            if (i < n && isDigit(entry[i])) {
                out.append(entry[i++]);
                ++count;
            } else {
                return count;
            }
        }
    };

    QString number;
    // A sign is accepted only here, right after the leading blanks.
    if (i < n && (entry[i] == QLatin1Char('+') || entry[i] == QLatin1Char('-')))
        number.append(entry[i++]);
    int digits = takeDigits(number);
    if (digits > 0)
        skipGaps();
    // For " 1 2.5 e3 x" the collected text is "12.5e3", so the result is 12500.
    if (i < n && entry[i] == QLatin1Char('.')) {
        ++i;
        number.append(QLatin1Char('.'));
        if (digits > 0)
            skipGaps();
        digits += takeDigits(number);
    }
    // "", "-" and "." hold no digit and give 0.
    if (digits == 0)
        return 0;
    skipGaps();
    if (i < n && (entry[i] == QLatin1Char('e') || entry[i] == QLatin1Char('E'))) {
        const qsizetype mark = i++;
        QString exponent = QStringLiteral("e");
        skipGaps();
        if (i < n && (entry[i] == QLatin1Char('+') || entry[i] == QLatin1Char('-')))
            exponent.append(entry[i++]);
        if (takeDigits(exponent) > 0)
            number += exponent;
        else
            i = mark;
    }
    bool ok = false;
    const double value = number.toDouble(&ok); // always the C locale's "."
    // An overflowing value such as "1e999" is not finite and gives 0.
    return ok && std::isfinite(value) ? value : 0;
}

QString numberText(double value)
{
    // Whole values under 1e15 print without decimals, so 12500.0 gives "12500". Other values use
    // 15 significant digits, so 0.5 gives "0.5".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QStringList splitDescription(const QString& stored)
{
    // Empty parts are kept, so a record with two separators in a row keeps its empty middle part.
    QStringList parts = stored.split(descriptionSeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
    // Fewer than two parts means the text has no separator.
    if (parts.size() < 2)
        return QStringList{stored};
    normalise(parts);
    return parts;
}

QString fitDescription(QStringList& parts)
{
    normalise(parts);
    const QChar separator = descriptionSeparator();
    QString s = parts.join(separator);
    constexpr qsizetype limit = kDescriptionMaxLength;
    if (s.size() <= limit)
        return s;

    // First the stamps go, the counts stay.
    for (int k = CounterDeleted; k >= CounterAdded && s.size() > limit; --k) {
        // With a joined length of 270 and a limit of 254, a 40-unit counter is cut to 24. If the
        // excess is larger than the counter, m becomes negative and the counter keeps only the
        // length of its number text.
        qsizetype m = parts[k].size() - (s.size() - limit);
        if (m < 0)
            m = numberText(leadingNumber(parts[k])).size();
        parts[k] = leftUnits(parts[k], m);
        s = parts.join(separator);
    }
    // Then the counts.
    for (int k = CounterDeleted; k >= CounterAdded && s.size() > limit; --k) {
        // This pass may cut into the number itself; a negative length leaves the counter "".
        parts[k] = leftUnits(parts[k], parts[k].size() - (s.size() - limit));
        s = parts.join(separator);
    }
    // Only a title that is too long by itself is shortened, and only in the stored text.
    return s.size() > limit ? leftUnits(s, limit) : s;
}

QString counterEntry(double count, const QString& stamp, const QString& pcUserText)
{
    return numberText(count) + QStringLiteral("\t(") + stamp + QStringLiteral(", ") + pcUserText + QLatin1Char(')');
}

void addToCounter(QStringList& parts, int k, double n, const QString& stamp, const QString& pcUserText)
{
    if (parts.size() != kDescriptionParts || k < CounterAdded || k > CounterDeleted)
        return;
    // The whole entry is replaced, so the old stamp goes: "4\t(...)" plus 1 becomes "5\t(" stamp
    // ", " user ")".
    parts[k] = counterEntry(leadingNumber(parts[k]) + n, stamp, pcUserText);
}

} // namespace qvl::store
