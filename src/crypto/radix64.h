#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The radix-64 text form of cipher bytes: Base64's scheme with an alphabet of letters, digits,
// "+" and the space, so an encrypted block can stand in any plain text; lines of 76 characters
// joined by CR LF.
namespace qvl::crypto {

struct Radix64Alphabet
{
    std::array<char, 64> encode{};          // value -> character
    std::array<std::uint8_t, 256> decode{}; // character code -> value, 0 outside the alphabet
};

constexpr Radix64Alphabet makeRadix64Alphabet(const char (&chars)[65])
{
    Radix64Alphabet a;
    for (int v = 0; v < 64; ++v) {
        a.encode[v] = chars[v];
        a.decode[static_cast<unsigned char>(chars[v])] = static_cast<std::uint8_t>(v);
    }
    return a;
}

// The program's own order. Text written under it can only be read under it: it must never change.
inline constexpr Radix64Alphabet kRadix64Alphabet =
    makeRadix64Alphabet(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+");

inline constexpr qsizetype kRadix64LineLength = 76;

// Three bytes to four characters, "=" padding the last group; when the text is longer than 76
// characters, CR LF follows every full line of 76. Empty input gives "".
QString EncodeBytesAsRadix64(const QByteArray& bytes, const Radix64Alphabet& alphabet = kRadix64Alphabet);

// CR LF pairs and "=" are dropped; every other character counts, a code outside the alphabet as 0
// and a code of 256 or more through its low byte. Nothing when no character is left.
std::optional<QByteArray> DecodeRadix64ToBytes(const QString& text, const Radix64Alphabet& alphabet = kRadix64Alphabet);

} // namespace qvl::crypto
