#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// The description record of a note database: three statistics counters (notes added, changed,
// deleted) and the user's title of the database, stored as one text joined by the separator.
namespace qvl::store {

enum DescriptionPart : int { CounterAdded = 0, CounterChanged = 1, CounterDeleted = 2, DatabaseTitle = 3 };

inline constexpr int kDescriptionParts = 4;
inline constexpr int kDescriptionMaxLength = 254;

// Code 175 of Windows-1251: "Ї".
QChar descriptionSeparator();

// The leading number of a counter entry: leading blanks and tabs skipped, then an optional sign,
// digits with an optional decimal point and fraction and an optional exponent, blanks, tabs and
// line feeds between them skipped. No leading number (also "-" and "") gives 0.
double leadingNumber(QStringView entry);
// A count as the record writes it: a whole value without decimals.
QString numberText(double value);

// Splits a stored record exactly at the separator (letter case counts: "ї" is no separator).
// Two or more parts give four: missing parts are padded with "", parts beyond the fourth go back
// into the title with their separators. A text without separator gives that one text.
QStringList splitDescription(const QString& stored);

// Joins the four parts into the stored form, trimming it to 254 characters: first the counters
// (deleted, changed, added) down to their numbers, then further, and only last the title. The
// counters stay trimmed in parts; the title part itself is never changed.
QString fitDescription(QStringList& parts);

// The counter entry of the update rule: count, TAB, "(" stamp ", " pc/user ")".
QString counterEntry(double count, const QString& stamp, const QString& pcUserText);
// Adds n to counter k by the update rule. Does nothing unless parts holds the four parts.
void addToCounter(QStringList& parts, int k, double n, const QString& stamp, const QString& pcUserText);

} // namespace qvl::store
