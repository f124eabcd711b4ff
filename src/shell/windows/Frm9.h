#pragma once

#include "shell/settingswindow.h"
#include "ui/form.h"

#include <array>
#include <memory>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace qvl::shell {

class AppContext;

// "Настройки программы": the settings table's switches and values; "ПРИМЕНИТЬ" stores and applies
// them. One instance at most. The logic is SettingsWindowLogic's.
class Frm9 : public ui::QvlForm
{
    Q_OBJECT
public:
    explicit Frm9(AppContext& app);
    ~Frm9() override;

    // The main menu's "Настройки программы": the open window, or a new one.
    static Frm9* showSettingsWindow(AppContext& app);

protected:
    void formLoad() override;
    void formUnload() override;

private:
    void buildControls();

    // The logic with what it works on. It outlives the window for the length of a command: a modal
    // box inside it can see the window closed (the program ending).
    class View;
    struct Parts;
    std::shared_ptr<Parts> m_parts;
    void run(void (SettingsWindowLogic::*command)());

    std::array<QCheckBox*, 9> m_boxes{}; // F0-F8
    QLineEdit* F3p = nullptr;
    QLineEdit* F4p = nullptr;
    QPushButton* F4k = nullptr;
    QFrame* Line1 = nullptr;
    QPushButton* K2 = nullptr;
    QPushButton* K1 = nullptr;
};

} // namespace qvl::shell
