// The desktop's opener as the program runs it: an xdg-open of the test's own on PATH stands in for
// the real one.
#include "tools/commands.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qvl::tools;

namespace {

// Whether a process this one started is still there (not yet reaped), from every thread's list.
bool hasChildProcess()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty())
            return true;
    }
    return false;
}

class Opener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()));
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    void writeOpener(const QByteArray& body)
    {
        QFile f(dir.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir dir;
    QByteArray savedPath;
};

TEST_F(Opener, ReportsTheOpenersExitCodeOrThatItCouldNotStart)
{
    EXPECT_EQ(SystemCommands().runOpener(QStringLiteral("file:///x")), -1) << "no opener on PATH";

    for (const int code : {0, 3}) {
        writeOpener("exit " + QByteArray::number(code));
        EXPECT_EQ(SystemCommands().runOpener(QStringLiteral("file:///x")), code);
    }
}

TEST_F(Opener, AHandlerStillRunningAfterTheWaitIsNotKilled)
{
    const QString marker = dir.filePath(QStringLiteral("done"));
    writeOpener("sleep 4; touch \"" + QFile::encodeName(marker) + "\"");
    EXPECT_EQ(SystemCommands().runOpener(QStringLiteral("file:///x")), std::nullopt);

    QDeadlineTimer deadline(5000);
    while (!QFileInfo::exists(marker) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_TRUE(QFileInfo::exists(marker));

    // The released process goes once its handler has ended; waiting for that keeps anything the
    // test started from outliving it.
    QDeadlineTimer reaped(5000);
    while (hasChildProcess() && !reaped.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hasChildProcess());
}

} // namespace
