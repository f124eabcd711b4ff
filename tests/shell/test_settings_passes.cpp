/*
 * Drives the settings passes through test::SettingsRun. Each test puts INI text or bytes into the
 * run's file, calls restore() to fill the settings table and apply it to a fake window, may then
 * change the table or window, and calls save() to write back. Assertions read the table rows, the
 * fake window's recorded calls, the shell state, the recorded messages and the file afterwards.
 * restore() must come before save() on one run, because the save pass decides what to write from
 * what restore read: the fonts text and processing list depend on the switches as they were at
 * start. The last tests cover RememberDefaultDatabase, which writes without any save pass.
 */
#include "test_settings_fakes.h"

#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace qvl;
using shell::kFalse;
using shell::kTrue;
namespace row = shell::row;

namespace {

// Puts the section header, ended by CRLF, before the given lines so test texts compare byte for
// byte with what the passes write; the lines given must end in CRLF too.
QString ini(const QString& lines)
{
    return QStringLiteral("[Settings]\r\n") + lines;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Restore pass

TEST(SettingsRestore, MissingFileGivesDefaultsCentresAndIsAFirstRun)
{
    test::SettingsRun run;
    run.restore();
    // With no file, rows 0 to 8 all hold kFalse and the four bounds rows hold "0".
    for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        EXPECT_EQ(run.value(r), kFalse) << r;
    for (int r : {row::Height, row::Width, row::Left, row::Top})
        EXPECT_EQ(run.value(r), QStringLiteral("0")) << r;
    // Without a file the group name and database row take their default texts, and the command row
    // stays empty.
    EXPECT_EQ(run.value(row::GroupNameValue), QStringLiteral("Группа"));
    EXPECT_EQ(run.value(row::AutoConnectValue), QStringLiteral("quorvel.qvl"));
    EXPECT_EQ(run.value(row::MyCommandValue), QString());
    // The combined rows join two defaults: "False" followed by "False".
    EXPECT_EQ(run.value(row::FontsText), QStringLiteral("FalseFalse"));
    EXPECT_EQ(run.value(row::Processing), QStringLiteral("FalseFalse"));
    EXPECT_FALSE(run.shell.bSettingsFound);
    // centred counts calls to centre the window: one on a first run, and no size is set since
    // nothing was read.
    EXPECT_EQ(run.window.centred, 1);
    EXPECT_EQ(run.window.sizeSets, 0);
    EXPECT_EQ(run.window.extendedMenus, false);
    EXPECT_FALSE(run.window.groupLabel);
    EXPECT_FALSE(run.window.myCommandButton);
    EXPECT_TRUE(run.shell.sIniDbPath.isEmpty());

    // A first run leaves no file behind.
    run.save();
    EXPECT_FALSE(QFileInfo::exists(run.iniPath()));
    EXPECT_TRUE(run.window.hidden);
}

// Any key in the file sets bSettingsFound, even the master switch at False; the other switches are
// then read into the table but nothing reaches the window.
TEST(SettingsRestore, OnlyTheMasterSwitchOffCountsAsFoundAndAppliesNothing)
{
    test::SettingsRun run;
    run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=False\r\n"
                                  "RestoreUserGroupName=True\r\nRestoreUserGroupNameValue=Проекты\r\n"
                                  "SaveAndRestoreRemappingButton=True\r\n")));
    run.restore();
    EXPECT_TRUE(run.shell.bSettingsFound);
    EXPECT_EQ(run.window.centred, 1);
    EXPECT_FALSE(run.window.groupLabel);
    EXPECT_FALSE(run.window.myCommandButton);
    // Values read are kept as read, applied or not.
    EXPECT_EQ(run.value(row::GroupName), kTrue);
    EXPECT_EQ(run.value(row::GroupNameValue), QStringLiteral("Проекты"));
}

