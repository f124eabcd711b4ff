#include "store/storefile.h"

#include <sqlite3.h>

namespace qvl::store::detail {

namespace {

// The engine refuses to read past a journal that a writer left behind when it died: only a
// connection that may write can roll it back. A journal of a writer that is still at work is no
// such journal; reading beside it needs no write lock and waits for nobody.
bool needsRollback(const db::StoreError& e)
{
    return e.number == SQLITE_READONLY_ROLLBACK;
}

} // namespace

db::Db openForReading(const QString& path)
{
    try {
        return db::Db::openReadOnly(path);
    } catch (const db::StoreError& e) {
        if (!needsRollback(e))
            throw;
    }
    // The read that opening makes rolls the journal back, under the engine's exclusive lock.
    try {
        db::Db::openReadWrite(path);
    } catch (const db::StoreError&) {
        // A file or folder we may not write: the read-only open below reports it.
    }
    return db::Db::openReadOnly(path);
}

qint64 deleteNotesById(db::Db& file, const TSchema& schema, const std::vector<qint64>& ids,
                       const QString& stillMeets, const QString& parameter)
{
    qint64 deleted = 0;
    db::Transaction transaction(file);
    QString sql = QStringLiteral("DELETE FROM [%1] WHERE [%2]=?1").arg(schema.tableName, schema.id());
    if (!stillMeets.isEmpty())
        sql += QStringLiteral(" AND (") + stillMeets + QLatin1Char(')');
    db::Stmt remove(file, sql);
    for (const qint64 id : ids) {
        remove.bind(1, id);
        if (!stillMeets.isEmpty() && stillMeets.contains(QLatin1String("?2")))
            remove.bind(2, parameter);
        remove.step();
        deleted += file.changes();
        remove.reset();
    }
    remove.finalize();
    transaction.commit();
    return deleted;
}

} // namespace qvl::store::detail
