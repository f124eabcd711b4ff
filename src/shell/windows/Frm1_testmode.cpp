// The main window's test-mode and command-execution commands: the glue between the window and
// the text tools' logic.
#include "shell/windows/Frm1.h"

#include "shell/appcontext.h"
#include "store/noterows.h"
#include "store/notestore.h"
#include "tools/commands.h"
#include "tools/tagblocks.h"
#include "tools/testmode.h"
#include "ui/listbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/viewers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace qvl::shell {

namespace {

// A text box seen through its selection, for the tag wrapping.
class BoxSelection : public tools::ISelectionBox
{
public:
    // Holds a raw pointer; each instance lives only on the stack of one menu handler, so P4
    // outlives it.
    explicit BoxSelection(QWidget* box) : m_box(box) {}
    QString selectedText() const override { return ui::GetSelText(m_box); }
    void replaceSelection(const QString& text) override { ui::ReplaceSelection(m_box, text); }

private:
    QWidget* m_box;
};

// Turns a store insert error into a NoteWriteError with the same number and description; nullopt
// means the row was written. It keeps a reference to the store state, so it must not outlive the
// store.
class StoreRowWriter : public tools::INoteRowWriter
{
public:
    explicit StoreRowWriter(const store::StoreState& state) : m_state(state) {}
    std::optional<tools::NoteWriteError> addNoteRow(const QString& group, const QString& title,
                                                    const QString& text) override
    {
        if (const std::optional<db::StoreError> error = store::InsertNoteRow(m_state, group, title, text))
            return tools::NoteWriteError{error->number, error->description};
        return std::nullopt;
    }

private:
    const store::StoreState& m_state;
};

} // namespace

// The test-mode logic's view of the main window: L1 is the result list, P3 and P4 the editors, F2
// the read-only box. Being nested, it reaches Frm1's private members; it is built on the stack for
// one command.
class Frm1::TestModeHost : public tools::ITestModeHost
{
public:
    explicit TestModeHost(Frm1& w) : w(w) {}

    bool isConnected() const override { return w.isConnected(); }
    // The count comes from the store's result table, not from the list widget.
    int listRowCount() const override { return w.m_app.store().state().resultTable.rowCount(); }
    // Selects the row and then runs the same handler a user click runs, so that row's note loads
    // into the editors.
    void selectAndLoadRow(int row) override
    {
        ui::SetListCurSel(w.L1, row);
        w.L1_Click();
    }
    void loadCurrentRow() override { w.L1_Click(); }
    bool editorsChanged() const override { return ui::DataChanged(w.P3) || ui::DataChanged(w.P4); }
    QString shownText() const override { return ui::GetText(w.P4); }
    void showAlteredText(const QString& text) override
    {
        ui::SetLargeText(w.P4, text);
        // Only a text really shown is a mask (SetLargeText does nothing while disconnected).
        if (ui::GetText(w.P4) == text) {
            // The flag and the copy are set only on an exact match; a mismatch leaves their
            // earlier values as they were.
            w.m_noteShownAltered = true;
            w.m_alteredView = text;
        }
    }
    bool readOnly() const override { return w.F2->isChecked(); }
    void setReadOnly(bool on) override { w.F2->setChecked(on); }
    bool offerToSaveChanges() override { return w.OfferToSaveBeforeCommand(); }
    void updateStatusLine() override { w.updateStatusLine(); }

private:
    Frm1& w;
};

namespace {

// Bundles the command runner, message sink, connection flag, connected database path and program
// folder. Most callers pass true after checking isConnected; mnu6ae passes the real state.
tools::CommandContext commandContext(AppContext& app, bool connected)
{
    store::NoteStore& store = app.store();
    return tools::CommandContext{tools::SystemCommands(), app.messages(), connected, store.state().connectedDbPath,
                                 store.services().programFolder()};
}

} // namespace

// Two routes lead to executeSelectedText: the Qt signal and a hook in the ui layer. The hook holds
// a QPointer, so a call after Frm1 is destroyed does nothing instead of touching a dangling this.
void Frm1::connectCommandKeys()
{
    connect(this, &Frm1::executeSelectedTextRequested, this, [this](QWidget* box) { executeSelectedText(box); });
    QPointer<Frm1> self(this);
    ui::SetExecuteSelectedTextHook([self](QWidget* box) {
        if (self)
            self->executeSelectedText(box);
    });
}

