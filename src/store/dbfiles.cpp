#include "platform/db/db.h"
#include "platform/db/properties.h"
#include "platform/sys/files.h"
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
#include <sys/stat.h>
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

// Refuses a file under the partial copy's name that is not this user's own single-linked file:
// writing into it would change a file elsewhere or someone else's. It is left as it is.
[[noreturn]] void refuseForeignFile(const QString& path)
{
    throw db::StoreError(EEXIST, sys::foreignFileText(path));
}

// The copy being written, under one fixed name beside the database: a run killed halfway leaves
// this one file, which the next run writes over, never a new one each time. It is locked while
// written, so that two programs compacting the same file at once never write into one copy.
// Anyone who can write into the folder can put something under that name, so it is never followed
// as a link and never written before it is known to be this user's own plain file.
class PartialCopy
{
public:
    PartialCopy(const QString& path, mode_t mode) : m_path(path)
    {
        const QByteArray name = native(path);
        // Non-blocking, so that a FIFO under the name fails at once instead of waiting for a reader.
        constexpr int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        m_fd = ::open(name.constData(), flags | O_CREAT, 0600);
        if (m_fd < 0 && errno == ELOOP) {
            // A link: it goes, and the file is made anew, never opened through whatever replaces it.
            if (::unlink(name.constData()) != 0 && errno != ENOENT)
                throw fileError(errno);
            m_fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0600);
        }
        if (m_fd < 0) {
            const int err = errno;
            if (err == ENXIO || err == EISDIR)
                refuseForeignFile(path);
            throw fileError(err);
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            close();
            if (err == EWOULDBLOCK)
                throw db::StoreError(db::jet::FileLocked, QStringLiteral("database is locked"));
            throw fileError(err);
        }
        struct stat st = {};
        if (::fstat(m_fd, &st) != 0) {
            const int err = errno;
            close();
            throw fileError(err);
        }
        // A second name would make the copy show through it as well (a planted hard link).
        if (!sys::isOwnSingleFile(st)) {
            close();
            refuseForeignFile(path);
        }
        m_owned = true;
        // The database's permissions before its bytes, so the copy is never open to more readers.
        const int status = ::fcntl(m_fd, F_GETFL);
        if (::fchmod(m_fd, mode) != 0 || status < 0 || ::fcntl(m_fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            const int err = errno;
            discard();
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
    // unwritten file. The rename replaces whatever stands under that name, a link included,
    // without writing through it.
    void publishAs(const QString& target)
    {
        m_file.close();
        if (::fsync(m_fd) != 0)
            throw fileError(errno);
        if (::rename(native(m_path).constData(), native(target).constData()) != 0)
            throw fileError(errno);
        m_published = true;
        discard();
    }

private:
    // Removed unless published or not this run's own; held until then, so the name is still this
    // run's file.
    void discard() noexcept
    {
        if (m_fd < 0)
            return;
        m_file.close();
        if (m_owned && !m_published)
            ::unlink(native(m_path).constData());
        close();
    }

    void close() noexcept
    {
        ::close(m_fd);
        m_fd = -1;
    }

    QString m_path;
    int m_fd = -1;
    QFile m_file;
    bool m_owned = false;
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
        // Redundant beside the rowid, but a new file then has the same index Index1 as every note
        // database.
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
        struct stat database = {};
        if (::stat(native(path).constData(), &database) != 0)
            throw fileError(errno);
        disconnectDatabase(true);

        {
            // Compaction writes: a file another program left in WAL mode goes back to the rollback
            // journal first, which also moves the commits of its -wal file into it, so that the
            // copy below holds them.
            db::Db file = db::Db::openReadWrite(path);
            file.useRollbackJournal();
        }
        // The database is compacted in place under the engine's own locks, never replaced by
        // another file: another program may commit at any moment, and a commit or a journal must
        // always meet the file it belongs to.
        qint64 oldLength = 0;
        PartialCopy part(compactPartPath(path), database.st_mode & 0777);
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
        part.publishAs(compactCopyPath(path));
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
