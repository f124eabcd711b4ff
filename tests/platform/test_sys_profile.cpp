/*
 * Tests reading and writing INI-style profile files the way the Windows profile functions treat
 * them. The rules covered are: section and key names match case-insensitively with blanks trimmed,
 * text is stored as Windows-1251 bytes, and CR LF is used for new lines. A write edits only the
 * line it needs and keeps every other byte, while a refused or failed write leaves the file
 * untouched. `TryWriteProfileString` reports the cause as a `ProfileWrite` value, while
 * `WriteProfileString` gives only a bool. The fixture's `put` and `bytes` write and read raw bytes
 * in a per-test temporary folder, so each test compares exact file contents.
 */
#include "platform/sys/profile.h"

#include "platform/sys/files.h"

#include "support/full_disk.h"
#include "support/named_pipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvl::sys;
using namespace qvl::test;

namespace {

class Profile : public ::testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("q.ini")) const { return dir.filePath(name); }

    // A failing `ASSERT_TRUE` inside this void helper returns only from `put`, not from the
    // calling test, which then runs on against whatever file is there.
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("q.ini")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray bytes(const QString& name = QStringLiteral("q.ini")) const
    {
        QFile f(path(name));
        // A missing file reads as the "<missing>" marker instead of an empty array, so it never
        // matches an expected empty or real content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

// A file as the Windows profile functions and a hand editor leave it: CR LF, a comment, an
// unknown section, keys in some order, mixed letter case, blanks around "=".
const QByteArray kWindowsFile = "; written by hand\r\n"
                                "[Other]\r\n"
                                "Key=other\r\n"
                                "\r\n"
                                "[SETTINGS]\r\n"
                                "RestoreTheWindowSize = True\r\n"
                                "  SaveAndRestoreTheSettings=False\r\n"
                                "Unknown=\xC3\xF0\xF3\xEF\xEF\xE0\r\n" // "Группа"
                                "\r\n"
                                "[Last]\r\n"
                                "x=1";

} // namespace

TEST_F(Profile, ReadsAsWindowsDoes)
{
    // Each line exercises one read rule. Blanks and tabs around names and values are trimmed, and
    // one pair of matching quotes is removed. A mismatched or lone quote is kept as is, the value
    // splits at the first "=", and a line without "=" is no key. A line before any header belongs
    // to no section, and LF-only or CR-only line ends also separate lines.
    put("top=before any section\r\n"
        "[settings]\r\n"
        "  Quoted =  \"a b\"  \r\n"
        "Single='x'\r\n"
        "Mismatched=\"a'\r\n"
        "LoneQuote=\"\r\n"
        "Literal=a;b,c\\d@e\r\n"
        "Eq=a=b\r\n"
        "Tabs=\t v \t\r\n"
        "Empty=\r\n"
        "NoEquals\r\n"
        "dup=first\r\n"
        "DUP=second\r\n"
        "[ Settings ]\r\n"
        "Second=section\r\n"
        "[Lf]\nA=lf\n[Cr]\rB=cr\r");
    const struct
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Settings", "quoted", "a b"},
        {"SETTINGS", "Single", "x"},
        {"Settings", "Mismatched", "\"a'"},
        {"Settings", "LoneQuote", "\""},
        {"Settings", "Literal", "a;b,c\\d@e"},
        {"Settings", "Eq", "a=b"},
        {"Settings", "Tabs", "v"},
        {"Settings", "Empty", ""},
        {"Settings", "Dup", "first"},
        {"Settings", "Second", "dflt"}, // only the first matching section counts
        {"Settings", "top", "dflt"},
        {"Settings", "NoEquals", "dflt"},
        {"Lf", "a", "lf"},
        {"Cr", "b", "cr"},
        {" Settings ", " quoted ", "a b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadProfileString(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key), "dflt"),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
}

TEST_F(Profile, MissingFileSectionKeyOrNamesGiveTheDefault)
{
    put("[Settings]\r\nA=1\r\n");
    // Each call misses for a different reason: no such file, section or key, an empty section, a
    // blank key, or an empty path. All of them give the default.
    EXPECT_EQ(ReadProfileString(path("none.ini"), "Settings", "A", "d"), "d");
    EXPECT_EQ(ReadProfileString(path(), "Nope", "A", "d"), "d");
    EXPECT_EQ(ReadProfileString(path(), "Settings", "B", "d"), "d");
    EXPECT_EQ(ReadProfileString(path(), "", "A", "d"), "d");
    EXPECT_EQ(ReadProfileString(path(), "Settings", "  ", "d"), "d");
    EXPECT_EQ(ReadProfileString("", "Settings", "A", "d"), "d");
    EXPECT_EQ(ReadProfileString(path(), "Settings", "B", "d  "), "d"); // Windows strips the default's blanks
    // Without a default argument, a miss gives the empty string.
    EXPECT_EQ(ReadProfileString(path(), "Settings", "B"), "");
}

TEST_F(Profile, CyrillicRoundTripsThroughWindows1251Bytes)
{
    // Writing into a missing file creates it with the section header and the key line, each ending
    // in CR LF, and the value stored as Windows-1251 bytes.
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "RestoreUserGroupNameValue", "Группа"));
    EXPECT_EQ(bytes(), QByteArray("[Settings]\r\nRestoreUserGroupNameValue=\xC3\xF0\xF3\xEF\xEF\xE0\r\n"));
    EXPECT_EQ(ReadProfileString(path(), "settings", "restoreusergroupnamevalue"), "Группа");

    // The separators of the text-processing list are single bytes too.
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "List", "aЇbїcі€"));
    // The literal is split into pieces because a hex escape in C++ runs on over every following
    // hex digit. Written as one literal, "\xAFb" would take the "b" into the escape. The
    // seven-character value is expected to take exactly seven bytes.
    EXPECT_TRUE(bytes().contains("List=a\xAF"
                                 "b\xBF"
                                 "c\xB3\x88\r\n"));
    EXPECT_EQ(ReadProfileString(path(), "Settings", "List"), "aЇbїcі€");
}

