#include "platform/db/db.h"
#include "platform/db/jetlike.h"
#include "store/notequery.h"
#include "store/notestore.h"
#include "store/storefile.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qvl::store {

namespace {

const QString kSearchTitle = QStringLiteral("Ошибка поиска..");
// The pop-up appears only for long fills, from this row on.
constexpr int kPopupRow = 500;

// The groups of the notes in view, one per group regardless of letter case (as a case-insensitive
// DISTINCT compares); of several spellings the first in code order stands for the group. Fed
// with the stored UTF-8 bytes, so a group seen before costs one lookup and no conversion.
class GroupCollector
{
public:
    void add(std::string_view bytes)
    {
        if (m_spellings.find(bytes) != m_spellings.end())
            return;
        const QString group = db::textFromUtf8(bytes.data(), qsizetype(bytes.size()));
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

    // In the general sort order: sorted is what a user expects of a group box.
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

// QChar::toCaseFolded, with Latin and Cyrillic capitals, the usual letters of a title, done inline.
inline char16_t foldUnit(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
    if (c >= 0x0410 && c <= 0x042F) // А..Я
        return char16_t(c + 0x20);
    if (c >= 0x0430 && c <= 0x045F) // а..я, ѐ..џ
        return c;
    if (c >= 0x0400 && c <= 0x040F) // Ѐ..Џ
        return char16_t(c + 0x50);
    return QChar(c).toCaseFolded().unicode();
}

// The list's rows as they are read, with what their sort needs: the group's rank and the title's
// case-folded units, each computed once per row and not again in every comparison.
class ListRows
{
public:
    // Room for at most this many rows (a hint: growing a vector of 100,000 rows copies them).
    void reserve(std::uint64_t rows)
    {
        const auto n = std::size_t(std::min<std::uint64_t>(rows, 2000000));
        m_rows.reserve(n);
        m_keys.reserve(n);
    }

    void add(qint64 id, bool integerId, std::string_view group, std::string_view title)
    {
        auto it = m_groupIndex.find(group);
        if (it == m_groupIndex.end()) {
            it = m_groupIndex.emplace(std::string(group), std::uint32_t(m_groups.size())).first;
            m_groups.append(db::textFromUtf8(group.data(), qsizetype(group.size())));
        }
        const std::uint32_t g = it->second;
        NoteRow row{id, m_groups[g], db::textFromUtf8(title.data(), qsizetype(title.size())), integerId};
        const auto start = std::uint32_t(m_folded.size());
        for (const QChar c : std::as_const(row.title))
            m_folded.push_back(foldUnit(c.unicode()));
        m_keys.push_back({g, start, std::uint32_t(m_folded.size()) - start, std::uint32_t(m_rows.size())});
        m_rows.push_back(std::move(row));
    }

    // Group, title (general sort order), then id: notes that differ only in letter case keep
    // their id order.
    std::vector<NoteRow> sorted()
    {
        // Groups that compare equal share a rank.
        std::vector<std::uint32_t> order(std::size_t(m_groups.size()));
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return db::jetSortCompare(m_groups[a], m_groups[b]) < 0;
        });
        std::vector<std::uint32_t> rank(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            rank[order[i]] = (i > 0 && db::jetSortCompare(m_groups[order[i - 1]], m_groups[order[i]]) == 0)
                                 ? rank[order[i - 1]]
                                 : std::uint32_t(i);
        for (Key& k : m_keys)
            k.group = rank[k.group];

        const char16_t* folded = m_folded.data();
        std::sort(m_keys.begin(), m_keys.end(), [&](const Key& a, const Key& b) {
            if (a.group != b.group)
                return a.group < b.group;
            const std::uint32_t n = std::min(a.length, b.length);
            const char16_t* pa = folded + a.start;
            const char16_t* pb = folded + b.start;
            for (std::uint32_t i = 0; i < n; ++i) {
                if (pa[i] != pb[i]) {
                    // Folding twice gives the same unit, so the key of a folded unit is its own.
                    const std::uint32_t ka = db::jetSortKey(pa[i]);
                    const std::uint32_t kb = db::jetSortKey(pb[i]);
                    if (ka != kb)
                        return ka < kb;
                }
            }
            if (a.length != b.length)
                return a.length < b.length;
            return m_rows[a.row].id < m_rows[b.row].id;
        });
        std::vector<char16_t>().swap(m_folded);

        std::vector<NoteRow> out;
        out.reserve(m_rows.size());
        for (const Key& k : m_keys)
            out.push_back(std::move(m_rows[k.row]));
        std::vector<Key>().swap(m_keys);
        std::vector<NoteRow>().swap(m_rows);
        return out;
    }

private:
    struct Key
    {
        std::uint32_t group;
        std::uint32_t start;
        std::uint32_t length;
        std::uint32_t row;
    };
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> m_groupIndex;
    QStringList m_groups; // one shared text per spelling of a group
    std::vector<NoteRow> m_rows;
    std::vector<Key> m_keys;
    std::vector<char16_t> m_folded;
};

// The distance from one id to another, counted in unsigned arithmetic: a foreign file's ids may
// span the whole 64-bit range, where their difference does not fit a signed number. Zero when
// the second lies below the first.
std::uint64_t idDistance(qint64 from, qint64 to)
{
    return to < from ? 0 : std::uint64_t(to) - std::uint64_t(from);
}

// How many ids lie from first to last; the whole range's count saturates instead of wrapping to 0.
std::uint64_t idCount(qint64 first, qint64 last)
{
    const std::uint64_t distance = idDistance(first, last);
    return distance == std::numeric_limits<std::uint64_t>::max() ? distance : distance + 1;
}

// The fill's progress while the rows are read: the pop-up from the 500th row on, its caption
// with the scan's position in the range of ids (the table is read in id order).
class FillProgress
{
public:
    FillProgress(IProgressPopup& popup, const QString& base, qint64 firstId, qint64 lastId)
        : m_popup(popup), m_base(base), m_first(firstId), m_span(double(idDistance(firstId, lastId)) + 1.0)
    {
    }

