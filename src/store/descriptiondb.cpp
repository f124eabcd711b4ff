#include "platform/db/db.h"
#include "platform/db/properties.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/storefile.h"
#include "ui/core/stamp.h"

#include <optional>

namespace qvl::store {

namespace {

const QString kDescriptionProperty = QStringLiteral("Description");

} // namespace

QString NoteStore::accessObjectDescription(const QString& path, const QString& table, const QString& action,
                                           const QString& value)
{
    const bool get = action.compare(QLatin1String("Get"), Qt::CaseInsensitive) == 0;
    const bool set = action.compare(QLatin1String("Set"), Qt::CaseInsensitive) == 0;
    const QString done = QStringLiteral("True");

    auto report = [this](const db::StoreError& e) {
        const QString detail =
            QStringLiteral(" <") + QString::number(e.number) + QStringLiteral("> : ") + e.description;
        if (e.number == db::jet::FileLocked)
            m_messages.message(QStringLiteral("Файл заблокирован. Вероятнее всего база данных открыта.\r\n\r\n") +
                                   detail,
                               QStringLiteral("Ошибка"));
        else
            m_messages.message(QStringLiteral("Ошибка.\r\n") + detail, QStringLiteral("Ошибка (errSet)"));
    };

    std::optional<db::Db> file;
    try {
        // Reading the record only reads: a file in another journal mode keeps every byte.
        file.emplace(set ? db::Db::openReadWrite(path) : detail::openForReading(path));
    } catch (const db::StoreError& e) {
        report(e);
        return {};
    }

    if (get) {
        try {
            return db::getProperty(*file, table, kDescriptionProperty);
        } catch (const db::StoreError&) {
            return {};
        }
    }
    if (!set)
        return {};

    try {
        db::Transaction transaction(*file);
        try {
            db::setProperty(*file, table, kDescriptionProperty, value);
        } catch (const db::StoreError& e) {
            if (e.number == db::jet::PropertyNotFound) {
                if (value.isEmpty())
                    return {};
                try {
                    db::createProperty(*file, table, kDescriptionProperty, value);
                } catch (const db::StoreError& created) {
                    if (created.number != db::jet::PropertyExists)
                        throw;
                }
            } else if (e.number == db::jet::PropertyValueEmpty) {
                db::deleteProperty(*file, table, kDescriptionProperty);
            } else {
                throw;
            }
        }
        transaction.commit();
        return done;
    } catch (const db::StoreError& e) {
        // Not a note database: quietly nothing, and nothing written to it.
        if (e.number != db::jet::ItemNotFound)
            report(e);
        return {};
    }
}

void NoteStore::loadDescription()
{
    const QString& path = m_state.connectedDbPath.isEmpty() ? m_state.dbPathToOpen : m_state.connectedDbPath;
    if (path.isEmpty())
        return;
    const QString stored = accessObjectDescription(path, m_state.schema.tableName, QStringLiteral("Get"), QString());
    QStringList parts = splitDescription(stored);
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
    const QString stored = fitDescription(m_state.descriptionParts);
    accessObjectDescription(path, m_state.schema.tableName, QStringLiteral("Set"), stored);
}

void NoteStore::countChange(int counter, double n)
{
    addToCounter(m_state.descriptionParts, counter, n, ui::core::FormatDateTimeStamp(m_services.now(), false),
                 m_state.pcUserText);
    saveDescription();
}

} // namespace qvl::store
