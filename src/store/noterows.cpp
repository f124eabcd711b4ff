#include "store/noterows.h"

#include "platform/db/db.h"

namespace qvl::store {

std::optional<db::StoreError> InsertNoteRow(const StoreState& state, const QString& group, const QString& title,
                                            const QString& text)
{
    const TSchema& schema = state.schema;
    try {
        db::Db file = db::Db::openReadWrite(state.connectedDbPath);
        db::Transaction transaction(file);
        db::Stmt insert(file, QStringLiteral("INSERT INTO [%1]([%2],[%3],[%4]) VALUES(?1,?2,?3)")
                                  .arg(schema.tableName, schema.group(), schema.title(), schema.text()));
        insert.bind(1, group).bind(2, title).bind(3, text);
        insert.step();
        insert.finalize();
        transaction.commit();
    } catch (const db::StoreError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace qvl::store
