/*
 * Tests how the note store chooses, connects, disconnects and recognises its database, on fakes.
 * Each test builds files in a temporary folder with the fixture helpers, fills the FakeHost fields
 * or the store state, calls one store method, and then checks the store state, the fake window and
 * the recorded messages. The start-up table covers the command line, the settings and the default
 * path. The connect table covers one file kind per case, and the recognition cases cover each way
 * a file can miss the expected table or columns.
 */
#include "store/notestore.h"

#include "support/fake_host.h"
#include "support/notedb_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// Every test gets a fresh store whose schema names are filled, with the fake services' program
// folder set to a "prog" subfolder that is created up front.
class StoreTest : public ::testing::Test
{
protected:
    StoreTest()
    {
        InitSchemaNames(store.state().schema);
        // The program folder is where the default database and relative settings names are looked
        // for, as the start-up cases show.
        host.services.folder = prog;
        QDir().mkpath(prog);
    }

    QString path(const QString& name) const { return dir.path() + u"/"_s + name; }
    // "<dir>" and "<prog>" in case tables stand for the temporary folder and the program folder.
    QString expand(QString text) const { return text.replace(u"<dir>"_s, dir.path()).replace(u"<prog>"_s, prog); }

    QTemporaryDir dir;
    // prog is declared after dir, so dir already has its path when prog is built from it.
    const QString prog = dir.path() + u"/prog"_s;
    FakeHost host;
    // store is declared after host because it is built from references into host's members.
    NoteStore store{host.messages, host.window, host.popup, host.services, host.account};
};

// ---- the start-up choice ------------------------------------------------------------------------

struct ResolveCase
{
    const char16_t* commandLine;
    const char16_t* iniDbPath;
    // Only this path is made before resolving; the path the store picks need not exist.
    const char16_t* existing; // a file (or, ending in "/", a folder) made first; "" for none
    const char16_t* expectedPath;
    const char16_t* expectedIniDbPath;
};

class ResolveStartup : public StoreTest, public ::testing::WithParamInterface<ResolveCase>
{
};

// Resolving sets dbPathToOpen and connectedDbPath to the same chosen path but does not connect.
// When the settings name is made absolute, it is also written back to the fake settings.
TEST_P(ResolveStartup, ChoosesCommandLineThenSettingsThenDefault)
{
    const ResolveCase& c = GetParam();
    const QString existing = expand(QString::fromUtf16(c.existing));
    // A trailing "/" asks for a folder, so a relative settings name can resolve to a directory
    // such as "<prog>/архив".
    if (existing.endsWith(u'/'))
        QDir().mkpath(existing);
    else if (!existing.isEmpty())
        createNoteDb(existing);
    host.services.commandLineText = expand(QString::fromUtf16(c.commandLine));
    host.services.iniDb = expand(QString::fromUtf16(c.iniDbPath));

    store.resolveStartupDatabasePath();

    const StoreState& s = store.state();
    EXPECT_EQ(s.dbPathToOpen, expand(QString::fromUtf16(c.expectedPath)));
    EXPECT_EQ(s.connectedDbPath, s.dbPathToOpen);
    EXPECT_EQ(host.services.iniDb, expand(QString::fromUtf16(c.expectedIniDbPath)));
    EXPECT_FALSE(s.isConnected);
}

// Worked example: `  "<dir>/заметки.qvl"  ` loses its outer blanks and quotes and opens as
// "<dir>/заметки.qvl", and the settings "x.qvl" is left as it was. "a?b<c>|d*" becomes "abcd". The
// last case opens the cleaned "<dir>/new.qvl" but leaves the settings text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveStartup,
    ::testing::Values(
        // the command line wins, quotes and other path characters removed, "/" kept
        ResolveCase{u"  \"<dir>/заметки.qvl\"  ", u"x.qvl", u"", u"<dir>/заметки.qvl", u"x.qvl"},
        ResolveCase{u"<dir>/a?b<c>|d*.qvl", u"", u"", u"<dir>/abcd.qvl", u""},
        // only blanks are trimmed
        ResolveCase{u"<dir>/n.qvl\t", u"", u"", u"<dir>/n.qvl\t", u""},
        // ".ini" is a settings file (case-sensitive): the settings' database or the default
        ResolveCase{u"<dir>/my.INI", u"", u"", u"<dir>/my.INI", u""},
        ResolveCase{u"<dir>/my.ini", u"", u"", u"<prog>/quorvel.qvl", u""},
        ResolveCase{u"", u"", u"", u"<prog>/quorvel.qvl", u""},
        // a relative settings name found in the program folder becomes absolute, in the settings too
        ResolveCase{u"<dir>/my.ini", u"notes.qvl", u"<prog>/notes.qvl", u"<prog>/notes.qvl", u"<prog>/notes.qvl"},
        ResolveCase{u"", u"архив", u"<prog>/архив/", u"<prog>/архив", u"<prog>/архив"},
        // not found there: unchanged, relative to the current folder
        ResolveCase{u"", u"notes.qvl", u"", u"notes.qvl", u"notes.qvl"},
        ResolveCase{u"", u"<dir>/\"n|ew\".qvl", u"", u"<dir>/new.qvl", u"<dir>/\"n|ew\".qvl"}));

