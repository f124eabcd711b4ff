#include "platform/db/db.h"

#include "platform/sys/codepage.h"
#include "support/named_pipe.h"
#include "support/notedb_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace qvl::db;
using namespace qvl::test;

namespace {

class DbEngine : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // A small note database with Cyrillic data.
    QString notes(const QString& name = QStringLiteral("заметки.qvl"))
    {
        const QString p = path(name);
        createNoteDb(p, {{u"Работа"_qs, u"ПЛАН на год"_qs, u"текст"_qs},
                         {u"работа"_qs, u"Отчёт"_qs, u"Весь план\r\nвыполнен"_qs},
                         {u"Дом"_qs, u"(RECYCLER)ёлка"_qs, u"купить"_qs},
                         {u"дом"_qs, u"Еда"_qs, u"хлеб"_qs}});
        return p;
    }

    template <typename F> static StoreError errorOf(F&& f)
    {
        try {
            f();
        } catch (const StoreError& e) {
            return e;
        }
        ADD_FAILURE() << "no StoreError thrown";
        return {};
    }

    static qint64 lastInsertRowId(Db& db)
    {
        Stmt s(db, QStringLiteral("SELECT last_insert_rowid()"));
        s.step();
        return s.columnInt64(0);
    }

    static QStringList column(Db& db, const QString& sql)
    {
        QStringList values;
        Stmt s(db, sql);
        while (s.step())
            values.append(s.columnText(0));
        return values;
    }

    QTemporaryDir dir;
};

// Restores the current folder after a test that needs relative names.
struct CurrentFolder
{
    explicit CurrentFolder(const QString& folder) : saved(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(saved); }
    QString saved;
};

} // namespace

using namespace Qt::StringLiterals;

TEST_F(DbEngine, EmptyAndMissingPathsAreNotFoundAndCreateNothing)
{
    const QString missing = path(u"нет.qvl"_s);
    for (const QString& p : {QString(), missing}) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_EQ(errorOf([&] { Db::openReadOnly(p); }).number, SQLITE_CANTOPEN);
        EXPECT_EQ(errorOf([&] { Db::openReadWrite(p); }).number, SQLITE_CANTOPEN);
    }
    EXPECT_EQ(errorOf([] { Db::createExclusive(QString()); }).number, SQLITE_CANTOPEN);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DbEngine, UriAndMemoryNamesArePlainFileNames)
{
    CurrentFolder here(dir.path());
    // Missing: an error, not an in-memory or URI database, and no file appears.
    EXPECT_EQ(errorOf([] { Db::openReadOnly(u":memory:"_s); }).number, SQLITE_CANTOPEN);
    EXPECT_EQ(errorOf([] { Db::openReadWrite(u"file:x?mode=memory"_s); }).number, SQLITE_CANTOPEN);
    EXPECT_TRUE(files().isEmpty());

    createNoteDb(path(u":memory:"_s));
    createNoteDb(path(u"file:x"_s));
    for (const QString& name : {u":memory:"_s, u"file:x"_s}) {
        Db db = Db::openReadOnly(name);
        EXPECT_TRUE(db.hasTable(u"Data1"_s)) << name.toStdString();
        EXPECT_EQ(db.path(), path(name));
    }
    Db created = Db::createExclusive(u"file:new"_s);
    EXPECT_TRUE(QFile::exists(path(u"file:new"_s)));
}

TEST_F(DbEngine, TextFileFailsAtOpenAndStaysUntouched)
{
    const QString p = path(u"записка.txt"_s);
    createTextFile(p);
    const QByteArray before = fileBytes(p);
    for (bool readOnly : {true, false}) {
        const StoreError e = errorOf([&] { readOnly ? Db::openReadOnly(p) : Db::openReadWrite(p); });
        EXPECT_EQ(e.number, SQLITE_NOTADB);
        EXPECT_EQ(e.description, u"file is not a database"_s);
    }
    EXPECT_EQ(fileBytes(p), before);
}

