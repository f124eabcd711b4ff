#pragma once

#include "shell/fontdialogs.h"
#include "shell/mainlayout.h"
#include "shell/notesearch.h"
#include "store/ports.h"
#include "ui/form.h"

#include <QColor>
#include <QHash>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QShortcut;
class QTimer;

namespace qvl::ui {
class ListBox;
class NoteEdit;
}

namespace qvl::store {
enum class GroupWindowMode;
}

namespace qvl::shell {

class AppContext;

// The main window: group box, filter, title list and the editors of the loaded note.
class Frm1 : public ui::QvlMainForm, public store::IMainWindow
{
    Q_OBJECT
public:
    explicit Frm1(AppContext& app, QWidget* parent = nullptr);
    ~Frm1() override;

    QAction* menuItem(const QString& name) const { return m_menu.value(name); }

    // Menu command handlers by name ("mnu2c_Click"), for replaying a stored command.
    using Handler = void (Frm1::*)();
    static const QHash<QString, Handler>& menuHandlers();

    // Main-window state following the store and the settings (the database menus and the edit
    // controls: store::IMainWindow below).
    void SetExtendedMenusVisible(bool visible);

    bool alwaysOnTop() const;
    // The window's back colour; invalid while it has the default look.
    QColor backColor() const;

    // The unsaved-change test: read-only unticked, a note loaded, title or text changed and
    // differing from the note as loaded.
    bool hasUnsavedChanges() const;
    // The display is gone: saves the loaded note's edit from what the editors hold, touching no
    // window and asking nothing (a failure is not reported either). False when nothing was saved.
    bool saveEditWithoutWindows();
    // Saves the loaded note, refills the list keeping the editors, selects the saved note again
    // and scrolls the list back; false when nothing was saved.
    bool SaveNoteAndRefreshList();
    // The note loader (the list's click): loads the selected row into the editors, asking first
    // when they hold an unsaved change. Also run after code has selected a row.
    void L1_Click();
    // For every refill that empties the editors: while they hold an unsaved change, asks the save
    // question (Yes saves, No drops, Cancel asks again with the longer text). False: the refill must
    // not run (the window is closing, or the session ends with the edits kept).
    bool AskToSaveBeforeRefill();
    // Before a command that would empty or reload the editors (the test mode, compaction, another
    // database): while they hold an unsaved change, asks the save question with Cancel. True: the
    // command may go on (saved, or the edit dropped by "Нет"); false: it is called off (Cancel, a
    // failed save, the window closing, or the session ending, which saves the edit first).
    bool OfferToSaveBeforeCommand();
    void UpdateTextLengthLabel();

    // Layout, from the design measures in twips.
    void ArrangeMainWindowVertically();
    void ArrangeMainWindowOnResize();
    void formResize() override;
    const MainLayout& layoutTwips() const { return m_layout; }

    // Fonts and colours: the 14 places of the fonts text (no control in places 10 and 12).
    QList<QWidget*> GetFontSettingControls() const;
    void ApplyFontSettings(const QString& text);
    std::optional<QString> SerializeFontSettings() const;
    // The colour dialog for a control's back colour; for the window itself the check boxes and the
    // status line take the colour too. Cancel changes nothing.
    void ChooseBackColorFor(QWidget* target);

    // Menu commands: one public handler per menu item, named after it (the "Моя команда" button
    // replays them by name).
    void mnu1a_Click();
    void mnu1da_Click();
    void mnu1db_Click();
    void mnu1dc_Click();
    void mnu1dd_Click();
    void mnu1de_Click();
    void mnu1df_Click();
    void mnu1j_Click();
    void mnu1f_Click();
    void mnu2c_Click();
    void mnu2a_Click();
    void mnu2h_Click();
    void mnu2da_Click();
    void mnu2dba_Click();
    void mnu2dbb_Click();
    void mnu2dc_Click();
    void mnu2fa_Click();
    void mnu2fb_Click();
    void mnu2bb_Click();
    void mnu2bc_Click();
    void mnu2g_Click();
    void mnu3a_Click();
    void mnu3b_Click();
    void mnu3c_Click();
    void mnu3d_Click();
    void mnu6aa_Click();
    void mnu6ab_Click();
    void mnu6ad_Click();
    void mnu6ae_Click();
    void mnu6af_Click();
    void mnu6ag_Click();
    void mnu6ah_Click();
    void mnu6ba_Click();
    void mnu6bb_Click();
    void mnu6bc_Click();
    void mnu6bd_Click();
    void mnu6be_Click();
    void mnu6ga_Click();
    void mnu6gd_Click();
    void mnu6ge_Click();
    void mnu6e_Click();
    void mnu6f_Click();
    void mnu4b_Click();
    void mnu4c_Click();
    void mnu4a_Click();

    // The window is closing for good; timer events are ignored from then on.
    bool isClosing() const { return isUnloading(); }

    // store::IMainWindow
    QString groupText() const override;
    void setGroupText(const QString& text) override;
    store::TextSelection groupSelection() const override;
    void setGroupSelection(int start, int length) override;
    void setGroupItems(const QStringList& groups) override;
    void setGroupChanged(bool changed) override;
    QString filterText() const override;
    void clearList() override;
    void setListItems(const QStringList& titles) override;
    int listSelectedRow() const override;
    QString titleText() const override;
    void setTitleText(const QString& text) override;
    QString noteText() const override;
    void setNoteText(const QString& text) override;
    void setEditorsChanged(bool changed) override;
    void clearLoadedNote() override;
    void repaint() override;
    void setDatabaseMenusEnabled(bool enabled) override;
    void setEditControlsEnabled(bool enabled) override;
    void updateStatusLine() override;
    void resetRecentRandomPicks() override;
    std::optional<QPoint> positionTwips() const override;
    void setCaption(const QString& caption) override;

signals:
    // Ctrl+Enter in the note text: run the selected text as a command.
    void executeSelectedTextRequested(QWidget* textBox);

protected:
    void formLoad() override;
    bool formQueryUnload() override;
    void formUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void wireMenuHandlers();

