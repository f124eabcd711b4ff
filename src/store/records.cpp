#include "platform/db/db.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/noterows.h"

namespace qvl::store {

namespace {

const QString kAttentionTitle = QStringLiteral("Внимание!");
const QString kSaveFailedTitle = QStringLiteral("Сохранение остановлено по ошибке:");
const QString kAddFailedTitle = QStringLiteral("Добавление остановлено по ошибке:");
const QString kDeleteFailedTitle = QStringLiteral("Удаление остановлено по ошибке:");
const QString kDeleteRefusedTitle = QStringLiteral("Error delete");

// The column, NULL read as "" (as the loader read it), compared with a parameter byte for byte,
// whatever collation a foreign schema gives the column.
QString exactlyIs(const QString& column, int parameter)
{
    return QStringLiteral("COALESCE([%1],'')=?%2 COLLATE BINARY").arg(column, QString::number(parameter));
}

// One row, found in one statement: the first with the id whose group, title and text are still
// those loaded (?5, ?6, ?7): a row another program has changed is never written over unasked. A
// foreign file may hold the id twice; only one row is ever changed.
QString unchangedRowOfId(const TSchema& schema)
{
    return QStringLiteral("rowid=(SELECT rowid FROM [%1] WHERE [%2]=?1 AND %3 AND %4 AND %5 LIMIT 1)")
        .arg(schema.tableName, schema.id(), exactlyIs(schema.group(), 5), exactlyIs(schema.title(), 6),
             exactlyIs(schema.text(), 7));
}

// The row written over on request: of several with the id, one still holding the loaded group and
// title comes first.
QString anyRowOfId(const TSchema& schema)
{
    return QStringLiteral("rowid=(SELECT rowid FROM [%1] WHERE [%2]=?1 ORDER BY (%3 AND %4) DESC LIMIT 1)")
        .arg(schema.tableName, schema.id(), exactlyIs(schema.group(), 5), exactlyIs(schema.title(), 6));
}

enum class Written { Yes, NoMatch, Gone };

// One transaction: writes the editors' texts into the loaded note's row, only while it is unchanged
// or over whatever it holds. With no such row, tells whether any row still has the id.
Written writeNote(const StoreState& state, IMainWindow& window, const LoadedNote& loaded, bool onlyUnchanged)
{
    const TSchema& schema = state.schema;
    db::Db file = db::Db::openReadWrite(state.connectedDbPath);
    db::Transaction transaction(file);
    db::Stmt update(file, QStringLiteral("UPDATE [%1] SET [%2]=?2,[%3]=?3,[%4]=?4 WHERE ")
                                  .arg(schema.tableName, schema.group(), schema.title(), schema.text()) +
                              (onlyUnchanged ? unchangedRowOfId(schema) : anyRowOfId(schema)));
    update.bind(1, loaded.id).bind(2, window.groupText()).bind(3, window.titleText()).bind(4, window.noteText());
    update.bind(5, loaded.stored.group).bind(6, loaded.stored.title);
    if (onlyUnchanged)
        update.bind(7, loaded.stored.text);
    update.step();
    update.finalize();
    if (file.changes() > 0) {
        transaction.commit();
        return Written::Yes;
    }
    // Only when the row no longer matches: a save that matches reads nothing more.
    db::Stmt exists(file,
                    QStringLiteral("SELECT 1 FROM [%1] WHERE [%2]=?1 LIMIT 1").arg(schema.tableName, schema.id()));
    exists.bind(1, loaded.id);
    return exists.step() ? Written::NoMatch : Written::Gone;
}

} // namespace

SaveResult NoteStore::saveCurrentNote(const LoadedNote& loaded)
{
    Written written = Written::Gone;
    try {
        written = writeNote(m_state, m_window, loaded, true);
        if (written == Written::NoMatch) {
            // Asked with the file closed: another program must not wait on an open question.
            const MsgResult answer = m_messages.ask(
                QStringLiteral("Заметка изменена другой программой после того, как была открыта.\r\nЗаписать поверх?"),
                kAttentionTitle, MsgIcon::Exclamation, MsgButtons::YesNo, MsgDefault::Second, MsgResult::No);
            if (answer != MsgResult::Yes)
                return SaveResult::Conflict;
            written = writeNote(m_state, m_window, loaded, false);
        }
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), kSaveFailedTitle);
        return SaveResult::Failed;
    }
    if (written != Written::Yes) {
        m_messages.message(QStringLiteral("Не удается идентифицировать запись.\r\nСохранение отменено."),
                           QStringLiteral("Error update"), MsgIcon::Exclamation);
        return SaveResult::Conflict;
    }
    // The note is committed and the file closed before the record is written: a failed record
    // write never takes the note with it.
    m_window.setEditorsChanged(false);
    countChange(CounterChanged, 1);
    return SaveResult::Saved;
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
        m_messages.message(QStringLiteral("Не выбрана запись,\r\nудаление отменено."), kAttentionTitle,
                           MsgIcon::Information);
        return false;
    }
    const TSchema& schema = m_state.schema;
    const ResultTable& table = m_state.resultTable;
    // No id names this row: deleting by the number it reads as would delete another note.
    if (row < table.rowCount() && !table.rows[std::size_t(row)].integerId) {
        m_messages.message(QStringLiteral("Запись без числового кода: её нельзя удалить."), kDeleteRefusedTitle,
                           MsgIcon::Exclamation);
        return false;
    }
    bool deleted = false;
    try {
        db::Db file = db::Db::openReadWrite(m_state.connectedDbPath);
        // A list left from a failed query may show rows the result table no longer has.
        if (row < table.rowCount()) {
            const NoteRow& listed = table.rows[std::size_t(row)];
            db::Transaction transaction(file);
            // The row the user picked: the one row with the id, or of several the one row with the
            // listed group and title. Anything else could be a note the user never saw.
            std::optional<qint64> target;
            {
                db::Stmt rows(file, QStringLiteral("SELECT rowid,%1 AND %2 FROM [%3] WHERE [%4]=?1")
                                        .arg(exactlyIs(schema.group(), 2), exactlyIs(schema.title(), 3),
                                             schema.tableName, schema.id()));
                rows.bind(1, listed.id).bind(2, listed.group).bind(3, listed.title);
                int count = 0;
                int matching = 0;
                std::optional<qint64> only;
                std::optional<qint64> match;
                while (rows.step()) {
                    if (++count == 1)
                        only = rows.columnInt64(0);
                    if (rows.columnInt64(1) != 0 && ++matching == 1)
                        match = rows.columnInt64(0);
                }
                if (count == 1)
                    target = only;
                else if (matching == 1)
                    target = match;
            }
            if (target) {
                db::Stmt remove(file, QStringLiteral("DELETE FROM [%1] WHERE rowid=?1").arg(schema.tableName));
                remove.bind(1, *target);
                remove.step();
                remove.finalize();
                deleted = file.changes() > 0;
                if (deleted)
                    transaction.commit();
            }
        }
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), kDeleteFailedTitle);
        return false;
    }
    if (!deleted) {
        m_messages.message(QStringLiteral("Не удается идентифицировать запись.\r\nУдаление отменено."),
                           kDeleteRefusedTitle, MsgIcon::Exclamation);
        return false;
    }
    countChange(CounterDeleted, 1);
    return true;
}

} // namespace qvl::store