// A named pipe would keep the open or the first read waiting for a writer for good, and a folder
// would read as a disk I/O error: what is not a plain file (or a link to one) is refused at once
// and left as it is.
TEST_F(DbEngine, WhatIsNotAPlainFileIsRefusedAtOnce)
{
    const QString pipe = path(u"канал.qvl"_s);
    ASSERT_TRUE(makeNamedPipe(pipe));
    const QString linkToPipe = path(u"ссылка.qvl"_s);
    ASSERT_TRUE(QFile::link(pipe, linkToPipe));
    const QString folder = path(u"папка.qvl"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct
    {
        QString path;
        const char* kind;
    } cases[] = {
        {pipe, "a named pipe"}, {linkToPipe, "a named pipe"}, {folder, "a folder"}, {u"/dev/null"_s, "a device"}};
    for (const auto& c : cases) {
        for (bool readOnly : {true, false}) {
            SCOPED_TRACE(c.path.toStdString() + (readOnly ? " read-only" : " read-write"));
            PipeWatch watch(pipe);
            const StoreError e = errorOf([&] { readOnly ? Db::openReadOnly(c.path) : Db::openReadWrite(c.path); });
            EXPECT_FALSE(watch.waited());
            EXPECT_EQ(e.number, SQLITE_CANTOPEN);
            EXPECT_EQ(e.description, c.path + u": not a plain file but "_s + QLatin1String(c.kind) + u", not opened"_s);
        }
    }
    // Nothing was made beside them either.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{u"канал.qvl"_s, u"папка.qvl"_s, u"ссылка.qvl"_s}));
    EXPECT_TRUE(QDir(folder).isEmpty());

    const QString linkToNotes = path(u"на заметки.qvl"_s);
    ASSERT_TRUE(QFile::link(notes(), linkToNotes));
    EXPECT_TRUE(Db::openReadOnly(linkToNotes).hasTable(u"Data1"_s));
}

// The engine opens more files than the one it is given: a pipe under the journal's name fails the
// open without waiting either.
TEST_F(DbEngine, APipeUnderTheJournalsNameFailsWithoutWaiting)
{
    const QString p = notes(u"n.qvl"_s);
    const QString journal = p + u"-journal"_s;
    ASSERT_TRUE(makeNamedPipe(journal));
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        PipeWatch watch(journal);
        const StoreError e = errorOf([&] { readOnly ? Db::openReadOnly(p) : Db::openReadWrite(p); });
        EXPECT_FALSE(watch.waited());
        EXPECT_NE(e.number, 0);
    }
}

TEST_F(DbEngine, EmptyFileOpensAndHasNoNoteTable)
{
    const QString p = path(u"пусто.qvl"_s);
    createEmptyFile(p);
    Db db = Db::openReadWrite(p);
    const StoreError e = errorOf([&] { Stmt s(db, u"SELECT * FROM [Data1]"_s); });
    EXPECT_EQ(e.number, jet::TableNotFound);
    EXPECT_EQ(e.description, u"no such table: Data1"_s);
    db.close();
    EXPECT_EQ(QFileInfo(p).size(), 0);
}

TEST_F(DbEngine, DoubleQuotedNamesAreNeverStrings)
{
    Db db = Db::openReadOnly(notes());
    EXPECT_EQ(errorOf([&] { Stmt s(db, u"SELECT \"nosuchcol\" FROM [Data1]"_s); }).number, jet::ColumnMissing);
    EXPECT_EQ(errorOf([&] { Stmt s(db, u"SELECT [TitleFunction] FROM [Data1] WHERE [Nope]=1"_s); }).number,
              jet::ColumnMissing);
}

