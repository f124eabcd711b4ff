/*
 * Checks how the store treats paths that are not plain database files: a named pipe, a symbolic
 * link to it and a folder, each named like a note database. It also checks a database that another
 * program keeps in WAL mode. The FileKinds fixture makes the pipe, the link and the folder before
 * each test. PipeWatch reports through waited() whether anything waited on the pipe. A refusal has
 * to leave the current connection and the refused object as they were, and reading alone has to
 * leave the WAL file byte for byte unchanged until a compaction writes it.
 */
#include "store/controllers/opencreatedb.h"

#include "store/notestore.h"
#include "store_fixture.h"
#include "support/named_pipe.h"
#include "ui/core/textutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace qvl;
using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// What the open window's controller needs of its window: nothing is ticked.
class PlainOpenView : public IOpenCreateDbView
{
public:
    bool rememberOpened() const override { return false; }
    bool rememberCreated() const override { return false; }
    bool connectCreated() const override { return false; }
    QString newPath() const override { return {}; }
    void setNewPath(const QString&) override {}
    QString newTitle() const override { return {}; }
    void setNewTitle(const QString&) override {}
    void setRememberCreatedEnabled(bool) override {}
    void takeFocus() override {}
    // Counts close requests so a test can show that the window stayed open.
    void closeWindow() override { ++closed; }

    int closed = 0;
};

class FileKinds : public StoreFixture
{
protected:
    FileKinds()
    {
        EXPECT_TRUE(makeNamedPipe(pipe));
        // The link points at the pipe, so the second refusal case checks that the store looks
        // through a symbolic link to what it names.
        EXPECT_TRUE(QFile::link(pipe, linkToPipe));
        EXPECT_TRUE(QDir().mkdir(folder));
    }

    // lstat does not follow symbolic links, so only the pipe itself passes, not the link to it.
    bool isNamedPipe(const QString& p) const
    {
        struct stat st = {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    const QString pipe = path(u"канал.qvl"_s);
    const QString linkToPipe = path(u"ссылка.qvl"_s);
    const QString folder = path(u"папка.qvl"_s);
};

// Hashes the whole file; a file that cannot be opened gives a marker text in place of a hash.
QByteArray sha1Of(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
}

// Opens the file read-only and asks SQLite for the journal mode it finds, which SQLite reports in
// lower case, such as "wal" or "delete"; it gives an empty string when no row comes back.
QString journalMode(const QString& file)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &s, nullptr);
    const QString mode = sqlite3_step(s) == SQLITE_ROW
                             ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))
                             : QString();
    sqlite3_finalize(s);
    sqlite3_close(h);
    return mode;
}

} // namespace

