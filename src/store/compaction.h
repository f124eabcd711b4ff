#pragma once

#include <QLocale>
#include <QString>

namespace qvl::store {

// The result message of a compaction from oldLength to newLength bytes: the ratio in percent and
// the kilobytes saved, each a single-precision value in its shortest text (up to seven
// significant digits, the locale's decimal separator, no grouping). An empty file has ratio 0.
QString compactionMessage(qint64 oldLength, qint64 newLength, const QLocale& locale);

// "<path>_compact": the copy of the database from before its last compaction.
QString compactCopyPath(const QString& databasePath);

// "<path>_compact.part": that copy while it is being written.
QString compactPartPath(const QString& databasePath);

} // namespace qvl::store
