/*
 * Runs the settings window: showSettingValues copies table values into the view's boxes, and
 * applySettings writes each box back into the table and the settings file and passes its effect to
 * the main window and the store state. m_formReady is false from onLoadStart to onLoadEnd, which
 * keeps the F7 handler silent while the boxes are filled.
 */
#include "shell/settingswindow.h"

#include "platform/sys/program.h"
#include "store/storestate.h"
#include "ui/core/textutil.h"

namespace qvl::shell {

namespace {

QString switchText(bool ticked)
{
    return ticked ? kTrue : kFalse;
}

} // namespace

// Example: row7 "True" with a stored fonts text agrees and shows nothing; row7 "False" with the
// box ticked and no stored text agrees too; any other mix shows the hint.
bool ShouldShowFontHint(bool formReady, bool hintShown, bool settingsFound, bool fontsTicked, const QString& row7,
                        bool fontsStored)
{
    if (!formReady || hintShown || !settingsFound)
        return false;
    const bool agree = (row7 == kTrue && fontsStored) || (fontsTicked && row7 == kFalse && !fontsStored);
    return !agree;
}

SettingsWindowLogic::SettingsWindowLogic(SettingsContext& ctx, ISettingsMainWindow& mainWindow,
                                         store::StoreState& store, ISettingsWindowView& view)
    : m_ctx(ctx), m_main(mainWindow), m_store(store), m_view(view)
{
}

void SettingsWindowLogic::onLoadStart()
{
    // setTicked runs each box's click handler, so the not-ready flag must be set before the boxes
    // are filled.
    m_formReady = false;
    showSettingValues();
}

void SettingsWindowLogic::onLoadEnd()
{
    m_formReady = true;
    m_fontHintShown = false;
}

void SettingsWindowLogic::showSettingValues()
{
    // Only a value exactly equal to kTrue ticks a box; an empty or other value leaves it unticked.
    for (int box = 0; box <= row::Extended; ++box)
        m_view.setTicked(box, m_ctx.table.value[box] == kTrue);
    m_view.setGroupName(m_ctx.table.value[row::GroupNameValue]);
    m_view.setDatabasePath(m_ctx.table.value[row::AutoConnectValue]);
}

QString SettingsWindowLogic::storedFontsText() const
{
    int unused = 0;
    return ReadIniValue(m_ctx.shell.sIniFilePath, kSettingsSection, m_ctx.table.key[row::FontsText], unused);
}

void SettingsWindowLogic::onF7Click()
{
    // Checked before the settings file is read, so clicks made by showSettingValues cost no file
    // access.
    if (!m_formReady)
        return;
    const bool stored = !storedFontsText().isEmpty();
    if (!ShouldShowFontHint(m_formReady, m_fontHintShown, m_ctx.shell.bSettingsFound, m_view.isTicked(row::Fonts),
                            m_ctx.table.value[row::Fonts], stored))
        return;
    m_fontHintShown = true;
    m_ctx.messages.message(ui::core::WordWrapText(kFontHintText, 65), kFontHintTitle, store::MsgIcon::Exclamation);
}

void SettingsWindowLogic::onSelectDatabase()
{
    const QString current = m_view.databasePath();
    const QString chosen =
        chooseDatabaseFile ? chooseDatabaseFile(current, QStringLiteral("Укажите файл БД")) : current;
    // A cancel, or no dialog set, gives the current path back and leaves the box untouched.
    if (chosen != current)
        m_view.setDatabasePath(sys::MakeRelativeToProgramFolder(chosen, m_ctx.services.programFolder()));
}

void SettingsWindowLogic::onRestoreDefaults()
{
    // Boxes from the window-size row on are cleared; any box before it keeps its tick.
    for (int box = row::WindowSize; box <= row::Extended; ++box)
        m_view.setTicked(box, false);
    m_view.setGroupName(kDefaultGroupName);
    // The program's own name, not the default-file rule (which may give the product's file).
    m_view.setDatabasePath(sys::MakeRelativeToProgramFolder(m_ctx.services.programNamedFilePath(QStringLiteral("qvl")),
                                                            m_ctx.services.programFolder()));
    m_view.focusApply();
}

void SettingsWindowLogic::applySettings()
{
    SettingsTable& t = m_ctx.table;
    SettingsWriter out(m_ctx.shell.sIniFilePath, m_ctx.messages);
    // Each take updates the table row and then writes its key to the file.
    const auto take = [&](int r, const QString& value) {
        t.value[r] = value;
        out.write(t.key[r], value);
    };
    const bool master = m_view.isTicked(row::Master);

    take(row::Master, switchText(master));
    take(row::WindowSize, switchText(m_view.isTicked(row::WindowSize)));
    take(row::WindowLocation, switchText(m_view.isTicked(row::WindowLocation)));
    const bool groupName = m_view.isTicked(row::GroupName);
    take(row::GroupName, switchText(groupName));
    // The label shows the typed group name only with both the master and group switches ticked,
    // else the default; both get a colon.
    m_main.setGroupLabel(master && groupName ? m_view.groupName() + u':' : kDefaultGroupName + u':');
    take(row::GroupNameValue, m_view.groupName());

    const bool autoConnect = m_view.isTicked(row::AutoConnect);
    take(row::AutoConnect, switchText(autoConnect));
    // Only a ticked auto-connect sets the path the store opens; the path row is written either
    // way.
    if (autoConnect)
        m_store.dbPathToOpen = m_view.databasePath();
    take(row::AutoConnectValue, m_view.databasePath());

    const bool myCommand = m_view.isTicked(row::MyCommand);
    take(row::MyCommand, switchText(myCommand));
    // The handler name row is not edited here: a tick marks the menu with the stored name, an
    // untick clears both the menu mark and the row.
    if (myCommand) {
        m_main.markMyCommandMenu(t.value[row::MyCommandValue]);
    } else {
        m_main.markMyCommandMenu(QString());
        take(row::MyCommandValue, QString());
    }
    m_main.setMyCommandButtonVisible(master && myCommand);

    take(row::InputLanguage, switchText(m_view.isTicked(row::InputLanguage)));

    const bool fonts = m_view.isTicked(row::Fonts);
    // The table keeps the old value until the question below has been decided.
    out.write(t.key[row::Fonts], switchText(fonts));
    // Asked only when the box is unticked, the table did not already hold kFalse, and settings
    // were found at start; No empties the stored fonts text, Yes leaves the file's text.
    if (!fonts && t.value[row::Fonts] != kFalse && m_ctx.shell.bSettingsFound) {
        const store::MsgResult keep =
            m_ctx.messages.ask(kFontsQuestion, kFontsCaption, store::MsgIcon::Question, store::MsgButtons::YesNo,
                               store::MsgDefault::First, store::MsgResult::Yes); // Yes keeps what the file holds
        if (keep == store::MsgResult::No)
            out.write(t.key[row::FontsText], QString());
    }
    t.value[row::Fonts] = switchText(fonts);
    // Font menus need a connection, the fonts switch and the master switch at once.
    m_main.setFontMenusEnabled(m_store.isConnected && fonts && master);

    const bool extended = m_view.isTicked(row::Extended);
    take(row::Extended, switchText(extended));
    m_main.setExtendedMenusVisible(extended);

    out.report();
}

void SettingsWindowLogic::onUnload()
{
    // The restart notice needs the fonts switch on and the hint shown during this opening.
    if (m_ctx.table.value[row::Fonts] == kTrue && m_fontHintShown)
        m_ctx.messages.message(kRestartText, kRestartTitle, store::MsgIcon::Information);
}

} // namespace qvl::shell
