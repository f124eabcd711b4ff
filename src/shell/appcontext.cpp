#include "shell/appcontext.h"

#include "shell/windows/Frm1.h"
#include "store/notestore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

namespace qvl::shell {

// Forwards the store's window calls to the main window while it exists; once it is gone (at the
// end of shutdown) they do nothing.
class MainWindowProxy : public store::IMainWindow
{
public:
    QPointer<Frm1> target;

    QString groupText() const override { return target ? target->groupText() : QString(); }
    void setGroupText(const QString& t) override { if (target) target->setGroupText(t); }
    store::TextSelection groupSelection() const override { return target ? target->groupSelection() : store::TextSelection{}; }
    void setGroupSelection(int s, int n) override { if (target) target->setGroupSelection(s, n); }
    void setGroupItems(const QStringList& g) override { if (target) target->setGroupItems(g); }
    void setGroupChanged(bool c) override { if (target) target->setGroupChanged(c); }
    QString filterText() const override { return target ? target->filterText() : QString(); }
    void clearList() override { if (target) target->clearList(); }
    void setListItems(const QStringList& t) override { if (target) target->setListItems(t); }
    int listSelectedRow() const override { return target ? target->listSelectedRow() : -1; }
    QString titleText() const override { return target ? target->titleText() : QString(); }
    void setTitleText(const QString& t) override { if (target) target->setTitleText(t); }
    QString noteText() const override { return target ? target->noteText() : QString(); }
    void setNoteText(const QString& t) override { if (target) target->setNoteText(t); }
    void setEditorsChanged(bool c) override { if (target) target->setEditorsChanged(c); }
    QString currentNoteId() const override { return target ? target->currentNoteId() : QStringLiteral("-1"); }
    void setCurrentNoteId(const QString& id) override { if (target) target->setCurrentNoteId(id); }
    void repaint() override { if (target) target->repaint(); }
    void setDatabaseMenusEnabled(bool e) override { if (target) target->SetDatabaseMenusEnabled(e); }
    void setEditControlsEnabled(bool e) override { if (target) target->SetEditControlsEnabled(e); }
    void updateStatusLine() override { if (target) target->updateStatusLine(); }
    void resetRecentRandomPicks() override { if (target) target->resetRecentRandomPicks(); }
};

} // namespace qvl::shell

#include "platform/sys/account.h"
#include "platform/sys/clock.h"
#include "platform/sys/profile.h"
#include "platform/sys/program.h"
#include "shell/core/pathutil.h"
#include "shell/core/textutil.h"
#include "shell/util/form.h"
#include "shell/util/formregistry.h"
#include "shell/util/shellmessages.h"
#include "shell/util/textbox.h"
#include "shell/util/viewers.h"
#include "shell/util/windowops.h"

