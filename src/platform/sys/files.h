#pragma once

#include <QByteArray>
#include <QString>

// File services with the answers the program's callers test for.
namespace qvl::sys {

// A file or a folder exists at path; "" gives false.
bool pathExists(const QString& path);

// Rewrites the plain file at path with bytes in place, for a file whose folder takes no new file
// beside it (so that it cannot be replaced whole). The new length is taken before a byte of the
// old content is touched: what goes past the old length is written first, so that a failure then
// (a full disk, a size limit) leaves every byte as it was. Then the old length is overwritten and
// the rest cut off. Nothing but a plain file is ever written: not a link, not a pipe, and the open
// never waits. True when every byte was written.
bool rewriteInPlace(const QString& path, const QByteArray& bytes);

} // namespace qvl::sys
