// A writer killed at random moments: afterwards the file is intact, every change the writer
// reported done is there, and the next open leaves no hot journal behind.
#include "store_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdint>
#include <iostream>
#include <random>
#include <set>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// The seed of the kill moments: QVL_CRASH_SEED replays a run (the writer's own pace still varies).
std::uint32_t crashSeed()
{
    bool given = false;
    const std::uint32_t seed = qEnvironmentVariable("QVL_CRASH_SEED").toUInt(&given);
    return given ? seed : std::random_device{}();
}

TEST(CrashSafety, KilledWriterLosesNothingAcknowledged)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/сбой.qvl"_s;
    createNoteDb(file, {{u"Работа"_s, u"Изменяемая"_s, u"версия 0-0"_s, 1}},
                 NoteDbOptions::withDescription(u"0Ї0Ї0ЇСбой"_s));

    const std::uint32_t seed = crashSeed();
    std::cout << "crash test seed " << seed << " (QVL_CRASH_SEED=" << seed << " replays it)" << std::endl;
    SCOPED_TRACE(testing::Message() << "QVL_CRASH_SEED=" << seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pause(30, 400);
    std::set<QString> acknowledgedTitles;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QString::fromUtf8(QVL_CRASH_WRITER), {file, QString::number(round)});
        ASSERT_TRUE(child.waitForStarted()) << QVL_CRASH_WRITER;
        // Kill it once it has reported its first change, at a random moment after that: a slow
        // (sanitised) writer may not have written anything for a while.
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
        // A journal may stay when the writer died before its first sync: the engine ignores it. A
        // hot one would make this read-only check fail, since only a writer may roll it back.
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
