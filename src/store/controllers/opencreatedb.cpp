#include "store/controllers/opencreatedb.h"

#include "platform/sys/program.h"
#include "store/notestore.h"
#include "ui/core/pathutil.h"
#include "ui/core/textutil.h"

#include <QFileInfo>

namespace qvl::store {

namespace {

const QString kChooseTitle = QStringLiteral("Укажите файл БД");

QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

QString ProposeNewDatabasePath(const QString& connectedDbPath, const QString& folder, const QString& baseName,
                               const std::function<bool(const QString&)>& exists)
{
    if (connectedDbPath.isEmpty() || exists(connectedDbPath)) {
        for (qint64 n = 1;; ++n) {
            const QString candidate = join(folder, baseName + QString::number(n) + QStringLiteral(".qvl"));
            if (!exists(candidate))
                return candidate;
        }
    }
    return connectedDbPath.contains(u'/') ? connectedDbPath : join(folder, connectedDbPath);
}

QString ProposedDatabaseTitle(const QString& proposedPath)
{
    const QString name = ui::core::GetFileNameOfPath(proposedPath);
    return name.size() > 4 ? name.chopped(4) : QString();
}

OpenCreateDbController::OpenCreateDbController(NoteStore& store, IOpenCreateDbView& view, OpenCreateDbPorts ports)
    : m_store(store), m_view(view), m_ports(std::move(ports))
{
}

void OpenCreateDbController::onLoad()
{
    IShellServices& services = m_store.services();
    // The program's folder, or the stand-in folder that holds the default database where the
    // program's own folder cannot be written: the proposed file must be creatable.
    const QString folder = QFileInfo(services.programFilePath(QStringLiteral("qvl"))).path();
    const QString proposal = ProposeNewDatabasePath(m_store.state().connectedDbPath, folder, services.programBaseName(),
                                                    ui::core::PathExists);
    m_view.setNewPath(proposal);
    m_view.setNewTitle(ProposedDatabaseTitle(proposal));
    onF3Click();
}

void OpenCreateDbController::onF3Click()
{
    m_view.setRememberCreatedEnabled(m_view.connectCreated());
}

void OpenCreateDbController::onOpen()
{
    QString start = ui::core::GetFolderOfPath(m_store.state().connectedDbPath);
    for (;;) {
        const QString chosen = m_ports.chooseDatabaseFile ? m_ports.chooseDatabaseFile(start, kChooseTitle) : start;
        // Cancel gives the start back (as does choosing the start itself).
        if (chosen == start)
            break;
        start = chosen;
        if (m_store.isNoteDatabase(chosen)) {
            if (!offerToSaveEdit())
                break;
            m_store.disconnectDatabase(false);
            m_store.state().dbPathToOpen = chosen;
            QString path;
            m_store.connectDatabase(path, false);
            // The connect has filled the list; a second fill of the unchanged file would repeat it.
            if (!m_store.listFillIsCurrent())
                m_store.searchNotes(false);
            if (m_view.rememberOpened())
                remember(chosen);
            m_view.closeWindow();
            return;
        }
        const MsgResult again =
            m_store.messages().ask(ui::core::WordWrapText(kRecognitionText, 45), kRecognitionTitle,
                                   MsgIcon::Exclamation, MsgButtons::YesNoCancel, MsgDefault::First, MsgResult::Cancel);
        if (again != MsgResult::Yes)
            break;
    }
    m_view.takeFocus();
}

void OpenCreateDbController::onCreate()
{
    QString path = m_view.newPath();
    // An empty box means the file the store would create anyway; naming it here keeps the file
    // created and the file connected the same.
    if (path.isEmpty())
        path = m_store.state().dbPathToOpen;
    const QString title = m_view.newTitle().left(kMaxTitleLength);
    if (ui::core::PathExists(path)) {
        m_store.messages().message(ui::core::WordWrapText(kExistsText, 51), kExistsTitle);
        return;
    }
    // Asked before anything is made, so that Cancel leaves no new file behind.
    if (m_view.connectCreated() && !offerToSaveEdit())
        return;
    if (!m_store.createNoteDatabase(path, title))
        return;
    if (!m_view.connectCreated())
        return;
    m_store.disconnectDatabase(false);
    m_store.state().dbPathToOpen = path;
    QString connected;
    m_store.connectDatabase(connected, false);
    if (m_view.rememberCreated())
        remember(path);
    m_view.closeWindow();
}

bool OpenCreateDbController::offerToSaveEdit()
{
    return !m_ports.offerToSaveEdit || m_ports.offerToSaveEdit();
}

void OpenCreateDbController::remember(const QString& path)
{
    if (m_ports.rememberDefaultDatabase)
        m_ports.rememberDefaultDatabase(sys::MakeRelativeToProgramFolder(path, m_store.services().programFolder()));
}

} // namespace qvl::store
