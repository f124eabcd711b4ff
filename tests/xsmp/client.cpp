// The program as main.cpp builds it, brought into one state of a table before the session ends.
// QVL_XSMP_CASE names the state; the program then writes "file <the database it works on, or ->"
// and "ready <title of the open modal window, or ->" on stdout, and answers "state" on stdin with "state <modal title
// or -> <1 if an unsaved edit is held, else 0>". Printing goes into printed.pdf beside the program.

#include "shell/appcontext.h"
#include "shell/print.h"
#include "shell/sessionroads.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

using qvl::shell::Frm1;

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString modalTitle()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal->windowTitle() : QStringLiteral("-");
}

void clickRow(Frm1& w, int row)
{
    auto* list = w.findChild<QAbstractItemView*>(QStringLiteral("L1"));
    const QModelIndex item = list->model()->index(row, 0);
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}

void editFirstNote(Frm1& w)
{
    clickRow(w, 0);
    auto* title = w.findChild<QLineEdit*>(QStringLiteral("P3"));
    title->setFocus();
    title->end(false);
    QTest::sendKeyEvent(QTest::Click, title, Qt::Key_Exclam, QStringLiteral("!"), Qt::NoModifier);
    if (!w.hasUnsavedChanges()) {
        say(QStringLiteral("error no edit"));
        ::_exit(3);
    }
}

// Opens what the case names; returns once its modal loop has ended (or at once).
void open(Frm1& w, const QString& name)
{
    if (name == u"loader") {
        clickRow(w, 1);
    } else if (name == u"close") {
        w.close();
    } else if (name == u"dedup") {
        w.mnu1df_Click();
    } else if (name == u"groups") {
        w.mnu2bc_Click();
        QWidget* groups = qvl::ui::FindForm(QStringLiteral("Frm3"));
        groups->findChild<QComboBox*>(QStringLiteral("P1"))->setCurrentText(QStringLiteral("Дом"));
        groups->findChild<QPushButton*>(QStringLiteral("K1"))->click();
    } else if (name == u"print") {
        clickRow(w, 0);
        w.mnu1j_Click();
    } else if (name == u"delete") {
        clickRow(w, 0);
        w.mnu2fa_Click();
    } else if (name == u"input") {
        clickRow(w, 0);
        w.mnu2a_Click();
    } else if (name == u"template") {
        // A template run that asks for the text of each of its notes: the session ends under
        // the command, inside its request window.
        w.mnu2dc_Click();
        QWidget* generator = qvl::ui::FindForm(QStringLiteral("Frm7"));
        generator->findChild<QComboBox*>(QStringLiteral("P1"))->setEditText(QStringLiteral("Шаблоны"));
        generator->findChild<QLineEdit*>(QStringLiteral("P2"))->setText(QStringLiteral("<#>"));
        generator->findChild<QPlainTextEdit*>(QStringLiteral("P3"))->setPlainText(QStringLiteral("<@>"));
        generator->findChild<QLineEdit*>(QStringLiteral("P4"))->setText(QStringLiteral("2"));
        generator->findChild<QPushButton*>(QStringLiteral("K1"))->click();
    }
}

void runCase(qvl::shell::AppContext& context, const QString& name)
{
    Frm1* w = context.mainWindow();
    if (!w || !QTest::qWaitForWindowExposed(w)) {
        say(QStringLiteral("error no window"));
        ::_exit(3);
    }
    const qvl::store::StoreState& store = context.store().state();
    say(QStringLiteral("file ") + (store.isConnected ? store.connectedDbPath : QStringLiteral("-")));
    if (name == u"edit" || name == u"loader" || name == u"close")
        editFirstNote(*w);
    if (name == u"none" || name == u"edit") {
        say(QStringLiteral("ready -"));
        return;
    }
    // Announced once the case's window is up, from inside its modal loop.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (modalTitle() == u"-")
            return;
        say(QStringLiteral("ready ") + modalTitle());
        poll->deleteLater();
    });
    poll->start(20);
    open(*w, name);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    qvl::ui::InstallKeyStateFilter();

    const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/printed.pdf");
    qvl::shell::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return qvl::shell::PrinterChoice{std::move(printer), QStringLiteral("Принтер в PDF")};
    });

    qvl::shell::AppContext context;
    QObject::connect(&context, &qvl::shell::AppContext::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    qvl::shell::InstallSessionEndRoads(app, context);

    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [&context, input] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input->setEnabled(false);
            return;
        }
        Frm1* w = context.mainWindow();
        say(QStringLiteral("state %1 %2").arg(modalTitle()).arg(w && w->hasUnsavedChanges() ? 1 : 0));
    });

    context.StartApplication();
    const QString name = qEnvironmentVariable("QVL_XSMP_CASE");
    QTimer::singleShot(0, &context, [&context, name] { runCase(context, name); });
    return QApplication::exec();
}
