/*
 * Properties are stored as rows of the QvlProperties table. Every public call first checks that
 * the owning table exists. It then reads, updates, inserts or deletes the row keyed by
 * (ObjectName, Name), and reports each failure as a StoreError that carries the jet number. Only
 * createProperty makes the property table, and it does so only when the table is needed, inside a
 * savepoint.
 */
#include "platform/db/properties.h"

#include <sqlite3.h>

namespace qvl::db {

namespace {

void requireObject(Db& db, const QString& objectName)
{
    if (!db.hasTable(objectName))
        throw StoreError(jet::ItemNotFound, QStringLiteral("Item not found in this collection."));
}

StoreError propertyNotFound()
{
    return {jet::PropertyNotFound, QStringLiteral("Property not found.")};
}

bool propertyExists(Db& db, const QString& objectName, const QString& name)
{
    // A file with no property table answers false, so no query runs against a table that is not
    // there.
    if (!db.hasTable(QLatin1String(kPropertiesTable)))
        return false;
    Stmt s(db, QStringLiteral("SELECT 1 FROM [QvlProperties] WHERE [ObjectName]=?1 AND [Name]=?2"));
    s.bind(1, objectName).bind(2, name);
    return s.step();
}

// Runs body as one unit, inside a caller's transaction as well as on its own.
template <typename Body> void atomically(Db& db, Body body)
{
    // A savepoint nests inside any transaction the caller has open, so the table creation and the
    // insert are undone together.
    db.exec(QStringLiteral("SAVEPOINT qvl_property"));
    try {
        body();
    } catch (...) {
        // This runs through sqlite3_exec with its result ignored, so the original exception is
        // rethrown rather than any rollback failure.
        sqlite3_exec(db.handle(), "ROLLBACK TO qvl_property; RELEASE qvl_property", nullptr, nullptr, nullptr);
        throw;
    }
    db.exec(QStringLiteral("RELEASE qvl_property"));
}

} // namespace

QString getProperty(Db& db, const QString& objectName, const QString& name)
{
    requireObject(db, objectName);
    if (!db.hasTable(QLatin1String(kPropertiesTable)))
        throw propertyNotFound();
    Stmt s(db, QStringLiteral("SELECT [Value] FROM [QvlProperties] WHERE [ObjectName]=?1 AND [Name]=?2"));
    s.bind(1, objectName).bind(2, name);
    if (!s.step())
        throw propertyNotFound();
    return s.columnText(0);
}

void setProperty(Db& db, const QString& objectName, const QString& name, const QString& value)
{
    requireObject(db, objectName);
    if (!propertyExists(db, objectName, name))
        throw propertyNotFound();
    // This check comes after the existence check, so a missing property reports PropertyNotFound
    // even when value is "".
    if (value.isEmpty())
        throw StoreError(jet::PropertyValueEmpty, QStringLiteral("Property value cannot be an empty string."));
    Stmt s(db, QStringLiteral("UPDATE [QvlProperties] SET [Value]=?3 WHERE [ObjectName]=?1 AND [Name]=?2"));
    s.bind(1, objectName).bind(2, name).bind(3, value);
    s.step();
}

void createProperty(Db& db, const QString& objectName, const QString& name, const QString& value)
{
    // The object check runs before the savepoint, so a missing table never leaves a property table
    // behind.
    requireObject(db, objectName);
    atomically(db, [&] {
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [QvlProperties]([ObjectName] TEXT, [Name] TEXT, "
                               "[Value] TEXT, PRIMARY KEY([ObjectName],[Name]))"));
        Stmt s(db, QStringLiteral("INSERT INTO [QvlProperties]([ObjectName],[Name],[Value]) VALUES(?1,?2,?3)"));
        s.bind(1, objectName).bind(2, name).bind(3, value);
        try {
            s.step();
        } catch (const StoreError& e) {
            // A duplicate (ObjectName, Name) key becomes PropertyExists. Every other failure keeps
            // its own number.
            if (e.number == SQLITE_CONSTRAINT_PRIMARYKEY || e.number == SQLITE_CONSTRAINT_UNIQUE)
                throw StoreError(jet::PropertyExists,
                                 QStringLiteral("Cannot append. An object with that name already exists."));
            throw;
        }
    });
}

void deleteProperty(Db& db, const QString& objectName, const QString& name)
{
    requireObject(db, objectName);
    if (!propertyExists(db, objectName, name))
        throw propertyNotFound();
    Stmt s(db, QStringLiteral("DELETE FROM [QvlProperties] WHERE [ObjectName]=?1 AND [Name]=?2"));
    s.bind(1, objectName).bind(2, name);
    s.step();
}

} // namespace qvl::db