TEST_F(DbEngine, LockedFileIsReportedAs3734)
{
    const QString p = notes();
    Db writer = Db::openReadWrite(p);
    ExclusiveLock lock(p);
    const StoreError atOpen = errorOf([&] { Db::openReadOnly(p); });
    EXPECT_EQ(atOpen.number, jet::FileLocked);
    EXPECT_EQ(atOpen.description, u"database is locked"_s);
    EXPECT_EQ(errorOf([&] { Transaction t(writer); }).number, jet::FileLocked);
}

TEST_F(DbEngine, WritesLeaveNoJournalFilesBeside)
{
    const QString p = notes(u"n.qvl"_s);
    // A foreign file left in WAL mode is only read as it is, by either kind of connection...
    execSql(p, u"PRAGMA journal_mode=WAL"_s);
    const QByteArray before = fileBytes(p);
    for (bool readOnly : {true, false}) {
        Db db = readOnly ? Db::openReadOnly(p) : Db::openReadWrite(p);
        EXPECT_EQ(column(db, u"SELECT count(*) FROM [Data1]"_s), QStringList{u"4"_s});
        EXPECT_EQ(column(db, u"PRAGMA journal_mode"_s), QStringList{u"wal"_s});
    }
    EXPECT_EQ(fileBytes(p), before);
    // ...and goes back to the rollback journal on its first write.
    {
        Db db = Db::openReadWrite(p);
        Transaction t(db);
        db.exec(u"INSERT INTO [Data1]([TitleFunction]) VALUES('x')"_s);
        t.commit();
        EXPECT_EQ(column(db, u"PRAGMA journal_mode"_s), QStringList{u"delete"_s});
        EXPECT_EQ(column(db, u"PRAGMA secure_delete"_s), QStringList{u"1"_s});
    }
    {
        Db ro = Db::openReadOnly(p);
    }
    EXPECT_EQ(files(), QStringList{u"n.qvl"_s});
    EXPECT_EQ(readNotes(p).size(), 5u);
}

TEST_F(DbEngine, TransactionRollsBackUnlessCommitted)
{
    const QString p = notes();
    Db db = Db::openReadWrite(p);
    {
        Transaction t(db);
        db.exec(u"DELETE FROM [Data1]"_s);
    }
    EXPECT_EQ(readNotes(p).size(), 4u);
    {
        Transaction t(db);
        Stmt s(db, u"INSERT INTO [Data1]([ProgramLanguage],[TitleFunction],[TextFunction]) VALUES(?1,?2,?3)"_s);
        s.bind(1, u"Ж'; DROP TABLE Data1; --"_s).bind(2, QString()).bind(3, u"Ї"_s);
        EXPECT_FALSE(s.step());
        t.commit();
    }
    const auto rows = readNotes(p);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back().group, u"Ж'; DROP TABLE Data1; --"_s);
    EXPECT_EQ(rows.back().text, u"Ї"_s);
    EXPECT_EQ(rows.back().id, lastInsertRowId(db));
}

TEST_F(DbEngine, CreateExclusiveNeverTouchesAnExistingFile)
{
    const QString p = notes();
    const QByteArray before = fileBytes(p);
    EXPECT_EQ(errorOf([&] { Db::createExclusive(p); }).number, SQLITE_CANTOPEN);
    EXPECT_EQ(fileBytes(p), before);

    const QString fresh = path(u"новая.qvl"_s);
    Db db = Db::createExclusive(fresh);
    db.exec(u"CREATE TABLE [Data1]([id] INTEGER PRIMARY KEY AUTOINCREMENT, [TitleFunction] TEXT)"_s);
    EXPECT_TRUE(db.hasTable(u"Data1"_s));
}