TEST_F(Profile, SequenceOfWritesBuildsTheWindowsLayout)
{
    // A first write to a missing file creates it.
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "SaveAndRestoreTheSettings", "True"));
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "RestoreTheWindowSize", "False"));
    ASSERT_TRUE(WriteProfileString(path(), "Other", "A", "1"));
    // The key matches case-insensitively, so the line keeps its first spelling,
    // "RestoreTheWindowSize", and only its value changes to "True".
    ASSERT_TRUE(WriteProfileString(path(), "SETTINGS", "restorethewindowsize", "True"));
    // A key that only starts with an existing key's name is new. It goes after the last key of its
    // section, before "[Other]", not at the file's end.
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "RestoreTheWindowSizeHeight", "6000"));
    EXPECT_EQ(bytes(), QByteArray("[Settings]\r\n"
                                  "SaveAndRestoreTheSettings=True\r\n"
                                  "RestoreTheWindowSize=True\r\n"
                                  "RestoreTheWindowSizeHeight=6000\r\n"
                                  "[Other]\r\n"
                                  "A=1\r\n"));
}

TEST_F(Profile, WriteIntoAWindowsFileKeepsEveryOtherByte)
{
    put(kWindowsFile);
    // Only the value of the existing line changes. Its leading blanks and the "[SETTINGS]"
    // spelling stay, and so do the comment, the unknown section and the blank lines.
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "savEANDrestorethesettings", "True"));
    // The new key goes straight after the section's last key line, so the blank line that
    // separates it from "[Last]" stays in place.
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "AutoConnectToSelectDBValue", "база.qvl"));
    // "[Last]" ends without a line break, so the write first closes "x=1" with CR LF and then adds
    // "y=2".
    ASSERT_TRUE(WriteProfileString(path(), "Last", "y", "2"));
    // A section that does not exist yet is appended at the end of the file.
    ASSERT_TRUE(WriteProfileString(path(), "New", "z", "3"));
    EXPECT_EQ(bytes(), QByteArray("; written by hand\r\n"
                                  "[Other]\r\n"
                                  "Key=other\r\n"
                                  "\r\n"
                                  "[SETTINGS]\r\n"
                                  "RestoreTheWindowSize = True\r\n"
                                  "  SaveAndRestoreTheSettings=True\r\n"
                                  "Unknown=\xC3\xF0\xF3\xEF\xEF\xE0\r\n"
                                  "AutoConnectToSelectDBValue=\xE1\xE0\xE7\xE0.qvl\r\n"
                                  "\r\n"
                                  "[Last]\r\n"
                                  "x=1\r\n"
                                  "y=2\r\n"
                                  "[New]\r\n"
                                  "z=3\r\n"));
    // The untouched line with blanks around "=" still reads as before.
    EXPECT_EQ(ReadProfileString(path(), "Settings", "RestoreTheWindowSize"), "True");
    EXPECT_EQ(ReadProfileString(path(), "Settings", "Unknown"), "Группа");
}

