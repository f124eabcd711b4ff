#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;

// The database file dialog: Qt's own open dialog in "any file" mode, so that a name that does not
// exist yet can be given (the static getOpenFileName and the native dialogs refuse one).
namespace qvl::ui {

inline const QString kChooseDatabaseTitle = QStringLiteral("Укажите файл БД");
inline const QString kDatabaseFilesFilter = QStringLiteral("Quorvel DB-files (*.qvl)");
// "*" and not "*.*": on Linux "*.*" would hide every name without a dot.
inline const QString kAllFilesFilter = QStringLiteral("All Files (*)");

// Shows the dialog, owned by the main window, and returns the path the user confirmed; a cancel
// returns initialPath unchanged. It starts at initialPath, else at the file chosen last in this
// run, else in programFolder (the running program's folder when empty). A relative start resolves
// against programFolder; a start naming a file opens its folder with the file selected; a folder
// that does not exist gives programFolder.
QString ChooseDatabaseFile(const QString& initialPath, const QString& title = kChooseDatabaseTitle,
                           const QString& programFolder = {});

// The path last confirmed in this run ("" at start).
QString LastChosenDbFile();

// Test seam. While answers are queued the dialog is built but not shown: a path answer is taken as
// confirmed, nothing as cancelled, and a handler gets the configured dialog (to inspect it, type a
// name with selectFile) and returns whether it was accepted. With refuseUnscripted set, a dialog
// without an answer is recorded and cancelled.
struct FileDialogCall
{
    QString title;
    QString directory;    // the folder it opened in
    QStringList selected; // the preselected file(s)
    QStringList nameFilters;
    QString selectedNameFilter;
    bool scripted = true;
};

class FileDialogScript
{
public:
    static void answer(std::optional<QString> path);
    static void answerWith(std::function<bool(QFileDialog&)> handler);
    static int pendingAnswers();
    static const QList<FileDialogCall>& calls();
    static void setRefuseUnscripted(bool on);
    // Clears the queue, the records, refuseUnscripted and the file chosen last.
    static void reset();
};

} // namespace qvl::ui
