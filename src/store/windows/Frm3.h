#pragma once

#include "store/controllers/groupwindow.h"
#include "ui/form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qvl::store {

// "Переименовать/ удалить группу": renames or deletes a group of notes. One shared window,
// modeless; the menu command that shows it sets its mode. The logic is GroupWindowController's.
class Frm3 : public ui::QvlForm, private IGroupWindowView
{
    Q_OBJECT
public:
    Frm3(NoteStore& store, GroupWindowPorts ports);
    ~Frm3() override;

    // Rename mode disables K1; delete mode disables P2, P2c and K2. Nothing enables them again
    // while the window stays loaded.
    void setRenameMode();
    void setDeleteMode();

protected:
    void formLoad() override;
    void formUnload() override;

private:
    void buildControls();

    // IGroupWindowView
    QString groupText() const override;
    void setGroupText(const QString& text) override;
    QString newNameText() const override;
    void setNewNameText(const QString& text) override;
    void setGroupItems(const QStringList& groups) override;
    void setGroupLabel(const QString& caption) override;
    void closeWindow() override;

    GroupWindowController m_logic;

    QLabel* P1c = nullptr;
    QComboBox* P1 = nullptr;
    QLabel* P2c = nullptr;
    QComboBox* P2 = nullptr;
    QPushButton* K2 = nullptr;
    QPushButton* K1 = nullptr;
};

enum class GroupWindowMode { Rename, Delete };

// The menu commands "Выбрать группу и переименовать" / "Выбрать группу и удалить": show the shared
// group window, loading it first when it is not loaded (the ports are taken only then), then set
// the mode.
Frm3* ShowGroupWindow(NoteStore& store, GroupWindowPorts ports, GroupWindowMode mode);

} // namespace qvl::store
