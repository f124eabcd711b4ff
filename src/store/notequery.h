#pragma once

#include "store/schema.h"

#include <QString>
#include <QStringList>

// The texts of the note list's two queries. The group filter and the mask are Like patterns typed
// by the user; they are escaped here and then bound as parameters, never written into SQL.
namespace qvl::store {

// A group filter or mask after escaping: "[" "#" and a quoted "*" or "?" stand for themselves, a
// leading "!" negates. Quotes are not doubled: the pattern is bound, not written as a literal.
struct EscapedFilter
{
    QString pattern;
    bool negated = false;

    // A filter that is empty after escaping (also "!" alone) filters nothing.
    bool present() const { return !pattern.isEmpty(); }
};

EscapedFilter escapeFilter(const QString& text);

// An SQLite statement with its parameters, bound in order as ?1, ?2, ...
struct BoundQuery
{
    QString sql;
    QStringList params;
};

// The function the list fill registers on its connection for its one scan:
// qvl_list_row(group, flag) sees the group of every note in view and returns the flag.
inline constexpr char kListRowFunction[] = "qvl_list_row";

// The list for SQLite, one scan of the table. Every note in view (the recycle-bin test) goes
// through qvl_list_row with its group and a flag that tells whether it also passes the group
// filter and the mask; the flagged notes are the rows, with the columns id, group, title (NULL
// read as ""); the text is only matched, never read. The caller sorts both, so nothing is sorted
// inside the engine.
BoundQuery buildListQuery(const TSchema& schema, const QString& groupFilter, const QString& mask, bool recycleBinView);
// The same scan for the groups alone (flag 0), for a table that has no note text to list.
BoundQuery buildGroupQuery(const TSchema& schema, bool recycleBinView);

} // namespace qvl::store
