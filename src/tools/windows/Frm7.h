#pragma once

#include "tools/templates.h"
#include "tools/toolsstate.h"
#include "ui/form.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvl::store {
class NoteStore;
}
namespace qvl::ui {
class NoteEdit;
}

namespace qvl::tools {

// What the generator window needs from the shell.
struct TemplateWindowPorts
{
    IMessages* messages = nullptr;
    // Refills the main window's note list (asking first about an unsaved edit); run when the
    // window closes after a run.
    std::function<void()> refillNoteList;
};

// The template generator window: group, title template, text template and count, with the
// instruction. One shared window, modeless.
class Frm7 : public ui::QvlForm
{
    Q_OBJECT
public:
    Frm7(store::NoteStore& store, ToolsState& state, TemplateWindowPorts ports);
    ~Frm7() override;

    // "ВЫПОЛНИТЬ КОМАНДУ ДОБАВЛЕНИЯ": checks the fields, remembers them and runs the generator.
    void K1_Click();

    static const QString kDefaultGroup;
    static const QString kDefaultTitle;
    static const QString kDefaultText; // CR LF lines
    static const QString kInstruction; // CR LF lines
    // A run shows the wait pop-up once it has lasted this long.
    static constexpr int kPopUpAfterMs = 1000;

protected:
    void formLoad() override;
    void formUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    store::NoteStore& m_store;
    ToolsState& m_state;
    TemplateWindowPorts m_ports;
    // A run was started from this window: the list is refilled when it closes.
    bool bTemplatesAdded = false;
    bool m_running = false;

    QLabel* P1c = nullptr;
    QComboBox* P1 = nullptr;
    QLabel* P2c = nullptr;
    QLineEdit* P2 = nullptr;
    QLabel* P3c = nullptr;
    ui::NoteEdit* P3 = nullptr;
    QLabel* P4c = nullptr;
    QLineEdit* P4 = nullptr;
    ui::NoteEdit* P0 = nullptr;
    QPushButton* K1 = nullptr;
};

// The menu command "Создать заготовки записей (n-шт)": shows the shared window, loading it first
// when it is not loaded (the ports are taken only then).
Frm7* ShowTemplateGenerator(store::NoteStore& store, ToolsState& state, TemplateWindowPorts ports);

} // namespace qvl::tools
