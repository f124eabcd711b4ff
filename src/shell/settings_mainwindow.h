#pragma once

#include "shell/settings.h"

#include <QPointer>

namespace qvl::shell {

class Frm1;

// The settings' view of the real main window: geometry in twips, the group label P1c, the
// "Моя команда" button K3 and the menus. Nothing happens once the window is gone.
class Frm1SettingsWindow : public ISettingsMainWindow
{
public:
    explicit Frm1SettingsWindow(Frm1* frm1);

    bool isLoaded() const override;
    QSize screenSizeTwips() const override;
    ui::TwipRect outerRect() const override;
    void setOuterSize(int width, int height) override;
    void moveTo(int left, int top) override;
    void centre() override;
    bool isMinimized() const override;
    void hideForSaving() override;
    void setGroupLabel(const QString& caption) override;
    void setMyCommandButtonVisible(bool visible) override;
    void markMyCommandMenu(const QString& handlerName) override;
    void setFontMenusEnabled(bool enabled) override;
    void setExtendedMenusVisible(bool visible) override;
    void applyFontSettings(const QString& text) override;
    std::optional<QString> serializeFontSettings() const override;

private:
    QPointer<Frm1> m_frm1;
};

} // namespace qvl::shell
