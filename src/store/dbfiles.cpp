#include "platform/db/db.h"
#include "platform/db/properties.h"
#include "store/compaction.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/storefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qvl::store {

namespace {

// Long enough for the gaps of a program committing back to back; a lock held for longer than
// this is refused.
constexpr int kCompactionLockWaitMs = 5000;

db::StoreError fileError(int err)
{
    return {err, QString::fromLocal8Bit(std::strerror(err))};
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Flushes a file (or folder) to the disk, so that a rename never publishes an unwritten file.
void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(native(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        throw fileError(errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the data itself is synced by then.
    if (rc != 0 && !folder)
        throw fileError(err);
}

// A new, empty file beside the database for the copy being written.
QString createTemporaryBeside(const QString& path)
{
    const QFileInfo info(path);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        throw db::StoreError(EACCES, temp.errorString());
    return temp.fileName();
}

QString columnDefinition(const SchemaField& field)
{
    const QString type =
        field.fileType == FileTypeLong ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : QStringLiteral("TEXT");
    return QLatin1Char('[') + field.name + QStringLiteral("] ") + type;
}

} // namespace

bool NoteStore::createNoteDatabase(const QString& path, const QString& title)
{
    const QString target = path.isEmpty() ? m_state.dbPathToOpen : path;
    const TSchema& schema = m_state.schema;
    try {
        db::Db file = db::Db::createExclusive(target);
        db::Transaction transaction(file);
        QStringList columns;
        for (const SchemaField& field : schema.fields)
            columns.append(columnDefinition(field));
        file.exec(QStringLiteral("CREATE TABLE [%1](%2)").arg(schema.tableName, columns.join(QStringLiteral(", "))));
        // Redundant beside the rowid, but the file then reads back with the index it always had.
        file.exec(QStringLiteral("CREATE INDEX [Index1] ON [%1]([%2])").arg(schema.tableName, schema.id()));
        file.exec(QStringLiteral("CREATE TABLE [%1]([ObjectName] TEXT, [Name] TEXT, [Value] TEXT, "
                                 "PRIMARY KEY([ObjectName],[Name]))")
                      .arg(QLatin1String(db::kPropertiesTable)));
        db::Stmt dates(file, QStringLiteral("INSERT INTO [%1]([ObjectName],[Name],[Value]) VALUES(?1,?2,?3)")
                                 .arg(QLatin1String(db::kPropertiesTable)));
        const QString created = m_services.now().toString(Qt::ISODate);
        for (const QString& name : {QStringLiteral("DateCreated"), QStringLiteral("LastUpdated")}) {
            dates.bind(1, schema.tableName).bind(2, name).bind(3, created);
            dates.step();
            dates.reset();
        }
        dates.finalize();
        transaction.commit();
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), QStringLiteral("Ошибка при создании.."), MsgIcon::Exclamation);
        return false;
    }
    QStringList parts{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), title};
    accessObjectDescription(target, schema.tableName, QStringLiteral("Set"), fitDescription(parts));
    m_messages.message(QStringLiteral("База данных успешно создана."), QStringLiteral("Ok!  ;)"), MsgIcon::Information);
    return true;
}

void NoteStore::compactNoteDatabase()
{
    const QString path = m_state.connectedDbPath;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_messages.message(QStringLiteral("База данных не найдена"), QStringLiteral(" :-("));
        return;
    }
    // Another program may commit back to back: every lock of the compaction, the reconnect's
    // included, waits for the gaps between its commits rather than giving up after a few tries.
    const db::LongLockWait patient(kCompactionLockWaitMs);
    QString temp; // the file this run created, until it has become the copy
    try {
        const QFileInfo info(path);
        disconnectDatabase(true);

        // The database is compacted in place under the engine's own locks, never replaced by
        // another file: another program may commit at any moment, and a commit or a journal must
        // always meet the file it belongs to.
        qint64 oldLength = 0;
        temp = createTemporaryBeside(path);
        {
            // A journal left by a crash belongs to this file: it is dealt with by the open, before
            // anything is copied.
            db::Db source = detail::openForReading(path);
            source.exec(QStringLiteral("BEGIN"));
            db::Stmt hold(source, QStringLiteral("SELECT 1 FROM sqlite_master"));
            hold.step(); // the read lock: nobody commits until the copy is complete
            oldLength = QFileInfo(path).size();
            source.copyFileTo(temp);
        }
        QFile::setPermissions(temp, info.permissions());
        syncPath(temp, false);
        const QString copy = compactCopyPath(path);
        if (::rename(native(temp).constData(), native(copy).constData()) != 0)
            throw fileError(errno);
        temp.clear();
        syncPath(info.absolutePath(), true);
        {
            db::Db target = db::Db::openReadWrite(path);
            target.exec(QStringLiteral("VACUUM"));
        }

        connectDatabaseAt(path, true);
        const qint64 newLength = QFileInfo(path).size();
        m_messages.message(compactionMessage(oldLength, newLength, QLocale::system()), QStringLiteral("Успешно"),
                           MsgIcon::Information);
    } catch (const db::StoreError& e) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        m_messages.message(e.text(), QStringLiteral("Ошибка при подключении к БД.."), MsgIcon::Exclamation);
    }
}

} // namespace qvl::store
