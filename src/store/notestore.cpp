/*
 * Handles the connection side of NoteStore: choosing the start-up file, connecting, disconnecting,
 * reading one note, and probing files for writability or the note table. Each method opens the
 * file through db::Db and closes it when that object leaves scope. Connecting sets connectedDbPath
 * before anything else reads the file. The user-facing methods show a db::StoreError under their
 * own title, while the probes return it or false.
 */
#include "store/notestore.h"

#include "platform/db/db.h"
#include "store/storefile.h"
#include "ui/core/textutil.h"

#include <QFileInfo>

namespace qvl::store {

namespace {

const QString kConnectTitle = QStringLiteral("Ошибка при подключении..");
const QString kSearchTitle = QStringLiteral("Ошибка поиска..");

} // namespace

NoteStore::NoteStore(IMessages& messages, IMainWindow& window, IProgressPopup& popup, IShellServices& services,
                     IAccount& account)
    : m_messages(messages), m_window(window), m_popup(popup), m_services(services), m_account(account)
{
}

void NoteStore::resolveStartupDatabasePath()
{
    m_state.commandLine = ui::core::FilterPathChars(ui::core::TrimBlanks(m_services.commandLine()));
    const QString& commandLine = m_state.commandLine;

    // A command line naming any file other than a .ini is the database; the test is
    // case-sensitive. A .ini command line falls through to the settings.
    if (!commandLine.isEmpty() && !commandLine.endsWith(QLatin1String(".ini"))) {
        m_state.dbPathToOpen = commandLine;
    } else if (const QString iniDbPath = m_services.iniDbPath(); !iniDbPath.isEmpty()) {
        QString folder = m_services.programFolder();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // The settings' path is tried relative to the program folder first. With folder "C:/prog"
        // and "notes.mdb", "C:/prog/notes.mdb" is used and written back to the settings if it
        // exists; otherwise "notes.mdb" is used as given.
        const QString joined = folder + iniDbPath;
        QString chosen = iniDbPath;
        if (QFileInfo::exists(joined)) {
            m_services.setIniDbPath(joined);
            chosen = joined;
        }
        m_state.dbPathToOpen = ui::core::FilterPathChars(chosen);
    } else {
        m_state.dbPathToOpen = m_services.programFilePath(QStringLiteral("qvl"));
    }
    m_state.connectedDbPath = m_state.dbPathToOpen;
}

void NoteStore::connectDatabase(QString& path, bool noRefresh)
{
    path = m_state.dbPathToOpen;
    connectDatabaseAt(path, noRefresh);
}

void NoteStore::connectDatabaseAt(const QString& path, bool noRefresh)
{
    const QString& table = m_state.schema.tableName;
    bool tableFound = true;
    try {
        db::Db file = detail::openForReading(path);
        try {
            // Preparing the statement is enough to detect a missing table, so it is never stepped.
            // Only TableNotFound is handled here; any other failure reaches the outer catch, which
            // returns before any state changes.
            db::Stmt probe(file, QStringLiteral("SELECT * FROM [%1]").arg(table));
        } catch (const db::StoreError& e) {
            if (e.number != db::jet::TableNotFound)
                throw;
            m_messages.message(
                QStringLiteral("#%1: Таблица [%2] не обнаружена.").arg(QString::number(db::jet::TableNotFound), table),
                kConnectTitle, MsgIcon::Exclamation);
            tableFound = false;
        }
        // Nothing is read from the file after the check, so it is closed before the steps that
        // open it again.
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), kConnectTitle, MsgIcon::Exclamation);
        return;
    }

    try {
        // Set before loadDescription and searchNotes, which read the file connectedDbPath names. A
        // missing table still loads the description and enables the menus but leaves isConnected
        // false.
        m_state.connectedDbPath = path;
        loadDescription();
        m_window.setDatabaseMenusEnabled(true);
        m_window.setEditControlsEnabled(true);
        if (tableFound)
            m_state.isConnected = true;
        if (!noRefresh)
            searchNotes(false);
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), kConnectTitle, MsgIcon::Exclamation);
    }
}