// A named pipe (or a link to one) or a folder named as the database: refused at once with the
// store's message, nothing of the connection changed, the thing left as it is.
TEST_F(FileKinds, ConnectRefusesWhatIsNotAPlainFileAtOnce)
{
    const QString current = path(u"текущая.qvl"_s);
    // A real connection is made first, so that each refusal can be checked against it.
    connect(current, {{u"Работа"_s, u"План"_s, u"текст"_s}});
    const struct
    {
        QString path;
        const char* kind;
    } cases[] = {{pipe, "a named pipe"}, {linkToPipe, "a named pipe"}, {folder, "a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        host.messages.messages.clear();
        // A fresh watch for each case, so even the folder case shows that nothing opened the pipe.
        PipeWatch watch(pipe);
        store.state().dbPathToOpen = c.path;
        QString out;
        store.connectDatabase(out, false);
        // isNoteDatabase rejects the path too, and it runs inside the watch, so it did not open
        // the pipe either.
        EXPECT_FALSE(store.isNoteDatabase(c.path));
        EXPECT_FALSE(watch.waited());
        const RecordedMessage& m = onlyMessage();
        // The message names the kind; for the link it is the pipe the link points to.
        EXPECT_EQ(m.text,
                  u"#14: "_s + c.path + u": not a plain file but "_s + QLatin1String(c.kind) + u", not opened"_s);
        EXPECT_EQ(m.title, u"Ошибка при подключении.."_s);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_EQ(store.state().connectedDbPath, current);
        EXPECT_TRUE(store.state().isConnected);
    }
    // After all cases the pipe is still a pipe and the folder is still an empty folder, so nothing
    // was created inside it.
    EXPECT_TRUE(isNamedPipe(pipe));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// Chosen in the open window, the pipe is no note database: the question comes at once, and the
// connected database stays.
TEST_F(FileKinds, TheOpenWindowQuestionsAPipeAtOnce)
{
    const QString current = path(u"текущая.qvl"_s);
    connect(current);
    PlainOpenView view;
    OpenCreateDbPorts ports;
    std::vector<QString> answers{pipe};
    // The dialog stub hands out the pipe once and then returns its start path, which the
    // controller takes as a cancel.
    ports.chooseDatabaseFile = [&answers](const QString& start, const QString&) {
        if (answers.empty())
            return start;
        const QString a = answers.back();
        answers.pop_back();
        return a;
    };
    OpenCreateDbController controller(store, view, std::move(ports));
    // Answering No to the question ends the open command.
    host.messages.answers = {MsgResult::No};
    PipeWatch watch(pipe);
    controller.onOpen();
    EXPECT_FALSE(watch.waited());
    const RecordedMessage& question = onlyMessage();
    // The same recognition question as for any file that is not a note database, wrapped at 45
    // columns.
    EXPECT_EQ(question.text, ui::core::WordWrapText(kRecognitionText, 45));
    EXPECT_EQ(question.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(store.state().connectedDbPath, current);
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(view.closed, 0);
    EXPECT_TRUE(isNamedPipe(pipe));
}

// A file another program keeps in WAL mode, only opened, listed and read (and a removal of its
// duplicates called off): every byte stays.
TEST_F(FileKinds, AFileInWalModeOnlyReadIsLeftByteForByte)
{
    const QString file = path(u"чужая.qvl"_s);
    createNoteDb(
        file,
        {{u"Работа"_s, u"План"_s, u"текст"_s}, {u"Работа"_s, u"План"_s, u"текст"_s}, {u"Дом"_s, u"Еда"_s, u"хлеб"_s}},
        NoteDbOptions::withDescription(u"3Ї0Ї0ЇЧужие заметки"_s));
    // The WAL setting is stored in the file itself, so the store finds the file in that mode when
    // it connects.
    execSql(file, u"PRAGMA journal_mode=WAL"_s);
    // Hash taken before the store touches the file.
    const QByteArray before = sha1Of(file);

    store.connectDatabaseAt(file, false);
    ASSERT_TRUE(store.state().isConnected);
    EXPECT_EQ(host.window.listItems.size(), 3);
    EXPECT_EQ(store.state().descriptionParts.value(3), u"Чужие заметки"_s);
    const NoteRead read = store.loadNote(store.state().resultTable.rows.at(std::size_t(store.findListRowById(3))));
    ASSERT_TRUE(read.note.has_value());
    EXPECT_EQ(read.note->text, u"хлеб"_s);
    host.messages.answers = {MsgResult::No};
    // Two notes are identical, so there are duplicates to remove; answering No calls the removal
    // off.
    EXPECT_EQ(store.removeDuplicateNotes(file), -2);
    // The same hash and still in WAL mode: connecting, listing, reading and the cancelled removal
    // wrote nothing.
    EXPECT_EQ(sha1Of(file), before);
    EXPECT_EQ(journalMode(file), u"wal"_s);

    // The compaction writes: the file goes back to the rollback journal, and its copy holds
    // every note.
    host.messages.messages.clear();
    store.compactNoteDatabase();
    EXPECT_EQ(onlyMessage().title, u"Успешно"_s);
    EXPECT_EQ(journalMode(file), u"delete"_s);
    // All three notes, the duplicate included, reach the compacted copy.
    EXPECT_EQ(readNotes(file + u"_compact"_s).size(), 3u);
}
