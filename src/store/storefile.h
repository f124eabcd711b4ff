#pragma once

#include "platform/db/db.h"
#include "store/schema.h"

#include <QString>

#include <vector>

// Opening the note file for the store's operations, and the writes several of them share.
namespace qvl::store::detail {

// A write interrupted by a crash leaves a journal beside the file: a hot one, which a read-only
// connection can neither roll back nor read past, or one that was never synced and is only in
// the way. When there is one, the file is opened read-write once: the first read rolls a hot
// journal back, and a remaining one is removed while no other program can be writing. Failures
// are left for the caller's own open to report.
void restoreAfterCrash(const QString& path);

// A read-only connection, after restoreAfterCrash.
db::Db openForReading(const QString& path);

// Deletes the notes with these ids in one transaction, all or none; returns how many went.
// Throws db::StoreError on failure, with nothing deleted.
qint64 deleteNotesById(db::Db& file, const TSchema& schema, const std::vector<qint64>& ids);

} // namespace qvl::store::detail
