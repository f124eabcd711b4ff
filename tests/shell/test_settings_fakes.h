/*
 * Fakes that let the settings passes run without a real window or application. FakeSettingsWindow
 * implements ISettingsMainWindow and only records what the passes do to it, in public fields that
 * tests set beforehand and check afterwards. SettingsRun puts a temporary folder, a settings
 * table, shell state, fake services, messages, hooks and the window into one SettingsContext. Its
 * restore and save call the real start-up and exit passes against quorvel.ini in that folder. The
 * member order matters: ctx is declared last because it binds references to the members above it,
 * and those are constructed first.
 */
#pragma once

#include "platform/sys/codepage.h"
#include "shell/settings.h"
#include "support/fake_host.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace qvl::test {

// The main window as the settings passes see it, on the offscreen screen's 800 x 600 px at 15
// twips a pixel.
class FakeSettingsWindow : public shell::ISettingsMainWindow
{
public:
    bool isLoaded() const override { return loaded; }
    QSize screenSizeTwips() const override { return screen; }
    ui::TwipRect outerRect() const override { return rect; }
    void setOuterSize(int width, int height) override
    {
        rect.width = width;
        rect.height = height;
        // The counters let a test check how often the passes resized, moved or centred the window,
        // not just where it ended up.
        ++sizeSets;
    }
    void moveTo(int left, int top) override
    {
        rect.left = left;
        rect.top = top;
        ++moves;
    }
    void centre() override { ++centred; }
    bool isMinimized() const override { return minimized; }
    void hideForSaving() override
    {
        hidden = true;
        // Hiding also clears minimized, so any later isMinimized reads false.
        minimized = false;
    }
    void setGroupLabel(const QString& caption) override { groupLabel = caption; }
    void setMyCommandButtonVisible(bool visible) override { myCommandButton = visible; }
    void markMyCommandMenu(const QString& name) override { marked.append(name); }
    void setFontMenusEnabled(bool enabled) override { fontMenus = enabled; }
    void setExtendedMenusVisible(bool visible) override { extendedMenus = visible; }
    void applyFontSettings(const QString& text) override { fontsApplied.append(text); }
    std::optional<QString> serializeFontSettings() const override { return fontsText; }

    bool loaded = true;
    QSize screen{12000, 9000};
    // In the order left, top, width, height, at 15 twips a pixel this is 100, 80, 500 and 360 px.
    ui::TwipRect rect{1500, 1200, 7500, 5400};
    bool minimized = false;
    bool hidden = false;
    int sizeSets = 0;
    int moves = 0;
    int centred = 0;
    std::optional<QString> groupLabel;
    std::optional<bool> myCommandButton;
    QStringList marked;
    std::optional<bool> fontMenus;
    std::optional<bool> extendedMenus;
    QStringList fontsApplied;
    std::optional<QString> fontsText; // what the fonts serialise to; nothing: write nothing
};

// One settings file in a program folder of its own, with the table, state and ports of a run.
struct SettingsRun
{
    SettingsRun()
    {
        // The table's keys are set up before any pass reads or writes rows.
        table.InitSettingKeys();
        services.folder = dir.path();
        // The shell state points at this folder's quorvel.ini, so restore and save use that file.
        shell.sIniFilePath = iniPath();
    }

    QString iniPath() const { return dir.filePath(QStringLiteral("quorvel.ini")); }

    // Writes the file: Windows-1251 bytes of text, or raw bytes.
    void putIni(const QString& text) const { putBytes(sys::toCp1251(text)); }
    void putBytes(const QByteArray& bytes) const
    {
        QFile f(iniPath());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString iniText() const { return sys::fromCp1251(iniBytes()); }

    void restore() { shell::RestoreSettingsAtStart(ctx, window); }
    void save() { shell::SaveSettingsAtExit(ctx, &window); }
    // The row is cast to size_t and used as an index into the table's values, so it must be a
    // valid row.
    const QString& value(int row) const { return table.value[size_t(row)]; }

    QTemporaryDir dir;
    shell::SettingsTable table;
    shell::ShellState shell;
    FakeShellServices services;
    FakeMessages messages;
    shell::SettingsHooks hooks;
    FakeSettingsWindow window;
    // ctx is declared after every member it refers to, so those members already exist when it
    // binds to them.
    shell::SettingsContext ctx{table, shell, services, messages, hooks};
};

} // namespace qvl::test
