/*
 * Turns a moment, or a text read in the user's locale, into the fixed-pattern stamp; the text form
 * only parses and hands on.
 */
#include "ui/core/stamp.h"

#include "platform/sys/clock.h"

#include <QLocale>

namespace qvl::ui::core {

QString FormatDateTimeStamp(const QDateTime& moment, bool yearFirst)
{
    if (!moment.isValid())
        return {};
    // The C locale keeps digits unlocalised; the moment is first shown in local time.
    return QLocale::c().toString(moment.toLocalTime(), yearFirst ? QStringLiteral("yyyy.MM.dd_HH:mm:ss")
                                                                 : QStringLiteral("dd.MM.yyyy_HH:mm:ss"));
}

QString FormatDateTimeStamp(const QString& text, bool yearFirst)
{
    if (text.isEmpty() || text == u"NOW")
        return FormatDateTimeStamp(sys::now(), yearFirst);
    const QLocale locale;
    // The short format is tried first and the long one only if that fails.
    QDateTime moment = locale.toDateTime(text, QLocale::ShortFormat);
    if (!moment.isValid())
        moment = locale.toDateTime(text, QLocale::LongFormat);
    return FormatDateTimeStamp(moment, yearFirst);
}

} // namespace qvl::ui::core
