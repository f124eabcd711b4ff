#pragma once

// What the benchmark programs share: the words and text their notes are made of, the note table
// filled in one transaction, a host standing in for the shell around the store, and the figures
// each program keeps and prints beside their floors.
#include "platform/db/db.h"
#include "platform/db/jetlike.h"
#include "store/notestore.h"

#include <QFile>
#include <QHash>

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <span>
#include <string>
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

// bare_starts(prefix, text) and bare_contains(part, text), letter case ignored in every alphabet.
inline void bareStarts(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, utf8Arg(argv[1]).startsWith(utf8Arg(argv[0]), Qt::CaseInsensitive));
}
inline void bareContains(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, utf8Arg(argv[1]).contains(utf8Arg(argv[0]), Qt::CaseInsensitive));
}
inline void bareEquals(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int(ctx, utf8Arg(argv[1]).compare(utf8Arg(argv[0]), Qt::CaseInsensitive) == 0);
}

inline QString utf8Column(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

} // namespace detail

// The list of the notes outside the recycle bin, in group `group` (all groups when empty) whose
// title or text holds `part` (all when empty), in plain calls: one read-only scan with SQL
// functions on Qt's case-insensitive matching, the groups of every note in view collected by their
// case-folded spelling, and both sorted by the program's collation (group, title, then id). It
// gives what the program's list query gives for such a filter; the callers check that it does.
inline BareList bareList(const QString& path, const QString& group, const QString& part)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_create_function_v2(db, "bare_starts", 2, SQLITE_UTF8, nullptr, detail::bareStarts, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "bare_contains", 2, SQLITE_UTF8, nullptr, detail::bareContains, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "bare_equals", 2, SQLITE_UTF8, nullptr, detail::bareEquals, nullptr, nullptr,
                               nullptr);
    std::string flag = "1";
    if (!group.isEmpty() || !part.isEmpty()) {
        flag = "CASE";
        if (!group.isEmpty())
            flag += " WHEN NOT bare_equals(?2, ProgramLanguage) THEN 0";
        if (!part.isEmpty())
            flag += " WHEN bare_contains(?3, TitleFunction) THEN 1 WHEN bare_contains(?3, TextFunction) THEN 1 ELSE 0";
        else
            flag += " ELSE 1";
        flag += " END";
    }
    const std::string sql = "SELECT id, COALESCE(ProgramLanguage,''), COALESCE(TitleFunction,''), " + flag +
                            " FROM Data1 WHERE NOT bare_starts(?1, TitleFunction)";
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
        QString group, title;
    };
    std::vector<Row> rows;
    QHash<QString, QString> groups; // case-folded spelling -> the least spelling
    while (sqlite3_step(s) == SQLITE_ROW) {
        QString g = detail::utf8Column(s, 1);
        const QString key = g.toCaseFolded();
        const auto known = groups.find(key);
        if (known == groups.end())
            groups.insert(key, g);
        else if (g < *known)
            *known = g;
        if (sqlite3_column_int(s, 3))
            rows.push_back({sqlite3_column_int64(s, 0), std::move(g), detail::utf8Column(s, 2)});
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);

    BareList list;
    list.groups = groups.values();
    std::sort(list.groups.begin(), list.groups.end(),
              [](const QString& a, const QString& b) { return db::jetSortCompare(a, b) < 0; });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (const int c = db::jetSortCompare(a.group, b.group))
            return c < 0;
        if (const int c = db::jetSortCompare(a.title, b.title))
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
