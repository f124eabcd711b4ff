#pragma once

#include <QString>

#include <array>
#include <optional>

namespace qvl::shell {

// The settings table: thirty rows of (key name, value) for section "Settings". Rows without a
// key name are never read or written.
struct SettingsTable
{
    static constexpr int kRows = 30;
    std::array<QString, kRows> key;
    std::array<QString, kRows> value;

    // Fills the key names.
    void InitSettingKeys();
};

inline const QString kSettingsSection = QStringLiteral("Settings");

} // namespace qvl::shell
