#include "platform/db/db.h"

#include "platform/db/jetlike.h"
#include "platform/sys/files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qvl::db {

namespace {

constexpr int kBusyTimeoutMs = 1500;
// The text jet_like reports for an invalid pattern; the error mapping recognises it.
constexpr char kInvalidPatternMessage[] = "jet_like: invalid pattern string";

// The wait of the connections opened under a LongLockWait on this thread; 0 for the default.
thread_local int t_longLockWaitMs = 0;
// When the lock a busy handler of this thread is waiting for was first refused.
thread_local std::chrono::steady_clock::time_point t_refusedSince;

int longLockWait(void* waitMs, int tries)
{
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        t_refusedSince = now;
    if (now - t_refusedSince >= std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(waitMs)))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// The names beside a database that the engine reads and writes as its own: whoever may write into
// the folder could put something there first.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// What the open of a name the engine asks for must find there.
enum class Guard {
    None,      // anything else it opens (its random source, a folder to sync, a temporary file)
    Database,  // a plain file, or a link to one
    Companion, // a journal or a WAL file: the user's own plain file with one name, never a link
};

// The name the engine is opening on this thread through its VFS, and how it is guarded.
struct Opening
{
    const char* name = nullptr;
    Guard guard = Guard::None;
};
thread_local Opening t_opening;

bool endsWith(const char* text, const char* suffix)
{
    const std::size_t n = std::strlen(text);
    const std::size_t m = std::strlen(suffix);
    return n >= m && std::memcmp(text + n - m, suffix, m) == 0;
}

// The owner of a database, whose companion files may be that user's: that user could change the
// database itself, and the engine running as root gives the companion files it makes to that user.
uid_t ownerOf(const char* database)
{
    struct stat st = {};
    return ::stat(database, &st) == 0 ? st.st_uid : ::geteuid();
}

// The owner of the database a companion file belongs to.
uid_t databaseOwner(const char* companion)
{
    for (const char* suffix : kCompanionSuffixes) {
        if (endsWith(companion, suffix))
            return ownerOf(std::string(companion, std::strlen(companion) - std::strlen(suffix)).c_str());
    }
    return ::geteuid();
}

bool acceptable(const struct stat& st, Guard guard, const char* path)
{
    if (guard == Guard::Companion)
        return qvl::sys::isOwnSingleFile(st, databaseOwner(path));
    return S_ISREG(st.st_mode);
}

// Opens the file behind a descriptor that only names it (O_PATH) as an ordinary open would: an
// open for writing waits there for another program's lease on the file to be given up, and it is
// the file that was checked, whatever was put under the name since. -1 with ENOSYS where the
// system has no /proc to reopen it through.
int reopen(int pathFd, int flags, mode_t mode)
{
    char name[40];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", pathFd);
    const int fd = ::open(name, flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW), mode);
    if (fd < 0 && errno == ENOENT)
        errno = ENOSYS;
    return fd;
}

// Without /proc: opened by name, never waiting (so a lease then fails the open at once), and kept
// only when it is the file that was checked.
int reopenByName(const char* path, int flags, mode_t mode, const struct stat& checked)
{
    const int fd = ::open(path, (flags | O_NONBLOCK) & ~(O_CREAT | O_EXCL), mode);
    if (fd < 0)
        return fd;
    struct stat st = {};
    int refused = ::fstat(fd, &st) != 0 ? errno : 0;
    if (refused == 0 && (st.st_dev != checked.st_dev || st.st_ino != checked.st_ino))
        refused = ENXIO;
    if (refused == 0 && !(flags & O_NONBLOCK)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
            refused = errno;
    }
    if (refused != 0) {
        ::close(fd);
        errno = refused;
        return -1;
    }
    return fd;
}

