#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Re-decoding a text from one Windows code page to another, the way a text read with the wrong
// code page is mended. 1251 goes through the program's own table; the others through glibc iconv.
namespace qvl::tools {

// Whether the code page (a Windows code page number) can be converted here.
bool IsSupportedCodePage(int codePage);

// Decodes bytes of the code page; a bad sequence becomes U+FFFD and one byte is skipped.
std::optional<QString> DecodeCodePage(const QByteArray& bytes, int codePage);

// Encodes text in the code page; a character the page lacks becomes "0" (U+FFFD for 65001).
std::optional<QByteArray> EncodeCodePage(const QString& text, int codePage);

// ConvertCodePage: the text's cp1251 bytes decoded as `from`, encoded as `to`, and those bytes
// read back as cp1251, one character per byte. Nothing when either code page is unsupported.
std::optional<QString> ConvertCodePage(const QString& text, int from, int to);

// The length ConvertCodePage would give, counted without building the converted text.
std::optional<qsizetype> ConvertedLength(const QString& text, int from, int to);

} // namespace qvl::tools
