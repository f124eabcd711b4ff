#pragma once

#include <QString>

// File services with the answers the program's callers test for.
namespace qvl::sys {

// A file or a folder exists at path; "" gives false.
bool pathExists(const QString& path);

} // namespace qvl::sys
