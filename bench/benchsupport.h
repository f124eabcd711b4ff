#pragma once

// What the benchmark programs share: the words and text their notes are made of, the note table
// filled in one transaction, a host standing in for the shell around the store, and the figures
// each program keeps and prints beside their floors.
#include "platform/db/db.h"
#include "platform/db/jetlike.h"
#include "store/notestore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvl::bench {

constexpr int kNotes = 100000;
constexpr int kTextSize = 1000; // about 1 KB of text per note
constexpr int kGroups = 300;

// Latin and Cyrillic words, mixed as users mix them in notes.
inline constexpr const char* kMixedWords[] = {
    "alpha",    "river",  "stone",  "garden", "letter",   "window", "market",  "silver",  "planet", "forest",
    "number",   "orange", "summer", "winter", "doctor",   "pencil", "castle",  "bridge",  "mirror", "rocket",
    "река",     "камень", "сад",    "письмо", "окно",     "рынок",  "серебро", "планета", "лес",    "число",
    "апельсин", "лето",   "зима",   "врач",   "карандаш", "замок",  "мост",    "зеркало", "ракета", "ёлка"};

// Latin and Cyrillic group names, no two differing only in letter case.
inline QString groupName(int i)
{
    return i % 2 ? QStringLiteral("Work %1").arg(i) : QStringLiteral("Группа %1").arg(i);
}

// Note text of random words from a list, each followed by a space or, one time in ten when a line
// break is given, by the break. A size counts characters, or UTF-8 bytes with one per separator.
// Every draw comes from the caller's generator, so a fixed seed gives the same file every run; the
// order of a word's two draws is part of that file, so each program keeps the order it was made with.
class TextMaker
{
public:
    enum class Count { Chars, Utf8Bytes };
    enum class Order { WordFirst, BreakFirst };

    TextMaker(std::mt19937& rng, std::span<const char* const> words, Count count, QString lineBreak = {},
              Order order = Order::WordFirst)
        : m_rng(rng), m_words(words), m_count(count), m_lineBreak(std::move(lineBreak)), m_order(order),
          m_word(0, int(words.size()) - 1)
    {
    }

    QString operator()(int size)
    {
        QString s;
        qsizetype bytes = 0;
        while ((m_count == Count::Chars ? s.size() : bytes) < size) {
            const bool breakFirst = m_order == Order::BreakFirst;
            const bool earlyBreak = breakFirst && drawBreak();
            const QString w = QString::fromUtf8(m_words[std::size_t(m_word(m_rng))]);
            const bool lineBreak = breakFirst ? earlyBreak : drawBreak();
            s += w + (lineBreak ? m_lineBreak : QStringLiteral(" "));
            if (m_count == Count::Utf8Bytes)
                bytes += w.toUtf8().size() + 1;
        }
        return s;
    }

private:
    // Without a break no chance is drawn at all, which keeps the generator's sequence as it was.
    bool drawBreak() { return !m_lineBreak.isEmpty() && m_percent(m_rng) < 10; }

    std::mt19937& m_rng;
    std::span<const char* const> m_words;
    Count m_count;
    QString m_lineBreak;
    Order m_order;
    std::uniform_int_distribution<int> m_word;
    std::uniform_int_distribution<int> m_percent{0, 99};
};

// The note table and its index, as every note database has them.
inline const QString kNoteTableSql =
    QStringLiteral("CREATE TABLE [Data1]([id] INTEGER PRIMARY KEY AUTOINCREMENT, [ProgramLanguage] TEXT, "
                   "[TitleFunction] TEXT, [TextFunction] TEXT); CREATE INDEX [Index1] ON [Data1]([id])");

struct NoteFields
{
    QString group, title, text;
};

// Adds count notes to the note table in one transaction, note i from next(i).
template <typename Next> void insertNotes(db::Db& file, int count, Next next)
{
    db::Transaction t(file);
    db::Stmt insert(file, QStringLiteral("INSERT INTO [Data1]([ProgramLanguage],[TitleFunction],[TextFunction]) "
                                         "VALUES(?1,?2,?3)"));
    for (int i = 0; i < count; ++i) {
        const NoteFields note = next(i);
        insert.bind(1, note.group).bind(2, note.title).bind(3, note.text);
        insert.step();
        insert.reset();
    }
    insert.finalize();
    t.commit();
}