// The rect is {left, top, width, height}: the "size applied" case stores height 6000 and width
// 9000 and expects {1500, 1200, 9000, 6000}.
TEST(SettingsRestore, WindowSizeAndPlaceFollowTheScreenLimits)
{
    // Screen 12000 x 9000 twips; the window starts at 1500, 1200, 7500 x 5400.
    struct Case
    {
        const char* name;
        QString lines;
        ui::TwipRect expected;
        int centred;
        QString left; // row 12 afterwards
        QString top;  // row 22 afterwards
    };
    const QString on = QStringLiteral("SaveAndRestoreTheSettings=True\r\n");
    const QString size = on + QStringLiteral("RestoreTheWindowSize=True\r\n");
    const QString place = on + QStringLiteral("RestoreTheWindowLocation=True\r\n");
    // sz and at build files with the master switch and the size or place switch on; the values go
    // in as written, so bad numbers reach the pass unchanged.
    const auto sz = [&](const char* h, const char* w) {
        return size + QStringLiteral("RestoreTheWindowSizeHeight=%1\r\nRestoreTheWindowSizeWidth=%2\r\n")
                          .arg(QLatin1String(h), QLatin1String(w));
    };
    const auto at = [&](const char* l, const char* t) {
        return place + QStringLiteral("RestoreTheWindowLocationLeft=%1\r\nRestoreTheWindowLocationTop=%2\r\n")
                           .arg(QLatin1String(l), QLatin1String(t));
    };
    // A size is applied only above zero and below the screen: 8999 x 11999 passes, 9000 x 12000
    // does not. The place limits are width / 1.3 and height / 1.1: 12000 / 1.3 is about 9230.8 and
    // 9000 / 1.1 about 8181.8, so 9230, 8181 is kept and 9231, 8182 falls back to 0, 0. With the
    // place switch on the window is never centred, even when the values are refused, and rows Left
    // and Top then hold 0.
    const Case cases[] = {
        {"size applied", sz("6000", "9000"), {1500, 1200, 9000, 6000}, 1, "0", "0"},
        {"zero and negative sizes are not applied", sz("0", "-15"), {1500, 1200, 7500, 5400}, 1, "0", "0"},
        {"a size at the screen's is not applied", sz("9000", "12000"), {1500, 1200, 7500, 5400}, 1, "0", "0"},
        {"just under the screen", sz("8999", "11999"), {1500, 1200, 11999, 8999}, 1, "0", "0"},
        {"not a number changes nothing", sz("abc", "7,5"), {1500, 1200, 7500, 5400}, 1, "0", "0"},
        {"size switch on without the master",
         QStringLiteral("RestoreTheWindowSize=True\r\n"
                        "RestoreTheWindowSizeHeight=6000\r\n"),
         {1500, 1200, 7500, 5400},
         1,
         "0",
         "0"},
        {"switch compared exactly",
         QStringLiteral("SaveAndRestoreTheSettings=true\r\nRestoreTheWindowSize=True\r\n"
                        "RestoreTheWindowSizeHeight=6000\r\n"),
         {1500, 1200, 7500, 5400},
         1,
         "0",
         "0"},
        {"place applied", at("9230", "8181"), {9230, 8181, 7500, 5400}, 0, "9230", "8181"},
        {"beyond width / 1.3 and height / 1.1", at("9231", "8182"), {0, 0, 7500, 5400}, 0, "0", "0"},
        {"negative and not a number", at("-50", "top"), {0, 0, 7500, 5400}, 0, "0", "0"},
        {"missing place values", place, {0, 0, 7500, 5400}, 0, "0", "0"},
    };
    for (const Case& c : cases) {
        test::SettingsRun run;
        // Each case gets a fresh run and file of its own.
        run.putIni(ini(c.lines));
        run.restore();
        EXPECT_EQ(run.window.rect, c.expected) << c.name;
        EXPECT_EQ(run.window.centred, c.centred) << c.name;
        EXPECT_EQ(run.value(row::Left), c.left) << c.name;
        EXPECT_EQ(run.value(row::Top), c.top) << c.name;
    }
}

