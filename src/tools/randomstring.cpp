#include "tools/randomstring.h"

#include "platform/sys/codepage.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <limits>

namespace qvl::tools {
namespace {

// Draws the system's random numbers in batches (one system call per batch) and turns each into
// a double the way QRandomGenerator::generateDouble() does. A consumed value is wiped, so the
// buffer never holds the numbers a key was made of.
class BufferedSystemSource : public IRandomSource
{
public:
    double nextDouble() override
    {
        if (next_ == buffer_.size()) {
            QRandomGenerator::system()->fillRange(buffer_.data(), static_cast<qsizetype>(buffer_.size()));
            next_ = 0;
        }
        quint64 x = buffer_[next_];
        buffer_[next_++] = 0;
        constexpr int kDigits = std::numeric_limits<double>::digits;
        x >>= std::numeric_limits<quint64>::digits - kDigits;
        return double(x) / double(quint64(1) << kDigits);
    }

private:
    std::array<quint64, 64> buffer_{};
    std::size_t next_ = buffer_.size();
};

// 255 r rounded to the nearest whole number, a half to the even neighbour.
int CodeOf(double r)
{
    if (!(r >= 0.0 && r < 1.0))
        r = 0.0;
    const double x = 255.0 * r;
    const double f = std::floor(x);
    int code = static_cast<int>(f);
    const double frac = x - f;
    if (frac > 0.5 || (frac == 0.5 && code % 2 == 1))
        ++code;
    return code;
}

void Allow(std::array<bool, 256>& allowed, int from, int to)
{
    for (int c = from; c <= to; ++c)
        allowed[static_cast<std::size_t>(c)] = true;
}

} // namespace

IRandomSource& SystemRandomSource()
{
    thread_local BufferedSystemSource source;
    return source;
}

std::optional<QString> GenerateRandomString(qint64 length, int mask, IRandomSource& source)
{
    if (length < 0 || length > kMaxRandomStringLength || mask < 0 || mask > 255)
        return std::nullopt;
    if (length == 0)
        return QString();

    // From the top bit down; a mask of 128 or more selects every class.
    std::array<bool, 256> allowed{};
    int rest = mask;
    bool any = false;
    for (int bit = kRandomUpperAnsi; bit >= 1; bit >>= 1) {
        if (rest < bit)
            continue;
        rest -= bit;
        any = true;
        switch (bit) {
        case kRandomUpperAnsi:
            Allow(allowed, 128, 255);
            break;
        case kRandomSmall:
            Allow(allowed, 97, 122);
            break;
        case kRandomCapitals:
            Allow(allowed, 65, 90);
            break;
        case kRandomSymbols:
            Allow(allowed, 33, 47);
            Allow(allowed, 58, 64);
            Allow(allowed, 91, 96);
            Allow(allowed, 123, 126);
            break;
        case kRandomDigits:
            Allow(allowed, 48, 57);
            break;
        case kRandomSpace:
            Allow(allowed, 32, 32);
            break;
        case kRandomLineFeed:
            Allow(allowed, 10, 10);
            break;
        }
    }
    if (!any)
        return std::nullopt;

    QString out;
    out.reserve(length);
    for (qint64 i = 0; i < length; ++i) {
        int code = 0;
        do {
            code = CodeOf(source.nextDouble());
        } while (!allowed[static_cast<std::size_t>(code)]);
        out += sys::ansiChar(code);
    }
    return out;
}

} // namespace qvl::tools