// A digest of every note's group, title and text in the order of their ids: two files with the same
// digest hold the same notes in the same order.
inline QByteArray notesDigest(const QString& path)
{
    db::Db file = db::Db::openReadOnly(path);
    db::Stmt read(file, QStringLiteral("SELECT [ProgramLanguage],[TitleFunction],[TextFunction] FROM [Data1] "
                                       "ORDER BY [id]"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (read.step()) {
        for (int column = 0; column < 3; ++column) {
            const QByteArray field = read.columnText(column).toUtf8();
            const qint64 size = field.size();
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            hash.addData(field);
        }
    }
    return hash.result();
}

// The data a program measures on: built on first use, outside every timed loop, and kept for the run.
template <typename Data, void (*build)(Data&)> Data& builtOnce()
{
    static Data d;
    static const bool built = (build(d), true);
    (void)built;
    return d;
}

// ---- a host that takes what the store gives ---------------------------------------------------------

enum class OnMessage {
    AnswerOk,         // keep the text, answer OK
    ConfirmQuestions, // keep the text, answer Yes to every yes/no question
    Abort,            // stop: a message during the run means the figures are not what they claim
};

struct Messages : store::IMessages
{
    explicit Messages(OnMessage on = OnMessage::AnswerOk) : on(on) {}

    store::MsgResult message(const QString& text, const QString&, store::MsgIcon, store::MsgButtons buttons,
                             store::MsgDefault) override
    {
        if (on == OnMessage::Abort) {
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
            std::abort();
        }
        last = text;
        return on == OnMessage::ConfirmQuestions && buttons == store::MsgButtons::YesNo ? store::MsgResult::Yes
                                                                                        : store::MsgResult::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString& initial,
                                    std::optional<QPoint>) override
    {
        return initial;
    }

    OnMessage on;
    QString last;
};

// The main window as the store sees it: keeps the filter it is set to and the lists it is given.
struct Window : store::IMainWindow
{
    QString groupText() const override { return {}; }
    void setGroupText(const QString&) override {}
    store::TextSelection groupSelection() const override { return {}; }
    void setGroupSelection(int, int) override {}
    void setGroupItems(const QStringList& groups) override { groupItems = groups; }
    void setGroupChanged(bool) override {}
    QString filterText() const override { return filter; }
    void clearList() override { titles.clear(); }
    void setListItems(const QStringList& t) override { titles = t; }
    int listSelectedRow() const override { return -1; }
    QString titleText() const override { return {}; }
    void setTitleText(const QString&) override {}
    QString noteText() const override { return {}; }
    void setNoteText(const QString&) override {}
    void setEditorsChanged(bool) override {}
    void clearLoadedNote() override {}
    void repaint() override {}
    void setDatabaseMenusEnabled(bool) override {}
    void setEditControlsEnabled(bool) override {}
    void updateStatusLine() override {}
    void resetRecentRandomPicks() override {}

    QString filter;
    QStringList titles;
    QStringList groupItems;
};

// The wait pop-up: loaded, with this caption base, only when given one.
struct Popup : store::IProgressPopup
{
    explicit Popup(std::optional<QString> base = std::nullopt) : base(std::move(base)) {}
    std::optional<QString> find() override { return base; }
    void showAndRepaint() override {}
    void setCaption(const QString&) override {}

    std::optional<QString> base;
};

// A fixed clock; the program's folder and version only where the shell's start-up looks for them.
struct Services : store::IShellServices
{
    explicit Services(QString folder = {}, QString version = {})
        : folder(std::move(folder)), version(std::move(version))
    {
    }
    QDateTime now() const override { return QDateTime(QDate(2013, 11, 3), QTime(14, 5, 9)); }
    QString programFolder() const override { return folder; }
    QString programBaseName() const override { return QStringLiteral("quorvel"); }
    QString programFilePath(const QString& extension) const override
    {
        return folder.isEmpty() ? QString() : folder + QStringLiteral("/quorvel.") + extension;
    }
    QString programVersion() const override { return version; }
    QString commandLine() const override { return {}; }
    QString iniDbPath() const override { return {}; }
    void setIniDbPath(const QString&) override {}

    QString folder;
    QString version;
};

struct Account : store::IAccount
{
    QString userName() const override { return QStringLiteral("u"); }
    QString hostName() const override { return QStringLiteral("h"); }
};

// A note store with its schema names set, on ports that take what it gives. The ports are plain
// fields: a program sets what it needs on them before the store's first call.
struct Host
{
    Host() { store::InitSchemaNames(store.state().schema); }

    Messages messages;
    Window window;
    Popup popup;
    Services services;
    Account account;
    store::NoteStore store{messages, window, popup, services, account};
};

// A new note database without notes, made as the program makes one.
inline void createNoteFile(const QString& path, const QString& title)
{
    Host host;
    if (!host.store.createNoteDatabase(path, title))
        std::abort();
}

// ---- the floor of a mask: the plain case-insensitive test on the bytes -----------------------------

// Case-folded UTF-8, each character folded on its own as the Like folds it. Bytes that are no
// character are kept as they are: the benchmarks' texts have none.
class Folder
{
public:
    Folder()
    {
        for (char32_t c = 0; c < 0x800; ++c) {
            Small& f = m_small[c];
            f.size = std::uint8_t(put(QChar(char16_t(c)).toCaseFolded().unicode(), f.bytes.data()) - f.bytes.data());
        }
    }

    // Appends the folded text to out.
    void fold(const char* data, std::size_t size, std::string& out) const
    {
        // A folded character takes at most half as many bytes again as the character; the slack
        // lets every character be written three bytes wide.
        const std::size_t start = out.size();
        out.resize(start + size + size / 2 + 8);
        char* o = out.data() + start;
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        const auto* end = p + size;
        constexpr std::uint64_t ones = 0x0101010101010101;
        while (p < end) {
            std::uint64_t word = 0;
            if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & (ones * 0x80)) == 0)) {
                // Eight ASCII bytes: A-Z get the 0x20 bit.
                const std::uint64_t upper = (word + ones * (0x80 - 'A')) & ~(word + ones * (0x80 - 'Z' - 1));
                word |= (upper & (ones * 0x80)) >> 2;
                std::memcpy(o, &word, 8);
                o += 8;
                p += 8;
                continue;
            }
            const unsigned char b = *p;
            if (b < 0x80) {
                *o++ = char(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
                ++p;
            } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2) {
                const Small& f = m_small[((b & 0x1F) << 6) | (p[1] & 0x3F)];
                std::memcpy(o, f.bytes.data(), 3);
                o += f.size;
                p += 2;
            } else if (b >= 0xE0 && b <= 0xEF && end - p >= 3) {
                const char16_t c = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                o = put(c >= 0xD800 && c <= 0xDFFF ? c : QChar(c).toCaseFolded().unicode(), o);
                p += 3;
            } else {
                *o++ = char(b);
                ++p;
            }
        }
        out.resize(std::size_t(o - out.data()));
    }
    std::string fold(const QByteArray& utf8) const
    {
        std::string out;
        fold(utf8.constData(), std::size_t(utf8.size()), out);
        return out;
    }

