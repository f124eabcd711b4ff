#pragma once

#include "platform/sys/profile.h"
#include "shell/settingstable.h"
#include "shell/shellstate.h"
#include "store/ports.h"
#include "ui/twips.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The settings: the table and the settings file (section "Settings"), the restore pass at start-up
// and the save pass at shutdown. Window effects go through ISettingsMainWindow, so the passes run
// against a fake main window in tests.
namespace qvl::shell {

inline const QString kTrue = QStringLiteral("True");
inline const QString kFalse = QStringLiteral("False");

// Rows of the settings table (row = setting + 10 * part).
namespace row {
inline constexpr int Master = 0;
inline constexpr int WindowSize = 1;
inline constexpr int WindowLocation = 2;
inline constexpr int GroupName = 3;
inline constexpr int AutoConnect = 4;
inline constexpr int MyCommand = 5;
inline constexpr int InputLanguage = 6;
inline constexpr int Fonts = 7;
inline constexpr int Extended = 8;
inline constexpr int Processing = 9; // combined: row 0 + row 8 at start
inline constexpr int Height = 11;
inline constexpr int Left = 12;
inline constexpr int GroupNameValue = 13;
inline constexpr int AutoConnectValue = 14;
inline constexpr int MyCommandValue = 15;
inline constexpr int InputLanguageValue = 16;
inline constexpr int FontsText = 17; // combined: row 0 + row 7 at start
inline constexpr int Width = 21;
inline constexpr int Top = 22;
} // namespace row

inline const QString kDefaultGroupName = QStringLiteral("Группа");

// What other parts of the program do for the settings. Until they are set, the reader does nothing
// and the writer gives nothing, which means "write nothing": a stub giving "" would erase the
// stored list at exit.
struct SettingsHooks
{
    std::function<void(const QString&)> parseProcessingState;
    std::function<std::optional<QString>()> serializeProcessingState;
    // Unset: the X keyboard groups (SetInputLanguage / GetInputLanguage).
    std::function<void(const QString&)> setInputLanguage;
    std::function<std::optional<QString>()> getInputLanguage;
};

// The main window as the settings see it. Sizes and positions are outer values in twips.
class ISettingsMainWindow
{
public:
    virtual ~ISettingsMainWindow() = default;
    virtual bool isLoaded() const = 0;
    // The whole screen (not the work area).
    virtual QSize screenSizeTwips() const = 0;
    virtual ui::TwipRect outerRect() const = 0;
    virtual void setOuterSize(int width, int height) = 0;
    virtual void moveTo(int left, int top) = 0;
    virtual void centre() = 0;
    virtual bool isMinimized() const = 0;
    // Hidden, and out of the minimised state (still hidden).
    virtual void hideForSaving() = 0;
    virtual void setGroupLabel(const QString& caption) = 0;
    virtual void setMyCommandButtonVisible(bool visible) = 0;
    // Checks the menu item of a handler name ("" leaves none checked).
    virtual void markMyCommandMenu(const QString& handlerName) = 0;
    virtual void setFontMenusEnabled(bool enabled) = 0;
    virtual void setExtendedMenusVisible(bool visible) = 0;
    // The fonts and colours text; nothing means "write nothing".
    virtual void applyFontSettings(const QString& text) = 0;
    virtual std::optional<QString> serializeFontSettings() const = 0;
};

// Everything the passes and the settings windows share.
struct SettingsContext
{
    SettingsTable& table;
    ShellState& shell; // sIniFilePath, sIniDbPath, bSettingsFound
    store::IShellServices& services;
    store::IMessages& messages;
    SettingsHooks& hooks;
};

// The settings file: the default one, or an existing ".ini" file named on the command line (letter
// case counts; quotes and * ? < > | are removed first, "/" stays).
QString ResolveIniPath(const QString& defaultIniPath, const QString& commandLine);

// One value ("" when missing); a non-empty one adds 1 to nonEmptyCount. Empty names give "".
QString ReadIniValue(const QString& file, const QString& section, const QString& key, int& nonEmptyCount);

// Writes into sIniFilePath, section "Settings", keeping what each failed write came to, and warns
// once about them (report()).
class SettingsWriter
{
public:
    SettingsWriter(const QString& file, store::IMessages& messages) : m_file(file), m_messages(messages) {}
    bool write(const QString& key, const QString& value);
    int failures() const { return int(m_failures.size()); }
    // One warning naming the file and each cause when any write failed; true when one was shown.
    bool report();

    struct Failure
    {
        QString key;
        sys::ProfileWrite cause;
    };

private:
    QString m_file;
    store::IMessages& m_messages;
    std::vector<Failure> m_failures;
};

// The warning shown once for the failed writes of a pass: the file, then each cause in Russian
// (a cause of the file once, a value's cause with the setting's name).
QString FailedSettingsWriteText(const QString& iniFilePath, const std::vector<SettingsWriter::Failure>& failures);
inline const QString kFailedSettingsWriteTitle = QStringLiteral("Настройки не сохранены");

// A switch read as a truth value: "True"/"False" in any letter case, or a number (non-zero is on).
std::optional<bool> SettingTruthValue(const QString& value);

// A path from the settings: a relative one written on Windows ("sub\n.qvl") gets "/".
QString SettingsPathFromFile(const QString& path);

// The default of row 14: the default database, relative to the program's folder.
QString DefaultAutoConnectValue(const store::IShellServices& services);

// The passes.
void RestoreSettingsAtStart(SettingsContext& ctx, ISettingsMainWindow& window);
void SaveSettingsAtExit(SettingsContext& ctx, ISettingsMainWindow* window);

// The open/create window's "open by default": rows 0 and 4 "True" and row 14 the path, in the
// table and the file. False (after a warning) when a write failed.
bool RememberDefaultDatabase(SettingsContext& ctx, const QString& path);

// Input language: layout identifiers are eight hexadecimal digits whose low word is the language
// ("00000419" is Russian); the X keyboard groups are matched by their layout names.
bool IsLayoutId(const QString& id);
std::optional<QString> XkbLayoutForLayoutId(const QString& id);
std::optional<QString> LayoutIdForXkbLayout(const QString& layout);
// The group whose layout (from a "_XKB_RULES_NAMES" layout list such as "us,ru") matches.
std::optional<int> GroupForLayoutId(const QString& layoutList, const QString& id);
// Switches to the group of that layout where there is one; otherwise nothing happens.
void SetInputLanguage(const QString& id);
// The identifier of the active group's layout; nothing without X or for an unknown layout.
std::optional<QString> GetInputLanguage();

} // namespace qvl::shell
