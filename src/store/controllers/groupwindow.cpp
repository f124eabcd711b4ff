/*
 * Drives the group window: it fills the two group lists from the store's group table, renames or
 * deletes a group through NoteStore, and then refreshes the main window and the note search.
 * Everything it shows passes through IGroupWindowView, and settings are read through an optional
 * port.
 */
#include "store/controllers/groupwindow.h"

#include "store/notestore.h"

namespace qvl::store {

namespace {

constexpr int kRestoreUserGroupNameRow = 3;
constexpr int kUserGroupLabelRow = 13;

} // namespace

GroupWindowController::GroupWindowController(NoteStore& store, IGroupWindowView& view, GroupWindowPorts ports)
    : m_store(store), m_view(view), m_ports(std::move(ports))
{
}

void GroupWindowController::onLoad()
{
    m_view.setGroupText(m_store.window().groupText());
    zapolnitPoles();
    // The label is replaced only when the port is set and row 3 reads exactly "True"; the label is
    // row 13's text followed by a colon.
    if (m_ports.settingValue && m_ports.settingValue(kRestoreUserGroupNameRow) == QLatin1String("True"))
        m_view.setGroupLabel(m_ports.settingValue(kUserGroupLabelRow) + QLatin1Char(':'));
}

void GroupWindowController::zapolnitPoles()
{
    const GroupTable& table = m_store.state().groupTable;
    if (!table.open)
        return;
    const QString group = m_view.groupText();
    const QString newName = m_view.newNameText();
    // setGroupItems drops what the boxes show, so both texts are saved before the call and written
    // back after it.
    m_view.setGroupItems(table.groups);
    m_view.setGroupText(group);
    m_view.setNewNameText(newName);
}

void GroupWindowController::onRename()
{
    const int n = m_store.renameGroup(m_view.groupText(), m_view.newNameText());
    // A result of zero or less means nothing was renamed, and the main window is left untouched.
    if (n <= 0)
        return;
    IMainWindow& main = m_store.window();
    main.setTitleText(QString());
    main.setNoteText(QString());
    main.setEditorsChanged(false);
    m_store.messages().message(QStringLiteral("Изменениям подверглись: ") + QString::number(n) +
                                   QStringLiteral(" записи(ей)."),
                               QStringLiteral("Успешно"));
    // The message is shown and events are processed before the search refreshes the list and the
    // lists are refilled with the new name.
    m_store.messages().doEvents();
    m_store.searchNotes(true);
    zapolnitPoles();
}

void GroupWindowController::onDelete()
{
    const QString group = m_view.groupText();
    if (!m_store.deleteGroup(group))
        return;
    IMainWindow& main = m_store.window();
    main.setGroupText(QString());
    StoreState& state = m_store.state();
    // A filter on the deleted group is cleared before the search, so the search does not filter by
    // a group that no longer exists.
    if (state.groupFilter == group)
        state.groupFilter.clear();
    main.repaint();
    m_store.searchNotes(false);
    m_view.closeWindow();
}

void GroupWindowController::onUnload()
{
    m_view.setGroupText(QString());
    m_view.setNewNameText(QString());
}

} // namespace qvl::store
