// The program's start-up on 100,000 notes, from the start-up sequence to the filled and painted list
// (offscreen), and its refills with a mask, a group and nothing, each beside the floor of the same
// run: SQLite reading the listed columns (id, group, title) in list order, plus a model reset of
// the same rows in a bare list view. Start-up's floor is two such reads (start-up fills the list
// twice) plus the program's own start-up on an empty database.
//
// Peak memory and a truly cold start are measured in a fresh process of this program each
// ("--child=..."), beside fresh processes running the same floor, so that both pay Qt's one-time
// set-up. "--million" adds one such start-up and floor on 1,000,000 notes, so that growth shows.

#include "benchsupport.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "ui/listbox.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

using namespace qvl;

namespace {

const QString kVersion = QStringLiteral("ver.1.0.0");
// In the text of every 5000th note: a mask with 20 hits in 100,000 notes.
const QString kRareWord = QStringLiteral("квазар");
const int kGroupPicked = 17;

// ---- the data, built once outside every timed loop -------------------------------------------------

struct Folder
{
    QTemporaryDir dir;
    QString path() const { return dir.path() + QStringLiteral("/quorvel.qvl"); }
};

void fill(const QString& path, int notes)
{
    {
        db::Db file = db::Db::createExclusive(path);
        file.exec(bench::kNoteTableSql + QStringLiteral("; CREATE TABLE [QvlProperties]([ObjectName] TEXT, [Name] "
                                                        "TEXT, [Value] TEXT, PRIMARY KEY([ObjectName], [Name]))"));
    }
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> group(0, bench::kGroups - 1);
    bench::TextMaker words(rng, bench::kMixedWords, bench::TextMaker::Count::Chars, QStringLiteral("\r\n"),
                           bench::TextMaker::Order::BreakFirst);
    db::Db file = db::Db::openReadWrite(path);
    // In slices, so that a million notes do not sit in one journal.
    constexpr int kSlice = 100000;
    for (int done = 0; done < notes; done += kSlice) {
        bench::insertNotes(file, std::min(kSlice, notes - done), [&](int i) {
            QString text = words(bench::kTextSize);
            if ((done + i) % 5000 == 2500)
                text += QLatin1Char(' ') + kRareWord;
            return bench::NoteFields{bench::groupName(group(rng)), words(30), text};
        });
    }
}

void build(Folder& f)
{
    fill(f.path(), bench::kNotes);
}

void buildEmpty(Folder& f)
{
    bench::createNoteFile(f.path(), QStringLiteral("Пустая"));
}

Folder& data()
{
    return bench::builtOnce<Folder, build>();
}

Folder& empty()
{
    return bench::builtOnce<Folder, buildEmpty>();
}

// ---- the program -----------------------------------------------------------------------------------

// The whole application on the folder's file: the start-up sequence to the shown main window.
std::unique_ptr<shell::AppContext> startApp(const QString& folder)
{
    shell::AppContext::Ports ports;
    ports.messages = std::make_unique<bench::Messages>(bench::OnMessage::Abort);
    ports.popup = std::make_unique<bench::Popup>(QStringLiteral("Подключение"));
    ports.services = std::make_unique<bench::Services>(folder, kVersion);
    ports.account = std::make_unique<bench::Account>();
    auto app = std::make_unique<shell::AppContext>(std::move(ports));
    app->StartApplication();
    QCoreApplication::processEvents();
    return app;
}

QAbstractItemView* listOf(shell::AppContext& app)
{
    return app.mainWindow()->findChild<QAbstractItemView*>(QStringLiteral("L1"));
}

qint64 paintedList(shell::AppContext& app)
{
    QAbstractItemView* list = listOf(app);
    list->viewport()->repaint();
    return ui::GetListCount(list);
}

void stopApp(std::unique_ptr<shell::AppContext>& app)
{
    if (!app)
        return;
    app->mainWindow()->close();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- the floor -------------------------------------------------------------------------------------

// The list's condition in SQLite's own terms, with its built-in LIKE.
enum class Filter { None, Group, Mask };

QString floorSql(Filter filter)
{
    QString where = QStringLiteral("[TitleFunction] NOT LIKE '(RECYCLER)%'");
    if (filter == Filter::Group)
        where += QStringLiteral(" AND [ProgramLanguage] LIKE '%1'").arg(bench::groupName(kGroupPicked));
    else if (filter == Filter::Mask)
        where += QStringLiteral(" AND ([TitleFunction] LIKE '%%1%' OR [TextFunction] LIKE '%%1%')").arg(kRareWord);
    return QStringLiteral("SELECT [id], COALESCE([ProgramLanguage],''), COALESCE([TitleFunction],'') FROM [Data1] "
                          "WHERE ") +
           where +
           QStringLiteral(" ORDER BY [ProgramLanguage] COLLATE NOCASE, [TitleFunction] COLLATE NOCASE, [id]");
}

struct FloorRow
{
    qint64 id;
    QString group;
    QString title;
};

// Reads the listed columns in list order into what a list needs: the titles as text.
QStringList orderedRead(const QString& path, Filter filter)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = floorSql(filter).toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
        std::abort();
    std::vector<FloorRow> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto* g = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const int gn = sqlite3_column_bytes(s, 1);
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        const int tn = sqlite3_column_bytes(s, 2);
        rows.push_back({sqlite3_column_int64(s, 0), QString::fromUtf8(g, gn), QString::fromUtf8(t, tn)});
    }
    sqlite3_finalize(s);
    sqlite3_close(h);
    QStringList titles;
    titles.reserve(qsizetype(rows.size()));
    for (const FloorRow& r : rows)
        titles.append(r.title);
    return titles;
}

