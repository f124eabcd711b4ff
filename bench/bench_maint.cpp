// Duplicate removal and copying the listed notes into another database, as the program runs them,
// each against a bare SQL statement doing the same work on the same file in the same run. The data:
// 100,000 notes of about 1 KB of mixed Cyrillic and Latin text in a few hundred groups, 10 % of
// them exact copies of earlier notes. Every run starts from a fresh copy of the file (not timed).
#include "platform/db/db.h"
#include "store/notestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace qvl;

namespace {

constexpr int kNotes = 100000;
constexpr int kDuplicates = kNotes / 10;
constexpr int kTextBytes = 1000;
constexpr int kGroups = 300;

const char* const kWords[] = {"alpha",  "river",  "stone",    "garden",  "letter", "window",  "market",   "silver",
                              "planet", "forest", "number",   "orange",  "summer", "winter",  "doctor",   "pencil",
                              "castle", "bridge", "mirror",   "rocket",  "река",   "камень",  "сад",      "письмо",
                              "окно",   "рынок",  "серебро",  "планета", "лес",    "число",   "апельсин", "лето",
                              "зима",   "врач",   "карандаш", "замок",   "мост",   "зеркало", "ракета",   "ёлка"};

// ---- a host that confirms every question ----------------------------------------------------------

struct BenchMessages : store::IMessages
{
    store::MsgResult message(const QString& text, const QString&, store::MsgIcon, store::MsgButtons buttons,
                             store::MsgDefault) override
    {
        last = text;
        return buttons == store::MsgButtons::YesNo ? store::MsgResult::Yes : store::MsgResult::Ok;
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
    void setGroupItems(const QStringList&) override {}
    void setGroupChanged(bool) override {}
    QString filterText() const override { return {}; }
    void clearList() override {}
    void setListItems(const QStringList&) override {}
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
};

struct BenchPopup : store::IProgressPopup
{
    std::optional<QString> find() override { return std::nullopt; }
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
    Host() { store::InitSchemaNames(store.state().schema); }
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
    QString notes;      // 100,000 notes, 10,000 of them duplicates
    QString emptyNotes; // a new note database without notes
    QString work;       // the file a run changes
};

QString groupName(int i)
{
    return i % 2 ? QStringLiteral("Work %1").arg(i) : QStringLiteral("Группа %1").arg(i);
}

void build(Data& d)
{
    d.notes = d.dir.path() + QStringLiteral("/заметки.qvl");
    d.emptyNotes = d.dir.path() + QStringLiteral("/пустая.qvl");
    d.work = d.dir.path() + QStringLiteral("/рабочая.qvl");
    Host host;
    if (!host.store.createNoteDatabase(d.notes, QStringLiteral("Тест")) ||
        !host.store.createNoteDatabase(d.emptyNotes, QStringLiteral("Цель")))
        std::abort();

    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> group(0, kGroups - 1);
    auto words = [&](int bytes) {
        QString s;
        qsizetype size = 0;
        while (size < bytes) {
            const QString w = QString::fromUtf8(kWords[word(rng)]);
            s += w + QLatin1Char(' ');
            size += w.toUtf8().size() + 1;
        }
        return s;
    };
    struct Note
    {
        QString group, title, text;
        double order; // where the note goes into the file
    };
    std::vector<Note> notes;
    notes.reserve(kNotes);
    const int unique = kNotes - kDuplicates;
    for (int i = 0; i < unique; ++i)
        notes.push_back(
            {groupName(group(rng)), QString::number(i) + QLatin1Char(' ') + words(30), words(kTextBytes), double(i)});
    // Each copy goes in at a random place after its original.
    std::uniform_int_distribution<int> original(0, unique - 1);
    for (int i = 0; i < kDuplicates; ++i) {
        Note copy = notes[std::size_t(original(rng))];
        copy.order = std::uniform_real_distribution<double>(copy.order + 0.5, double(unique))(rng);
        notes.push_back(copy);
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.order < b.order; });

