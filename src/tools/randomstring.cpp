#include "tools/randomstring.h"

#include "platform/sys/codepage.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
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

    // Each allowed code comes with the width of its step of 255 r rounded half to even: a whole
    // step for codes 1 to 254, half a step for 255 (0 is never allowed). One draw picks among the
    // allowed codes with those weights, so a mask that allows few codes costs no more draws than
    // one that allows many. Counted in half steps: two a code, one for 255, in code order.
    std::array<QChar, 256> chars{};
    int count = 0;
    for (int code = 0; code < 256; ++code)
        if (allowed[static_cast<std::size_t>(code)])
            chars[static_cast<std::size_t>(count++)] = sys::ansiChar(code);
    const int halfSteps = 2 * count - (allowed[255] ? 1 : 0);

    QString out(length, Qt::Uninitialized);
    QChar* next = out.data();
    for (qint64 i = 0; i < length; ++i) {
        double r = source.nextDouble();
        if (!(r >= 0.0 && r < 1.0))
            r = 0.0;
        // r just below 1 may round up to halfSteps.
        const int step = std::min(static_cast<int>(r * halfSteps), halfSteps - 1);
        *next++ = chars[static_cast<std::size_t>(step / 2)];
    }
    return out;
}

} // namespace qvl::tools