TEST_F(DbEngine, NullColumnsReadAsEmptyAndZero)
{
    const QString p = notes();
    execSql(p, u"INSERT INTO [Data1]([id],[ProgramLanguage],[TitleFunction],[TextFunction]) "
               "VALUES(16777217,NULL,NULL,NULL)"_s);
    Db db = Db::openReadOnly(p);
    Stmt s(db, u"SELECT [ProgramLanguage],[TitleFunction],NULL,[id], NOT jet_like('(RECYCLER)*',[TitleFunction]) "
               "FROM [Data1] WHERE [id]=?1"_s);
    s.bind(1, qint64(16777217));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.columnText(0), QString());
    EXPECT_EQ(s.columnInt64(2), 0);
    EXPECT_EQ(s.columnInt64(3), 16777217);
    EXPECT_EQ(s.columnInt64(4), 1); // a NULL title is no bin note
}

// Every character a text holds is stored as UTF-8 and read back as it was, and the Like function
// sees the same characters in its literal and its wildcard shapes.
TEST_F(DbEngine, TextsKeepEveryCharacterAndLikeShapesAgreeOnThem)
{
    QString everyCp1251;
    for (int b = 0; b < 256; ++b)
        everyCp1251.append(qvl::sys::cp1251ToChar(static_cast<unsigned char>(b)));
    const QString texts[] = {u"\uFEFFРабота"_s, u"\uFEFF\uFEFF"_s, u"Работа\uFEFF"_s, u"😁 улыбка 𝄞 и \U0002A6D6"_s,
                             everyCp1251};
    // Pattern characters stand for themselves inside brackets.
    auto literal = [](const QString& text) {
        QString out;
        for (const QChar c : text)
            out += QStringView(u"*?#[").contains(c) ? u"["_s + c + u"]"_s : QString(c);
        return out;
    };

    const QString p = notes();
    Db db = Db::openReadWrite(p);
    Stmt insert(db, u"INSERT INTO [Data1]([ProgramLanguage],[TitleFunction],[TextFunction]) VALUES(?1,?1,?1)"_s);
    for (const QString& text : texts) {
        insert.bind(1, text).step();
        insert.reset();
        const qint64 id = lastInsertRowId(db);
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());

        Stmt read(db, u"SELECT [TextFunction], hex([TextFunction]) FROM [Data1] WHERE [id]=?1"_s);
        read.bind(1, id);
        ASSERT_TRUE(read.step());
        EXPECT_TRUE(read.columnText(0) == text);
        EXPECT_EQ(read.columnText(1), QString::fromLatin1(text.toUtf8().toHex().toUpper()));

        const QString lit = literal(text);
        const QString tail = literal(text.mid(text.at(0).isHighSurrogate() ? 2 : 1));
        const QString first = text.at(0).isHighSurrogate() ? u"??"_s : u"?"_s;
        const QString patterns[] = {lit,          lit + u"*"_s,          u"*"_s + lit, u"*"_s + lit + u"*"_s,
                                    first + tail, first + tail + u"*"_s, u"*"_s + tail};
        for (const QString& pattern : patterns) {
            Stmt like(db, u"SELECT jet_like(?1,[TextFunction]) FROM [Data1] WHERE [id]=?2"_s);
            like.bind(1, pattern).bind(2, id);
            ASSERT_TRUE(like.step());
            EXPECT_EQ(like.columnInt64(0), 1) << pattern.toUtf8().toHex().toStdString();
        }
    }
}

TEST_F(DbEngine, LikeFunctionFoldsCyrillicWhereBuiltInLikeDoesNot)
{
    Db db = Db::openReadOnly(notes());
    auto titles = [&](const QString& where, const QString& pattern) {
        Stmt s(db, u"SELECT [TitleFunction] FROM [Data1] WHERE "_s + where + u" ORDER BY [id]"_s);
        s.bind(1, pattern);
        QStringList out;
        while (s.step())
            out.append(s.columnText(0));
        return out;
    };
    const QStringList both{u"ПЛАН на год"_s, u"Отчёт"_s};
    EXPECT_EQ(titles(u"jet_like(?1,[TitleFunction]) OR jet_like(?1,[TextFunction])"_s, u"*план*"_s), both);
    EXPECT_EQ(titles(u"[TitleFunction] LIKE ?1 OR [TextFunction] LIKE ?1"_s, u"%план%"_s), QStringList{u"Отчёт"_s});
    EXPECT_EQ(titles(u"jet_like(?1,[TitleFunction])"_s, u"(recycler)*"_s), QStringList{u"(RECYCLER)ёлка"_s});

    Stmt bad(db, u"SELECT count(*) FROM [Data1] WHERE jet_like(?1,[TitleFunction])"_s);
    bad.bind(1, u"[абв"_s);
    EXPECT_EQ(errorOf([&] { bad.step(); }).number, jet::InvalidPattern);
}

