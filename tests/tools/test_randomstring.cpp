#include "tools/randomstring.h"
#include "tools_fakes.h"

#include "platform/sys/codepage.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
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

// Whether code is in the classes of a mask, as the mask's table has them.
bool InMask(int code, int mask)
{
    const int m = mask >= 128 ? 127 : mask;
    const bool lf = code == 10, space = code == 32, digit = code >= 48 && code <= 57;
    const bool symbol = (code >= 33 && code <= 47) || (code >= 58 && code <= 64) || (code >= 91 && code <= 96) ||
                        (code >= 123 && code <= 126);
    const bool capital = code >= 65 && code <= 90, small = code >= 97 && code <= 122, high = code >= 128;
    return (lf && (m & 1)) || (space && (m & 2)) || (digit && (m & 4)) || (symbol && (m & 8)) ||
           (capital && (m & 16)) || (small && (m & 32)) || (high && (m & 64));
}

// n numbers spread evenly over [0, 1), each in the middle of its n-th.
std::deque<double> Sweep(int n)
{
    std::deque<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back((i + 0.5) / n);
    return values;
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
        QString expected;
        for (int code = 0; code < 256; ++code)
            if (InMask(code, c.mask))
                expected += ansiChar(code);
        ASSERT_EQ(expected.size(), c.allowed) << c.mask;

        // One number from the share of each allowed code, in order: one draw a character, and out
        // comes the allowed set in ascending order.
        const bool high = InMask(255, c.mask);
        const int halfSteps = 2 * c.allowed - (high ? 1 : 0);
        std::deque<double> draws;
        for (int i = 0; i < c.allowed; ++i)
            draws.push_back((2 * i + 0.5) / halfSteps);
        ScriptedSource source(draws);
        EXPECT_EQ(GenerateRandomString(c.allowed, c.mask, source), expected) << c.mask;
        EXPECT_EQ(source.left(), 0u) << c.mask;
    }
}

TEST(RandomString, EveryAllowedCodeComesEquallyOftenAndCode255HalfAsOften)
{
    // The weights of drawing 255 r rounded half to even until the code is allowed: a whole
    // rounding step for every code but 255, which has only the upper half of one.
    const struct
    {
        int mask;
        int allowed;
    } cases[] = {{1, 1}, {4, 10}, {52, 62}, {64, 128}, {67, 130}, {255, 224}};
    for (const auto& c : cases) {
        const bool high = InMask(255, c.mask);
        const int halfSteps = 2 * c.allowed - (high ? 1 : 0);
        const int perHalfStep = 3;
        const int length = halfSteps * perHalfStep;
        ScriptedSource source(Sweep(length));
        const std::optional<QString> s = GenerateRandomString(length, c.mask, source);
        ASSERT_TRUE(s) << c.mask;
        EXPECT_EQ(source.left(), 0u);
        std::map<int, int> seen;
        for (const QChar ch : *s)
            ++seen[qvl::sys::ansiCode(ch)];
        EXPECT_EQ(int(seen.size()), c.allowed) << c.mask;
        for (const auto& [code, times] : seen) {
            EXPECT_TRUE(InMask(code, c.mask)) << c.mask << " " << code;
            EXPECT_EQ(times, code == 255 ? perHalfStep : 2 * perHalfStep) << c.mask << " " << code;
        }
    }

    // The ends of [0, 1), then numbers the source should never give, read as 0.
    ScriptedSource ends({0.0, std::nextafter(1.0, 0.0), 1.0, -0.5, std::nan("")});
    EXPECT_EQ(GenerateRandomString(5, 64, ends),
              QString(ansiChar(128)) + QString::fromUtf8("я") + QString(3, ansiChar(128)));
    ScriptedSource digits({0.0, std::nextafter(1.0, 0.0)});
    EXPECT_EQ(GenerateRandomString(2, 4, digits), QStringLiteral("09"));
}

