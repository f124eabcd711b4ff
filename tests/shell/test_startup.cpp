/*
 * Starts the whole program through shell::AppContext in a temporary folder, with fake messages,
 * services, pop-up and account, and checks the main window, the store state and the files left
 * behind. The Startup fixture's start() builds the ports and calls StartApplication, stop() closes
 * the main window and drops the context, and beforeStart lets a test hook in between construction
 * and start-up. Parametrised suites cover named pipes in place of the database or settings file,
 * and another program changing the database between the store's list fills. FilledState snapshots
 * let two start-ups be compared field by field.
 */
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "store/windows/storeui.h"
#include "support/fake_host.h"
#include "support/named_pipe.h"
#include "support/notedb_fixture.h"
#include "ui/form.h"
#include "ui/formregistry.h"
#include "ui/modal.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <functional>
#include <memory>

using namespace qvl;

namespace {

// One start of the program in a folder of its own, with the store's messages recorded.
class Startup : public ::testing::Test
{
protected:
    // Each test starts with an empty form registry and a fresh dialog script that refuses
    // unscripted dialogs; only start() with realWindows turns that off.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        ui::ClearFormRegistry();
    }

    void TearDown() override
    {
        stop();
        ui::DialogScript::reset();
    }

    // Called by TearDown and by tests that start again; with no app it only flushes events and
    // clears the registry. Deferred deletes are sent before app.reset() so windows closed above
    // are deleted before their context.
    void stop()
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        ui::ClearFormRegistry();
    }

    // The list fills of the store: each asks for the pop-up first.
    class CountingPopup : public test::FakeProgressPopup
    {
    public:
        std::optional<QString> find() override
        {
            // fills counts the calls; the result is the fake's own.
            ++fills;
            return FakeProgressPopup::find();
        }
        int fills = 0;
    };

    // act runs once, when the connect has put the notes into the list and start-up goes on: as
    // another program that writes to the file meanwhile.
    void whenFirstListed(std::function<void()> act)
    {
        // beforeStart runs after the context is built and before StartApplication, so the queued
        // call can only run once start-up processes events.
        beforeStart = [this, act] {
            // The first pending events run once the main window is loaded, before the connect.
            QMetaObject::invokeMethod(
                qApp,
                [this, act] {
                    ASSERT_NE(app->mainWindow(), nullptr);
                    auto* list = app->mainWindow()->findChild<QAbstractItemView*>(QStringLiteral("L1"));
                    // done is shared by every copy of the slot, so act runs on the first reset
                    // that brings rows and never again; resets with zero rows are skipped.
                    auto done = std::make_shared<bool>(false);
                    QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, [list, act, done] {
                        if (*done || list->model()->rowCount() == 0)
                            return;
                        *done = true;
                        act();
                    });
                },
                Qt::QueuedConnection);
        };
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // realWindows swaps in the program's own message box and pop-up. messagesSeen and popupSeen
    // are then null and must not be used. A non-empty folder replaces the temporary one as the
    // program's folder.
    void start(const QString& commandLine = {}, bool realWindows = false)
    {
        auto messages = std::make_unique<test::FakeMessages>();
        auto services = std::make_unique<test::FakeShellServices>();
        messagesSeen = messages.get();
        services->folder = folder.isEmpty() ? dir.path() : folder;
        services->commandLineText = commandLine;
        shell::AppContext::Ports ports;
        ports.messages = std::move(messages);
        ports.services = std::move(services);
        auto popup = std::make_unique<CountingPopup>();
        popupSeen = popup.get();
        ports.popup = std::move(popup);
        ports.account = std::make_unique<test::FakeAccount>();
        if (realWindows) {
            // The program's own boxes and pop-up.
            ports.messages = std::make_unique<store::StoreMessages>();
            ports.popup = std::make_unique<store::StoreProgressPopup>();
            messagesSeen = nullptr;
            popupSeen = nullptr;
            ui::DialogScript::setRefuseUnscripted(false);
        }
        // app is assigned before beforeStart runs, so hooks such as whenFirstListed and the
        // session test can reach it.
        app = std::make_unique<shell::AppContext>(std::move(ports));
        if (beforeStart)
            beforeStart();
        app->StartApplication();
    }

    shell::Frm1* frm1() const { return app->mainWindow(); }
    // The control must exist, since the lookup's result is used directly.
    bool enabled(const char* control) const { return frm1()->findChild<QWidget*>(QLatin1String(control))->isEnabled(); }

    QTemporaryDir dir;
    std::unique_ptr<shell::AppContext> app;
    test::FakeMessages* messagesSeen = nullptr;
    CountingPopup* popupSeen = nullptr;
    std::function<void()> beforeStart;
    QString folder; // the program's folder when not dir
};