TEST_F(DbEngine, CollationsGroupWithoutCaseAndSortYoAfterYe)
{
    Db db = Db::openReadOnly(notes());
    EXPECT_EQ(column(db, u"SELECT [ProgramLanguage] FROM [Data1] GROUP BY [ProgramLanguage] COLLATE JETNOCASE "
                         "ORDER BY [ProgramLanguage] COLLATE JETSORT"_s)
                  .size(),
              2);
    EXPECT_EQ(column(db, u"SELECT [TitleFunction] FROM [Data1] ORDER BY [TitleFunction] COLLATE JETSORT"_s),
              (QStringList{u"(RECYCLER)ёлка"_s, u"Еда"_s, u"Отчёт"_s, u"ПЛАН на год"_s}));
    EXPECT_EQ(column(db, u"SELECT 'ёж' = 'ЁЖ' COLLATE JETNOCASE, 'ёж' = 'еж' COLLATE JETNOCASE, "
                         "'е' < 'ё' COLLATE JETSORT AND 'ё' < 'ж' COLLATE JETSORT"_s),
              QStringList{u"1"_s});
}

TEST_F(DbEngine, SchemaQueriesCompareNamesExactly)
{
    const QString p = path(u"x.qvl"_s);
    createNoteDb(p, {}, NoteDbOptions::withExtras());
    Db db = Db::openReadOnly(p);
    EXPECT_TRUE(db.hasTable(u"Data1"_s));
    EXPECT_FALSE(db.hasTable(u"data1"_s));
    EXPECT_EQ(db.tableNames(), (QStringList{u"Other"_s, u"Data1"_s, u"sqlite_sequence"_s, u"QvlProperties"_s}));
    EXPECT_EQ(db.columnNames(u"Data1"_s),
              (QStringList{u"id"_s, u"ProgramLanguage"_s, u"TitleFunction"_s, u"TextFunction"_s, u"Extra"_s}));
    EXPECT_TRUE(db.columnNames(u"Nope"_s).isEmpty());
}

TEST_F(DbEngine, FreeSpaceBytesCountsThePagesACompactionGivesBack)
{
    const QString p = notes();
    execSql(p, u"INSERT INTO [Data1]([TextFunction]) SELECT hex(randomblob(20000)) FROM [Data1];"
               "DELETE FROM [Data1] WHERE length([TextFunction]) > 1000"_s);
    {
        Db db = Db::openReadOnly(p);
        EXPECT_GT(db.freeSpaceBytes(), 0);
    }
    const qint64 before = QFileInfo(p).size();
    {
        Db db = Db::openReadWrite(p);
        db.exec(u"VACUUM"_s);
        EXPECT_EQ(db.freeSpaceBytes(), 0);
    }
    EXPECT_EQ(readNotes(p).size(), 4u);
    EXPECT_LT(QFileInfo(p).size(), before);
}

TEST_F(DbEngine, WriteProtectedFileOpensButRefusesWrites)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores file permissions";
    const QString p = notes();
    QFile::setPermissions(p, QFile::ReadOwner);
    Db db = Db::openReadWrite(p);
    EXPECT_TRUE(db.isReadOnly());
    EXPECT_EQ(errorOf([&] { db.exec(u"DELETE FROM [Data1]"_s); }).number & 0xff, SQLITE_READONLY);
}

