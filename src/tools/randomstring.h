#pragma once

#include <QString>

#include <optional>

// Random strings from the character classes of a seven-bit mask, for the template tags and the
// generated keys.
namespace qvl::tools {

// Uniform doubles in [0, 1).
class IRandomSource
{
public:
    virtual ~IRandomSource() = default;
    virtual double nextDouble() = 0;
};

// The system's secure source (QRandomGenerator::system()), one per thread, never reseeded.
IRandomSource& SystemRandomSource();

// Mask bits: 1 line feed, 2 space, 4 digits, 8 ASCII symbols, 16 capital and 32 small Latin
// letters, 64 the codes 128-255 of cp1251.
enum RandomClass : int {
    kRandomLineFeed = 1,
    kRandomSpace = 2,
    kRandomDigits = 4,
    kRandomSymbols = 8,
    kRandomCapitals = 16,
    kRandomSmall = 32,
    kRandomUpperAnsi = 64,
};

// A longer string is refused: a template tag asking for billions of characters would freeze the
// program. Key generation asks for at most 10000.
inline constexpr qint64 kMaxRandomStringLength = 1'000'000;

// GenerateRandomString: length characters drawn from the classes of the mask (0-255; 128-255
// select all seven). Nothing for a negative or too long length, a mask outside 0-255, or a
// mask of 0 with a length of 1 or more; length 0 gives "".
std::optional<QString> GenerateRandomString(qint64 length, int mask, IRandomSource& source = SystemRandomSource());

} // namespace qvl::tools
