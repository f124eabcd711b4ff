// The main window's list refill on 100,000 notes, from the query to a painted list, in turns with
// the bare list of the same notes shown in a bare list view and combo box, with no mask and with
// Latin and Russian masks in the filter box; and the window's list fill alone, in turns with one
// reset of a bare model that holds the same titles in the same kind of view. Each floor shows what the program shows. The data: about 1 KB of mixed Cyrillic and
// Latin text per note, in a few hundred groups.

#include "benchsupport.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "ui/listbox.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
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

// ---- the floors ------------------------------------------------------------------------------------

// The least model a list view shows texts from: the texts held as they are given.
class BareModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_texts.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_texts[index.row()]) : QVariant();
    }
    void setTexts(QStringList texts)
    {
        beginResetModel();
        m_texts = std::move(texts);
        endResetModel();
    }

private:
    QStringList m_texts;
};

// A bare list view and combo box with the main window's list's size, font and item layout.
struct BareWindow
{
    explicit BareWindow(const QAbstractItemView* like)
    {
        auto* likeList = qobject_cast<const QListView*>(like);
        view.setUniformItemSizes(likeList && likeList->uniformItemSizes());
        view.setFont(like->font());
        view.resize(like->size());
        view.setModel(&model);
        view.show();
        groups.show();
        QCoreApplication::processEvents();
    }

    BareModel model;
    QListView view;
    QComboBox groups;
};

// ---- the figures -------------------------------------------------------------------------------------

// The filter box's masks the refill is timed with, each "*part*": none, a Latin word and Russian
// words, one that many notes hold and one that none does, so that the scan itself shows.
struct Mask
{
    QString part;
    const char* program;
    const char* floor;
};
const Mask kMasks[] = {{{}, "MainWindowRefill", "BareRefill"},
                       {QStringLiteral("river"), "MainWindowRefillRiver", "BareRefillRiver"},
                       {QStringLiteral("мост"), "MainWindowRefillMost", "BareRefillMost"},
                       {QStringLiteral("квант"), "MainWindowRefillKvant", "BareRefillKvant"},
                       {QStringLiteral("тот"), "MainWindowRefillTot", "BareRefillTot"}};

// The whole refill as a click on "Найти" ends in it: the query, the group box and the list filled,
// the list painted; in turns with the bare list shown in the bare window.
void MainWindowRefill(benchmark::State& state)
{
    const Mask& mask = kMasks[state.range(0)];
    state.SetLabel(mask.part.isEmpty() ? "no mask" : ('*' + mask.part + '*').toStdString());
    auto app = startedApp();
    auto* list = app->mainWindow()->findChild<QAbstractItemView*>(QStringLiteral("L1"));
    if (!mask.part.isEmpty()) {
        app->mainWindow()->findChild<QLineEdit*>(QStringLiteral("P2"))->setText(u'*' + mask.part + u'*');
        app->store().searchNotes(false);
        QCoreApplication::processEvents();
    }
    const qint64 rows = ui::GetListCount(list);
    const bench::BareList check = bench::bareList(data().path, {}, mask.part);
    if (check.titles != app->mainWindow()->findChild<ui::ListBox*>(QStringLiteral("L1"))->listModel()->texts()) {
        state.SkipWithError("the bare list differs from the program's");
        return;
    }
    BareWindow bare(list);
    bench::timedInTurns(state,
                        {mask.program, [] {},
                         [&] {
                             app->store().searchNotes(false);
                             QCoreApplication::processEvents();
                             list->viewport()->repaint();
                             return rows;
                         }},
                        {mask.floor, [] {},
                         [&] {
                             bench::BareList fresh = bench::bareList(data().path, {}, mask.part);
                             bare.groups.clear();
                             bare.groups.addItems(fresh.groups);
                             const qint64 n = fresh.titles.size();
                             bare.model.setTexts(std::move(fresh.titles));
                             QCoreApplication::processEvents();
                             bare.view.viewport()->repaint();
                             return n;
                         }});
    app->mainWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the window adds to the query: the list emptied and filled with the titles, and painted; in
// turns with one reset of the bare model with the same titles, painted.
void MainWindowListFill(benchmark::State& state)
{
    auto app = startedApp();
    shell::Frm1* frm1 = app->mainWindow();
    auto* list = frm1->findChild<QAbstractItemView*>(QStringLiteral("L1"));
    QStringList titles;
    for (const store::NoteRow& row : app->store().state().resultTable.rows)
        titles.append(row.title);
    auto* listBox = frm1->findChild<ui::ListBox*>(QStringLiteral("L1"));
    BareWindow bare(list);
    const bench::Side program{"MainWindowListFill", [] {},
                              [&] {
                                  frm1->clearList();
                                  frm1->setListItems(titles);
                                  QCoreApplication::processEvents();
                                  list->viewport()->repaint();
                                  return qint64(ui::GetListCount(list));
                              }};
    const bench::Side floor{"BareModelReset", [&] { bare.model.setTexts({}); },
                            [&] {
                                bare.model.setTexts(titles);
                                QCoreApplication::processEvents();
                                bare.view.viewport()->repaint();
                                return qint64(bare.model.rowCount());
                            }};
    // Before the clock: both show every title, in order.
    program.prepare();
    const qint64 shown = program.run();
    floor.prepare();
    const qint64 bareShown = floor.run();
    if (titles.isEmpty() || shown != titles.size() || bareShown != titles.size() ||
        listBox->listModel()->texts() != titles) {
        state.SkipWithError("the window's list differs from the bare model's");
        return;
    }
    bench::timedInTurns(state, program, floor);
    frm1->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

BENCHMARK(MainWindowRefill)
    ->DenseRange(0, std::size(kMasks) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);
BENCHMARK(MainWindowListFill)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    // The window is measured, not shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    return bench::printRatios({{"MainWindowRefill", "BareRefill", "bare list in a bare view"},
                               {"MainWindowRefillRiver", "BareRefillRiver", "bare list in a bare view, *river*"},
                               {"MainWindowRefillMost", "BareRefillMost", "bare list in a bare view, *мост*"},
                               {"MainWindowRefillKvant", "BareRefillKvant", "bare list in a bare view, *квант*"},
                               {"MainWindowRefillTot", "BareRefillTot", "bare list in a bare view, *тот*"},
                               {"MainWindowListFill", "BareModelReset", "a bare model reset"}});
}
