#pragma once

#include <QString>

#include <csignal>
#include <sys/resource.h>

// Writes that fail for want of room, for tests of what a failed write leaves behind.
namespace qvl::test {

// While alive, no file of this process can grow past bytes: a write there fails (EFBIG) as on a
// full disk, for any user. The signal such a write raises is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    rlimit m_saved = {};
    struct sigaction m_savedAction = {};
};

// A small file system of its own (tmpfs of a fixed size) mounted on a new folder, for as long as
// it is alive; only root can mount one. Check mounted() first.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString& folder, int kilobytes);
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem();

    bool mounted() const { return m_mounted; }
    // Fills what room is left with one file, so that the next write of any size fails.
    bool fill() const;

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace qvl::test
