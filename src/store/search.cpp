#include "platform/db/db.h"
#include "platform/db/jetlike.h"
#include "store/notequery.h"
#include "store/notestore.h"
#include "store/storefile.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qvl::store {

namespace {

const QString kSearchTitle = QStringLiteral("Ошибка поиска..");
// The pop-up appears only for long fills, from this row on.
constexpr int kPopupRow = 500;

// The groups of the notes in view, one per group regardless of letter case (as the original's
// DISTINCT compared); of several spellings the first in code order stands for the group. Fed
// with the stored UTF-8 bytes, so a group seen before costs one lookup and no conversion.
class GroupCollector
{
public:
    void add(std::string_view bytes)
    {
        if (m_spellings.find(bytes) != m_spellings.end())
            return;
        const QString group = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        QString key = group;
        for (QChar& c : key)
            c = c.toCaseFolded(); // as the JETNOCASE collation compares
        const auto it = m_byKey.constFind(key);
        if (it == m_byKey.cend()) {
            m_spellings.emplace(bytes, m_groups.size());
            m_byKey.insert(key, m_groups.size());
            m_groups.append(group);
        } else {
            m_spellings.emplace(bytes, *it);
            if (group < m_groups[*it])
                m_groups[*it] = group;
        }
    }

    // In the general sort order; the original asked for none, sorted is what a user expects.
    QStringList sorted()
    {
        std::sort(m_groups.begin(), m_groups.end(),
                  [](const QString& a, const QString& b) { return db::jetSortCompare(a, b) < 0; });
        return std::move(m_groups);
    }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, qsizetype, Hash, std::equal_to<>> m_spellings;
    QHash<QString, qsizetype> m_byKey;
    QStringList m_groups;
};

// qvl_list_row(group, flag): collects the group, gives back the flag.
void listRowFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* groups = static_cast<GroupCollector*>(sqlite3_user_data(ctx));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = text ? sqlite3_value_bytes(argv[0]) : 0;
    try {
        groups->add(std::string_view(text ? text : "", std::size_t(size)));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_result_int(ctx, sqlite3_value_int(argv[1]));
}

void registerListRow(db::Db& file, GroupCollector& groups)
{
    const int rc = sqlite3_create_function_v2(file.handle(), kListRowFunction, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                              &groups, listRowFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw db::StoreError(rc, QString::fromUtf8(sqlite3_errmsg(file.handle())));
}

db::Stmt prepareBound(db::Db& file, const BoundQuery& query)
{
    for (const QString& pattern : query.params)
        if (!db::JetLike::validate(pattern))
            throw db::StoreError(db::jet::InvalidPattern, QStringLiteral("Invalid pattern string"));
    db::Stmt stmt(file, query.sql);
    for (int i = 0; i < query.params.size(); ++i)
        stmt.bind(i + 1, query.params[i]);
    return stmt;
}

} // namespace

void NoteStore::searchNotes(bool keepEditor)
{
    if (!m_state.isConnected)
        return;
    const std::optional<QString> popupBase = m_popup.find();
    const TSchema& schema = m_state.schema;

    try {
        GroupCollector groups; // outlives the connection that calls into it
        db::Db file = detail::openForReading(m_state.connectedDbPath);
        ResetResultTable(m_state.resultTable, schema);
        ResetGroupTable(m_state.groupTable, schema);

        const QString groupText = m_window.groupText();
        const TextSelection groupSel = m_window.groupSelection();
        const QString mask = m_window.filterText();

        // Condition 3061 is found before the scan, so that a table without note text still gets its
        // groups listed. A missing table is left to the query itself (3078).
        const QStringList columns = file.columnNames(schema.tableName);
        auto has = [&](const QString& name) { return columns.isEmpty() || columns.contains(name); };
        if (!has(schema.group()) || !has(schema.title()))
            throw db::StoreError(db::jet::ColumnMissing, QStringLiteral("no such column"));
        const bool listable = has(schema.id()) && has(schema.text());

        // One scan gives the group box and the list; the rows are all fetched before the list
        // changes, so a failing query leaves the list as it was.
        std::vector<NoteRow> rows;
        registerListRow(file, groups);
        {
            const bool bin = m_state.recycleBinView;
            db::Stmt stmt = prepareBound(file, listable ? buildListQuery(schema, m_state.groupFilter, mask, bin)
                                                        : buildGroupQuery(schema, bin));
            if (listable) {
                while (stmt.step())
                    rows.push_back({stmt.columnInt64(0), stmt.columnText(1), stmt.columnText(2), stmt.columnText(3)});
            } else {
                while (stmt.step()) {
                    // qvl_list_row collects the groups; there is nothing to list
                }
            }
        }
        file.close();

        QStringList groupItems = groups.sorted();
        m_window.setGroupItems(groupItems);
        m_window.setGroupText(groupText);
        m_window.setGroupSelection(groupSel.start, groupSel.length);
        m_window.setGroupChanged(false);
        if (!listable)
            throw db::StoreError(db::jet::ColumnMissing, QStringLiteral("no such column"));

        // Group, title (general sort order), then id: notes that differ only in letter case keep
        // their id order.
        std::sort(rows.begin(), rows.end(), [](const NoteRow& a, const NoteRow& b) {
            if (const int c = db::jetSortCompare(a.group, b.group))
                return c < 0;
            if (const int c = db::jetSortCompare(a.title, b.title))
                return c < 0;
            return a.id < b.id;
        });

        m_window.setCurrentNoteId(QStringLiteral("-1"));
        m_window.clearList();
        if (!keepEditor) {
            m_window.setTitleText(QString());
            m_window.setNoteText(QString());
        }
        m_window.repaint();

        const qsizetype n = qsizetype(rows.size());
        QStringList titles;
        titles.reserve(n);
        int counted = 0;
        int lastShown = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (popupBase) {
                if (counted < kPopupRow) {
                    if (++counted == kPopupRow)
                        m_popup.showAndRepaint();
                } else {
                    // rint: a half goes to the even neighbour, as the percent position was rounded.
                    const int p = int(std::rint(double(i) * 100.0 / double(n)));
                    if (p > lastShown + 3) {
                        lastShown = p;
                        m_popup.setCaption(*popupBase + QStringLiteral(" [поиск: ") +
                                           QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0')) + QStringLiteral("%]"));
                    }
                }
            }
            titles.append(rows[std::size_t(i)].title);
        }
        m_state.resultTable.rows = std::move(rows);
        m_state.groupTable.groups = std::move(groupItems);
        m_window.setListItems(titles);

        m_window.updateStatusLine();
        m_window.resetRecentRandomPicks();
    } catch (const db::StoreError& e) {
        if (e.number == db::jet::InvalidPattern)
            m_messages.message(QStringLiteral("Недопустимая поисковая строка."), kSearchTitle, MsgIcon::Exclamation);
        else if (e.number == db::jet::ColumnMissing)
            m_messages.message(QStringLiteral("Структура таблицы нарушена"), kSearchTitle, MsgIcon::Critical);
        else
            m_messages.message(e.text(), kSearchTitle, MsgIcon::Exclamation);
    }
}

int NoteStore::findListRowById(qint64 id) const
{
    const std::vector<NoteRow>& rows = m_state.resultTable.rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return int(i);
    return -1;
}

} // namespace qvl::store