// What a window showed each time its caption changed.
struct PopUpFrame
{
    QString caption;
    QString tag;
    QString text;
};

class PopUpWatcher : public QObject
{
public:
    // Records a frame with the caption, tag and editor text on every caption change of the
    // start-up pop-up, and notes whether it was visible at any of them; returning false lets the
    // event go on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange && watched->objectName() == QLatin1String("Frm0_PopUp")) {
            auto* w = static_cast<QWidget*>(watched);
            const auto* edit = w->findChild<ui::NoteEdit*>(QStringLiteral("P1"));
            frames.push_back({w->windowTitle(), ui::AsForm(w)->tag(), edit ? ui::CanonicalText(edit) : QString()});
            if (w->isVisible())
                shown = true;
        }
        return false;
    }
    std::vector<PopUpFrame> frames;
    bool shown = false;
};

// With no database and no settings the program shows its disconnected face: K2, P4 and mnu1d are
// off, mnu1a is on, and the folder stays empty.
TEST_F(Startup, EmptyFolderShowsTheDisconnectedFaceAndCreatesNothing)
{
    start();
    ASSERT_NE(frm1(), nullptr);
    EXPECT_TRUE(frm1()->isVisible());
    EXPECT_EQ(frm1()->windowTitle(), QStringLiteral("Quorvel"));
    EXPECT_FALSE(app->store().state().isConnected);
    EXPECT_FALSE(enabled("K2"));
    EXPECT_FALSE(enabled("P4"));
    EXPECT_FALSE(frm1()->menuItem(QStringLiteral("mnu1d"))->isEnabled());
    EXPECT_TRUE(frm1()->menuItem(QStringLiteral("mnu1a"))->isEnabled());
    EXPECT_EQ(frm1()->findChild<QLineEdit*>(QStringLiteral("Ver01"))->text(), QStringLiteral("ver.1.0.0"));
    EXPECT_FALSE(app->shell().bSettingsFound);
    EXPECT_TRUE(messagesSeen->messages.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    // The start-up pop-up is gone; only the main window is loaded.
    EXPECT_EQ(ui::LoadedFormCount(), 1);
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm0_PopUp")));
}

TEST_F(Startup, DatabaseBesideTheProgramIsConnected)
{
    // quorvel.qvl in the program's folder is connected without any command line, and the note
    // controls are enabled.
    test::createNoteDb(path(QStringLiteral("quorvel.qvl")),
                       {{QStringLiteral("Работа"), QStringLiteral("План"), QStringLiteral("Текст")}});
    start();
    EXPECT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(app->store().state().connectedDbPath, path(QStringLiteral("quorvel.qvl")));
    EXPECT_TRUE(enabled("K2"));
    EXPECT_TRUE(enabled("P4"));
    EXPECT_TRUE(frm1()->menuItem(QStringLiteral("mnu1d"))->isEnabled());
    EXPECT_TRUE(messagesSeen->messages.empty());
}

TEST_F(Startup, TheDatabaseTitleIsTheCaption)
{
    // The caption comes from the description stored in the database, not from the file name.
    test::createNoteDb(path(QStringLiteral("quorvel.qvl")),
                       {{QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("Хлеб")}},
                       test::NoteDbOptions::withDescription(QStringLiteral("3Ї0Ї0ЇМои заметки")));
    start();
    ASSERT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(frm1()->windowTitle(), QStringLiteral("Мои заметки"));
}

TEST_F(Startup, CommandLineNamesTheDatabase)
{
    // A quoted path on the command line connects that file in place of the default name.
    const QString other = path(QStringLiteral("Мои заметки.qvl"));
    test::createNoteDb(other);
    start(QLatin1Char('"') + other + QLatin1Char('"'));
    EXPECT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(app->store().state().connectedDbPath, other);
}

// A text file at the default name fails to connect with a single message, and its bytes are
// unchanged.
TEST_F(Startup, NotADatabaseIsReportedOnceAndLeftUntouched)
{
    const QString file = path(QStringLiteral("quorvel.qvl"));
    test::createTextFile(file);
    const QByteArray before = test::fileBytes(file);
    start();
    EXPECT_FALSE(app->store().state().isConnected);
    ASSERT_EQ(messagesSeen->messages.size(), 1u);
    EXPECT_EQ(messagesSeen->messages[0].title, QStringLiteral("Ошибка при подключении.."));
    EXPECT_EQ(test::fileBytes(file), before);
    EXPECT_EQ(frm1()->windowTitle(), QStringLiteral("Quorvel"));
}

// Named pipes where the database and the settings file are looked for.
struct PipeCase
{
    const char* name;
    const char16_t* database;    // the pipe the database is looked for in, or nullptr
    const char16_t* settings;    // the pipe the settings are looked for in, or nullptr
    const char16_t* commandLine; // the name given on the command line
};

// Lets gtest print a case by its name.
void PrintTo(const PipeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupPipes : public Startup, public ::testing::WithParamInterface<PipeCase>
{
};

// A pipe would keep the start-up waiting for good: the database pipe is refused at once with the
// store's message, the settings pipe reads as an unreadable file (the defaults), and both are
// left as they are.
TEST_P(StartupPipes, ArePassedOverAtOnceAndLeftAsTheyAre)
{
    const PipeCase& c = GetParam();
    std::vector<QString> pipes;
    for (const char16_t* name : {c.database, c.settings}) {
        if (name) {
            pipes.push_back(path(QString::fromUtf16(name)));
            ASSERT_TRUE(test::makeNamedPipe(pipes.back()));
        }
    }
    std::vector<std::unique_ptr<test::PipeWatch>> watches;
    for (const QString& pipe : pipes)
        watches.push_back(std::make_unique<test::PipeWatch>(pipe));

    // An empty commandLine passes an empty string to start(), so the default names are used.
    start(*c.commandLine ? path(QString::fromUtf16(c.commandLine)) : QString());
    EXPECT_FALSE(app->store().state().isConnected);
    EXPECT_FALSE(app->shell().bSettingsFound);
    if (c.database) {
        ASSERT_EQ(messagesSeen->messages.size(), 1u);
        EXPECT_EQ(messagesSeen->messages[0].title, QStringLiteral("Ошибка при подключении.."));
        EXPECT_EQ(messagesSeen->messages[0].text,
                  QStringLiteral("#14: ") + path(QString::fromUtf16(c.database)) +
                      QStringLiteral(": not a plain file but a named pipe, not opened"));
    } else {
        EXPECT_TRUE(messagesSeen->messages.empty());
    }

    // The defaults write nothing at the exit.
    messagesSeen->messages.clear();
    // Closing runs the exit save; settings left at their defaults write nothing, so no message may
    // appear.
    frm1()->close();
    EXPECT_TRUE(messagesSeen->messages.empty());
    // No pipe may have been waited on, and each must still be a FIFO; lstat checks the entry
    // itself without opening it.
    for (size_t i = 0; i < pipes.size(); ++i) {
        EXPECT_FALSE(watches[i]->waited()) << pipes[i].toStdString();
        struct stat st = {};
        EXPECT_TRUE(::lstat(QFile::encodeName(pipes[i]).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, StartupPipes,
                         ::testing::Values(PipeCase{"ByTheDefaultNames", u"quorvel.qvl", u"quorvel.ini", u""},
                                           PipeCase{"DatabaseFromTheCommandLine", u"канал.qvl", nullptr, u"канал.qvl"},
                                           PipeCase{"SettingsFileFromTheCommandLine", nullptr, u"канал.ini",
                                                    u"канал.ini"}),
                         [](const ::testing::TestParamInfo<PipeCase>& info) { return std::string(info.param.name); });

// A file whose only key turns the settings off still marks the run as found, without connecting or
// raising a message.
TEST_F(Startup, SettingsFileWithAnyValueIsNotAFirstRun)
{
    QFile ini(path(QStringLiteral("quorvel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\r\nSaveAndRestoreTheSettings=False\r\n");
    ini.close();
    start();
    EXPECT_TRUE(app->shell().bSettingsFound);
    EXPECT_FALSE(app->store().state().isConnected);
    EXPECT_TRUE(messagesSeen->messages.empty());
}

// DefaultKey is read in as both the default and the key in force, and the exit leaves the file's
// bytes exactly as written.
TEST_F(Startup, DefaultKeyComesFromTheSettingsAndIsNeverWritten)
{
    QFile ini(path(QStringLiteral("quorvel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\r\nDefaultKey=\xCA\xEB\xFE\xF7\r\n"); // "Ключ" in Windows-1251
    ini.close();
    start();
    EXPECT_EQ(app->keys().sDefaultKey(), QStringLiteral("Ключ"));
    EXPECT_EQ(app->keys().keyInForce(), QStringLiteral("Ключ"));
    frm1()->close();
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[Settings]\r\nDefaultKey=\xCA\xEB\xFE\xF7\r\n"));
}

TEST_F(Startup, ClosingTheMainWindowUnloadsEveryWindowAndEndsTheProgram)
{
    start();
    // The spy is set up before close so it catches finished.
    QSignalSpy finished(app.get(), &shell::AppContext::finished);
    EXPECT_TRUE(frm1()->close());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(ui::LoadedFormCount(), 0);
}

} // namespace

namespace {

// Titles are zero-padded to four digits, e.g. "Заметка 0007", so every title differs.
std::vector<test::FixtureNote> manyNotes(int n)
{
    std::vector<test::FixtureNote> notes;
    for (int i = 0; i < n; ++i)
        notes.push_back({QStringLiteral("Группа"), QStringLiteral("Заметка %1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("Текст")});
    return notes;
}

} // namespace

// 2000 notes with the program's own pop-up, so the fill reports its progress in the caption; the
// watcher is removed once start() returns.
TEST_F(Startup, ThePopUpOfALargeStartUpShowsItsTagTextAndProgress)
{
    test::createNoteDb(path(QStringLiteral("quorvel.qvl")), manyNotes(2000));
    PopUpWatcher watcher;
    qApp->installEventFilter(&watcher);
    start({}, true);
    qApp->removeEventFilter(&watcher);
    ASSERT_TRUE(app->store().state().isConnected);
    // shown proves the pop-up was visible at one caption change at least.
    ASSERT_TRUE(watcher.shown);
    // From the design caption on, each caption start-up and the fill gave it.
    if (!watcher.frames.empty() && watcher.frames.front().caption == QStringLiteral(" Внимание!"))
        watcher.frames.erase(watcher.frames.begin());
    ASSERT_GE(watcher.frames.size(), 3u);
    const QString text = QStringLiteral("Пожалуйста подождите, происходит подключение к БД...\r\n"
                                        "Возможно, это займет некоторое время- все зависит от насыщенности базы "
                                        "информацией.");
    EXPECT_EQ(watcher.frames.front().caption, QStringLiteral("Подключение [подключение к БД..]"));
    int last = -1;
    // After the first frame each caption must carry a three-digit percentage more than 3 above the
    // one before. Since last starts at -1, the first must exceed 2; 010 then 014 passes, 010 then
    // 013 fails.
    for (std::size_t i = 1; i < watcher.frames.size(); ++i) {
        const PopUpFrame& f = watcher.frames[i];
        EXPECT_EQ(f.tag, QStringLiteral("Подключение"));
        EXPECT_EQ(f.text, text);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Подключение \\[поиск: (\\d{3})%\\]$")).match(f.caption);
        ASSERT_TRUE(m.hasMatch()) << f.caption.toStdString();
        const int percent = m.captured(1).toInt();
        // One count from the start: the list is read once.
        EXPECT_GT(percent, last + 3);
        last = percent;
    }
    // Gone before the main window shows.
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm0_PopUp")));
}

// The database is a text file, so start-up raises its error box. The timer, started just before
// StartApplication, finds the box in steps of 10 ms and ends the session; the program must close
// the box, finish once and leave no main window.
TEST_F(Startup, TheSessionEndingUnderAStartUpErrorBoxClosesItAndEndsTheProgram)
{
    const QString file = path(QStringLiteral("quorvel.qvl"));
    test::createTextFile(file);
    QStringList seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // seen.isEmpty() limits endSession to the first box found.
        if (modal && modal->isVisible() && seen.isEmpty()) {
            seen << modal->windowTitle();
            app->endSession();
        }
    });
    std::unique_ptr<QSignalSpy> finished;
    beforeStart = [&] {
        finished = std::make_unique<QSignalSpy>(app.get(), &shell::AppContext::finished);
        poll.start();
    };
    start({}, true);
    poll.stop();
    EXPECT_EQ(seen, QStringList{QStringLiteral("Ошибка при подключении..")});
    EXPECT_EQ(ui::ModalDepth(), 0);
    // Start-up went on to its end and closed the program instead of showing the main window.
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->count(), 1);
    // Deleted windows wait on DeferredDelete, so those events are sent before checking that no
    // main window is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frm1(), nullptr);
}

namespace {

// A change the list does not show: the note texts.
const QString kTextChange = QStringLiteral("UPDATE Data1 SET TextFunction=TextFunction || ' '");

// The (RECYCLER) note is in the file but is not among the titles kListed expects.
const std::vector<test::FixtureNote> kStartNotes = {
    {QStringLiteral("Работа"), QStringLiteral("План"), QStringLiteral("цели")},
    {QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("хлеб")},
    {QStringLiteral("Дом"), QStringLiteral("(RECYCLER)Старое"), QStringLiteral("")},
    {QStringLiteral("Учёба"), QStringLiteral("Курс"), QStringLiteral("лекции")},
};

// fills is the expected count of list fills: 1 when nothing changes, 2 when the file changed after
// the first fill.
struct BetweenFills
{
    const char* name;
    QString sql; // what another program runs on the file once the connect has listed it
    int fills;
    QStringList list;
};

void PrintTo(const BetweenFills& c, std::ostream* os)
{
    *os << c.name;
}

class StartupFills : public Startup, public ::testing::WithParamInterface<BetweenFills>
{
};

// The connect's fill stands unless the file changed since; then start-up reads the list again.
TEST_P(StartupFills, TheListIsReadAgainOnlyWhenTheFileChanged)
{
    const BetweenFills& c = GetParam();
    const QString file = path(QStringLiteral("quorvel.qvl"));
    test::createNoteDb(file, kStartNotes);
    // With no sql the file is left alone during start-up.
    if (!c.sql.isEmpty())
        whenFirstListed([file, sql = c.sql] { test::execSql(file, sql); });
    start();
    ASSERT_TRUE(app->store().state().isConnected);
    EXPECT_TRUE(messagesSeen->messages.empty());
    EXPECT_EQ(popupSeen->fills, c.fills);
    auto* list = frm1()->findChild<QAbstractItemView*>(QStringLiteral("L1"));
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, 0).data().toString();
    EXPECT_EQ(shown, c.list);
}

// The titles the list shows from kStartNotes; in the insert case the added note comes first.
const QStringList kListed{QStringLiteral("Покупки"), QStringLiteral("План"), QStringLiteral("Курс")};

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFills,
    ::testing::Values(BetweenFills{"Unchanged", {}, 1, kListed},
                      BetweenFills{"TextChangedByAnotherProgram", kTextChange, 2, kListed},
                      BetweenFills{"NoteAddedByAnotherProgram",
                                   QStringLiteral("INSERT INTO Data1(ProgramLanguage,TitleFunction,TextFunction) "
                                                  "VALUES('Дом','Добавлена','')"),
                                   2,
                                   {QStringLiteral("Добавлена"), QStringLiteral("Покупки"), QStringLiteral("План"),
                                    QStringLiteral("Курс")}}),
    [](const ::testing::TestParamInfo<BetweenFills>& info) { return std::string(info.param.name); });

// What a list fill leaves in the window and the shared state.
struct FilledState
{
    QStringList groupItems;
    QString groupText;
    int groupSelectionStart = 0;
    QString groupSelection;
    bool groupEnabled = false;
    QString caption;
    QString statusLine;
    std::optional<shell::EditorNote> loadedNote;
    QString title;
    QString text;
    bool editorsEnabled = false;
    std::array<float, 3> randomPicks{};
    QStringList list;
    int selectedRow = -1;
    std::vector<qint64> resultIds;
    QStringList groupTable;

    // The defaulted comparison covers every field, so one check compares the whole snapshot.
    bool operator==(const FilledState&) const = default;
};

FilledState filledState(shell::AppContext& app)
{
    shell::Frm1* w = app.mainWindow();
    FilledState s;
    auto* group = w->findChild<QComboBox*>(QStringLiteral("P1"));
    for (int i = 0; i < group->count(); ++i)
        s.groupItems << group->itemText(i);
    s.groupText = group->currentText();
    // -1 marks a group box with no line edit.
    s.groupSelectionStart = group->lineEdit() ? group->lineEdit()->selectionStart() : -1;
    s.groupSelection = group->lineEdit() ? group->lineEdit()->selectedText() : QString();
    s.groupEnabled = group->isEnabled();
    s.caption = w->windowTitle();
    s.statusLine = w->findChild<QLineEdit*>(QStringLiteral("Ver01"))->text();
    s.loadedNote = app.shell().loadedNote;
    s.title = w->findChild<QLineEdit*>(QStringLiteral("P3"))->text();
    s.text = ui::CanonicalText(w->findChild<ui::NoteEdit*>(QStringLiteral("P4")));
    s.editorsEnabled = w->findChild<QWidget*>(QStringLiteral("P4"))->isEnabled();
    s.randomPicks = app.shell().lRecentRandomPicks;
    auto* list = w->findChild<QAbstractItemView*>(QStringLiteral("L1"));
    for (int row = 0; row < list->model()->rowCount(); ++row)
        s.list << list->model()->index(row, 0).data().toString();
    // -1 unless the current row is also selected.
    s.selectedRow = list->currentIndex().isValid() && list->selectionModel()->isSelected(list->currentIndex())
                        ? list->currentIndex().row()
                        : -1;
    for (const store::NoteRow& row : app.store().state().resultTable.rows)
        s.resultIds.push_back(row.id);
    s.groupTable = app.store().state().groupTable.groups;
    return s;
}

} // namespace

// Reading the list once leaves the program as reading it twice did: the same start-up on two copies
// of one file, one of them changed between the fills where the list does not show it.
TEST_F(Startup, OneFillEndsInTheStateOfTwo)
{
    // The second run uses the copy as the program's folder and changes its note texts between the
    // fills, which forces a second fill; the snapshots of both runs must then be equal.
    const QString file = path(QStringLiteral("quorvel.qvl"));
    test::createNoteDb(file, kStartNotes, test::NoteDbOptions::withDescription(QStringLiteral("4Ї1Ї0ЇМои заметки")));
    QTemporaryDir twice;
    ASSERT_TRUE(QFile::copy(file, twice.filePath(QStringLiteral("quorvel.qvl"))));

    start();
    ASSERT_TRUE(app->store().state().isConnected);
    // The untouched file is listed once.
    EXPECT_EQ(popupSeen->fills, 1);
    const FilledState once = filledState(*app);
    stop();

    folder = twice.path();
    const QString other = twice.filePath(QStringLiteral("quorvel.qvl"));
    whenFirstListed([other] { test::execSql(other, kTextChange); });
    start();
    ASSERT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(popupSeen->fills, 2);
    const FilledState two = filledState(*app);

    EXPECT_EQ(once.caption, QStringLiteral("Мои заметки"));
    EXPECT_EQ(once.list, kListed);
    EXPECT_EQ(once.loadedNote, std::nullopt);
    EXPECT_TRUE(once == two);
    // Field checks repeated after the whole-struct check show which of these differs when it
    // fails.
    EXPECT_EQ(once.groupItems, two.groupItems);
    EXPECT_EQ(once.statusLine, two.statusLine);
    EXPECT_EQ(once.loadedNote, two.loadedNote);
}

// A first fill that fails gives its box, and start-up still reads the list once more (its own box).
TEST_F(Startup, AFailedFirstFillIsReportedAndTheListReadAgain)
{
    // A database without the TextFunction column fails both fills, each with the same box.
    test::createNoteDb(path(QStringLiteral("quorvel.qvl")), kStartNotes,
                       test::NoteDbOptions::without(QStringLiteral("TextFunction")));
    start();
    ASSERT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(popupSeen->fills, 2);
    ASSERT_EQ(messagesSeen->messages.size(), 2u);
    for (const test::RecordedMessage& m : messagesSeen->messages) {
        EXPECT_EQ(m.text, QStringLiteral("Структура таблицы нарушена"));
        EXPECT_EQ(m.title, QStringLiteral("Ошибка поиска.."));
    }
}
