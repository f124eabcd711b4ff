#include "shell/sessionroads.h"

#include "platform/sys/program.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "ui/runguard.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <X11/ICE/ICElib.h>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace qvl::shell {

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &byte, 1);
}

// Ends the session the one way, once a template run asking for texts has stopped.
void requestSessionEnd(AppContext& context)
{
    QPointer<AppContext> guard = &context;
    ui::RequestQuit([guard] {
        if (guard)
            guard->endSession();
    });
}

// The session manager's die reaches the program as the application's quit event, on which the
// toolkit would close the windows as a user's close box does, with nobody there to answer their
// questions. It takes the session-end road instead. The quit the program sends itself once its
// windows are gone passes.
class QuitFilter : public QObject
{
public:
    QuitFilter(AppContext& context, QObject* parent) : QObject(parent), m_context(context)
    {
        connect(
            &context, &AppContext::finished, this, [this] { m_finished = true; }, Qt::DirectConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != qApp || event->type() != QEvent::Quit || m_finished)
            return false;
        requestSessionEnd(m_context);
        return true;
    }

private:
    AppContext& m_context;
    bool m_finished = false;
};

QPointer<AppContext> g_context;
QtMessageHandler g_previousHandler = nullptr;
bool g_displayLost = false;

// The toolkit reports a broken display connection with this message and ends the process right
// after it, from inside the event loop: the last moment the editors can still be read.
void onMessage(QtMsgType type, const QMessageLogContext& where, const QString& text)
{
    // Any thread may log; only the main thread's report is the toolkit's last word.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !g_displayLost && type == QtWarningMsg &&
        text.startsWith(u"The X11 connection broke")) {
        g_displayLost = true;
        if (g_context && g_context->mainWindow())
            g_context->mainWindow()->saveEditWithoutWindows();
    }
    if (g_previousHandler) {
        g_previousHandler(type, where, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, where, text)));
        std::fflush(stderr);
    }
}

// A save of both kinds reaches the program twice, and the toolkit's command still holds what the
// first call made of it: the command is built whole each time, never added to.
void keepRestartCommand(QSessionManager& manager, const QString& startFolder)
{
    const QString program = QCoreApplication::applicationFilePath();
    manager.setRestartCommand(RestartCommand(program, manager.sessionId() + u'_' + manager.sessionKey(),
                                             sys::ProgramCommandLine(), startFolder));
    manager.setRestartHint(QSessionManager::RestartIfRunning);
    // Some managers start the program named by this property, not the command's first word; the
    // toolkit fills it with the path the program was started by, which may be relative.
    manager.setManagerProperty(QStringLiteral("Program"), program);
}

bool g_managerGone = false;

// The session manager's connection broke: the manager is gone, and the session with it. libICE's
// own handler would end the process here, the edit unsaved; the program takes the session-end
// road instead, from the event loop, and that road saves the edit. Saved here already, it would
// be saved a second time by a save question open meanwhile, whose session-end answer saves.
// Returning is safe: the connection is marked broken, and nothing more is read from it or
// written to it.
void onManagerGone(IceConn)
{
    if (g_managerGone)
        return;
    g_managerGone = true;
    if (g_context)
        QTimer::singleShot(0, g_context, [] {
            if (g_context)
                requestSessionEnd(*g_context);
        });
}

} // namespace

QStringList RestartCommand(const QString& programPath, const QString& sessionArgument, const QString& fileArgument,
                           const QString& startFolder)
{
    QStringList command{programPath, QStringLiteral("-session"), sessionArgument};
    if (!fileArgument.isEmpty())
        command << QDir(startFolder).absoluteFilePath(fileArgument);
    return command;
}

void InstallSessionEndRoads(QApplication& app, AppContext& context)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &context, [&context] {
            char byte = 0;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &byte, 1);
            requestSessionEnd(context);
        });
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
    }

    app.installEventFilter(new QuitFilter(context, &context));

    // Nothing here asks for interaction: a save-yourself is answered at once, and never holds a
    // logout on a question.
    const QString startFolder = QDir::currentPath();
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &context,
        [startFolder](QSessionManager& manager) { keepRestartCommand(manager, startFolder); }, Qt::DirectConnection);
    QObject::connect(
        &app, &QGuiApplication::saveStateRequest, &context,
        [startFolder](QSessionManager& manager) { keepRestartCommand(manager, startFolder); }, Qt::DirectConnection);

    g_context = &context;
    g_previousHandler = qInstallMessageHandler(onMessage);
    IceSetIOErrorHandler(onManagerGone);
}

} // namespace qvl::shell
