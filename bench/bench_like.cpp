// The program's Like function in a scan, in turns with the same scan through Qt's case-insensitive
// matching (every alphabet, as the Like test), and the note list query through the store, in turns
// with the bare list of the same notes (group box included). Each pair must give the same rows.
#include "benchsupport.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace qvl::db;
namespace bench = qvl::bench;

namespace {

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
    db.exec(bench::kNoteTableSql);
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    bench::TextMaker words(rng, kWords, bench::TextMaker::Count::Chars, QStringLiteral("\n"),
                           bench::TextMaker::Order::BreakFirst);
    bench::insertNotes(db, bench::kNotes, [&](int) {
        QString title = words(30);
        if (percent(rng) < 2)
            title.prepend(QStringLiteral("(RECYCLER)"));
        QString text = words(bench::kTextSize);
        if (percent(rng) < 5)
            text.insert(text.size() / 2, QStringLiteral(" Zebra "));
        return bench::NoteFields{QStringLiteral("group %1").arg(word(rng) * 7 + percent(rng) % 7), title, text};
    });
}

const Data& data()
{
    return bench::builtOnce<Data, build>();
}

// The columns the list reads; the text is only matched.
const QString kColumns = QStringLiteral("SELECT [id],[ProgramLanguage],[TitleFunction] FROM [Data1] ");
const QString kJetWhere = QStringLiteral("WHERE (jet_like(?1,[TitleFunction]) OR jet_like(?1,[TextFunction])) "
                                         "AND NOT jet_like('(RECYCLER)*',[TitleFunction]) ");
const QString kBareWhere = QStringLiteral("WHERE (bare_contains(?1,[TitleFunction]) OR bare_contains(?1,[TextFunction])) "
                                          "AND NOT bare_starts('(RECYCLER)',[TitleFunction]) ");
const QString kPlainOrder = QStringLiteral("ORDER BY [ProgramLanguage], [TitleFunction], [id]");

// Opens the file read-only, runs the query and reads every row as the list fill does.
qint64 runQuery(const QString& sql, const QString& pattern)
{
    Db db = Db::openReadOnly(data().path);
    sqlite3_create_function_v2(db.handle(), "bare_starts", 2, SQLITE_UTF8, nullptr, bench::detail::bareStarts, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "bare_contains", 2, SQLITE_UTF8, nullptr, bench::detail::bareContains,
                               nullptr, nullptr, nullptr);
    Stmt s(db, sql);
    s.bind(1, pattern);
    qint64 rows = 0;
    while (s.step()) {
        benchmark::DoNotOptimize(s.columnInt64(0));
        QString group = s.columnText(1);
        QString title = s.columnText(2);
        benchmark::DoNotOptimize(group.size() + title.size());
        ++rows;
    }
    return rows;
}

void LikeScan(benchmark::State& state)
{
    data();
    const QString jet = kColumns + kJetWhere + kPlainOrder;
    const QString bare = kColumns + kBareWhere + kPlainOrder;
    bench::timedInTurns(state, {"LikeScan", [] {}, [&] { return runQuery(jet, QStringLiteral("*zebra*")); }},
                        {"BareContainsScan", [] {}, [&] { return runQuery(bare, QStringLiteral("zebra")); }});
}

// The list query the program runs (one scan, sorted in memory), through the store.
void ListQuery(benchmark::State& state)
{
    data();
    bench::Host host;
    host.store.connectDatabaseAt(data().path, true);
    host.window.filter = QStringLiteral("zebra");
    host.store.searchNotes(false);
    const bench::BareList bare = bench::bareList(data().path, {}, QStringLiteral("zebra"));
    if (bare.titles != host.window.titles || bare.groups != host.window.groupItems) {
        state.SkipWithError("the bare list differs from the program's");
        return;
    }
    bench::timedInTurns(state,
                        {"ListQuery", [] {},
                         [&] {
                             host.store.searchNotes(false);
                             return qint64(host.store.state().resultTable.rowCount());
                         }},
                        {"BareList", [] {},
                         [] { return qint64(bench::bareList(data().path, {}, QStringLiteral("zebra")).titles.size()); }});
}

} // namespace

BENCHMARK(LikeScan)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(ListQuery)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    return bench::printRatios({{"LikeScan", "BareContainsScan", "scan with Qt's case-insensitive contains"},
                               {"ListQuery", "BareList", "bare list"}});
}
