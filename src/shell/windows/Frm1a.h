#pragma once

#include "ui/form.h"

#include <QtGlobal>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qvl::ui {
class NoteEdit;
}

namespace qvl::shell {

class AppContext;

// The add-note window: group, title and text of a new note and "Добавлить"; modeless, at most one.
// It has its own "Поверх всех" box, so it does not follow the secondary window rule.
class Frm1a : public ui::QvlMainForm
{
    Q_OBJECT
public:
    explicit Frm1a(AppContext& app, QWidget* parent = nullptr);

    // The double-Esc test of the focused box: closes the window on a second Esc within half a
    // second in a box whose text nothing has changed.
    void ObrabotkaEscKey();
    void formResize() override;

protected:
    void formLoad() override;
    void formActivate() override;
    void formUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void K1_Click();
    void refreshMainWindow();

    AppContext& m_app;

    QLabel* P1c = nullptr;
    QComboBox* P1 = nullptr;
    QLabel* P3c = nullptr;
    QLineEdit* P3 = nullptr;
    QLabel* P4c = nullptr;
    ui::NoteEdit* P4 = nullptr;
    QPushButton* K1 = nullptr;
    QCheckBox* F1 = nullptr;
    QCheckBox* F2 = nullptr;
    QMenu* mnu1 = nullptr;
    QAction* mnu1a = nullptr;
    QAction* mnu1b = nullptr;

    // Layout values taken at load, in twips of the client area.
    int m_textTop = 0;
    int m_textBottomMargin = 0;
    int m_buttonRight = 0;
    int m_buttonGap = 0;
    int m_closeBoxRight = 0;
    // The tick of the last Esc; none until the first one.
    std::optional<qint64> m_lastEscTick;
};

} // namespace qvl::shell