// Does nothing while disconnected. Uses the given box, or else the focused widget. The selection
// stays nullopt when there is no widget or its selection is not valid, so ExecuteSelectedText can
// tell "no selection" apart from an empty one.
void Frm1::executeSelectedText(QWidget* box)
{
    if (!isConnected())
        return;
    QWidget* active = box ? box : QApplication::focusWidget();
    // Replayed by the "Моя команда" button: the note text is meant.
    if (active == K3) {
        P4->setFocus();
        active = P4;
    }
    std::optional<QString> selection;
    if (active && ui::GetControlSelection(active).valid)
        selection = ui::GetSelText(active);
    tools::CommandContext context = commandContext(m_app, true);
    tools::ExecuteSelectedText(selection, context);
}

// ---- Test mode ---------------------------------------------------------------------------------

void Frm1::mnu6ab_Click()
{
    if (offerToRecorder("mnu6ab_Click"))
        return;
    TestModeHost host(*this);
    // The recent-picks list lives in the shell state and is shared with HybridTestStep, so both
    // commands see the same history.
    tools::RandomJump(host, m_app.shell().lRecentRandomPicks, tools::SystemRandomSource());
}

void Frm1::mnu6ae_Click()
{
    if (offerToRecorder("mnu6ae_Click"))
        return;
    TestModeHost host(*this);
    tools::CommandContext context = commandContext(m_app, isConnected());
    // The phase is passed from the shell state, so it persists from one click to the next.
    tools::HybridTestStep(host, m_app.shell().lHybridTestPhase, m_app.shell().lRecentRandomPicks,
                          tools::SystemRandomSource(), context);
}

void Frm1::mnu6af_Click()
{
    if (offerToRecorder("mnu6af_Click"))
        return;
    BoxSelection box(P4);
    tools::WrapSelectionInTag(&box, tools::kTagHide, m_app.messages());
}

void Frm1::mnu6ag_Click()
{
    if (offerToRecorder("mnu6ag_Click"))
        return;
    const QString text = ui::GetText(P4);
    // P4 is rewritten only when a tag was really removed; untagged text is left alone.
    const QString bare = tools::RemoveAllTags(text, tools::kTagHide);
    if (bare != text)
        ui::SetLargeText(P4, bare);
}

void Frm1::mnu6ah_Click()
{
    if (offerToRecorder("mnu6ah_Click"))
        return;
    // No connection needed: the notes go into the file the store names, and a write that cannot
    // be done there is reported as any other.
    store::NoteStore& store = m_app.store();
    StoreRowWriter writer(store.state());
    // The refill empties the editors: an unsaved edit is asked about first.
    const bool added =
        tools::AddSampleTestNotes(writer, m_app.messages(), store.services().now(), [this] { refillNow(); });
    if (added)
        m_app.messages().message(tools::SampleTestNotesInstructions(), QStringLiteral("Успешно"));
}

// ---- Command execution -------------------------------------------------------------------------

void Frm1::mnu6bb_Click()
{
    // These commands check the connection before offering to the recorder, so nothing is offered
    // while disconnected.
    if (!isConnected())
        return;
    if (offerToRecorder("mnu6bb_Click"))
        return;
    executeSelectedText(nullptr);
}

void Frm1::mnu6bc_Click()
{
    if (!isConnected())
        return;
    if (offerToRecorder("mnu6bc_Click"))
        return;
    tools::CommandContext context = commandContext(m_app, true);
    // The whole note text is passed, not just the selection.
    tools::ExecuteFileBlocks(ui::GetText(P4), false, context);
}

void Frm1::mnu6bd_Click()
{
    if (!isConnected())
        return;
    if (offerToRecorder("mnu6bd_Click"))
        return;
    BoxSelection box(P4);
    tools::WrapSelectionInTag(&box, tools::kTagFile, m_app.messages());
}

void Frm1::mnu6be_Click()
{
    if (!isConnected())
        return;
    if (offerToRecorder("mnu6be_Click"))
        return;
    const QString text = ui::GetText(P4);
    const QString bare = tools::RemoveAllTags(text, tools::kTagFile);
    if (bare != text)
        ui::SetLargeText(P4, bare);
}

} // namespace qvl::shell