// An empty group name is not applied as read: the label shows only ":" and the row goes back to
// the default name.
TEST(SettingsRestore, GroupLabelDatabaseAndCommandApplyUnderTheirSwitches)
{
    test::SettingsRun run;
    QStringList languages;
    // Records each layout the pass asks for, so the test can check that it is asked once, with the
    // stored value.
    run.hooks.setInputLanguage = [&](const QString& id) { languages << id; };
    run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\n"
                                  "RestoreUserGroupName=True\r\nRestoreUserGroupNameValue=\r\n"
                                  "AutoConnectToSelectDB=True\r\nAutoConnectToSelectDBValue=sub\\Мои заметки.qvl\r\n"
                                  "SaveAndRestoreRemappingButton=True\r\n"
                                  "SaveAndRestoreRemappingButtonValue=mnu2c_Click\r\n"
                                  "SaveAndRestoreCurrentInputLanguage=True\r\n"
                                  "SaveAndRestoreCurrentInputLanguageValue=00000419\r\n")));
    run.restore();
    EXPECT_EQ(run.window.groupLabel, QStringLiteral(":"));
    EXPECT_EQ(run.value(row::GroupNameValue), QStringLiteral("Группа"));
    // A relative path written on Windows gets "/".
    EXPECT_EQ(run.shell.sIniDbPath, QStringLiteral("sub/Мои заметки.qvl"));
    // The converted path reaches the shell state, the services and the row alike.
    EXPECT_EQ(run.services.iniDb, QStringLiteral("sub/Мои заметки.qvl"));
    EXPECT_EQ(run.value(row::AutoConnectValue), QStringLiteral("sub/Мои заметки.qvl"));
    EXPECT_EQ(run.window.myCommandButton, true);
    EXPECT_EQ(run.window.marked, QStringList{QStringLiteral("mnu2c_Click")});
    EXPECT_EQ(languages, QStringList{QStringLiteral("00000419")});
}

// A path starting with "/" is taken as absolute, so its backslash stays. Without the master switch
// no database is set, though the row still keeps x.qvl.
TEST(SettingsRestore, AbsolutePathsStayAsTheyAreAndTheDatabaseNeedsBothSwitches)
{
    test::SettingsRun run;
    run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nAutoConnectToSelectDB=True\r\n"
                                  "AutoConnectToSelectDBValue=/data/a\\b.qvl\r\n")));
    run.restore();
    EXPECT_EQ(run.shell.sIniDbPath, QStringLiteral("/data/a\\b.qvl"));

    test::SettingsRun off;
    // The same database keys, but without the master switch.
    off.putIni(ini(QStringLiteral("AutoConnectToSelectDB=True\r\nAutoConnectToSelectDBValue=x.qvl\r\n")));
    off.restore();
    EXPECT_TRUE(off.shell.sIniDbPath.isEmpty());
    EXPECT_TRUE(off.services.iniDb.isEmpty());
    EXPECT_EQ(off.value(row::AutoConnectValue), QStringLiteral("x.qvl"));
}

// Extended mode reads True in any letter case, or a whole number where 0 is false and any other
// (1, -2) is true. "yes" matches neither and leaves the menus untouched (nullopt). The row keeps
// the text as stored.
TEST(SettingsRestore, ExtendedModeFollowsTheFileWhateverTheMasterSwitch)
{
    struct Case
    {
        const char* stored;
        std::optional<bool> menus;
    };
    const Case cases[] = {
        {"True", true}, {"true", true}, {"FALSE", false},      {"1", true},
        {"-2", true},   {"0", false},   {"yes", std::nullopt},
    };
    for (const Case& c : cases) {
        test::SettingsRun run;
        // The master switch is False in every case, yet the extended mode still reaches the
        // window.
        run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=False\r\nSaveAndRestoreEnhancedFeatures=") +
                       QLatin1String(c.stored) + QStringLiteral("\r\n")));
        run.restore();
        EXPECT_EQ(run.window.extendedMenus, c.menus) << c.stored;
        EXPECT_EQ(run.value(row::Extended), QLatin1String(c.stored)) << "stored unchanged";
    }
}

