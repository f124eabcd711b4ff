#pragma once

#include "platform/db/db.h"
#include "store/schema.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Opening the note file for the store's operations, and the writes several of them share.
namespace qvl::store::detail {

// A read-only connection. A writer that died in the middle of a write leaves a hot journal, which
// the engine will not roll back on a read-only connection: only then is the file opened read-write
// once, so that the engine rolls the journal back, before it is opened for reading. The journal of
// a writer still at work is left alone and costs the reader no wait.
db::Db openForReading(const QString& path);

// Deletes the notes with these ids in one transaction, all or none; returns how many went.
// Another program may have changed a note since its id was collected: with stillMeets (an SQL
// condition on the note's row, the program's own text; ?2 is bound to parameter) a note is
// deleted only when it still meets it at that moment. Throws db::StoreError on failure, with
// nothing deleted.
// beforeCommit runs inside the transaction, after the deletes.
qint64 deleteNotesById(db::Db& file, const TSchema& schema, const std::vector<qint64>& ids,
                       const QString& stillMeets = {}, const QString& parameter = {},
                       const std::function<void(qint64 deleted)>& beforeCommit = {});

// Rewrites the description record of table inside file's open write transaction, from the record
// the file holds at this moment (update gets "" when it has none): another copy of the program may
// have counted since this one read it. The record's failure, rolled back alone; nothing for a file
// without the table.
std::optional<db::StoreError> updateDescriptionIn(db::Db& file, const QString& table,
                                                  const std::function<QString(const QString&)>& update);

// The stored form of the row of a note as result columns (rowid, then typeof and bytes of group,
// title and text), for a SELECT or a RETURNING clause, and its reading from column first on.
QString storedFormColumns(const TSchema& schema);
StoredForm readStoredForm(const db::Stmt& stmt, int first);

} // namespace qvl::store::detail