// A bare list view over a string model, the size of the main window's list.
struct BareList
{
    BareList()
    {
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(370, 111);
        view.show();
        QCoreApplication::processEvents();
    }
    qint64 reset(const QStringList& titles)
    {
        model.setStringList(titles);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        return titles.size();
    }
    QStringListModel model;
    QListView view;
};

// ---- the figures -----------------------------------------------------------------------------------

void Startup(benchmark::State& state)
{
    const QString folder = data().dir.path();
    std::unique_ptr<shell::AppContext> app;
    bench::timed(
        state, "Startup", [&] { stopApp(app); },
        [&] {
            app = startApp(folder);
            return paintedList(*app);
        });
    stopApp(app);
}

void StartupEmpty(benchmark::State& state)
{
    const QString folder = empty().dir.path();
    data(); // built before, so that no figure waits for it
    std::unique_ptr<shell::AppContext> app;
    bench::timed(
        state, "StartupEmpty", [&] { stopApp(app); },
        [&] {
            app = startApp(folder);
            return paintedList(*app);
        });
    stopApp(app);
}

void OrderedRead(benchmark::State& state)
{
    const QString path = data().path();
    bench::timed(state, "OrderedRead", [&] { return qint64(orderedRead(path, Filter::None).size()); });
}

void ModelReset(benchmark::State& state)
{
    const QStringList titles = orderedRead(data().path(), Filter::None);
    BareList list;
    bench::timed(
        state, "ModelReset", [&] { list.model.setStringList({}); }, [&] { return list.reset(titles); });
}

const char* refillName(Filter f)
{
    return f == Filter::None ? "RefillNone" : f == Filter::Group ? "RefillGroup" : "RefillMask";
}

const char* floorName(Filter f)
{
    return f == Filter::None ? "FloorNone" : f == Filter::Group ? "FloorGroup" : "FloorMask";
}

// A refill as "Найти" runs it: the query, the list filled, the window painted.
void Refill(benchmark::State& state)
{
    const auto filter = Filter(state.range(0));
    std::unique_ptr<shell::AppContext> app = startApp(data().dir.path());
    store::StoreState& s = app->store().state();
    s.groupFilter = filter == Filter::Group ? bench::groupName(kGroupPicked) : QString();
    app->mainWindow()->findChild<QLineEdit*>(QStringLiteral("P2"))->setText(filter == Filter::Mask ? kRareWord
                                                                                                   : QString());
    bench::timed(state, refillName(filter), [&] {
        app->store().searchNotes(false);
        QCoreApplication::processEvents();
        return paintedList(*app);
    });
    stopApp(app);
}

