/*
 * RAII guards that make writes fail for want of room. FileSizeLimit lowers the soft file-size
 * limit and ignores SIGXFSZ, and restores both when it is destroyed. SmallFileSystem mounts a
 * tmpfs of a fixed size, which fill() then uses up.
 */
#include "support/full_disk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qvl::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // SIGXFSZ is ignored first, so going past the limit makes write fail with EFBIG instead of
    // killing the process.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &m_savedAction);
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit limit = m_saved;
    // Only the soft limit changes and the hard limit stays, so the destructor can raise the limit
    // back.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    ::sigaction(SIGXFSZ, &m_savedAction, nullptr);
}

SmallFileSystem::SmallFileSystem(const QString& folder, int kilobytes) : m_folder(folder)
{
    // For a non-root user, or when the folder cannot be made, m_mounted stays false and no error
    // is raised.
    if (::geteuid() != 0 || !QDir().mkpath(folder))
        return;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill() const
{
    const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    ssize_t n = 0;
    while ((n = ::write(fd, block.constData(), std::size_t(block.size()))) > 0) {
    }
    // The loop ends when write returns 0 or fails; only a failure with ENOSPC counts as full.
    const bool full = n < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace qvl::test
