// The main window's list refill on 100,000 notes, from the query to a painted list, beside the
// store's list query alone (into a window that only keeps the titles) and beside a bare model reset
// of the same titles in a list view (the floor of any list that shows 100,000 rows). The data: about
// 1 KB of mixed Cyrillic and Latin text per note, in a few hundred groups.

#include "platform/db/db.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"

#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace qvl;

namespace {

constexpr int kNotes = 100000;
constexpr int kTextChars = 1000;
constexpr int kGroups = 300;

const char* const kWords[] = {"alpha",  "river",  "stone",  "garden", "letter", "window", "market",  "silver",
                              "planet", "forest", "number", "orange", "summer", "winter", "doctor",  "pencil",
                              "река",   "камень", "сад",    "письмо", "окно",   "рынок",  "серебро", "планета",
                              "лес",    "число",  "лето",   "зима",   "врач",   "мост",   "зеркало", "ёлка"};

// ---- hosts ----------------------------------------------------------------------------------------

struct QuietMessages : store::IMessages
{
    store::MsgResult message(const QString& text, const QString&, store::MsgIcon, store::MsgButtons,
                             store::MsgDefault) override
    {
        // A message during a timed run means the figures are not what they claim.
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        std::abort();
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString& initial,
                                    std::optional<QPoint>) override
    {
        return initial;
    }
};

// The list query's window: keeps the titles, shows nothing.
struct TitlesOnly : store::IMainWindow
{
    QString groupText() const override { return {}; }
    void setGroupText(const QString&) override {}
    store::TextSelection groupSelection() const override { return {}; }
    void setGroupSelection(int, int) override {}
    void setGroupItems(const QStringList& groups) override { groupItems = groups; }
    void setGroupChanged(bool) override {}
    QString filterText() const override { return {}; }
    void clearList() override { titles.clear(); }
    void setListItems(const QStringList& t) override { titles = t; }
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

