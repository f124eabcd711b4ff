#pragma once

#include <QDateTime>
#include <QString>

// The date-time stamp written into note titles, statistics entries and reports, and the elapsed
// time formatter.
namespace qvl::ui::core {

// DD.MM.YYYY_hh:mm:ss, or YYYY.MM.DD_hh:mm:ss when yearFirst (so that stamps sort as text), in
// local time; digits are never localised. An invalid moment gives "".
QString FormatDateTimeStamp(const QDateTime& moment, bool yearFirst);

// The stamp of text read as a date-time in the user's locale; "" or exactly "NOW" is the current
// moment. A text that cannot be read gives "".
QString FormatDateTimeStamp(const QString& text, bool yearFirst);

} // namespace qvl::ui::core
