/*
 * Fills the settings table's key names from a fixed list of thirty, one per row.
 */
#include "shell/settingstable.h"

namespace qvl::shell {

void SettingsTable::InitSettingKeys()
{
    // For rows 1 to 7 a switch keeps its value ten rows on, and size and location a second value
    // twenty on: row 1's height is key 11 and its width key 21. Empty names mark unused rows.
    static const char* const names[kRows] = {
        "SaveAndRestoreTheSettings",               // 0
        "RestoreTheWindowSize",                    // 1
        "RestoreTheWindowLocation",                // 2
        "RestoreUserGroupName",                    // 3
        "AutoConnectToSelectDB",                   // 4
        "SaveAndRestoreRemappingButton",           // 5
        "SaveAndRestoreCurrentInputLanguage",      // 6
        "SaveAndRestoreFont",                      // 7
        "SaveAndRestoreEnhancedFeatures",          // 8
        "FunctionChangesUserText",                 // 9
        "",                                        // 10
        "RestoreTheWindowSizeHeight",              // 11
        "RestoreTheWindowLocationLeft",            // 12
        "RestoreUserGroupNameValue",               // 13
        "AutoConnectToSelectDBValue",              // 14
        "SaveAndRestoreRemappingButtonValue",      // 15
        "SaveAndRestoreCurrentInputLanguageValue", // 16
        "SaveAndRestoreFontSettings",              // 17
        "",                                        // 18
        "",                                        // 19
        "",                                        // 20
        "RestoreTheWindowSizeWidth",               // 21
        "RestoreTheWindowLocationTop",             // 22
        "", "", "", "", "", "", "",                // 23-29
    };
    // The names are plain ASCII, so the Latin-1 conversion keeps them as written.
    for (int i = 0; i < kRows; ++i)
        key[i] = QString::fromLatin1(names[i]);
}

} // namespace qvl::shell