// ---- What the engine opens beside the database ----

namespace {

// Holds a read lease on a file from a child process, as a file manager or an indexer may, and
// gives it up a little after an open for writing breaks it.
class ReadLease
{
public:
    explicit ReadLease(const QString& path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls safe after a fork in a threaded program.
            sigset_t io;
            sigemptyset(&io);
            sigaddset(&io, SIGIO);
            sigprocmask(SIG_BLOCK, &io, nullptr);
            const int fd = ::open(name.constData(), O_RDONLY);
            const char held = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
            [[maybe_unused]] const auto n = ::write(ready[1], &held, 1);
            const timespec patience{10, 0};
            if (held != 'y' || sigtimedwait(&io, nullptr, &patience) != SIGIO)
                ::_exit(1);
            const timespec linger{0, 200'000'000};
            nanosleep(&linger, nullptr);
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            ::_exit(0);
        }
        ::close(ready[1]);
        char held = 'n';
        m_held = m_child > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;
    ~ReadLease() { broken(); }

    bool held() const { return m_held; }
    // Waits for the child: true when an open broke the lease and it was given up.
    bool broken()
    {
        if (m_child <= 0)
            return false;
        int status = 0;
        ::waitpid(std::exchange(m_child, -1), &status, 0);
        m_broken = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return m_broken;
    }

private:
    pid_t m_child = -1;
    bool m_held = false;
    bool m_broken = false;
};

bool isFifo(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The bytes of a plain file (or of the one a link leads to); nothing for a pipe or a device.
QByteArray plainBytes(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) ? fileBytes(path)
                                                                                        : QByteArray();
}

constexpr uid_t kOtherUser = 65534; // nobody

} // namespace

// The engine seeds its random numbers from the system's random source; refused that, it would
// seed them from the time and the process id, the same for every seeding within a second.
TEST_F(DbEngine, RandomNumbersComeFromTheSystemsRandomSource)
{
    Db db = Db::openReadOnly(notes());
    QStringList blobs;
    for (int i = 0; i < 3; ++i) {
        sqlite3_randomness(0, nullptr); // seeds again from the VFS
        blobs += column(db, u"SELECT hex(randomblob(16))"_s);
    }
    blobs.removeDuplicates();
    EXPECT_EQ(blobs.size(), 3) << blobs.join(u' ').toStdString();
}

// An open for writing breaks another program's read lease on the file: the open waits for the
// lease to be given up, as every program's open does, and the save goes through.
TEST_F(DbEngine, ASaveUnderAReadLeaseWaitsForTheLeaseToBeGivenUp)
{
    const QString p = notes();
    ReadLease lease(p);
    ASSERT_TRUE(lease.held());
    Db db = Db::openReadWrite(p);
    EXPECT_FALSE(db.isReadOnly());
    {
        Transaction t(db);
        db.exec(u"INSERT INTO [Data1]([TitleFunction]) VALUES('под арендой')"_s);
        t.commit();
    }
    EXPECT_TRUE(lease.broken());
    EXPECT_EQ(readNotes(p).size(), 5u);
}

// The engine's own open of a database name, past the connect's check: what is not a plain file
// fails at once and is never read.
TEST_F(DbEngine, TheEnginesOpenRefusesWhatIsNotAPlainFile)
{
    const QString pipe = path(u"канал.qvl"_s);
    ASSERT_TRUE(makeNamedPipe(pipe));
    for (const QString& name : {pipe, u"/dev/zero"_s}) {
        SCOPED_TRACE(name.toStdString());
        PipeWatch watch(pipe);
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(name).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        const int read =
            rc == SQLITE_OK ? sqlite3_exec(raw, "SELECT 1 FROM sqlite_master", nullptr, nullptr, nullptr) : rc;
        sqlite3_close_v2(raw);
        EXPECT_FALSE(watch.waited());
        EXPECT_EQ(read & 0xff, SQLITE_CANTOPEN);
    }
    EXPECT_TRUE(isFifo(pipe));
}

