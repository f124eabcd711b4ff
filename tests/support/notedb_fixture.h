#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

struct sqlite3;

// Note databases for tests, written and read through raw sqlite3 calls only, so that they never
// depend on the code they test. Every helper throws std::runtime_error when SQLite fails.
namespace qvl::test {

struct FixtureNote
{
    FixtureNote() = default;
    FixtureNote(QString group, QString title, QString text, std::optional<qint64> id = std::nullopt)
        : group(std::move(group)), title(std::move(title)), text(std::move(text)), id(id)
    {
    }

    QString group;
    QString title;
    QString text;
    std::optional<qint64> id; // an explicit id; otherwise the engine assigns the next one

    bool operator==(const FixtureNote&) const = default;
};

// Readable test failures.
void PrintTo(const FixtureNote& note, std::ostream* os);

struct NoteDbOptions
{
    static NoteDbOptions withDescription(const QString& text)
    {
        NoteDbOptions o;
        o.description = text;
        return o;
    }
    static NoteDbOptions withoutProperties()
    {
        NoteDbOptions o;
        o.withProperties = false;
        return o;
    }
    static NoteDbOptions named(const QString& table)
    {
        NoteDbOptions o;
        o.tableName = table;
        return o;
    }
    static NoteDbOptions without(const QString& column)
    {
        NoteDbOptions o;
        o.omitColumn = column;
        return o;
    }
    static NoteDbOptions withExtras()
    {
        NoteDbOptions o;
        o.extras = true;
        return o;
    }

    std::optional<QString> description; // the Description property of Data1
    bool withProperties = true;         // the QvlProperties table (with DateCreated/LastUpdated)
    QString tableName = QStringLiteral("Data1");
    QString omitColumn;  // a column of the note table left out, e.g. "TextFunction"
    bool extras = false; // a further table and a further column in the note table
};

// The decided file format: Data1(id INTEGER PRIMARY KEY AUTOINCREMENT, ProgramLanguage,
// TitleFunction, TextFunction), Index1 on id, QvlProperties(ObjectName, Name, Value).
void createNoteDb(const QString& path, const std::vector<FixtureNote>& notes = {}, const NoteDbOptions& options = {});
// An SQLite database holding some other table but no Data1.
void createDbWithoutData1(const QString& path);
void createTextFile(const QString& path, const QByteArray& content = "This is not a database.\r\n");
void createEmptyFile(const QString& path);

// Runs SQL on the file (read-write, never creating it): for cases no helper covers.
void execSql(const QString& path, const QString& sql);

// Read back: every row of Data1 in id order, NULL read as "".
std::vector<FixtureNote> readNotes(const QString& path);
std::optional<QString> readProperty(const QString& path, const QString& objectName, const QString& name);
QByteArray fileBytes(const QString& path);
// The first column of every row of a query, run read-only on a plain connection (no function or
// collation of the program registered, as any other SQLite tool would open the file).
QStringList queryColumn(const QString& path, const QString& sql);

// Leaves at copyPath the state a crash in the middle of a write leaves behind: the note database
// at path copied while a large insert into Data1 was under way, together with its hot journal.
// path itself stays as it was.
void createHotJournalCopy(const QString& path, const QString& copyPath);

// Holds BEGIN EXCLUSIVE on the file from a second connection while it lives.
class ExclusiveLock
{
public:
    explicit ExclusiveLock(const QString& path);
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock();

private:
    sqlite3* m_db = nullptr;
};

} // namespace qvl::test
