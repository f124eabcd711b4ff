// Duplicate removal and copying the listed notes into another database, as the program runs them,
// each timed in turns with bare SQL statements doing the same work on the same file. The data:
// 100,000 notes (and, for duplicate removal, also 20,000) of about 1 KB of mixed Cyrillic and Latin
// text in a few hundred groups, 10 % of them exact copies of earlier notes. Every run starts from a
// fresh copy of the file (not timed).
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

// ---- the data, built once outside every timed loop -------------------------------------------------

struct Data
{
    QTemporaryDir dir;
    QString notes;      // 100,000 notes, 10,000 of them duplicates
    QString emptyNotes; // a new note database without notes
    QString work;       // the file a run changes
};

// A new note file at path with count notes, a tenth of them exact copies of earlier ones.
void fillNoteFile(const QString& path, int count)
{
    bench::createNoteFile(path, QStringLiteral("Тест"));
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> group(0, bench::kGroups - 1);
    bench::TextMaker words(rng, bench::kMixedWords, bench::TextMaker::Count::Utf8Bytes);
    struct Note
    {
        bench::NoteFields fields;
        double order; // where the note goes into the file
    };
    std::vector<Note> notes;
    notes.reserve(std::size_t(count));
    const int duplicates = count / 10;
    const int unique = count - duplicates;
    for (int i = 0; i < unique; ++i)
        notes.push_back(
            {{bench::groupName(group(rng)), QString::number(i) + QLatin1Char(' ') + words(30), words(bench::kTextSize)},
             double(i)});
    // Each copy goes in at a random place after its original.
    std::uniform_int_distribution<int> original(0, unique - 1);
    for (int i = 0; i < duplicates; ++i) {
        Note copy = notes[std::size_t(original(rng))];
        copy.order = std::uniform_real_distribution<double>(copy.order + 0.5, double(unique))(rng);
        notes.push_back(copy);
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.order < b.order; });

    db::Db file = db::Db::openReadWrite(path);
    bench::insertNotes(file, int(notes.size()), [&](int i) { return notes[std::size_t(i)].fields; });
}