TEST(RandomString, ALongStringTakesOneDrawACharacterWhateverTheClass)
{
    // Counts the draws of the system's source.
    struct Counting : IRandomSource
    {
        double nextDouble() override
        {
            ++draws;
            return SystemRandomSource().nextDouble();
        }
        qint64 draws = 0;
    };
    for (int mask : {1, 2, 52, 64}) {
        Counting source;
        const std::optional<QString> s = GenerateRandomString(20000, mask, source);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->size(), 20000);
        EXPECT_EQ(source.draws, 20000) << mask;
    }
}

// Block sources fed from a script of bytes, in the order they are read; the rest of a block is 0.
std::deque<unsigned char>& scriptedBytes()
{
    static std::deque<unsigned char> bytes;
    return bytes;
}
int& blocksFilled()
{
    static int n = 0;
    return n;
}
void FillFromScript(quint32* block, qsizetype count)
{
    ++blocksFilled();
    auto* out = reinterpret_cast<unsigned char*>(block);
    for (qsizetype i = 0; i < count * qsizetype(sizeof(quint32)); ++i) {
        out[i] = scriptedBytes().empty() ? 0 : scriptedBytes().front();
        if (!scriptedBytes().empty())
            scriptedBytes().pop_front();
    }
}

TEST(BlockRandomSource, RedrawsTheIncompleteLastRoundAndReadsWhatTheRangeNeeds)
{
    const struct
    {
        const char* what;
        int n;
        std::vector<unsigned char> bytes;
        std::vector<int> drawn;
    } cases[] = {
        // 256 = 11 * 22 + 14: bytes from 242 on are redrawn.
        {"one byte", 22, {255, 242, 241, 0, 23}, {21, 0, 1}},
        {"a range of 256 takes every byte", 256, {255, 0}, {255, 0}},
        {"a range of 129 redraws half the bytes", 129, {129, 200, 128}, {128}},
        // 65536 = 218 * 300 + 136: two bytes, high first, from 65400 on redrawn.
        {"two bytes", 300, {0xFF, 0x78, 0xFF, 0x77, 0x01, 0x2C}, {65399 % 300, 0}},
        {"a range of 1 reads nothing", 1, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scriptedBytes().assign(c.bytes.begin(), c.bytes.end());
        BlockRandomSource source(FillFromScript);
        std::vector<int> drawn;
        for (std::size_t i = 0; i < c.drawn.size(); ++i)
            drawn.push_back(source.nextBelow(c.n));
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_TRUE(scriptedBytes().empty()) << scriptedBytes().size() << " bytes left";
    }
}

TEST(BlockRandomSource, TakesABlockAtATimeAndDoublesFromEightBytes)
{
    blocksFilled() = 0;
    scriptedBytes().assign({0x80, 0, 0, 0, 0, 0, 0, 0});
    BlockRandomSource source(FillFromScript);
    EXPECT_EQ(source.nextDouble(), 0.5);
    // The rest of the block is read before the next is asked for.
    const qsizetype bytes = BlockRandomSource::kBlockWords * qsizetype(sizeof(quint32));
    for (qsizetype i = 8; i < bytes; ++i)
        ASSERT_EQ(source.nextBelow(256), 0);
    EXPECT_EQ(blocksFilled(), 1);
    scriptedBytes().assign({7});
    EXPECT_EQ(source.nextBelow(256), 7);
    EXPECT_EQ(blocksFilled(), 2);
}

TEST(RandomString, SystemSourceGivesEveryNumberOfARangeAlike)
{
    // A range just above a power of two is where a draw that kept the incomplete last round would
    // favour the small numbers most: twice as often for 129.
    IRandomSource& source = SystemRandomSource();
    for (const int n : {22, 129, 255, 300}) {
        const int perValue = 2000;
        std::vector<int> seen(std::size_t(n), 0);
        for (int i = 0; i < n * perValue; ++i) {
            const int v = source.nextBelow(n);
            ASSERT_TRUE(v >= 0 && v < n) << v;
            ++seen[std::size_t(v)];
        }
        // Binomial: about 45 either side; eight times that is never reached by chance.
        for (int v = 0; v < n; ++v)
            EXPECT_NEAR(seen[std::size_t(v)], perValue, 360) << "range " << n << ", value " << v;
    }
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
