/*
 * Reads and writes the description record, kept as the Description property of the notes table.
 * accessObjectDescription does one get or set on its own connection. loadDescription and
 * saveDescription use it to move the record between the file and m_state.descriptionParts.
 * countChange opens a connection and a transaction, countIn updates one counter inside a savepoint
 * through updateDescriptionIn, and finishCount runs only after the commit, adopting the new parts
 * or reporting the failure.
 */
#include "platform/db/db.h"
#include "platform/db/properties.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/storefile.h"
#include "ui/core/stamp.h"

#include <sqlite3.h>

#include <optional>

namespace qvl::store {

namespace {

const QString kDescriptionProperty = QStringLiteral("Description");

// Sets the record inside the caller's transaction, creating it when the file has none; "" removes
// it. False when there was nothing to remove.
bool writeDescription(db::Db& file, const QString& table, const QString& value)
{
    // Setting is tried first. A missing property is created, and a refused empty value deletes the
    // property.
    try {
        db::setProperty(file, table, kDescriptionProperty, value);
    } catch (const db::StoreError& e) {
        if (e.number == db::jet::PropertyNotFound) {
            // An empty value with no record means there is nothing to remove, so the caller skips
            // its commit.
            if (value.isEmpty())
                return false;
            try {
                db::createProperty(file, table, kDescriptionProperty, value);
            } catch (const db::StoreError& created) {
                if (created.number != db::jet::PropertyExists)
                    throw;
            }
        } else if (e.number == db::jet::PropertyValueEmpty) {
            // An empty value that set refuses removes the record, which is how "" deletes it.
            db::deleteProperty(file, table, kDescriptionProperty);
        } else {
            throw;
        }
    }
    return true;
}

} // namespace

std::optional<db::StoreError> detail::updateDescriptionIn(db::Db& file, const QString& table,
                                                          const std::function<QString(const QString&)>& update)
{
    // A savepoint: a record that cannot be written is rolled back alone, never with the change it
    // counts.
    file.exec(QStringLiteral("SAVEPOINT qvl_record"));
    try {
        QString stored;
        try {
            // A missing record leaves stored as "", so update receives empty text.
            stored = db::getProperty(file, table, kDescriptionProperty);
        } catch (const db::StoreError& e) {
            if (e.number != db::jet::PropertyNotFound)
                throw;
        }
        writeDescription(file, table, update(stored));
        file.exec(QStringLiteral("RELEASE qvl_record"));
    } catch (const db::StoreError& e) {
        // Called directly rather than through exec, so a failing rollback throws nothing from
        // inside this handler; its result is ignored.
        sqlite3_exec(file.handle(), "ROLLBACK TO qvl_record; RELEASE qvl_record", nullptr, nullptr, nullptr);
        // Not a note database: quietly nothing.
        if (e.number == db::jet::ItemNotFound)
            return std::nullopt;
        return e;
    }
    return std::nullopt;
}

void NoteStore::reportDescriptionFailure(const db::StoreError& e)
{
    // Number 5 with description D gives " <5> : D".
    const QString detail = QStringLiteral(" <") + QString::number(e.number) + QStringLiteral("> : ") + e.description;
    if (e.number == db::jet::FileLocked)
        m_messages.message(QStringLiteral("Файл заблокирован. Вероятнее всего база данных открыта.\r\n\r\n") + detail,
                           QStringLiteral("Ошибка"));
    else
        m_messages.message(QStringLiteral("Ошибка.\r\n") + detail, QStringLiteral("Ошибка (errSet)"));
}

QString NoteStore::accessObjectDescription(const QString& path, const QString& table, const QString& action,
                                           const QString& value)
{
    // The action is matched without regard to case; any other action opens the file and returns
    // "".
    const bool get = action.compare(QLatin1String("Get"), Qt::CaseInsensitive) == 0;
    const bool set = action.compare(QLatin1String("Set"), Qt::CaseInsensitive) == 0;
    const QString done = QStringLiteral("True");

    std::optional<db::Db> file;
    try {
        // Reading the record only reads: a file in another journal mode keeps every byte.
        file.emplace(set ? db::Db::openReadWrite(path) : detail::openForReading(path));
    } catch (const db::StoreError& e) {
        reportDescriptionFailure(e);
        return {};
    }

    if (get) {
        try {
            // Any read failure gives "" with no message, so a missing record and an error look the
            // same.
            return db::getProperty(*file, table, kDescriptionProperty);
        } catch (const db::StoreError&) {
            return {};
        }
    }
    if (!set)
        return {};

    try {
        db::Transaction transaction(*file);
        // Nothing to remove: returns "" without committing.
        if (!writeDescription(*file, table, value))
            return {};
        transaction.commit();
        // "True" on a committed write and "" in every other case.
        return done;
    } catch (const db::StoreError& e) {
        // Not a note database: quietly nothing, and nothing written to it.
        if (e.number != db::jet::ItemNotFound)
            reportDescriptionFailure(e);
        return {};
    }
}

void NoteStore::loadDescription()
{
    // The connected file is preferred and the path to open is the fallback.
    const QString& path = m_state.connectedDbPath.isEmpty() ? m_state.dbPathToOpen : m_state.connectedDbPath;
    if (path.isEmpty())
        return;
    const QString stored = accessObjectDescription(path, m_state.schema.tableName, QStringLiteral("Get"), QString());
    QStringList parts = splitDescription(stored);
    // Also reached with a missing or unreadable record, since "" splits into one part.
    if (parts.size() < 2) {
        // A record of another form becomes the title; the counters start afresh.
        const QString counter = notesTableExists() ? QStringLiteral("0") : QStringLiteral("-");
        parts = QStringList{counter, counter, counter, stored};
    }
    m_state.descriptionParts = parts;
}

void NoteStore::saveDescription()
{
    const QString& path = m_state.connectedDbPath.isEmpty() ? m_state.dbPathToOpen : m_state.connectedDbPath;
    // Only a whole record is written: the one empty part of the disconnected state would replace
    // the stored record with nothing.
    if (path.isEmpty() || m_state.descriptionParts.size() < kDescriptionParts)
        return;
    // Trims the counters in the state as well, so the state matches what is stored.
    const QString stored = fitDescription(m_state.descriptionParts);
    accessObjectDescription(path, m_state.schema.tableName, QStringLiteral("Set"), stored);
}

NoteStore::PendingCount NoteStore::countIn(db::Db& file, int counter, double n)
{
    PendingCount pending;
    // One stamp, taken before the update runs.
    const QString stamp = ui::core::FormatDateTimeStamp(m_services.now(), false);
    pending.failure = detail::updateDescriptionIn(file, m_state.schema.tableName, [&](const QString& stored) {
        // As the record is read at connect: one of another form becomes the title.
        QStringList parts = splitDescription(stored);
        if (parts.size() < 2)
            parts = QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), stored};
        addToCounter(parts, counter, n, stamp, m_state.pcUserText);
        const QString fitted = fitDescription(parts);
        // The trimmed parts are kept for finishCount to adopt.
        pending.parts = parts;
        return fitted;
    });
    // On failure the parts are cleared, so a later finishCount adopts nothing.
    if (pending.failure)
        pending.parts.clear();
    return pending;
}

void NoteStore::finishCount(const PendingCount& pending)
{
    if (pending.failure)
        reportDescriptionFailure(*pending.failure);
    else if (!pending.parts.isEmpty())
        m_state.descriptionParts = pending.parts;
}

void NoteStore::countChange(int counter, double n)
{
    const QString& path = m_state.connectedDbPath.isEmpty() ? m_state.dbPathToOpen : m_state.connectedDbPath;
    // Needs a whole loaded record; without one, nothing is counted.
    if (path.isEmpty() || m_state.descriptionParts.size() < kDescriptionParts)
        return;
    PendingCount pending;
    try {
        db::Db file = db::Db::openReadWrite(path);
        db::Transaction transaction(file);
        // A failure in the record comes back in pending instead of being thrown, so the commit
        // still runs and finishCount reports the failure afterwards.
        pending = countIn(file, counter, n);
        transaction.commit();
    } catch (const db::StoreError& e) {
        // An open or commit failure returns before finishCount, so the state keeps its old parts.
        reportDescriptionFailure(e);
        return;
    }
    finishCount(pending);
}

} // namespace qvl::store
