/*
 * Turns cipher bytes into radix-64 text and back; encoding writes four characters per three bytes
 * with CR LF line breaks, and decoding skips those breaks and the padding and accepts a short
 * final group.
 */
#include "crypto/radix64.h"

namespace qvl::crypto {

QString EncodeBytesAsRadix64(const QByteArray& bytes, const Radix64Alphabet& alphabet)
{
    const qsizetype n = bytes.size();
    if (n == 0)
        return {};
    // Example: 5 bytes give (5+2)/3*4 = 8 characters and no break; 58 bytes give 80 characters and
    // one break.
    const qsizetype chars = (n + 2) / 3 * 4;
    const qsizetype breaks = chars > kRadix64LineLength ? chars / kRadix64LineLength : 0;
    QString out;
    out.reserve(chars + 2 * breaks);

    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype lineFill = 0;
    auto put = [&](char c) {
        out.append(QLatin1Char(c));
        // Breaks are written only when the text is longer than one line, so a text of exactly 76
        // characters ends without CR LF.
        if (++lineFill == kRadix64LineLength && breaks > 0) {
            out.append(QLatin1String("\r\n"));
            lineFill = 0;
        }
    };
    for (qsizetype i = 0; i < n; i += 3) {
        const qsizetype left = n - i;
        const unsigned b0 = b[i];
        const unsigned b1 = left > 1 ? b[i + 1] : 0;
        const unsigned b2 = left > 2 ? b[i + 2] : 0;
        put(alphabet.encode[b0 >> 2]);
        put(alphabet.encode[(b0 & 3) << 4 | b1 >> 4]);
        // With one byte left, the third and fourth characters are padding; with two bytes left,
        // only the fourth is.
        put(left > 1 ? alphabet.encode[(b1 & 15) << 2 | b2 >> 6] : '=');
        put(left > 2 ? alphabet.encode[b2 & 63] : '=');
    }
    return out;
}

std::optional<QByteArray> DecodeRadix64ToBytes(const QString& text, const Radix64Alphabet& alphabet)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned group[4];
    int filled = 0;
    bool any = false;
    const QChar* s = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = s[i].unicode();
        // Only a CR followed by LF is skipped; a lone CR or LF is decoded as a character.
        if (c == u'\r' && i + 1 < size && s[i + 1] == u'\n') {
            ++i;
            continue;
        }
        if (c == u'=')
            continue;
        any = true;
        group[filled++] = alphabet.decode[c & 0xFF];
        if (filled == 4) {
            out.append(static_cast<char>(group[0] << 2 | group[1] >> 4));
            out.append(static_cast<char>((group[1] & 15) << 4 | group[2] >> 2));
            out.append(static_cast<char>((group[2] & 3) << 6 | group[3]));
            filled = 0;
        }
    }
    if (!any)
        return std::nullopt;
    // One leftover character gives a zero byte, two give one byte and three give two bytes.
    if (filled == 1) {
        out.append('\0');
    } else if (filled >= 2) {
        out.append(static_cast<char>(group[0] << 2 | group[1] >> 4));
        if (filled == 3)
            out.append(static_cast<char>((group[1] & 15) << 4 | group[2] >> 2));
    }
    return out;
}

} // namespace qvl::crypto