    db::Db file = db::Db::openReadWrite(d.notes);
    db::Transaction t(file);
    db::Stmt insert(file, QStringLiteral("INSERT INTO [Data1]([ProgramLanguage],[TitleFunction],[TextFunction]) "
                                         "VALUES(?1,?2,?3)"));
    for (const Note& n : notes) {
        insert.bind(1, n.group).bind(2, n.title).bind(3, n.text);
        insert.step();
        insert.reset();
    }
    insert.finalize();
    t.commit();
}

Data& data()
{
    static Data d;
    static const bool built = (build(d), true);
    (void)built;
    return d;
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

// ---- timing ------------------------------------------------------------------------------------------

std::map<std::string, double> g_seconds; // mean seconds per run, by benchmark
std::map<std::string, qint64> g_rows;

// Runs prepare() untimed, then times run(), once per iteration.
template <typename Prepare, typename Run>
void timed(benchmark::State& state, const std::string& name, Prepare prepare, Run run)
{
    data();
    double total = 0;
    int runs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        rows = run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    g_seconds[name] = total / runs;
    g_rows[name] = rows;
    state.counters["rows"] = double(rows);
}

// ---- duplicate removal -------------------------------------------------------------------------------

void RemoveDuplicates(benchmark::State& state)
{
    Host host;
    timed(
        state, "RemoveDuplicates",
        [&] {
            freshCopy(data().notes);
            host.store.connectDatabaseAt(data().work, true);
        },
        [&] { return qint64(host.store.removeDuplicateNotes(data().work)); });
}

void BareDeleteDuplicates(benchmark::State& state)
{
    timed(
        state, "BareDeleteDuplicates", [] { freshCopy(data().notes); },
        [] {
            sqlite3* db = bareOpen(data().work);
            bareExec(db, "BEGIN IMMEDIATE; DELETE FROM Data1 WHERE id NOT IN (SELECT MIN(id) FROM Data1 GROUP BY "
                         "ProgramLanguage, TitleFunction, TextFunction)");
            const qint64 n = sqlite3_changes(db);
            bareExec(db, "COMMIT");
            sqlite3_close_v2(db);
            return n;
        });
}

// ---- copying the listed notes ------------------------------------------------------------------------

void CopyListedNotes(benchmark::State& state)
{
    Host host;
    data();
    host.store.connectDatabaseAt(data().notes, true);
    host.store.searchNotes(false); // the list: every note
    timed(
        state, "CopyListedNotes", [] { freshCopy(data().emptyNotes); },
        [&] { return qint64(host.store.copyListedNotesToDatabase(data().work)); });
}

void BareInsertSelect(benchmark::State& state)
{
    timed(
        state, "BareInsertSelect", [] { freshCopy(data().emptyNotes); },
        [] {
            sqlite3* db = bareOpen(data().work);
            sqlite3_stmt* attach = nullptr;
            sqlite3_prepare_v2(db, "ATTACH ?1 AS src", -1, &attach, nullptr);
            const QByteArray source = data().notes.toUtf8();
            sqlite3_bind_text(attach, 1, source.constData(), int(source.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(attach) != SQLITE_DONE)
                std::abort();
            sqlite3_finalize(attach);
            bareExec(db, "BEGIN IMMEDIATE; INSERT INTO main.Data1(ProgramLanguage, TitleFunction, TextFunction) "
                         "SELECT ProgramLanguage, TitleFunction, TextFunction FROM src.Data1 ORDER BY id");
            const qint64 n = sqlite3_changes(db);
            bareExec(db, "COMMIT");
            sqlite3_close_v2(db);
            return n;
        });
}

} // namespace

BENCHMARK(BareDeleteDuplicates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(RemoveDuplicates)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BareInsertSelect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(CopyListedNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int status = 0;
    const std::pair<const char*, const char*> pairs[] = {{"RemoveDuplicates", "BareDeleteDuplicates"},
                                                         {"CopyListedNotes", "BareInsertSelect"}};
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
