#include "platform/db/db.h"
#include "platform/db/properties.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/report.h"
#include "store/storefile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace qvl::store {

namespace {

// Every step after the open may fail on its own; its value then stays empty.
template <typename Step> void attempt(Step step)
{
    // Only StoreError is swallowed; any other exception still leaves the caller.
    try {
        step();
    } catch (const db::StoreError&) {
    }
}

QDateTime readDate(db::Db& file, const QString& table, const QString& name)
{
    QDateTime moment;
    // A failed read leaves moment default-constructed, which is invalid, and stored text not in
    // ISO form also parses to an invalid value.
    attempt([&] { moment = QDateTime::fromString(db::getProperty(file, table, name), Qt::ISODate); });
    return moment; // invalid when missing or unreadable
}

QString pragmaText(db::Db& file, const char* name)
{
    db::Stmt s(file, QStringLiteral("PRAGMA ") + QLatin1String(name));
    return s.step() ? s.columnText(0) : QString();
}

// "3." + the schema format number of the file header, e.g. "3.4"; "" for a file without one
// (an empty database has no header yet).
QString fileFormatVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(48);
    // An empty or short file (under 48 bytes) or one without the magic prefix gives "".
    if (header.size() < 48 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return {};
    quint32 schemaFormat = 0;
    // Bytes 44 to 47 are read big-endian: bytes 0, 0, 0, 4 shift into 4.
    for (int i = 44; i < 48; ++i)
        schemaFormat = (schemaFormat << 8) | quint8(header[i]);
    return QStringLiteral("3.") + QString::number(schemaFormat);
}

} // namespace

void NoteStore::showDatabaseInfo()
{
    const QString path = m_state.dbPathToOpen;
    const QString& table = m_state.schema.tableName;
    // Held in an optional because the Db can only be built inside the try, yet it is used after
    // the catch.
    std::optional<db::Db> file;
    try {
        file.emplace(detail::openForReading(path));
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), QStringLiteral("Ошибка при подключении.."), MsgIcon::Exclamation);
        return;
    }

    ReportData d;
    d.now = m_services.now();
    d.programVersion = m_services.programVersion();
    // Drops a leading four-character "ver." prefix.
    if (d.programVersion.startsWith(QLatin1String("ver.")))
        d.programVersion.remove(0, 4);
    d.iniFilePath = m_services.iniFilePath();
    d.commandLine = m_services.commandLine();
    d.path = path;
    // The record shown is the connected database's, even when path names another file.
    const QStringList& parts = m_state.descriptionParts;
    d.title = parts.value(DatabaseTitle);
    for (int k = 0; k < 3; ++k)
        d.counters[std::size_t(k)] = parts.value(k);

    const QFileInfo info(path);
    // The size is set only for a regular file, while the modification time is taken either way.
    if (info.isFile())
        d.sizeBytes = info.size();
    d.fileModified = info.lastModified();

    attempt([&] {
        db::Stmt count(*file, QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table));
        if (count.step())
            d.noteCount = count.columnInt64(0);
    });
    d.tableCreated = readDate(*file, table, QStringLiteral("DateCreated"));
    d.tableUpdated = readDate(*file, table, QStringLiteral("LastUpdated"));

    d.engineVersion = db::engineVersion();
    d.formatVersion = fileFormatVersion(file->path());
    d.connectionVersion = db::engineVersion();
    d.connectionString = QStringLiteral("Provider=SQLite3;Data Source=") + path + QStringLiteral(";Mode=Read");

    for (const char* name :
         {"page_size", "page_count", "freelist_count", "encoding", "journal_mode", "user_version", "application_id"}) {
        ReportProperty p{QLatin1String(name), std::nullopt};
        attempt([&] { p.value = pragmaText(*file, name); });
        d.properties.push_back(p);
    }
    ReportProperty reclaim{QStringLiteral("Compact Reclaimed Space Amount"), std::nullopt};
    attempt([&] { reclaim.value = QString::number(file->freeSpaceBytes()); });
    d.properties.push_back(reclaim);
    // Closed before the viewer opens, so the file is not held while the report is shown.
    file->close();

    m_services.showTextViewer(QStringLiteral("Информация о БД"), buildDatabaseInfoReport(d, QLocale::system()));
}

} // namespace qvl::store
