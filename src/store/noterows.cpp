/*
 * Appends new notes to the connected file: one per call with an optional extra step inside the
 * same transaction, or a batch in one transaction. Both catch the engine's StoreError and return
 * it instead of throwing. std::nullopt means success.
 */
#include "store/noterows.h"

#include "platform/db/db.h"

#include <sqlite3.h>

namespace qvl::store {

std::optional<db::StoreError> InsertNoteRow(const StoreState& state, const QString& group, const QString& title,
                                            const QString& text, const std::function<void(db::Db&)>& beforeCommit)
{
    const TSchema& schema = state.schema;
    try {
        db::Db file = db::Db::openReadWrite(state.connectedDbPath);
        db::Transaction transaction(file);
        db::Stmt insert(file, QStringLiteral("INSERT INTO [%1]([%2],[%3],[%4]) VALUES(?1,?2,?3)")
                                  .arg(schema.tableName, schema.group(), schema.title(), schema.text()));
        insert.bind(1, group).bind(2, title).bind(3, text);
        insert.step();
        // The insert is finished before beforeCommit, which receives the same connection and runs
        // its statements in this transaction.
        insert.finalize();
        if (beforeCommit)
            beforeCommit(file);
        transaction.commit();
    } catch (const db::StoreError& e) {
        return e;
    }
    return std::nullopt;
}

std::optional<db::StoreError> InsertNoteRows(const StoreState& state, std::span<const NoteFields> notes,
                                             qint64& written)
{
    // Cleared first, so every early return reports 0 written.
    written = 0;
    if (notes.empty())
        return std::nullopt;
    const TSchema& schema = state.schema;
    std::optional<db::Db> file;
    try {
        file.emplace(db::Db::openReadWrite(state.connectedDbPath));
    } catch (const db::StoreError& e) {
        return e;
    }
    std::optional<db::StoreError> failure;
    qint64 inserted = 0;
    try {
        db::Transaction transaction(*file);
        try {
            db::Stmt insert(*file, QStringLiteral("INSERT INTO [%1]([%2],[%3],[%4]) VALUES(?1,?2,?3)")
                                       .arg(schema.tableName, schema.group(), schema.title(), schema.text()));
            for (const NoteFields& note : notes) {
                insert.bind(1, note.group).bind(2, note.title).bind(3, note.text);
                insert.step();
                insert.reset();
                // Counted only after step and reset succeed, so a refused note is never counted.
                ++inserted;
            }
        } catch (const db::StoreError& e) {
            failure = e;
            // An error that rolled the transaction back leaves nothing to keep.
            if (sqlite3_get_autocommit(file->handle()))
                return failure;
        }
        transaction.commit();
    } catch (const db::StoreError& e) {
        return e;
    }
    written = inserted;
    return failure;
}

} // namespace qvl::store
