/*
 * Runs the whole program through the test::SettingsApp fixture, whose start() and stop() begin and
 * end a run over a settings file in a temporary folder. The tests check what reaches the windows,
 * the store and the file. Several tests repeat runs on one file to show that what an exit writes,
 * the next start reads back, and that repeating the cycle does not grow or change the file.
 */
#include "test_settings_app.h"

#include "platform/sys/profile.h"
#include "store/notestore.h"
#include "support/notedb_fixture.h"
#include "support/wait.h"
#include "tools/processingstate.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qvl;
namespace row = shell::row;

namespace {

// An empty subclass that gives these tests a suite name of their own over SettingsApp.
class SettingsStartup : public test::SettingsApp
{
};

} // namespace

TEST_F(SettingsStartup, FirstRunOffersTheOpenCreateWindowAndTheNextStartOpensTheNewDatabase)
{
    start();
    // The open/create window is not loaded at once by start(); the test waits up to 2000 ms for
    // it.
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm1b")));
    QVL_WAIT_UNTIL(ui::IsFormLoaded(QStringLiteral("Frm1b")), 2000);
    QWidget* frm1b = ui::FindForm(QStringLiteral("Frm1b"));
    ASSERT_TRUE(frm1b);
    EXPECT_EQ(frm1b->windowTitle(), QStringLiteral("Форма открытия/ создания новой БД"));
    auto* p2a = frm1b->findChild<QLineEdit*>(QStringLiteral("P2a"));
    EXPECT_EQ(p2a->text(), path(QStringLiteral("quorvel.qvl"))); // the default database, not there yet

    const QString file = path(QStringLiteral("Мои заметки.qvl"));
    p2a->setText(file);
    frm1b->findChild<QLineEdit*>(QStringLiteral("P2b"))->setText(QStringLiteral("Мои заметки"));
    // With F2 ticked, K2 creates and connects the database. The file then holds it as the default
    // with the master switch on, written at once rather than at exit.
    frm1b->findChild<QCheckBox*>(QStringLiteral("F2"))->setChecked(true);
    QTest::mouseClick(frm1b->findChild<QPushButton*>(QStringLiteral("K2")), Qt::LeftButton);

    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm1b")));
    EXPECT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(app->store().state().connectedDbPath, file);
    EXPECT_EQ(frm1()->windowTitle(), QStringLiteral("Мои заметки"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, QStringLiteral("База данных успешно создана."));
    EXPECT_EQ(iniText(), QStringLiteral("[Settings]\r\nAutoConnectToSelectDB=True\r\n"
                                        "AutoConnectToSelectDBValue=Мои заметки.qvl\r\n"
                                        "SaveAndRestoreTheSettings=True\r\n"));
    stop();

    // The second start finds the settings, connects the saved database, and shows neither the
    // open/create window nor a message.
    start();
    EXPECT_TRUE(app->shell().bSettingsFound);
    EXPECT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(app->store().state().connectedDbPath, file);
    QTest::qWait(700);
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm1b")));
    EXPECT_TRUE(messages().empty());
}

TEST_F(SettingsStartup, WindowBoundsSurviveStartsAndExitsWithoutGrowing)
{
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"
                          "RestoreTheWindowSizeHeight=6000\r\nRestoreTheWindowSizeWidth=9000\r\n"
                          "RestoreTheWindowLocation=True\r\nRestoreTheWindowLocationLeft=1500\r\n"
                          "RestoreTheWindowLocationTop=750\r\n"
                          "RestoreUserGroupName=True\r\nRestoreUserGroupNameValue=Темы\r\n"
                          "SaveAndRestoreRemappingButton=True\r\n"
                          "SaveAndRestoreRemappingButtonValue=mnu2fa_Click\r\n"));
    const QByteArray first = iniBytes();
    // Three cycles show that the bounds, group label and command button come back as stored, and
    // that each exit writes the same bytes, so nothing piles up.
    for (int cycle = 0; cycle < 3; ++cycle) {
        start();
        const ui::TwipRect r = ui::OuterRectTwips(frm1());
        EXPECT_EQ(r, (ui::TwipRect{1500, 750, 9000, 6000})) << cycle;
        EXPECT_EQ(frm1()->findChild<QLabel*>(QStringLiteral("P1c"))->text(), QStringLiteral("Темы:"));
        EXPECT_TRUE(frm1()->findChild<QPushButton*>(QStringLiteral("K3"))->isVisible());
        stop();
        // Extended mode is always written once the master switch is on.
        EXPECT_EQ(iniBytes(), first + "SaveAndRestoreEnhancedFeatures=False\r\n") << cycle;
    }
}

