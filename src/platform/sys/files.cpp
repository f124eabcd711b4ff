#include "platform/sys/files.h"

#include <QFileInfo>

namespace qvl::sys {

bool pathExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace qvl::sys
