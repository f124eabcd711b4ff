/*
 * Tests the settings window opened by Frm9::showSettingsWindow on the SettingsApp fixture, which
 * writes an ini file before start(). Helpers reach the window's tick boxes by their numbered
 * names, tick them with a real mouse click so the window's handlers run, and read effects on the
 * main window: the group label, the K3 button, the mnu6e item and the checked actions. stored()
 * reads values straight from the ini file at sIniFilePath. Tests check that closing without
 * applying changes nothing, that K2 restores defaults and K1 applies them, what each switch does
 * at once, and when the font hint, the font question and the restart message appear.
 */
#include "test_settings_app.h"

#include "platform/sys/profile.h"
#include "shell/settingswindow.h"
#include "shell/windows/Frm9.h"
#include "store/notestore.h"
#include "support/notedb_fixture.h"
#include "ui/core/textutil.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qvl;
using shell::kFalse;
using shell::kTrue;
namespace row = shell::row;

namespace {

// An ini with the master switch, the group-name, button, font and extended switches all True and a
// value for each; the window size, location and database rows are absent.
const QString kAllOn = QStringLiteral("[Settings]\r\n"
                                      "SaveAndRestoreTheSettings=True\r\n"
                                      "RestoreUserGroupName=True\r\n"
                                      "RestoreUserGroupNameValue=Проекты\r\n"
                                      "SaveAndRestoreRemappingButton=True\r\n"
                                      "SaveAndRestoreRemappingButtonValue=mnu2c_Click\r\n"
                                      "SaveAndRestoreFont=True\r\n"
                                      "SaveAndRestoreFontSettings=MS Sans Serif;8,25\r\n"
                                      "SaveAndRestoreEnhancedFeatures=True\r\n");

class SettingsWindow : public test::SettingsApp
{
protected:
    void openWindow()
    {
        window = shell::Frm9::showSettingsWindow(*app);
        ASSERT_TRUE(window);
        // Waits until the window is exposed so the mouse clicks reach its boxes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    template <class T> T* child(const char* name) const
    {
        // A missing window or child gives null and a non-fatal failure naming the child.
        T* w = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Builds the name from the number, so box(7) finds "F7".
    QCheckBox* box(int i) const { return child<QCheckBox>(QStringLiteral("F%1").arg(i).toLatin1().constData()); }
    void click(const char* button) const { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // Ticks or unticks a box the way the user does.
    void setBox(int i, bool ticked) const
    {
        // Clicks only when the state differs, since a click always flips the box; the point at x 6
        // and half height lands on the box's indicator.
        if (box(i)->isChecked() != ticked)
            QTest::mouseClick(box(i), Qt::LeftButton, {}, QPoint(6, box(i)->height() / 2));
        ASSERT_EQ(box(i)->isChecked(), ticked);
    }

    QString label() const { return frm1()->findChild<QLabel*>(QStringLiteral("P1c"))->text(); }
    bool myCommandButtonShown() const { return !frm1()->findChild<QPushButton*>(QStringLiteral("K3"))->isHidden(); }
    // The visibility of mnu6e is taken as the sign that the extended menus are shown.
    bool extendedMenus() const { return frm1()->menuItem(QStringLiteral("mnu6e"))->isVisible(); }
    // Collects the object names of every checked action under the main window; an empty list means
    // none is checked.
    QStringList checkedItems() const
    {
        QStringList names;
        for (QAction* a : frm1()->findChildren<QAction*>())
            if (a->isChecked())
                names << a->objectName();
        return names;
    }
    QString stored(const QString& key) const
    {
        // Reads the key from the settings section of the file on disk, not from the in-memory
        // table.
        int n = 0;
        return shell::ReadIniValue(app->shell().sIniFilePath, shell::kSettingsSection, key, n);
    }

    QPointer<shell::Frm9> window;
};

} // namespace

TEST_F(SettingsWindow, ShowsTheTableAndClosingWithoutApplyingChangesNothing)
{
    putIni(kAllOn + QStringLiteral("RestoreTheWindowSize=1\r\n"));
    start();
    const QByteArray before = iniBytes();
    // The file bytes and the settings table are taken before opening, so the checks after closing
    // compare against them exactly.
    const auto table = app->settings().value;
    openWindow();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Настройки программы"));
    EXPECT_EQ(window->size(), QSize(402, 286));
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_FALSE(box(1)->isChecked()); // only "True" shows ticked
    EXPECT_TRUE(box(3)->isChecked());
    EXPECT_FALSE(box(4)->isChecked());
    EXPECT_TRUE(box(5)->isChecked());
    EXPECT_TRUE(box(7)->isChecked());
    EXPECT_TRUE(box(8)->isChecked());
    EXPECT_EQ(child<QLineEdit>("F3p")->text(), QStringLiteral("Проекты"));
    EXPECT_EQ(child<QLineEdit>("F4p")->text(), QStringLiteral("quorvel.qvl"));
    EXPECT_TRUE(child<QLineEdit>("F4p")->alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(box(5)->text(), QStringLiteral("Сохранять/ восстанавливать действие кнопки \"Моя команда\""));
    EXPECT_EQ(child<QPushButton>("K1")->text(), QStringLiteral("ПРИМЕНИТЬ"));
    EXPECT_TRUE(child<QPushButton>("K1")->font().bold());
    EXPECT_EQ(child<QPushButton>("F4k")->text(), QStringLiteral("SelectDB"));

    // One instance only.
    EXPECT_EQ(shell::Frm9::showSettingsWindow(*app), window.data());

    setBox(8, false);
    child<QLineEdit>("F3p")->setText(QStringLiteral("Другое"));
    // Closing after editing a box and a field must leave the file, the table and the messages as
    // they were.
    window->close();
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm9")));
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(app->settings().value, table);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SettingsWindow, RestoreDefaultsThenApplyWritesEveryRowAndUndoesTheEffects)
{
    putIni(kAllOn);
    start();
    ASSERT_EQ(label(), QStringLiteral("Проекты:"));
    ASSERT_TRUE(myCommandButtonShown());
    ASSERT_TRUE(extendedMenus());
    openWindow();

    // K2 unticks boxes 1 to 8, keeps F0 ticked, refills both fields with their defaults and moves
    // the focus to K1.
    click("K2");
    for (int i = 1; i <= 8; ++i)
        EXPECT_FALSE(box(i)->isChecked()) << i;
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_EQ(child<QLineEdit>("F3p")->text(), QStringLiteral("Группа"));
    EXPECT_EQ(child<QLineEdit>("F4p")->text(), QStringLiteral("quorvel.qvl"));
    EXPECT_TRUE(child<QPushButton>("K1")->hasFocus());
    // Unticking F7 while fonts are stored and row 7 is on needs no hint.
    EXPECT_TRUE(messages().empty());

    // The answer is queued before K1 because the font question is asked while applying.
    messagesSeen->answers = {store::MsgResult::No}; // do not keep the stored fonts
    click("K1");
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm9")));

    // Every row from 1 to 8 is False in the table, and the command value is empty.
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(app->settingValue(r), kFalse) << r;
    EXPECT_EQ(app->settingValue(row::MyCommandValue), QString());
    // Applying writes every row in this order, including rows absent from the ini before.
    EXPECT_EQ(iniText(), QStringLiteral("[Settings]\r\n"
                                        "SaveAndRestoreTheSettings=True\r\n"
                                        "RestoreUserGroupName=False\r\n"
                                        "RestoreUserGroupNameValue=Группа\r\n"
                                        "SaveAndRestoreRemappingButton=False\r\n"
                                        "SaveAndRestoreRemappingButtonValue=\r\n"
                                        "SaveAndRestoreFont=False\r\n"
                                        "SaveAndRestoreFontSettings=\r\n"
                                        "SaveAndRestoreEnhancedFeatures=False\r\n"
                                        "RestoreTheWindowSize=False\r\n"
                                        "RestoreTheWindowLocation=False\r\n"
                                        "AutoConnectToSelectDB=False\r\n"
                                        "AutoConnectToSelectDBValue=quorvel.qvl\r\n"
                                        "SaveAndRestoreCurrentInputLanguage=False\r\n"));
    EXPECT_EQ(label(), QStringLiteral("Группа:"));
    EXPECT_FALSE(myCommandButtonShown());
    EXPECT_FALSE(extendedMenus());
    EXPECT_EQ(checkedItems(), QStringList());
    // The font question (No erased the stored fonts above), then nothing on unload: row 7 is off.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, shell::kFontsQuestion);
    EXPECT_EQ(messages()[0].title, shell::kFontsCaption);
    EXPECT_EQ(messages()[0].icon, store::MsgIcon::Question);
    EXPECT_EQ(messages()[0].buttons, store::MsgButtons::YesNo);
}

TEST_F(SettingsWindow, RestoreDefaultsNamesTheDatabaseAfterTheProgramFile)
{
    // Only "Quorvel.qvl" lies beside a program named "notes": the box still gets "notes.qvl".
    start([this](shell::AppContext&) {
        // The lambda sets the fake services before the program starts, so the default database
        // name is built from this base name.
        fakeServices->baseName = QStringLiteral("notes");
        fakeServices->productFileExists = true;
    });
    openWindow();
    click("K2");
    EXPECT_EQ(child<QLineEdit>("F4p")->text(), QStringLiteral("notes.qvl"));
}

TEST_F(SettingsWindow, FontQuestionYesKeepsTheStoredFontsAndFirstRunAsksNothing)
{
    putIni(kAllOn);
    start();
    openWindow();
    // Unticking F7 while the file holds stored fonts makes applying ask the font question.
    setBox(7, false);
    messagesSeen->answers = {store::MsgResult::Yes}; // keep them
    click("K1");
    // Yes keeps the stored font text while the switch row itself is written False.
    EXPECT_EQ(stored(QStringLiteral("SaveAndRestoreFontSettings")), QStringLiteral("MS Sans Serif;8,25"));
    EXPECT_EQ(stored(QStringLiteral("SaveAndRestoreFont")), kFalse);
    stop();

    // A first run (nothing found at start) asks nothing; a text stored meanwhile stays.
    QFile::remove(iniPath());
    // Removing the ini before start() leaves bSettingsFound false; the text and the row set
    // afterwards show that applying then asks nothing and leaves the stored text alone.
    start();
    ASSERT_FALSE(app->shell().bSettingsFound);
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreFontSettings=x\r\n"));
    app->settings().value[row::Fonts] = kTrue;
    openWindow();
    setBox(7, false);
    click("K1");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(stored(QStringLiteral("SaveAndRestoreFontSettings")), QStringLiteral("x"));
}

TEST_F(SettingsWindow, FontHintOncePerOpeningAndTheRestartMessageAfterApplying)
{
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreFontSettings=stored\r\n"));
    start();
    openWindow();
    // Ticking on, off and on again shows the hint only once per opening.
    setBox(7, true);
    setBox(7, false);
    setBox(7, true);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Тонкости.."));
    click("K1");
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].text,
              QStringLiteral("Для применения установок шрифтов и фона необходим перезапуск приложения."));
    EXPECT_EQ(messages()[1].title, QStringLiteral("Информационное сообщение"));
    EXPECT_EQ(messages()[1].icon, store::MsgIcon::Information);

    // A new opening may show the hint again (now that no fonts are stored); closing without
    // applying leaves row 7 as it is.
    ASSERT_TRUE(sys::WriteProfileString(iniPath(), shell::kSettingsSection,
                                        QStringLiteral("SaveAndRestoreFontSettings"), QString()));
    // The stored font text was erased above, so a new opening can show the hint again.
    openWindow();
    setBox(7, false);
    EXPECT_EQ(messages().size(), 3u);
    window->close();
    EXPECT_EQ(messages().size(), 4u); // row 7 still "True" and the hint was shown
}

TEST_F(SettingsWindow, FontHintFollowsTheStoredTextAndTheSwitch)
{
    struct Case
    {
        bool ticked;
        const char* row7;
        bool stored;
        bool hint;
    };
    const Case cases[] = {
        {true, "True", true, false},   {false, "True", true, false},  {true, "True", false, true},
        {false, "True", false, true},  {true, "False", true, true},   {false, "False", true, true},
        {true, "False", false, false}, {false, "False", false, true}, {true, "1", true, true},
    };
    // Only the first three arguments true, false, true let the table apply; each check below
    // changes one of them and must give false. A row 7 value of "1" counts like "False": ticked
    // with stored fonts, both give true.
    for (const Case& c : cases) {
        EXPECT_EQ(shell::ShouldShowFontHint(true, false, true, c.ticked, QLatin1String(c.row7), c.stored), c.hint)
            << c.ticked << c.row7 << c.stored;
        EXPECT_FALSE(shell::ShouldShowFontHint(false, false, true, c.ticked, QLatin1String(c.row7), c.stored));
        EXPECT_FALSE(shell::ShouldShowFontHint(true, true, true, c.ticked, QLatin1String(c.row7), c.stored));
        EXPECT_FALSE(shell::ShouldShowFontHint(true, false, false, c.ticked, QLatin1String(c.row7), c.stored));
    }
}

TEST_F(SettingsWindow, GroupLabelDatabaseAndCommandApplyAtOnce)
{
    putIni(kAllOn);
    start();
    openWindow();
    // Group label switch without the master switch: the default label, the row still stored.
    setBox(0, false);
    // With F0 unticked, the label falls back to the default while the group-name row stays True in
    // the table and the file.
    child<QLineEdit>("F3p")->setText(QStringLiteral("Темы"));
    setBox(4, true);
    child<QLineEdit>("F4p")->setText(QStringLiteral("x.qvl"));
    setBox(5, false);
    click("K1");
    EXPECT_EQ(label(), QStringLiteral("Группа:"));
    EXPECT_EQ(app->settingValue(row::GroupName), kTrue);
    EXPECT_EQ(stored(QStringLiteral("RestoreUserGroupName")), kTrue);
    EXPECT_EQ(stored(QStringLiteral("RestoreUserGroupNameValue")), QStringLiteral("Темы"));
    // The database path applies at once as the path to open and is stored as well.
    EXPECT_EQ(app->store().state().dbPathToOpen, QStringLiteral("x.qvl"));
    EXPECT_EQ(stored(QStringLiteral("AutoConnectToSelectDBValue")), QStringLiteral("x.qvl"));
    EXPECT_FALSE(myCommandButtonShown());
    // Unticking F5 hides the button and empties its stored command, so no action stays checked.
    EXPECT_EQ(app->settingValue(row::MyCommandValue), QString());
    EXPECT_EQ(stored(QStringLiteral("SaveAndRestoreRemappingButtonValue")), QString());
    EXPECT_EQ(checkedItems(), QStringList());
    EXPECT_TRUE(extendedMenus()); // F8 stayed ticked

    // Ticking F0 and F5 again brings back the stored label and the button.
    openWindow();
    setBox(0, true);
    setBox(5, true);
    click("K1");
    EXPECT_EQ(label(), QStringLiteral("Темы:"));
    EXPECT_TRUE(myCommandButtonShown());
}

TEST_F(SettingsWindow, FontMenusFollowTheConnectionAndBothSwitches)
{
    // The database is created where the default settings look for it, so start() connects.
    test::createNoteDb(path(QStringLiteral("quorvel.qvl")));
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\n"));
    start();
    ASSERT_TRUE(app->store().state().isConnected);
    openWindow();
    setBox(7, true);
    // Clears the hint caused by ticking F7, leaving only what applying shows.
    messagesSeen->messages.clear();
    click("K1");
    EXPECT_TRUE(frm1()->menuItem(QStringLiteral("mnu3c"))->isEnabled());
    EXPECT_TRUE(frm1()->menuItem(QStringLiteral("mnu3d"))->isEnabled());
    openWindow();
    // Unticking the master switch disables both font items, even though F7 stays ticked.
    setBox(0, false);
    click("K1");
    EXPECT_FALSE(frm1()->menuItem(QStringLiteral("mnu3c"))->isEnabled());
    EXPECT_FALSE(frm1()->menuItem(QStringLiteral("mnu3d"))->isEnabled());
}

TEST_F(SettingsWindow, SelectDbTakesTheChosenFileRelativeToTheProgramFolder)
{
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=False\r\n"));
    start();
    openWindow();
    auto* f4p = child<QLineEdit>("F4p");
    f4p->setText(QStringLiteral("старая.qvl"));
    // nullopt acts as Cancel and keeps the typed text; the dialog still opens once with its title
    // and the program folder as its directory.
    ui::FileDialogScript::answer(std::nullopt);
    click("F4k");
    EXPECT_EQ(f4p->text(), QStringLiteral("старая.qvl"));
    ASSERT_EQ(ui::FileDialogScript::calls().size(), 1);
    EXPECT_EQ(ui::FileDialogScript::calls()[0].title, QStringLiteral("Укажите файл БД"));
    EXPECT_EQ(ui::FileDialogScript::calls()[0].directory, dir.path());

    // A chosen file inside the program folder becomes a relative path, while one outside stays
    // absolute.
    ui::FileDialogScript::answer(path(QStringLiteral("Базы/новая.qvl")));
    click("F4k");
    EXPECT_EQ(f4p->text(), QStringLiteral("Базы/новая.qvl"));
    ui::FileDialogScript::answer(QStringLiteral("/elsewhere/x.qvl"));
    click("F4k");
    EXPECT_EQ(f4p->text(), QStringLiteral("/elsewhere/x.qvl"));
}

TEST_F(SettingsWindow, FailedWritesAreReportedOnceAndTheEffectsStillApply)
{
    putIni(kAllOn);
    start();
    // The ini now points into a folder that does not exist, so every write while applying fails.
    app->shell().sIniFilePath = path(QStringLiteral("gone/quorvel.ini"));
    openWindow();
    setBox(0, true);
    child<QLineEdit>("F3p")->setText(QStringLiteral("Темы"));
    setBox(5, false);
    setBox(8, false);
    // Clears the hint from the box changes so only the messages from applying are counted.
    messagesSeen->messages.clear();
    click("K1");
    // All failed writes give a single message naming the file, and the label, button and menus
    // still take the new settings.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, shell::kFailedSettingsWriteTitle);
    EXPECT_TRUE(messages()[0].text.contains(path(QStringLiteral("gone/quorvel.ini"))));
    EXPECT_EQ(label(), QStringLiteral("Темы:"));
    EXPECT_FALSE(myCommandButtonShown());
    EXPECT_FALSE(extendedMenus());
}
