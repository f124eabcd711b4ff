// The program's start-up on 100,000 notes (and with --million on 1,000,000), from the start-up
// sequence to the filled and painted list, and its refills with nothing, a group and a mask, each
// beside a floor timed in turns with it in the same run: a plain fill that shows the same list once.
//
// The floor's fill: one scan of the notes in view testing their folded bytes (fold_starts,
// fold_equals, fold_contains: written apart from the program's Like), the rows that pass the filter
// kept as read, sorted by group, title and id by the keys of the program's collation (jetSortKey,
// computed once a text), the groups of the notes in view sorted the same way, and both shown once:
// the titles in a bare list view, the groups in a bare combo box. Start-up's floor is the program's
// own start-up on an empty database (its window, its settings) plus one such fill.
//
// The cold start and the peak memory are measured in fresh processes of this program
// ("--child=..."), the start-up and its floor in turns, so that both pay Qt's one-time set-up.
// "--data-dir=DIR" keeps the note files in DIR and uses them again in the next run (building the
// million-note file takes minutes); without it they are built in a temporary folder.
//
// Every line says: figure, floor, ratio. A figure that lists other rows than its floor, or the
// same rows in another order, makes the program end with 1.

#include "benchsupport.h"
#include "platform/db/jetlike.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "ui/listbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace qvl;

namespace {

const QString kVersion = QStringLiteral("ver.1.0.0");
// In the text of every 5000th note: a mask with 20 hits in 100,000 notes.
const QString kRareWord = QStringLiteral("квазар");
const int kGroupPicked = 17;

// ---- the data, built once outside every timed run ------------------------------------------------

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

// The folders the program starts in: each holds its database as quorvel.qvl.
struct DataFolders
{
    QString root;
    std::unique_ptr<QTemporaryDir> temporary;

    QString folder(const char* name) const { return root + QLatin1Char('/') + QLatin1String(name); }
    static QString file(const QString& folder) { return folder + QStringLiteral("/quorvel.qvl"); }

    // The folder with a database of notes notes (0: an empty one); built when it is not there.
    QString ensure(const char* name, int notes) const
    {
        const QString dir = folder(name);
        if (QFile::exists(file(dir)))
            return dir;
        QDir().mkpath(dir);
        const auto start = std::chrono::steady_clock::now();
        if (notes == 0)
            bench::createNoteFile(file(dir), QStringLiteral("Пустая"));
        else
            fill(file(dir) + QStringLiteral(".part"), notes);
        if (notes > 0 && !QFile::rename(file(dir) + QStringLiteral(".part"), file(dir)))
            std::abort();
        std::fprintf(stderr, "built %s (%d notes) in %.0f s\n", qPrintable(file(dir)), notes,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return dir;
    }
};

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

QStringList listedTitles(shell::AppContext& app)
{
    QAbstractItemView* list = listOf(app);
    QStringList titles;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        titles.append(list->model()->index(row, 0).data().toString());
    return titles;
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

enum class Filter { None, Group, Mask };

struct PlainGroup
{
    QString text;
    std::u32string key;
};

struct PlainRow
{
    qint64 id;
    const PlainGroup* group;
    std::u32string titleKey;
    QString title;
};

struct PlainList
{
    QStringList titles;
    QStringList groups;
};

// One scan of the notes in view; the rows the filter passes, and every group in view.
PlainList plainRead(const QString& path, Filter filter)
{
    // The program's connection, its collations registered, and the floor's tests beside them.
    db::Db file = db::Db::openReadOnly(path);
    sqlite3* h = file.handle();
    bench::registerFoldedTests(h);
    QString flag = QStringLiteral("1");
    QString pattern;
    if (filter == Filter::Group) {
        flag = QStringLiteral("fold_equals(?2,[ProgramLanguage])");
        pattern = bench::groupName(kGroupPicked);
    } else if (filter == Filter::Mask) {
        flag = QStringLiteral("(fold_contains(?2,[TitleFunction]) OR fold_contains(?2,[TextFunction]))");
        pattern = kRareWord;
    }
    const QByteArray sql =
        (QStringLiteral("SELECT [id], COALESCE([ProgramLanguage],''), COALESCE([TitleFunction],''), ") + flag +
         QStringLiteral(" FROM [Data1] WHERE NOT fold_starts(?1,[TitleFunction])"))
            .toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
        std::abort();
    const QByteArray recycler = QByteArrayLiteral("(RECYCLER)");
    const QByteArray p = pattern.toUtf8();
    sqlite3_bind_text(s, 1, recycler.constData(), int(recycler.size()), SQLITE_STATIC);
    if (!pattern.isEmpty())
        sqlite3_bind_text(s, 2, p.constData(), int(p.size()), SQLITE_STATIC);

    std::vector<PlainRow> rows;
    std::unordered_map<std::string, PlainGroup> groupSet; // by spelling
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string group(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                          std::size_t(sqlite3_column_bytes(s, 1)));
        auto known = groupSet.find(group);
        if (known == groupSet.end()) {
            QString text = QString::fromUtf8(group.data(), qsizetype(group.size()));
            std::u32string key = bench::sortKey(text);
            known = groupSet.emplace(std::move(group), PlainGroup{std::move(text), std::move(key)}).first;
        }
        if (sqlite3_column_int(s, 3)) {
            QString title =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2));
            rows.push_back({sqlite3_column_int64(s, 0), &known->second, bench::sortKey(title), title});
        }
    }
    if (rc != SQLITE_DONE)
        std::abort();
    sqlite3_finalize(s);
    file.close();

