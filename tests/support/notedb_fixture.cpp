/*
 * Builds and inspects SQLite note databases for tests through the C API alone. RAII wrappers close
 * connections and finalize statements, and every failing call goes through fail, which throws with
 * SQLite's error message. createNoteDb writes the schema and all rows in one transaction, shaped
 * by NoteDbOptions. The read helpers open the file read-only and return NULL text as empty.
 * createHotJournalCopy and ExclusiveLock leave a database in a crashed or locked state for the
 * code under test to meet.
 */
#include "support/notedb_fixture.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace qvl::test {

namespace {

// Lets Handle close the connection on every exit, including while an exception unwinds.
struct Closer
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

struct Finalizer
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// db is null only when no handle exists; the message then says so.
[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw std::runtime_error(std::string("fixture: ") + what + ": " + (db ? sqlite3_errmsg(db) : "no handle"));
}

Handle open(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // The handle is wrapped before rc is checked because sqlite3_open_v2 can return a handle even
    // when it fails; fail reads its message, and the Handle closes it as the exception unwinds.
    Handle db(raw);
    if (rc != SQLITE_OK)
        fail(raw, "open");
    return db;
}

void exec(sqlite3* db, const QString& sql)
{
    // sqlite3_exec runs every statement in the string, so one call can carry several separated by
    // semicolons, as createDbWithoutData1 and createHotJournalCopy use.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, "exec");
}

Statement prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        fail(db, "prepare");
    return Statement(raw);
}

void bindText(sqlite3* db, sqlite3_stmt* s, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is freed when
    // this function returns.
    if (sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db, "bind");
}

void stepDone(sqlite3* db, sqlite3_stmt* s)
{
    if (sqlite3_step(s) != SQLITE_DONE)
        fail(db, "step");
}

QString columnText(sqlite3_stmt* s, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    // Column text is fetched before its byte count, so the count is for the UTF-8 form; NULL gives
    // an empty QString.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, column)) : QString();
}

void removeExisting(const QString& path)
{
    // Opening with CREATE would keep any old tables, so an existing file is deleted first to start
    // empty.
    if (QFile::exists(path) && !QFile::remove(path))
        throw std::runtime_error("fixture: cannot replace " + path.toStdString());
}

} // namespace

void PrintTo(const FixtureNote& note, std::ostream* os)
{
    *os << "{" << (note.id ? std::to_string(*note.id) : std::string("auto")) << ", \"" << note.group.toStdString()
        << "\", \"" << note.title.toStdString() << "\", \"" << note.text.toStdString() << "\"}";
}

