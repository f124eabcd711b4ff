/*
 * Fills the note schema with fixed table and column names and file types, empties the in-memory
 * tables, and tests titles against the recycle bin pattern.
 */
#include "store/schema.h"

#include "platform/db/jetlike.h"

namespace qvl::store {

void InitSchemaNames(TSchema& schema)
{
    schema.tableName = QStringLiteral("Data1");
    schema.fields = {{
        {QStringLiteral("id"), FileTypeLong},
        {QStringLiteral("ProgramLanguage"), FileTypeText},
        {QStringLiteral("TitleFunction"), FileTypeText},
        {QStringLiteral("TextFunction"), FileTypeMemo},
    }};
}

void ResetResultTable(ResultTable& table, const TSchema&)
{
    table.rows.clear();
}

void ResetGroupTable(GroupTable& table, const TSchema&)
{
    table.groups.clear();
    table.open = true;
}

QString recyclerMark()
{
    return QStringLiteral("(RECYCLER)");
}

QString recyclerPattern()
{
    return recyclerMark() + QLatin1Char('*');
}

bool IsRecyclerTitle(QStringView title)
{
    // The matcher is built from recyclerPattern on the first call and reused, so every call tests
    // against that same pattern.
    static const db::JetLike bin(recyclerPattern());
    return bin.matches(title);
}

} // namespace qvl::store
