// The writer the crash test kills: adds and saves notes in the given file until it is killed, and
// reports each change on stdout once the store has done it.
// Usage: crash_writer FILE ROUND
#include "store/notestore.h"

#include "support/fake_host.h"

#include <QCoreApplication>
#include <QString>

#include <unistd.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

void report(const QByteArray& line)
{
    // Straight to the pipe: a line is out as soon as the change it names is done.
    const QByteArray out = line + '\n';
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, out.constData(), size_t(out.size()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        report("usage: crash_writer FILE ROUND");
        return 2;
    }
    const QString& file = args[1];
    const QString& round = args[2];
    FakeHost host;
    NoteStore store{host.messages, host.window, host.popup, host.services, host.account};
    InitSchemaNames(store.state().schema);
    store.buildPcUserStamp();
    store.connectDatabaseAt(file, true);
    // Each save writes over what the one before it wrote.
    LoadedNote loaded{1, store.loadNote(NoteRow{1, {}, {}}).note.value_or(StoredNote{})};
    for (int i = 0; i < 1000000; ++i) {
        const QString title = u"заметка %1-%2"_s.arg(round).arg(i);
        if (store.addNote(u"Сбой"_s, title, QString(300, u'ж')) == AddResult::Added)
            report("added " + title.toUtf8());
        host.window.group = u"Работа"_s;
        host.window.title = u"Изменяемая"_s;
        host.window.note = u"версия %1-%2"_s.arg(round).arg(i);
        LoadedNote saved;
        if (store.saveCurrentNote(loaded, &saved) == SaveResult::Saved) {
            report("saved " + host.window.note.toUtf8());
            loaded = saved;
        }
        if (!host.messages.messages.empty()) {
            report("error " + host.messages.messages.front().text.toUtf8());
            return 1;
        }
    }
    return 0;
}