void createNoteDb(const QString& path, const std::vector<FixtureNote>& notes, const NoteDbOptions& options)
{
    removeExisting(path);
    Handle db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const QString table = options.tableName;

    QStringList columns{QStringLiteral("[id] INTEGER PRIMARY KEY AUTOINCREMENT"),
                        QStringLiteral("[ProgramLanguage] TEXT"), QStringLiteral("[TitleFunction] TEXT"),
                        QStringLiteral("[TextFunction] TEXT")};
    QStringList names{QStringLiteral("id"), QStringLiteral("ProgramLanguage"), QStringLiteral("TitleFunction"),
                      QStringLiteral("TextFunction")};
    // columns and names stay index-aligned, so one removeAt drops both the definition and the
    // name: "TextFunction" is index 3. An unknown name gives -1 and removes nothing.
    const qsizetype omitted = names.indexOf(options.omitColumn);
    if (omitted >= 0) {
        columns.removeAt(omitted);
        names.removeAt(omitted);
    }
    if (options.extras)
        columns.append(QStringLiteral("[Extra] TEXT"));

    // Schema and rows share one transaction; if a step throws, the handle closes without COMMIT
    // and everything is rolled back.
    exec(db.get(), QStringLiteral("BEGIN"));
    if (options.extras)
        exec(db.get(), QStringLiteral("CREATE TABLE [Other]([a] TEXT)"));
    exec(db.get(), QStringLiteral("CREATE TABLE [%1](%2)").arg(table, columns.join(QLatin1Char(','))));
    if (names.contains(QStringLiteral("id")))
        exec(db.get(), QStringLiteral("CREATE INDEX [Index1] ON [%1]([id])").arg(table));
    if (options.withProperties) {
        exec(db.get(), QStringLiteral("CREATE TABLE [QvlProperties]([ObjectName] TEXT, [Name] TEXT, [Value] TEXT, "
                                      "PRIMARY KEY([ObjectName],[Name]))"));
        exec(db.get(), QStringLiteral("INSERT INTO [QvlProperties] VALUES('%1','DateCreated','2013-11-03T14:05:09'),"
                                      "('%1','LastUpdated','2013-11-03T14:05:09')")
                           .arg(table));
        // The description is bound as a parameter, so any text is stored exactly as given.
        if (options.description) {
            Statement s = prepare(db.get(), QStringLiteral("INSERT INTO [QvlProperties] VALUES(?1,'Description',?2)"));
            bindText(db.get(), s.get(), 1, table);
            bindText(db.get(), s.get(), 2, *options.description);
            stepDone(db.get(), s.get());
        }
    }

    for (const FixtureNote& note : notes) {
        QStringList targets;
        QStringList values;
        // Column names are paired with pointers to this note's fields, so columns left out of the
        // table are skipped for every note.
        const std::pair<QString, const QString*> fields[] = {{QStringLiteral("ProgramLanguage"), &note.group},
                                                             {QStringLiteral("TitleFunction"), &note.title},
                                                             {QStringLiteral("TextFunction"), &note.text}};
        // An explicit id is written as a number literal, and only when the id column exists;
        // otherwise AUTOINCREMENT assigns it.
        if (note.id && names.contains(QStringLiteral("id"))) {
            targets.append(QStringLiteral("[id]"));
            values.append(QString::number(*note.id));
        }
        std::vector<const QString*> bound;
        for (const auto& [name, value] : fields) {
            if (!names.contains(name))
                continue;
            targets.append(QLatin1Char('[') + name + QLatin1Char(']'));
            bound.push_back(value);
            // Placeholders number the bound fields: with TitleFunction left out, ProgramLanguage
            // gets ?1 and TextFunction ?2, and with an id of 5 the values read "5,?1,?2".
            values.append(QLatin1Char('?') + QString::number(bound.size()));
        }
        Statement s = prepare(db.get(), QStringLiteral("INSERT INTO [%1](%2) VALUES(%3)")
                                            .arg(table, targets.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
        for (std::size_t i = 0; i < bound.size(); ++i)
            bindText(db.get(), s.get(), int(i + 1), *bound[i]);
        stepDone(db.get(), s.get());
    }
    exec(db.get(), QStringLiteral("COMMIT"));
}

void createDbWithoutData1(const QString& path)
{
    removeExisting(path);
    Handle db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // No transaction here: each statement commits on its own.
    exec(db.get(), QStringLiteral("CREATE TABLE [Notes]([id] INTEGER PRIMARY KEY, [Title] TEXT);"
                                  "INSERT INTO [Notes]([Title]) VALUES('Заметка')"));
}

void createTextFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("fixture: cannot write " + path.toStdString());
}

void createEmptyFile(const QString& path)
{
    createTextFile(path, QByteArray());
}

void execSql(const QString& path, const QString& sql)
{
    // Without the CREATE flag, a missing file makes open fail and throw.
    Handle db = open(path, SQLITE_OPEN_READWRITE);
    exec(db.get(), sql);
}

std::vector<FixtureNote> readNotes(const QString& path)
{
    Handle db = open(path, SQLITE_OPEN_READONLY);
    Statement s = prepare(db.get(), QStringLiteral("SELECT [id],[ProgramLanguage],[TitleFunction],[TextFunction] "
                                                   "FROM [Data1] ORDER BY [id]"));
    std::vector<FixtureNote> notes;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        notes.push_back(
            {columnText(s.get(), 1), columnText(s.get(), 2), columnText(s.get(), 3), sqlite3_column_int64(s.get(), 0)});
    // The loop stops at any result other than a row; only SQLITE_DONE means every row was read.
    if (rc != SQLITE_DONE)
        fail(db.get(), "step");
    return notes;
}

std::optional<QString> readProperty(const QString& path, const QString& objectName, const QString& name)
{
    Handle db = open(path, SQLITE_OPEN_READONLY);
    {
        // A missing properties table gives nullopt here rather than a throw from prepare; the
        // block finalizes t before the next query.
        Statement t = prepare(db.get(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='QvlProperties'"));
        if (sqlite3_step(t.get()) != SQLITE_ROW)
            return std::nullopt;
    }
    Statement s = prepare(db.get(), QStringLiteral("SELECT [Value] FROM [QvlProperties] WHERE [ObjectName]=?1 AND "
                                                   "[Name]=?2"));
    bindText(db.get(), s.get(), 1, objectName);
    bindText(db.get(), s.get(), 2, name);
    // No matching row gives nullopt; a NULL value gives an empty text.
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return std::nullopt;
    return columnText(s.get(), 0);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture: cannot read " + path.toStdString());
    return file.readAll();
}

QStringList queryColumn(const QString& path, const QString& sql)
{
    Handle db = open(path, SQLITE_OPEN_READONLY);
    Statement s = prepare(db.get(), sql);
    QStringList values;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        values.append(columnText(s.get(), 0));
    // As in readNotes, anything but SQLITE_DONE after the last row throws.
    if (rc != SQLITE_DONE)
        fail(db.get(), "step");
    return values;
}

void createHotJournalCopy(const QString& path, const QString& copyPath)
{
    Handle db = open(path, SQLITE_OPEN_READWRITE);
    // A one-page cache makes the engine write changed pages into the file before the commit.
    exec(db.get(), QStringLiteral("PRAGMA cache_size=1; BEGIN;"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                                  "INSERT INTO Data1(ProgramLanguage, TitleFunction, TextFunction) "
                                  "SELECT 'Сбой', 'недописанная', hex(randomblob(500)) FROM n"));
    // The uncommitted insert leaves the original pages in path-journal, so the file and journal
    // copied now form a pair that the next open must roll back.
    const QString journal = path + QStringLiteral("-journal");
    // Old copies are removed first because QFile::copy does not overwrite an existing file.
    removeExisting(copyPath);
    removeExisting(copyPath + QStringLiteral("-journal"));
    if (!QFile::exists(journal) || !QFile::copy(path, copyPath) ||
        !QFile::copy(journal, copyPath + QStringLiteral("-journal")))
        throw std::runtime_error("fixture: no hot journal to copy");
    // Rolling back puts path back as it was before the insert.
    exec(db.get(), QStringLiteral("ROLLBACK"));
}

ExclusiveLock::ExclusiveLock(const QString& path)
{
    Handle db = open(path, SQLITE_OPEN_READWRITE);
    exec(db.get(), QStringLiteral("BEGIN EXCLUSIVE"));
    // The handle is released only after BEGIN EXCLUSIVE succeeds; on failure the Handle closes it
    // and the constructor throws, so the destructor never runs.
    m_db = db.release();
}

ExclusiveLock::~ExclusiveLock()
{
    // The rollback ends the transaction and frees the lock before the connection closes.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

} // namespace qvl::test