    // Event handlers of the controls.
    void P1_Change(const QString& text);
    void P1_Click();
    void P3_Change();
    void P4_Change();
    void F2_Click();
    void K1_Click();
    void K2_Click();
    void Tim1_Timer();
    void Ver01_DblClick();
    bool P4_KeyPress(const QKeyEvent* event);
    void P4_Drop(QDropEvent* event);
    // Enter in P1 or P2: the list refilled at once.
    void refillNow();

    bool isConnected() const;
    // A note is loaded in the editors (whatever its id).
    bool noteLoaded() const;
    bool unsavedChanges(const QString& title, const QString& text) const;
    store::MsgResult askToSave(const QString& text, store::MsgButtons buttons);
    // Puts the loaded note's group back into the group box.
    void keepLoadedGroup();
    // The list selects the loaded note's row again, or no row when it does not show the note.
    void selectLoadedRow();
    // What writing the editors into the loaded note came to.
    enum class EditSaved { IntoTheNote, AsANewNote, No };
    // Writes the editors into the loaded note (there must be one). When the session ends
    // (sessionEnds), an edit of a note another program has changed since is kept as a new note.
    EditSaved saveEditIntoLoadedNote(bool sessionEnds);
    // "В корзину.." and "Восстанов..": saves the note under the new title; a save that does not go
    // through leaves the title box as it was.
    void saveUnderTitle(const QString& title);
    void clearChangedFlags();
    // K2 and the save and edit menus follow "Только чтение".
    void applyReadOnlyRule();
    // Code setting P1's text: the current item follows the text, so that Qt never turns the end of
    // an edit into a pick.
    void setGroupTextByCode(const QString& text);
    void syncGroupIndex();
    shell::NoteSearchHost searchHost();
    void refreshSelfSizingLabels();
    // L1's label; the list carries it as its accessible name.
    void setListLabel(const QString& text);
    void applyLayout();

    AppContext& m_app;
    QHash<QString, QAction*> m_menu;
    // The hidden print item's key, enabled with the item.
    QShortcut* m_printKey = nullptr;

    // --- state of the menu commands (Frm1_menu.cpp) ---
public:
    // The compaction question for an estimate of the reclaimable bytes (none: it could not be read).
    struct CompactionQuestion
    {
        QString text;
        int defaultButton = 0; // a message box default-button style
    };
    static CompactionQuestion compactionQuestion(std::optional<qint64> reclaimableBytes);
    // What the quick add remembers of a clipboard text: its first and last 25 characters and its
    // length.
    static QString QuickAddSignature(const QString& text);

private:
    // Offers a command to the "Моя команда" recorder; true when it was recorded instead of run.
    bool offerToRecorder(const char* handlerName);
    // Test mode and command execution (Frm1_testmode.cpp).
    class TestModeHost;
    friend class TestModeHost;
    // Runs the selection of box, or of the active control when none is given.
    void executeSelectedText(QWidget* box);
    // Ctrl+Enter in the note text and F5 in the help viewer.
    void connectCommandKeys();
    // Asked before unticking "Только чтение" puts the stored text back over a typed-over view;
    // "Нет" (also the answer at the end of the session) keeps the view.
    bool confirmDroppingTypedView();
    // The hybrid test shows the loaded note altered (answers hidden, <file> blocks blanked): until the
    // next load, the note's text for saving and for the unsaved-change test is the stored one.
    bool m_noteShownAltered = false;
    // The altered view as it was shown, to tell whether the user has typed over it.
    QString m_alteredView;
    // The load that follows a save, which keeps the note box when it shows the saved text.
    bool m_reloadAfterSave = false;
    // "Найти" was pressed over an edit: the group box shows the filter after the refill, not before.
    bool m_showFilterAfterRefill = false;
    void K3_Click();
    std::optional<qint64> compactionEstimate() const;
    bool noteIsEmptyForSearch();
    // Deletes the selected note for good and refills the list with the editors cleared.
    void deleteSelectedNoteForGood();
    void showGroupWindow(store::GroupWindowMode mode);

    QString sLastQuickAddSignature;
    // K3 is running the stored command (the search then repeats instead of asking).
    bool m_replayingMyCommand = false;
    // --- end of the menu commands' state ---
    MainLayout m_layout;
    QString sTextLabelBase;
    // Save questions open (their modal loops let Tim1 fire).
    int m_promptDepth = 0;
    // P1's current item when its text last changed: a changed item means a choice from the list.
    int m_p1LastIndex = -1;

    QLabel* P1c = nullptr;
    QComboBox* P1 = nullptr;
    QLabel* P2c = nullptr;
    QLineEdit* P2 = nullptr;
    QPushButton* K1 = nullptr;
    QPushButton* K2 = nullptr;
    QPushButton* K3 = nullptr;
    QCheckBox* F2 = nullptr;
    QCheckBox* F4 = nullptr;
    QLabel* L1c = nullptr;
    ui::ListBox* L1 = nullptr;
    QLabel* P3c = nullptr;
    QLineEdit* P3 = nullptr;
    QLabel* P4c = nullptr;
    ui::NoteEdit* P4 = nullptr;
    QLineEdit* Ver01 = nullptr;
    QTimer* Tim1 = nullptr;
};

} // namespace qvl::shell
