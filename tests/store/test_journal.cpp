// Reading beside another program's write: the journal of a writer at work costs no lock wait and
// is never touched; the journal of a writer that died is rolled back before the next read.
#include "store_fixture.h"

#include <QFile>

#include <sqlite3.h>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// The default file system of the engine, with every lock that the process asks for on a database
// file (not on a journal) above a shared one counted: a reader that asks for one waits whenever a
// writer holds the file.
class LockCounter
{
public:
    LockCounter()
    {
        s_base = sqlite3_vfs_find(nullptr);
        s_vfs = *s_base;
        s_vfs.zName = "qvl-lock-counter";
        s_vfs.pNext = nullptr;
        s_vfs.xOpen = open;
        sqlite3_vfs_register(&s_vfs, 1);
        s_writeLocks = 0;
    }
    ~LockCounter()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_base, 1);
    }
    LockCounter(const LockCounter&) = delete;
    LockCounter& operator=(const LockCounter&) = delete;

    int writeLocks() const { return s_writeLocks; }
    void reset() { s_writeLocks = 0; }

private:
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int rc = s_base->xOpen(s_base, name, file, flags, outFlags);
        if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_MAIN_DB) || !file->pMethods)
            return rc;
        if (!s_original) {
            s_original = file->pMethods;
            s_methods = *s_original;
            s_methods.xLock = lock;
        }
        if (file->pMethods == s_original)
            file->pMethods = &s_methods;
        return rc;
    }
    static int lock(sqlite3_file* file, int level)
    {
        if (level > SQLITE_LOCK_SHARED)
            ++s_writeLocks;
        return s_original->xLock(file, level);
    }

    static inline sqlite3_vfs* s_base = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline const sqlite3_io_methods* s_original = nullptr;
    static inline sqlite3_io_methods s_methods{};
    static inline int s_writeLocks = 0;
};

void run(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error ? error : "?");
        sqlite3_free(error);
    }
}

const std::vector<FixtureNote> kNotes = {
    {u"Работа"_s, u"План"_s, u"цели"_s, 1},
    {u"Дом"_s, u"Покупки"_s, u"хлеб"_s, 2},
};

class BesideAWriter : public StoreFixture
{
protected:
    void SetUp() override
    {
        file = path(u"общая.qvl"_s);
        connect(file, kNotes);
    }
    void TearDown() override
    {
        if (writer)
            sqlite3_close(writer);
    }

    // Another program that has begun a write and not finished it: its journal stands beside the
    // file, and it holds the file's reserved lock.
    void beginForeignWrite()
    {
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &writer, SQLITE_OPEN_READWRITE, "unix"),
                  SQLITE_OK);
        run(writer, "BEGIN IMMEDIATE; INSERT INTO Data1(ProgramLanguage, TitleFunction, TextFunction) "
                    "VALUES('Дом', 'Чужая', 'не сохранена')");
        ASSERT_TRUE(QFile::exists(file + u"-journal"_s));
    }

    QString file;
    sqlite3* writer = nullptr;
    LockCounter locks;
};

TEST_F(BesideAWriter, ReadsAskForNoWriteLockAndSeeTheCommittedNotes)
{
    beginForeignWrite();
    struct Case
    {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"connect with the list filled, as at start-up",
         [&] {
             store.connectDatabaseAt(file, false);
             EXPECT_TRUE(store.state().isConnected);
             EXPECT_EQ(host.window.listItems, (QStringList{u"Покупки"_s, u"План"_s}));
         }},
        {"list refill",
         [&] {
             host.window.listItems.clear();
             store.searchNotes(false);
             EXPECT_EQ(host.window.listItems, (QStringList{u"Покупки"_s, u"План"_s}));
         }},
        {"note read",
         [&] {
             const NoteRead read =
                 store.loadNote(store.state().resultTable.rows.at(std::size_t(store.findListRowById(2))));
             EXPECT_FALSE(read.failed);
             ASSERT_TRUE(read.note);
             EXPECT_EQ(read.note->text, u"хлеб"_s);
         }},
        {"recognition", [&] { EXPECT_TRUE(store.isNoteDatabase(file)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        locks.reset();
        c.run();
        EXPECT_TRUE(host.messages.messages.empty()) << host.messages.messages.front().text.toStdString();
        EXPECT_EQ(locks.writeLocks(), 0);
        EXPECT_TRUE(QFile::exists(file + u"-journal"_s));
    }

    // The writer's transaction was never disturbed: it commits, and the next refill shows its note.
    run(writer, "COMMIT");
    store.searchNotes(false);
    EXPECT_EQ(host.window.listItems, (QStringList{u"Покупки"_s, u"Чужая"_s, u"План"_s}));
    EXPECT_FALSE(QFile::exists(file + u"-journal"_s));
}

// The writer dies with part of a large change already in the file: the next read by the program
// rolls it back, and the notes are as they were before the change began.
TEST_F(BesideAWriter, AWriterKilledInTheMiddleOfAChangeIsRolledBackBeforeTheNextRead)
{
    std::vector<FixtureNote> notes;
    for (int i = 0; i < 300; ++i)
        notes.push_back({u"Группа %1"_s.arg(i % 7), u"Заметка %1"_s.arg(i), QString(600, QChar(u'а' + i % 32))});
    connect(file, notes);
    const QByteArray before = fileBytes(file);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The dying writer: a one-page cache makes the engine write changed pages into the file
        // long before the commit.
        ::close(ready[0]);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK ||
            sqlite3_exec(db,
                         "PRAGMA cache_size=1; BEGIN; UPDATE Data1 SET TextFunction=hex(randomblob(900)), "
                         "TitleFunction='испорчена'; DELETE FROM Data1 WHERE id % 3 = 0",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(1);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool childReady = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(childReady) << "the writer could not begin its change";
    ASSERT_TRUE(QFile::exists(file + u"-journal"_s));
    ASSERT_NE(fileBytes(file), before) << "the change never reached the file";

    host.window.listItems.clear();
    store.searchNotes(false);
    EXPECT_TRUE(host.messages.messages.empty()) << host.messages.messages.front().text.toStdString();
    EXPECT_EQ(host.window.listItems.size(), 300);
    EXPECT_FALSE(host.window.listItems.contains(u"испорчена"_s));
    EXPECT_FALSE(QFile::exists(file + u"-journal"_s));
    EXPECT_EQ(queryColumn(file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    std::vector<FixtureNote> expected;
    for (qint64 id = 1; id <= 300; ++id) {
        expected.push_back(notes[std::size_t(id - 1)]);
        expected.back().id = id;
    }
    EXPECT_EQ(readNotes(file), expected);
}

} // namespace
