#include "platform/db/db.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/storefile.h"
#include "ui/core/pathutil.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace qvl::store {

namespace {

// The record with count added to counter k as a bare number. A record without separator gets the
// fallback parts, and what it held stays as the title.
QString addBareCount(const QString& stored, int k, qint64 count, const QStringList& fallback)
{
    const QChar separator = descriptionSeparator();
    QStringList parts;
    if (!stored.isEmpty() && stored.contains(separator)) {
        parts = splitDescription(stored);
        parts[k] = numberText(leadingNumber(parts[k]) + double(count));
    } else {
        parts = fallback;
        parts[k] = QString::number(count);
        parts[DatabaseTitle] = stored;
    }
    return parts.join(separator).left(kDescriptionMaxLength);
}

} // namespace

int NoteStore::copyListedNotesToDatabase(const QString& target)
{
    if (target.isEmpty() || !ui::core::PathExists(target))
        return -1;
    const TSchema& schema = m_state.schema;
    const std::vector<NoteRow>& rows = m_state.resultTable.rows;
    qint64 written = 0;
    std::optional<db::StoreError> recordFailure;
    try {
        db::Db file = db::Db::openReadWrite(target);
        if (rows.empty())
            return 0;
        // The list holds no texts: every listed note is read by id from the connected file, inside
        // the target's transaction and in one statement, so the copy is of one moment of that file.
        // A note gone since the list was filled is skipped. Attached to a connection that may write,
        // the source's own hot journal, if a writer left one, is rolled back by the engine.
        {
            db::Stmt attach(file, QStringLiteral("ATTACH DATABASE ?1 AS qvl_source"));
            attach.bind(1, m_state.connectedDbPath);
            attach.step();
        }
        file.exec(QStringLiteral("CREATE TEMP TABLE qvl_copy_order([position] INTEGER PRIMARY KEY, [note] INTEGER, "
                                 "[grp] TEXT, [title] TEXT, [occurrence] INTEGER)"));
        // All or nothing: a failure anywhere leaves the target as it was.
        db::Transaction transaction(file);
        {
            db::Stmt order(file, QStringLiteral("INSERT INTO temp.qvl_copy_order([note],[grp],[title],[occurrence]) "
                                                "VALUES(?1,?2,?3,?4)"));
            // Rows listed alike (a foreign file may hold a note twice under one id) take the rows
            // that hold them one each, in file order.
            QHash<std::pair<qint64, std::pair<QString, QString>>, qint64> seen;
            for (const NoteRow& row : rows) {
                // No id names such a row: copied by the number it reads as, it would be another note.
                if (!row.integerId)
                    continue;
                qint64& occurrence = seen[{row.id, {row.group, row.title}}];
                order.bind(1, row.id).bind(2, row.group).bind(3, row.title).bind(4, occurrence++);
                order.step();
                order.reset();
            }
        }
        // In list order; of the rows with the id, only one with the listed group and title: a twin
        // with the id that the list does not show is never copied in its place.
        const auto listedAs = [&](const QString& row) {
            return QStringLiteral("%1.[%2]=o.[note] AND COALESCE(%1.[%3],'')=o.[grp] COLLATE BINARY AND "
                                  "COALESCE(%1.[%4],'')=o.[title] COLLATE BINARY")
                .arg(row, schema.id(), schema.group(), schema.title());
        };
        db::Stmt copy(file, QStringLiteral("INSERT INTO main.[%1]([%2],[%3],[%4]) SELECT COALESCE(s.[%2],''), "
                                           "COALESCE(s.[%3],''), COALESCE(s.[%4],'') FROM temp.qvl_copy_order AS o "
                                           "JOIN qvl_source.[%1] AS s ON %5 AND (SELECT COUNT(*) FROM "
                                           "qvl_source.[%1] AS e WHERE %6 AND e.rowid<s.rowid)=o.[occurrence] "
                                           "ORDER BY o.[position]")
                                .arg(schema.tableName, schema.group(), schema.title(), schema.text(),
                                     listedAs(QStringLiteral("s")), listedAs(QStringLiteral("e"))));
        copy.step();
        written = file.changes();
        copy.finalize();
        if (written > 0)
            recordFailure = detail::updateDescriptionIn(file, schema.tableName, [&](const QString& stored) {
                return addBareCount(stored, CounterAdded, written, {QString(), QString(), QString(), QString()});
            });
        transaction.commit();
    } catch (const db::StoreError&) {
        return -1;
    }
    if (recordFailure)
        reportDescriptionFailure(*recordFailure);
    return int(written);
}

