/*
 * Adapts the main window Frm1 to the settings code's ISettingsMainWindow: geometry goes through
 * the ui twip helpers, and the label, button and menus are reached by object name or through
 * Frm1's own methods. The window is held in a QPointer, which turns null once the window is
 * destroyed; most methods test it and then do nothing.
 */
#include "shell/settings_mainwindow.h"

#include "shell/recorder.h"
#include "shell/windows/Frm1.h"
#include "ui/windowops.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace qvl::shell {

Frm1SettingsWindow::Frm1SettingsWindow(Frm1* frm1) : m_frm1(frm1) {}

bool Frm1SettingsWindow::isLoaded() const
{
    return m_frm1 && m_frm1->isLoaded();
}

QSize Frm1SettingsWindow::screenSizeTwips() const
{
    // No screen gives an empty QSize; otherwise each axis is converted with its own
    // twips-per-pixel factor.
    const QScreen* screen = ui::ScreenOf(m_frm1);
    if (!screen)
        return {};
    const QSize px = screen->geometry().size();
    return {ui::PixelsToTwips(px.width(), ui::TwipsPerPixelX(m_frm1)),
            ui::PixelsToTwips(px.height(), ui::TwipsPerPixelY(m_frm1))};
}

ui::TwipRect Frm1SettingsWindow::outerRect() const
{
    return ui::OuterRectTwips(m_frm1);
}

void Frm1SettingsWindow::setOuterSize(int width, int height)
{
    if (!m_frm1)
        return;
    // Only width and height are replaced; the window keeps its left and top.
    ui::TwipRect r = ui::OuterRectTwips(m_frm1);
    r.width = width;
    r.height = height;
    ui::SetOuterRectTwips(m_frm1, r);
}

void Frm1SettingsWindow::moveTo(int left, int top)
{
    ui::MoveOuterTwips(m_frm1, left, top);
}

void Frm1SettingsWindow::centre()
{
    // Centres through the ui helper, which takes no window argument, so m_frm1 is not consulted
    // here.
    ui::CenterMainWindow();
}

bool Frm1SettingsWindow::isMinimized() const
{
    return m_frm1 && m_frm1->windowState().testFlag(Qt::WindowMinimized);
}

void Frm1SettingsWindow::hideForSaving()
{
    if (!m_frm1)
        return;
    // The minimized flag is cleared after the hide, while the window is not shown.
    m_frm1->hide();
    if (isMinimized())
        m_frm1->setWindowState(m_frm1->windowState() & ~Qt::WindowMinimized);
}

void Frm1SettingsWindow::setGroupLabel(const QString& caption)
{
    // findChild searches all descendants, so the label is found under the central widget; no match
    // changes nothing.
    if (auto* label = m_frm1 ? m_frm1->findChild<QLabel*>(QStringLiteral("P1c")) : nullptr)
        label->setText(caption);
}

void Frm1SettingsWindow::setMyCommandButtonVisible(bool visible)
{
    if (auto* button = m_frm1 ? m_frm1->findChild<QPushButton*>(QStringLiteral("K3")) : nullptr)
        button->setVisible(visible);
}

void Frm1SettingsWindow::markMyCommandMenu(const QString& handlerName)
{
    if (m_frm1)
        MarkMyCommandMenu(*m_frm1, handlerName);
}

void Frm1SettingsWindow::setFontMenusEnabled(bool enabled)
{
    if (!m_frm1)
        return;
    // Each of the two font items is set on its own; an item the window lacks is skipped.
    for (const QString& name : {QStringLiteral("mnu3c"), QStringLiteral("mnu3d")}) {
        if (QAction* item = m_frm1->menuItem(name))
            item->setEnabled(enabled);
    }
}

void Frm1SettingsWindow::setExtendedMenusVisible(bool visible)
{
    if (m_frm1)
        m_frm1->SetExtendedMenusVisible(visible);
}

void Frm1SettingsWindow::applyFontSettings(const QString& text)
{
    if (m_frm1)
        m_frm1->ApplyFontSettings(text);
}

std::optional<QString> Frm1SettingsWindow::serializeFontSettings() const
{
    // A vanished window gives std::nullopt.
    return m_frm1 ? m_frm1->SerializeFontSettings() : std::nullopt;
}

} // namespace qvl::shell
