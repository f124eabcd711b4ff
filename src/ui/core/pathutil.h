#pragma once

#include <QString>

// Parts of a path; "/" is the separator ("\" is an ordinary file-name character on Linux).
namespace qvl::ui::core {

// The last component of the blank-trimmed path, one trailing "/" ignored.
QString GetFileNameOfPath(const QString& path);

// The folder part with its trailing "/" when the last "." stands after the last "/" (a file
// path); any other path comes back unchanged. A bare file name gives "".
QString GetFolderOfPath(const QString& path);

// A file or folder exists at path; "" gives false.
bool PathExists(const QString& path);

} // namespace qvl::ui::core
