#pragma once

#include "store/schema.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The shell's shared variables, one instance owned by the application and passed by reference,
// so that every test can start from a fresh one.
namespace qvl::shell {

// The note loaded in the editors.
struct EditorNote
{
    // Its id and its row as the file held it when it was read: a save writes only over that.
    store::LoadedNote row;
    // Its item in the note list; -1 once the list no longer shows it (a save moved it out of the
    // filter or the view): it stays loaded all the same.
    int listIndex = -1;
    // Title and text as the editors held them once loaded (line breaks as CR LF): an edit is what
    // differs from these.
    QString title;
    QString text;

    qint64 id() const { return row.id; }
    const QString& group() const { return row.stored.group; }

    bool operator==(const EditorNote&) const = default;
};

struct ShellState
{
    bool bStartupDone = false;
    QString sDefaultCaption;
    QString sLastSearchText;
    QString sVersionText;
    std::uint8_t lHybridTestPhase = 1;
    // The test mode's last three random rows, newest first; every list query resets them.
    std::array<float, 3> lRecentRandomPicks{};
    QString sStatusLineMode;
    std::int32_t lDeleteDefaultButton = 0;

    // The note loaded in the editors; none when nothing is (a foreign file may use any id, -1
    // included).
    std::optional<EditorNote> loadedNote;

    // Settings file in use and whether it held any value at start.
    QString sIniFilePath;
    QString sIniDbPath;
    bool bSettingsFound = false;
};

} // namespace qvl::shell