    QStringList titles;
    QStringList groupItems;
};

struct NoPopup : store::IProgressPopup
{
    std::optional<QString> find() override { return std::nullopt; }
    void showAndRepaint() override {}
    void setCaption(const QString&) override {}
};

struct FolderServices : store::IShellServices
{
    explicit FolderServices(QString folder) : folder(std::move(folder)) {}
    QDateTime now() const override { return QDateTime(QDate(2013, 11, 3), QTime(14, 5, 9)); }
    QString programFolder() const override { return folder; }
    QString programBaseName() const override { return QStringLiteral("quorvel"); }
    QString programFilePath(const QString& extension) const override
    {
        return folder + QStringLiteral("/quorvel.") + extension;
    }
    QString programVersion() const override { return QStringLiteral("ver.1.0.0"); }
    QString commandLine() const override { return {}; }
    QString iniDbPath() const override { return {}; }
    void setIniDbPath(const QString&) override {}
    QString folder;
};

struct Account : store::IAccount
{
    QString userName() const override { return QStringLiteral("u"); }
    QString hostName() const override { return QStringLiteral("h"); }
};

// ---- the data, built once outside every timed loop -------------------------------------------------

struct Data
{
    QTemporaryDir dir;
    QString path;
};

void build(Data& d)
{
    d.path = d.dir.path() + QStringLiteral("/quorvel.qvl");
    db::Db file = db::Db::createExclusive(d.path);
    file.exec(QStringLiteral(
        "CREATE TABLE [Data1]([id] INTEGER PRIMARY KEY AUTOINCREMENT, [ProgramLanguage] TEXT, [TitleFunction] TEXT, "
        "[TextFunction] TEXT); CREATE INDEX [Index1] ON [Data1]([id]); "
        "CREATE TABLE [QvlProperties]([ObjectName] TEXT, [Name] TEXT, [Value] TEXT, PRIMARY KEY([ObjectName], "
        "[Name]))"));
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> group(0, kGroups - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    auto words = [&](int chars) {
        QString s;
        while (s.size() < chars)
            s += QString::fromUtf8(kWords[word(rng)]) +
                 (percent(rng) < 10 ? QStringLiteral("\r\n") : QStringLiteral(" "));
        return s;
    };
    db::Transaction t(file);
    db::Stmt insert(file, QStringLiteral("INSERT INTO [Data1]([ProgramLanguage],[TitleFunction],[TextFunction]) "
                                         "VALUES(?1,?2,?3)"));
    for (int i = 0; i < kNotes; ++i) {
        const int g = group(rng);
        insert.bind(1, g % 2 ? QStringLiteral("Work %1").arg(g) : QStringLiteral("Группа %1").arg(g))
            .bind(2, words(30))
            .bind(3, words(kTextChars));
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

std::map<std::string, double> g_seconds; // mean seconds per refill, by benchmark
std::map<std::string, int> g_rows;

template <class Step> void timed(benchmark::State& state, const std::string& name, Step step, int rows)
{
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    g_seconds[name] = total / runs;
    g_rows[name] = rows;
    state.counters["rows"] = double(rows);
}

// ---- the three figures -------------------------------------------------------------------------------

void SearchNotesAlone(benchmark::State& state)
{
    QuietMessages messages;
    TitlesOnly window;
    NoPopup popup;
    FolderServices services(data().dir.path());
    Account account;
    store::NoteStore store(messages, window, popup, services, account);
    store::InitSchemaNames(store.state().schema);
    store::ResetResultTable(store.state().resultTable, store.state().schema);
    store.connectDatabaseAt(data().path, true);
    store.searchNotes(false);
    timed(
        state, "SearchNotes", [&] { store.searchNotes(false); }, int(window.titles.size()));
}

void MainWindowRefill(benchmark::State& state)
{
    shell::AppContext::Ports ports;
    ports.messages = std::make_unique<QuietMessages>();
    ports.popup = std::make_unique<NoPopup>();
    ports.services = std::make_unique<FolderServices>(data().dir.path());
    ports.account = std::make_unique<Account>();
    shell::AppContext app(std::move(ports));
    app.StartApplication();
    QCoreApplication::processEvents();
    auto* list = app.mainWindow()->findChild<QListWidget*>(QStringLiteral("L1"));
    // The whole refill as a click on "Найти" ends in it: the query, the list filled, the window painted.
    const auto refill = [&] {
        app.store().searchNotes(false);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    };
    timed(state, "MainWindowRefill", refill, list->count());
    app.mainWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the window adds to the query: the list emptied and filled with the titles, and painted.
void MainWindowListFill(benchmark::State& state)
{
    shell::AppContext::Ports ports;
    ports.messages = std::make_unique<QuietMessages>();
    ports.popup = std::make_unique<NoPopup>();
    ports.services = std::make_unique<FolderServices>(data().dir.path());
    ports.account = std::make_unique<Account>();
    shell::AppContext app(std::move(ports));
    app.StartApplication();
    QCoreApplication::processEvents();
    shell::Frm1* frm1 = app.mainWindow();
    auto* list = frm1->findChild<QListWidget*>(QStringLiteral("L1"));
    QStringList titles;
    for (const store::NoteRow& row : app.store().state().resultTable.rows)
        titles.append(row.title);
    const auto fill = [&] {
        frm1->clearList();
        frm1->setListItems(titles);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    };
    timed(state, "MainWindowListFill", fill, list->count());
    frm1->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ModelResetFloor(benchmark::State& state)
{
    QuietMessages messages;
    TitlesOnly window;
    NoPopup popup;
    FolderServices services(data().dir.path());
    Account account;
    store::NoteStore store(messages, window, popup, services, account);
    store::InitSchemaNames(store.state().schema);
    store::ResetResultTable(store.state().resultTable, store.state().schema);
    store.connectDatabaseAt(data().path, true);
    store.searchNotes(false);

    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(370, 111);
    view.show();
    QCoreApplication::processEvents();
    const QStringList titles = window.titles;
    const auto reset = [&] {
        model.setStringList(titles);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    };
    timed(state, "ModelReset", reset, int(titles.size()));
}

} // namespace

BENCHMARK(SearchNotesAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MainWindowRefill)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MainWindowListFill)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ModelResetFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // The window is measured, not shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto seconds = [](const char* name) {
        const auto it = g_seconds.find(name);
        return it == g_seconds.end() ? 0.0 : it->second;
    };
    const double query = seconds("SearchNotes");
    const double refill = seconds("MainWindowRefill");
    const double fill = seconds("MainWindowListFill");
    const double reset = seconds("ModelReset");
    if (query > 0 && refill > 0)
        std::printf("MainWindowRefill: %.1f ms, SearchNotes alone %.1f ms, ratio %.2f\n", refill * 1000, query * 1000,
                    refill / query);
    if (fill > 0 && reset > 0)
        std::printf("MainWindowListFill: %.1f ms, a bare model reset %.1f ms, ratio %.2f\n", fill * 1000, reset * 1000,
                    fill / reset);
    int status = 0;
    for (const char* name : {"MainWindowRefill", "MainWindowListFill", "ModelReset"}) {
        if (g_rows.count(name) && g_rows.count("SearchNotes") && g_rows[name] != g_rows["SearchNotes"]) {
            std::printf("  %s: %d rows against %d\n", name, g_rows[name], g_rows["SearchNotes"]);
            status = 1;
        }
    }
    return status;
}
