/*
 * Reads and writes the settings table against an ini file in two passes. RestoreSettingsAtStart
 * reads each switch row and its value rows through ReadIniValue. It keeps what was read, or a
 * default, in the table, and acts on the window only when the master switch and the row's own
 * switch both read exactly "True". SaveSettingsAtExit later decides from those same table values,
 * so it depends on the restore having run. It writes through a SettingsWriter that gathers every
 * failed write and shows one warning at the end, as RememberDefaultDatabase also does for the
 * auto-connect rows.
 */
#include "shell/settings.h"

#include "platform/sys/profile.h"
#include "platform/sys/program.h"
#include "ui/core/pathutil.h"
#include "ui/core/textutil.h"

#include <QDir>

#include <cmath>

namespace qvl::shell {

namespace {

// Two "True" table values joined; rows FontsText and Processing hold such a join after the restore
// pass, so one comparison with this tests two switches at once.
const QString kTrueTrue = QStringLiteral("TrueTrue");

// A number of twips as the file holds it; whole numbers in practice, decimals accepted.
std::optional<double> twipsValue(const QString& text)
{
    // A text that does not parse, or parses to a value that is not finite, gives nothing, so the
    // size and position checks below only ever compare finite numbers.
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Decimal twips accepted by twipsValue become whole ones here before they reach the window.
int wholeTwips(double v)
{
    return ui::RoundHalfEven(v);
}

} // namespace

QString ResolveIniPath(const QString& defaultIniPath, const QString& commandLine)
{
    // Blanks are trimmed before the characters are filtered, so a quoted name with spaces around
    // it still resolves.
    const QString path = ui::core::FilterPathChars(ui::core::TrimBlanks(commandLine));
    // The suffix check is case-sensitive: "  my.INI " falls back to the default even when that
    // file exists.
    if (!path.isEmpty() && path.endsWith(QLatin1String(".ini"), Qt::CaseSensitive) && ui::core::PathExists(path))
        return path;
    return defaultIniPath;
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key, int& nonEmptyCount)
{
    // An empty name neither reads the file nor counts, so it behaves like a missing value.
    if (file.isEmpty() || section.isEmpty() || key.isEmpty())
        return QString();
    const QString value = sys::ReadProfileString(file, section, key);
    if (!value.isEmpty())
        ++nonEmptyCount;
    return value;
}

bool SettingsWriter::write(const QString& key, const QString& value)
{
    // An empty file or key is recorded as BadName without touching the file.
    const sys::ProfileWrite result = m_file.isEmpty() || key.isEmpty()
                                         ? sys::ProfileWrite::BadName
                                         : sys::TryWriteProfileString(m_file, kSettingsSection, key, value);
    if (result == sys::ProfileWrite::Written)
        return true;
    // Every result other than Written is kept with its key, so one writer holds all the failures
    // of a pass for report().
    m_failures.push_back({key, result});
    return false;
}

bool SettingsWriter::report()
{
    // With no failures, nothing is shown and the caller learns that nothing went wrong.
    if (m_failures.empty())
        return false;
    m_messages.message(FailedSettingsWriteText(m_file, m_failures), kFailedSettingsWriteTitle,
                       store::MsgIcon::Exclamation);
    return true;
}

QString FailedSettingsWriteText(const QString& iniFilePath, const std::vector<SettingsWriter::Failure>& failures)
{
    QStringList causes;
    for (const SettingsWriter::Failure& f : failures) {
        QString cause;
        switch (f.cause) {
        case sys::ProfileWrite::Written:
            // Written never reaches the list through write(), but it is skipped here so it never
            // adds a line.
            continue;
        case sys::ProfileWrite::NotWritable:
            cause = QStringLiteral("Файл недоступен для записи.");
            break;
        case sys::ProfileWrite::Unreadable:
            cause = QStringLiteral("Файл не удалось прочитать, поэтому он не перезаписан.");
            break;
        case sys::ProfileWrite::LineBreakInValue:
            cause = QStringLiteral("Значение настройки ") + f.key + QStringLiteral(" содержит перевод строки.");
            break;
        case sys::ProfileWrite::NotInCodePage:
            cause = QStringLiteral("Значение настройки ") + f.key +
                    QStringLiteral(" содержит символы, которых нет в кодировке Windows-1251.");
            break;
        case sys::ProfileWrite::BadName:
            cause = QStringLiteral("Имя настройки ") + f.key + QStringLiteral(" не может быть записано в файл.");
            break;
        }
        // File causes carry no key, so three keys failing with NotWritable give one line; value
        // causes name their key, so each key gets its own line.
        if (!causes.contains(cause))
            causes.append(cause);
    }
    // The path stands on its own line, then a blank line, then one cause per line, all separated
    // by CRLF.
    return QStringLiteral("Не удалось записать настройки в файл\r\n") + iniFilePath + QStringLiteral("\r\n\r\n") +
           causes.join(QStringLiteral("\r\n"));
}

std::optional<bool> SettingTruthValue(const QString& value)
{
    // "TRUE" and "true" count as true; a number decides by zero: "2" gives true, "0.0" false, and
    // "yes" gives nothing.
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = twipsValue(value))
        return *n != 0;
    return std::nullopt;
}

QString SettingsPathFromFile(const QString& path)
{
    // Empty and absolute paths come back unchanged; only a relative one has its backslashes turned
    // into "/", so sub\x.qvl becomes sub/x.qvl.
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString DefaultAutoConnectValue(const store::IShellServices& services)
{
    // The program's own "qvl" file, expressed relative to the program folder.
    return sys::MakeRelativeToProgramFolder(services.programFilePath(QStringLiteral("qvl")), services.programFolder());
}

void RestoreSettingsAtStart(SettingsContext& ctx, ISettingsMainWindow& window)
{
    SettingsTable& t = ctx.table;
    const QString file = ctx.shell.sIniFilePath;
    // Counts every non-empty read of the pass; it decides bSettingsFound at the end.
    int found = 0;
    const auto read = [&](int r) { return ReadIniValue(file, kSettingsSection, t.key[r], found); };
    // Each value is kept as read, or its default when the file has none; the switches decide by
    // what was read.
    const auto keep = [&](int r, const QString& asRead, const QString& fallback) {
        t.value[r] = asRead.isEmpty() ? fallback : asRead;
    };
    const QSize screen = window.screenSizeTwips();

    // The master switch is read first because applies() captures it for every row below; it
    // defaults to "False".
    const QString masterSwitch = read(row::Master);
    keep(row::Master, masterSwitch, kFalse);
    // A setting applies only while the master switch and its own switch read exactly "True".
    const auto applies = [&masterSwitch](const QString& ownSwitch) {
        return masterSwitch == kTrue && ownSwitch == kTrue;
    };

    const QString windowSizeSwitch = read(row::WindowSize);
    keep(row::WindowSize, windowSizeSwitch, kFalse);
    keep(row::Height, read(row::Height), QStringLiteral("0"));
    keep(row::Width, read(row::Width), QStringLiteral("0"));
    // Height and width are checked separately: on a screen 11520 twips high, a stored height of
    // 12000 keeps the current height while a valid width still applies.
    if (applies(windowSizeSwitch)) {
        // A size of 0 or less would make the window unusable; one at or above the screen's is not
        // applied either.
        const ui::TwipRect r = window.outerRect();
        int width = r.width;
        int height = r.height;
        const auto h = twipsValue(t.value[row::Height]);
        if (h && *h > 0 && *h < screen.height())
            height = wholeTwips(*h);
        const auto w = twipsValue(t.value[row::Width]);
        if (w && *w > 0 && *w < screen.width())
            width = wholeTwips(*w);
        // The window is resized only when at least one dimension actually changed.
        if (width != r.width || height != r.height)
            window.setOuterSize(width, height);
    }

    const QString windowLocationSwitch = read(row::WindowLocation);
    keep(row::WindowLocation, windowLocationSwitch, kFalse);
    keep(row::Left, read(row::Left), QStringLiteral("0"));
    keep(row::Top, read(row::Top), QStringLiteral("0"));
    if (!applies(windowLocationSwitch)) {
        // With the location switch off, the stored Left and Top are ignored and the window is
        // centred.
        window.centre();
    } else {
        auto left = twipsValue(t.value[row::Left]);
        // A missing, non-numeric or negative coordinate is rewritten to "0" in the table itself,
        // so the save pass and later readers see the corrected value.
        if (!left || *left < 0)
            t.value[row::Left] = QStringLiteral("0");
        auto top = twipsValue(t.value[row::Top]);
        if (!top || *top < 0)
            t.value[row::Top] = QStringLiteral("0");
        // The rows are parsed again because they may have just been replaced by "0"; after this
        // both parse, so the dereferences below hold.
        left = twipsValue(t.value[row::Left]);
        top = twipsValue(t.value[row::Top]);
        // A window placed too far right or down is moved to 0: on a screen 19200 twips wide, the
        // limit is about 14769, so a Left of 15000 becomes "0".
        if (*left > screen.width() / 1.3)
            t.value[row::Left] = QStringLiteral("0");
        if (*top > screen.height() / 1.1)
            t.value[row::Top] = QStringLiteral("0");
        // Parsed once more, because the checks just above may have reset either row.
        window.moveTo(wholeTwips(*twipsValue(t.value[row::Left])), wholeTwips(*twipsValue(t.value[row::Top])));
    }

    const QString groupNameSwitch = read(row::GroupName);
    const QString groupName = read(row::GroupNameValue);
    keep(row::GroupName, groupNameSwitch, kFalse);
    keep(row::GroupNameValue, groupName, kDefaultGroupName);
    if (applies(groupNameSwitch))
        window.setGroupLabel(groupName + u':');

    const QString autoConnectSwitch = read(row::AutoConnect);
    // The path is normalised before it is kept, so the table and the shell state both hold the "/"
    // form.
    const QString autoConnectPath = SettingsPathFromFile(read(row::AutoConnectValue));
    keep(row::AutoConnect, autoConnectSwitch, kFalse);
    keep(row::AutoConnectValue, autoConnectPath, DefaultAutoConnectValue(ctx.services));
    if (applies(autoConnectSwitch)) {
        // The shell state and the services both receive the path, so both see the same database.
        ctx.shell.sIniDbPath = autoConnectPath;
        ctx.services.setIniDbPath(autoConnectPath);
    }

    const QString myCommandSwitch = read(row::MyCommand);
    const QString myCommandHandler = read(row::MyCommandValue);
    keep(row::MyCommand, myCommandSwitch, kFalse);
    keep(row::MyCommandValue, myCommandHandler, QString());
    if (applies(myCommandSwitch)) {
        window.setMyCommandButtonVisible(true);
        // The handler name is passed as read; an empty one leaves no menu item checked.
        window.markMyCommandMenu(myCommandHandler);
    }

    const QString inputLanguageSwitch = read(row::InputLanguage);
    const QString inputLanguage = read(row::InputLanguageValue);
    keep(row::InputLanguage, inputLanguageSwitch, kFalse);
    keep(row::InputLanguageValue, inputLanguage, QString());
    if (applies(inputLanguageSwitch)) {
        // A set hook replaces the X keyboard-group switch, so tests need no display.
        if (ctx.hooks.setInputLanguage)
            ctx.hooks.setInputLanguage(inputLanguage);
        else
            SetInputLanguage(inputLanguage);
    }

    const QString fontsSwitch = read(row::Fonts);
    keep(row::Fonts, fontsSwitch, kFalse);
    // The table row receives the two switches joined (for example "TrueTrue"), not the fonts text;
    // SaveSettingsAtExit relies on this to know that fonts were restored. The text itself stays in
    // a local.
    t.value[row::FontsText] = t.value[row::Master] + t.value[row::Fonts];
    const QString fontsText = read(row::FontsText);
    if (applies(fontsSwitch) && !fontsText.isEmpty())
        window.applyFontSettings(fontsText);

    // The extended mode always follows the file, whatever the master switch says.
    keep(row::Extended, read(row::Extended), kFalse);
    // Read as a truth value, so "1" or "true" also works; an unreadable value leaves the menus as
    // they are.
    if (const auto extended = SettingTruthValue(t.value[row::Extended]))
        window.setExtendedMenusVisible(*extended);

    t.value[row::Processing] = t.value[row::Master] + t.value[row::Extended];
    // The list is read, and counted in found, only when the master and extended rows are both
    // exactly "True"; with no hook set, it is read and dropped.
    if (t.value[row::Processing] == kTrueTrue) {
        const QString list = read(row::Processing);
        if (ctx.hooks.parseProcessingState)
            ctx.hooks.parseProcessingState(list);
    }

    // True when at least one read of the pass returned a value.
    ctx.shell.bSettingsFound = found > 0;
}

void SaveSettingsAtExit(SettingsContext& ctx, ISettingsMainWindow* window)
{
    // A missing or unloaded window means the pass never ran against it, so nothing is hidden or
    // written.
    if (!window || !window->isLoaded())
        return;
    window->hideForSaving();
    SettingsTable& t = ctx.table;
    // Only an exact "False" stops here, after the window is hidden; any other master value goes on
    // to the row checks below.
    if (t.value[row::Master] == kFalse)
        return;

    SettingsWriter out(ctx.shell.sIniFilePath, ctx.messages);
    const bool minimized = window->isMinimized();
    const ui::TwipRect r = window->outerRect();
    // A minimised window's rectangle is not saved; a zero or negative size and a negative position
    // are skipped too, keeping what the file already holds.
    if (t.value[row::WindowSize] == kTrue && !minimized) {
        if (r.height > 0)
            out.write(t.key[row::Height], QString::number(r.height));
        if (r.width > 0)
            out.write(t.key[row::Width], QString::number(r.width));
    }
    if (t.value[row::WindowLocation] == kTrue && !minimized) {
        if (r.left >= 0)
            out.write(t.key[row::Left], QString::number(r.left));
        if (r.top >= 0)
            out.write(t.key[row::Top], QString::number(r.top));
    }
    if (t.value[row::MyCommand] == kTrue)
        out.write(t.key[row::MyCommandValue], t.value[row::MyCommandValue]);
    if (t.value[row::InputLanguage] == kTrue) {
        const std::optional<QString> active =
            ctx.hooks.getInputLanguage ? ctx.hooks.getInputLanguage() : GetInputLanguage();
        // Without a known active layout the value read at start goes back (one written on Windows).
        out.write(t.key[row::InputLanguageValue], active.value_or(t.value[row::InputLanguageValue]));
    }
    if (t.value[row::Fonts] == kTrue) {
        int unused = 0;
        // The stored text is read again at exit, without counting, to decide whether it may be
        // overwritten.
        const QString stored = ReadIniValue(ctx.shell.sIniFilePath, kSettingsSection, t.key[row::FontsText], unused);
        // Fonts that were not restored at start never overwrite a stored text.
        if (stored.isEmpty() || t.value[row::FontsText] == kTrueTrue) {
            // A font serializer that gives nothing writes nothing, so the stored text is kept.
            if (const auto text = window->serializeFontSettings())
                out.write(t.key[row::FontsText], *text);
        }
    }
    // The extended mode is written whenever the master switch is not "False", whatever its own
    // switch holds.
    out.write(t.key[row::Extended], t.value[row::Extended]);
    if (t.value[row::Processing] == kTrueTrue) {
        // An unset hook gives nothing here, so the stored list is left alone.
        if (const auto list = ctx.hooks.serializeProcessingState ? ctx.hooks.serializeProcessingState() : std::nullopt)
            out.write(t.key[row::Processing], *list);
    }
    // One warning for the whole pass, after all the writes have been tried.
    out.report();
}

bool RememberDefaultDatabase(SettingsContext& ctx, const QString& path)
{
    SettingsTable& t = ctx.table;
    SettingsWriter out(ctx.shell.sIniFilePath, ctx.messages);
    // Each row is written even when an earlier write failed, and the table is updated either way.
    t.value[row::AutoConnect] = kTrue;
    out.write(t.key[row::AutoConnect], kTrue);
    t.value[row::AutoConnectValue] = path;
    out.write(t.key[row::AutoConnectValue], path);
    // Without the master switch the choice would be ignored at the next start.
    t.value[row::Master] = kTrue;
    out.write(t.key[row::Master], kTrue);
    // False exactly when report() showed a warning.
    return !out.report();
}

} // namespace qvl::shell
