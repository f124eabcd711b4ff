#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "store/windows/storeui.h"
#include "support/fake_host.h"
#include "support/notedb_fixture.h"
#include "ui/form.h"
#include "ui/formregistry.h"
#include "ui/modal.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"

#include <QAction>
#include <QApplication>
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

using namespace qvl;

namespace {

// One start of the program in a folder of its own, with the store's messages recorded.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        ui::ClearFormRegistry();
    }

    void TearDown() override
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    void start(const QString& commandLine = {}, bool realWindows = false)
    {
        auto messages = std::make_unique<test::FakeMessages>();
        auto services = std::make_unique<test::FakeShellServices>();
        messagesSeen = messages.get();
        services->folder = dir.path();
        services->commandLineText = commandLine;
        shell::AppContext::Ports ports;
        ports.messages = std::move(messages);
        ports.services = std::move(services);
        ports.popup = std::make_unique<test::FakeProgressPopup>();
        ports.account = std::make_unique<test::FakeAccount>();
        if (realWindows) {
            // The program's own boxes and pop-up.
            ports.messages = std::make_unique<store::StoreMessages>();
            ports.popup = std::make_unique<store::StoreProgressPopup>();
            messagesSeen = nullptr;
            ui::DialogScript::setRefuseUnscripted(false);
        }
        app = std::make_unique<shell::AppContext>(std::move(ports));
        if (beforeStart)
            beforeStart();
        app->StartApplication();
    }

    shell::Frm1* frm1() const { return app->mainWindow(); }
    bool enabled(const char* control) const { return frm1()->findChild<QWidget*>(QLatin1String(control))->isEnabled(); }

    QTemporaryDir dir;
    std::unique_ptr<shell::AppContext> app;
    test::FakeMessages* messagesSeen = nullptr;
    std::function<void()> beforeStart;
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
    test::createNoteDb(path(QStringLiteral("quorvel.qvl")),
                       {{QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("Хлеб")}},
                       test::NoteDbOptions::withDescription(QStringLiteral("3Ї0Ї0ЇМои заметки")));
    start();
    ASSERT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(frm1()->windowTitle(), QStringLiteral("Мои заметки"));
}

TEST_F(Startup, CommandLineNamesTheDatabase)
{
    const QString other = path(QStringLiteral("Мои заметки.qvl"));
    test::createNoteDb(other);
    start(QLatin1Char('"') + other + QLatin1Char('"'));
    EXPECT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(app->store().state().connectedDbPath, other);
}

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
    QSignalSpy finished(app.get(), &shell::AppContext::finished);
    EXPECT_TRUE(frm1()->close());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(ui::LoadedFormCount(), 0);
}

} // namespace

namespace {

std::vector<test::FixtureNote> manyNotes(int n)
{
    std::vector<test::FixtureNote> notes;
    for (int i = 0; i < n; ++i)
        notes.push_back({QStringLiteral("Группа"), QStringLiteral("Заметка %1").arg(i, 4, 10, QLatin1Char('0')),
                         QStringLiteral("Текст")});
    return notes;
}

} // namespace

TEST_F(Startup, ThePopUpOfALargeStartUpShowsItsTagTextAndProgress)
{
    test::createNoteDb(path(QStringLiteral("quorvel.qvl")), manyNotes(2000));
    PopUpWatcher watcher;
    qApp->installEventFilter(&watcher);
    start({}, true);
    qApp->removeEventFilter(&watcher);
    ASSERT_TRUE(app->store().state().isConnected);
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
    for (std::size_t i = 1; i < watcher.frames.size(); ++i) {
        const PopUpFrame& f = watcher.frames[i];
        EXPECT_EQ(f.tag, QStringLiteral("Подключение"));
        EXPECT_EQ(f.text, text);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Подключение \\[поиск: (\\d{3})%\\]$")).match(f.caption);
        ASSERT_TRUE(m.hasMatch()) << f.caption.toStdString();
        const int percent = m.captured(1).toInt();
        // Start-up fills the list twice; each fill counts from its start.
        if (percent < last)
            last = -1;
        EXPECT_GT(percent, last + 3);
        last = percent;
    }
    // Gone before the main window shows.
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm0_PopUp")));
}

TEST_F(Startup, TheSessionEndingUnderAStartUpErrorBoxClosesItAndEndsTheProgram)
{
    const QString file = path(QStringLiteral("quorvel.qvl"));
    test::createTextFile(file);
    QStringList seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frm1(), nullptr);
}
