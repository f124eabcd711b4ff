#include "store/notequery.h"

#include <gtest/gtest.h>

using namespace qvl::store;
using namespace Qt::StringLiterals;

namespace {

TSchema schema()
{
    TSchema s;
    InitSchemaNames(s);
    return s;
}

struct EscapeCase
{
    const char16_t* input;
    const char16_t* pattern;
    bool negated;
};

TEST(EscapeFilter, MakesTheSpecialCharactersLiteralAndReadsTheLeadingNegation)
{
    const EscapeCase cases[] = {
        {u"!Работа", u"Работа", true},
        {u"50%", u"50%", false},     // "%" is no wildcard of the Like test
        {u"a[b", u"a[[]b", false},   // literal "["
        {u"\"*\"", u"[*]", false},   // a quoted star is a literal star
        {u"\"?\"", u"[?]", false},   // likewise the question mark
        {u"*", u"*", false},         // the user's own wildcards stay wildcards
        {u"a\"b", u"a\"b", false},   // a lone quote is not doubled: the pattern is bound
        {u"#1", u"[#]1", false},     // literal "#", not a digit
        {u"[#]", u"[[][#]]", false}, // "[" first, so the brackets "#" gets are not escaped again
        {u"!", u"", false},          // "!" alone filters nothing
        {u"", u"", false},           //
        {u"!!x", u"!x", true},       // only the first "!" negates
        {u" !x", u" !x", false},     // not a leading "!"
        {u"!\"*\"план", u"[*]план", true},
    };
    for (const EscapeCase& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        SCOPED_TRACE(input.toStdString());
        const EscapedFilter f = escapeFilter(input);
        EXPECT_EQ(f.pattern, QString::fromUtf16(c.pattern));
        EXPECT_EQ(f.negated, c.negated);
        EXPECT_EQ(f.present(), !f.pattern.isEmpty());
    }
}

TEST(BuildListQuery, BindsEveryPatternAndWritesNoneIntoTheText)
{
    const TSchema s = schema();
    const QString hostile = u"x'); DROP TABLE [Data1]; --\""_s;
    const BoundQuery q = buildListQuery(s, u"!"_s + hostile, hostile, false);
    EXPECT_FALSE(q.sql.contains(u"DROP"_s));
    EXPECT_FALSE(q.sql.contains(u"'x"_s));
    const QString escaped = escapeFilter(hostile).pattern; // "[Data1]" becomes "[[]Data1]"
    EXPECT_EQ(q.params, (QStringList{u"(RECYCLER)*"_s, escaped, u"*"_s + escaped + u"*"_s}));
    // Every parameter the text names is bound.
    for (int i = 1; i <= q.params.size(); ++i)
        EXPECT_TRUE(q.sql.contains(u"?"_s + QString::number(i))) << i;
    EXPECT_FALSE(q.sql.contains(u"?"_s + QString::number(q.params.size() + 1)));

    const BoundQuery plain = buildListQuery(s, QString(), u"!"_s, true);
    EXPECT_EQ(plain.params, QStringList{u"(RECYCLER)*"_s});
}

} // namespace
