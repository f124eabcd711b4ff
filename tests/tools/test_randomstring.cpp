#include "tools/randomstring.h"
#include "tools_fakes.h"

#include "platform/sys/codepage.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>

using namespace qvl::tools;
using qvl::sys::ansiChar;

namespace {

// Plays back the given numbers; running out is a test failure, not a hang.
class ScriptedSource : public IRandomSource
{
public:
    explicit ScriptedSource(std::deque<double> values) : values_(std::move(values)) {}
    double nextDouble() override
    {
        if (values_.empty()) {
            ADD_FAILURE() << "the generator asked for more numbers than scripted";
            throw std::runtime_error("script ended");
        }
        const double r = values_.front();
        values_.pop_front();
        return r;
    }
    std::size_t left() const { return values_.size(); }

private:
    std::deque<double> values_;
};

// A number r with 255 r exactly equal to x in double arithmetic.
double ExactlyGiving(double x)
{
    double r = x / 255.0;
    for (int i = 0; i < 8 && 255.0 * r != x; ++i)
        r = std::nextafter(r, 255.0 * r < x ? 1.0 : 0.0);
    EXPECT_EQ(255.0 * r, x);
    return r;
}

TEST(RandomString, MaskSelectsTheClassesFromTheTopBit)
{
    const struct
    {
        int mask;
        int allowed;
    } cases[] = {{1, 1},     {6, 11},    {18, 27},   {52, 62},   {67, 130},
                 {100, 164}, {127, 224}, {128, 224}, {200, 224}, {255, 224}};
    for (const auto& c : cases) {
        // Offer every code once, in order: what comes out is the allowed set in ascending order.
        std::deque<double> all;
        for (int code = 0; code < 255; ++code)
            all.push_back(code / 255.0);
        all.push_back(std::nextafter(1.0, 0.0)); // 255 only from the upper half-step
        ScriptedSource source(all);
        const std::optional<QString> s = GenerateRandomString(c.allowed, c.mask, source);
        ASSERT_TRUE(s) << c.mask;

        QString expected;
        for (int code = 0; code < 256; ++code) {
            const bool lf = code == 10, space = code == 32, digit = code >= 48 && code <= 57;
            const bool symbol = (code >= 33 && code <= 47) || (code >= 58 && code <= 64) ||
                                (code >= 91 && code <= 96) || (code >= 123 && code <= 126);
            const bool capital = code >= 65 && code <= 90, small = code >= 97 && code <= 122, high = code >= 128;
            const int m = c.mask >= 128 ? 127 : c.mask;
            if ((lf && (m & 1)) || (space && (m & 2)) || (digit && (m & 4)) || (symbol && (m & 8)) ||
                (capital && (m & 16)) || (small && (m & 32)) || (high && (m & 64)))
                expected += ansiChar(code);
        }
        EXPECT_EQ(*s, expected) << c.mask;
    }
}

TEST(RandomString, DrawRoundsHalfToEvenAndRejectsCodesOutsideTheMask)
{
    // 48.5 -> 48 ("0"); 49.5 -> 50 ("2"); 0.5 and 1.5 give codes 0 and 2, never allowed, drawn again.
    ScriptedSource digits({ExactlyGiving(0.5), ExactlyGiving(1.5), ExactlyGiving(48.5), ExactlyGiving(49.5)});
    EXPECT_EQ(GenerateRandomString(2, 4, digits), QStringLiteral("02"));
    EXPECT_EQ(digits.left(), 0u);

    // Code 152 is U+0098; the top of [0, 1) gives 255 ("я"); 127 is never allowed.
    ScriptedSource high({152 / 255.0, std::nextafter(1.0, 0.0), 127 / 255.0, 254.4 / 255.0});
    EXPECT_EQ(GenerateRandomString(3, 64, high), QString(QChar(0x98)) + QString::fromUtf8("яю"));
}

TEST(RandomString, RefusedAndEmptyRequests)
{
    ScriptedSource none({});
    for (int mask : {0, 1, 52, 255})
        EXPECT_EQ(GenerateRandomString(0, mask, none), QString()) << mask;
    EXPECT_EQ(GenerateRandomString(-1, 52, none), std::nullopt);
    EXPECT_EQ(GenerateRandomString(1, 0, none), std::nullopt);
    EXPECT_EQ(GenerateRandomString(1, 256, none), std::nullopt);
    EXPECT_EQ(GenerateRandomString(1, -3, none), std::nullopt);
    EXPECT_EQ(GenerateRandomString(kMaxRandomStringLength + 1, 52, none), std::nullopt);
}

TEST(RandomString, SystemSourceGivesTheRequestedClasses)
{
    const std::optional<QString> key = GenerateRandomString(25, 52);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 25);
    for (const QChar c : *key)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            << int(c.unicode());

    EXPECT_EQ(GenerateRandomString(3, 1), QStringLiteral("\n\n\n"));

    QSet<QChar> upperHalf;
    for (int code = 128; code < 256; ++code)
        upperHalf.insert(ansiChar(code));
    const std::optional<QString> high = GenerateRandomString(2000, 64);
    ASSERT_TRUE(high);
    for (const QChar c : *high)
        EXPECT_TRUE(upperHalf.contains(c)) << int(c.unicode());
}

TEST(RandomString, SystemSourceIsNotReseededPerCall)
{
    // Seeding from the clock gave equal strings within one tick; here consecutive calls differ.
    std::set<QString> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(*GenerateRandomString(16, 52));
    EXPECT_EQ(seen.size(), 50u);

    // Every allowed code turns up in a long string.
    const QString many = *GenerateRandomString(20000, 52);
    EXPECT_EQ(QSet<QChar>(many.begin(), many.end()).size(), 62);

    for (int i = 0; i < 10000; ++i) {
        const double r = SystemRandomSource().nextDouble();
        ASSERT_TRUE(r >= 0.0 && r < 1.0) << r;
    }
}

} // namespace