TEST_F(Profile, LfOnlyFileKeepsItsLineEndsAndNewLinesUseCrLf)
{
    put("[Settings]\nA=1\n");
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "A", "2"));
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "B", "3"));
    // The rewritten line "A=2" keeps the file's LF end, while the appended "B=3" uses CR LF.
    EXPECT_EQ(bytes(), QByteArray("[Settings]\nA=2\nB=3\r\n"));
}

TEST_F(Profile, ValuesReadBackExactlyAsWritten)
{
    // Reading trims blanks and removes one pair of matching quotes, as tested above. These values
    // therefore only come back unchanged if the writer stores them in a form the reader turns back
    // into exactly the written text. The test checks just that round trip.
    const QString cases[] = {
        "",   " lead",  "trail ",   "\tboth\t", "\"quoted\"",        "'single'",
        "\"", "\"open", "a;b,c\\d", "x=y",      QString(2500, u'ж'), // no length limit either way
    };
    for (const QString& value : cases) {
        // Each value rewrites the same key in the same file, so every round trip starts from the
        // previous value's line.
        ASSERT_TRUE(WriteProfileString(path(), "Settings", "Value", value)) << value.toStdString();
        EXPECT_EQ(ReadProfileString(path(), "Settings", "Value", "dflt"), value) << value.toStdString();
    }
    // Only one line for the key, however often it was written.
    EXPECT_EQ(bytes().count("Value="), 1);
}

// Each refused call is made twice, through the bool wrapper and through the call that names the
// cause. After all of them, and after an empty path, the file must still equal `kWindowsFile` byte
// for byte.
TEST_F(Profile, RefusedWritesLeaveTheFileAlone)
{
    put(kWindowsFile);
    const struct
    {
        const char* what;
        QString section, key, value;
        ProfileWrite cause;
    } cases[] = {
        {"empty section", "", "K", "v", ProfileWrite::BadName},
        {"blank key", "Settings", "  ", "v", ProfileWrite::BadName},
        {"CR LF in value (would inject a key)", "Settings", "K", "x\r\nSaveAndRestoreTheSettings=True",
         ProfileWrite::LineBreakInValue},
        {"LF in value", "Settings", "K", "a\nb", ProfileWrite::LineBreakInValue},
        {"CR in value", "Settings", "K", "a\rb", ProfileWrite::LineBreakInValue},
        {"outside Windows-1251", "Settings", "K", "DIR/jürgen/n.qvl", ProfileWrite::NotInCodePage},
        {"'=' in key", "Settings", "K=1", "v", ProfileWrite::BadName},
        {"key read as a header", "Settings", "[K]", "v", ProfileWrite::BadName},
        {"']' in section", "Sett]ings", "K", "v", ProfileWrite::BadName},
        {"line break in section", "Set\ntings", "K", "v", ProfileWrite::BadName},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WriteProfileString(path(), c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(TryWriteProfileString(path(), c.section, c.key, c.value), c.cause) << c.what;
    }
    EXPECT_FALSE(WriteProfileString("", "Settings", "K", "v"));
    EXPECT_EQ(bytes(), kWindowsFile);
}

TEST_F(Profile, MissingFolderIsNotCreated)
{
    // The write reports `NotWritable` and must not create the missing "sub" folder on the way.
    EXPECT_EQ(TryWriteProfileString(path("sub/q.ini"), "Settings", "K", "v"), ProfileWrite::NotWritable);
    EXPECT_FALSE(QDir(path("sub")).exists());
}

// An editor on Windows may save the file with a UTF-8 byte-order mark in front of its first section.
TEST_F(Profile, AByteOrderMarkIsSkippedWhenReadingAndKeptWhenRewriting)
{
    // These three bytes are the UTF-8 byte-order mark. The file's text after them is still
    // Windows-1251, so the mark is skipped rather than taken as the encoding.
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray file = mark + "[Settings]\r\nDefaultKey=\xCA\xEB\xFE\xF7\r\nA=1\r\n"; // "Ключ"
    put(file);
    // The read skips the mark and finds the key in the first section, so the default is not
    // returned.
    EXPECT_EQ(ReadProfileString(path(), "Settings", "DefaultKey", "Вход3"), QStringLiteral("Ключ"));

    ASSERT_TRUE(WriteProfileString(path(), "Settings", "B", "2"));
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "A", "3"));
    // Traced: "B=2" is appended after the last key "A=1", and then "A" is changed in place to
    // "A=3". The mark and the untouched "DefaultKey" line keep their bytes.
    EXPECT_EQ(bytes(), mark + "[Settings]\r\nDefaultKey=\xCA\xEB\xFE\xF7\r\nA=3\r\nB=2\r\n");

    // Only a leading mark is one; and a file without it gets none.
    put("[Settings]\r\nA=1\r\n");
    // Rewriting a file that never had the mark must not add one.
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "A", "2"));
    EXPECT_EQ(bytes(), QByteArray("[Settings]\r\nA=2\r\n"));
}

