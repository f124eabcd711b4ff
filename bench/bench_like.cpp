// The note list query with the program's Like function and collations, against the same scan with
// SQLite's built-in LIKE on the same file. The data is Latin text, so both give the same rows.
#include "platform/db/db.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

using namespace qvl::db;

namespace {

constexpr int kNotes = 100000;
constexpr int kTextBytes = 1000;

const char* const kWords[] = {"alpha",  "river",  "stone",  "garden", "letter", "window", "market", "silver", "planet",
                              "forest", "number", "orange", "summer", "winter", "doctor", "pencil", "castle", "bridge",
                              "mirror", "rocket", "little", "yellow", "engine", "circle", "butter", "coffee", "travel",
                              "ticket", "police", "school", "theory", "record", "simple", "random", "policy", "silent"};

struct Data
{
    QTemporaryDir dir;
    QString path;
};

void build(Data& d)
{
    d.path = d.dir.path() + QStringLiteral("/bench.qvl");
    Db db = Db::createExclusive(d.path);
    db.exec(QStringLiteral("CREATE TABLE [Data1]([id] INTEGER PRIMARY KEY AUTOINCREMENT, [ProgramLanguage] TEXT, "
                           "[TitleFunction] TEXT, [TextFunction] TEXT); CREATE INDEX [Index1] ON [Data1]([id])"));
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    auto words = [&](int bytes) {
        QString s;
        while (s.size() < bytes)
            s += QLatin1String(kWords[word(rng)]) + QLatin1Char(percent(rng) < 10 ? '\n' : ' ');
        return s;
    };
    Transaction t(db);
    Stmt insert(db, QStringLiteral("INSERT INTO [Data1]([ProgramLanguage],[TitleFunction],[TextFunction]) "
                                   "VALUES(?1,?2,?3)"));
    for (int i = 0; i < kNotes; ++i) {
        QString title = words(30);
        if (percent(rng) < 2)
            title.prepend(QStringLiteral("(RECYCLER)"));
        QString text = words(kTextBytes);
        if (percent(rng) < 5)
            text.insert(text.size() / 2, QStringLiteral(" Zebra "));
        insert.bind(1, QStringLiteral("group %1").arg(word(rng) * 7 + percent(rng) % 7)).bind(2, title).bind(3, text);
        insert.step();
        insert.reset();
    }
    t.commit();
}

// Built once, outside every timed loop.
const Data& data()
{
    static Data d;
    static const bool built = (build(d), true);
    (void)built;
    return d;
}

const QString kColumns = QStringLiteral("SELECT [id],[ProgramLanguage],[TitleFunction],[TextFunction] FROM [Data1] ");
const QString kJetWhere = QStringLiteral("WHERE (jet_like(?1,[TitleFunction]) OR jet_like(?1,[TextFunction])) "
                                         "AND NOT jet_like('(RECYCLER)*',[TitleFunction]) ");
const QString kBuiltInWhere = QStringLiteral("WHERE ([TitleFunction] LIKE ?1 OR [TextFunction] LIKE ?1) "
                                             "AND NOT [TitleFunction] LIKE '(RECYCLER)%' ");
const QString kPlainOrder = QStringLiteral("ORDER BY [ProgramLanguage], [TitleFunction], [id]");
const QString kJetOrder =
    QStringLiteral("ORDER BY [ProgramLanguage] COLLATE JETSORT, [TitleFunction] COLLATE JETSORT, [id]");

std::map<std::string, double> g_seconds; // mean seconds per query, by benchmark
std::map<std::string, qint64> g_rows;

// Opens the file read-only, runs the query and reads every row as the list fill does.
qint64 runQuery(const QString& sql, const QString& pattern)
{
    Db db = Db::openReadOnly(data().path);
    Stmt s(db, sql);
    s.bind(1, pattern);
    qint64 rows = 0;
    while (s.step()) {
        benchmark::DoNotOptimize(s.columnInt64(0));
        QString group = s.columnText(1);
        QString title = s.columnText(2);
        QString text = s.columnText(3);
        benchmark::DoNotOptimize(group.size() + title.size() + text.size());
        ++rows;
    }
    return rows;
}

void runBenchmark(benchmark::State& state, const std::string& name, const QString& sql, const QString& pattern)
{
    data();
    qint64 rows = 0;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rows = runQuery(sql, pattern);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    g_seconds[name] = total / runs;
    g_rows[name] = rows;
    state.counters["rows"] = double(rows);
    const auto floor = g_seconds.find("BuiltInLike");
    if (name != "BuiltInLike" && floor != g_seconds.end())
        state.counters["x_builtin"] = g_seconds[name] / floor->second;
}

void BuiltInLike(benchmark::State& state)
{
    runBenchmark(state, "BuiltInLike", kColumns + kBuiltInWhere + kPlainOrder, QStringLiteral("%zebra%"));
}

void JetLikeSameOrder(benchmark::State& state)
{
    runBenchmark(state, "JetLikeSameOrder", kColumns + kJetWhere + kPlainOrder, QStringLiteral("*zebra*"));
}

void ListQuery(benchmark::State& state)
{
    runBenchmark(state, "ListQuery", kColumns + kJetWhere + kJetOrder, QStringLiteral("*zebra*"));
}

} // namespace

BENCHMARK(BuiltInLike)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(JetLikeSameOrder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ListQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto floor = g_seconds.find("BuiltInLike");
    if (floor == g_seconds.end())
        return 0;
    int status = 0;
    for (const auto& [name, seconds] : g_seconds) {
        if (name == floor->first)
            continue;
        std::printf("%s: %.1f ms, built-in LIKE %.1f ms, ratio %.2f\n", name.c_str(), seconds * 1000,
                    floor->second * 1000, seconds / floor->second);
        if (g_rows[name] != g_rows[floor->first]) {
            std::printf("  row counts differ: %lld against %lld\n", static_cast<long long>(g_rows[name]),
                        static_cast<long long>(g_rows[floor->first]));
            status = 1;
        }
    }
    return status;
}