private:
    static char* put(char16_t c, char* o)
    {
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
        return o;
    }

    // The folded UTF-8 of each character below U+0800.
    struct Small
    {
        std::array<char, 3> bytes{};
        std::uint8_t size = 0;
    };
    std::array<Small, 0x800> m_small{};
};

inline const Folder& folder()
{
    static const Folder f;
    return f;
}

// The floor's test of a mask "*part*": the text folded into a buffer, then one memmem for the folded
// part. Written apart from the program's Like, so that the Like's cost stands on one side only.
class FoldedContains
{
public:
    explicit FoldedContains(const QString& part) : m_part(folder().fold(part.toUtf8())) {}

    bool operator()(const char* text, std::size_t size) const
    {
        m_buffer.clear();
        folder().fold(text, size, m_buffer);
        return ::memmem(m_buffer.data(), m_buffer.size(), m_part.data(), m_part.size()) != nullptr;
    }

private:
    std::string m_part;
    mutable std::string m_buffer;
};

namespace detail {

// The argument folded into buffer, which is kept between calls so that a row costs no allocation.
inline std::string_view foldedArg(sqlite3_value* v, std::string& buffer)
{
    buffer.clear();
    folder().fold(reinterpret_cast<const char*>(sqlite3_value_text(v)), std::size_t(sqlite3_value_bytes(v)), buffer);
    return buffer;
}

// fold_starts(prefix, text), fold_contains(part, text) and fold_equals(a, b) on the folded bytes.
inline void foldStarts(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    thread_local std::string prefix, text;
    sqlite3_result_int(ctx, foldedArg(argv[1], text).starts_with(foldedArg(argv[0], prefix)));
}
inline void foldContains(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The part is the same for every row: folded again only when it changes.
    thread_local std::string part;
    thread_local std::optional<FoldedContains> test;
    const std::string_view given(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                 std::size_t(sqlite3_value_bytes(argv[0])));
    if (!test || given != part) {
        part.assign(given);
        test.emplace(QString::fromUtf8(part.data(), qsizetype(part.size())));
    }
    sqlite3_result_int(ctx, (*test)(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                    std::size_t(sqlite3_value_bytes(argv[1]))));
}
inline void foldEquals(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    thread_local std::string a, b;
    sqlite3_result_int(ctx, foldedArg(argv[0], a) == foldedArg(argv[1], b));
}

} // namespace detail

