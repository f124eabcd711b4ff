#include "store/schema.h"

namespace qvl::store {

void InitSchemaNames(TSchema& schema)
{
    schema.tableName = QStringLiteral("Data1");
    schema.fields = {{
        {QStringLiteral("id"), FileTypeLong, MemoryTypeLongText},
        {QStringLiteral("ProgramLanguage"), FileTypeText, MemoryTypeText},
        {QStringLiteral("TitleFunction"), FileTypeText, MemoryTypeText},
        {QStringLiteral("TextFunction"), FileTypeMemo, MemoryTypeText},
    }};
}

void ResetResultTable(ResultTable& table, const TSchema& schema)
{
    table.rows.clear();
    table.current = -1;
    table.columns.clear();
    for (const SchemaField& field : schema.fields)
        table.columns.append(field.name);
    table.open = true;
}

void ResetGroupTable(GroupTable& table, const TSchema& schema)
{
    table.groups.clear();
    table.columns = QStringList{schema.group()};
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

bool isInRecycleBin(QStringView title)
{
    return title.startsWith(recyclerMark(), Qt::CaseInsensitive);
}

} // namespace qvl::store
