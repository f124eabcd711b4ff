#include "store/storefile.h"

#include <QFile>

namespace qvl::store::detail {

void restoreAfterCrash(const QString& path)
{
    const QString journal = path + QStringLiteral("-journal");
    if (path.isEmpty() || !QFile::exists(journal))
        return;
    try {
        db::Db restore = db::Db::openReadWrite(path);
        if (QFile::exists(journal)) {
            // Holding the write lock, nobody else can be writing: the journal is no one's.
            db::Transaction hold(restore);
            QFile::remove(journal);
        }
    } catch (const db::StoreError&) {
    }
}

db::Db openForReading(const QString& path)
{
    restoreAfterCrash(path);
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
