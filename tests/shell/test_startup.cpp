#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "support/fake_host.h"
#include "support/notedb_fixture.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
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

    void start(const QString& commandLine = {})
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
        app = std::make_unique<shell::AppContext>(std::move(ports));
        app->StartApplication();
    }

    shell::Frm1* frm1() const { return app->mainWindow(); }
    bool enabled(const char* control) const { return frm1()->findChild<QWidget*>(QLatin1String(control))->isEnabled(); }

    QTemporaryDir dir;
    std::unique_ptr<shell::AppContext> app;
    test::FakeMessages* messagesSeen = nullptr;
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
