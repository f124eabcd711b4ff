/*
 * Builds the SQL text and the ordered parameter list for the note list's single table scan and for
 * the group-only scan. Each user value goes through addParam, so placeholder numbers follow the
 * order of the calls. The recycle-bin pattern is always added first and so is ?1. listScan joins
 * that test with a kListRowFunction call on each row's group and a flag, which buildListQuery
 * builds as a CASE.
 */
#include "store/notequery.h"

namespace qvl::store {

namespace {

QString bracket(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// jet_like(?n, column), negated on request; the parameter is appended to params.
QString likeCall(const QString& param, const QString& column, bool negated)
{
    return (negated ? QStringLiteral("NOT jet_like(") : QStringLiteral("jet_like(")) + param + QLatin1Char(',') +
           bracket(column) + QLatin1Char(')');
}

// The number is the list size after the append, so the first value becomes ?1 and the second ?2,
// as SQLite numbers its parameters.
QString addParam(BoundQuery& query, const QString& value)
{
    query.params.append(value);
    return QLatin1Char('?') + QString::number(query.params.size());
}

// NULL fields of foreign files read as "".
QString textColumn(const QString& column)
{
    return QStringLiteral("COALESCE(") + bracket(column) + QStringLiteral(",'')");
}

// "FROM [Data1] WHERE <in view> AND qvl_list_row(<group>, <flag>)"; the recycle-bin pattern is
// the first parameter, already added by the caller.
QString listScan(const TSchema& schema, const QString& recycler, const QString& flag)
{
    return QStringLiteral(" FROM ") + bracket(schema.tableName) + QStringLiteral(" WHERE ") + recycler +
           QStringLiteral(" AND ") + QLatin1String(kListRowFunction) + QLatin1Char('(') + textColumn(schema.group()) +
           QStringLiteral(", ") + flag + QLatin1Char(')');
}

} // namespace

EscapedFilter escapeFilter(const QString& text)
{
    EscapedFilter filter;
    if (text.isEmpty())
        return filter;
    QString s = text;
    // Brackets are escaped first, because done later this would re-escape the brackets the next
    // replacements insert. For example, "a#b" becomes "a[#]b" and a quoted "*" becomes "[*]".
    s.replace(QStringLiteral("["), QStringLiteral("[[]"));
    s.replace(QStringLiteral("#"), QStringLiteral("[#]"));
    s.replace(QStringLiteral("\"*\""), QStringLiteral("[*]"));
    s.replace(QStringLiteral("\"?\""), QStringLiteral("[?]"));
    // This test runs after escaping. A lone "!" leaves an empty pattern that is not negated, so
    // present() is false and it filters nothing.
    if (s.startsWith(QLatin1Char('!'))) {
        s.remove(0, 1);
        filter.negated = !s.isEmpty();
    }
    filter.pattern = s;
    return filter;
}

BoundQuery buildListQuery(const TSchema& schema, const QString& groupFilter, const QString& mask, bool recycleBinView)
{
    const EscapedFilter g = escapeFilter(groupFilter);
    const EscapedFilter m = escapeFilter(mask);
    BoundQuery q;
    const QString recycler = likeCall(addParam(q, recyclerPattern()), schema.title(), !recycleBinView);

    // CASE decides term by term, so the long text is matched only when group and title leave it open.
    QString flag = QStringLiteral("1");
    // With group "Work" as ?2 and mask "foo" as ?3, the flag is CASE WHEN NOT jet_like(?2,group)
    // THEN 0 WHEN jet_like(?3,title) THEN 1 WHEN jet_like(?3,text) THEN 1 ELSE 0 END. A negated
    // mask turns those into THEN 0 and ELSE 1. With no filter the flag stays 1.
    if (g.present() || m.present()) {
        flag = QStringLiteral("CASE");
        if (g.present())
            flag += QStringLiteral(" WHEN ") + likeCall(addParam(q, g.pattern), schema.group(), !g.negated) +
                    QStringLiteral(" THEN 0");
        if (m.present()) {
            // One parameter serves both title and text. The stars let the mask match anywhere in
            // them.
            const QString p = addParam(q, QLatin1Char('*') + m.pattern + QLatin1Char('*'));
            const QString found = m.negated ? QStringLiteral(" THEN 0") : QStringLiteral(" THEN 1");
            flag += QStringLiteral(" WHEN ") + likeCall(p, schema.title(), false) + found + QStringLiteral(" WHEN ") +
                    likeCall(p, schema.text(), false) + found;
        }
        flag += (m.present() && !m.negated) ? QStringLiteral(" ELSE 0 END") : QStringLiteral(" ELSE 1 END");
    }
    q.sql = QStringLiteral("SELECT ") + bracket(schema.id()) + QLatin1Char(',') + textColumn(schema.group()) +
            QLatin1Char(',') + textColumn(schema.title()) + listScan(schema, recycler, flag);
    return q;
}

BoundQuery buildGroupQuery(const TSchema& schema, bool recycleBinView)
{
    BoundQuery q;
    const QString recycler = likeCall(addParam(q, recyclerPattern()), schema.title(), !recycleBinView);
    // The WHERE clause tests the flag the function returns, so 0 yields no rows; the scan runs
    // only for the groups the function sees.
    q.sql = QStringLiteral("SELECT 1") + listScan(schema, recycler, QStringLiteral("0"));
    return q;
}

} // namespace qvl::store