// A journal put beside the database by someone else is never rolled into it, nor written into:
// the connect stops with a message naming it, and both files stay as they were. The hot journal
// here would turn the database into the copy it was taken from, in which a note was changed.
TEST_F(DbEngine, AJournalThatIsNotTheUsersOwnIsLeftAloneAndNamed)
{
    const QString p = notes(u"n.qvl"_s);
    const QString forged = path(u"forged.qvl"_s);
    ASSERT_TRUE(QFile::copy(p, forged));
    execSql(forged, u"UPDATE [Data1] SET [TitleFunction]='INJECTED'"_s);
    const QString hot = path(u"hot.qvl"_s);
    createHotJournalCopy(forged, hot);
    const QString hotJournal = hot + u"-journal"_s;
    const QByteArray before = fileBytes(p);
    const bool root = geteuid() == 0;

    const struct
    {
        const char* what;
        const char* suffix;
        std::function<bool(const QString&)> plant;
    } cases[] = {
        {"another user's hot journal", "-journal",
         [&](const QString& at) {
             return root && QFile::copy(hotJournal, at) &&
                    ::chown(QFile::encodeName(at).constData(), kOtherUser, kOtherUser) == 0;
         }},
        {"a second name of a hot journal", "-journal",
         [&](const QString& at) {
             return ::link(QFile::encodeName(hotJournal).constData(), QFile::encodeName(at).constData()) == 0;
         }},
        {"a link to a hot journal", "-journal", [&](const QString& at) { return QFile::link(hotJournal, at); }},
        {"a named pipe", "-journal", [](const QString& at) { return makeNamedPipe(at); }},
        {"a link to a device", "-journal", [](const QString& at) { return QFile::link(u"/dev/zero"_s, at); }},
        {"another user's WAL file", "-wal",
         [&](const QString& at) {
             return root && QFile::copy(hotJournal, at) &&
                    ::chown(QFile::encodeName(at).constData(), kOtherUser, kOtherUser) == 0;
         }},
        {"a pipe as the shared memory", "-shm", [](const QString& at) { return makeNamedPipe(at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString planted = p + QLatin1String(c.suffix);
        if (!c.plant(planted)) {
            ASSERT_FALSE(root) << "could not plant";
            continue; // another user's file takes root to make
        }
        struct stat plantedBefore = {};
        ASSERT_EQ(::lstat(QFile::encodeName(planted).constData(), &plantedBefore), 0);
        const QByteArray plantedBytes = plainBytes(planted);
        for (bool readOnly : {true, false}) {
            PipeWatch watch(planted);
            const StoreError e = errorOf([&] { readOnly ? Db::openReadOnly(p) : Db::openReadWrite(p); });
            EXPECT_FALSE(watch.waited());
            EXPECT_EQ(e.text(), u"#14: "_s + planted + u": not this user's own plain file, left as it is"_s);
        }
        struct stat plantedAfter = {};
        ASSERT_EQ(::lstat(QFile::encodeName(planted).constData(), &plantedAfter), 0);
        EXPECT_EQ(plantedAfter.st_ino, plantedBefore.st_ino);
        EXPECT_EQ(plainBytes(planted), plantedBytes);
        EXPECT_EQ(fileBytes(p), before);
        ASSERT_TRUE(QFile::remove(planted));
    }
    EXPECT_EQ(queryColumn(p, u"SELECT [TitleFunction] FROM [Data1] WHERE [TitleFunction]='INJECTED'"_s), QStringList());
}

// A journal put there after the connect, before the write that makes one: the engine's own open
// keeps the same rule, and writes nothing into it.
TEST_F(DbEngine, AJournalPutThereAfterTheConnectIsNeverWritten)
{
    const QString p = notes(u"n.qvl"_s);
    const QString journal = p + u"-journal"_s;
    const QString other = path(u"other.txt"_s);
    createTextFile(other);
    const bool root = geteuid() == 0;
    const struct
    {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"another user's file",
         [&] {
             return root && QFile::copy(other, journal) &&
                    ::chown(QFile::encodeName(journal).constData(), kOtherUser, kOtherUser) == 0;
         }},
        {"a second name of a file",
         [&] { return ::link(QFile::encodeName(other).constData(), QFile::encodeName(journal).constData()) == 0; }},
        {"a link to a file", [&] { return QFile::link(other, journal); }},
        {"a named pipe", [&] { return makeNamedPipe(journal); }},
    };
    const QByteArray otherBytes = fileBytes(other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Db db = Db::openReadWrite(p);
        if (!c.plant()) {
            ASSERT_FALSE(root) << "could not plant";
            continue;
        }
        const QByteArray plantedBytes = plainBytes(journal);
        {
            PipeWatch watch(journal);
            EXPECT_NE(errorOf([&] {
                          Transaction t(db);
                          db.exec(u"UPDATE [Data1] SET [TitleFunction]='x'"_s);
                          t.commit();
                      }).number,
                      0);
            EXPECT_FALSE(watch.waited());
        }
        EXPECT_EQ(plainBytes(journal), plantedBytes);
        EXPECT_EQ(fileBytes(other), otherBytes);
        ASSERT_TRUE(QFile::remove(journal));
        // Read alone, a pipe there would keep the check for a journal to roll back waiting.
        if (std::string_view(c.what) == "a named pipe") {
            Db reader = Db::openReadOnly(p);
            ASSERT_TRUE(makeNamedPipe(journal));
            PipeWatch watch(journal);
            errorOf([&] { column(reader, u"SELECT count(*) FROM [Data1]"_s); });
            EXPECT_FALSE(watch.waited());
            ASSERT_TRUE(QFile::remove(journal));
        }
    }
    EXPECT_EQ(readNotes(p).size(), 4u);
    EXPECT_EQ(queryColumn(p, u"SELECT count(*) FROM [Data1] WHERE [TitleFunction]='x'"_s), QStringList{u"0"_s});
}

// The engine's limit on a name, its journal's name included, is far below the system's: a longer
// path is refused with a message that says so, not as a file that cannot be opened.
TEST_F(DbEngine, APathTooLongForTheEngineSaysSo)
{
    const int limit = sqlite3_vfs_find(nullptr)->mxPathname - int(std::strlen("-journal"));
    QString deep = dir.path();
    while (QFile::encodeName(deep).size() < limit - 40) {
        deep += u"/папка"_s;
        ASSERT_TRUE(QDir().mkpath(deep));
    }
    auto at = [&](int bytes) {
        const int fill = bytes - int(QFile::encodeName(deep).size()) - 5; // "/" and ".qvl"
        return deep + u"/"_s + QString(fill, u'z') + u".qvl"_s;
    };
    const QString longest = at(limit);
    const QString tooLong = at(limit + 1);
    ASSERT_EQ(QFile::encodeName(tooLong).size(), limit + 1);
    createNoteDb(longest);
    ASSERT_TRUE(QFile::copy(longest, tooLong)); // no SQLite tool could make it there
    EXPECT_TRUE(Db::openReadWrite(longest).hasTable(u"Data1"_s));
    for (bool readOnly : {true, false}) {
        const StoreError e = errorOf([&] { readOnly ? Db::openReadOnly(tooLong) : Db::openReadWrite(tooLong); });
        EXPECT_EQ(e.number, SQLITE_CANTOPEN);
        EXPECT_EQ(
            e.description,
            u"Путь к файлу слишком длинный (%1 байт, допустимо не более %2), файл не открыт: "_s.arg(limit + 1).arg(
                limit) +
                tooLong);
    }
}
