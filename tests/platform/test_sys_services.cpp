/*
 * Tests the platform service functions: user and host names, the clock with its scoped overrides,
 * the file helpers `pathExists` and `rewriteInPlace`, and the program's identity and default file
 * paths. The file tests share one fixture, a temporary folder holding a five-byte file and a
 * subfolder. The path choice in `GetProgramFilePath` takes a `ProgramPlace` and an existence
 * callback, so its cases run without touching the disk.
 */
#include "platform/sys/account.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/program.h"
#include "support/full_disk.h"
#include "support/named_pipe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <time.h>

using namespace qvl::sys;
using namespace qvl::test;

TEST(Account, UserNameFallsBackInOrderAndRefusesOverlongNames)
{
    const QString long99(99, u'u');
    const QString long100(100, u'u');
    // Each case gives the three sources in order, and the first non-empty one wins. Traced:
    // `long99` passes through with all 99 characters. A 100-character passwd name gives "" even
    // with "env" set, so an overlong name does not fall back to the next source.
    const struct
    {
        QString passwd, user, logname, expected;
    } cases[] = {
        {"me", "env", "log", "me"}, {"", "env", "log", "env"}, {"", "", "log", "log"},
        {"", "", "", ""},           {long99, "", "", long99},  {long100, "env", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickUserName(c.passwd, c.user, c.logname), c.expected) << c.passwd.toStdString();
}

TEST(Account, SystemNamesAreThoseOfThisMachine)
{
    EXPECT_FALSE(currentUserName().isEmpty());
    EXPECT_EQ(currentHostName(), QSysInfo::machineHostName());
}

TEST(Clock, SystemTickIsTheMonotonicMillisecondCount)
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Converts the monotonic clock to milliseconds the same way the tick is expected to count.
    // Because it is read first, the tick must be at least this value and, by the next check,
    // within one second of it.
    const qint64 before = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    const qint64 tick = systemClock().tickMs();
    EXPECT_GE(tick, before);
    EXPECT_LT(tick - before, 1000);
    // A second read must not be smaller, since the monotonic count never goes back.
    EXPECT_GE(systemClock().tickMs(), tick);
    EXPECT_LT(qAbs(systemClock().now().msecsTo(QDateTime::currentDateTime())), 1000);
}

TEST(Clock, ScopedClocksNestAndRestore)
{
    ManualClock outer;
    // Traced: 50 × 24 × 3600 × 1000 = 4 320 000 000 ms, past 2^32 = 4 294 967 296. A tick cut to
    // 32 bits would fail the equality below.
    outer.setTickMs(qint64(50) * 24 * 3600 * 1000); // past the 32-bit tick count's wrap
    ManualClock inner;
    inner.setNow(QDateTime(QDate(2013, 3, 5), QTime(9, 7, 2)));
    {
        ScopedClock a(outer);
        EXPECT_EQ(tickCountMs(), qint64(4320000000));
        {
            ScopedClock b(inner);
            // The inner clock's tick was never set, so it reads 0 while its scope is active.
            EXPECT_EQ(tickCountMs(), 0);
            EXPECT_EQ(now(), QDateTime(QDate(2013, 3, 5), QTime(9, 7, 2)));
            // Advancing 1500 ms moves both the tick and the wall time, so 09:07:02 becomes
            // 09:07:03.500.
            inner.advanceMs(1500);
            EXPECT_EQ(tickCountMs(), 1500);
            EXPECT_EQ(now().time(), QTime(9, 7, 3, 500));
        }
        // Leaving the inner scope brings back the outer clock, with its tick unchanged.
        EXPECT_EQ(tickCountMs(), qint64(4320000000));
    }
    // After both scopes end, the current clock is the system clock again.
    EXPECT_EQ(&currentClock(), &systemClock());
}

class Files : public ::testing::Test
{
protected:
    // Each test starts with a five-byte file "12345" and an empty subfolder. The last file test
    // checks that "12345" is still there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
        f.close();
        ASSERT_TRUE(QDir(dir.path()).mkdir("папка"));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("заметки.qvl");
    const QString folder = dir.filePath("папка");
};

