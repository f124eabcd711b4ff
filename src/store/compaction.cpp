/*
 * Formats the message shown after a database compaction and derives the paths of the compaction
 * copy and its partial file.
 */
#include "store/compaction.h"

namespace qvl::store {

namespace {

QString singleText(float value, QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // With 'g' and precision 7, trailing zeros are dropped, so 25.0 prints as "25".
    return locale.toString(double(value), 'g', 7);
}

} // namespace

QString compactionMessage(qint64 oldLength, qint64 newLength, const QLocale& locale)
{
    // Single precision throughout: the percentage and the kilobytes shown are rounded from floats.
    const float oldF = float(oldLength);
    const float newF = float(newLength);
    // Example: compacting 2048 bytes down to 1536 gives 100 − 153600/2048 = 25 for the ratio and
    // 512/1024 = 0.5 for the saving. An old length of zero skips the division.
    const float ratio = oldLength == 0 ? 0.0f : 100.0f - newF * 100.0f / oldF;
    const float saved = (oldF - newF) / 1024.0f;
    return QStringLiteral("Сжатие успешно завершено,\r\nстепень сжатия= ") + singleText(ratio, locale) +
           QStringLiteral("% (") + singleText(saved, locale) + QStringLiteral(" Кб).");
}

QString compactCopyPath(const QString& databasePath)
{
    return databasePath + QStringLiteral("_compact");
}

QString compactPartPath(const QString& databasePath)
{
    return compactCopyPath(databasePath) + QStringLiteral(".part");
}

} // namespace qvl::store
