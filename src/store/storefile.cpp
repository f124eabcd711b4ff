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

} // namespace qvl::store::detail
