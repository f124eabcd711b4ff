/*
 * Wires the shell together. AppContext owns the note store and the ports it talks through, and
 * fills in defaults for any ports the caller left empty. It hooks the UI layer's global callbacks
 * to itself and clears them again on destruction. StartApplication runs start-up in a fixed order:
 * the settings file path, the default key, the hidden main window with its settings restored, then
 * the database connect under a wait popup, and last the showing of the window. endSession and
 * shutdown drive the end, with settings saved as the forms unload, while MainWindowProxy lets the
 * store reach the main window only while it exists.
 */
#include "shell/appcontext.h"

#include "platform/sys/account.h"
#include "platform/sys/clock.h"
#include "platform/sys/profile.h"
#include "platform/sys/program.h"
#include "shell/settings_mainwindow.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "store/windows/Frm1b.h"
#include "store/windows/storeui.h"
#include "tools/processingstate.h"
#include "ui/core/pathutil.h"
#include "ui/core/textutil.h"
#include "ui/filedialog.h"
#include "ui/form.h"
#include "ui/formregistry.h"
#include "ui/modal.h"
#include "ui/noteedit.h"
#include "ui/runguard.h"
#include "ui/textbox.h"
#include "ui/viewers.h"
#include "ui/windowops.h"

#include <QApplication>
#include <QTimer>

namespace qvl::shell {

// Forwards the store's window calls to the main window while it exists; once it is gone (at the
// end of shutdown) they do nothing.
class MainWindowProxy : public store::IMainWindow
{
public:
    // A guarded pointer that turns null when the main window is deleted, which turns each call
    // below into a no-op or a default answer.
    QPointer<Frm1> target;

    QString groupText() const override { return target ? target->groupText() : QString(); }
    void setGroupText(const QString& t) override
    {
        if (target)
            target->setGroupText(t);
    }
    store::TextSelection groupSelection() const override
    {
        return target ? target->groupSelection() : store::TextSelection{};
    }
    void setGroupSelection(int s, int n) override
    {
        if (target)
            target->setGroupSelection(s, n);
    }
    void setGroupItems(const QStringList& g) override
    {
        if (target)
            target->setGroupItems(g);
    }
    void setGroupChanged(bool c) override
    {
        if (target)
            target->setGroupChanged(c);
    }
    QString filterText() const override { return target ? target->filterText() : QString(); }
    void clearList() override
    {
        if (target)
            target->clearList();
    }
    void setListItems(const QStringList& t) override
    {
        if (target)
            target->setListItems(t);
    }
    // -1 answers "no selected row" when there is no window.
    int listSelectedRow() const override { return target ? target->listSelectedRow() : -1; }
    QString titleText() const override { return target ? target->titleText() : QString(); }
    void setTitleText(const QString& t) override
    {
        if (target)
            target->setTitleText(t);
    }
    QString noteText() const override { return target ? target->noteText() : QString(); }
    void setNoteText(const QString& t) override
    {
        if (target)
            target->setNoteText(t);
    }
    void setEditorsChanged(bool c) override
    {
        if (target)
            target->setEditorsChanged(c);
    }
    void clearLoadedNote() override
    {
        if (target)
            target->clearLoadedNote();
    }
    void repaint() override
    {
        if (target)
            target->repaint();
    }
    void setDatabaseMenusEnabled(bool e) override
    {
        if (target)
            target->setDatabaseMenusEnabled(e);
    }
    void setEditControlsEnabled(bool e) override
    {
        if (target)
            target->setEditControlsEnabled(e);
    }
    void updateStatusLine() override
    {
        if (target)
            target->updateStatusLine();
    }
    void resetRecentRandomPicks() override
    {
        if (target)
            target->resetRecentRandomPicks();
    }
    std::optional<QPoint> positionTwips() const override
    {
        return target ? target->positionTwips() : std::nullopt;
    }
    void setCaption(const QString& caption) override
    {
        if (target)
            target->setCaption(caption);
    }
};

namespace {

class ShellServices : public store::IShellServices
{
public:
    // Holds a reference to the owning context's shell state, where the ini and database paths are
    // read and set; it must not outlive that state.
    explicit ShellServices(ShellState& shell) : m_shell(shell) {}
    QDateTime now() const override { return sys::now(); }
    QString programFolder() const override { return sys::ProgramFolder(); }
    QString programBaseName() const override { return sys::ProgramBaseName(); }
    QString programFilePath(const QString& extension) const override { return sys::GetProgramFilePath(extension); }
    QString programNamedFilePath(const QString& extension) const override
    {
        // The place is gathered again on each call, so a change in the folder's rights is seen.
        return sys::GetProgramNamedFilePath(extension, sys::CurrentProgramPlace());
    }
    QString programVersion() const override { return sys::ProgramVersionText(); }
    QString commandLine() const override { return sys::ProgramCommandLine(); }
    QString iniDbPath() const override { return m_shell.sIniDbPath; }
    void setIniDbPath(const QString& path) override { m_shell.sIniDbPath = path; }
    QString defaultCaption() const override { return m_shell.sDefaultCaption; }
    QString iniFilePath() const override { return m_shell.sIniFilePath; }

