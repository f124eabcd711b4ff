/*
 * Runs the database file dialog and keeps, in one static state, the path confirmed last, a queue
 * of scripted answers and a record of calls. ChooseDatabaseFile picks a start, configures a heap
 * dialog and places it, then takes the next queued answer, records and cancels when unscripted
 * calls are refused, or shows it modally; a confirmed path becomes lastChosen.
 */
#include "ui/filedialog.h"

#include "platform/sys/program.h"
#include "ui/modal.h"
#include "ui/windowops.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <deque>
#include <variant>

namespace qvl::ui {

namespace {

using Answer = std::variant<std::optional<QString>, std::function<bool(QFileDialog&)>>;

// A queued answer is either a path (nullopt meaning a cancel) or a handler that drives the
// configured dialog and reports acceptance.
struct State
{
    QString lastChosen; // the path last confirmed in this run
    std::deque<Answer> answers;
    QList<FileDialogCall> calls;
    bool refuseUnscripted = false;
};

State& state()
{
    static State s;
    return s;
}

// Where the dialog opens: a folder, and a file to select in it when the start names one.
void placeAt(QFileDialog& dialog, const QString& start, const QString& programFolder)
{
    QString path = start;
    // A relative start is taken under programFolder, e.g. "db/a.qvl" inside it.
    if (QDir::isRelativePath(path))
        path = QDir(programFolder).filePath(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        dialog.setDirectory(QDir::cleanPath(path));
        return;
    }
    const QFileInfo folder(info.path());
    // A start whose parent folder is missing falls back to programFolder with nothing selected.
    if (!folder.isDir()) {
        dialog.setDirectory(programFolder);
        return;
    }
    dialog.setDirectory(folder.absoluteFilePath());
    dialog.selectFile(info.fileName());
}

} // namespace

QString ChooseDatabaseFile(const QString& initialPath, const QString& title, const QString& programFolder)
{
    State& s = state();
    const QString folder = programFolder.isEmpty() ? sys::ProgramFolder() : programFolder;
    const QString start = !initialPath.isEmpty() ? initialPath : !s.lastChosen.isEmpty() ? s.lastChosen : folder;

    // On the heap: the main window owns it and may be closed while it runs (a session ending), which
    // deletes it; QDialog::exec() then returns Rejected.
    QPointer<QFileDialog> dialog = new QFileDialog(MainWindowForm(), title);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    dialog->setNameFilters({kDatabaseFilesFilter, kAllFilesFilter});
    dialog->selectNameFilter(kDatabaseFilesFilter);
    placeAt(*dialog, start, folder);

    bool accepted = false;
    // The call is recorded after placing, so it shows the folder and selection the dialog opened
    // with; a refused unscripted call keeps accepted false and returns initialPath.
    const bool scripted = !s.answers.empty();
    if (scripted || s.refuseUnscripted) {
        FileDialogCall call;
        call.title = dialog->windowTitle();
        call.directory = dialog->directory().absolutePath();
        call.selected = dialog->selectedFiles();
        call.nameFilters = dialog->nameFilters();
        call.selectedNameFilter = dialog->selectedNameFilter();
        call.scripted = scripted;
        s.calls.append(call);
        if (scripted) {
            Answer answer = std::move(s.answers.front());
            s.answers.pop_front();
            if (auto* path = std::get_if<std::optional<QString>>(&answer)) {
                // A path answer needs no dialog, so it is deleted before returning.
                delete dialog;
                if (!*path)
                    return initialPath;
                s.lastChosen = **path;
                return **path;
            }
            accepted = std::get<std::function<bool(QFileDialog&)>>(answer)(*dialog);
        }
    } else {
        accepted = ExecModal(dialog) == QDialog::Accepted;
    }
    // A dialog deleted while it ran leaves the QPointer null and counts as a cancel.
    if (!dialog)
        return initialPath;

    // The selection is read before the dialog is deleted; an empty first entry counts as a cancel.
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (!accepted || files.isEmpty() || files.first().isEmpty())
        return initialPath;
    s.lastChosen = files.first();
    return s.lastChosen;
}

QString LastChosenDbFile()
{
    return state().lastChosen;
}

void FileDialogScript::answer(std::optional<QString> path)
{
    state().answers.emplace_back(std::move(path));
}

void FileDialogScript::answerWith(std::function<bool(QFileDialog&)> handler)
{
    state().answers.emplace_back(std::move(handler));
}

int FileDialogScript::pendingAnswers()
{
    return int(state().answers.size());
}

const QList<FileDialogCall>& FileDialogScript::calls()
{
    return state().calls;
}

void FileDialogScript::setRefuseUnscripted(bool on)
{
    state().refuseUnscripted = on;
}

void FileDialogScript::reset()
{
    state() = State();
}

} // namespace qvl::ui