    void row(qint64 id)
    {
        if (m_counted < kPopupRow) {
            if (++m_counted == kPopupRow)
                m_popup.showAndRepaint();
            return;
        }
        // rint: a half goes to the even neighbour, as the percent position was rounded.
        const double position = std::min(double(idDistance(m_first, id)) * 100.0 / m_span, 100.0);
        const int p = int(std::rint(position));
        if (p > m_lastShown + 3) {
            m_lastShown = p;
            m_popup.setCaption(m_base + QStringLiteral(" [поиск: ") + QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0')) +
                               QStringLiteral("%]"));
        }
    }

private:
    IProgressPopup& m_popup;
    QString m_base;
    qint64 m_first;
    double m_span;
    int m_counted = 0;
    int m_lastShown = 0;
};

// The lowest and highest id, for the progress of a fill; (0, 0) for an empty table.
std::pair<qint64, qint64> idRange(db::Db& file, const TSchema& schema)
{
    db::Stmt range(file, QStringLiteral("SELECT MIN([%1]), MAX([%1]) FROM [%2]").arg(schema.id(), schema.tableName));
    if (!range.step())
        return {0, 0};
    return {range.columnInt64(0), range.columnInt64(1)};
}

} // namespace

void NoteStore::searchNotes(bool keepEditor)
{
    if (!m_state.isConnected)
        return;
    m_lastFill.reset();
    const std::optional<QString> popupBase = m_popup.find();
    const TSchema& schema = m_state.schema;

    try {
        GroupCollector groups; // outlives the connection that calls into it
        db::Db file = detail::openForReading(m_state.connectedDbPath);
        // One read transaction: the file's state read at its end is the state the list was read from.
        file.exec(QStringLiteral("BEGIN"));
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
        // changes, so a failing query leaves the list as it was. Only id, group and title are read:
        // the text is matched inside the engine and loaded by id when a note is opened.
        ListRows listed;
        registerListRow(file, groups);
        {
            const bool bin = m_state.recycleBinView;
            db::Stmt stmt = prepareBound(file, listable ? buildListQuery(schema, m_state.groupFilter, mask, bin)
                                                        : buildGroupQuery(schema, bin));
            if (listable) {
                // The id range bounds the rows; the memory of rows a filter leaves out is never touched.
                const auto [first, last] = idRange(file, schema);
                listed.reserve(idCount(first, last));
                std::optional<FillProgress> progress;
                if (popupBase)
                    progress.emplace(m_popup, *popupBase, first, last);
                while (stmt.step()) {
                    const qint64 id = stmt.columnInt64(0);
                    listed.add(id, stmt.columnIsInteger(0), stmt.columnUtf8(1), stmt.columnUtf8(2));
                    if (progress)
                        progress->row(id);
                }
            } else {
                while (stmt.step()) {
                    // qvl_list_row collects the groups; there is nothing to list
                }
            }
        }
        const std::optional<db::Db::FileState> readFrom = file.fileState();
        file.exec(QStringLiteral("COMMIT"));
        file.close();

        QStringList groupItems = groups.sorted();
        m_window.setGroupItems(groupItems);
        m_window.setGroupText(groupText);
        m_window.setGroupSelection(groupSel.start, groupSel.length);
        m_window.setGroupChanged(false);
        if (!listable)
            throw db::StoreError(db::jet::ColumnMissing, QStringLiteral("no such column"));

        std::vector<NoteRow> rows = listed.sorted();

        m_window.clearLoadedNote();
        m_window.clearList();
        if (!keepEditor) {
            m_window.setTitleText(QString());
            m_window.setNoteText(QString());
        }
        m_window.repaint();

        QStringList titles;
        titles.reserve(qsizetype(rows.size()));
        for (const NoteRow& row : rows)
            titles.append(row.title);
        m_state.resultTable.rows = std::move(rows);
        m_state.groupTable.groups = std::move(groupItems);
        m_window.setListItems(titles);

        m_window.updateStatusLine();
        m_window.resetRecentRandomPicks();
        if (readFrom)
            m_lastFill =
                ListFill{m_state.connectedDbPath, *readFrom, m_state.groupFilter, mask, m_state.recycleBinView};
    } catch (const db::StoreError& e) {
        if (e.number == db::jet::InvalidPattern)
            m_messages.message(QStringLiteral("Недопустимая поисковая строка."), kSearchTitle, MsgIcon::Exclamation);
        else if (e.number == db::jet::ColumnMissing)
            m_messages.message(QStringLiteral("Структура таблицы нарушена"), kSearchTitle, MsgIcon::Critical);
        else
            m_messages.message(e.text(), kSearchTitle, MsgIcon::Exclamation);
    }
}

bool NoteStore::listFillIsCurrent()
{
    if (!m_lastFill || !m_state.isConnected)
        return false;
    const ListFill& last = *m_lastFill;
    if (last.path != m_state.connectedDbPath || last.groupFilter != m_state.groupFilter ||
        last.mask != m_window.filterText() || last.recycleBinView != m_state.recycleBinView)
        return false;
    try {
        db::Db file = detail::openForReading(last.path);
        return file.fileState() == last.file;
    } catch (const db::StoreError&) {
        return false;
    }
}

int NoteStore::findListRowById(qint64 id, const StoredNote* prefer) const
{
    const std::vector<NoteRow>& rows = m_state.resultTable.rows;
    int first = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NoteRow& row = rows[i];
        if (!row.integerId || row.id != id)
            continue;
        if (!prefer || (row.group == prefer->group && row.title == prefer->title))
            return int(i);
        if (first < 0)
            first = int(i);
    }
    return first;
}

} // namespace qvl::store