    std::sort(rows.begin(), rows.end(), [](const PlainRow& a, const PlainRow& b) {
        if (const int c = a.group->key.compare(b.group->key))
            return c < 0;
        if (const int c = a.titleKey.compare(b.titleKey))
            return c < 0;
        return a.id < b.id;
    });
    std::vector<const PlainGroup*> groups;
    for (const auto& [spelling, g] : groupSet)
        groups.push_back(&g);
    std::sort(groups.begin(), groups.end(), [](const PlainGroup* a, const PlainGroup* b) { return a->key < b->key; });

    PlainList list;
    list.titles.reserve(qsizetype(rows.size()));
    for (PlainRow& r : rows)
        list.titles.append(std::move(r.title));
    for (const PlainGroup* g : groups)
        list.groups.append(g->text);
    return list;
}

// A bare list view and combo box, the list the size of the main window's list.
struct BareView
{
    BareView()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&groups);
        layout->addWidget(&list);
        list.setUniformItemSizes(true);
        list.setModel(&model);
        window.resize(370, 150);
        window.show();
        QCoreApplication::processEvents();
    }
    qint64 show(const PlainList& l)
    {
        groups.clear();
        groups.addItems(l.groups);
        model.setStringList(l.titles);
        QCoreApplication::processEvents();
        list.viewport()->repaint();
        return l.titles.size();
    }
    void clear()
    {
        groups.clear();
        model.setStringList({});
    }
    // The window first: its children are gone before it is.
    QWidget window;
    QStringListModel model;
    QComboBox groups;
    QListView list;
};

// ---- timing in turns ---------------------------------------------------------------------------------

// One side of a pair: what it does before the clock and the run timed, which gives its rows.
struct Side
{
    std::function<void()> prepare;
    std::function<qint64()> run;
};

struct Timed
{
    double ms = 0; // median
    qint64 rows = -1;
};

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The figure and its floor, one run of each per round, the figure first in the first round and the
// order swapped every round: a disk or a processor that other work keeps busy then weighs on both
// alike. One untimed run of each first, so that neither pays for a cold cache the other does not.
std::pair<Timed, Timed> inTurns(const Side& figure, const Side& floor, int rounds)
{
    auto once = [](const Side& side, qint64& rows) {
        side.prepare();
        const auto start = std::chrono::steady_clock::now();
        rows = side.run();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> a, b;
    qint64 rowsA = -1, rowsB = -1;
    once(figure, rowsA);
    once(floor, rowsB);
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            a.push_back(once(figure, rowsA));
            b.push_back(once(floor, rowsB));
        } else {
            b.push_back(once(floor, rowsB));
            a.push_back(once(figure, rowsA));
        }
    }
    return {{median(a), rowsA}, {median(b), rowsB}};
}

int g_status = 0;

void printPair(const std::string& figure, double figureMs, const std::string& floor, double floorMs)
{
    std::printf("%s: %.1f ms, floor %s: %.1f ms, ratio %.2f\n", figure.c_str(), figureMs, floor.c_str(), floorMs,
                figureMs / floorMs);
    std::fflush(stdout);
}

void checkSame(const char* what, qint64 rows, qint64 floorRows, quint64 order = 0, quint64 floorOrder = 0)
{
    if (rows != floorRows) {
        std::printf("  %s: row counts differ: %lld against %lld\n", what, static_cast<long long>(rows),
                    static_cast<long long>(floorRows));
        g_status = 1;
    } else if (order != floorOrder) {
        std::printf("  %s: the same rows in another order\n", what);
        g_status = 1;
    }
}