// ---- connect ----------------------------------------------------------------------------------

enum class FileKind { NoteDb, NoData1, ZeroBytes, LackingColumn, TextFile, Missing, EmptyPath, Locked };

struct ConnectCase
{
    FileKind kind;
    const char16_t* message; // "" for none
    bool connected;
    // The face can be connected while isConnected is false: a file without Data1, or with zero
    // bytes, still has its path taken and its menus enabled.
    bool connectedFace; // path taken, menus and edit controls enabled
};

class Connect : public StoreTest, public ::testing::WithParamInterface<ConnectCase>
{
};

TEST_P(Connect, ReportsTheEngineConditionAndSetsTheMatchingFace)
{
    const ConnectCase& c = GetParam();
    // EmptyPath passes a null QString, and the store reports it the same way as a missing file.
    const QString file = c.kind == FileKind::EmptyPath ? QString() : path(u"база.qvl"_s);
    switch (c.kind) {
    case FileKind::NoteDb:
    case FileKind::Locked:
        // Locked uses a valid note database, so the lock held during the call is the only cause of
        // its failure.
        createNoteDb(file, {{u"Работа"_s, u"План"_s, u"текст"_s}});
        break;
    case FileKind::NoData1:
        createDbWithoutData1(file);
        break;
    case FileKind::ZeroBytes:
        createEmptyFile(file);
        break;
    case FileKind::LackingColumn:
        createNoteDb(file, {}, NoteDbOptions::without(u"TextFunction"_s));
        break;
    case FileKind::TextFile:
        createTextFile(file);
        break;
    case FileKind::Missing:
    case FileKind::EmptyPath:
        break;
    }
    const bool exists = QFile::exists(file);
    // The bytes are kept so the test can prove that connecting, even when it fails, writes nothing
    // to the file.
    const QByteArray before = exists ? fileBytes(file) : QByteArray();
    std::optional<ExclusiveLock> lock;
    if (c.kind == FileKind::Locked)
        lock.emplace(file);

    // An earlier path is set so the test can see whether this attempt replaced connectedDbPath or
    // left it alone.
    store.state().connectedDbPath = u"/earlier/one.qvl"_s;
    store.state().dbPathToOpen = file;
    // The out parameter's value on entry is overwritten with the path that was tried, even when
    // the attempt fails.
    QString out = u"ignored on entry"_s;
    store.connectDatabase(out, true);
    lock.reset();

    EXPECT_EQ(out, file);
    const StoreState& s = store.state();
    EXPECT_EQ(s.isConnected, c.connected);
    const QString message = QString::fromUtf16(c.message);
    if (message.isEmpty()) {
        EXPECT_TRUE(host.messages.messages.empty());
    } else {
        ASSERT_EQ(host.messages.messages.size(), 1u);
        const RecordedMessage& m = host.messages.messages.front();
        EXPECT_EQ(m.text, message);
        EXPECT_EQ(m.title, u"Ошибка при подключении.."_s);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    if (c.connectedFace) {
        EXPECT_EQ(s.connectedDbPath, file);
        EXPECT_EQ(host.window.databaseMenusEnabled, true);
        EXPECT_EQ(host.window.editControlsEnabled, true);
    } else {
        EXPECT_EQ(s.connectedDbPath, u"/earlier/one.qvl"_s);
        // Having no value means the store never touched the menus or edit controls, not that it
        // disabled them.
        EXPECT_FALSE(host.window.databaseMenusEnabled.has_value());
        EXPECT_FALSE(host.window.editControlsEnabled.has_value());
    }
    // Nothing is created or changed on disk.
    EXPECT_EQ(QFile::exists(file), exists);
    if (exists) {
        EXPECT_EQ(fileBytes(file), before);
    }
    // Hidden entries are counted too, so a journal or lock file left beside the database would
    // fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), exists ? 1 : 0);
}

// Each message is the engine's code after "#" followed by its text. A zero-byte file is reported
// like a database without Data1, and it keeps the connected face.
INSTANTIATE_TEST_SUITE_P(
    Table, Connect,
    ::testing::Values(ConnectCase{FileKind::NoteDb, u"", true, true},
                      ConnectCase{FileKind::LackingColumn, u"", true, true},
                      ConnectCase{FileKind::NoData1, u"#3078: Таблица [Data1] не обнаружена.", false, true},
                      ConnectCase{FileKind::ZeroBytes, u"#3078: Таблица [Data1] не обнаружена.", false, true},
                      ConnectCase{FileKind::TextFile, u"#26: file is not a database", false, false},
                      ConnectCase{FileKind::Missing, u"#14: unable to open database file", false, false},
                      ConnectCase{FileKind::EmptyPath, u"#14: unable to open database file", false, false},
                      ConnectCase{FileKind::Locked, u"#3734: database is locked", false, false}));

// The description comes from the file actually connected. In the given-file case, dbPathToOpen
// points at another database whose description must not appear.
TEST_F(StoreTest, ConnectLoadsTheConnectedFilesDescriptionAndLeavesAnotherPathToOpenAlone)
{
    const QString file = path(u"сжатая.qvl"_s);
    const QString other = path(u"другая.qvl"_s);
    // The description splits on "Ї": "3Ї5Ї7ЇМой архив" gives the four parts "3", "5", "7" and "Мой
    // архив".
    createNoteDb(file, {{u"Работа"_s, u"План"_s, u"текст"_s}}, NoteDbOptions::withDescription(u"3Ї5Ї7ЇМой архив"_s));
    createNoteDb(other, {}, NoteDbOptions::withDescription(u"1Ї1Ї1ЇДругая"_s));
    const struct
    {
        const char* what;
        bool atGivenFile; // connectDatabaseAt(file) with another path to open, else connectDatabase
        bool noRefresh;
    } cases[] = {
        {"the path to open", false, true},
        {"the path to open, list refilled", false, false},
        {"a given file", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first disconnects without keeping the window, so the list and state left by
        // the previous case cannot satisfy its checks.
        store.disconnectDatabase(false);
        StoreState& s = store.state();
        s.dbPathToOpen = c.atGivenFile ? other : file;
        if (c.atGivenFile) {
            store.connectDatabaseAt(file, c.noRefresh);
        } else {
            QString out;
            store.connectDatabase(out, c.noRefresh);
            EXPECT_EQ(out, file);
        }
        EXPECT_TRUE(host.messages.messages.empty());
        EXPECT_TRUE(s.isConnected);
        EXPECT_EQ(s.connectedDbPath, file);
        // connectDatabaseAt connects the given file but leaves dbPathToOpen at the other path.
        EXPECT_EQ(s.dbPathToOpen, c.atGivenFile ? other : file);
        EXPECT_EQ(s.descriptionParts, (QStringList{u"3"_s, u"5"_s, u"7"_s, u"Мой архив"_s}));
        // Only a call with noRefresh false fills the list, here with the one title of the
        // connected file.
        EXPECT_EQ(host.window.listItems, c.noRefresh ? QStringList() : QStringList{u"План"_s});
    }
}

// ---- disconnect -------------------------------------------------------------------------------

class Disconnect : public StoreTest, public ::testing::WithParamInterface<bool>
{
};

// The state is filled by hand as if connected. Disconnecting clears the connection fields and
// disables the controls, but keeps the result and group tables, so their rows stay readable.
TEST_P(Disconnect, ReturnsToTheDisconnectedStateAndKeepsTheTables)
{
    const bool keepWindow = GetParam();
    StoreState& s = store.state();
    s.isConnected = true;
    s.connectedDbPath = path(u"n.qvl"_s);
    s.groupFilter = u"!Работа"_s;
    s.descriptionParts = {u"1"_s, u"2"_s, u"3"_s, u"Заголовок"_s};
    ResetResultTable(s.resultTable, s.schema);
    s.resultTable.rows.push_back({7, u"Работа"_s, u"План"_s});
    ResetGroupTable(s.groupTable, s.schema);
    s.groupTable.groups = {u"Работа"_s};
    FakeMainWindow& w = host.window;
    w.listItems = {u"План"_s};
    w.groupItems = {u"Работа"_s};
    w.group = u"Работа"_s;
    w.title = u"План"_s;
    w.note = u"текст"_s;

    store.disconnectDatabase(keepWindow);

    EXPECT_FALSE(s.isConnected);
    EXPECT_TRUE(s.connectedDbPath.isEmpty());
    EXPECT_TRUE(s.groupFilter.isEmpty());
    // The description is reset to one empty part, not to an empty list.
    EXPECT_EQ(s.descriptionParts, QStringList{QString()});
    EXPECT_EQ(w.databaseMenusEnabled, false);
    EXPECT_EQ(w.editControlsEnabled, false);
    EXPECT_EQ(s.resultTable.rowCount(), 1);
    EXPECT_EQ(s.groupTable.groups, QStringList{u"Работа"_s});
    // The window fields are cleared only when keepWindow is false. Otherwise the shown list,
    // groups and note stay as they were.
    if (keepWindow) {
        EXPECT_EQ(w.listItems, QStringList{u"План"_s});
        EXPECT_EQ(w.groupItems, QStringList{u"Работа"_s});
        EXPECT_EQ(w.group, u"Работа"_s);
        EXPECT_EQ(w.title, u"План"_s);
        EXPECT_EQ(w.note, u"текст"_s);
    } else {
        EXPECT_TRUE(w.listItems.isEmpty());
        EXPECT_TRUE(w.groupItems.isEmpty());
        EXPECT_TRUE(w.group.isEmpty());
        EXPECT_TRUE(w.title.isEmpty());
        EXPECT_TRUE(w.note.isEmpty());
    }
    EXPECT_TRUE(host.messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(KeepWindow, Disconnect, ::testing::Bool());

// With no connection, searching returns before touching the list, so nothing is refilled or
// repainted and no message is raised.
TEST_F(StoreTest, SearchWhileDisconnectedDoesNothing)
{
    host.window.listItems = {u"старый"_s};
    store.searchNotes(false);
    EXPECT_EQ(host.window.listItems, QStringList{u"старый"_s});
    EXPECT_EQ(host.window.repaints, 0);
    EXPECT_TRUE(host.messages.messages.empty());
}

// ---- recognising a note database ----------------------------------------------------------------

TEST_F(StoreTest, RecognisesNoteDatabasesByTheExactTableAndColumns)
{
    struct Case
    {
        const char* what;
        std::function<void(const QString&)> make;
        bool noteDatabase;
        bool notesTable;
    };
    // The table name matches case-sensitively, so "data1" is not found. Extra tables and columns
    // and a missing property table are accepted. Data1 without TextFunction counts as a notes
    // table but not as a note database.
    const Case cases[] = {
        {"note database", [](const QString& p) { createNoteDb(p); }, true, true},
        {"extra table and column", [](const QString& p) { createNoteDb(p, {}, NoteDbOptions::withExtras()); }, true,
         true},
        {"no property table", [](const QString& p) { createNoteDb(p, {}, NoteDbOptions::withoutProperties()); }, true,
         true},
        {"table data1", [](const QString& p) { createNoteDb(p, {}, NoteDbOptions::named(u"data1"_s)); }, false, false},
        {"Data1 without TextFunction",
         [](const QString& p) { createNoteDb(p, {}, NoteDbOptions::without(u"TextFunction"_s)); }, false, true},
        {"no Data1", [](const QString& p) { createDbWithoutData1(p); }, false, false},
        {"0 bytes", [](const QString& p) { createEmptyFile(p); }, false, false},
        {"text file", [](const QString& p) { createTextFile(p); }, false, false},
        {"folder", [](const QString& p) { QDir().mkpath(p); }, false, false},
        {"missing", [](const QString&) {}, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own numbered file, so a file made by one case cannot affect the next.
        const QString file = path(QString::number(++n) + u".qvl"_s);
        c.make(file);
        const bool existed = QFileInfo::exists(file);
        EXPECT_EQ(store.isNoteDatabase(file), c.noteDatabase);
        EXPECT_EQ(store.notesTableExists(file), c.notesTable);
        // Both checks only read: a missing path is not created by probing it.
        EXPECT_EQ(QFileInfo::exists(file), existed);
    }
    // An empty path is never a note database, and checking it raises no message.
    EXPECT_FALSE(store.isNoteDatabase(QString()));
    EXPECT_TRUE(host.messages.messages.empty());
}

} // namespace
