#include "store_fixture.h"

#include "platform/db/db.h"
#include "store/compaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

class DbFiles : public StoreFixture
{
protected:
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

// ---- create -------------------------------------------------------------------------------------

TEST_F(DbFiles, CreatesANoteDatabaseThatReadsBackAsTheProgramWritesIt)
{
    const QString file = path(u"Мой архив.qvl"_s);
    EXPECT_TRUE(store.createNoteDatabase(file, u"Мой архив"_s));

    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, u"База данных успешно создана."_s);
    EXPECT_EQ(m.title, u"Ok!  ;)"_s);
    EXPECT_EQ(m.icon, MsgIcon::Information);
    EXPECT_FALSE(store.state().isConnected); // creating does not connect

    // Read on a plain connection, as the sqlite3 tool would: no function or collation needed.
    EXPECT_EQ(
        queryColumn(file, u"SELECT name || ' ' || type || ' ' || pk FROM pragma_table_info('Data1') ORDER BY cid"_s),
        (QStringList{u"id INTEGER 1"_s, u"ProgramLanguage TEXT 0"_s, u"TitleFunction TEXT 0"_s,
                     u"TextFunction TEXT 0"_s}));
    EXPECT_EQ(queryColumn(file, u"SELECT name FROM pragma_index_info('Index1')"_s), QStringList{u"id"_s});
    EXPECT_EQ(queryColumn(file, u"SELECT [unique] FROM pragma_index_list('Data1') WHERE name='Index1'"_s),
              QStringList{u"0"_s});
    EXPECT_EQ(queryColumn(file, u"SELECT count(*) FROM sqlite_master WHERE sql LIKE '%COLLATE%'"_s),
              QStringList{u"0"_s});
    EXPECT_EQ(queryColumn(file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    EXPECT_EQ(readProperty(file, u"Data1"_s, u"Description"_s), u"0Ї0Ї0ЇМой архив"_s);
    EXPECT_EQ(readProperty(file, u"Data1"_s, u"DateCreated"_s), u"2013-11-03T14:05:09"_s);
    EXPECT_EQ(readProperty(file, u"Data1"_s, u"LastUpdated"_s), u"2013-11-03T14:05:09"_s);
    EXPECT_TRUE(store.isNoteDatabase(file));

    // The first note gets id 1.
    store.connectDatabaseAt(file, true);
    EXPECT_EQ(store.addNote(u"Работа"_s, u"План"_s, u"цели"_s), AddResult::Added);
    ASSERT_EQ(readNotes(file).size(), 1u);
    EXPECT_EQ(readNotes(file).front().id, 1);
    EXPECT_EQ(filesInDir(), QStringList{u"Мой архив.qvl"_s}); // no journal left beside it
}

TEST_F(DbFiles, TheSqliteToolOpensACreatedDatabase)
{
    const QString tool = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (tool.isEmpty())
        GTEST_SKIP() << "no sqlite3 tool installed";
    const QString file = path(u"для инструмента.qvl"_s);
    ASSERT_TRUE(store.createNoteDatabase(file, u"Т"_s));
    QProcess sqlite;
    sqlite.start(tool, {u"-batch"_s, file,
                        u"SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite%' ORDER BY name; "
                        "SELECT count(*) FROM Data1 ORDER BY ProgramLanguage;"_s});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()), u"Data1\nIndex1\nQvlProperties\n0\n"_s);
}