// The fonts text is applied and the list parsed only when the master, font and extended switches
// were all True at restore. Without the master switch neither happens, though the run still counts
// as found.
TEST(SettingsRestore, FontsTextAndProcessingListAreHandedOnOnlyWhenBothSwitchesWereOn)
{
    struct Case
    {
        QString lines;
        bool fontsApplied;
        bool listParsed;
        bool found;
    };
    const QString fonts = QStringLiteral("SaveAndRestoreFontSettings=MS Sans Serif;9,75;False\r\n");
    const QString list = QStringLiteral("FunctionChangesUserText=3і1і1\r\n");
    const Case cases[] = {
        {QStringLiteral("SaveAndRestoreTheSettings=True\r\nSaveAndRestoreFont=True\r\n"
                        "SaveAndRestoreEnhancedFeatures=True\r\n") +
             fonts + list,
         true, true, true},
        {QStringLiteral("SaveAndRestoreFont=True\r\nSaveAndRestoreEnhancedFeatures=True\r\n") + fonts + list, false,
         false, true},
        // The fonts text is always read (and counts); the list only when it is to be parsed.
        {fonts, false, false, true},
        {list, false, false, false},
    };
    for (const Case& c : cases) {
        test::SettingsRun run;
        QStringList parsed;
        // Collects what restore hands to the parser; an empty list means the parser was never
        // called.
        run.hooks.parseProcessingState = [&](const QString& t) { parsed << t; };
        run.putIni(ini(c.lines));
        run.restore();
        EXPECT_EQ(run.window.fontsApplied,
                  c.fontsApplied ? QStringList{QStringLiteral("MS Sans Serif;9,75;False")} : QStringList())
            << c.lines.toStdString();
        EXPECT_EQ(parsed, c.listParsed ? QStringList{QStringLiteral("3і1і1")} : QStringList()) << c.lines.toStdString();
        EXPECT_EQ(run.shell.bSettingsFound, c.found) << c.lines.toStdString();
    }
}

// FontsText is the master value followed by the font switch value as read, here "True" + "1" =
// "True1". Processing joins master and extended the same way, and row Fonts keeps the raw "1".
TEST(SettingsRestore, CombinedRowsJoinTheSwitchesAsRead)
{
    test::SettingsRun run;
    run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nSaveAndRestoreFont=1\r\n"
                                  "SaveAndRestoreEnhancedFeatures=True\r\n")));
    run.restore();
    EXPECT_EQ(run.value(row::Fonts), QStringLiteral("1"));
    EXPECT_EQ(run.value(row::FontsText), QStringLiteral("True1"));
    EXPECT_EQ(run.value(row::Processing), QStringLiteral("TrueTrue"));
}

// ---------------------------------------------------------------------------------------------
// Save pass

TEST(SettingsSave, NothingIsWrittenWhileTheMasterSwitchIsExactlyFalse)
{
    // Only the exact text False stops the save pass: the changed rect is not written and no
    // message is raised.
    test::SettingsRun run;
    const QString before = ini(QStringLiteral("SaveAndRestoreTheSettings=False\r\nRestoreTheWindowSize=True\r\n"));
    run.putIni(before);
    run.restore();
    // A rect change after restore, which a save that went on would write.
    run.window.rect = {10, 20, 3000, 4000};
    run.save();
    EXPECT_EQ(run.iniText(), before);
    EXPECT_TRUE(run.messages.messages.empty());

    // A hand-edited master value lets the pass go on (the extended mode is always written then).
    test::SettingsRun edited;
    edited.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=false\r\n")));
    edited.restore();
    edited.save();
    EXPECT_EQ(edited.iniText(), ini(QStringLiteral("SaveAndRestoreTheSettings=false\r\n"
                                                   "SaveAndRestoreEnhancedFeatures=False\r\n")));
}

