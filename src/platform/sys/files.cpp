#include "platform/sys/files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl::sys {

namespace {

bool writeAt(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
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
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    if (newSize > oldSize && !writeAt(fd, bytes.constData() + oldSize, newSize - oldSize, oldSize)) {
        // Only what was added goes; the old bytes were not touched.
        [[maybe_unused]] const int restored = ::ftruncate(fd, off_t(oldSize));
        return false;
    }
    if (!writeAt(fd, bytes.constData(), std::min(oldSize, newSize), 0))
        return false;
    if (newSize < oldSize && ::ftruncate(fd, off_t(newSize)) != 0)
        return false;
    // As for a replaced file: a failed sync does not undo what is written.
    ::fsync(fd);
    return true;
}

} // namespace qvl::sys