// Registers fold_starts, fold_contains and fold_equals on a connection.
inline void registerFoldedTests(sqlite3* db)
{
    sqlite3_create_function_v2(db, "fold_starts", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, detail::foldStarts,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "fold_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               detail::foldContains, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "fold_equals", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, detail::foldEquals,
                               nullptr, nullptr, nullptr);
}

// ---- the floor of a list: what any program showing these notes in this order has to do -----------

// A list as the main window shows it: the group box's groups and the titles, in order.
struct BareList
{
    QStringList groups;
    QStringList titles;
};

namespace detail {

inline QString utf8Arg(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// qt_starts(prefix, text) and qt_contains(part, text): the route through Qt, every text made a
// QString and matched with Qt's case-insensitive search. Not a floor; what the Like must beat.
inline void qtStarts(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, utf8Arg(argv[1]).startsWith(utf8Arg(argv[0]), Qt::CaseInsensitive));
}
inline void qtContains(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, utf8Arg(argv[1]).contains(utf8Arg(argv[0]), Qt::CaseInsensitive));
}

inline QString utf8Column(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

} // namespace detail

// The collation's key of each character, computed once a text, so that a floor's sort compares
// keys instead of running the collation on every comparison.
inline std::u32string sortKey(const QString& text)
{
    std::u32string key(std::size_t(text.size()), U'\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        key[std::size_t(i)] = char32_t(db::jetSortKey(text[i].unicode()));
    return key;
}

// The list of the notes outside the recycle bin, in group `group` (all groups when empty) whose
// title or text holds `part` (all when empty), in plain calls: one read-only scan testing the bytes
// folded (fold_equals, fold_contains, fold_starts), the groups of every note in view collected by
// their folded spelling, and both sorted by the keys of the program's collation (group, title, then id). Only
// what the list shows becomes text. It gives what the program's list query gives for such a filter;
// the callers check that it does.
inline BareList bareList(const QString& path, const QString& group, const QString& part)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    registerFoldedTests(db);
    std::string flag = "1";
    if (!group.isEmpty() || !part.isEmpty()) {
        flag = "CASE";
        if (!group.isEmpty())
            flag += " WHEN NOT fold_equals(?2, ProgramLanguage) THEN 0";
        if (!part.isEmpty())
            flag += " WHEN fold_contains(?3, TitleFunction) THEN 1 WHEN fold_contains(?3, TextFunction) THEN 1 ELSE 0";
        else
            flag += " ELSE 1";
        flag += " END";
    }
    const std::string sql = "SELECT id, COALESCE(ProgramLanguage,''), COALESCE(TitleFunction,''), " + flag +
                            " FROM Data1 WHERE NOT fold_starts(?1, TitleFunction)";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        std::abort();
    const QByteArray recycler = QByteArrayLiteral("(RECYCLER)");
    const QByteArray groupUtf8 = group.toUtf8();
    const QByteArray partUtf8 = part.toUtf8();
    sqlite3_bind_text(s, 1, recycler.constData(), int(recycler.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, groupUtf8.constData(), int(groupUtf8.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 3, partUtf8.constData(), int(partUtf8.size()), SQLITE_STATIC);

    struct Row
    {
        qint64 id;
        const std::u32string* groupKey; // in groups
        std::u32string titleKey;
        QString title;
    };
    std::vector<Row> rows;
    struct Group
    {
        std::string spelling; // the least of the group's spellings
        std::u32string key;   // the same for every spelling
    };
    std::unordered_map<std::string, Group> groups; // by folded spelling
    std::string key;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto* g = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const std::size_t gSize = std::size_t(sqlite3_column_bytes(s, 1));
        key.clear();
        folder().fold(g, gSize, key);
        auto known = groups.find(key);
        if (known == groups.end())
            known = groups.emplace(key, Group{std::string(g, gSize), sortKey(QString::fromUtf8(g, qsizetype(gSize)))})
                        .first;
        else if (known->second.spelling.compare(0, std::string::npos, g, gSize) > 0)
            known->second.spelling.assign(g, gSize);
        if (sqlite3_column_int(s, 3)) {
            QString title = detail::utf8Column(s, 2);
            rows.push_back({sqlite3_column_int64(s, 0), &known->second.key, sortKey(title), title});
        }
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);

    BareList list;
    std::vector<const Group*> order;
    for (const auto& [folded, g] : groups)
        order.push_back(&g);
    std::sort(order.begin(), order.end(), [](const Group* a, const Group* b) { return a->key < b->key; });
    for (const Group* g : order)
        list.groups.append(QString::fromUtf8(g->spelling.data(), qsizetype(g->spelling.size())));
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (const int c = a.groupKey->compare(*b.groupKey))
            return c < 0;
        if (const int c = a.titleKey.compare(b.titleKey))
            return c < 0;
        return a.id < b.id;
    });
    list.titles.reserve(qsizetype(rows.size()));
    for (Row& row : rows)
        list.titles.append(std::move(row.title));
    return list;
}