// Keys already in the file are rewritten where they stand and new ones are appended. The rect
// {-45, 150, 8100, 5700} gives height 5700 and width 8100. The negative left is not stored, so
// Left keeps 300 while Top becomes 150.
TEST(SettingsSave, WritesTheBoundsTheCommandAndTheExtendedModeInPlace)
{
    test::SettingsRun run;
    run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"
                                  "RestoreTheWindowSizeHeight=6000\r\nRestoreTheWindowSizeWidth=9000\r\n"
                                  "RestoreTheWindowLocation=True\r\nRestoreTheWindowLocationLeft=300\r\n"
                                  "RestoreTheWindowLocationTop=450\r\nSaveAndRestoreRemappingButton=True\r\n"
                                  "SaveAndRestoreEnhancedFeatures=True\r\n")));
    run.restore();
    run.window.rect = {-45, 150, 8100, 5700}; // pushed left of the screen
    // save() takes the command and extended mode from these rows as they are at exit.
    run.table.value[row::MyCommandValue] = QStringLiteral("mnu2fa_Click");
    run.table.value[row::Extended] = kFalse;
    run.save();
    EXPECT_EQ(run.iniText(),
              ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"
                                 "RestoreTheWindowSizeHeight=5700\r\nRestoreTheWindowSizeWidth=8100\r\n"
                                 "RestoreTheWindowLocation=True\r\nRestoreTheWindowLocationLeft=300\r\n"
                                 "RestoreTheWindowLocationTop=150\r\nSaveAndRestoreRemappingButton=True\r\n"
                                 "SaveAndRestoreEnhancedFeatures=False\r\n"
                                 "SaveAndRestoreRemappingButtonValue=mnu2fa_Click\r\n")));
}

// When no active layout is reported (nullopt), the value read at start, 00000422, is written back;
// a reported layout replaces it.
TEST(SettingsSave, InputLanguageKeepsTheValueReadWhenTheActiveLayoutIsUnknown)
{
    const QString file =
        ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nSaveAndRestoreCurrentInputLanguage=True\r\n"
                           "SaveAndRestoreCurrentInputLanguageValue=00000422\r\n"));
    for (const std::optional<QString>& active : {std::optional<QString>(), std::optional(QStringLiteral("00000409"))}) {
        test::SettingsRun run;
        // setInputLanguage gets an empty hook because restore calls it while the switch is on.
        run.hooks.setInputLanguage = [](const QString&) {};
        run.hooks.getInputLanguage = [&] { return active; };
        run.putIni(file);
        run.restore();
        run.save();
        // ReadIniValue reads one key back from the file; n is an out argument the test does not
        // check.
        int n = 0;
        EXPECT_EQ(shell::ReadIniValue(run.iniPath(), shell::kSettingsSection,
                                      QStringLiteral("SaveAndRestoreCurrentInputLanguageValue"), n),
                  active.value_or(QStringLiteral("00000422")));
    }
}