// A named pipe or a device under a database's name would block the open or the first read for
// good, and a journal planted by someone else would be rolled into the database or receive its
// pages. So what stands under the name is looked at first without opening it (which neither waits
// on a pipe nor breaks a lease), and only the file found and checked is then opened. A name with
// nothing under it is made anew, which nothing else can be.
int openGuarded(const char* path, int flags, mode_t mode, Guard guard)
{
    const int noFollow = guard == Guard::Companion ? O_NOFOLLOW : 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int probe = ::open(path, O_PATH | O_CLOEXEC | noFollow);
        if (probe < 0) {
            if (errno != ENOENT || !(flags & O_CREAT))
                return -1;
            const int made = ::open(path, flags | O_EXCL, mode);
            if (made >= 0 || errno != EEXIST)
                return made;
            continue; // made by someone else meanwhile: checked as what it is
        }
        struct stat st = {};
        if (::fstat(probe, &st) != 0 || !acceptable(st, guard, path)) {
            ::close(probe);
            errno = ENXIO;
            return -1;
        }
        int fd = reopen(probe, flags, mode);
        if (fd < 0 && errno == ENOSYS)
            fd = reopenByName(path, flags | noFollow, mode, st);
        const int err = errno;
        ::close(probe);
        errno = err;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// The engine opens every file through this. Only the names it opens as a database, its journal
// or its WAL file are guarded; its shared-memory file it opens outside its VFS, always without
// following a link.
int openForEngine(const char* path, int flags, int mode)
{
    if (t_opening.name && t_opening.guard != Guard::None && std::strcmp(path, t_opening.name) == 0)
        return openGuarded(path, flags, mode_t(mode), t_opening.guard);
    if ((flags & O_NOFOLLOW) && endsWith(path, "-shm"))
        return openGuarded(path, flags, mode_t(mode), Guard::Companion);
    return ::open(path, flags, mode);
}

Guard guardOf(int openFlags)
{
    if (openFlags & SQLITE_OPEN_MAIN_DB)
        return Guard::Database;
    if (openFlags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL))
        return Guard::Companion;
    return Guard::None;
}

// The system's VFS under another name, the default, whose open tells the open call above what the
// engine is opening.
sqlite3_vfs g_guardedVfs;

int guardedVfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const Opening outer = t_opening;
    t_opening = {name, guardOf(flags)};
    const int rc = system->xOpen(system, name, file, flags, outFlags);
    t_opening = outer;
    return rc;
}

// SQLITE_OK, or the code of the first step that failed; every open reports a failure.
int configureEngine()
{
    static std::once_flag once;
    static int result = SQLITE_OK;
    std::call_once(once, [] {
        // File names are never URIs, whatever the library was built with. This fails only when
        // something initialised the library first.
        result = sqlite3_config(SQLITE_CONFIG_URI, 0);
        if (result == SQLITE_OK)
            result = sqlite3_initialize();
        sqlite3_vfs* system = result == SQLITE_OK ? sqlite3_vfs_find(nullptr) : nullptr;
        if (result == SQLITE_OK)
            result = system && system->iVersion >= 3 && system->xSetSystemCall
                         ? system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(openForEngine))
                         : SQLITE_ERROR;
        if (result == SQLITE_OK) {
            // Every other call goes to the system's VFS as it is; none of them looks at its VFS.
            g_guardedVfs = *system;
            g_guardedVfs.zName = "qvl-guarded";
            g_guardedVfs.pAppData = system;
            g_guardedVfs.xOpen = guardedVfsOpen;
            result = sqlite3_vfs_register(&g_guardedVfs, 1);
        }
    });
    return result;
}

// Runs before main, ahead of any other use of the library in the same program.
[[maybe_unused]] const bool g_engineConfigured = (configureEngine(), true);

StoreError errorFrom(sqlite3* h, int rc)
{
    const QString message = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return {jet::FileLocked, message};
    if (message == QLatin1String(kInvalidPatternMessage))
        return {jet::InvalidPattern, QStringLiteral("Invalid pattern string")};
    if (message.startsWith(QLatin1String("no such table:")))
        return {jet::TableNotFound, message};
    if (message.startsWith(QLatin1String("no such column:")))
        return {jet::ColumnMissing, message};
    return {rc, message};
}

QString absolutePath(const QString& path)
{
    // Done by hand: QFileInfo would read ":name" as a Qt resource path.
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return QDir::currentPath() + QLatin1Char('/') + path;
}

// Only a plain file, or a link to one, is opened as a database: the engine would wait for good on
// a named pipe and report a folder as a disk I/O error. A path that does not exist is left to the
// engine, which reports it with its own error.
void refuseUnlessPlainFile(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return;
    const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a named pipe"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    throw StoreError(SQLITE_CANTOPEN, path + QStringLiteral(": not a plain file but ") + QLatin1String(kind) +
                                          QStringLiteral(", not opened"));
}