TEST_F(SettingsStartup, SettingsFileNamedOnTheCommandLineIsUsed)
{
    const QString other = path(QStringLiteral("другие.ini"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sys::toCp1251(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\n"
                                             "RestoreUserGroupName=True\r\nRestoreUserGroupNameValue=Чужие\r\n")));
    }
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=False\r\n"));
    // The command line is the fake services' text.
    start([&](shell::AppContext& a) {
        static_cast<test::FakeShellServices&>(a.store().services()).commandLineText =
            QLatin1Char('"') + other + QLatin1Char('"');
    });
    EXPECT_EQ(app->shell().sIniFilePath, other);
    EXPECT_EQ(frm1()->findChild<QLabel*>(QStringLiteral("P1c"))->text(), QStringLiteral("Чужие:"));
    EXPECT_FALSE(app->store().state().isConnected);
}

TEST_F(SettingsStartup, ProcessingListWithLineBreaksSurvivesTenRuns)
{
    // The list as the text-processing window would hand it over: 5,000 characters and more, with
    // line breaks and the separator letters inside the parameters.
    tools::ProcessingState state;
    state.header.mode = QStringLiteral("3");
    state.header.focusNote = QStringLiteral("1");
    state.header.closeAfter = QStringLiteral("0");
    // 60 items with CRLFs, tabs and the separator letters in their parameters push the serialised
    // text past 5000 characters.
    for (int i = 0; state.items.size() < 60; ++i) {
        tools::ProcessingItem item;
        item.text = QStringLiteral("Заменить текст №%1 (Ї, ї, і)").arg(i);
        item.checked = i % 2 == 0;
        item.params = {QStringLiteral("строка\r\nвторая"), QStringLiteral("«%1»\tконец").arg(i), QString(50, u'ж')};
        state.items.push_back(item);
    }
    const QString serialized = tools::SerializeProcessingState(state);
    ASSERT_GT(serialized.size(), 5000);

    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreEnhancedFeatures=True\r\n"
                          "FunctionChangesUserText=") +
           serialized + QStringLiteral("\r\n"));
    const QByteArray first = iniBytes();
    for (int cycle = 0; cycle < 10; ++cycle) {
        start();
        // The parsed state must equal the one built above, and each exit must leave the file's
        // bytes as they were.
        ASSERT_EQ(app->tools().vProcessingState, std::optional(state)) << cycle;
        stop();
        EXPECT_EQ(iniBytes(), first) << cycle;
    }
}

TEST_F(SettingsStartup, FontsTextIsWrittenByTheMainWindowAndComesBackUnchanged)
{
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\n"));
    start();
    // The switch is turned on with no fonts text stored, so the exit writes the main window's
    // text; 126 fields separated by ";" are expected.
    app->settings().value[row::Fonts] = shell::kTrue; // switched on during the run, none stored
    stop();
    int n = 0;
    const QString written =
        shell::ReadIniValue(iniPath(), shell::kSettingsSection, QStringLiteral("SaveAndRestoreFontSettings"), n);
    EXPECT_EQ(written.split(QLatin1Char(';')).size(), 126);

    // With the switch stored as True, a start and exit must write back exactly the text that was
    // read.
    sys::WriteProfileString(iniPath(), shell::kSettingsSection, QStringLiteral("SaveAndRestoreFont"), shell::kTrue);
    const QByteArray before = iniBytes();
    start();
    stop();
    EXPECT_EQ(iniBytes(), before);
}
