#include "store/schema.h"

#include <gtest/gtest.h>

using namespace qvl::store;
using namespace Qt::StringLiterals;

// Every SQL text and field access takes its names from here (the columns a created file gets, in
// order and with their types, are checked where it is created).
TEST(Schema, InitSchemaNamesFillsTheTableAndColumnNames)
{
    TSchema schema;
    EXPECT_TRUE(schema.tableName.isEmpty());
    InitSchemaNames(schema);
    EXPECT_EQ(schema.tableName, u"Data1"_s);
    EXPECT_EQ((QStringList{schema.id(), schema.group(), schema.title(), schema.text()}),
              (QStringList{u"id"_s, u"ProgramLanguage"_s, u"TitleFunction"_s, u"TextFunction"_s}));
}

// A reset empties the rows an earlier search left; the group window fills its fields only from a
// group table that has been opened.
TEST(Schema, ResetEmptiesTheTablesAndOpensTheGroupTable)
{
    TSchema schema;
    InitSchemaNames(schema);
    ResultTable result;
    GroupTable groups;
    EXPECT_FALSE(groups.open);
    result.rows.push_back({16777217, u"Работа"_s, u"План"_s});
    groups.groups.append(u"Работа"_s);

    ResetResultTable(result, schema);
    ResetGroupTable(groups, schema);
    EXPECT_EQ(result.rowCount(), 0);
    EXPECT_EQ(groups.rowCount(), 0);
    EXPECT_TRUE(groups.open);
}

TEST(Schema, RecycleBinMark)
{
    EXPECT_EQ(recyclerMark(), u"(RECYCLER)"_s);
    EXPECT_EQ(recyclerPattern(), u"(RECYCLER)*"_s);
}
