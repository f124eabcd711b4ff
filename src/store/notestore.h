#pragma once

#include "platform/db/db.h"
#include "store/ports.h"
#include "store/storestate.h"

#include <QString>

#include <optional>

namespace qvl::store {

// What adding a note came to: nothing to add (all three fields empty), added, or a failure the
// user has been shown. On Failed the caller keeps what was typed.
enum class AddResult { NothingToAdd, Added, Failed };

// What a save came to: written; not written because the row no longer holds what was loaded
// (another program changed or deleted it, and nothing was written over it); or a failure the user
// has been shown. The edit stays in the editors unless it was saved.
enum class SaveResult { Saved, Conflict, Failed };

// What the note loader's read came to: the note, or nothing when it is gone from the file or the
// read failed. On a failure the store has shown why.
struct NoteRead
{
    std::optional<StoredNote> note;
    bool failed = false;
};

// Why a listed row without an integer id is neither opened nor deleted.
inline const QString kNoIntegerIdText = QStringLiteral("Запись без числового кода: её нельзя открыть.");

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

    // The note list query: refills group box, group table, note list and result table from the
    // connected file, filtered by the group filter, the filter mask (the window's P2) and the
    // recycle-bin view. keepEditor leaves title and text as they are.
    void searchNotes(bool keepEditor);
    // True when the last list fill succeeded and a fill now would list the same: the same file,
    // which no connection has changed since, with the same group filter, mask and bin view. It
    // knows nothing of what the window did to its list and editors after that fill.
    bool listFillIsCurrent();
    // The list row of the first listed note with this integer id, or -1. With prefer, a row with
    // that group and title comes first (a foreign file may list the id twice).
    int findListRowById(qint64 id, const StoredNote* prefer = nullptr) const;
    // Group, title and text of the listed row's note as the connected file holds them now, in one
    // statement: of several rows with its id, the one with its group and title. Tells a note that
    // is gone (nothing shown) from a read that failed (the engine's failure shown as the list query
    // shows it, under "Ошибка поиска.."). A row without an integer id is refused as a failed read,
    // with its own message.
    NoteRead loadNote(const NoteRow& row);

    // Writes the window's group, title and text into the loaded note's row, only while it still
    // holds what was loaded, as stored. When another program has changed the row since, asks before
    // writing over it ("Нет", the answer at the end of a session too, writes nothing); a row that
    // is gone is reported. On anything but Saved the editors' changed flags stay set. On Saved,
    // saved (when given) becomes the note as its row now holds it, ready for the next save.
    SaveResult saveCurrentNote(const LoadedNote& loaded, LoadedNote* saved = nullptr);
    AddResult addNote(const QString& group, const QString& title, const QString& text);
    // Deletes the note at the list's selected row for good, whatever its integer id: of several rows
    // with the id, the one with the listed group and title, and none when that is not one row. True
    // when it was deleted.
    bool deleteNotePermanently();

    // Reads ("Get") or writes ("Set", letter case ignored) the Description property of the table in
    // the file at path. Get gives the text or ""; Set gives "True" or "". Failures to open the file
    // and failures of Set are shown to the user; nothing is ever added to a file without the table.
    QString accessObjectDescription(const QString& path, const QString& table, const QString& action,
                                    const QString& value);
    // Refills descriptionParts from the file (connectedDbPath, else dbPathToOpen): four parts.
    void loadDescription();
    // Writes descriptionParts back, trimmed to the stored limit. Writes only a four-part record.
    void saveDescription();
    // The counter update rule: adds n to counter k (0 added, 1 changed, 2 deleted) with the current
    // stamp and pcUserText, on the record as the file holds it, in one transaction of its own.
    // The operations that change notes count inside their own transaction instead.
    void countChange(int counter, double n);

    // pcUserText = "pc [host], user [name]"; once at start-up, before the first connect.
    void buildPcUserStamp();

