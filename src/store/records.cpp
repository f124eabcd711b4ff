#include "platform/db/db.h"
#include "store/description.h"
#include "store/noterows.h"
#include "store/notestore.h"
#include "store/storefile.h"

#include <functional>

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

// The loaded row (?5, its rowid) with the id still, and with what the load read, in the stored form:
// each column's storage class and bytes (?6..?11), so that a value that reads as another text (an
// INTEGER, a REAL, bytes that are not UTF-8) matches itself and any change of another program,
// of letter case too, is seen.
QString unchangedLoadedRow(const TSchema& schema)
{
    QString sql = QStringLiteral("rowid=?5 AND [%1]=?1").arg(schema.id());
    const QString* columns[] = {&schema.group(), &schema.title(), &schema.text()};
    for (int k = 0; k < 3; ++k)
        sql += QStringLiteral(" AND typeof([%1])=?%2 AND COALESCE(CAST([%1] AS BLOB),X'')=?%3")
                   .arg(*columns[k], QString::number(6 + 2 * k), QString::number(7 + 2 * k));
    return sql;
}

// The row written over on request: only the one loaded, never a twin with the same id.
QString loadedRow(const TSchema& schema)
{
    return QStringLiteral("rowid=?5 AND [%1]=?1").arg(schema.id());
}

enum class Written { Yes, NoMatch, Gone };

// One transaction: writes the editors' texts into the loaded note's row, only while it is unchanged
// or over whatever it holds, and counts the change in it. With no such row, tells whether the
// loaded row still has the id. On Yes, form is the row as written.
Written writeNote(const StoreState& state, IMainWindow& window, const LoadedNote& loaded, bool onlyUnchanged,
                  StoredForm& form, const std::function<void(db::Db&)>& count)
{
    const StoredForm& was = loaded.stored.form;
    if (!was.rowid)
        return Written::Gone; // never read from the file: no row is known to be this note
    const TSchema& schema = state.schema;
    db::Db file = db::Db::openReadWrite(state.connectedDbPath);
    db::Transaction transaction(file);
    {
        db::Stmt update(file, QStringLiteral("UPDATE [%1] SET [%2]=?2,[%3]=?3,[%4]=?4 WHERE ")
                                      .arg(schema.tableName, schema.group(), schema.title(), schema.text()) +
                                  (onlyUnchanged ? unchangedLoadedRow(schema) : loadedRow(schema)) +
                                  QStringLiteral(" RETURNING ") + detail::storedFormColumns(schema));
        update.bind(1, loaded.id).bind(2, window.groupText()).bind(3, window.titleText()).bind(4, window.noteText());
        update.bind(5, *was.rowid);
        if (onlyUnchanged)
            for (int k = 0; k < 3; ++k)
                update.bind(6 + 2 * k, was.columns[std::size_t(k)].type)
                    .bind(7 + 2 * k, was.columns[std::size_t(k)].bytes);
        if (update.step()) {
            form = detail::readStoredForm(update, 0);
            while (update.step()) {
            }
        }
    }
    if (file.changes() > 0) {
        count(file);
        transaction.commit();
        return Written::Yes;
    }
    // Only when the row no longer matches: a save that matches reads nothing more.
    db::Stmt exists(file, QStringLiteral("SELECT 1 FROM [%1] WHERE ").arg(schema.tableName) + loadedRow(schema));
    exists.bind(1, loaded.id).bind(5, *was.rowid);
    return exists.step() ? Written::NoMatch : Written::Gone;
}

} // namespace

SaveResult NoteStore::saveCurrentNote(const LoadedNote& loaded, LoadedNote* saved)
{
    Written written = Written::Gone;
    StoredForm form;
    PendingCount pending;
    const auto count = [&](db::Db& file) { pending = countIn(file, CounterChanged, 1); };
    try {
        written = writeNote(m_state, m_window, loaded, true, form, count);
        if (written == Written::NoMatch) {
            // Asked with the file closed: another program must not wait on an open question.
            const MsgResult answer = m_messages.ask(
                QStringLiteral("Заметка изменена другой программой после того, как была открыта.\r\nЗаписать поверх?"),
                kAttentionTitle, MsgIcon::Exclamation, MsgButtons::YesNo, MsgDefault::Second, MsgResult::No);
            if (answer != MsgResult::Yes)
                return SaveResult::Conflict;
            written = writeNote(m_state, m_window, loaded, false, form, count);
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
    if (saved)
        *saved =
            LoadedNote{loaded.id, StoredNote{m_window.groupText(), m_window.titleText(), m_window.noteText(), form}};
    m_window.setEditorsChanged(false);
    finishCount(pending);
    return SaveResult::Saved;
}

AddResult NoteStore::addNote(const QString& group, const QString& title, const QString& text)
{
    if (group.isEmpty() && title.isEmpty() && text.isEmpty()) {
        m_messages.message(QStringLiteral("Не заполнено ни одно из полей."), QStringLiteral("Ошибка"));
        return AddResult::NothingToAdd;
    }
    PendingCount pending;
    if (const std::optional<db::StoreError> failure = InsertNoteRow(
            m_state, group, title, text, [&](db::Db& file) { pending = countIn(file, CounterAdded, 1); })) {
        m_messages.message(failure->text(), kAddFailedTitle);
        return AddResult::Failed;
    }
    finishCount(pending);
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
    PendingCount pending;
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
                if (deleted) {
                    pending = countIn(file, CounterDeleted, 1);
                    transaction.commit();
                }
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
    finishCount(pending);
    return true;
}

} // namespace qvl::store