void build(Data& d)
{
    d.notes = d.dir.path() + QStringLiteral("/заметки.qvl");
    d.emptyNotes = d.dir.path() + QStringLiteral("/пустая.qvl");
    d.work = d.dir.path() + QStringLiteral("/рабочая.qvl");
    fillNoteFile(d.notes, bench::kNotes);
    bench::createNoteFile(d.emptyNotes, QStringLiteral("Цель"));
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
// The menu command's work: the removal, then the list filled again. The floor does the same on the
// same file: one bare delete grouped on the keys the program groups on, then an ordered read of what
// the list shows. Both run at 20,000 notes and at 100,000, a tenth of them copies.

struct DuplicateFiles
{
    QTemporaryDir dir;
    QString small; // 20,000 notes, 2,000 of them copies
};

void buildDuplicateFiles(DuplicateFiles& d)
{
    d.small = d.dir.path() + QStringLiteral("/заметки 20000.qvl");
    fillNoteFile(d.small, 20000);
}

// The note file of the size a benchmark runs at.
const QString& duplicateSource(const benchmark::State& state)
{
    if (state.range(0) == bench::kNotes)
        return data().notes;
    if (state.range(0) != 20000)
        std::abort();
    data(); // the work path
    return bench::builtOnce<DuplicateFiles, buildDuplicateFiles>().small;
}

std::string sizedName(const char* name, const benchmark::State& state)
{
    return std::string(name) + '/' + std::to_string(state.range(0));
}

qint64 bareDeleteDuplicates(bench::BareList* shown = nullptr)
{
    const qint64 deleted = bareCommit(
        bareOpen(data().work),
        "DELETE FROM Data1 WHERE id NOT IN (SELECT MIN(id) FROM Data1 GROUP BY COALESCE(ProgramLanguage,'') "
        "COLLATE BINARY, COALESCE(TitleFunction,'') COLLATE BINARY, COALESCE(TextFunction,'') COLLATE BINARY)");
    // What the list then shows: its groups and titles, in the program's order.
    bench::BareList list = bench::bareList(data().work, {}, {});
    benchmark::DoNotOptimize(list.titles.constData());
    if (shown)
        *shown = std::move(list);
    return deleted;
}

// What a run leaves: the rows it reports, the notes in the work file and the list shown.
struct Outcome
{
    qint64 rows = 0;
    QByteArray notes;
    QStringList titles;
    QStringList groups;
    bool operator==(const Outcome&) const = default;
};

// The two in turns, each on a fresh copy of the same file; before the clock, each once, and both
// must remove the same notes and show the same list.
void RemoveDuplicates(benchmark::State& state)
{
    const QString& source = duplicateSource(state);
    bench::Host host;
    host.messages.on = bench::OnMessage::ConfirmQuestions;
    const bench::Side program{sizedName("RemoveDuplicates", state),
                              [&] {
                                  freshCopy(source);
                                  host.store.connectDatabaseAt(data().work, true);
                              },
                              [&] {
                                  const int removed = host.store.removeDuplicateNotes(data().work);
                                  host.store.searchNotes(true);
                                  return qint64(removed);
                              }};
    program.prepare();
    Outcome byProgram{program.run(), {}, host.window.titles, host.window.groupItems};
    host.store.disconnectDatabase(true);
    byProgram.notes = bench::notesDigest(data().work);
    freshCopy(source);
    bench::BareList shown;
    Outcome byFloor{bareDeleteDuplicates(&shown), bench::notesDigest(data().work), shown.titles, shown.groups};
    if (byProgram.rows == 0 || !(byProgram == byFloor)) {
        state.SkipWithError("the bare delete leaves other notes or another list than the program's");
        return;
    }
    bench::timedInTurns(
        state, program,
        {sizedName("BareDeleteDuplicates", state), [&] { freshCopy(source); }, [] { return bareDeleteDuplicates(); }});
}

// ---- copying the listed notes ------------------------------------------------------------------------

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
qint64 bareInsertSelect(const std::vector<qint64>& ids)
{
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
}

// Every listed note copied into a new note database, in turns with the floor.
void CopyListedNotes(benchmark::State& state)
{
    bench::Host host;
    host.messages.on = bench::OnMessage::ConfirmQuestions;
    data();
    host.store.connectDatabaseAt(data().notes, true);
    host.store.searchNotes(false); // the list: every note
    const std::vector<qint64>& ids = bench::builtOnce<std::vector<qint64>, buildListOrder>();
    const bench::Side program{"CopyListedNotes", [] { freshCopy(data().emptyNotes); },
                              [&] { return qint64(host.store.copyListedNotesToDatabase(data().work)); }};
    const bench::Side floor{"BareInsertSelect", [] { freshCopy(data().emptyNotes); },
                            [&] { return bareInsertSelect(ids); }};
    // Before the clock: both copy the same notes in the same order.
    program.prepare();
    const qint64 copied = program.run();
    const QByteArray byProgram = bench::notesDigest(data().work);
    floor.prepare();
    const qint64 bareCopied = floor.run();
    if (copied != qint64(ids.size()) || copied != bareCopied || byProgram != bench::notesDigest(data().work)) {
        state.SkipWithError("the bare copy holds other notes than the program's");
        return;
    }
    bench::timedInTurns(state, program, floor);
}

} // namespace

BENCHMARK(RemoveDuplicates)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(RemoveDuplicates)->Arg(bench::kNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(CopyListedNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    return bench::printRatios({{"RemoveDuplicates/20000", "BareDeleteDuplicates/20000"},
                               {"RemoveDuplicates/100000", "BareDeleteDuplicates/100000"},
                               {"CopyListedNotes", "BareInsertSelect"}});
}