// The window's fonts text is written when the font switch was on at restore, or when it is turned
// on later and the file has no fonts text. Turning it on during the run never replaces a stored
// text, and a nullopt from the window writes nothing.
TEST(SettingsSave, FontsTextIsWrittenOnlyWhenRestoredOrWhenNoneIsStored)
{
    struct Case
    {
        const char* name;
        QString lines;
        bool turnOnDuringRun;
        std::optional<QString> serialized;
        QString expected; // the stored fonts text afterwards
    };
    const QString on = QStringLiteral("SaveAndRestoreTheSettings=True\r\n");
    const QString stored = QStringLiteral("SaveAndRestoreFontSettings=old\r\n");
    const Case cases[] = {
        {"restored at start: rewritten", on + QStringLiteral("SaveAndRestoreFont=True\r\n") + stored, false,
         QStringLiteral("new"), QStringLiteral("new")},
        {"turned on during the run, text stored: kept", on + stored, true, QStringLiteral("new"),
         QStringLiteral("old")},
        {"turned on during the run, none stored: written", on, true, QStringLiteral("new"), QStringLiteral("new")},
        {"no fonts text given: nothing written", on + QStringLiteral("SaveAndRestoreFont=True\r\n") + stored, false,
         std::nullopt, QStringLiteral("old")},
        {"switch off: untouched", on + stored, false, QStringLiteral("new"), QStringLiteral("old")},
    };
    for (const Case& c : cases) {
        test::SettingsRun run;
        // fontsText is what the fake window hands over at save; it is set before restore so it is
        // in place for the pass.
        run.window.fontsText = c.serialized;
        run.putIni(ini(c.lines));
        run.restore();
        // Turning row Fonts on after restore acts as a switch set during the run.
        if (c.turnOnDuringRun)
            run.table.value[row::Fonts] = kTrue;
        run.save();
        int n = 0;
        EXPECT_EQ(shell::ReadIniValue(run.iniPath(), shell::kSettingsSection,
                                      QStringLiteral("SaveAndRestoreFontSettings"), n),
                  c.expected)
            << c.name;
    }
}

// Whether the list is written depends on the extended switch as it was at restore, not on the row
// at save, and needs a serialiser that gives a value.
TEST(SettingsSave, ProcessingListIsWrittenOnlyWhenItWasLoaded)
{
    const QString on = QStringLiteral("SaveAndRestoreTheSettings=True\r\nSaveAndRestoreEnhancedFeatures=True\r\n"
                                      "FunctionChangesUserText=old\r\n");
    {
        test::SettingsRun run;
        // serializeProcessingState supplies the text save() writes to FunctionChangesUserText.
        run.hooks.serializeProcessingState = [] { return std::optional(QStringLiteral("new")); };
        run.putIni(ini(on));
        run.restore();
        run.table.value[row::Extended] = kFalse; // switched off during the run: row 9 still decides
        run.save();
        int n = 0;
        EXPECT_EQ(
            shell::ReadIniValue(run.iniPath(), shell::kSettingsSection, QStringLiteral("FunctionChangesUserText"), n),
            QStringLiteral("new"));
    }
    {
        // Not loaded at start (extended mode off): a list switched on later must not replace it.
        test::SettingsRun run;
        run.hooks.serializeProcessingState = [] { return std::optional(QStringLiteral("new")); };
        run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nFunctionChangesUserText=old\r\n")));
        run.restore();
        run.table.value[row::Extended] = kTrue;
        run.save();
        EXPECT_TRUE(run.iniText().contains(QStringLiteral("FunctionChangesUserText=old\r\n")));
    }
    {
        // Until the list can be serialised, nothing is written: a stub giving "" would erase it.
        test::SettingsRun run;
        run.putIni(ini(on));
        run.restore();
        run.save();
        EXPECT_TRUE(run.iniText().contains(QStringLiteral("FunctionChangesUserText=old\r\n")));
    }
}

// Pointing sIniFilePath into a missing folder after restore makes every write fail; the pass still
// raises one message, not one per key.
TEST(SettingsSave, FailedWritesAreReportedOnceNamingTheFile)
{
    test::SettingsRun run;
    run.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"
                                  "SaveAndRestoreRemappingButton=True\r\n")));
    run.restore();
    // A folder that does not exist cannot take the file.
    run.shell.sIniFilePath = run.dir.filePath(QStringLiteral("gone/quorvel.ini"));
    run.save();
    // One message for the whole pass, however many keys failed.
    ASSERT_EQ(run.messages.messages.size(), 1u);
    EXPECT_EQ(run.messages.messages[0].title, shell::kFailedSettingsWriteTitle);
    EXPECT_EQ(run.messages.messages[0].text, QStringLiteral("Не удалось записать настройки в файл\r\n") +
                                                 run.shell.sIniFilePath +
                                                 QStringLiteral("\r\n\r\nФайл недоступен для записи."));
    EXPECT_EQ(run.messages.messages[0].icon, store::MsgIcon::Exclamation);
    EXPECT_FALSE(QFileInfo::exists(run.shell.sIniFilePath));
}

