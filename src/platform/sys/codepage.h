#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1251, the single-byte code page the program's settings files, cipher bytes and
// characters-by-code use. Our own table: glibc's iconv leaves byte 0x98 undefined, we map it
// to U+0098 so that every byte round-trips.
namespace qvl::sys {

// The character of one code page byte.
QChar cp1251ToChar(unsigned char byte);

// The byte of a character, or '?' when the code page has none (as Windows converts).
unsigned char charToCp1251(QChar ch, bool* ok = nullptr);

// Whole-text conversions; characters outside the code page become '?'.
QString fromCp1251(const QByteArray& bytes);
QByteArray toCp1251(const QString& text);

// The character with the given code (0..255) of the code page; only the low byte counts.
inline QChar ansiChar(int code) { return cp1251ToChar(static_cast<unsigned char>(code & 0xFF)); }

// The code of a character in the code page, 63 ('?') when it has none.
inline int ansiCode(QChar ch) { return charToCp1251(ch); }

} // namespace qvl::sys