// The name the engine gives the file: links resolved, as the engine resolves them; the path as it
// is when it cannot be resolved.
QByteArray resolvedName(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    char resolved[PATH_MAX];
    return ::realpath(name.constData(), resolved) ? QByteArray(resolved) : name;
}

// A journal or WAL file beside the database that is not the user's own plain file is never read
// or written: the connect stops here, before the engine would roll it into the database or write
// the database's pages into someone else's file. The engine's open refuses it as well, should one
// be put there later.
void refuseForeignCompanions(const QByteArray& database)
{
    const uid_t owner = ownerOf(database.constData());
    for (const char* suffix : kCompanionSuffixes) {
        const QByteArray name = database + suffix;
        struct stat st = {};
        if (::lstat(name.constData(), &st) != 0 || qvl::sys::isOwnSingleFile(st, owner))
            continue;
        throw StoreError(SQLITE_CANTOPEN, qvl::sys::foreignFileText(QFile::decodeName(name)));
    }
}

// The engine takes names up to its VFS's limit, its journal's name included; a longer one would
// fail as a file that cannot be opened, without saying why.
void refuseTooLongName(const QByteArray& name, const QString& path)
{
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const int longest = vfs ? vfs->mxPathname - int(std::strlen("-journal")) : INT_MAX;
    if (name.size() <= longest)
        return;
    throw StoreError(SQLITE_CANTOPEN, QStringLiteral("Путь к файлу слишком длинный (%1 байт, допустимо не более %2), "
                                                     "файл не открыт: ")
                                              .arg(name.size())
                                              .arg(longest) +
                                          path);
}

QString textArg(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? textFromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void freeJetLike(void* p)
{
    delete static_cast<JetLike*>(p);
}

// Registered for UTF-8, the file's own encoding: the common patterns search the stored bytes as
// they are, without a conversion per row.
void jetLikeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int size = text ? sqlite3_value_bytes(argv[1]) : 0;
    // The pattern is usually the same for every row: keep it compiled while the statement runs.
    if (auto* cached = static_cast<JetLike*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, cached->matchesUtf8(text, size) ? 1 : 0);
        return;
    }
    auto compiled = std::make_unique<JetLike>(textArg(argv[0]));
    if (!compiled->isValid()) {
        sqlite3_result_error(ctx, kInvalidPatternMessage, -1);
        return;
    }
    sqlite3_result_int(ctx, compiled->matchesUtf8(text, size) ? 1 : 0);
    // SQLite may free it at once; nothing uses it after this call.
    sqlite3_set_auxdata(ctx, 0, compiled.release(), freeJetLike);
}

int jetNoCaseCollation(void*, int n1, const void* p1, int n2, const void* p2)
{
    return jetNoCaseCompareUtf8(static_cast<const char*>(p1), n1, static_cast<const char*>(p2), n2);
}

int jetSortCollation(void*, int n1, const void* p1, int n2, const void* p2)
{
    return jetSortCompareUtf8(static_cast<const char*>(p1), n1, static_cast<const char*>(p2), n2);
}

void check(sqlite3* h, int rc)
{
    if (rc != SQLITE_OK)
        throw errorFrom(h, rc);
}

} // namespace

// ---- Db ---------------------------------------------------------------------------------------

void Db::Closer::operator()(sqlite3* h) const noexcept
{
    // close_v2: statements still alive keep the connection as a zombie until they are finalised.
    sqlite3_close_v2(h);
}

Db::Db(sqlite3* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}
Db::Db(Db&&) noexcept = default;
Db& Db::operator=(Db&&) noexcept = default;
Db::~Db() = default;

void Db::close() noexcept
{
    m_handle.reset();
}

