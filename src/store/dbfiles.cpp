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

// A new, empty file beside the database for the compacted copy.
QString createTemporaryBeside(const QString& path)
{
    const QFileInfo info(path);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        throw db::StoreError(EACCES, temp.errorString());
    return temp.fileName();
}

// Puts the compacted file in place of the database and keeps the previous one as its copy. With a
// hard link the database path always names a complete database; where the file system has no
// links, the previous file is renamed to the copy first.
void replaceWithCompacted(const QString& path, const QString& compacted, const QString& copy)
{
    const QString link = copy + QStringLiteral(".new");
    ::unlink(native(link).constData());
    if (::link(native(path).constData(), native(link).constData()) == 0) {
        if (::rename(native(link).constData(), native(copy).constData()) != 0) {
            const int err = errno;
            ::unlink(native(link).constData());
            throw fileError(err);
        }
        if (::rename(native(compacted).constData(), native(path).constData()) != 0)
            throw fileError(errno);
        return;
    }
    if (::rename(native(path).constData(), native(copy).constData()) != 0)
        throw fileError(errno);
    if (::rename(native(compacted).constData(), native(path).constData()) != 0) {
        const int err = errno;
        ::rename(native(copy).constData(), native(path).constData());
        throw fileError(err);
    }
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
    QString temp; // the file this run created, until it has taken the database's place
    try {
        const QFileInfo info(path);
        const qint64 oldLength = info.size();
        disconnectDatabase(true);

        temp = createTemporaryBeside(path);
        {
            // A journal left by a crash belongs to this file: it is dealt with before anything is
            // copied, and never ends up beside the compacted file.
            db::Db source = detail::openForReading(path);
            source.vacuumInto(temp);
        }
        QFile::setPermissions(temp, info.permissions());
        syncPath(temp, false);
        replaceWithCompacted(path, temp, compactCopyPath(path));
        temp.clear();
        syncPath(info.absolutePath(), true);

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
