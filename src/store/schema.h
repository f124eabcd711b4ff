#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// The vocabulary of the note database and the two tables kept in memory between operations.
namespace qvl::store {

// The column types a new database file gets: creation maps them to SQLite's types.
enum FileType : int { FileTypeLong = 4, FileTypeText = 10, FileTypeMemo = 12 };

struct SchemaField
{
    QString name;
    int fileType = 0;
};

// The note table's name and its four columns in column order (StoreState::schema). Every SQL text, field access and
// in-memory column takes its names from here.
struct TSchema
{
    QString tableName;
    std::array<SchemaField, 4> fields;

    const QString& id() const { return fields[0].name; }
    const QString& group() const { return fields[1].name; }
    const QString& title() const { return fields[2].name; }
    const QString& text() const { return fields[3].name; }
};

// Fills the schema; empty until then.
void InitSchemaNames(TSchema& schema);

// One row of the note list: the note's id, group and title as the list query read them. The text
// is not kept; it is read by id when the note is loaded. The id is the engine's integer, carried
// exactly (never through a floating-point value).
struct NoteRow
{
    qint64 id = 0;
    QString group;
    QString title;
    // False when a foreign file stores no integer as the id (NULL, a text, a fraction): no id names
    // such a row, so it is listed but never loaded, saved or deleted in place of another.
    bool integerId = true;
};

// One column's value in the form the file stores it: its storage class (typeof: "integer", "real",
// "text", "blob", "null") and its bytes (CAST AS BLOB; empty for NULL). A value read as text may not
// give these back when encoded again (an INTEGER 5, a REAL, bytes that are not UTF-8), so only this
// tells whether a row still holds what was read.
struct StoredValue
{
    QString type;
    QByteArray bytes;

    bool operator==(const StoredValue&) const = default;
};

// The row a note was read from, as stored: its rowid, which tells it from a twin with the same id,
// and its group, title and text columns. Without a rowid it names no row (a note never read).
struct StoredForm
{
    std::optional<qint64> rowid;
    std::array<StoredValue, 3> columns; // group, title, text

    bool operator==(const StoredForm&) const = default;
};

// A note as the file holds it at one moment: group, title and text read in one statement, with
// the row they were read from in its stored form.
struct StoredNote
{
    QString group;
    QString title;
    QString text;
    StoredForm form{};

    bool operator==(const StoredNote&) const = default;
};

// The note loaded in the editors: its id and what its row held when it was read. A save writes
// only into that row, and unasked only while it holds exactly that.
struct LoadedNote
{
    qint64 id = 0;
    StoredNote stored;

    bool operator==(const LoadedNote&) const = default;
};

// The rows behind the note list (StoreState::resultTable): row i is item i of the list.
struct ResultTable
{
    std::vector<NoteRow> rows;

    int rowCount() const { return int(rows.size()); }
};

// The groups behind the group box (StoreState::groupTable): one row per group offered. "Not
// open" is not the same as "open and empty".
struct GroupTable
{
    QStringList groups;
    bool open = false;

    int rowCount() const { return int(groups.size()); }
};

// Empty the tables; the group table then counts as open.
void ResetResultTable(ResultTable& table, const TSchema& schema);
void ResetGroupTable(GroupTable& table, const TSchema& schema);

// A note is in the recycle bin when its title begins with this mark (letter case ignored by the
// list query's pattern test).
QString recyclerMark();
// The pattern the list query tests titles against: the mark followed by "*".
QString recyclerPattern();
// Whether a title is in the recycle bin by the list query's own test, so that the bin commands
// treat every title the bin view lists as a bin note.
bool IsRecyclerTitle(QStringView title);

} // namespace qvl::store