// Something that exists but cannot be read as a file (here a folder) is never written over.
TEST_F(Profile, WhatCannotBeReadIsNotWrittenOver)
{
    // A folder named like the file sits at the path, so the write reports `Unreadable` and leaves
    // the folder in place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("q.ini")));
    EXPECT_EQ(TryWriteProfileString(path(), "Settings", "K", "v"), ProfileWrite::Unreadable);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

// A named pipe would keep the read waiting for a writer for good (and the program with it): it
// reads as an unreadable file, gives the defaults and is never written over, nor is a link to it.
TEST_F(Profile, ANamedPipeIsUnreadableAtOnceAndLeftAsItIs)
{
    // The loop tries both the pipe itself and a symbolic link to it. A name that resolves to a
    // pipe must be treated the same as the pipe.
    ASSERT_TRUE(makeNamedPipe(path()));
    ASSERT_TRUE(QFile::link(path(), path("link.ini")));
    for (const QString& file : {path(), path("link.ini")}) {
        SCOPED_TRACE(file.toStdString());
        // The watch is always on the pipe's own path, so for the link it also catches an open made
        // through the link.
        PipeWatch watch(path());
        EXPECT_EQ(ReadProfileString(file, "Settings", "A", "d"), "d");
        // The write checks the file as it would read it, so it also reports `Unreadable` and never
        // replaces the pipe.
        EXPECT_EQ(TryWriteProfileString(file, "Settings", "A", "1"), ProfileWrite::Unreadable);
        EXPECT_FALSE(watch.waited());
    }
    struct stat st = {};
    // `lstat` looks at the name itself without following links. Its answer shows the pipe at this
    // path was not replaced by a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Profile, PermissionsSurviveTheAtomicReplace)
{
    put("[Settings]\r\nA=1\r\n");
    // Limits the file to owner read and write, so the test can check that the rewritten file
    // carries the same mode rather than a default one.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(WriteProfileString(path(), "Settings", "A", "2"));
    const QFile::Permissions ownerGroupOther(0x7077);
    // Only the bits in the mask are compared, so other flags that `permissions` reports do not
    // affect the check.
    EXPECT_EQ(QFile::permissions(path()) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Profile, UnreadableFileIsNeverReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    put(kWindowsFile);
    // A write-only file cannot be read to merge into, so the write is refused rather than
    // replacing it with a one-key file.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::WriteOwner));
    EXPECT_EQ(TryWriteProfileString(path(), "Settings", "K", "v"), ProfileWrite::Unreadable);
    // Read access is given back first because `bytes()` must open the file for reading to compare
    // it.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(bytes(), kWindowsFile);
}

TEST_F(Profile, WritableFileInReadOnlyFolderIsRewrittenInPlace)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into every folder";
    put("[Settings]\r\nA=1\r\n");
    // With no write access to the folder, no new file can be made beside the old one. The existing
    // file can only be rewritten in place, and a new file cannot be created at all.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool written = WriteProfileString(path(), "Settings", "A", "2");
    const bool created = WriteProfileString(path("new.ini"), "Settings", "A", "2");
    // Permissions go back before the checks, so a failed expectation does not leave a folder that
    // the temporary directory cannot delete.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(written);
    EXPECT_FALSE(created);
    EXPECT_EQ(bytes(), QByteArray("[Settings]\r\nA=2\r\n"));
}

// The rewrite in place on a full disk: the write fails before it begins, and the file keeps every
// byte (a file size limit stands in for the full disk).
TEST_F(Profile, AFailedRewriteInPlaceLeavesEveryByte)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into every folder";
    // About 2000 semicolons form a comment line that makes the file long. The new 300-character
    // value needs 300 more bytes, so the rewritten file would be longer than the old one.
    const QByteArray old = kWindowsFile + "\r\n" + QByteArray(2000, ';') + "\r\n";
    put(old);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Starts as `Written`, a value the test does not expect, so a result the call never set cannot
    // pass.
    ProfileWrite result = ProfileWrite::Written;
    {
        // The limit is set to the old file's exact size, so only a rewrite that grows the file
        // runs into it. The scope lifts the limit before the folder's permissions are changed
        // back.
        FileSizeLimit full(rlim_t(old.size()));
        result = TryWriteProfileString(path(), "Settings", "RestoreUserGroupNameValue", QString(300, u'ж'));
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(result, ProfileWrite::NotWritable);
    EXPECT_EQ(bytes(), old);
}

// Under a real file size limit below the file's size, in a process that ignores the limit's signal
// as the program does, the write gives its answer instead of ending the process, and the file
// keeps every byte.
TEST_F(Profile, UnderAFileSizeLimitTheWriteFailsAndTheFileStays)
{
    // The old file, about 4000 bytes larger than `kWindowsFile`, is already past the 1024-byte
    // limit the child sets, so any rewrite of it goes beyond that limit.
    const QByteArray old = kWindowsFile + "\r\n" + QByteArray(4000, ';') + "\r\n";
    put(old);
    // The limit is set in a forked child so it does not affect this test process or the tests
    // after it.
    const pid_t child = ::fork();
    if (child == 0) {
        IgnoreFileSizeSignal();
        rlimit limit = {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard limit read by `getrlimit` stays as it was.
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const ProfileWrite result = TryWriteProfileString(path(), "Settings", "K", "v");
        ::_exit(result == ProfileWrite::NotWritable ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the child died from a signal, for example the file size signal it should ignore, this
    // assert names the signal instead of reporting a wrong exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bytes(), old);
}

// A full disk (root only: it mounts one): the replacement cannot be written, and the file stays.
TEST_F(Profile, OnAFullDiskTheWriteFailsAndTheFileStays)
{
    const SmallFileSystem disk(path("disk"), 64);
    // Mounting needs root, so without it the test is skipped rather than failed.
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here (root only)";
    const QString ini = path("disk/q.ini");
    // About 8000 semicolons make the file large enough that its replacement needs space the filled
    // disk no longer has.
    const QByteArray old = kWindowsFile + "\r\n" + QByteArray(8000, ';') + "\r\n";
    put(old, "disk/q.ini");
    ASSERT_TRUE(disk.fill());
    EXPECT_EQ(TryWriteProfileString(ini, "Settings", "K", "v"), ProfileWrite::NotWritable);
    EXPECT_EQ(bytes("disk/q.ini"), old);
}
