/*
 * Derives the name and folder parts of a path by searching for "/", and asks the platform layer
 * whether a path exists.
 */
#include "ui/core/pathutil.h"

#include "platform/sys/files.h"
#include "ui/core/textutil.h"

namespace qvl::ui::core {

QString GetFileNameOfPath(const QString& path)
{
    QString p = TrimBlanks(path);
    if (p.endsWith(u'/'))
        p.chop(1);
    return p.mid(p.lastIndexOf(u'/') + 1);
}

QString GetFolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Example: "/a/b.txt" gives "/a/", and "/a.d/c" comes back whole.
    return path.lastIndexOf(u'.') > slash ? path.left(slash + 1) : path;
}

bool PathExists(const QString& path)
{
    return sys::pathExists(path);
}

} // namespace qvl::ui::core
