#pragma once

#include "shell/settings.h"

#include <QString>

#include <functional>

namespace qvl::store {
struct StoreState;
}

// The settings window's logic, without widgets: showing the table in the window's check and text
// boxes, applying them to the table, the file and the running program, and the font hint.
namespace qvl::shell {

inline const QString kFontsCaption = QStringLiteral("Сохранять/ восстанавливать установки шрифтов и фона");
inline const QString kFontsQuestion = QStringLiteral("СОХРАНИТЬ установленные пользователем настройки?");
inline const QString kFontHintText = QStringLiteral("Настройки шрифтов и фона, сохраненые при отключении этой функции, "
                                                    "будут восстановлены после перезапуска приложения.");
inline const QString kFontHintTitle = QStringLiteral("Тонкости..");
inline const QString kRestartText =
    QStringLiteral("Для применения установок шрифтов и фона необходим перезапуск приложения.");
inline const QString kRestartTitle = QStringLiteral("Информационное сообщение");

// The settings window as its logic sees it. Box i (0-8) is check box Fi, which shows row i.
class ISettingsWindowView
{
public:
    virtual ~ISettingsWindowView() = default;
    virtual bool isTicked(int box) const = 0;
    // Setting a box runs its click handler, as a click would.
    virtual void setTicked(int box, bool ticked) = 0;
    virtual QString groupName() const = 0; // F3p
    virtual void setGroupName(const QString& text) = 0;
    virtual QString databasePath() const = 0; // F4p
    virtual void setDatabasePath(const QString& text) = 0;
    virtual void focusApply() = 0; // K1
};

// Whether ticking or unticking F7 shows the font hint: once per opening, only after a start that
// found settings, and not when the stored fonts and the switch already agree.
bool ShouldShowFontHint(bool formReady, bool hintShown, bool settingsFound, bool fontsTicked, const QString& row7,
                        bool fontsStored);

class SettingsWindowLogic
{
public:
    SettingsWindowLogic(SettingsContext& ctx, ISettingsMainWindow& mainWindow, store::StoreState& store,
                        ISettingsWindowView& view);

    // The database file dialog (initial path, title) -> path; a cancel gives the initial path.
    std::function<QString(const QString&, const QString&)> chooseDatabaseFile;

    void onLoadStart(); // not ready (formReady() false), then showSettingValues()
    void onLoadEnd();   // ready, and the font hint may be shown again
    void showSettingValues();
    void onF7Click();
    void onSelectDatabase();  // F4k
    void onRestoreDefaults(); // K2
    void applySettings();     // K1, before the window closes
    void onUnload();          // the restart message

    bool formReady() const { return m_formReady; }

private:
    QString storedFontsText() const;

    SettingsContext& m_ctx;
    ISettingsMainWindow& m_main;
    store::StoreState& m_store;
    ISettingsWindowView& m_view;
    bool m_formReady = false;
    bool m_fontHintShown = false;
};

} // namespace qvl::shell
