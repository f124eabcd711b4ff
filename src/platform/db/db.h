#pragma once

#include "platform/db/storeerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string_view>

class QFileDevice;
struct sqlite3;
struct sqlite3_stmt;

namespace qvl::db {

class Stmt;

// One connection to a database file. Every connection has the program's Like function
// jet_like(pattern, value) and the collations JETNOCASE and JETSORT, double-quoted string literals
// switched off, a short busy timeout (unless opened under a LongLockWait) and secure_delete on;
// a connection that writes switches the file to the rollback journal first. Paths are plain file
// names (never URIs); a relative path is taken from the current folder. Only a plain file or a
// link to one opens, and a path longer than the engine takes is refused as too long; nothing the
// engine opens as the database or its journals ever waits for a writer or a reader, as a named
// pipe would, while a lease another program holds on the file is waited out. A journal, WAL or
// shared-memory file beside the database that is not the user's own plain file with one link is
// never read or written: the open fails naming it. Every failing call throws StoreError.
class Db
{
public:
    // Neither opener ever creates a file; "" counts as a file that does not exist.
    static Db openReadOnly(const QString& path);
    // A write-protected file opens all the same; writes then fail with SQLITE_READONLY.
    static Db openReadWrite(const QString& path);
    // Creates a new, empty database file; fails when anything already exists at the path.
    static Db createExclusive(const QString& path);

    Db(Db&&) noexcept;
    Db& operator=(Db&&) noexcept;
    ~Db();

    void close() noexcept;
    bool isOpen() const { return m_handle != nullptr; }
    sqlite3* handle() const { return m_handle.get(); }
    // The absolute path the connection was opened with.
    const QString& path() const { return m_path; }
    bool isReadOnly() const;

    // Switches a file left in WAL mode (by another program) back to the rollback journal, so that
    // no -wal and -shm files stay beside it; once per connection, and only on one that may write.
    // Every Transaction does it first; a write outside one (the compaction) calls it itself. A file
    // that is only read keeps its mode, and every byte.
    void useRollbackJournal();

    // Runs statements without parameters and without rows (several may be separated by ";").
    void exec(const QString& sql);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    // Table names compare exactly (letter case counts); tables only, no views.
    bool hasTable(const QString& name);
    QStringList tableNames();                      // in creation order
    QStringList columnNames(const QString& table); // in column order; empty for a missing table

    // Changes whenever another connection commits to the file; read in a transaction, it tells
    // whether anything changed since an earlier read.
    qint64 dataVersion();
    // Bytes held by free pages (what a compaction could give back).
    qint64 freeSpaceBytes();
    // Writes the database file's bytes as they are to out (open for writing), read through the
    // connection's own file handle: opening and closing the file anywhere else in the process
    // would drop the engine's locks on it. Held inside a read transaction, the copy is one
    // committed state.
    void copyFileTo(QFileDevice& out);

    // What tells one committed state of the file from another, for any connection, also one of
    // another program: the change counter of the file's header (bytes 24..27, which every commit
    // counts up in the rollback-journal mode), the file's identity, its size and its modification
    // time. Nothing for a file in WAL mode, whose commits leave the counter alone, or when the
    // file cannot be read. Inside a read transaction the state is the one that transaction reads.
    struct FileState
    {
        quint32 changeCounter = 0;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileState&) const = default;
    };
    std::optional<FileState> fileState();

private:
    struct Closer
    {
        void operator()(sqlite3* h) const noexcept;
    };
    Db(sqlite3* handle, QString path);
    static Db open(const QString& path, int flags);

    std::unique_ptr<sqlite3, Closer> m_handle;
    QString m_path;
    bool m_journalChosen = false;
};

// A prepared statement. Parameters count from 1, columns from 0. NULL columns read as "" and 0.
class Stmt
{
public:
    Stmt(Db& db, const QString& sql);
    Stmt(Stmt&&) noexcept;
    Stmt& operator=(Stmt&&) noexcept;
    ~Stmt();

    Stmt& bind(int index, const QString& value);
    Stmt& bind(int index, qint64 value);
    // A blob of exactly these bytes, an empty one too (never NULL).
    Stmt& bind(int index, const QByteArray& bytes);

    // True while there is a row to read; false when the statement is done.
    bool step();
    // Makes the statement runnable again; the bindings stay.
    void reset() noexcept;
    // Releases the statement (and any lock its reading holds) before the destructor would.
    void finalize() noexcept;

    QString columnText(int column) const;
    // The column's stored UTF-8 bytes, without a conversion; valid until the next step, reset or
    // read of the same column in another form.
    std::string_view columnUtf8(int column) const;
    qint64 columnInt64(int column) const;
    // The column's bytes as the engine holds them, without a conversion (empty for NULL).
    QByteArray columnBytes(int column) const;
    // True when the column holds an integer as stored, not a text, a fraction or NULL that would
    // read as one.
    bool columnIsInteger(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
};

// One transaction (BEGIN IMMEDIATE: the write lock is taken at once, so a locked file fails here
// and not halfway through). Rolled back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(Db& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Db& m_db;
    bool m_active = false;
};

// While one is alive, the connections this thread opens wait up to waitMs for a lock that another
// program holds, trying again every millisecond. The short default wait tries at growing intervals,
// up to 100 ms apart, and so keeps missing the brief gaps of a program that commits back to back.
class LongLockWait
{
public:
    explicit LongLockWait(int waitMs);
    LongLockWait(const LongLockWait&) = delete;
    LongLockWait& operator=(const LongLockWait&) = delete;
    ~LongLockWait();

private:
    int m_previous;
};

// The engine's version text, e.g. "3.40.1".
QString engineVersion();

} // namespace qvl::db
