#pragma once

#include "store/ports.h"
#include "store/storestate.h"

#include <QString>

namespace qvl::store {

// The note store: owns the store state and every access to the database file. It reaches the
// windows and the shell only through the host ports. No file is held open between calls.
class NoteStore
{
public:
    NoteStore(IMessages& messages, IMainWindow& window, IProgressPopup& popup, IShellServices& services,
              IAccount& account);
    NoteStore(const NoteStore&) = delete;
    NoteStore& operator=(const NoteStore&) = delete;

    StoreState& state() { return m_state; }
    const StoreState& state() const { return m_state; }

    IMessages& messages() { return m_messages; }
    IMainWindow& window() { return m_window; }
    IProgressPopup& popup() { return m_popup; }
    IShellServices& services() { return m_services; }
    IAccount& account() { return m_account; }

    // Start-up choice of the database: sets commandLine, dbPathToOpen and connectedDbPath from the
    // command line, the settings' database or the default file. Tests no existence of its own.
    void resolveStartupDatabasePath();
    // Connects the file dbPathToOpen names; path receives that name. The outcome is isConnected.
    void connectDatabase(QString& path, bool noRefresh);
    // The same for a given file, leaving dbPathToOpen alone (compaction reconnects the file it
    // compacted even when dbPathToOpen names another one).
    void connectDatabaseAt(const QString& path, bool noRefresh);
    // Back to the disconnected state; keepWindow leaves list, group box, title and text as they are.
    void disconnectDatabase(bool keepWindow);

    // The note list query: refills group box, group table, note list and result table.
    void searchNotes(bool keepEditor);
    // Refills descriptionParts from the database file.
    void loadDescription();

    // True when the file at path is a note database: it opens, has a table named exactly Data1,
    // and that table has the four note columns. Never shows a message.
    bool isNoteDatabase(const QString& path) const;
    // True when the database at path has a table named exactly Data1; false when it cannot be opened.
    bool notesTableExists(const QString& path) const;

private:
    IMessages& m_messages;
    IMainWindow& m_window;
    IProgressPopup& m_popup;
    IShellServices& m_services;
    IAccount& m_account;
    StoreState m_state;
};

} // namespace qvl::store
