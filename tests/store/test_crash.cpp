// A writer killed at random moments: afterwards the file is intact, every change the writer
// reported done is there, and the next open leaves no journal behind.
#include "store_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <random>
#include <set>

#include <unistd.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

constexpr char kChildVariable[] = "QVL_CRASH_CHILD_DB";

void report(const QByteArray& line)
{
    // Straight to the pipe: a line is out as soon as the change it names is done.
    const QByteArray out = line + '\n';
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, out.constData(), size_t(out.size()));
}

// Run only as the child of the test below: adds and saves notes until it is killed, and reports
// each change once the store has done it.
TEST(CrashSafetyChild, WritesUntilKilled)
{
    const QString file = qEnvironmentVariable(kChildVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs as the child of CrashSafety.KilledWriterLosesNothingAcknowledged";
    const QString round = qEnvironmentVariable("QVL_CRASH_CHILD_ROUND");
    FakeHost host;
    NoteStore store{host.messages, host.window, host.popup, host.services, host.account};
    InitSchemaNames(store.state().schema);
    store.buildPcUserStamp();
    store.connectDatabaseAt(file, true);
    for (int i = 0; i < 1000000; ++i) {
        const QString title = u"заметка %1-%2"_s.arg(round).arg(i);
        if (store.addNote(u"Сбой"_s, title, QString(300, u'ж')) == AddResult::Added)
            report("added " + title.toUtf8());
        host.window.noteId = u"1"_s;
        host.window.group = u"Работа"_s;
        host.window.title = u"Изменяемая"_s;
        host.window.note = u"версия %1-%2"_s.arg(round).arg(i);
        if (store.saveCurrentNote())
            report("saved " + host.window.note.toUtf8());
        if (!host.messages.messages.empty()) {
            report("error " + host.messages.messages.front().text.toUtf8());
            return;
        }
    }
}

TEST(CrashSafety, KilledWriterLosesNothingAcknowledged)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/сбой.qvl"_s;
    createNoteDb(file, {{u"Работа"_s, u"Изменяемая"_s, u"версия 0-0"_s, 1}},
                 NoteDbOptions::withDescription(u"0Ї0Ї0ЇСбой"_s));

    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> pause(30, 400);
    std::set<QString> acknowledgedTitles;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), file);
        env.insert(u"QVL_CRASH_CHILD_ROUND"_s, QString::number(round));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=CrashSafetyChild.WritesUntilKilled"_s});
        ASSERT_TRUE(child.waitForStarted());
        // Kill it once it has reported its first change, at a random moment after that. Waiting for
        // any output is not enough: the test runner's own banner comes first, and a slow (sanitised)
        // child may not have written anything yet.
        QByteArray received;
        QElapsedTimer started;
        started.start();
        while (!received.startsWith("added ") && !received.contains("\nadded ") && started.elapsed() < 60000) {
            child.waitForReadyRead(100);
            received += child.readAllStandardOutput();
        }
        QThread::msleep(pause(rng));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished());
        received += child.readAllStandardOutput();
        const QString output = QString::fromUtf8(received);
        ASSERT_FALSE(output.contains(u"\nerror "_s)) << output.toStdString();

        QString lastSaved;
        for (const QString& line : output.split(u'\n')) {
            if (line.startsWith(u"added "_s))
                acknowledgedTitles.insert(line.mid(6));
            else if (line.startsWith(u"saved "_s))
                lastSaved = line.mid(6);
        }
        ASSERT_FALSE(acknowledgedTitles.empty()) << output.toStdString();

        // The next open by the program restores the file.
        FakeHost host;
        NoteStore store{host.messages, host.window, host.popup, host.services, host.account};
        InitSchemaNames(store.state().schema);
        EXPECT_TRUE(store.isNoteDatabase(file));
        EXPECT_FALSE(QFile::exists(file + u"-journal"_s));
        EXPECT_EQ(queryColumn(file, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});

        std::set<QString> titles;
        QString saved;
        for (const FixtureNote& note : readNotes(file)) {
            titles.insert(note.title);
            if (note.id == 1)
                saved = note.text;
        }
        for (const QString& title : acknowledgedTitles)
            EXPECT_TRUE(titles.count(title)) << title.toStdString();
        // The saved note holds the last acknowledged version, or one the child wrote after it.
        if (!lastSaved.isEmpty()) {
            const auto version = [](const QString& text) { return text.section(u'-', 1).toInt(); };
            EXPECT_TRUE(saved.startsWith(u"версия %1-"_s.arg(round))) << saved.toStdString();
            EXPECT_GE(version(saved), version(lastSaved));
        }
    }
}

} // namespace