// The same WHERE with the built-in LIKE, in list order, plus a model reset of the rows.
void Floor(benchmark::State& state)
{
    const auto filter = Filter(state.range(0));
    const QString path = data().path();
    BareList list;
    bench::timed(
        state, floorName(filter), [&] { list.model.setStringList({}); },
        [&] { return list.reset(orderedRead(path, filter)); });
}

// ---- a fresh process for the cold start and the peak memory --------------------------------------

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// "startup:<folder>", or "floor:<file>" with the folder of the empty database: runs it once,
// prints "<ms> <peak KiB> <rows>".
int child(const QString& what, const QString& emptyFolder)
{
    const auto start = std::chrono::steady_clock::now();
    qint64 rows = 0;
    if (what.startsWith(QLatin1String("startup:"))) {
        std::unique_ptr<shell::AppContext> app = startApp(what.mid(8));
        rows = paintedList(*app);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.1f %ld %lld\n", ms, peakKiB(), static_cast<long long>(rows));
        std::fflush(stdout);
        std::_Exit(0); // the figures are out; the exit is not measured
    }
    // The floor of the start-up in this process: the program's start-up on an empty database, then
    // two ordered reads.
    const QString path = what.mid(6);
    std::unique_ptr<shell::AppContext> app = startApp(emptyFolder);
    paintedList(*app);
    orderedRead(path, Filter::None);
    const QStringList titles = orderedRead(path, Filter::None);
    rows = titles.size();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f %ld %lld\n", ms, peakKiB(), static_cast<long long>(rows));
    std::fflush(stdout);
    std::_Exit(0);
}

struct ChildFigures
{
    double ms = -1;
    long peakKiB = -1;
    qint64 rows = -1;
};

ChildFigures runChild(const QString& what)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child=") + what, QStringLiteral("--empty-folder=") + empty().dir.path()});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 3)
        return {};
    return {f[0].toDouble(), f[1].toLong(), f[2].toLongLong()};
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each child run in turn with the others, a few rounds, and the median of each figure: one fresh
// process alone says little on a machine that other work keeps busy.
std::vector<ChildFigures> runChildrenInTurns(const QStringList& whats)
{
    constexpr int kRounds = 5;
    std::vector<std::vector<ChildFigures>> runs(std::size_t(whats.size()));
    for (int round = 0; round < kRounds; ++round)
        for (qsizetype i = 0; i < whats.size(); ++i)
            runs[std::size_t(i)].push_back(runChild(whats[i]));
    std::vector<ChildFigures> figures;
    for (const std::vector<ChildFigures>& r : runs) {
        std::vector<double> ms;
        std::vector<long> peak;
        std::vector<qint64> rows;
        for (const ChildFigures& c : r) {
            ms.push_back(c.ms);
            peak.push_back(c.peakKiB);
            rows.push_back(c.rows);
        }
        figures.push_back({median(ms), median(peak), median(rows)});
    }
    return figures;
}

void printChild(const char* label, const ChildFigures& c)
{
    std::printf("%s: %.0f ms, peak %.1f MiB, %lld rows\n", label, c.ms, double(c.peakKiB) / 1024.0,
                static_cast<long long>(c.rows));
}

// A fresh start-up beside its floor; 1 when they listed other rows.
int printChildRatio(const char* label, const ChildFigures& startup, const ChildFigures& floor)
{
    std::printf("%s: %.0f ms, floor StartupEmpty + 2 x OrderedRead %.0f ms, ratio %.2f\n", label, startup.ms, floor.ms,
                startup.ms / floor.ms);
    return bench::checkRows(startup.rows, floor.rows);
}

} // namespace