// FNV-1a over the titles in their order.
quint64 orderHash(const QStringList& titles)
{
    quint64 h = 1469598103934665603ull;
    for (const QString& t : titles) {
        for (const QChar c : t) {
            h = (h ^ c.unicode()) * 1099511628211ull;
        }
        h = (h ^ 0xFFFF) * 1099511628211ull;
    }
    return h;
}

// ---- in this process: warm start-ups and refills ---------------------------------------------------

const char* filterName(Filter f)
{
    return f == Filter::None ? "nothing" : f == Filter::Group ? "a group" : "a mask";
}

void warmStartup(const QString& folder, const QString& emptyFolder)
{
    std::unique_ptr<shell::AppContext> app;
    std::unique_ptr<shell::AppContext> emptyApp;
    BareView view;
    const QString file = DataFolders::file(folder);

    // Once before timing: the floor lists what the program lists, in its order.
    app = startApp(folder);
    const QStringList programTitles = listedTitles(*app);
    stopApp(app);
    const QStringList floorTitles = plainRead(file, Filter::None).titles;
    checkSame("start-up", programTitles.size(), floorTitles.size(), orderHash(programTitles), orderHash(floorTitles));

    // One application at a time: each side first ends whichever ran last.
    auto stopBoth = [&] {
        stopApp(app);
        stopApp(emptyApp);
        view.clear();
        QCoreApplication::processEvents();
    };
    const auto [program, floor] = inTurns({stopBoth,
                                           [&] {
                                               app = startApp(folder);
                                               return paintedList(*app);
                                           }},
                                          {stopBoth,
                                           [&] {
                                               emptyApp = startApp(emptyFolder);
                                               paintedList(*emptyApp);
                                               return view.show(plainRead(file, Filter::None));
                                           }},
                                          7);
    stopApp(app);
    stopApp(emptyApp);
    printPair("Start-up in this process, 100,000 notes", program.ms, "start-up on an empty database + plain fill",
              floor.ms);
    checkSame("start-up", program.rows, floor.rows);
}

void warmRefill(const QString& folder, Filter filter)
{
    std::unique_ptr<shell::AppContext> app = startApp(folder);
    store::StoreState& s = app->store().state();
    s.groupFilter = filter == Filter::Group ? bench::groupName(kGroupPicked) : QString();
    app->mainWindow()
        ->findChild<QLineEdit*>(QStringLiteral("P2"))
        ->setText(filter == Filter::Mask ? kRareWord : QString());
    const QString file = DataFolders::file(folder);
    BareView view;

    app->store().searchNotes(false);
    const QStringList programTitles = listedTitles(*app);
    const QStringList floorTitles = plainRead(file, filter).titles;
    checkSame("refill", programTitles.size(), floorTitles.size(), orderHash(programTitles), orderHash(floorTitles));

    // A refill as "Найти" runs it: the query, the group box and the list filled, the window painted.
    const auto [program, floor] = inTurns({[] {},
                                           [&] {
                                               app->store().searchNotes(false);
                                               QCoreApplication::processEvents();
                                               return paintedList(*app);
                                           }},
                                          {[&] {
                                               view.clear();
                                               QCoreApplication::processEvents();
                                           },
                                           [&] { return view.show(plainRead(file, filter)); }},
                                          9);
    stopApp(app);
    printPair(std::string("Refill by ") + filterName(filter) + ", 100,000 notes", program.ms, "plain fill", floor.ms);
    checkSame("refill", program.rows, floor.rows);
}

// ---- fresh processes: cold start-ups and peak memory ------------------------------------------------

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

// "startup:<folder>", or "floor:<folder>" with the folder of the empty database: runs it once,
// prints "<ms> <peak KiB> <rows>". The order is read in a run of its own (--order-of), untimed.
int child(const QString& what, const QString& emptyFolder)
{
    const auto start = std::chrono::steady_clock::now();
    auto report = [&](qint64 rows) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const long peak = peakKiB();
        std::printf("%.1f %ld %lld\n", ms, peak, static_cast<long long>(rows));
        std::fflush(stdout);
        std::_Exit(0); // the figures are out; the exit is not measured
    };
    if (what.startsWith(QLatin1String("startup:"))) {
        std::unique_ptr<shell::AppContext> app = startApp(what.mid(8));
        const qint64 rows = paintedList(*app);
        report(rows);
    }
    std::unique_ptr<shell::AppContext> app = startApp(emptyFolder);
    paintedList(*app);
    BareView view;
    PlainList list = plainRead(DataFolders::file(what.mid(6)), Filter::None);
    report(view.show(list));
    return 0;
}

