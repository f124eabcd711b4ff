#include "store/schema.h"

#include <gtest/gtest.h>

using namespace qvl::store;
using namespace Qt::StringLiterals;

TEST(Schema, InitSchemaNamesFillsTableAndFieldsInColumnOrder)
{
    TSchema schema;
    EXPECT_TRUE(schema.tableName.isEmpty());
    InitSchemaNames(schema);
    EXPECT_EQ(schema.tableName, u"Data1"_s);
    const struct
    {
        QString name;
        int fileType;
    } expected[] = {{u"id"_s, FileTypeLong},
                    {u"ProgramLanguage"_s, FileTypeText},
                    {u"TitleFunction"_s, FileTypeText},
                    {u"TextFunction"_s, FileTypeMemo}};
    for (std::size_t i = 0; i < schema.fields.size(); ++i) {
        EXPECT_EQ(schema.fields[i].name, expected[i].name);
        EXPECT_EQ(schema.fields[i].fileType, expected[i].fileType);
    }
    EXPECT_EQ(schema.group(), u"ProgramLanguage"_s);
}

TEST(Schema, ResetEmptiesTheTablesAndOpensTheGroupTable)
{
    TSchema schema;
    InitSchemaNames(schema);
    ResultTable result;
    GroupTable groups;
    EXPECT_FALSE(groups.open);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ResetResultTable(result, schema);
        ResetGroupTable(groups, schema);
        EXPECT_EQ(result.rowCount(), 0);
        EXPECT_TRUE(groups.open);
        EXPECT_EQ(groups.rowCount(), 0);
        result.rows.push_back({16777217, u"Работа"_s, u"План"_s});
        groups.groups.append(u"Работа"_s);
    }
}

TEST(Schema, IdsStayExactBeyondSinglePrecision)
{
    for (qint64 id : {qint64(16777217), qint64(2147483647), qint64(1) << 40}) {
        const NoteRow row{id, {}, {}};
        EXPECT_EQ(row.idText().toLongLong(), id);
    }
    EXPECT_EQ((NoteRow{16777217, {}, {}}.idText()), u"16777217"_s);
}

TEST(Schema, RecycleBinMark)
{
    EXPECT_EQ(recyclerMark(), u"(RECYCLER)"_s);
    EXPECT_EQ(recyclerPattern(), u"(RECYCLER)*"_s);
}