TEST_F(DbFiles, CreateNeverOverwritesAndUsesThePathToOpenWhenGivenNone)
{
    const QString existing = path(u"есть.qvl"_s);
    createNoteDb(existing, {{u"Работа"_s, u"План"_s, u"цели"_s}});
    const QByteArray before = fileBytes(existing);
    EXPECT_FALSE(store.createNoteDatabase(existing, u"x"_s));
    EXPECT_TRUE(onlyMessage().text.startsWith(u"#14: "_s)) << onlyMessage().text.toStdString();
    EXPECT_EQ(onlyMessage().title, u"Ошибка при создании.."_s);
    EXPECT_EQ(onlyMessage().icon, MsgIcon::Exclamation);
    EXPECT_EQ(fileBytes(existing), before);

    host.messages.messages.clear();
    EXPECT_FALSE(store.createNoteDatabase(path(u"нет папки/новая.qvl"_s), u"x"_s));
    EXPECT_EQ(onlyMessage().title, u"Ошибка при создании.."_s);
    EXPECT_FALSE(QFile::exists(path(u"нет папки/новая.qvl"_s)));

    host.messages.messages.clear();
    store.state().dbPathToOpen = path(u"по умолчанию.qvl"_s);
    EXPECT_TRUE(store.createNoteDatabase(QString(), u"Заметки"_s));
    EXPECT_TRUE(store.isNoteDatabase(store.state().dbPathToOpen));
    EXPECT_EQ(readProperty(store.state().dbPathToOpen, u"Data1"_s, u"Description"_s), u"0Ї0Ї0ЇЗаметки"_s);
}

// ---- a write interrupted by a crash ---------------------------------------------------------------