// The order of what a fresh start-up lists, read once apart from the timed runs.
int orderChild(const QString& folder)
{
    std::unique_ptr<shell::AppContext> app = startApp(folder);
    std::printf("%llu\n", static_cast<unsigned long long>(orderHash(listedTitles(*app))));
    std::fflush(stdout);
    std::_Exit(0);
}

struct ChildFigures
{
    double ms = -1;
    long peakKiB = -1;
    qint64 rows = -1;
};

QByteArray runProcess(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed();
}

ChildFigures runChild(const QString& what, const QString& emptyFolder)
{
    const QList<QByteArray> f =
        runProcess({QStringLiteral("--child=") + what, QStringLiteral("--empty-folder=") + emptyFolder}).split(' ');
    if (f.size() != 3)
        return {};
    return {f[0].toDouble(), f[1].toLong(), f[2].toLongLong()};
}

// A fresh start-up and a fresh floor in turns, rounds times each; medians.
void freshPair(const char* label, const QString& folder, const QString& emptyFolder, int rounds)
{
    // The order the program lists, against the floor's, once.
    const quint64 programOrder = runProcess({QStringLiteral("--order-of=") + folder}).toULongLong();
    const quint64 floorOrder = orderHash(plainRead(DataFolders::file(folder), Filter::None).titles);

    std::vector<double> ms[2];
    std::vector<long> peak[2];
    qint64 rows[2] = {-1, -1};
    const QString whats[2] = {QStringLiteral("startup:") + folder, QStringLiteral("floor:") + folder};
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const int i = round % 2 == 0 ? k : 1 - k;
            const ChildFigures c = runChild(whats[i], emptyFolder);
            ms[i].push_back(c.ms);
            peak[i].push_back(c.peakKiB);
            rows[i] = c.rows;
        }
    }
    const double programMs = median(ms[0]);
    const double floorMs = median(ms[1]);
    printPair(std::string("Fresh process, start-up on ") + label, programMs,
              "fresh process, start-up on an empty database + plain fill", floorMs);
    std::printf("  peak memory %.1f MiB, floor %.1f MiB, ratio %.2f\n", double(median(peak[0])) / 1024.0,
                double(median(peak[1])) / 1024.0, double(median(peak[0])) / double(median(peak[1])));
    checkSame("fresh start-up", rows[0], rows[1], programOrder, floorOrder);
}

} // namespace

int main(int argc, char** argv)
{
    // The window is measured, not shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool million = false;
    bool freshOnly = false;
    QString childWhat;
    QString orderOf;
    QString emptyFolder;
    QString dataDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--million") == 0)
            million = true;
        else if (std::strcmp(argv[i], "--fresh-only") == 0)
            freshOnly = true;
        else if (std::strncmp(argv[i], "--child=", 8) == 0)
            childWhat = QString::fromLocal8Bit(argv[i] + 8);
        else if (std::strncmp(argv[i], "--order-of=", 11) == 0)
            orderOf = QString::fromLocal8Bit(argv[i] + 11);
        else if (std::strncmp(argv[i], "--empty-folder=", 15) == 0)
            emptyFolder = QString::fromLocal8Bit(argv[i] + 15);
        else if (std::strncmp(argv[i], "--data-dir=", 11) == 0)
            dataDir = QString::fromLocal8Bit(argv[i] + 11);
        else {
            std::fprintf(stderr,
                         "usage: %s [--million] [--fresh-only] [--data-dir=DIR]\n"
                         "  --million     also start up on 1,000,000 notes (fresh processes)\n"
                         "  --fresh-only  only the fresh-process pairs\n"
                         "  --data-dir    keep the note files there and use them again\n",
                         argv[0]);
            return 2;
        }
    }
    QApplication qtApp(argc, argv);
    if (!childWhat.isEmpty())
        return child(childWhat, emptyFolder);
    if (!orderOf.isEmpty())
        return orderChild(orderOf);

    DataFolders data;
    if (dataDir.isEmpty()) {
        data.temporary = std::make_unique<QTemporaryDir>();
        data.root = data.temporary->path();
    } else {
        data.root = QDir(dataDir).absolutePath();
    }
    const QString empty = data.ensure("empty", 0);
    const QString notes = data.ensure("notes-100000", bench::kNotes);
    const QString big = million ? data.ensure("notes-1000000", 10 * bench::kNotes) : QString();

    if (!freshOnly) {
        warmStartup(notes, empty);
        for (const Filter f : {Filter::None, Filter::Group, Filter::Mask})
            warmRefill(notes, f);
    }
    freshPair("100,000 notes", notes, empty, 5);
    if (million)
        freshPair("1,000,000 notes", big, empty, 3);
    return g_status;
}