// A command with CRLF would add a line of its own, and one with a character outside Windows-1251
// cannot be stored. Either is refused, the rest of the pass still runs (the extended mode key is
// appended), and one message names the key and the cause.
TEST(SettingsSave, ValueThatCannotBeStoredIsRefusedAndNeverInjectsAKey)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("x\r\nSaveAndRestoreTheSettings=False"),
         QStringLiteral("Значение настройки SaveAndRestoreRemappingButtonValue содержит перевод строки.")},
        {QStringLiteral("mnu✓"), QStringLiteral("Значение настройки SaveAndRestoreRemappingButtonValue содержит "
                                               "символы, которых нет в кодировке Windows-1251.")},
    };
    for (const auto& [command, cause] : cases) {
        test::SettingsRun run;
        const QString before =
            ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nSaveAndRestoreRemappingButton=True\r\n"
                               "SaveAndRestoreRemappingButtonValue=mnu2c_Click\r\n"));
        run.putIni(before);
        run.restore();
        run.table.value[row::MyCommandValue] = command;
        run.save();
        // The old command value stays in the file, and only the extended mode key is added.
        EXPECT_EQ(run.iniText(), before + QStringLiteral("SaveAndRestoreEnhancedFeatures=False\r\n"));
        ASSERT_EQ(run.messages.messages.size(), 1u);
        EXPECT_EQ(run.messages.messages[0].text, QStringLiteral("Не удалось записать настройки в файл\r\n") +
                                                     run.iniPath() + QStringLiteral("\r\n\r\n") + cause);
    }
}

