#include "platform/sys/files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl::sys {

namespace {

// Bytes written from offset on; fewer than size when a write failed.
qint64 writeAt(int fd, const char* data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, std::size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

bool readAt(int fd, char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, std::size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool pathExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool rewriteInPlace(const QString& path, const QByteArray& bytes)
{
    // Read and write: the old bytes are kept to be written back should the overwrite fail.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const qint64 oldSize = st.st_size;
    const qint64 newSize = bytes.size();
    QByteArray old(oldSize, Qt::Uninitialized);
    if (!readAt(fd, old.data(), oldSize))
        return false;
    if (newSize > oldSize &&
        writeAt(fd, bytes.constData() + oldSize, newSize - oldSize, oldSize) != newSize - oldSize) {
        // Only what was added goes; the old bytes were not touched.
        [[maybe_unused]] const int restored = ::ftruncate(fd, off_t(oldSize));
        return false;
    }
    const qint64 overwrite = std::min(oldSize, newSize);
    const qint64 overwritten = writeAt(fd, bytes.constData(), overwrite, 0);
    if (overwritten != overwrite || (newSize < oldSize && ::ftruncate(fd, off_t(newSize)) != 0)) {
        // A size limit or a failing disk stopped it halfway: what was changed gets its old bytes
        // back. Those lie where a write just went through, so writing them again goes through too.
        writeAt(fd, old.constData(), overwritten, 0);
        [[maybe_unused]] const int restored = ::ftruncate(fd, off_t(oldSize));
        return false;
    }
    // As for a replaced file: a failed sync does not undo what is written.
    ::fsync(fd);
    return true;
}

bool isOwnSingleFile(const struct stat& st, uid_t alsoOwner)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_uid == ::geteuid() || st.st_uid == alsoOwner);
}

QString foreignFileText(const QString& path)
{
    return path + QStringLiteral(": not this user's own plain file, left as it is");
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace qvl::sys