    // Creates a new note database at path (dbPathToOpen when ""), never over an existing file, with
    // the description "0Ї0Ї0Ї" + title. Shows its own message. True once the table exists.
    bool createNoteDatabase(const QString& path, const QString& title);
    // Compacts the connected database in place. The previous file stays beside it as
    // "<path>_compact" (a copy taken under a read lock). Reconnects the compacted file.
    void compactNoteDatabase();

    // True when the file at path is a note database: it opens, has a table named exactly Data1,
    // and that table has the four note columns. Never shows a message.
    bool isNoteDatabase(const QString& path) const;
    // True when the database at path has a table named exactly Data1; false when it cannot be opened.
    bool notesTableExists(const QString& path) const;
    // The same for the connected database.
    bool notesTableExists() const { return notesTableExists(m_state.connectedDbPath); }

    // ---- Database maintenance: title, statistics, report, copying, duplicates, groups ----

    // Asks for the database title (placed at the main window's corner); Cancel changes nothing.
    // Otherwise its first 50 characters become the title, the record is written and the caption
    // shows the title, or the default caption when it is empty.
    void editDatabaseTitle();
    // Asks for the three counter entries in turn; Cancel in any box changes nothing. Entries that
    // would not fit beside the title are refused and asked again; accepted ones are written as typed.
    void editStatistics();
    // The property the compaction estimate is read under: the bytes held by free pages.
    static inline const QString kCompactReclaimedSpace = QStringLiteral("Jet OLEDB:Compact Reclaimed Space Amount");
    // A property of a read-only connection to the connected database, as text. The one known name
    // is kCompactReclaimedSpace. "" for any other name and on any failure.
    QString readConnectionProperty(const QString& name) const;
    // The information report on the file dbPathToOpen names, in a new text viewer. A file that
    // cannot be opened is reported and no window opens.
    void showDatabaseInfo();

    // Appends every row of the result table with an integer id to the note table of the note
    // database at target, in one transaction that also adds their number to its added-notes counter (a bare number).
    // The number of notes written; -1 for "", a missing file, or a failure (the target then stays as it was). Shows
    // nothing itself but the description record's messages.
    int copyListedNotesToDatabase(const QString& target);
    // Opens the connected database for writing and closes it again, before a batch of notes is
    // written into it: the engine's error when it does not open so.
    std::optional<db::StoreError> openForWriting() const;
    // Deletes, after the user confirms, every note equal to a note of lower id in group, title and
    // whole text (exactly: letter case counts), in one transaction that also adds the number to the
    // deleted-notes counter (a bare number); then reloads the record. The number deleted; 0 when
    // there is none (nothing asked); -2 when the user declined; -1 for "", a missing file, or a
    // failure (nothing deleted).
    int removeDuplicateNotes(const QString& path);

    // Sets the group of every note of the connected database whose group equals oldName (letter
    // case ignored; recycle-bin notes too) to newName, all or nothing. The number changed; 0 for
    // exactly equal names (nothing shown), for no such group and for a failure (both shown).
    int renameGroup(const QString& oldName, const QString& newName);
    // Deletes every note of the group for good after the user confirms, all or nothing, and adds
    // the number to the deleted-notes counter. True when deleted; failures and no such group shown.
    bool deleteGroup(const QString& group);

private:
    // A counter bump made inside the write transaction of the change it counts: the record as
    // written, or the failure that left it as it was. finishCount, after the commit, keeps the
    // record as descriptionParts or shows the failure (with the file closed).
    struct PendingCount
    {
        QStringList parts;
        std::optional<db::StoreError> failure;
    };
    PendingCount countIn(db::Db& file, int counter, double n);
    void finishCount(const PendingCount& pending);
    void reportDescriptionFailure(const db::StoreError& e);

    IMessages& m_messages;
    IMainWindow& m_window;
    IProgressPopup& m_popup;
    IShellServices& m_services;
    IAccount& m_account;
    StoreState m_state;

    // What the last successful list fill listed from.
    struct ListFill
    {
        QString path;
        db::Db::FileState file;
        QString groupFilter;
        QString mask;
        bool recycleBinView = false;
    };
    std::optional<ListFill> m_lastFill;
};

} // namespace qvl::store
