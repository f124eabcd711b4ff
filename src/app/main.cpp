#include "platform/sys/files.h"
#include "shell/appcontext.h"
#include "shell/sessionroads.h"
#include "shell/windows/Frm1.h"
#include "ui/keystate.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    qvl::sys::IgnoreFileSizeSignal();

    // Always-on-top and window placement need X11; under Wayland Qt is asked for xcb, unless the
    // user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // The program ends when its own list of loaded windows is empty, hidden windows included.
    QApplication::setQuitOnLastWindowClosed(false);

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    qvl::ui::InstallKeyStateFilter();

    qvl::shell::AppContext context;
    QObject::connect(&context, &qvl::shell::AppContext::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // A logout, SIGTERM, SIGHUP and a lost display end the session the one way: no question waits.
    qvl::shell::InstallSessionEndRoads(app, context);

    context.StartApplication();
    return QApplication::exec();
}
