#include "tools/randomstring.h"

#include "platform/sys/codepage.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <limits>

namespace qvl::tools {
namespace {

void Allow(std::array<bool, 256>& allowed, int from, int to)
{
    for (int c = from; c <= to; ++c)
        allowed[static_cast<std::size_t>(c)] = true;
}

// The characters a mask allows, in code order, and the width of the range one draw picks from.
// Each allowed code comes with the width of its step of 255 r rounded half to even: a whole step
// for codes 1 to 254, half a step for 255 (0 is never allowed). One draw picks among the allowed
// codes with those weights, so a mask that allows few codes costs no more draws than one that
// allows many. Counted in half steps: two a code, one for 255; 0 when the mask allows nothing.
struct CharTable
{
    std::array<QChar, 256> chars{};
    int halfSteps = 0;
};

CharTable MakeCharTable(int mask)
{
    // The codes of each class.
    static constexpr struct
    {
        int bit, from, to;
    } kRanges[] = {{kRandomUpperAnsi, 128, 255}, {kRandomSmall, 97, 122},  {kRandomCapitals, 65, 90},
                   {kRandomSymbols, 33, 47},     {kRandomSymbols, 58, 64}, {kRandomSymbols, 91, 96},
                   {kRandomSymbols, 123, 126},   {kRandomDigits, 48, 57},  {kRandomSpace, 32, 32},
                   {kRandomLineFeed, 10, 10}};
    std::array<bool, 256> allowed{};
    for (const auto& range : kRanges)
        if (mask & range.bit)
            Allow(allowed, range.from, range.to);
    CharTable table;
    int count = 0;
    for (int code = 0; code < 256; ++code)
        if (allowed[static_cast<std::size_t>(code)])
            table.chars[static_cast<std::size_t>(count++)] = sys::ansiChar(code);
    table.halfSteps = count == 0 ? 0 : 2 * count - (allowed[255] ? 1 : 0);
    return table;
}

// Built once: a template run asks for the same few masks millions of times.
const std::array<CharTable, 128>& CharTables()
{
    static const std::array<CharTable, 128> tables = [] {
        std::array<CharTable, 128> t;
        for (int mask = 0; mask < 128; ++mask)
            t[static_cast<std::size_t>(mask)] = MakeCharTable(mask);
        return t;
    }();
    return tables;
}

} // namespace

int IRandomSource::nextBelow(int n)
{
    double r = nextDouble();
    if (!(r >= 0.0 && r < 1.0))
        r = 0.0;
    // r just below 1 may round up to n.
    return std::min(static_cast<int>(r * n), n - 1);
}

BlockRandomSource::~BlockRandomSource()
{
    std::fill(std::begin(block_), std::end(block_), 0u);
}

quint64 BlockRandomSource::nextBytes(int bytes)
{
    auto* data = reinterpret_cast<unsigned char*>(block_);
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i) {
        if (next_ == qsizetype(sizeof block_)) {
            fill_(block_, kBlockWords);
            next_ = 0;
        }
        value = value << 8 | data[next_];
        data[next_++] = 0;
    }
    return value;
}

double BlockRandomSource::nextDouble()
{
    // The top 53 bits of 64, as QRandomGenerator::generateDouble() makes a double.
    constexpr int kDigits = std::numeric_limits<double>::digits;
    const quint64 x = nextBytes(8) >> (std::numeric_limits<quint64>::digits - kDigits);
    return double(x) / double(quint64(1) << kDigits);
}

int BlockRandomSource::nextBelow(int n)
{
    if (n <= 1)
        return 0;
    const int bytes = n <= 0x100 ? 1 : n <= 0x10000 ? 2 : 4;
    const quint64 range = quint64(1) << (8 * bytes);
    // The largest multiple of n the bytes reach: values from it on would favour the small numbers.
    const quint64 limit = range - range % quint64(n);
    for (;;) {
        const quint64 value = nextBytes(bytes);
        if (value < limit)
            return int(value % quint64(n));
    }
}

IRandomSource& SystemRandomSource()
{
    thread_local BlockRandomSource source(
        [](quint32* block, qsizetype count) { QRandomGenerator::system()->fillRange(block, count); });
    return source;
}

bool AppendRandomString(QString& out, qint64 length, int mask, IRandomSource& source)
{
    if (length < 0 || length > kMaxRandomStringLength || mask < 0 || mask > 255)
        return false;
    if (length == 0)
        return true;
    // A mask of 128 or more selects every class.
    const CharTable& table = CharTables()[static_cast<std::size_t>(mask >= 128 ? 127 : mask)];
    if (table.halfSteps == 0)
        return false;
    const qsizetype start = out.size();
    out.resize(start + length);
    QChar* next = out.data() + start;
    for (qint64 i = 0; i < length; ++i)
        *next++ = table.chars[static_cast<std::size_t>(source.nextBelow(table.halfSteps) / 2)];
    return true;
}

std::optional<QString> GenerateRandomString(qint64 length, int mask, IRandomSource& source)
{
    QString out;
    if (!AppendRandomString(out, length, mask, source))
        return std::nullopt;
    return out;
}

} // namespace qvl::tools
