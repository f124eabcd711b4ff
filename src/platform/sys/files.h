#pragma once

#include <QDateTime>
#include <QString>

// File services with the answers the program's callers test for.
namespace qvl::sys {

// A file or a folder exists at path; "" gives false.
bool pathExists(const QString& path);

// The length in bytes of the file at path, -1 when there is no such file.
qint64 fileLength(const QString& path);

// The last-modified time of the file or folder at path (local time); invalid when there is none.
QDateTime fileLastModified(const QString& path);

// Renames a file or folder; fails when the target already exists.
bool renamePath(const QString& from, const QString& to);

// Deletes a file (never a folder); false when nothing was deleted.
bool deleteFile(const QString& path);

} // namespace qvl::sys
