#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The group window's logic, without widgets: renaming and deleting a group of notes.
namespace qvl::store {

class NoteStore;

// The window as the logic sees it.
class IGroupWindowView
{
public:
    virtual ~IGroupWindowView() = default;
    virtual QString groupText() const = 0; // P1
    virtual void setGroupText(const QString& text) = 0;
    virtual QString newNameText() const = 0; // P2
    virtual void setNewNameText(const QString& text) = 0;
    // Replaces the items of both lists (their texts are not kept).
    virtual void setGroupItems(const QStringList& groups) = 0;
    virtual void setGroupLabel(const QString& caption) = 0; // P1c
    // Hides and unloads the window.
    virtual void closeWindow() = 0;
};

// What the window needs from the shell.
struct GroupWindowPorts
{
    // A row of the settings table (row 3 "RestoreUserGroupName", row 13 the user's group label).
    std::function<QString(int row)> settingValue;
};

class GroupWindowController
{
public:
    GroupWindowController(NoteStore& store, IGroupWindowView& view, GroupWindowPorts ports);

    void onLoad();
    // K2 "Переименовать группу".
    void onRename();
    // K1 "Удалить группу".
    void onDelete();
    void onUnload();
    // Fills both lists with the groups of the group table, keeping what each box shows. Nothing
    // while the group table has not been opened.
    void zapolnitPoles();

private:
    NoteStore& m_store;
    IGroupWindowView& m_view;
    GroupWindowPorts m_ports;
};

} // namespace qvl::store
