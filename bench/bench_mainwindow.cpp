// The main window's list refill on 100,000 notes, from the query to a painted list, beside the
// store's list query alone (into a window that only keeps the titles) and beside a bare model reset
// of the same titles in a list view (the floor of any list that shows 100,000 rows). The data: about
// 1 KB of mixed Cyrillic and Latin text per note, in a few hundred groups.

#include "benchsupport.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "ui/listbox.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

using namespace qvl;

namespace {

const char* const kWords[] = {"alpha",  "river",  "stone",  "garden", "letter", "window", "market",  "silver",
                              "planet", "forest", "number", "orange", "summer", "winter", "doctor",  "pencil",
                              "река",   "камень", "сад",    "письмо", "окно",   "рынок",  "серебро", "планета",
                              "лес",    "число",  "лето",   "зима",   "врач",   "мост",   "зеркало", "ёлка"};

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
    file.exec(bench::kNoteTableSql + QStringLiteral("; CREATE TABLE [QvlProperties]([ObjectName] TEXT, [Name] TEXT, "
                                                    "[Value] TEXT, PRIMARY KEY([ObjectName], [Name]))"));
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> group(0, bench::kGroups - 1);
    bench::TextMaker words(rng, kWords, bench::TextMaker::Count::Chars, QStringLiteral("\r\n"),
                           bench::TextMaker::Order::BreakFirst);
    bench::insertNotes(file, bench::kNotes, [&](int) {
        const QString groupName = bench::groupName(group(rng));
        const QString title = words(30);
        return bench::NoteFields{groupName, title, words(bench::kTextSize)};
    });
}

Data& data()
{
    return bench::builtOnce<Data, build>();
}

// Both hosts below place the program in the data's folder, so that its start-up opens the data file.
const QString kVersion = QStringLiteral("ver.1.0.0");

// The store alone on the data file, its list filled once, in a window that only keeps the titles.
std::unique_ptr<bench::Host> listedStore()
{
    auto host = std::make_unique<bench::Host>();
    host->messages.on = bench::OnMessage::Abort;
    host->services.folder = data().dir.path();
    host->services.version = kVersion;
    store::ResetResultTable(host->store.state().resultTable, host->store.state().schema);
    host->store.connectDatabaseAt(data().path, true);
    host->store.searchNotes(false);
    return host;
}

// The whole application on the data file, started and its main window shown.
std::unique_ptr<shell::AppContext> startedApp()
{
    shell::AppContext::Ports ports;
    ports.messages = std::make_unique<bench::Messages>(bench::OnMessage::Abort);
    ports.popup = std::make_unique<bench::Popup>();
    ports.services = std::make_unique<bench::Services>(data().dir.path(), kVersion);
    ports.account = std::make_unique<bench::Account>();
    auto app = std::make_unique<shell::AppContext>(std::move(ports));
    app->StartApplication();
    QCoreApplication::processEvents();
    return app;
}

// ---- the three figures -------------------------------------------------------------------------------

void SearchNotesAlone(benchmark::State& state)
{
    auto host = listedStore();
    const qint64 rows = host->window.titles.size();
    bench::timed(state, "SearchNotes", [&] {
        host->store.searchNotes(false);
        return rows;
    });
}

void MainWindowRefill(benchmark::State& state)
{
    auto app = startedApp();
    auto* list = app->mainWindow()->findChild<QAbstractItemView*>(QStringLiteral("L1"));
    const qint64 rows = ui::GetListCount(list);
    // The whole refill as a click on "Найти" ends in it: the query, the list filled, the window painted.
    bench::timed(state, "MainWindowRefill", [&] {
        app->store().searchNotes(false);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        return rows;
    });
    app->mainWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the window adds to the query: the list emptied and filled with the titles, and painted.
void MainWindowListFill(benchmark::State& state)
{
    auto app = startedApp();
    shell::Frm1* frm1 = app->mainWindow();
    auto* list = frm1->findChild<QAbstractItemView*>(QStringLiteral("L1"));
    QStringList titles;
    for (const store::NoteRow& row : app->store().state().resultTable.rows)
        titles.append(row.title);
    const qint64 rows = ui::GetListCount(list);
    bench::timed(state, "MainWindowListFill", [&] {
        frm1->clearList();
        frm1->setListItems(titles);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        return rows;
    });
    frm1->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ModelResetFloor(benchmark::State& state)
{
    auto host = listedStore();
    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(370, 111);
    view.show();
    QCoreApplication::processEvents();
    const QStringList titles = host->window.titles;
    const qint64 rows = titles.size();
    bench::timed(state, "ModelReset", [&] {
        model.setStringList(titles);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        return rows;
    });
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
    if (!bench::runBenchmarks(argc, argv))
        return 1;

    bench::printRatio("MainWindowRefill", "SearchNotes", "SearchNotes alone");
    bench::printRatio("MainWindowListFill", "ModelReset", "a bare model reset");
    int status = 0;
    const auto query = bench::g_figures.find("SearchNotes");
    for (const char* name : {"MainWindowRefill", "MainWindowListFill", "ModelReset"}) {
        const auto figure = bench::g_figures.find(name);
        if (figure != bench::g_figures.end() && query != bench::g_figures.end() &&
            figure->second.rows != query->second.rows) {
            std::printf("  %s: %lld rows against %lld\n", name, static_cast<long long>(figure->second.rows),
                        static_cast<long long>(query->second.rows));
            status = 1;
        }
    }
    return status;
}