namespace qvl::shell {

namespace {

class ShellServices : public store::IShellServices
{
public:
    explicit ShellServices(ShellState& shell) : m_shell(shell) {}
    QDateTime now() const override { return sys::now(); }
    QString programFolder() const override { return sys::ProgramFolder(); }
    QString programBaseName() const override { return sys::ProgramBaseName(); }
    QString programFilePath(const QString& extension) const override { return sys::GetProgramFilePath(extension); }
    QString programVersion() const override { return sys::ProgramVersionText(); }
    QString commandLine() const override { return sys::ProgramCommandLine(); }
    QString iniDbPath() const override { return m_shell.sIniDbPath; }
    void setIniDbPath(const QString& path) override { m_shell.sIniDbPath = path; }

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

AppContext::AppContext(Ports ports) : m_ports(std::move(ports)), m_mainProxy(std::make_unique<MainWindowProxy>())
{
    if (!m_ports.messages)
        m_ports.messages = std::make_unique<shellutil::ShellMessages>();
    if (!m_ports.popup)
        m_ports.popup = std::make_unique<shellutil::ShellProgressPopup>();
    if (!m_ports.services)
        m_ports.services = std::make_unique<ShellServices>(m_shell);
    if (!m_ports.account)
        m_ports.account = std::make_unique<SystemAccount>();
    m_store = std::make_unique<store::NoteStore>(*m_ports.messages, *m_mainProxy, *m_ports.popup, *m_ports.services,
                                                 *m_ports.account);
    m_settings.InitSettingKeys();

    shellutil::SetMainWindowHooks({
        [this] { return m_frm1 && m_frm1->alwaysOnTop(); },
        [this] { return m_frm1 ? m_frm1->backColor() : QColor(); },
    });
    shellutil::SetLastFormUnloadedHandler([this] { emit finished(); });
    shellutil::SetConnectedSource([this] { return m_store->state().isConnected; });
}

AppContext::~AppContext()
{
    shellutil::SetMainWindowHooks({});
    shellutil::SetLastFormUnloadedHandler({});
    shellutil::SetConnectedSource({});
}

QString AppContext::settingValue(int row) const
{
    return row >= 0 && row < SettingsTable::kRows ? m_settings.value[row] : QString();
}

void AppContext::resolveIniPath()
{
    m_shell.sIniFilePath = m_ports.services->programFilePath(QStringLiteral("ini"));
    const QString commandLine = shellcore::FilterPathChars(shellcore::TrimBlanks(m_ports.services->commandLine()));
    if (commandLine.endsWith(QLatin1String(".ini"), Qt::CaseSensitive) && shellcore::PathExists(commandLine))
        m_shell.sIniFilePath = commandLine;
}

void AppContext::restoreSettingsAtStart()
{
    // The main window is loaded hidden; every later step works on it.
    if (!m_frm1) {
        m_frm1 = new Frm1(*this);
        m_mainProxy->target = m_frm1;
        m_frm1->load();
    }
    int found = 0;
    for (int row = 0; row < SettingsTable::kRows; ++row) {
        if (m_settings.key[row].isEmpty())
            continue;
        const QString raw = sys::ReadProfileString(m_shell.sIniFilePath, kSettingsSection, m_settings.key[row]);
        if (!raw.isEmpty())
            ++found;
        m_settings.value[row] = raw;
    }
    for (int row : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        if (m_settings.value[row].isEmpty())
            m_settings.value[row] = QStringLiteral("False");
    if (m_settings.value[0] == QLatin1String("True") && m_settings.value[4] == QLatin1String("True"))
        m_ports.services->setIniDbPath(QString(m_settings.value[14]).replace(QLatin1Char('\\'), QLatin1Char('/')));
    shellutil::CenterMainWindow();
    m_frm1->SetExtendedMenusVisible(m_settings.value[8].compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    m_shell.bSettingsFound = found > 0;
}

void AppContext::StartApplication()
{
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
    auto& account = *m_ports.account;
    m_store->state().pcUserText =
        QStringLiteral("pc [") + account.hostName() + QStringLiteral("], user [") + account.userName() + QLatin1Char(']');
    QCoreApplication::processEvents();

    QPointer<shellutil::Frm0_PopUp> popup = new shellutil::Frm0_PopUp;
    popup->load();

    shellutil::ClipMainWindowToWorkArea(true);
    m_store->disconnectDatabase(false);
    m_store->resolveStartupDatabasePath();
    store::InitSchemaNames(m_store->state().schema);
    store::ResetResultTable(m_store->state().resultTable, m_store->state().schema);

    if (shellcore::PathExists(m_store->state().connectedDbPath)) {
        if (popup)
            popup->setWindowTitle(shellutil::PopUpConnectingCaption(popup->tag()));
        QString path;
        m_store->connectDatabase(path, false);
        m_store->searchNotes(false);
    }
    shellutil::UnloadAndReleaseForm(popup);

    m_shell.bStartupDone = true;
    m_frm1->show();

    if (!m_store->state().isConnected && !m_shell.bSettingsFound) {
        // First run: the open/create window follows once the main window is on screen.
        QPointer<Frm1> frm1 = m_frm1;
        QTimer::singleShot(500, this, [frm1] {
            if (frm1 && !frm1->isUnloading())
                frm1->mnu1a_Click();
        });
    }
}

void AppContext::shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    if (QWidget* frm5 = shellutil::FindForm(QStringLiteral("Frm5")))
        shellutil::UnloadForm(frm5);
    UnloadAllForms();
}

void AppContext::UnloadAllForms()
{
    shellutil::UnloadAllForms([this] { saveSettingsAtExit(); });
}

void AppContext::saveSettingsAtExit() {}

void AppContext::openCreateDatabaseWindow() {}

} // namespace qvl::shell
