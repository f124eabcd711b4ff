#pragma once

#include <QStringList>

class QApplication;

namespace qvl::shell {

class AppContext;

// Every way the desktop ends the program's session leads to AppContext::endSession: SIGTERM,
// SIGINT and SIGHUP (the terminal it was started from closed), and the session manager's die at
// a logout. A save-yourself, a logout's or a checkpoint's, asks the user nothing and changes
// nothing: the edit stays in the editors, and the die that ends a logout saves it. When the
// connection to the display breaks, the loaded note's edit is saved from the editors, with no
// window and no question, before the toolkit ends the process. A session manager that goes away
// (its connection broken) ends the session as SIGTERM does.
// Installed once, after the application object is built and before start-up; the context
// outlives the application's event loop.
void InstallSessionEndRoads(QApplication& app, AppContext& context);

// The command the session manager stores to start the program again: the program by its
// absolute path, the toolkit's session argument (its session id and key) and the file argument
// the program was started with, made absolute against startFolder.
QStringList RestartCommand(const QString& programPath, const QString& sessionArgument, const QString& fileArgument,
                           const QString& startFolder);

} // namespace qvl::shell
