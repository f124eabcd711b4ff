#pragma once

#include "shell/util/form.h"
#include "store/ports.h"

#include <QColor>
#include <QHash>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

namespace qvl::shellutil {
class NoteEdit;
}

namespace qvl::shell {

class AppContext;

// The main window: group box, filter, title list and the editors of the loaded note.
class Frm1 : public shellutil::QvlMainForm, public store::IMainWindow
{
    Q_OBJECT
public:
    explicit Frm1(AppContext& app, QWidget* parent = nullptr);
    ~Frm1() override;

    QAction* menuItem(const QString& name) const { return m_menu.value(name); }

    // Menu command handlers by name ("mnu2c_Click"), for replaying a stored command.
    using Handler = void (Frm1::*)();
    static const QHash<QString, Handler>& menuHandlers();
    // Whether the command behind a menu item is part of the program yet.
    static bool isCommandBuilt(const QString& item);

    // Main-window state following the store and the settings.
    void SetDatabaseMenusEnabled(bool enabled);
    void SetExtendedMenusVisible(bool visible);
    void SetEditControlsEnabled(bool enabled);

    bool alwaysOnTop() const;
    // The window's back colour; invalid while it has the default look.
    QColor backColor() const { return m_backColor; }

    // The unsaved-change test: read-only unticked, title or text changed and differing from
    // the note as loaded.
    bool hasUnsavedChanges() const;
    // Saves the loaded note and refills the list; false when the save did not happen.
    bool SaveNoteAndRefreshList();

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
    QString currentNoteId() const override;
    void setCurrentNoteId(const QString& id) override;
    void repaint() override;
    void setDatabaseMenusEnabled(bool enabled) override { SetDatabaseMenusEnabled(enabled); }
    void setEditControlsEnabled(bool enabled) override { SetEditControlsEnabled(enabled); }
    void updateStatusLine() override;
    void resetRecentRandomPicks() override;

protected:
    void formLoad() override;
    bool formQueryUnload() override;
    void formUnload() override;

private:
    void buildControls();
    void buildMenus();
    void wireMenuHandlers();

    AppContext& m_app;
    QHash<QString, QAction*> m_menu;

    // --- state of the menu commands (Frm1_menu.cpp) ---
    // --- end of the menu commands' state ---
    QColor m_backColor;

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
    QListWidget* L1 = nullptr;
    QLabel* P3c = nullptr;
    QLineEdit* P3 = nullptr;
    QLabel* P4c = nullptr;
    shellutil::NoteEdit* P4 = nullptr;
    QLineEdit* Ver01 = nullptr;
    QTimer* Tim1 = nullptr;
};

} // namespace qvl::shell
