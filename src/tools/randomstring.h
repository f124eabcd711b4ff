#pragma once

#include <QString>

#include <optional>

// Random strings from the character classes of a seven-bit mask, for the template tags and the
// generated keys.
namespace qvl::tools {

// Uniform random numbers.
class IRandomSource
{
public:
    virtual ~IRandomSource() = default;
    // A double in [0, 1).
    virtual double nextDouble() = 0;
    // A whole number in [0, n) for n of 1 or more, each equally likely. By default nextDouble()
    // scaled to n, so that a source playing back doubles picks what they say.
    virtual int nextBelow(int n);
};

// Draws from random bytes taken in blocks from fill, which writes count random 32-bit words: a
// whole number below n takes one byte (n up to 256), two (up to 65536) or four, redrawn while it
// falls in the incomplete last round of n, so that every number is equally likely. A consumed byte
// is wiped, so the block never holds what a key was made of.
class BlockRandomSource : public IRandomSource
{
public:
    using Fill = void (*)(quint32* block, qsizetype count);
    explicit BlockRandomSource(Fill fill) : fill_(fill) {}
    BlockRandomSource(const BlockRandomSource&) = delete;
    BlockRandomSource& operator=(const BlockRandomSource&) = delete;
    ~BlockRandomSource() override;

    double nextDouble() override;
    int nextBelow(int n) override;

    static constexpr qsizetype kBlockWords = 1024;

private:
    quint64 nextBytes(int bytes);

    Fill fill_;
    quint32 block_[kBlockWords] = {};
    qsizetype next_ = qsizetype(sizeof block_); // the next unread byte
};

// The system's secure source (QRandomGenerator::system()) in blocks, one per thread, never reseeded.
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

// AppendRandomString: the same string appended to out; false, with out as it was, where
// GenerateRandomString gives nothing.
bool AppendRandomString(QString& out, qint64 length, int mask, IRandomSource& source = SystemRandomSource());

} // namespace qvl::tools
