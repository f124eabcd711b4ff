// The program's Like on masks "*part*" of Latin and of Cyrillic letters: on texts in memory, and in a
// scan of the note table through SQLite; each beside the floor (the text's bytes folded, then one
// memmem for the folded part) and beside the route through Qt (every text made a QString and
// searched with Qt's case-insensitive contains), all timed in turns. Then the note list query
// through the store, in turns with the bare list of the same notes (group box included). Every
// side must give the same rows before anything is timed.
#include "benchsupport.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace qvl::db;
namespace bench = qvl::bench;

namespace {

// Two parts of six letters, one Latin and one Cyrillic, put into the same notes' texts.
const QString kLatin = QStringLiteral("zenith");
const QString kCyrillic = QStringLiteral("квазар");

struct Data
{
    QTemporaryDir dir;
    QString path;
    std::vector<std::string> texts; // every note's text, as the file holds it
};

void build(Data& d)
{
    d.path = d.dir.path() + QStringLiteral("/bench.qvl");
    Db db = Db::createExclusive(d.path);
    db.exec(bench::kNoteTableSql);
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> word(0, int(std::size(bench::kMixedWords)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    bench::TextMaker words(rng, bench::kMixedWords, bench::TextMaker::Count::Utf8Bytes, QStringLiteral("\n"),
                           bench::TextMaker::Order::BreakFirst);
    bench::insertNotes(db, bench::kNotes, [&](int) {
        QString title = words(30);
        if (percent(rng) < 2)
            title.prepend(QStringLiteral("(RECYCLER)"));
        QString text = words(bench::kTextSize);
        if (percent(rng) < 5)
            text.insert(text.size() / 2, QStringLiteral(" Zenith, КВАЗАР "));
        return bench::NoteFields{QStringLiteral("group %1").arg(word(rng) * 7 + percent(rng) % 7), title, text};
    });
    Stmt read(db, QStringLiteral("SELECT [TextFunction] FROM [Data1] ORDER BY [id]"));
    while (read.step()) {
        const QByteArray text = read.columnText(0).toUtf8();
        d.texts.emplace_back(text.constData(), std::size_t(text.size()));
    }
}

const Data& data()
{
    return bench::builtOnce<Data, build>();
}

QString mask(const QString& part)
{
    return QLatin1Char('*') + part + QLatin1Char('*');
}

// ---- the mask on texts in memory ---------------------------------------------------------------------

template <typename Test> qint64 countMatches(const Test& test)
{
    qint64 n = 0;
    for (const std::string& t : data().texts)
        n += test(t.data(), t.size()) ? 1 : 0;
    return n;
}

qint64 likeCount(const JetLike& like)
{
    return countMatches([&](const char* t, std::size_t n) { return like.matchesUtf8(t, qsizetype(n)); });
}
qint64 foldedCount(const bench::FoldedContains& test)
{
    return countMatches(test);
}
qint64 qtCount(const QString& part)
{
    return countMatches([&](const char* t, std::size_t n) {
        return textFromUtf8(t, qsizetype(n)).contains(part, Qt::CaseInsensitive);
    });
}

// Both masks with the Like, the floor and the Qt route, six sides in turns.
void MaskInMemory(benchmark::State& state)
{
    data();
    const JetLike latin(mask(kLatin));
    const JetLike cyrillic(mask(kCyrillic));
    const bench::FoldedContains foldedLatin(kLatin);
    const bench::FoldedContains foldedCyrillic(kCyrillic);
    const std::vector<bench::Side> sides = {
        {"MaskCyrillic", [] {}, [&] { return likeCount(cyrillic); }},
        {"MaskLatin", [] {}, [&] { return likeCount(latin); }},
        {"FoldedCyrillic", [] {}, [&] { return foldedCount(foldedCyrillic); }},
        {"FoldedLatin", [] {}, [&] { return foldedCount(foldedLatin); }},
        {"QtCyrillic", [] {}, [] { return qtCount(kCyrillic); }},
        {"QtLatin", [] {}, [] { return qtCount(kLatin); }},
    };
    const qint64 expected = sides[0].run();
    for (const bench::Side& side : sides)
        if (side.run() != expected || expected == 0) {
            state.SkipWithError((side.name + " finds other texts").c_str());
            return;
        }
    bench::timedInRotation(state, sides);
}

// ---- the mask in a scan of the note table ------------------------------------------------------------

// The columns the list reads; the text is only matched.
const QString kColumns = QStringLiteral("SELECT [id],[ProgramLanguage],[TitleFunction] FROM [Data1] ");
const QString kPlainOrder = QStringLiteral("ORDER BY [ProgramLanguage], [TitleFunction], [id]");

// The query with the Like, the floor's tests or Qt's as the program's query would use them.
QString scanSql(const QString& contains, const QString& starts)
{
    return kColumns +
           QStringLiteral("WHERE (%1(?1,[TitleFunction]) OR %1(?1,[TextFunction])) AND NOT %2(?2,[TitleFunction]) ")
               .arg(contains, starts) +
           kPlainOrder;
}

struct Scan
{
    QString sql;
    QString part;    // ?1
    QString recycle; // ?2
};

Scan likeScan(const QString& part)
{
    return {scanSql(QStringLiteral("jet_like"), QStringLiteral("jet_like")), mask(part), QStringLiteral("(RECYCLER)*")};
}
Scan foldedScan(const QString& part)
{
    return {scanSql(QStringLiteral("fold_contains"), QStringLiteral("fold_starts")), part,
            QStringLiteral("(RECYCLER)")};
}
Scan qtScan(const QString& part)
{
    return {scanSql(QStringLiteral("qt_contains"), QStringLiteral("qt_starts")), part, QStringLiteral("(RECYCLER)")};
}

// Opens the file read-only, runs the query and reads every row as the list fill does; the ids in
// their order go to ids when given.
qint64 runQuery(const Scan& scan, std::vector<qint64>* ids = nullptr)
{
    Db db = Db::openReadOnly(data().path);
    bench::registerFoldedTests(db.handle());
    sqlite3_create_function_v2(db.handle(), "qt_starts", 2, SQLITE_UTF8, nullptr, bench::detail::qtStarts, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "qt_contains", 2, SQLITE_UTF8, nullptr, bench::detail::qtContains, nullptr,
                               nullptr, nullptr);
    Stmt s(db, scan.sql);
    s.bind(1, scan.part).bind(2, scan.recycle);
    qint64 rows = 0;
    while (s.step()) {
        const qint64 id = s.columnInt64(0);
        benchmark::DoNotOptimize(id);
        if (ids)
            ids->push_back(id);
        QString group = s.columnText(1);
        QString title = s.columnText(2);
        benchmark::DoNotOptimize(group.size() + title.size());
        ++rows;
    }
    return rows;
}

// The Like, the floor and Qt's route in the same query, on both masks: six sides in turns.
void LikeScan(benchmark::State& state)
{
    data();
    std::vector<bench::Side> sides;
    std::vector<Scan> scans; // kept for the sides, which refer to them
    scans.reserve(6);
    for (const auto& [part, name] : {std::pair{kCyrillic, "Cyrillic"}, std::pair{kLatin, "Latin"}}) {
        const std::size_t first = scans.size();
        scans.insert(scans.end(), {likeScan(part), foldedScan(part), qtScan(part)});
        std::vector<qint64> expected;
        runQuery(scans[first], &expected);
        for (std::size_t k = first; k < scans.size(); ++k) {
            std::vector<qint64> ids;
            runQuery(scans[k], &ids);
            if (ids != expected || expected.empty()) {
                state.SkipWithError("the scans list other notes");
                return;
            }
        }
        const std::string n = name;
        sides.push_back({"LikeScan" + n, [] {}, [&scans, first] { return runQuery(scans[first]); }});
        sides.push_back({"FoldedScan" + n, [] {}, [&scans, first] { return runQuery(scans[first + 1]); }});
        sides.push_back({"QtScan" + n, [] {}, [&scans, first] { return runQuery(scans[first + 2]); }});
    }
    bench::timedInRotation(state, sides);
}

// ---- the list query through the store ----------------------------------------------------------------

// The list query the program runs (one scan, sorted in memory), through the store, on both masks,
// and the bare lists of the same notes: four sides in turns.
void ListQuery(benchmark::State& state)
{
    data();
    bench::Host host;
    host.store.connectDatabaseAt(data().path, true);
    std::vector<bench::Side> sides;
    for (const auto& [part, name] : {std::pair{kCyrillic, "Cyrillic"}, std::pair{kLatin, "Latin"}}) {
        host.window.filter = part;
        host.store.searchNotes(false);
        const bench::BareList bare = bench::bareList(data().path, {}, part);
        if (bare.titles != host.window.titles || bare.groups != host.window.groupItems || bare.titles.isEmpty()) {
            state.SkipWithError("the bare list differs from the program's");
            return;
        }
        const std::string n = name;
        const QString p = part;
        sides.push_back({"ListQuery" + n, [] {},
                         [&host, p] {
                             host.window.filter = p;
                             host.store.searchNotes(false);
                             return qint64(host.store.state().resultTable.rowCount());
                         }});
        sides.push_back(
            {"BareList" + n, [] {}, [p] { return qint64(bench::bareList(data().path, {}, p).titles.size()); }});
    }
    bench::timedInRotation(state, sides);
}

} // namespace

BENCHMARK(MaskInMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(LikeScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(ListQuery)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    return bench::printRatios({{"MaskCyrillic", "MaskLatin", "the Like on the Latin mask (goal: at most 1.5)"},
                               {"MaskCyrillic", "QtCyrillic", "Qt's route (goal: at most 0.3)"},
                               {"MaskLatin", "QtLatin", "Qt's route"},
                               {"MaskCyrillic", "FoldedCyrillic", "folded bytes + memmem"},
                               {"MaskLatin", "FoldedLatin", "folded bytes + memmem"},
                               {"LikeScanLatin", "FoldedScanLatin", "scan with folded bytes"},
                               {"LikeScanLatin", "QtScanLatin", "scan with Qt's contains"},
                               {"LikeScanCyrillic", "FoldedScanCyrillic", "scan with folded bytes"},
                               {"LikeScanCyrillic", "QtScanCyrillic", "scan with Qt's contains"},
                               {"LikeScanCyrillic", "LikeScanLatin", "the Like's scan on the Latin mask"},
                               {"ListQueryLatin", "BareListLatin", "bare list"},
                               {"ListQueryCyrillic", "BareListCyrillic", "bare list"},
                               {"ListQueryCyrillic", "ListQueryLatin", "the list on the Latin mask"}});
}