// A settings file that exists but cannot be read is not written over, and the warning says so once.
TEST(SettingsSave, AnUnreadableFileIsLeftAloneAndNamedAsTheCause)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    test::SettingsRun run;
    const QString before = ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"));
    run.putIni(before);
    run.restore();
    // Write-only permission comes after restore, so only the save pass's read fails, and it must
    // then leave the file alone.
    ASSERT_TRUE(QFile::setPermissions(run.iniPath(), QFile::WriteOwner));
    run.save();
    // Read permission is given back so the text can be checked and the folder removed.
    ASSERT_TRUE(QFile::setPermissions(run.iniPath(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(run.iniText(), before);
    ASSERT_EQ(run.messages.messages.size(), 1u);
    EXPECT_EQ(run.messages.messages[0].text,
              QStringLiteral("Не удалось записать настройки в файл\r\n") + run.iniPath() +
                  QStringLiteral("\r\n\r\nФайл не удалось прочитать, поэтому он не перезаписан."));
}

// A file saved with a UTF-8 byte-order mark: its first section is read, and a save rewrites that
// section behind the mark instead of adding a second one.
TEST(SettingsSave, AFileWithAByteOrderMarkKeepsItsFirstSection)
{
    test::SettingsRun run;
    // The byte-order mark comes before Windows-1251 text; restore must still find [Settings] as
    // the first section.
    run.putBytes(QByteArray("\xEF\xBB\xBF") +
                 sys::toCp1251(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"))));
    run.restore();
    EXPECT_EQ(run.value(row::Master), shell::kTrue);
    EXPECT_EQ(run.value(row::WindowSize), shell::kTrue);
    run.save();
    EXPECT_TRUE(run.messages.messages.empty());
    EXPECT_TRUE(run.iniBytes().startsWith("\xEF\xBB\xBF[Settings]\r\nSaveAndRestoreTheSettings=True\r\n"));
    // A single header shows the save wrote into the marked section instead of adding a second one.
    EXPECT_EQ(run.iniText().count(QStringLiteral("[Settings]")), 1);
}

// Each cycle builds a new table, state and hooks over one file, as separate runs would. Only cycle
// 0 starts with the list in memory, so later cycles have it only if the last save wrote it and
// restore parsed it back.
TEST(SettingsSave, LongValuesSurviveManyRuns)
{
    // 5,000 characters of Cyrillic, with the list's own separator letters.
    QString list;
    while (list.size() < 5000)
        list += QStringLiteral("Заменить несколько пробелов на одинїTrueї3і1іЇ");
    // The repeated phrase is cut to exactly 5000 characters, which may split it partway through.
    list.truncate(5000);
    test::SettingsRun first;
    first.putIni(ini(QStringLiteral("SaveAndRestoreTheSettings=True\r\nSaveAndRestoreEnhancedFeatures=True\r\n")));
    for (int cycle = 0; cycle < 10; ++cycle) {
        shell::SettingsTable table;
        table.InitSettingKeys();
        shell::ShellState state;
        state.sIniFilePath = first.iniPath();
        shell::SettingsHooks hooks;
        QString held = cycle == 0 ? list : QString();
        hooks.parseProcessingState = [&](const QString& t) {
            if (!t.isEmpty()) // as the list's parser: "" leaves the state
                held = t;
        };
        // serialize hands back whatever is held, so a list lost on the way would be saved and then
        // checked as empty in the next cycle.
        hooks.serializeProcessingState = [&] { return std::optional(held); };
        shell::SettingsContext ctx{table, state, first.services, first.messages, hooks};
        test::FakeSettingsWindow window;
        shell::RestoreSettingsAtStart(ctx, window);
        // Cycle 0 holds the list from the start; later cycles must have parsed it from the file.
        if (cycle > 0) {
            ASSERT_EQ(held, list) << cycle;
        }
        shell::SaveSettingsAtExit(ctx, &window);
    }
    // No save in any cycle may raise a message, however long the value.
    EXPECT_TRUE(first.messages.messages.empty());
}

// ---------------------------------------------------------------------------------------------
// The open/create window's "open by default"

TEST(SettingsRemember, SetsTheDatabaseItsSwitchAndTheMasterSwitch)
{
    // RememberDefaultDatabase writes at once, with no save pass: the two database keys come first
    // and the master switch, absent before, is appended. The name is stored as single-byte text,
    // and the next run's restore reads it back as the same name.
    test::SettingsRun run;
    run.restore();
    EXPECT_TRUE(shell::RememberDefaultDatabase(run.ctx, QStringLiteral("Мои заметки.qvl")));
    EXPECT_EQ(run.value(row::Master), kTrue);
    EXPECT_EQ(run.value(row::AutoConnect), kTrue);
    EXPECT_EQ(run.value(row::AutoConnectValue), QStringLiteral("Мои заметки.qvl"));
    EXPECT_EQ(run.iniBytes(), QByteArray("[Settings]\r\nAutoConnectToSelectDB=True\r\n"
                                         "AutoConnectToSelectDBValue=\xCC\xEE\xE8 \xE7\xE0\xEC\xE5\xF2\xEA\xE8.qvl\r\n"
                                         "SaveAndRestoreTheSettings=True\r\n"));

    // The next start takes it.
    test::SettingsRun next;
    next.putBytes(run.iniBytes());
    next.restore();
    EXPECT_EQ(next.shell.sIniDbPath, QStringLiteral("Мои заметки.qvl"));
}

// A failed write returns false, and its message names the file path.
TEST(SettingsRemember, FailedWriteIsReported)
{
    test::SettingsRun run;
    run.shell.sIniFilePath = run.dir.filePath(QStringLiteral("gone/q.ini"));
    EXPECT_FALSE(shell::RememberDefaultDatabase(run.ctx, QStringLiteral("x.qvl")));
    ASSERT_EQ(run.messages.messages.size(), 1u);
    EXPECT_TRUE(run.messages.messages[0].text.contains(run.shell.sIniFilePath));
}
