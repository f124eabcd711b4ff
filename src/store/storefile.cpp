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

qint64 deleteNotesById(db::Db& file, const TSchema& schema, const std::vector<qint64>& ids, const QString& stillMeets,
                       const QString& parameter, const std::function<void(qint64 deleted)>& beforeCommit)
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
    if (beforeCommit)
        beforeCommit(deleted);
    transaction.commit();
    return deleted;
}

QString storedFormColumns(const TSchema& schema)
{
    return QStringLiteral("rowid,typeof([%1]),CAST([%1] AS BLOB),typeof([%2]),CAST([%2] AS BLOB),typeof([%3]),"
                          "CAST([%3] AS BLOB)")
        .arg(schema.group(), schema.title(), schema.text());
}

StoredForm readStoredForm(const db::Stmt& stmt, int first)
{
    StoredForm form;
    form.rowid = stmt.columnInt64(first);
    for (int k = 0; k < 3; ++k)
        form.columns[std::size_t(k)] = {stmt.columnText(first + 1 + 2 * k), stmt.columnBytes(first + 2 + 2 * k)};
    return form;
}

} // namespace qvl::store::detail
