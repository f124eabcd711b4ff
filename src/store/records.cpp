#include "platform/db/db.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/noterows.h"

namespace qvl::store {

namespace {

const QString kNotSelectedTitle = QStringLiteral("Внимание!");
const QString kSaveFailedTitle = QStringLiteral("Сохранение остановлено по ошибке:");
const QString kAddFailedTitle = QStringLiteral("Добавление остановлено по ошибке:");
const QString kDeleteFailedTitle = QStringLiteral("Удаление остановлено по ошибке:");

// Exactly the first row with this id: a foreign file may hold the id twice, and every change
// addresses the one the loader read.
QString rowOfId(const TSchema& schema)
{
    return QStringLiteral("rowid=(SELECT rowid FROM [%1] WHERE [%2]=?1 LIMIT 1)").arg(schema.tableName, schema.id());
}

} // namespace

bool NoteStore::saveCurrentNote()
{
    // "", "-1" and any other negative id mean that no note is loaded.
    const std::optional<qint64> id = ParseNoteId(m_window.currentNoteId());
    if (!id || *id < 0) {
        m_messages.message(QStringLiteral("Не выбрана запись,\r\nсохранение отменено."), kNotSelectedTitle,
                           MsgIcon::Information);
        return false;
    }
    const TSchema& schema = m_state.schema;
    bool written = false;
    try {
        db::Db file = db::Db::openReadWrite(m_state.connectedDbPath);
        db::Transaction transaction(file);
        db::Stmt update(file, QStringLiteral("UPDATE [%1] SET [%2]=?2,[%3]=?3,[%4]=?4 WHERE ")
                                      .arg(schema.tableName, schema.group(), schema.title(), schema.text()) +
                                  rowOfId(schema));
        update.bind(1, *id).bind(2, m_window.groupText()).bind(3, m_window.titleText()).bind(4, m_window.noteText());
        update.step();
        update.finalize();
        written = file.changes() > 0;
        if (written)
            transaction.commit();
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), kSaveFailedTitle);
        return false;
    }
    if (!written) {
        m_messages.message(QStringLiteral("Не удается идентифицировать запись.\r\nСохранение отменено."),
                           QStringLiteral("Error update"), MsgIcon::Exclamation);
        return false;
    }
    // The note is committed and the file closed before the record is written: a failed record
    // write never takes the note with it.
    m_window.setEditorsChanged(false);
    countChange(CounterChanged, 1);
    return true;
}

AddResult NoteStore::addNote(const QString& group, const QString& title, const QString& text)
{
    if (group.isEmpty() && title.isEmpty() && text.isEmpty()) {
        m_messages.message(QStringLiteral("Не заполнено ни одно из полей."), QStringLiteral("Ошибка"));
        return AddResult::NothingToAdd;
    }
    if (const std::optional<db::StoreError> failure = InsertNoteRow(m_state, group, title, text)) {
        m_messages.message(failure->text(), kAddFailedTitle);
        return AddResult::Failed;
    }
    countChange(CounterAdded, 1);
    return AddResult::Added;
}

bool NoteStore::deleteNotePermanently()
{
    const int row = m_window.listSelectedRow();
    if (row < 0) {
        m_messages.message(QStringLiteral("Не выбрана запись,\r\nудаление отменено."), kNotSelectedTitle,
                           MsgIcon::Information);
        return false;
    }
    const TSchema& schema = m_state.schema;
    bool deleted = false;
    try {
        db::Db file = db::Db::openReadWrite(m_state.connectedDbPath);
        // A list left from a failed query may show rows the result table no longer has.
        const ResultTable& table = m_state.resultTable;
        if (row < table.rowCount()) {
            const qint64 id = table.rows[std::size_t(row)].id;
            db::Transaction transaction(file);
            db::Stmt remove(file, QStringLiteral("DELETE FROM [%1] WHERE ").arg(schema.tableName) + rowOfId(schema));
            remove.bind(1, id);
            remove.step();
            remove.finalize();
            deleted = file.changes() > 0;
            if (deleted)
                transaction.commit();
        }
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), kDeleteFailedTitle);
        return false;
    }
    if (!deleted) {
        m_messages.message(QStringLiteral("Не удается идентифицировать запись.\r\nУдаление отменено."),
                           QStringLiteral("Error delete"), MsgIcon::Exclamation);
        return false;
    }
    countChange(CounterDeleted, 1);
    return true;
}

} // namespace qvl::store
