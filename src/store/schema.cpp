#include "store/schema.h"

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

} // namespace qvl::store