TEST_F(DbFiles, AHotJournalLeftByACrashIsRolledBackByTheNextOpen)
{
    const QString original = path(u"исходная.qvl"_s);
    createNoteDb(original, {{u"Работа"_s, u"План"_s, u"цели"_s}, {u"Дом"_s, u"Покупки"_s, u"хлеб"_s}});
    const QString crashed = path(u"после сбоя.qvl"_s);
    createHotJournalCopy(original, crashed);

    EXPECT_TRUE(store.isNoteDatabase(crashed));
    EXPECT_FALSE(QFile::exists(crashed + u"-journal"_s));
    store.connectDatabaseAt(crashed, false);
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_EQ(host.window.listItems, (QStringList{u"Покупки"_s, u"План"_s})); // the interrupted insert is gone
    EXPECT_EQ(queryColumn(crashed, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
}

// ---- compaction ----------------------------------------------------------------------------------

class Compaction : public DbFiles
{
protected:
    void SetUp() override
    {
        file = path(u"сжимаемая.qvl"_s);
        std::vector<FixtureNote> notes;
        for (int i = 0; i < 300; ++i)
            notes.push_back({u"Группа %1"_s.arg(i % 7), u"Заметка %1"_s.arg(i), QString(400, QChar(u'а' + i % 32))});
        connect(file, notes, NoteDbOptions::withDescription(u"0Ї0Ї0ЇСжатие"_s));
        execSql(file, u"DELETE FROM Data1 WHERE id % 3 <> 0"_s); // free pages to give back
        kept = readNotes(file);
    }

    QString file;
    std::vector<FixtureNote> kept;
};

TEST_F(Compaction, ReplacesTheDatabaseAndKeepsThePreviousFileBesideIt)
{
    const QByteArray before = fileBytes(file);
    store.state().dbPathToOpen = path(u"другая.qvl"_s); // pointed elsewhere by the settings window

    store.compactNoteDatabase();

    const qint64 after = QFileInfo(file).size();
    EXPECT_LT(after, before.size());
    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, compactionMessage(before.size(), after, QLocale::system()));
    EXPECT_EQ(m.title, u"Успешно"_s);
    EXPECT_EQ(m.icon, MsgIcon::Information);
    EXPECT_EQ(readNotes(file), kept);
    EXPECT_EQ(fileBytes(compactCopyPath(file)), before);
    EXPECT_EQ(queryColumn(file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    // The compacted file is connected again; the file to open stays as it was.
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(store.state().connectedDbPath, file);
    EXPECT_EQ(store.state().dbPathToOpen, path(u"другая.qvl"_s));
    EXPECT_EQ(store.state().descriptionParts.value(3), u"Сжатие"_s);
    EXPECT_EQ(filesInDir(), (QStringList{u"сжимаемая.qvl"_s, u"сжимаемая.qvl_compact"_s}));

    // A second compaction leaves a single copy: the file as the first one left it.
    host.messages.messages.clear();
    const QByteArray second = fileBytes(file);
    store.compactNoteDatabase();
    EXPECT_EQ(onlyMessage().title, u"Успешно"_s);
    EXPECT_EQ(fileBytes(compactCopyPath(file)), second);
    EXPECT_EQ(filesInDir(), (QStringList{u"сжимаемая.qvl"_s, u"сжимаемая.qvl_compact"_s}));
    EXPECT_EQ(readNotes(file), kept);
}

// A second program beside this one: a child process that adds notes back to back, one per
// transaction and one connection each, and reports every title it committed, until told to stop.
// Each commit waits for the disk, so the file is locked most of the time and free only for moments.
class SecondWriter
{
public:
    explicit SecondWriter(const QString& file)
    {
        int stop[2], report[2];
        if (::pipe(stop) != 0 || ::pipe(report) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(stop[1]);
            ::close(report[0]);
            run(file, stop[0], report[1]);
        }
        ::close(stop[0]);
        ::close(report[1]);
        m_stop = stop[1];
        m_report = report[0];
    }
    ~SecondWriter() { finish(); }

    bool started() const { return m_pid > 0; }

    // Waits until the writer has committed n more notes.
    void waitForCommits(int n)
    {
        const qsizetype target = m_committed.size() + n;
        while (m_committed.size() < target && readReport()) {
        }
    }

    // Stops the writer; every title it committed, in order.
    QStringList finish()
    {
        if (m_pid > 0) {
            ::close(m_stop);
            while (readReport()) {
            }
            ::close(m_report);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        return m_committed;
    }

private:
    [[noreturn]] static void run(const QString& file, int stop, int report)
    {
        ::fcntl(stop, F_SETFL, O_NONBLOCK);
        for (int n = 0;; ++n) {
            char byte;
            if (::read(stop, &byte, 1) == 0) // closed: told to stop
                ::_exit(0);
            const QString title = u"Вторая %1"_s.arg(n);
            try {
                qvl::db::Db other = qvl::db::Db::openReadWrite(file);
                qvl::db::Transaction transaction(other);
                qvl::db::Stmt insert(other, u"INSERT INTO Data1(ProgramLanguage, TitleFunction, TextFunction) "
                                            "VALUES('Другая программа', ?1, 'текст')"_s);
                insert.bind(1, title).step();
                insert.finalize();
                transaction.commit();
            } catch (const qvl::db::StoreError&) {
                continue; // busy for too long: not committed, the next one tries again
            }
            const QByteArray line = title.toUtf8() + '\n';
            if (::write(report, line.constData(), size_t(line.size())) != line.size())
                ::_exit(1);
        }
    }

    bool readReport()
    {
        char buffer[4096];
        const ssize_t n = ::read(m_report, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_pending.append(buffer, n);
        for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1))
            m_committed.append(QString::fromUtf8(m_pending.left(end)));
        return true;
    }

    pid_t m_pid = -1;
    int m_stop = -1;
    int m_report = -1;
    QByteArray m_pending;
    QStringList m_committed;
};

// Read through the engine layer, waiting for the gaps of the writer as the compaction does.
QStringList waitingQuery(const QString& file, const QString& sql)
{
    const qvl::db::LongLockWait patient(5000);
    qvl::db::Db db = qvl::db::Db::openReadOnly(file);
    qvl::db::Stmt s(db, sql);
    QStringList values;
    while (s.step())
        values.append(s.columnText(0));
    return values;
}

// Beside another program committing back to back, every compaction gets its locks in the gaps
// between the commits and reports its success alone, the reconnect included; every note the other
// program committed meanwhile is in the database afterwards, and the file is sound each time.
TEST_F(Compaction, SucceedsAndKeepsEveryNoteASecondProgramCommitsMeanwhile)
{
    SecondWriter writer(file);
    ASSERT_TRUE(writer.started());
    for (int round = 0; round < 20; ++round) {
        writer.waitForCommits(2); // each round starts while the writer is under way
        store.compactNoteDatabase();
        ASSERT_EQ(host.messages.messages.size(), 1u) << "round " << round;
        ASSERT_EQ(onlyMessage().title, u"Успешно"_s) << "round " << round << ": " << onlyMessage().text.toStdString();
        ASSERT_TRUE(store.state().isConnected);
        host.messages.messages.clear();
        EXPECT_EQ(waitingQuery(file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s}) << "round " << round;
    }
    const QStringList committed = writer.finish();

    ASSERT_GE(committed.size(), 40);
    EXPECT_EQ(waitingQuery(file, u"SELECT TitleFunction FROM Data1 WHERE ProgramLanguage = 'Другая программа' "
                                 "ORDER BY id"_s),
              committed);
    EXPECT_EQ(waitingQuery(file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
    EXPECT_EQ(readNotes(file).size(), kept.size() + size_t(committed.size()));
}

TEST_F(Compaction, AFailureLeavesTheDatabaseAndThePreviousCopyUntouched)
{
    const QString copy = compactCopyPath(file);
    createTextFile(copy, "предыдущая копия");
    const QByteArray before = fileBytes(file);
    {
        ExclusiveLock lock(file); // another program holds the file
        store.compactNoteDatabase();
    }
    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, u"#3734: database is locked"_s);
    EXPECT_EQ(m.title, u"Ошибка при подключении к БД.."_s);
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(fileBytes(copy), QByteArray("предыдущая копия"));
    EXPECT_EQ(filesInDir(), (QStringList{u"сжимаемая.qvl"_s, u"сжимаемая.qvl_compact"_s})); // no temporary file
    EXPECT_FALSE(store.state().isConnected); // the compaction had disconnected it
}

// A compaction killed while it writes the copy leaves at most one partial copy beside the
// database, however often it happens, and the next compaction writes over it.
TEST_F(Compaction, AKilledCompactionLeavesAtMostOnePartialCopy)
{
    // Big enough that the copy takes a while, so that the kill lands while it is written.
    execSql(file, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  "INSERT INTO Data1(ProgramLanguage, TitleFunction, TextFunction) "
                  "SELECT 'Большая', 'Заметка ' || i, hex(randomblob(4000)) FROM n"_s);
    const QStringList own{QFileInfo(file).fileName(), QFileInfo(compactCopyPath(file)).fileName(),
                          QFileInfo(file).fileName() + u"-journal"_s};
    // Every other file beside the database, with its size and time of change.
    auto partialCopies = [&] {
        std::map<QString, std::pair<qint64, qint64>> others;
        for (const QString& name : filesInDir()) {
            struct stat st = {};
            if (!own.contains(name) && ::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0)
                others[name] = {st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        }
        return others;
    };
    int killedWhileCopying = 0;
    for (int round = 0; round < 40 && killedWhileCopying < 3; ++round) {
        const auto before = partialCopies();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            store.compactNoteDatabase();
            ::_exit(0);
        }
        // Killed as soon as it starts writing a copy.
        bool finished = false;
        while (partialCopies() == before && !finished)
            finished = ::waitpid(child, nullptr, WNOHANG) == child;
        if (!finished) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        const auto after = partialCopies();
        ASSERT_LE(after.size(), 1u) << "round " << round;
        if (!after.empty() && after != before)
            ++killedWhileCopying;
    }
    EXPECT_GE(killedWhileCopying, 2);

    const QByteArray before = fileBytes(file);
    store.compactNoteDatabase();
    EXPECT_EQ(onlyMessage().title, u"Успешно"_s) << onlyMessage().text.toStdString();
    EXPECT_EQ(fileBytes(compactCopyPath(file)), before);
    EXPECT_EQ(filesInDir(), (QStringList{u"сжимаемая.qvl"_s, u"сжимаемая.qvl_compact"_s}));
    EXPECT_EQ(queryColumn(file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
}

// The partial copy has one name: while another program writes it the compaction is refused and
// leaves it alone; once that program is gone, what it left is written over, not kept.
TEST_F(Compaction, APartialCopyBeingWrittenRefusesAndALeftOverOneIsWrittenOver)
{
    const QString part = compactPartPath(file);
    EXPECT_EQ(part, file + u"_compact.part"_s);
    createTextFile(part, QByteArray(4 * fileBytes(file).size(), 'x')); // longer than the copy will be
    const QByteArray before = fileBytes(file);
    {
        const int held = ::open(QFile::encodeName(part).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0); // another program compacting the same file
        store.compactNoteDatabase();
        ::close(held);
    }
    const RecordedMessage& refused = onlyMessage();
    EXPECT_EQ(refused.text, u"#3734: database is locked"_s);
    EXPECT_EQ(refused.title, u"Ошибка при подключении к БД.."_s);
    EXPECT_EQ(fileBytes(part), QByteArray(4 * before.size(), 'x'));
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_FALSE(QFile::exists(compactCopyPath(file)));

    host.messages.messages.clear();
    store.connectDatabaseAt(file, true);
    store.compactNoteDatabase();
    EXPECT_EQ(onlyMessage().title, u"Успешно"_s) << onlyMessage().text.toStdString();
    EXPECT_EQ(fileBytes(compactCopyPath(file)), before);
    EXPECT_EQ(filesInDir(), (QStringList{u"сжимаемая.qvl"_s, u"сжимаемая.qvl_compact"_s}));
    EXPECT_EQ(readNotes(file), kept);
}

// ---- something planted under the names compaction writes -----------------------------------------

struct stat lstatOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0; // gone
    return st;
}

mode_t permissionsOf(const QString& path)
{
    return lstatOf(path).st_mode & 07777;
}

enum class Planted {
    SymbolicLink, // to another file of the user's
    DanglingLink, // to a name where nothing is yet
    HardLink,     // a second name of another file of the user's
    Fifo,
    OtherUsersFile,
};

struct PlantedCase
{
    const char* name;
    bool asCopy; // planted under the copy's name, else under the partial copy's
    Planted what;
    bool refused;
};

void PrintTo(const PlantedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompactionBesidePlanted : public Compaction, public ::testing::WithParamInterface<PlantedCase>
{
};

// Whoever can write into the database's folder may leave a link or a file under these names;
// compaction never writes into a file elsewhere through it: it succeeds or refuses with a message,
// and the other file keeps its bytes and its permissions.
TEST_P(CompactionBesidePlanted, NeverWritesThroughIt)
{
    const PlantedCase& c = GetParam();
    const QString planted = c.asCopy ? compactCopyPath(file) : compactPartPath(file);
    const QString elsewhere = path(u"чужая папка"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString target = elsewhere + u"/важный файл"_s;
    const QByteArray targetBytes("чужие данные, которые не должны измениться");
    createTextFile(target, targetBytes);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QByteArray p = QFile::encodeName(planted);
    switch (c.what) {
    case Planted::SymbolicLink:
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), p.constData()), 0);
        break;
    case Planted::DanglingLink:
        ASSERT_TRUE(QFile::remove(target));
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), p.constData()), 0);
        break;
    case Planted::HardLink:
        ASSERT_EQ(::link(QFile::encodeName(target).constData(), p.constData()), 0);
        break;
    case Planted::Fifo:
        ASSERT_EQ(::mkfifo(p.constData(), 0600), 0);
        break;
    case Planted::OtherUsersFile:
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give a file to another user";
        createTextFile(planted, targetBytes);
        ASSERT_EQ(::chown(p.constData(), 65534, 65534), 0);
        break;
    }
    const struct stat plantedBefore = lstatOf(planted);
    const QByteArray before = fileBytes(file);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);

    store.compactNoteDatabase();

    const RecordedMessage& m = onlyMessage();
    if (c.refused) {
        EXPECT_EQ(m.text, u"#17: "_s + planted + u": not this user's own plain file, left as it is"_s);
        EXPECT_EQ(m.title, u"Ошибка при подключении к БД.."_s);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(QFile::exists(compactCopyPath(file)));
        // Left as it was found.
        const struct stat plantedAfter = lstatOf(planted);
        EXPECT_EQ(plantedAfter.st_ino, plantedBefore.st_ino);
        EXPECT_EQ(plantedAfter.st_mode, plantedBefore.st_mode);
        EXPECT_EQ(plantedAfter.st_uid, plantedBefore.st_uid);
        if (c.what == Planted::OtherUsersFile) {
            EXPECT_EQ(fileBytes(planted), targetBytes);
        }
    } else {
        EXPECT_EQ(m.title, u"Успешно"_s) << m.text.toStdString();
        EXPECT_EQ(readNotes(file), kept);
        // The copy is a file of its own in the link's place.
        const struct stat copy = lstatOf(compactCopyPath(file));
        EXPECT_TRUE(S_ISREG(copy.st_mode));
        EXPECT_EQ(copy.st_nlink, 1u);
        EXPECT_EQ(fileBytes(compactCopyPath(file)), before);
        EXPECT_EQ(permissionsOf(compactCopyPath(file)), 0640u);
        EXPECT_EQ(filesInDir(), (QStringList{u"сжимаемая.qvl"_s, u"сжимаемая.qvl_compact"_s}));
    }
    if (c.what == Planted::DanglingLink) {
        EXPECT_FALSE(QFile::exists(target)); // nothing made where the link pointed
    } else {
        EXPECT_EQ(fileBytes(target), targetBytes);
        EXPECT_EQ(permissionsOf(target), 0640u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, CompactionBesidePlanted,
    ::testing::Values(PlantedCase{"SymbolicLinkAsPartialCopy", false, Planted::SymbolicLink, false},
                      PlantedCase{"DanglingLinkAsPartialCopy", false, Planted::DanglingLink, false},
                      PlantedCase{"HardLinkAsPartialCopy", false, Planted::HardLink, true},
                      PlantedCase{"FifoAsPartialCopy", false, Planted::Fifo, true},
                      PlantedCase{"OtherUsersFileAsPartialCopy", false, Planted::OtherUsersFile, true},
                      PlantedCase{"SymbolicLinkAsCopy", true, Planted::SymbolicLink, false},
                      PlantedCase{"HardLinkAsCopy", true, Planted::HardLink, false}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// The copy holds the notes as the database does and is open to the same readers, whatever mode a
// partial copy left by a killed run had.
TEST_F(Compaction, TheCopyHasTheDatabasesPermissions)
{
    for (const mode_t mode : {0600u, 0640u, 0604u}) {
        SCOPED_TRACE(mode);
        createTextFile(compactPartPath(file), "left by a killed run");
        ASSERT_EQ(::chmod(QFile::encodeName(compactPartPath(file)).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        host.messages.messages.clear();

        store.compactNoteDatabase();

        EXPECT_EQ(onlyMessage().title, u"Успешно"_s) << onlyMessage().text.toStdString();
        EXPECT_EQ(permissionsOf(compactCopyPath(file)), mode);
        EXPECT_EQ(permissionsOf(file), mode);
    }
}

TEST_F(Compaction, AFileGoneSinceTheConnectIsOnlyReported)
{
    ASSERT_TRUE(QFile::remove(file));
    store.compactNoteDatabase();
    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, u"База данных не найдена"_s);
    EXPECT_EQ(m.title, u" :-("_s);
    EXPECT_EQ(m.icon, MsgIcon::None);
    EXPECT_TRUE(filesInDir().isEmpty());
    EXPECT_EQ(store.state().connectedDbPath, file); // still connected: nothing was done
}

TEST_F(Compaction, AHotJournalIsRolledBackBeforeTheCopyIsTaken)
{
    const QString crashed = path(u"после сбоя.qvl"_s);
    createHotJournalCopy(file, crashed);
    store.state().connectedDbPath = crashed;
    store.compactNoteDatabase();
    EXPECT_EQ(onlyMessage().title, u"Успешно"_s);
    EXPECT_EQ(readNotes(crashed), kept);
    EXPECT_FALSE(QFile::exists(crashed + u"-journal"_s));
}

TEST(CompactionMessage, WritesSinglePrecisionValuesInTheLocaleWithoutGrouping)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const struct
    {
        qint64 oldLength;
        qint64 newLength;
        QLocale locale;
        const char16_t* ratioAndSaved;
    } cases[] = {
        {2048000, 1024000, ru, u"50% (1000 Кб)."},
        {3000, 1000, ru, u"66,66667% (1,953125 Кб)."},
        {3000, 1000, QLocale::c(), u"66.66667% (1.953125 Кб)."},
        {10240000, 1024, ru, u"99,99% (9999 Кб)."},
        {0, 4096, ru, u"0% (-4 Кб)."}, // an empty file: no division by zero
        {4096, 4096, ru, u"0% (0 Кб)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.ratioAndSaved).toStdString());
        EXPECT_EQ(compactionMessage(c.oldLength, c.newLength, c.locale),
                  u"Сжатие успешно завершено,\r\nстепень сжатия= "_s + QString::fromUtf16(c.ratioAndSaved));
    }
}

} // namespace