void NoteStore::disconnectDatabase(bool keepWindow)
{
    m_state.isConnected = false;
    // Cleared so listFillIsCurrent cannot match a fill from the previous file.
    m_lastFill.reset();
    m_state.connectedDbPath.clear();
    m_state.descriptionParts = QStringList{QString()};
    m_state.groupFilter.clear();
    m_window.setDatabaseMenusEnabled(false);
    m_window.setEditControlsEnabled(false);
    if (!keepWindow) {
        m_window.clearList();
        m_window.setGroupItems({});
        m_window.setGroupText(QString());
        m_window.setTitleText(QString());
        m_window.setNoteText(QString());
    }
}

NoteRead NoteStore::loadNote(const NoteRow& row)
{
    if (!m_state.isConnected)
        return {};
    if (!row.integerId) {
        m_messages.message(kNoIntegerIdText, kSearchTitle, MsgIcon::Exclamation);
        NoteRead refused;
        refused.failed = true;
        return refused;
    }
    const TSchema& schema = m_state.schema;
    try {
        db::Db file = detail::openForReading(m_state.connectedDbPath);
        // A row with the id, NULL read as "", with its stored form, which the save compares with.
        // Of rows sharing the id, the listed one comes first.
        const QString sql =
            QStringLiteral("SELECT COALESCE([%1],''),COALESCE([%2],''),COALESCE([%3],''),%6 FROM [%4] WHERE [%5]=?1 "
                           "ORDER BY (COALESCE([%1],'')=?2 COLLATE BINARY AND COALESCE([%2],'')=?3 COLLATE BINARY) "
                           "DESC LIMIT 1")
                .arg(schema.group(), schema.title(), schema.text(), schema.tableName, schema.id(),
                     detail::storedFormColumns(schema));
        // ?1 is the id, and ?2 and ?3 are the listed group and title. The ORDER BY key is 1 only
        // for an exact, case-sensitive match. So with id 7 stored as ("A","x") and ("a","x") and
        // the row listing "a", the second is read. Columns from 3 on are the stored form.
        db::Stmt read(file, sql);
        read.bind(1, row.id).bind(2, row.group).bind(3, row.title);
        // No row means the note is gone: the NoteRead is empty but not failed.
        if (!read.step())
            return {};
        return {
            StoredNote{read.columnText(0), read.columnText(1), read.columnText(2), detail::readStoredForm(read, 3)}};
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), kSearchTitle, MsgIcon::Exclamation);
        NoteRead failed;
        failed.failed = true;
        return failed;
    }
}

std::optional<db::StoreError> NoteStore::openForWriting() const
{
    try {
        // The temporary closes the file again at the end of this statement.
        db::Db::openReadWrite(m_state.connectedDbPath);
    } catch (const db::StoreError& e) {
        return e;
    }
    return std::nullopt;
}

bool NoteStore::isNoteDatabase(const QString& path) const
{
    try {
        db::Db file = detail::openForReading(path);
        const QString& table = m_state.schema.tableName;
        // Table names compare exactly, letter case included.
        for (const QString& name : file.tableNames()) {
            if (name != table)
                continue;
            // Starts at 1 and adds how often each schema field name occurs among the columns, so
            // the check for 5 needs four matches in all.
            int count = 1;
            const QStringList columns = file.columnNames(name);
            for (const SchemaField& field : m_state.schema.fields)
                count += columns.count(field.name);
            return count == 5;
        }
        return false;
    } catch (const db::StoreError&) {
        return false;
    }
}

bool NoteStore::notesTableExists(const QString& path) const
{
    try {
        db::Db file = detail::openForReading(path);
        return file.tableNames().contains(m_state.schema.tableName);
    } catch (const db::StoreError&) {
        return false;
    }
}

} // namespace qvl::store
