// Duplicate removal and copying the listed notes into another database, as the program runs them,
// each against a bare SQL statement doing the same work on the same file in the same run. The data:
// 100,000 notes of about 1 KB of mixed Cyrillic and Latin text in a few hundred groups, 10 % of
// them exact copies of earlier notes. Every run starts from a fresh copy of the file (not timed).
#include "benchsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace qvl;

namespace {

constexpr int kDuplicates = bench::kNotes / 10;

// ---- the data, built once outside every timed loop -------------------------------------------------

struct Data
{
    QTemporaryDir dir;
    QString notes;      // 100,000 notes, 10,000 of them duplicates
    QString emptyNotes; // a new note database without notes
    QString work;       // the file a run changes
};

void build(Data& d)
{
    d.notes = d.dir.path() + QStringLiteral("/заметки.qvl");
    d.emptyNotes = d.dir.path() + QStringLiteral("/пустая.qvl");
    d.work = d.dir.path() + QStringLiteral("/рабочая.qvl");
    bench::createNoteFile(d.notes, QStringLiteral("Тест"));
    bench::createNoteFile(d.emptyNotes, QStringLiteral("Цель"));

    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> group(0, bench::kGroups - 1);
    bench::TextMaker words(rng, bench::kMixedWords, bench::TextMaker::Count::Utf8Bytes);
    struct Note
    {
        bench::NoteFields fields;
        double order; // where the note goes into the file
    };
    std::vector<Note> notes;
    notes.reserve(bench::kNotes);
    const int unique = bench::kNotes - kDuplicates;
    for (int i = 0; i < unique; ++i)
        notes.push_back(
            {{bench::groupName(group(rng)), QString::number(i) + QLatin1Char(' ') + words(30), words(bench::kTextSize)},
             double(i)});
    // Each copy goes in at a random place after its original.
    std::uniform_int_distribution<int> original(0, unique - 1);
    for (int i = 0; i < kDuplicates; ++i) {
        Note copy = notes[std::size_t(original(rng))];
        copy.order = std::uniform_real_distribution<double>(copy.order + 0.5, double(unique))(rng);
        notes.push_back(copy);
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.order < b.order; });

    db::Db file = db::Db::openReadWrite(d.notes);
    bench::insertNotes(file, int(notes.size()), [&](int i) { return notes[std::size_t(i)].fields; });
}

Data& data()
{
    return bench::builtOnce<Data, build>();
}

// A fresh copy of a file at the work path.
void freshCopy(const QString& from)
{
    QFile::remove(data().work);
    QFile::remove(data().work + QStringLiteral("-journal"));
    if (!QFile::copy(from, data().work))
        std::abort();
}

// ---- bare SQL ----------------------------------------------------------------------------------------

