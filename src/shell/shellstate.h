#pragma once

#include "store/schema.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The shell's shared variables, one instance owned by the application and passed by reference,
// so that every test can start from a fresh one.
namespace qvl::shell {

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

    // The note loaded in the editors: id, list row, group, title, text as loaded.
    std::array<QString, 5> sCurrentNote;
    // Whether a note is loaded, apart from any id (a foreign file may use -1 as one), with its row
    // as the file held it: the save writes only over that.
    std::optional<store::LoadedNote> loadedNote;

    // Settings file in use and whether it held any value at start.
    QString sIniFilePath;
    QString sIniDbPath;
    bool bSettingsFound = false;
};

} // namespace qvl::shell
