#pragma once

#include "tools/ports.h"
#include "tools/toolsstate.h"
#include "ui/form.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QEvent;
class QGroupBox;
class QInputEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qvl::ui {
class NoteEdit;
}

namespace qvl::tools {

// The main window's note text box P4 as the text-processing window reaches it. The shell
// implements it; tests hand in a fake. Texts are CR LF texts.
class IProcessingNoteBox
{
public:
    virtual ~IProcessingNoteBox() = default;
    virtual QString text() const = 0;
    // SetLargeText: nothing is written while no database is connected.
    virtual void setText(const QString& text) = 0;
    // GetSelText: "" when nothing is selected.
    virtual QString selectedText() const = 0;
    // ReplaceSelection: one undoable edit, the inserted text selected.
    virtual void replaceSelection(const QString& text) = 0;
    // Activates the main window with the focus in the note text.
    virtual void focus() = 0;
};

// What the window takes from outside.
struct Frm5Ports
{
    // Nothing: the note modes read "" and write nothing.
    std::unique_ptr<IProcessingNoteBox> note;
    // Whether Ctrl is down now; by default the program's key state.
    std::function<bool()> ctrlDown;
};

// "Обработка текста": the ordered list of text operations, where the text is taken from and
// returned to, and the run. Modeless, one shared instance; works with or without a database. Its
// state goes into the tools' state on every close and comes back as the last step of its load.
// Messages and input boxes are the program's own.
class Frm5 : public ui::QvlMainForm, private ITextProcessingHost
{
    Q_OBJECT
public:
    Frm5(ToolsState& state, Frm5Ports ports);
    ~Frm5() override;

    // The number (1 to 5) of the last option button that is on, testing 1 to 5 in order; 0 when
    // none is on.
    int GetSourceMode() const;
    // The option buttons and the enabled states of a mode; any other mode sets the enabled states
    // alone.
    void SetSourceMode(int mode);
    // The combo box gets the fifteen names in sorted order; the list is emptied.
    void FillOperationList();
    void UpdateCharCounters();
    // The parameter dialogs of the item at the index; nothing below 0, while Ctrl is held or for
    // an item of an operation without parameters.
    void EditOperationParameters(int index);
    void SaveProcessingState();
    void RestoreProcessingState();

    // The list's items with their parameters, in list order.
    std::vector<ProcessingItem> listItems() const { return items(); }
    QListWidget* operationList() const { return L1; }

protected:
    void formLoad() override;
    // The secondary window rule: topmost while the main window's "Поверх всех" is ticked.
    void formActivate() override { FormBase::formActivate(); }
    void formUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    // Ctrl as the event that runs the handler shows it, or as it is down now.
    bool ctrlDown(const QInputEvent* event = nullptr) const;

    void P0a_Click();
    void P0b_Click(const QInputEvent* event = nullptr);
    void L1_DblClick(int row, std::optional<int> pressedRow);
    bool L1_MouseDown(QListWidgetItem* item, const QInputEvent* event);
    bool L1_MouseUp(QListWidgetItem* item, const QInputEvent* event);
    void run();

    void appendItem(const ProcessingItem& item);
    static ProcessingItem itemAt(const QListWidgetItem* item);
    static void setItemChecked(QListWidgetItem* item, bool checked);
    static bool itemChecked(const QListWidgetItem* item);
    static void setButtonOff(QRadioButton* button);

    // ITextProcessingHost
    std::vector<ProcessingItem> items() const override;
    int sourceMode() const override { return GetSourceMode(); }
    QString inputText() const override;
    void setOutputText(const QString& text) override;
    QString noteText() const override;
    void setNoteText(const QString& text) override;
    QString noteSelectedText() const override;
    void replaceNoteSelection(const QString& text) override;
    void focusNote() override;
    std::optional<QString> clipboardText() const override;
    void setClipboardText(const QString& text) override;
    bool focusNoteTicked() const override;
    bool closeAfterRunTicked() const override;
    void closeWindow() override;
    void setMenuEnabled(bool enabled) override;
    void repaint() override;

    ToolsState& m_state;
    Frm5Ports m_ports;
    std::shared_ptr<IMessages> m_messages;

    // The row recorded by a left press with Ctrl, until the next left release.
    std::optional<int> DragSourceIndex;
    // The row pressed last without Ctrl and its tick before the press: a double click inverts
    // that tick once, whatever the list did with the clicks before it.
    std::optional<int> m_pressedRow;
    bool m_pressedTick = false;
    // The release that ends a double click belongs to it.
    bool m_afterDoubleClick = false;
    bool UserPickedOperation = false;

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QWidget* Frame2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QCheckBox* F1 = nullptr;
    QRadioButton* Option5 = nullptr;
    QButtonGroup* m_frame1Group = nullptr;
    QButtonGroup* m_frame2Group = nullptr;
    QLabel* P1c = nullptr;
    QLabel* P1c2 = nullptr;
    ui::NoteEdit* P1 = nullptr;
    QLabel* P2c = nullptr;
    QLabel* P2c2 = nullptr;
    ui::NoteEdit* P2 = nullptr;
    QLabel* P0c = nullptr;
    QComboBox* P0 = nullptr;
    QPushButton* P0a = nullptr;
    QPushButton* P0b = nullptr;
    QLabel* L1c = nullptr;
    QListWidget* L1 = nullptr;
    QLabel* C1 = nullptr;
    QPushButton* K1 = nullptr;
    QCheckBox* F2 = nullptr;
    QMenu* mnu1 = nullptr;
    QAction* mnu1a = nullptr;
};

// mnu6e "Обработка текста": shows the shared window, loading it first when it is not loaded (the
// ports are made only then), and puts the focus on its list L1.
Frm5* ShowProcessingWindow(ToolsState& state, const std::function<Frm5Ports()>& makePorts);

} // namespace qvl::tools
