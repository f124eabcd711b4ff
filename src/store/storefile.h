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
// Another program may have changed a note since its id was collected: with stillMeets (an SQL
// condition on the note's row, the program's own text; ?2 is bound to parameter) a note is
// deleted only when it still meets it at that moment. Throws db::StoreError on failure, with
// nothing deleted.
qint64 deleteNotesById(db::Db& file, const TSchema& schema, const std::vector<qint64>& ids,
                       const QString& stillMeets = {}, const QString& parameter = {});

} // namespace qvl::store::detail
