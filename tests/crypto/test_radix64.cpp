#include "crypto/radix64.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace qvl::crypto {
namespace {

const Radix64Alphabet kRfc = makeRadix64Alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

const QString kOwnAlphabet = QStringLiteral(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+");

QByteArray decoded(const QString& text, const Radix64Alphabet& a = kRadix64Alphabet)
{
    const auto bytes = DecodeRadix64ToBytes(text, a);
    EXPECT_TRUE(bytes.has_value()) << text.toStdString();
    return bytes.value_or(QByteArray());
}

QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(n, 0);
    for (auto& c : b)
        c = static_cast<char>(rng.bounded(256));
    return b;
}

TEST(Radix64, Rfc4648VectorsWithTheRfcAlphabet)
{
    const std::pair<const char*, const char*> cases[] = {
        {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(EncodeBytesAsRadix64(plain, kRfc), QLatin1String(encoded));
        EXPECT_EQ(decoded(QLatin1String(encoded), kRfc), QByteArray(plain));
    }
    EXPECT_EQ(EncodeBytesAsRadix64({}, kRfc), QString());
}

// The order of our alphabet is frozen: space, a-z, A-Z, 0-9, "+".
TEST(Radix64, OwnAlphabetIsFrozen)
{
    const QString& all = kOwnAlphabet;
    QSet<QChar> seen;
    for (int v = 0; v < 64; ++v) {
        EXPECT_EQ(QLatin1Char(kRadix64Alphabet.encode[v]), all[v]);
        EXPECT_EQ(kRadix64Alphabet.decode[static_cast<unsigned char>(kRadix64Alphabet.encode[v])], v);
        seen.insert(all[v]);
    }
    EXPECT_EQ(seen.size(), 64);
    // 00 -> v0 v0 "=="; FF FF FF -> v63 x4; 14 FB 9C -> values 5, 15, 46, 28
    EXPECT_EQ(EncodeBytesAsRadix64(QByteArray(1, 0)), QStringLiteral("  =="));
    EXPECT_EQ(EncodeBytesAsRadix64(QByteArray::fromHex("ffffff")), QStringLiteral("++++"));
    EXPECT_EQ(EncodeBytesAsRadix64(QByteArray::fromHex("14fb9c")), QString(all[5]) + all[15] + all[46] + all[28]);
}

TEST(Radix64, LengthsPaddingAndLineBreaks)
{
    struct Case
    {
        int bytes;
        int length; // with CR LF
        int breaks;
        const char* ending;
    };
    const Case cases[] = {
        {1, 4, 0, "=="}, {2, 4, 0, "="},   {3, 4, 0, ""},         {16, 24, 0, "=="},
        {57, 76, 0, ""}, {58, 82, 1, "="}, {114, 156, 2, "\r\n"}, {1000, 1336 + 2 * 17, 17, "=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QByteArray data = randomBytes(c.bytes, static_cast<quint32>(c.bytes));
        const QString text = EncodeBytesAsRadix64(data);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), c.breaks);
        EXPECT_TRUE(text.endsWith(QLatin1String(c.ending)));
        // Every line but the last is exactly 76 characters.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76);
        for (QChar ch : text)
            EXPECT_TRUE(kOwnAlphabet.contains(ch) || ch == u'=' || ch == u'\r' || ch == u'\n') << int(ch.unicode());
        EXPECT_EQ(decoded(text), data);
        // Removing the line breaks or the padding changes nothing.
        EXPECT_EQ(decoded(QString(text).remove(QStringLiteral("\r\n"))), data);
        EXPECT_EQ(decoded(QString(text).remove(u'=')), data);
    }
}

TEST(Radix64, RoundTripsEveryLength)
{
    for (int n = 1; n <= 300; ++n) {
        const QByteArray data = randomBytes(n, 1000u + static_cast<quint32>(n));
        ASSERT_EQ(decoded(EncodeBytesAsRadix64(data)), data) << n;
    }
}

TEST(Radix64, DecodingRules)
{
    // Nothing left after dropping CR LF and "=": a failure.
    for (const QString& empty : {QString(), QStringLiteral("=="), QStringLiteral("\r\n=\r\n")})
        EXPECT_FALSE(DecodeRadix64ToBytes(empty).has_value());

    // Leftovers: one value gives one 0 byte, five characters four bytes.
    EXPECT_EQ(decoded(QStringLiteral("a")), QByteArray(1, 0));
    EXPECT_EQ(decoded(QStringLiteral("++++a")), QByteArray::fromHex("ffffff00"));
    EXPECT_EQ(decoded(QStringLiteral("Zg"), kRfc), QByteArray("f"));
    EXPECT_EQ(decoded(QStringLiteral("Zm8"), kRfc), QByteArray("fo"));

    // A character outside the alphabet counts as 0; one of 256 and above through its low byte
    // (U+0161 -> 0x61 "a").
    EXPECT_EQ(decoded(QStringLiteral("ab*d")), decoded(QStringLiteral("ab d")));
    EXPECT_EQ(decoded(QStringLiteral("b") + QChar(0x0161) + QStringLiteral("cd")), decoded(QStringLiteral("bacd")));

    // Only the CR LF pair is dropped; a lone CR or LF is a character.
    const QString text = EncodeBytesAsRadix64(randomBytes(30, 7));
    const QString cut = text.left(20);
    const QString rest = text.mid(20);
    EXPECT_EQ(decoded(cut + QStringLiteral("\r\n") + rest), decoded(text));
    EXPECT_NE(decoded(cut + QStringLiteral("\n") + rest), decoded(text));
    EXPECT_NE(decoded(cut + QStringLiteral("\r") + rest), decoded(text));
    EXPECT_NE(decoded(cut + QStringLiteral("\r\r\n") + rest), decoded(text));
}

} // namespace
} // namespace qvl::crypto