    void showTextViewer(const QString& caption, const QString& text) override
    {
        // Loaded, captioned and placed over the main window before it is shown, so it first
        // appears in its place.
        auto* viewer = new ui::Frm2; // owns itself; unloading deletes it
        viewer->load();
        ui::SetCaption(viewer, caption);
        ui::PlaceFormOverOwner(viewer, ui::FindForm(QStringLiteral("Frm1")), false);
        ui::ProcessEventsHoldingForms(QEventLoop::ExcludeUserInputEvents);
        viewer->show();
        // Not through SetLargeText: a report is shown whether or not a database is connected.
        viewer->textBox()->setPlainText(text);
    }

private:
    ShellState& m_shell;
};

class SystemAccount : public store::IAccount
{
public:
    QString userName() const override { return sys::currentUserName(); }
    QString hostName() const override { return sys::currentHostName(); }
};

} // namespace

// m_mainProxy is made in the initializer list because the store below is handed a reference to it.
AppContext::AppContext(Ports ports) : m_ports(std::move(ports)), m_mainProxy(std::make_unique<MainWindowProxy>())
{
    if (!m_ports.messages)
        m_ports.messages = std::make_unique<store::StoreMessages>();
    if (!m_ports.popup)
        m_ports.popup = std::make_unique<store::StoreProgressPopup>();
    // The default services share m_shell with this context, so paths they set are what the context
    // reads.
    if (!m_ports.services)
        m_ports.services = std::make_unique<ShellServices>(m_shell);
    if (!m_ports.account)
        m_ports.account = std::make_unique<SystemAccount>();
    // The store gets references to the ports, which must stay in m_ports for its lifetime; until
    // restoreSettingsAtStart sets the proxy's target, its calls to the main window do nothing.
    m_store = std::make_unique<store::NoteStore>(*m_ports.messages, *m_mainProxy, *m_ports.popup, *m_ports.services,
                                                 *m_ports.account);
    m_settings.InitSettingKeys();

    // These global hooks capture this; the destructor resets each of them, so none calls into a
    // destroyed context.
    ui::SetMainWindowHooks({
        [this] { return m_frm1 && m_frm1->alwaysOnTop(); },
        [this] { return m_frm1 ? m_frm1->backColor() : QColor(); },
    });
    // The unload of the last form ends the application through finished.
    ui::SetLastFormUnloadedHandler([this] { emit finished(); });
    ui::SetConnectedSource([this] { return m_store->state().isConnected; });

    // The text-processing list lives in the tools' state between runs of its window.
    m_settingsHooks.parseProcessingState = [this](const QString& value) {
        tools::ParseProcessingState(m_tools.vProcessingState, value);
    };
    m_settingsHooks.serializeProcessingState = [this]() -> std::optional<QString> {
        if (!m_tools.vProcessingState)
            return std::nullopt; // never had a list: keep what the file holds
        return tools::SerializeProcessingState(m_tools.vProcessingState);
    };
}

AppContext::~AppContext()
{
    ui::StopClosingModals();
    ui::SetMainWindowHooks({});
    ui::SetLastFormUnloadedHandler({});
    ui::SetConnectedSource({});
}

QString AppContext::settingValue(int row) const
{
    // A row that is negative, or kRows and above, gives "" instead of reading past the table.
    return row >= 0 && row < SettingsTable::kRows ? m_settings.value[row] : QString();
}

SettingsContext AppContext::settingsContext()
{
    return {m_settings, m_shell, *m_ports.services, *m_ports.messages, m_settingsHooks};
}

void AppContext::resolveIniPath()
{
    // Needs both the default ini path and the command line, so the services must be in place
    // first.
    m_shell.sIniFilePath =
        ResolveIniPath(m_ports.services->programFilePath(QStringLiteral("ini")), m_ports.services->commandLine());
}

void AppContext::restoreSettingsAtStart()
{
    // The main window is loaded hidden; every later step works on it.
    if (!m_frm1) {
        // Made only once; the proxy is pointed at it before load, so the store's calls during
        // loading already reach the window.
        m_frm1 = new Frm1(*this);
        m_mainProxy->target = m_frm1;
        m_frm1->load();
    }
    Frm1SettingsWindow window(m_frm1);
    SettingsContext ctx = settingsContext();
    RestoreSettingsAtStart(ctx, window);
}

void AppContext::StartApplication()
{
    // Stays false until the connect is over; while it is false, endSession leaves the closing to
    // the end of start-up.
    m_shell.bStartupDone = false;
    m_shell.sDefaultCaption = sys::ProgramTitle();
    m_shell.sLastSearchText.clear();
    m_shell.sVersionText = sys::ProgramVersionText();
    m_shell.lHybridTestPhase = 1;

    resolveIniPath();
    // The default key is a setting the program reads and never writes.
    m_keys.startUp(sys::ReadProfileString(m_shell.sIniFilePath, kSettingsSection, QStringLiteral("DefaultKey")));
    restoreSettingsAtStart();

    m_shell.sStatusLineMode = QStringLiteral("ver.");
    m_shell.lDeleteDefaultButton = 0;
    m_store->buildPcUserStamp();
    ui::ProcessEventsHoldingForms();

    // Held by QPointer because the popup may be unloaded and deleted while connecting; it is
    // tested before each use.
    QPointer<ui::Frm0_PopUp> popup = ui::LoadWaitPopUp(QStringLiteral("Подключение"), ui::PopUpConnectingText());

    ui::ClipMainWindowToWorkArea(true);
    m_store->disconnectDatabase(false);
    m_store->resolveStartupDatabasePath();
    store::InitSchemaNames(m_store->state().schema);
    store::ResetResultTable(m_store->state().resultTable, m_store->state().schema);

    // Connects only when the resolved database file exists; otherwise start-up goes on
    // unconnected.
    if (ui::core::PathExists(m_store->state().connectedDbPath)) {
        if (popup)
            popup->setWindowTitle(ui::PopUpConnectingCaption(popup->tag()));
        QString path;
        m_store->connectDatabase(path, false);
        // The connect has just filled the list, and nothing since has touched the window: a second
        // fill on the unchanged file would only repeat the first, at the cost of a whole read.
        if (!m_store->listFillIsCurrent())
            m_store->searchNotes(false);
    }
    // Released whether or not a connect took place.
    ui::UnloadAndReleaseForm(popup);

    m_shell.bStartupDone = true;
    // endSession returned early while start-up ran, so the close it asked for happens here, before
    // the window is shown.
    if (m_sessionEnding) {
        // The session ended during start-up: the boxes open then have been closed; end now.
        closeForSessionEnd();
        return;
    }
    // Shown only now; every earlier step worked on it hidden.
    m_frm1->show();

    if (!m_store->state().isConnected && !m_shell.bSettingsFound) {
        // First run: the open/create window follows once the main window is on screen.
        QPointer<Frm1> frm1 = m_frm1;
        // The window may be closed or unloading within the 500 ms, so the guarded pointer and its
        // state are checked before the menu command runs.
        QTimer::singleShot(500, this, [frm1] {
            if (frm1 && !frm1->isUnloading())
                frm1->mnu1a_Click();
        });
    }
}

void AppContext::endSession()
{
    // Set first, so that a start-up still running sees it at its end.
    m_sessionEnding = true;
    // A long command (a template run) stops first; the session ends once it has returned.
    if (ui::RunGuardHeld()) {
        // Asks the running command to stop and calls endSession again once it has returned; the
        // flag stays set meanwhile.
        ui::RequestQuit([this] { endSession(); });
        return;
    }
    ui::CloseOpenModals();
    // Start-up ends first; it closes the program at its end.
    if (!m_shell.bStartupDone && m_frm1)
        return;
    // The close waits until no modal event loop is running, so it is not done from inside one.
    ui::WhenNoModalLoop(this, [this] { closeForSessionEnd(); });
}

void AppContext::closeForSessionEnd()
{
    // Nobody answers any more: the close question and what follows it end at once, each with
    // the answer it names for the end of a session.
    if (!m_frm1) {
        // With no main window there is nothing to unload, so the application ends directly.
        emit finished();
        return;
    }
    // An unload already under way is not started a second time.
    if (!m_frm1->isUnloading())
        ui::UnloadForm(m_frm1);
}

void AppContext::shutdown()
{
    // Every call after the first does nothing.
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    // Frm5 is unloaded on its own before all the other forms.
    if (QWidget* frm5 = ui::FindForm(QStringLiteral("Frm5")))
        ui::UnloadForm(frm5);
    UnloadAllForms();
}

void AppContext::UnloadAllForms()
{
    // The settings save is handed to the unload of all forms to run as part of it, rather than
    // before it starts.
    ui::UnloadAllForms([this] { saveSettingsAtExit(); });
}

void AppContext::saveSettingsAtExit()
{
    Frm1SettingsWindow window(m_frm1);
    SettingsContext ctx = settingsContext();
    SaveSettingsAtExit(ctx, &window);
}

void AppContext::openCreateDatabaseWindow()
{
    store::OpenCreateDbPorts ports;
    ports.chooseDatabaseFile = [this](const QString& start, const QString& title) {
        return ui::ChooseDatabaseFile(start, title, m_ports.services->programFolder());
    };
    ports.rememberDefaultDatabase = [this](const QString& path) {
        SettingsContext ctx = settingsContext();
        RememberDefaultDatabase(ctx, path);
    };
    // With no main window there is no edit to offer saving, so the command goes ahead.
    ports.offerToSaveEdit = [this] { return !m_frm1 || m_frm1->OfferToSaveBeforeCommand(); };
    auto* window = new store::Frm1b(*m_store, std::move(ports)); // owns itself; unloading deletes it
    window->load();
    window->show();
}

} // namespace qvl::shell
