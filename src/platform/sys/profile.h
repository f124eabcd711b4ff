#pragma once

#include <QString>

// Settings-file (INI) access with the semantics of the Windows private-profile functions, which
// QSettings does not have: names compared without regard to letter case, the file's own order,
// comments and line ends kept, values as Windows-1251 bytes, ";", "," and "\" literal. A leading
// UTF-8 byte-order mark is skipped when reading and kept when the file is rewritten.
namespace qvl::sys {

// The value of key in section of file, trimmed of blanks and tabs, with one pair of enclosing
// quotes (' or ") removed. A missing or unreadable file (a folder or a named pipe included: it is
// never waited on), a missing section or key give the default (its trailing blanks
// stripped, as Windows does); so do empty names. Values are read whole, without a length limit.
QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue = QString());

// Sets key in section of file: the first matching key line keeps its place, a new key goes to the
// end of its section, a new section to the end of the file, a missing file is created (its folder
// is not). New lines end with CR LF; every other byte of the file stays as it was. The file is
// replaced atomically; in a folder that takes no new file it is rewritten in place, and a write
// that fails there before it begins (a full disk) leaves it as it was. Anything but a plain file
// (or a link to one) reads as unreadable and is never written. True only when the file was
// written. Refused (false, nothing written): an
// empty name, a line break in any argument, a character that Windows-1251 cannot hold, "=" in
// the key, "]" in the section.
// A value that reading would change (blanks or tabs at an end, enclosing quotes) is written
// inside double quotes, so that it reads back exactly as given.
bool WriteProfileString(const QString& file, const QString& section, const QString& key, const QString& value);

// What a write came to: written, or why nothing was.
enum class ProfileWrite {
    Written,
    BadName,          // an empty, unencodable or malformed file, section or key name
    LineBreakInValue, // the value holds CR or LF
    NotInCodePage,    // the value holds a character Windows-1251 cannot hold
    Unreadable,       // the file exists but could not be read, so it is not written over
    NotWritable,      // the file could not be written
};
// WriteProfileString, saying why it wrote nothing.
ProfileWrite TryWriteProfileString(const QString& file, const QString& section, const QString& key,
                                   const QString& value);

} // namespace qvl::sys
