#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// File services with the answers the program's callers test for.
namespace qvl::sys {

// A file or a folder exists at path; "" gives false.
bool pathExists(const QString& path);

// Rewrites the plain file at path with bytes in place, for a file whose folder takes no new file
// beside it (so that it cannot be replaced whole). The new length is taken before a byte of the
// old content is touched: what goes past the old length is written first, so that a failure then
// (a full disk, a size limit) leaves every byte as it was. Then the old length is overwritten and
// the rest cut off; should that fail halfway, the old bytes and length are written back. Nothing
// but a plain file is ever written: not a link, not a pipe, and the open never waits. True when
// every byte was written.
bool rewriteInPlace(const QString& path, const QByteArray& bytes);

// Whether st is a plain file with a single name owned by the effective user (or by alsoOwner):
// the only kind of file the program reads or writes under a name that anyone who may write into
// the folder could have taken first. A second hard link would let the writes show elsewhere.
bool isOwnSingleFile(const struct stat& st, uid_t alsoOwner = uid_t(-1));

// The description of a refusal of such a name: it names the file and says it is left alone.
QString foreignFileText(const QString& path);

// Makes a write past the process's file size limit fail with EFBIG instead of ending the program,
// so that a settings file or a database over the limit gets its message. Called once, at start.
void IgnoreFileSizeSignal();

} // namespace qvl::sys