namespace {

// Exact equality: letter case and every character of the text count (BINARY, also where a foreign
// schema gives a column another collation); NULL reads as "".
QString exactKey(const QString& column)
{
    return QStringLiteral("COALESCE([%1],'') COLLATE BINARY").arg(column);
}

} // namespace

int NoteStore::removeDuplicateNotes(const QString& path)
{
    if (path.isEmpty() || !ui::core::PathExists(path))
        return -1;
    const TSchema& schema = m_state.schema;
    // The lowest id of each set of equal notes; every other note of a set is a duplicate.
    const QString lowest = QStringLiteral("SELECT MIN([%1]) FROM [%2] GROUP BY %3, %4, %5")
                               .arg(schema.id(), schema.tableName, exactKey(schema.group()), exactKey(schema.title()),
                                    exactKey(schema.text()));
    std::optional<db::Db> file;
    std::vector<qint64> ids;
    qint64 version = 0;
    try {
        file.emplace(db::Db::openReadWrite(path));
        version = file->dataVersion(); // before the query: a commit after it shows as a change
        db::Stmt query(
            *file,
            QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] NOT IN (%3)").arg(schema.id(), schema.tableName, lowest));
        while (query.step())
            ids.push_back(query.columnInt64(0));
    } catch (const db::StoreError&) {
        return -1;
    }
    if (ids.empty())
        return 0;
    // No statement and no transaction is open while the question is shown: the file is not locked.
    const MsgResult answer = m_messages.ask(QStringLiteral("Подготовлено к удалению: ") + QString::number(ids.size()) +
                                                QStringLiteral(" записей (дубликатов).\r\nПодтвердите удаление.."),
                                            QStringLiteral("Запрос пользователю"), MsgIcon::Exclamation,
                                            MsgButtons::YesNo, MsgDefault::First, MsgResult::No);
    if (answer != MsgResult::Yes)
        return -2;

    qint64 deleted = 0;
    std::optional<db::StoreError> recordFailure;
    try {
        // Of the notes offered, only those still duplicates now: another program may have changed
        // or deleted notes while the question was open. When nothing was committed since the
        // query, every offered note still is one; otherwise one grouping of the file, as in the
        // query, decides. The lowest of equal notes always stays.
        file->exec(QStringLiteral("CREATE TEMP TABLE qvl_offered([note] INTEGER)"));
        db::Transaction transaction(*file);
        {
            db::Stmt offer(*file, QStringLiteral("INSERT INTO temp.qvl_offered([note]) VALUES(?1)"));
            for (const qint64 id : ids) {
                offer.bind(1, id);
                offer.step();
                offer.reset();
            }
        }
        QString sql = QStringLiteral("DELETE FROM [%1] WHERE [%2] IN (SELECT [note] FROM temp.qvl_offered)")
                          .arg(schema.tableName, schema.id());
        if (file->dataVersion() != version)
            sql += QStringLiteral(" AND [%1] NOT IN (%2)").arg(schema.id(), lowest);
        db::Stmt remove(*file, sql);
        remove.step();
        deleted = file->changes();
        remove.finalize();
        if (deleted > 0)
            recordFailure = detail::updateDescriptionIn(*file, schema.tableName, [&](const QString& stored) {
                return addBareCount(stored, CounterDeleted, deleted,
                                    {QStringLiteral("0"), QStringLiteral("0"), QString(), QString()});
            });
        transaction.commit();
    } catch (const db::StoreError&) {
        return -1;
    }
    file->close();
    if (recordFailure)
        reportDescriptionFailure(*recordFailure);
    if (deleted > 0)
        loadDescription();
    return int(deleted);
}

} // namespace qvl::store
