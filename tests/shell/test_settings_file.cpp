/*
 * Tests for the settings-file helpers in shell/settings.h. They cover picking the ini file from
 * the command line, reading and writing single values, and a full restore and save of a file
 * written on Windows. They also check the conversion of stored paths and the mapping between
 * Windows layout identifiers and XKB layouts.
 */
#include "test_settings_fakes.h"

#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qvl;
namespace row = shell::row;

TEST(SettingsFile, CommandLineNamesTheSettingsFileOnlyWhenItEndsInLowerCaseIniAndExists)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.ini"));
    // a.ini is created empty, so it exists; the other names in the cases are never created.
    QFile(a).open(QIODevice::WriteOnly);
    const QString fallback = dir.filePath(QStringLiteral("quorvel.ini"));
    struct Case
    {
        QString commandLine;
        QString expected;
    };
    // A path is accepted with quotes or surrounding spaces, but an upper-case extension, a missing
    // file, another extension or an empty command line all fall back.
    const Case cases[] = {
        {a, a},
        {QLatin1Char('"') + a + QLatin1Char('"'), a},
        {QStringLiteral("  ") + a + QStringLiteral(" "), a},
        {dir.filePath(QStringLiteral("A.INI")), fallback},
        {dir.filePath(QStringLiteral("missing.ini")), fallback},
        {dir.filePath(QStringLiteral("a.qvl")), fallback},
        {QString(), fallback},
    };
    // Each case streams its command line, so a failure names the input that caused it.
    for (const Case& c : cases)
        EXPECT_EQ(shell::ResolveIniPath(fallback, c.commandLine), c.expected) << c.commandLine.toStdString();
}

TEST(SettingsFile, ReadsCountOnlyNonEmptyValuesAndWritesRefuseEmptyNames)
{
    test::SettingsRun run;
    run.putIni(QStringLiteral("[Settings]\r\nA=1\r\nB=\r\n"));
    int count = 0;
    // Looking up "a" finds "A", so key lookup ignores case.
    EXPECT_EQ(shell::ReadIniValue(run.iniPath(), shell::kSettingsSection, QStringLiteral("a"), count),
              QStringLiteral("1"));
    EXPECT_EQ(shell::ReadIniValue(run.iniPath(), shell::kSettingsSection, QStringLiteral("B"), count), QString());
    EXPECT_EQ(shell::ReadIniValue(run.iniPath(), shell::kSettingsSection, QStringLiteral("C"), count), QString());
    EXPECT_EQ(shell::ReadIniValue(QString(), shell::kSettingsSection, QStringLiteral("A"), count), QString());
    // Of the four reads, only A returns a non-empty value, so the count is 1; the empty B, the
    // absent C and the empty path do not add to it.
    EXPECT_EQ(count, 1);

    test::FakeMessages messages;
    shell::SettingsWriter writer(run.iniPath(), messages);
    // Writing is refused for an empty key and for a writer with no file path.
    EXPECT_FALSE(writer.write(QString(), QStringLiteral("x")));
    EXPECT_FALSE(shell::SettingsWriter(QString(), messages).write(QStringLiteral("A"), QStringLiteral("x")));
    // The value is encoded as Windows-1251, so "€" becomes byte 0x88, written in place of B's
    // empty value with CR LF and A left as it was.
    EXPECT_TRUE(writer.write(QStringLiteral("B"), QStringLiteral("€")));
    EXPECT_EQ(run.iniBytes(), QByteArray("[Settings]\r\nA=1\r\nB=\x88\r\n"));
}

// A settings file written on Windows: Windows-1251, CR LF, keys in the case a
// hand editor typed them, a Windows relative path, the list's separator bytes, other sections.
TEST(SettingsFile, FileWrittenOnWindowsIsReadAndRewrittenInPlace)
{
    const QByteArray fonts = "MS Sans Serif;8,25;False;False;False;False;-2147483640;204;-2147483643";
    const QByteArray list = "3\xB3"
                            "1\xB3"
                            "1\xAF\xC7\xE0\xEC\xE5\xED\xE8\xF2\xFC\xBFTrue\xBF";
    // The file is built from one template with the height and width as parameters, so the bytes
    // after saving can be compared with the same template filled with new sizes.
    const auto file = [&](const QByteArray& height, const QByteArray& width) {
        return QByteArray("; Quorvel\r\n"
                          "[settings]\r\n"
                          "saveandrestorethesettings=True\r\n"
                          "RestoreTheWindowSize=True\r\n"
                          "RestoreTheWindowSizeHeight=") +
               height + "\r\nRestoreTheWindowSizeWidth=" + width +
               "\r\n"
               "RESTORETHEWINDOWLOCATION=False\r\n"
               "RestoreUserGroupName=True\r\n"
               "RestoreUserGroupNameValue=\xCC\xEE\xE8 \xEF\xF0\xEE\xE5\xEA\xF2\xFB\r\n" // "Мои проекты"
               "AutoConnectToSelectDB=True\r\n"
               "AutoConnectToSelectDBValue=Base\\notes.qvl\r\n"
               "SaveAndRestoreFont=True\r\n"
               "SaveAndRestoreFontSettings=" +
               fonts +
               "\r\n"
               "SaveAndRestoreEnhancedFeatures=True\r\n"
               "FunctionChangesUserText=" +
               list +
               "\r\n"
               "DefaultKey=\xC2\xF5\xEE\xE4\r\n"
               "\r\n"
               "[Other]\r\n"
               "Keep=\xC3\xF0\xF3\xEF\xEF\xE0\r\n";
    };

    test::SettingsRun run;
    QStringList parsed;
    // The hook records the list text it is given, which lets the test check how the list was
    // decoded.
    run.hooks.parseProcessingState = [&](const QString& t) { parsed << t; };
    run.putBytes(file("6000", "9000"));
    run.restore();

    EXPECT_TRUE(run.shell.bSettingsFound);
    EXPECT_EQ(run.window.rect.height, 6000);
    EXPECT_EQ(run.window.rect.width, 9000);
    // With RESTORETHEWINDOWLOCATION False, the window is centred once and not moved to a stored
    // position.
    EXPECT_EQ(run.window.centred, 1);
    // The group name gets a colon appended for the label.
    EXPECT_EQ(run.window.groupLabel, QStringLiteral("Мои проекты:"));
    // The stored Windows path has its backslash turned into "/" and stays relative.
    EXPECT_EQ(run.shell.sIniDbPath, QStringLiteral("Base/notes.qvl"));
    EXPECT_EQ(run.window.fontsApplied, QStringList{sys::fromCp1251(fonts)});
    EXPECT_EQ(parsed, QStringList{QStringLiteral("3і1і1ЇЗаменитьїTrueї")});
    EXPECT_EQ(run.window.extendedMenus, true);

    // This gives a width of 9600 and a height of 6300 twips (640 by 420 px), which the save must
    // write back.
    run.window.rect = {600, 450, 9600, 6300};
    run.save();
    // Only the two sizes changed; the fonts text and the list were not rewritten (nothing gave a
    // text to write), every other byte is as it was.
    EXPECT_EQ(run.iniBytes(), file("6300", "9600"));
    // No messages were recorded during restore or save.
    EXPECT_TRUE(run.messages.messages.empty());
}