sqlite3* bareOpen(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    // The program's connections zero what they delete; the floor does the same work.
    sqlite3_exec(db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    return db;
}

void bareExec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Runs one change in its own transaction, as the program does, closes the file and gives the rows changed.
qint64 bareCommit(sqlite3* db, const std::string& sql)
{
    bareExec(db, "BEGIN IMMEDIATE; " + sql);
    const qint64 n = sqlite3_changes(db);
    bareExec(db, "COMMIT");
    sqlite3_close_v2(db);
    return n;
}

// ---- duplicate removal -------------------------------------------------------------------------------

void RemoveDuplicates(benchmark::State& state)
{
    bench::Host host;
    host.messages.on = bench::OnMessage::ConfirmQuestions;
    bench::timed(
        state, "RemoveDuplicates",
        [&] {
            freshCopy(data().notes);
            host.store.connectDatabaseAt(data().work, true);
        },
        [&] { return qint64(host.store.removeDuplicateNotes(data().work)); });
}

void BareDeleteDuplicates(benchmark::State& state)
{
    bench::timed(
        state, "BareDeleteDuplicates", [] { freshCopy(data().notes); },
        [] {
            sqlite3* db = bareOpen(data().work);
            return bareCommit(db, "DELETE FROM Data1 WHERE id NOT IN (SELECT MIN(id) FROM Data1 GROUP BY "
                                  "ProgramLanguage, TitleFunction, TextFunction)");
        });
}

// ---- copying the listed notes ------------------------------------------------------------------------

void CopyListedNotes(benchmark::State& state)
{
    bench::Host host;
    host.messages.on = bench::OnMessage::ConfirmQuestions;
    data();
    host.store.connectDatabaseAt(data().notes, true);
    host.store.searchNotes(false); // the list: every note
    bench::timed(
        state, "CopyListedNotes", [] { freshCopy(data().emptyNotes); },
        [&] { return qint64(host.store.copyListedNotesToDatabase(data().work)); });
}

// The empty copy at the work path with the note file attached as src.
sqlite3* bareOpenWithSource()
{
    sqlite3* db = bareOpen(data().work);
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(db, "ATTACH ?1 AS src", -1, &attach, nullptr);
    const QByteArray source = data().notes.toUtf8();
    sqlite3_bind_text(attach, 1, source.constData(), int(source.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(attach) != SQLITE_DONE)
        std::abort();
    sqlite3_finalize(attach);
    return db;
}

// The ids of the list the program copies, in its order.
void buildListOrder(std::vector<qint64>& ids)
{
    bench::Host host;
    host.store.connectDatabaseAt(data().notes, true);
    host.store.searchNotes(false);
    for (const store::NoteRow& row : host.store.state().resultTable.rows)
        ids.push_back(row.id);
}

// The floor: the list's ids bound in its order into a temporary table, then one INSERT ... SELECT
// joined to it in that order, in one transaction. Read in the list's order, the notes lie all
// over the file.
void BareInsertSelect(benchmark::State& state)
{
    const std::vector<qint64>& ids = bench::builtOnce<std::vector<qint64>, buildListOrder>();
    bench::timed(
        state, "BareInsertSelect", [] { freshCopy(data().emptyNotes); },
        [&] {
            sqlite3* db = bareOpenWithSource();
            bareExec(db, "CREATE TEMP TABLE listed(position INTEGER PRIMARY KEY, id INTEGER); BEGIN IMMEDIATE");
            sqlite3_stmt* bind = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO temp.listed(id) VALUES(?1)", -1, &bind, nullptr);
            for (const qint64 id : ids) {
                sqlite3_bind_int64(bind, 1, id);
                if (sqlite3_step(bind) != SQLITE_DONE)
                    std::abort();
                sqlite3_reset(bind);
            }
            sqlite3_finalize(bind);
            bareExec(db, "INSERT INTO main.Data1(ProgramLanguage, TitleFunction, TextFunction) "
                         "SELECT s.ProgramLanguage, s.TitleFunction, s.TextFunction FROM temp.listed AS l "
                         "JOIN src.Data1 AS s ON s.id=l.id ORDER BY l.position");
            const qint64 n = sqlite3_changes(db);
            bareExec(db, "COMMIT");
            sqlite3_close_v2(db);
            return n;
        });
}

// The copy in id order, the file's own, in one INSERT ... SELECT: a second figure, showing what
// reading in the list's order costs.
void BareInsertSelectIdOrder(benchmark::State& state)
{
    bench::timed(
        state, "BareInsertSelectIdOrder", [] { freshCopy(data().emptyNotes); },
        [] {
            return bareCommit(bareOpenWithSource(),
                              "INSERT INTO main.Data1(ProgramLanguage, TitleFunction, TextFunction) "
                              "SELECT ProgramLanguage, TitleFunction, TextFunction FROM src.Data1 ORDER BY id");
        });
}

} // namespace

BENCHMARK(BareDeleteDuplicates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(RemoveDuplicates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BareInsertSelect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(CopyListedNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BareInsertSelectIdOrder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    bench::printRatio("CopyListedNotes", "BareInsertSelectIdOrder", "INSERT ... SELECT in id order");
    return bench::printRatios({{"RemoveDuplicates", "BareDeleteDuplicates"}, {"CopyListedNotes", "BareInsertSelect"}});
}
