#pragma once

#include "crypto/cryptstate.h"
#include "shell/settings.h"
#include "shell/settingstable.h"
#include "shell/shellstate.h"
#include "store/ports.h"
#include "tools/toolsstate.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace qvl::store {
class NoteStore;
}

namespace qvl::shell {

class Frm1;
class MainWindowProxy;

// The application: owns the shared state of the shell and the store, the host services the store
// calls, and the main window. Start-up and shutdown run here.
class AppContext : public QObject
{
    Q_OBJECT
public:
    struct Ports
    {
        std::unique_ptr<store::IMessages> messages;
        std::unique_ptr<store::IProgressPopup> popup;
        std::unique_ptr<store::IShellServices> services;
        std::unique_ptr<store::IAccount> account;
    };

    // Production ports unless the caller (a test) supplies its own.
    explicit AppContext(Ports ports = {});
    ~AppContext() override;

    // The start-up sequence; shows the main window at its end.
    void StartApplication();
    // The desktop ends the session (a logout through the session manager, SIGTERM, SIGHUP; see
    // sessionroads.h): the open dialogs are closed, each question with the answer it names for
    // this (the one that changes nothing; the save questions save), and once their loops have
    // returned the main window closes the way the user would close it, never through the command
    // recorder. No question opened from then on waits for an answer. isSessionEnding() holds from
    // the first call on, for work that has to stop.
    void endSession();
    bool isSessionEnding() const { return m_sessionEnding; }
    // Called by the main window's close handler once it has decided to close.
    void shutdown();
    // Writes the settings, then closes every loaded window from the last to the first.
    void UnloadAllForms();

    void openCreateDatabaseWindow();

    ShellState& shell() { return m_shell; }
    crypto::CryptState& keys() { return m_keys; }
    tools::ToolsState& tools() { return m_tools; }
    store::NoteStore& store() { return *m_store; }
    store::IMessages& messages() { return *m_ports.messages; }
    Frm1* mainWindow() const { return m_frm1; }
    // A row of the settings table ("" until the settings are read).
    QString settingValue(int row) const;
    SettingsTable& settings() { return m_settings; }
    // The table, the settings file and the host services, for the settings windows.
    SettingsContext settingsContext();

signals:
    // Every loaded window is gone: the program ends.
    void finished();

private:
    void resolveIniPath();
    void restoreSettingsAtStart();
    void saveSettingsAtExit();

    Ports m_ports;
    ShellState m_shell;
    SettingsTable m_settings;
    SettingsHooks m_settingsHooks;
    crypto::CryptState m_keys;
    tools::ToolsState m_tools;
    std::unique_ptr<MainWindowProxy> m_mainProxy;
    std::unique_ptr<store::NoteStore> m_store;
    QPointer<Frm1> m_frm1;
    void closeForSessionEnd();

    bool m_shuttingDown = false;
    bool m_sessionEnding = false;
};

} // namespace qvl::shell