TEST_F(Files, Existence)
{
    EXPECT_TRUE(pathExists(file));
    EXPECT_TRUE(pathExists(folder));
    EXPECT_FALSE(pathExists(""));
    EXPECT_FALSE(pathExists(dir.filePath("none")));
    // A trailing slash asks for a folder, so a path to a regular file with one does not exist.
    EXPECT_FALSE(pathExists(file + "/")); // a file is no folder
}

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The rewrite of a file that cannot be replaced whole: every length change, within the room there
// is; a file that would grow past it keeps every byte.
TEST_F(Files, RewriteInPlaceTakesTheNewLengthBeforeItTouchesAByte)
{
    // About 3000 filler bytes sit before the section, so a 1000-byte limit falls inside the file
    // and cuts an overwrite off partway.
    const QByteArray old = QByteArray(3000, 'a') + "\r\n[Settings]\r\nA=1\r\n";
    const struct
    {
        const char* what;
        QByteArray bytes;
        rlim_t room; // how long a file may grow
        bool written;
    } cases[] = {
        {"shorter", "[Settings]\r\nA=2\r\n", RLIM_INFINITY, true},
        {"as long", QByteArray(old).replace("A=1", "A=2"), RLIM_INFINITY, true},
        {"longer", old + "B=" + QByteArray(5000, 'b') + "\r\n", RLIM_INFINITY, true},
        {"empty", "", RLIM_INFINITY, true},
        {"longer than there is room for", old + QByteArray(5000, 'b'), rlim_t(old.size()) + 100, false},
        {"shorter where there is no room to grow", "[Settings]\r\n", rlim_t(old.size()), true},
        // The limit lies inside the file: the overwrite stops there, and what it changed goes back.
        {"as long, stopped halfway", "x" + old.mid(1).replace("A=1", "A=2"), 1000, false},
        {"shorter, stopped halfway", "x" + old.mid(1, 2000), 1000, false},
        {"longer, stopped halfway", "x" + old.mid(1) + "B=2\r\n", 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        bool written = false;
        {
            // The limit covers only the rewrite and is lifted before `bytesOf` reads the file.
            FileSizeLimit limit(c.room);
            written = rewriteInPlace(file, c.bytes);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(bytesOf(file), c.written ? c.bytes : old);
    }
}

// The same on a disk that is really full (root only: it mounts one). The rewrite has to cross a
// page to need room.
TEST_F(Files, RewriteInPlaceOnAFullDiskLeavesTheFileAsItWas)
{
    const SmallFileSystem disk(dir.filePath("disk"), 64);
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here (root only)";
    const QString ini = dir.filePath("disk/q.ini");
    const QByteArray old = "[Settings]\r\n" + QByteArray(4000, 'a') + "\r\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    ASSERT_TRUE(disk.fill());
    // Growing by about 2000 bytes needs a page the full disk no longer has, so the call fails and
    // the file must keep its old bytes.
    EXPECT_FALSE(rewriteInPlace(ini, old + "B=" + QByteArray(2000, 'b') + "\r\n"));
    EXPECT_EQ(bytesOf(ini), old);
    const QByteArray shorter = "[Settings]\r\nA=1\r\n";
    // A shorter rewrite needs no new space and succeeds on the same full disk.
    EXPECT_TRUE(rewriteInPlace(ini, shorter));
    EXPECT_EQ(bytesOf(ini), shorter);
}

// Nothing but a plain file is written, and nothing waits for a reader.
TEST_F(Files, RewriteInPlaceWritesNoLinkPipeOrFolder)
{
    const QString link = dir.filePath("ссылка.ini");
    ASSERT_TRUE(QFile::link(file, link));
    const QString pipe = dir.filePath("канал.ini");
    ASSERT_TRUE(makeNamedPipe(pipe));
    // Each target is refused: a link, even one to the regular test file, a pipe, a folder, a
    // device, and a path that does not exist, which must not be created.
    for (const QString& path : {link, pipe, folder, QStringLiteral("/dev/null"), dir.filePath("none")}) {
        SCOPED_TRACE(path.toStdString());
        // A fresh watch per path shows that no target, even a non-pipe one, made the call block on
        // the pipe.
        PipeWatch watch(pipe);
        EXPECT_FALSE(rewriteInPlace(path, "[Settings]\r\n"));
        EXPECT_FALSE(watch.waited());
    }
    EXPECT_EQ(bytesOf(file), "12345");
    EXPECT_FALSE(pathExists(dir.filePath("none")));
}

TEST(Program, IdentityOfTheRunningProgram)
{
    EXPECT_EQ(ProgramTitle(), "Quorvel");
    EXPECT_EQ(ProgramVersionText(),
              QString("ver.%1.%2.%3").arg(QVL_VERSION_MAJOR).arg(QVL_VERSION_MINOR).arg(QVL_VERSION_PATCH));
    // The base name is that of the running test binary, not of the product.
    EXPECT_EQ(ProgramBaseName(), "test_platform");
    EXPECT_EQ(ProgramFolder(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    EXPECT_FALSE(ProgramFolder().endsWith('/'));
}

TEST(Program, DefaultFileNamedAfterProgramOrProduct)
{
    // The place is filled in by hand, and `exists` answers from each case's set, so the path
    // choice is tested without touching the disk.
    ProgramPlace place;
    place.folder = "/opt/q";
    place.baseName = "quorvel";
    place.dataFolder = "/home/u/.local/share/Quorvel";
    place.configFolder = "/home/u/.config/Quorvel";

    const struct
    {
        const char* what;
        bool writable;
        QSet<QString> existing;
        const char* ext;
        const char* expected;
    } cases[] = {
        {"neither exists", true, {}, "ini", "/opt/q/quorvel.ini"},
        {"only the product's", true, {"/opt/q/Quorvel.ini"}, "ini", "/opt/q/Quorvel.ini"},
        {"both", true, {"/opt/q/quorvel.qvl", "/opt/q/Quorvel.qvl"}, "qvl", "/opt/q/quorvel.qvl"},
        {"product case counts", true, {"/opt/q/quorvel.ini"}, "ini", "/opt/q/quorvel.ini"},
        {"read-only folder, ini", false, {}, "ini", "/home/u/.config/Quorvel/quorvel.ini"},
        {"read-only folder, database", false, {}, "qvl", "/home/u/.local/share/Quorvel/quorvel.qvl"},
        {"read-only folder, existing file", false, {"/opt/q/Quorvel.qvl"}, "qvl", "/opt/q/Quorvel.qvl"},
        {"read-only folder, product file in stand-in",
         false,
         {"/home/u/.config/Quorvel/Quorvel.ini"},
         "ini",
         "/home/u/.config/Quorvel/Quorvel.ini"},
    };
    for (const auto& c : cases) {
        place.folderWritable = c.writable;
        const auto exists = [&](const QString& p) { return c.existing.contains(p); };
        EXPECT_EQ(GetProgramFilePath(c.ext, place, exists), c.expected) << c.what;
    }
}

TEST(Program, ProgramNamedFileIsNeverTheProducts)
{
    ProgramPlace place;
    place.folder = "/opt/q";
    place.baseName = "notes";
    place.dataFolder = "/home/u/.local/share/Quorvel";
    // This call always uses the base name, never the product name. With a read-only folder it
    // falls back to the data folder.
    EXPECT_EQ(GetProgramNamedFilePath("qvl", place), "/opt/q/notes.qvl");
    place.folderWritable = false;
    EXPECT_EQ(GetProgramNamedFilePath("qvl", place), "/home/u/.local/share/Quorvel/notes.qvl");
}

TEST(Program, RealProgramFolderIsUsedWhenWritable)
{
    // Asserts the test binary's folder is writable, since the next two checks only hold in that
    // case.
    ASSERT_TRUE(QFileInfo(ProgramFolder()).isWritable());
    EXPECT_EQ(GetProgramFilePath("ini"), ProgramFolder() + "/test_platform.ini");
    EXPECT_TRUE(CurrentProgramPlace().folderWritable);
}

TEST(Program, RelativeOnlyBelowTheFolder)
{
    const struct
    {
        const char* path;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/p/q/n.qvl", "/p/q", "n.qvl"},
        {"/p/q/sub/n.qvl", "/p/q", "sub/n.qvl"},
        {"/p/q2/a.qvl", "/p/q", "/p/q2/a.qvl"}, // a sibling with the same prefix
        {"/p/qvl/x.qvl", "/p/q", "/p/qvl/x.qvl"},
        {"/p/q", "/p/q", "/p/q"},
        {"/p/q/", "/p/q", ""},
        {"/P/Q/n.qvl", "/p/q", "/P/Q/n.qvl"}, // letter case counts
        {"n.qvl", "/p/q", "n.qvl"},
        {"/n.qvl", "/", "n.qvl"},
        {"/p/q/n.qvl", "", "/p/q/n.qvl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeRelativeToProgramFolder(c.path, c.folder), c.expected) << c.path << " in " << c.folder;
    // Without a folder argument, the program's own folder is used.
    EXPECT_EQ(MakeRelativeToProgramFolder(ProgramFolder() + "/файл.qvl"), "файл.qvl");
}