Db Db::open(const QString& path, int flags)
{
    if (const int rc = configureEngine(); rc != SQLITE_OK)
        throw errorFrom(nullptr, rc);
    if (path.isEmpty()) {
        // SQLite would open a private temporary database for "".
        throw StoreError(SQLITE_CANTOPEN, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    }
    const QString abs = absolutePath(path);
    refuseUnlessPlainFile(abs);
    const QByteArray engineName = resolvedName(abs);
    refuseTooLongName(engineName, abs);
    refuseForeignCompanions(engineName);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(abs).constData(), &raw, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    Db db(raw, abs);
    if (rc != SQLITE_OK)
        throw errorFrom(raw, rc);

    sqlite3* h = db.handle();
    check(h, sqlite3_extended_result_codes(h, 1));
    if (t_longLockWaitMs > 0)
        check(h, sqlite3_busy_handler(h, longLockWait, reinterpret_cast<void*>(std::intptr_t(t_longLockWaitMs))));
    else
        check(h, sqlite3_busy_timeout(h, kBusyTimeoutMs));
    check(h, sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr));
    check(h, sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr));
    // Foreign files: their schema may not run our functions behind our back.
    check(h, sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr));
    check(h, sqlite3_create_function_v2(h, "jet_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        nullptr, jetLikeFunction, nullptr, nullptr, nullptr));
    check(h, sqlite3_create_collation_v2(h, "JETNOCASE", SQLITE_UTF8, nullptr, jetNoCaseCollation, nullptr));
    check(h, sqlite3_create_collation_v2(h, "JETSORT", SQLITE_UTF8, nullptr, jetSortCollation, nullptr));

    // Opening reads nothing: a text file opens and fails only here.
    {
        Stmt probe(db, QStringLiteral("SELECT 1 FROM sqlite_master"));
        probe.step();
    }
    db.exec(QStringLiteral("PRAGMA secure_delete=ON"));
    return db;
}

void Db::useRollbackJournal()
{
    if (m_journalChosen || isReadOnly())
        return;
    m_journalChosen = true;
    // "main" only: a file attached to be read keeps its mode. If another program holds the file,
    // it stays as it is and the write goes on in its own mode.
    try {
        Stmt mode(*this, QStringLiteral("PRAGMA main.journal_mode=DELETE"));
        mode.step();
    } catch (const StoreError&) {
    }
}

Db Db::openReadOnly(const QString& path)
{
    return open(path, SQLITE_OPEN_READONLY);
}

Db Db::openReadWrite(const QString& path)
{
    return open(path, SQLITE_OPEN_READWRITE);
}

Db Db::createExclusive(const QString& path)
{
    if (path.isEmpty())
        throw StoreError(SQLITE_CANTOPEN, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    const QString abs = absolutePath(path);
    {
        // NewOnly refuses an existing file, so nothing already there is ever overwritten.
        QFile file(abs);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw StoreError(SQLITE_CANTOPEN, QStringLiteral("unable to create database file: ") + file.errorString());
    }
    try {
        return open(abs, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } catch (const StoreError&) {
        QFile::remove(abs);
        throw;
    }
}

bool Db::isReadOnly() const
{
    return sqlite3_db_readonly(handle(), "main") == 1;
}

void Db::exec(const QString& sql)
{
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw errorFrom(handle(), rc);
}

int Db::changes() const
{
    return sqlite3_changes(handle());
}

bool Db::hasTable(const QString& name)
{
    Stmt s(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1"));
    s.bind(1, name);
    return s.step();
}

QStringList Db::tableNames()
{
    QStringList names;
    Stmt s(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"));
    while (s.step())
        names.append(s.columnText(0));
    return names;
}

QStringList Db::columnNames(const QString& table)
{
    QStringList names;
    Stmt s(*this, QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    s.bind(1, table);
    while (s.step())
        names.append(s.columnText(0));
    return names;
}

qint64 Db::dataVersion()
{
    Stmt s(*this, QStringLiteral("PRAGMA data_version"));
    s.step();
    return s.columnInt64(0);
}

qint64 Db::freeSpaceBytes()
{
    Stmt s(*this, QStringLiteral("SELECT f.freelist_count * p.page_size FROM pragma_freelist_count AS f, "
                                 "pragma_page_size AS p"));
    return s.step() ? s.columnInt64(0) : 0;
}

void Db::copyFileTo(QFileDevice& out)
{
    sqlite3_file* file = nullptr;
    check(handle(), sqlite3_file_control(handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file));
    if (!file || !file->pMethods)
        throw StoreError(SQLITE_CANTOPEN, QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    sqlite3_int64 size = 0;
    check(handle(), file->pMethods->xFileSize(file, &size));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int n = int(std::min<sqlite3_int64>(chunk.size(), size - offset));
        check(handle(), file->pMethods->xRead(file, chunk.data(), n, offset));
        if (out.write(chunk.constData(), n) != n)
            throw StoreError(SQLITE_IOERR, out.errorString());
        offset += n;
    }
    if (!out.flush())
        throw StoreError(SQLITE_IOERR, out.errorString());
}

std::optional<Db::FileState> Db::fileState()
{
    try {
        // A statement with a row pending holds the read lock (or shares the transaction's), so no
        // commit can come between the header and the file's figures.
        Stmt hold(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        hold.step();
        sqlite3_file* file = nullptr;
        check(handle(), sqlite3_file_control(handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file));
        if (!file || !file->pMethods)
            return std::nullopt;
        // Read through the connection's own handle: another open of the file would drop its locks.
        unsigned char header[28] = {};
        if (file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK)
            return std::nullopt;
        if (header[18] == 2 || header[19] == 2)
            return std::nullopt; // WAL
        sqlite3_int64 size = 0;
        check(handle(), file->pMethods->xFileSize(file, &size));
        struct stat st = {};
        if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
            return std::nullopt;
        FileState state;
        state.changeCounter =
            quint32(header[24]) << 24 | quint32(header[25]) << 16 | quint32(header[26]) << 8 | quint32(header[27]);
        state.device = quint64(st.st_dev);
        state.inode = quint64(st.st_ino);
        state.size = size;
        state.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return state;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

// ---- Stmt -------------------------------------------------------------------------------------

Stmt::Stmt(Db& db, const QString& sql) : m_db(db.handle())
{
    if (!m_db)
        throw StoreError(SQLITE_MISUSE, QStringLiteral("database is not open"));
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), 0, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw errorFrom(m_db, rc);
    }
}

Stmt::Stmt(Stmt&& other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)), m_db(other.m_db) {}

Stmt& Stmt::operator=(Stmt&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_db = other.m_db;
    }
    return *this;
}

Stmt::~Stmt()
{
    finalize();
}

Stmt& Stmt::bind(int index, const QString& value)
{
    // UTF-8, the file's own encoding: SQLite's UTF-16 interface would drop a leading U+FEFF. A null
    // QString would bind NULL; the store always means text.
    const QByteArray utf8 = value.toUtf8();
    const int rc = sqlite3_bind_text(m_stmt, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()),
                                     SQLITE_TRANSIENT);
    check(m_db, rc);
    return *this;
}

Stmt& Stmt::bind(int index, qint64 value)
{
    check(m_db, sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Stmt& Stmt::bind(int index, const QByteArray& bytes)
{
    // A null pointer would bind NULL, which no stored blob or text equals.
    check(m_db, sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()),
                                  SQLITE_TRANSIENT));
    return *this;
}

bool Stmt::step()
{
    if (!m_stmt)
        return false; // an empty statement text
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw errorFrom(m_db, rc);
}

void Stmt::reset() noexcept
{
    sqlite3_reset(m_stmt);
}

void Stmt::finalize() noexcept
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

QString Stmt::columnText(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!p)
        return QString();
    return textFromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

std::string_view Stmt::columnUtf8(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!p)
        return {};
    return std::string_view(p, std::size_t(sqlite3_column_bytes(m_stmt, column)));
}

qint64 Stmt::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QByteArray Stmt::columnBytes(int column) const
{
    const void* p = sqlite3_column_blob(m_stmt, column);
    if (!p)
        return QByteArray();
    return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column));
}

bool Stmt::columnIsInteger(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

// ---- Transaction ------------------------------------------------------------------------------

Transaction::Transaction(Db& db) : m_db(db)
{
    m_db.useRollbackJournal();
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active && m_db.isOpen())
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    if (!m_active)
        return;
    m_db.exec(QStringLiteral("COMMIT"));
    m_active = false;
}

// ---- LongLockWait -----------------------------------------------------------------------------

LongLockWait::LongLockWait(int waitMs) : m_previous(t_longLockWaitMs)
{
    t_longLockWaitMs = waitMs;
}

LongLockWait::~LongLockWait()
{
    t_longLockWaitMs = m_previous;
}

QString engineVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

} // namespace qvl::db
