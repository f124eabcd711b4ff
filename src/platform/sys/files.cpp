#include "platform/sys/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvl::sys {

bool pathExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

qint64 fileLength(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() ? info.size() : -1;
}

QDateTime fileLastModified(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() ? info.lastModified() : QDateTime();
}

bool renamePath(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    const QFileInfo source(from);
    // QFileInfo::exists follows links; a dangling link is still in the way.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    if (source.isDir() && !source.isSymLink())
        return QDir().rename(from, to);
    return QFile::rename(from, to);
}

bool deleteFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

} // namespace qvl::sys