// ---- the figures -------------------------------------------------------------------------------------

struct Figure
{
    double seconds = 0; // median of the warm runs (every run after the first)
    double cold = 0;    // the very first run of the program, on a cold heap and cold caches
    qint64 rows = 0;    // what the last run gave
};

inline std::map<std::string, Figure> g_figures; // by benchmark

namespace detail {

template <typename Prepare, typename Run> double timeOnce(Prepare& prepare, Run& run, qint64& rows)
{
    prepare();
    const auto start = std::chrono::steady_clock::now();
    rows = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps under name the first run the program made of it (cold) and the median of the others (warm).
inline const Figure& keepFigure(const std::string& name, std::vector<double> times, qint64 rows)
{
    // The benchmark library calls a benchmark more than once; only its first call has the cold run.
    const auto known = g_figures.find(name);
    Figure figure;
    figure.cold = known != g_figures.end() ? known->second.cold : times.front();
    if (known == g_figures.end() && times.size() > 1)
        times.erase(times.begin());
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    figure.seconds = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    figure.rows = rows;
    return g_figures[name] = figure;
}

} // namespace detail

// Times run() once per iteration, with prepare() before it outside the clock, and keeps under name
// the first run the program made of it (cold) and the median of the others (warm), with the rows
// run() gives. The clock runs from the first iteration, so the data must be built before.
template <typename Prepare, typename Run>
void timed(benchmark::State& state, const std::string& name, Prepare prepare, Run run)
{
    std::vector<double> times;
    qint64 rows = 0;
    for (auto _ : state) {
        const double seconds = detail::timeOnce(prepare, run, rows);
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    if (times.empty())
        return;
    const Figure& figure = detail::keepFigure(name, std::move(times), rows);
    state.counters["rows"] = double(rows);
    state.counters["cold_ms"] = figure.cold * 1000;
}

template <typename Run> void timed(benchmark::State& state, const std::string& name, Run run)
{
    timed(
        state, name, [] {}, run);
}

// One side of a figure timed in turns with another: its name, what it does before the clock, and
// the run timed, which gives its rows.
struct Side
{
    std::string name;
    std::function<void()> prepare;
    std::function<qint64()> run;
};

// Times the program and its floor in turns, one run of each per iteration, the program first in the
// first iteration and the order swapped in every next one: a disk or a processor that other work
// keeps busy then weighs on both alike. Keeps both figures as timed() does; the floor's cold run is
// the one right after the program's. The iteration time is the program's.
inline void timedInTurns(benchmark::State& state, const Side& program, const Side& floor)
{
    std::vector<double> times;
    std::vector<double> floorTimes;
    qint64 rows = 0;
    qint64 floorRows = 0;
    bool programFirst = true;
    for (auto _ : state) {
        if (!programFirst)
            floorTimes.push_back(detail::timeOnce(floor.prepare, floor.run, floorRows));
        const double seconds = detail::timeOnce(program.prepare, program.run, rows);
        if (programFirst)
            floorTimes.push_back(detail::timeOnce(floor.prepare, floor.run, floorRows));
        programFirst = !programFirst;
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    if (times.empty())
        return;
    const Figure& figure = detail::keepFigure(program.name, std::move(times), rows);
    const Figure& base = detail::keepFigure(floor.name, std::move(floorTimes), floorRows);
    state.counters["rows"] = double(rows);
    state.counters["cold_ms"] = figure.cold * 1000;
    state.counters["floor_ms"] = base.seconds * 1000;
    state.counters["ratio"] = figure.seconds / base.seconds;
}

// Times several sides in turns, one run of each per iteration, the first side of each iteration one
// further along than in the one before. Keeps every side's figure as timed() does; the iteration
// time is the first side's.
inline void timedInRotation(benchmark::State& state, const std::vector<Side>& sides)
{
    const std::size_t k = sides.size();
    std::vector<std::vector<double>> times(k);
    std::vector<qint64> rows(k);
    std::size_t start = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < k; ++i) {
            const std::size_t side = (start + i) % k;
            times[side].push_back(detail::timeOnce(sides[side].prepare, sides[side].run, rows[side]));
        }
        start = (start + 1) % k;
        state.SetIterationTime(times[0].back());
    }
    if (times[0].empty())
        return;
    for (std::size_t side = 0; side < k; ++side) {
        const Figure& figure = detail::keepFigure(sides[side].name, std::move(times[side]), rows[side]);
        state.counters[sides[side].name + "_ms"] = figure.seconds * 1000;
    }
}

// Prints a figure beside its floor when both ran; false when one did not.
inline bool printRatio(const std::string& name, const std::string& floor, const std::string& floorLabel)
{
    const auto figure = g_figures.find(name);
    const auto base = g_figures.find(floor);
    if (figure == g_figures.end() || base == g_figures.end())
        return false;
    std::printf("%s: %.1f ms (cold %.1f ms), %s %.1f ms (cold %.1f ms), ratio %.2f (cold %.2f)\n", name.c_str(),
                figure->second.seconds * 1000, figure->second.cold * 1000, floorLabel.c_str(),
                base->second.seconds * 1000, base->second.cold * 1000, figure->second.seconds / base->second.seconds,
                figure->second.cold / base->second.cold);
    return true;
}

struct RatioPair
{
    const char* name;
    const char* floor;
    const char* floorLabel = nullptr; // the floor's name when not given
};

// 1, said under the ratio printed last, when a figure gave other rows than its floor.
inline int checkRows(qint64 rows, qint64 floorRows)
{
    if (rows == floorRows)
        return 0;
    std::printf("  row counts differ: %lld against %lld\n", static_cast<long long>(rows),
                static_cast<long long>(floorRows));
    return 1;
}

// Prints every figure that ran beside its floor; 1 when one gave other rows than its floor.
inline int printRatios(std::initializer_list<RatioPair> pairs)
{
    int status = 0;
    for (const RatioPair& p : pairs) {
        if (printRatio(p.name, p.floor, p.floorLabel ? p.floorLabel : p.floor))
            status |= checkRows(g_figures[p.name].rows, g_figures[p.floor].rows);
    }
    return status;
}

// Runs the benchmarks the command line selects; false when it has arguments none of them takes.
inline bool runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

} // namespace qvl::bench