BENCHMARK(Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5.0);
BENCHMARK(StartupEmpty)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(OrderedRead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(ModelReset)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(Refill)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(Floor)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    // The window is measured, not shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool million = false;
    QString childWhat;
    QString emptyFolder;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--million") == 0)
            million = true;
        else if (std::strncmp(argv[i], "--child=", 8) == 0)
            childWhat = QString::fromLocal8Bit(argv[i] + 8);
        else if (std::strncmp(argv[i], "--empty-folder=", 15) == 0)
            emptyFolder = QString::fromLocal8Bit(argv[i] + 15);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication qtApp(argc, argv);
    if (!childWhat.isEmpty())
        return child(childWhat, emptyFolder);

    if (!bench::runBenchmarks(argc, argv))
        return 1;

    int status = bench::printRatios({{"RefillNone", "FloorNone"},
                                     {"RefillGroup", "FloorGroup"},
                                     {"RefillMask", "FloorMask"}});
    const auto& g = bench::g_figures;
    if (g.count("Startup") && g.count("StartupEmpty") && g.count("OrderedRead") && g.count("ModelReset")) {
        const bench::Figure& s = g.at("Startup");
        const bench::Figure& e = g.at("StartupEmpty");
        const bench::Figure& r = g.at("OrderedRead");
        const bench::Figure& m = g.at("ModelReset");
        // No cold ratio here: the first start-up of this process pays Qt's one-time set-up, which the
        // floors, run after it, do not. The cold start and its floor are timed in fresh processes.
        const double floor = 2 * r.seconds + e.seconds;
        std::printf("Startup: %.1f ms, floor 2 x OrderedRead + StartupEmpty %.1f ms, ratio %.2f\n", s.seconds * 1000,
                    floor * 1000, s.seconds / floor);
        // Each of the two fills against one read plus a model reset (what the program adds to an
        // empty start-up, halved).
        const double perFill = (s.seconds - e.seconds) / 2;
        std::printf("Startup per fill: %.1f ms, floor OrderedRead + ModelReset %.1f ms, ratio %.2f\n", perFill * 1000,
                    (r.seconds + m.seconds) * 1000, perFill / (r.seconds + m.seconds));
        status |= bench::checkRows(s.rows, r.rows);
    }

    // Each in a process of its own: a cold heap, Qt's one-time set-up, and the peak of nothing else.
    const std::vector<ChildFigures> fresh =
        runChildrenInTurns({QStringLiteral("startup:") + data().dir.path(),
                            QStringLiteral("startup:") + empty().dir.path(), QStringLiteral("floor:") + data().path()});
    const ChildFigures& startup = fresh[0];
    const ChildFigures& emptyStart = fresh[1];
    const ChildFigures& floor = fresh[2];
    printChild("Fresh process, start-up on 100,000 notes", startup);
    printChild("Fresh process, start-up on an empty database", emptyStart);
    printChild("Fresh process, floor (empty start-up + two ordered reads)", floor);
    status |= printChildRatio("Fresh process, start-up", startup, floor);
    if (million) {
        Folder big;
        fill(big.path(), 10 * bench::kNotes);
        const std::vector<ChildFigures> freshBig =
            runChildrenInTurns({QStringLiteral("startup:") + big.dir.path(), QStringLiteral("floor:") + big.path()});
        const ChildFigures& m = freshBig[0];
        const ChildFigures& mf = freshBig[1];
        printChild("Fresh process, start-up on 1,000,000 notes", m);
        printChild("Fresh process, floor on 1,000,000 notes", mf);
        status |= printChildRatio("Fresh process, start-up on 1,000,000 notes", m, mf);
        std::printf("Growth 100,000 -> 1,000,000: time x%.1f (floor x%.1f), peak above the empty start-up x%.1f\n",
                    m.ms / startup.ms, mf.ms / floor.ms,
                    double(m.peakKiB - emptyStart.peakKiB) / double(startup.peakKiB - emptyStart.peakKiB));
    }
    return status;
}
