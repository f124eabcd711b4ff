// The note list query as the program runs it (NoteStore::searchNotes into a window that takes the
// rows) against a bare SQLite scan of the same file with the built-in LIKE, and compaction against
// a bare VACUUM INTO. The data: 100,000 notes of about 1 KB of mixed Cyrillic and Latin text in a
// few hundred groups; masks and group filters are ASCII, so both sides select the same rows.
#include "platform/db/db.h"
#include "store/notestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace qvl;

namespace {

constexpr int kNotes = 100000;
constexpr int kTextBytes = 1000;
constexpr int kGroups = 300;

const char* const kWords[] = {"alpha",  "river",  "stone",    "garden",  "letter", "window",  "market",   "silver",
                              "planet", "forest", "number",   "orange",  "summer", "winter",  "doctor",   "pencil",
                              "castle", "bridge", "mirror",   "rocket",  "река",   "камень",  "сад",      "письмо",
                              "окно",   "рынок",  "серебро",  "планета", "лес",    "число",   "апельсин", "лето",
                              "зима",   "врач",   "карандаш", "замок",   "мост",   "зеркало", "ракета",   "ёлка"};

// ---- a host that takes what the store gives ---------------------------------------------------------

struct BenchMessages : store::IMessages
{
    store::MsgResult message(const QString& text, const QString&, store::MsgIcon, store::MsgButtons,
                             store::MsgDefault) override
    {
        last = text;
        return store::MsgResult::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString& initial,
                                    std::optional<QPoint>) override
    {
        return initial;
    }
    QString last;
};

struct BenchWindow : store::IMainWindow
{
    QString groupText() const override { return {}; }
    void setGroupText(const QString&) override {}
    store::TextSelection groupSelection() const override { return {}; }
    void setGroupSelection(int, int) override {}
    void setGroupItems(const QStringList& groups) override { groupItems = groups; }
    void setGroupChanged(bool) override {}
    QString filterText() const override { return filter; }
    void clearList() override { items.clear(); }
    void setListItems(const QStringList& titles) override { items = titles; }
    int listSelectedRow() const override { return -1; }
    QString titleText() const override { return {}; }
    void setTitleText(const QString&) override {}
    QString noteText() const override { return {}; }
    void setNoteText(const QString&) override {}
    void setEditorsChanged(bool) override {}
    QString currentNoteId() const override { return QStringLiteral("-1"); }
    void setCurrentNoteId(const QString&) override {}
    void repaint() override {}
    void setDatabaseMenusEnabled(bool) override {}
    void setEditControlsEnabled(bool) override {}
    void updateStatusLine() override {}
    void resetRecentRandomPicks() override {}

    QString filter;
    QStringList items;
    QStringList groupItems;
};

struct BenchPopup : store::IProgressPopup
{
    std::optional<QString> find() override { return QStringLiteral("Подключение"); }
    void showAndRepaint() override {}
    void setCaption(const QString&) override {}
};

struct BenchServices : store::IShellServices
{
    QDateTime now() const override { return QDateTime(QDate(2013, 11, 3), QTime(14, 5, 9)); }
    QString programFolder() const override { return {}; }
    QString programBaseName() const override { return QStringLiteral("quorvel"); }
    QString programFilePath(const QString&) const override { return {}; }
    QString programVersion() const override { return {}; }
    QString commandLine() const override { return {}; }
    QString iniDbPath() const override { return {}; }
    void setIniDbPath(const QString&) override {}
};

struct BenchAccount : store::IAccount
{
    QString userName() const override { return QStringLiteral("u"); }
    QString hostName() const override { return QStringLiteral("h"); }
};

struct Host
{
    BenchMessages messages;
    BenchWindow window;
    BenchPopup popup;
    BenchServices services;
    BenchAccount account;
    store::NoteStore store{messages, window, popup, services, account};
};

// ---- the data, built once outside every timed loop -------------------------------------------------

struct Data
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
};

QString groupName(int i)
{
    // Latin and Cyrillic group names, no two differing only in letter case.
    return i % 2 ? QStringLiteral("Work %1").arg(i) : QStringLiteral("Группа %1").arg(i);
}

