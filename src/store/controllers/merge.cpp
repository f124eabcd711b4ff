/*
 * Drives the merge window: it picks a target note database, refuses the one currently connected,
 * and copies the listed notes into the target. IsSameFile compares file identity through stat
 * rather than path text. The copy button stays disabled from load until a file passes
 * isNoteDatabase, and its caption is refreshed with the list's row count on each activation.
 */
#include "store/controllers/merge.h"

#include "store/notestore.h"
#include "ui/core/pathutil.h"
#include "ui/core/textutil.h"

#include <QFile>

#include <sys/stat.h>

namespace qvl::store {

namespace {

const QString kChooseTitle = QStringLiteral("Укажите файл БД");
const QString kRecognitionTitle = QStringLiteral("Ошибка распознавания БД");
const QString kRecognitionText = QStringLiteral("Указанный файл не подходит для данной программы! Указать другой?");

} // namespace

QString MergeCopyCaption(int count)
{
    return QStringLiteral("Выгрузить данные (") + QString::number(count) + QStringLiteral(") в указанную БД");
}

bool IsSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // The file's identity, not its name: a symbolic link resolves, a hard link shares the inode.
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    // If either path cannot be stat'ed (for example a missing file), only the equal-text test
    // above could have matched, so the result is false.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

MergeController::MergeController(NoteStore& store, IMergeView& view, MergePorts ports)
    : m_store(store), m_view(view), m_ports(std::move(ports))
{
}

void MergeController::onLoad()
{
    // Copying is disabled until a chosen file passes the database check.
    m_view.setCopyEnabled(false);
}

void MergeController::onActivate()
{
    m_view.setCopyCaption(MergeCopyCaption(m_store.state().resultTable.rowCount()));
}

bool MergeController::refuseConnected(const QString& path)
{
    if (!IsSameFile(path, m_store.state().connectedDbPath))
        return false;
    m_store.messages().message(QStringLiteral("Указанная база подключена в настоящий момент."),
                               QStringLiteral("Указание активной базы"), MsgIcon::Information);
    return true;
}

void MergeController::onChoose()
{
    QString start = m_view.targetPath();
    if (start.isEmpty())
        start = m_store.state().connectedDbPath;
    start = ui::core::GetFolderOfPath(start);
    for (;;) {
        // With no dialog port, the start folder comes back, which ends the loop the same way
        // Cancel does.
        const QString chosen = m_ports.chooseDatabaseFile ? m_ports.chooseDatabaseFile(start, kChooseTitle) : start;
        m_view.takeFocus();
        // The connected database is refused before anything else is decided, and choosing it ends
        // the command.
        if (refuseConnected(chosen))
            return;
        // Cancel gives the start back.
        if (chosen == start)
            return;
        if (m_store.isNoteDatabase(chosen)) {
            m_view.setTargetPath(chosen);
            m_view.setCopyEnabled(true);
            return;
        }
        const MsgResult again =
            m_store.messages().ask(ui::core::WordWrapText(kRecognitionText, 45), kRecognitionTitle,
                                   MsgIcon::Exclamation, MsgButtons::YesNoCancel, MsgDefault::First, MsgResult::Cancel);
        // Only Yes reopens the dialog; No and Cancel both end the command.
        if (again != MsgResult::Yes)
            return;
    }
}

void MergeController::onCopy()
{
    const QString target = m_view.targetPath();
    // The box can be edited after the choice: the connected database stays refused here too.
    if (refuseConnected(target))
        return;
    // A result of -1 means an empty or missing target, or a failure inside the copy, and it is
    // reported as an error; otherwise the result is the number of notes written.
    const int n = m_store.copyListedNotesToDatabase(target);
    IMessages& messages = m_store.messages();
    if (n == -1) {
        messages.message(QStringLiteral("Произошла ошибка."), kMergeTitle, MsgIcon::Exclamation);
        return;
    }
    messages.message(QStringLiteral("Процесс опирования данных успешно завершен.\r\nБыло скопировано: ") +
                         QString::number(n) + QStringLiteral(" записей."),
                     kMergeTitle, MsgIcon::Information);
    m_view.closeWindow();
}

} // namespace qvl::store
