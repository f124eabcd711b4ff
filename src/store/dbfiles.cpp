#include "platform/db/db.h"
#include "platform/db/properties.h"
#include "store/compaction.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/storefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

// Flushes a folder's entries to the disk, so that a rename done in it stays done.
void syncFolder(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        throw fileError(errno);
    // Some file systems cannot sync a folder; the data itself is synced by then.
    ::fsync(fd);
    ::close(fd);
}

// The copy being written, under one fixed name beside the database: a run killed halfway leaves
// this one file, which the next run writes over, never a new one each time. It is locked while
// written, so that two programs compacting the same file at once never write into one copy.
class PartialCopy
{
public:
    explicit PartialCopy(const QString& path) : m_path(path)
    {
        m_fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw fileError(errno);
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(m_fd);
            m_fd = -1;
            if (err == EWOULDBLOCK)
                throw db::StoreError(db::jet::FileLocked, QStringLiteral("database is locked"));
            throw fileError(err);
        }
        // What a killed run left goes; the lock is on the file, so it is truncated, not replaced.
        if (::ftruncate(m_fd, 0) != 0) {
            const int err = errno;
            discard();
            throw fileError(err);
        }
        if (!m_file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            discard();
            throw db::StoreError(EACCES, m_file.errorString());
        }
    }
    PartialCopy(const PartialCopy&) = delete;
    PartialCopy& operator=(const PartialCopy&) = delete;
    ~PartialCopy() { discard(); }

    QFileDevice& file() { return m_file; }

    // Flushed to the disk and renamed to its final name, so that a rename never publishes an
    // unwritten file.
    void publishAs(const QString& target, QFileDevice::Permissions permissions)
    {
        m_file.close();
        QFile::setPermissions(m_path, permissions);
        if (::fsync(m_fd) != 0)
            throw fileError(errno);
        if (::rename(native(m_path).constData(), native(target).constData()) != 0)
            throw fileError(errno);
        m_published = true;
        discard();
    }

private:
    // Removed unless published; held until then, so the name is still this run's file.
    void discard() noexcept
    {
        if (m_fd < 0)
            return;
        m_file.close();
        if (!m_published)
            ::unlink(native(m_path).constData());
        ::close(m_fd);
        m_fd = -1;
    }

    QString m_path;
    int m_fd = -1;
    QFile m_file;
    bool m_published = false;
};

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
    try {
        const QFileInfo info(path);
        disconnectDatabase(true);

        // The database is compacted in place under the engine's own locks, never replaced by
        // another file: another program may commit at any moment, and a commit or a journal must
        // always meet the file it belongs to.
        qint64 oldLength = 0;
        PartialCopy part(compactPartPath(path));
        {
            // A journal left by a crash belongs to this file: it is dealt with by the open, before
            // anything is copied.
            db::Db source = detail::openForReading(path);
            source.exec(QStringLiteral("BEGIN"));
            db::Stmt hold(source, QStringLiteral("SELECT 1 FROM sqlite_master"));
            hold.step(); // the read lock: nobody commits until the copy is complete
            oldLength = QFileInfo(path).size();
            source.copyFileTo(part.file());
        }
        part.publishAs(compactCopyPath(path), info.permissions());
        syncFolder(info.absolutePath());
        {
            db::Db target = db::Db::openReadWrite(path);
            target.exec(QStringLiteral("VACUUM"));
        }

        connectDatabaseAt(path, true);
        const qint64 newLength = QFileInfo(path).size();
        m_messages.message(compactionMessage(oldLength, newLength, QLocale::system()), QStringLiteral("Успешно"),
                           MsgIcon::Information);
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), QStringLiteral("Ошибка при подключении к БД.."), MsgIcon::Exclamation);
    }
}

} // namespace qvl::store