void build(Data& d)
{
    d.path = d.dir.path() + QStringLiteral("/заметки.qvl");
    Host host;
    store::InitSchemaNames(host.store.state().schema);
    if (!host.store.createNoteDatabase(d.path, QStringLiteral("Тест")))
        std::abort();
    db::Db file = db::Db::openReadWrite(d.path);
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> group(0, kGroups - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    auto words = [&](int bytes) {
        QString s;
        qsizetype size = 0;
        while (size < bytes) {
            const QString w = QString::fromUtf8(kWords[word(rng)]);
            s += w + (percent(rng) < 10 ? QStringLiteral("\r\n") : QStringLiteral(" "));
            size += w.toUtf8().size() + 1;
        }
        return s;
    };
    db::Transaction t(file);
    db::Stmt insert(file, QStringLiteral("INSERT INTO [Data1]([ProgramLanguage],[TitleFunction],[TextFunction]) "
                                         "VALUES(?1,?2,?3)"));
    for (int i = 0; i < kNotes; ++i) {
        QString title = words(30);
        if (percent(rng) < 2)
            title.prepend(QStringLiteral("(RECYCLER)"));
        QString text = words(kTextBytes);
        if (percent(rng) < 5)
            text.insert(text.size() / 2, QStringLiteral(" Zebra "));
        insert.bind(1, groupName(group(rng))).bind(2, title).bind(3, text);
        insert.step();
        insert.reset();
    }
    insert.finalize();
    t.commit();
    file.close();
    d.bytes = QFileInfo(d.path).size();
}

Data& data()
{
    static Data d;
    static const bool built = (build(d), true);
    (void)built;
    return d;
}

// ---- the floor: the bare scan ------------------------------------------------------------------------

struct BareRow
{
    qint64 id;
    QString group, title, text;
};

QString utf8Column(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// Opens the file read-only, runs the query and keeps every row, as a list needs them.
qint64 bareScan(const std::string& sql, const std::string& pattern)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(data().path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        std::abort();
    if (!pattern.empty())
        sqlite3_bind_text(s, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<BareRow> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(s, 0), utf8Column(s, 1), utf8Column(s, 2), utf8Column(s, 3)});
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    benchmark::DoNotOptimize(rows.data());
    return qint64(rows.size());
}

const std::string kBareColumns = "SELECT id, ProgramLanguage, TitleFunction, TextFunction FROM Data1 "
                                 "WHERE TitleFunction NOT LIKE '(RECYCLER)%' ";
const std::string kBareOrder = "ORDER BY ProgramLanguage, TitleFunction, id";

std::map<std::string, double> g_seconds; // mean seconds per run, by benchmark
std::map<std::string, qint64> g_rows;

template <typename Run> void timed(benchmark::State& state, const std::string& name, Run run)
{
    data();
    double total = 0;
    int runs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rows = run();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    g_seconds[name] = total / runs;
    g_rows[name] = rows;
    state.counters["rows"] = double(rows);
}

// ---- the program's list query ----------------------------------------------------------------------

qint64 searchList(Host& host, const QString& groupFilter, const QString& mask)
{
    host.store.state().groupFilter = groupFilter;
    host.window.filter = mask;
    host.store.searchNotes(false);
    if (!host.messages.last.isEmpty())
        std::abort();
    return host.store.state().resultTable.rowCount();
}

std::unique_ptr<Host> connectedHost()
{
    auto host = std::make_unique<Host>();
    store::InitSchemaNames(host->store.state().schema);
    host->store.connectDatabaseAt(data().path, true);
    return host;
}

void SearchAll(benchmark::State& state)
{
    auto host = connectedHost();
    timed(state, "SearchAll", [&] { return searchList(*host, {}, {}); });
}
void BareAll(benchmark::State& state)
{
    timed(state, "BareAll", [] { return bareScan(kBareColumns + kBareOrder, {}); });
}
void SearchGroup(benchmark::State& state)
{
    auto host = connectedHost();
    timed(state, "SearchGroup", [&] { return searchList(*host, QStringLiteral("Work 17"), {}); });
}
void BareGroup(benchmark::State& state)
{
    timed(state, "BareGroup",
          [] { return bareScan(kBareColumns + "AND ProgramLanguage LIKE ?1 " + kBareOrder, "Work 17"); });
}
void SearchMask(benchmark::State& state)
{
    auto host = connectedHost();
    timed(state, "SearchMask", [&] { return searchList(*host, {}, QStringLiteral("zebra")); });
}
void BareMask(benchmark::State& state)
{
    timed(state, "BareMask", [] {
        return bareScan(kBareColumns + "AND (TitleFunction LIKE ?1 OR TextFunction LIKE ?1) " + kBareOrder, "%zebra%");
    });
}

// ---- compaction --------------------------------------------------------------------------------------

void Compact(benchmark::State& state)
{
    auto host = connectedHost();
    timed(state, "Compact", [&] {
        host->messages.last.clear();
        host->store.compactNoteDatabase();
        if (!host->messages.last.startsWith(QStringLiteral("Сжатие успешно")))
            std::abort();
        return qint64(0);
    });
}
void BareVacuumInto(benchmark::State& state)
{
    const QString target = data().dir.path() + QStringLiteral("/bare.qvl");
    timed(state, "BareVacuumInto", [&] {
        QFile::remove(target);
        db::Db source = db::Db::openReadOnly(data().path);
        source.vacuumInto(target);
        return qint64(0);
    });
    QFile::remove(target);
}

// ---- peak memory of one full list --------------------------------------------------------------------

long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// The process's peak resident size during one full list above what it held before, and what the
// filled list keeps (result table and list items).
void PeakMemoryOfOneList(benchmark::State& state)
{
    data();
    double peakMb = 0;
    double heldMb = 0;
    for (auto _ : state) {
        auto host = connectedHost();
        malloc_trim(0); // hand back what earlier runs freed, so that the peak starts from here
        const long before = statusKb("VmRSS");
        const std::size_t heapBefore = mallinfo2().uordblks;
        std::ofstream("/proc/self/clear_refs") << "5"; // restarts VmHWM from the current size
        searchList(*host, {}, {});
        peakMb = double(statusKb("VmHWM") - before) / 1024.0;
        heldMb = double(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["held_MB"] = heldMb;
    state.counters["file_MB"] = double(data().bytes) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(PeakMemoryOfOneList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BareAll)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(SearchAll)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BareGroup)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SearchGroup)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareMask)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(SearchMask)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BareVacuumInto)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Compact)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int status = 0;
    const std::pair<const char*, const char*> pairs[] = {{"SearchAll", "BareAll"},
                                                         {"SearchGroup", "BareGroup"},
                                                         {"SearchMask", "BareMask"},
                                                         {"Compact", "BareVacuumInto"}};
    for (const auto& [name, floor] : pairs) {
        if (!g_seconds.count(name) || !g_seconds.count(floor))
            continue;
        std::printf("%s: %.1f ms, %s %.1f ms, ratio %.2f\n", name, g_seconds[name] * 1000, floor,
                    g_seconds[floor] * 1000, g_seconds[name] / g_seconds[floor]);
        if (g_rows[name] != g_rows[floor]) {
            std::printf("  row counts differ: %lld against %lld\n", static_cast<long long>(g_rows[name]),
                        static_cast<long long>(g_rows[floor]));
            status = 1;
        }
    }
    return status;
}