TEST(SettingsFile, PathsFromTheFile)
{
    // Backslashes become "/" only in a relative path; an absolute path is kept as it is, backslash
    // included.
    EXPECT_EQ(shell::SettingsPathFromFile(QStringLiteral("sub\\n.qvl")), QStringLiteral("sub/n.qvl"));
    EXPECT_EQ(shell::SettingsPathFromFile(QStringLiteral("/home/u/a\\b.qvl")), QStringLiteral("/home/u/a\\b.qvl"));
    EXPECT_EQ(shell::SettingsPathFromFile(QString()), QString());

    test::FakeShellServices services;
    services.folder = QStringLiteral("/opt/q");
    // The default is the bare file name, not joined with the program folder.
    EXPECT_EQ(shell::DefaultAutoConnectValue(services), QStringLiteral("quorvel.qvl"));
}

TEST(SettingsInputLanguage, IdentifiersMapToXkbLayoutsByTheirLanguage)
{
    // An identifier must be exactly eight hex digits: these are too short, contain a non-hex
    // digit, are nine digits long, are empty, or have a leading space.
    for (const char* bad : {"419", "0000041g", "000004190", "", " 0000419"})
        EXPECT_FALSE(shell::IsLayoutId(QLatin1String(bad))) << bad;
    // Lower-case hex digits are accepted.
    EXPECT_TRUE(shell::IsLayoutId(QStringLiteral("0000040c")));

    EXPECT_EQ(shell::XkbLayoutForLayoutId(QStringLiteral("00000409")), QStringLiteral("us"));
    EXPECT_EQ(shell::XkbLayoutForLayoutId(QStringLiteral("00000419")), QStringLiteral("ru"));
    EXPECT_EQ(shell::XkbLayoutForLayoutId(QStringLiteral("00000422")), QStringLiteral("ua"));
    // The leading digits differ from 00000409, but the identifier still maps by its language part.
    EXPECT_EQ(shell::XkbLayoutForLayoutId(QStringLiteral("00020409")), QStringLiteral("us")); // a US variant
    EXPECT_EQ(shell::XkbLayoutForLayoutId(QStringLiteral("0000ffff")), std::nullopt);
    // Text that is not an identifier yields no layout.
    EXPECT_EQ(shell::XkbLayoutForLayoutId(QStringLiteral("ru; rm -rf")), std::nullopt);

    EXPECT_EQ(shell::LayoutIdForXkbLayout(QStringLiteral("ru")), QStringLiteral("00000419"));
    // The reverse mapping gives upper-case hex, "0000040C", not the lower-case form accepted
    // above.
    EXPECT_EQ(shell::LayoutIdForXkbLayout(QStringLiteral("fr")), QStringLiteral("0000040C"));
    EXPECT_EQ(shell::LayoutIdForXkbLayout(QStringLiteral("xx")), std::nullopt);

    // The group is the layout's position in the comma-separated list, counted from 0, and a space
    // after a comma is tolerated.
    EXPECT_EQ(shell::GroupForLayoutId(QStringLiteral("us,ru"), QStringLiteral("00000419")), 1);
    EXPECT_EQ(shell::GroupForLayoutId(QStringLiteral("us, ua"), QStringLiteral("00000422")), 1);
    EXPECT_EQ(shell::GroupForLayoutId(QStringLiteral("us"), QStringLiteral("00000419")), std::nullopt);
    // XKB has four groups.
    EXPECT_EQ(shell::GroupForLayoutId(QStringLiteral("us,ru,ua,de,fr"), QStringLiteral("0000040C")), std::nullopt);
}
