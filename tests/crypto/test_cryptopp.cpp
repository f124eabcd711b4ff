#include "cryptfakes.h"
#include "crypto/blockcipher.h"
#include "skipjacktable.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cryptopp/modes.h>
#include <cryptopp/skipjack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// Our block function and CBC framing run with Skipjack's table against Crypto++'s SKIPJACK, an
// implementation written independently of ours.
namespace qvl::crypto {
namespace {

using test::kSkipjackF;

const QByteArray kPublishedKey = QByteArray::fromHex("00998877665544332211");

QByteArray randomBytes(QRandomGenerator& rng, qsizetype n)
{
    QByteArray b(n, 0);
    for (auto& c : b)
        c = static_cast<char>(rng.bounded(256));
    return b;
}

std::uint8_t* bytes(QByteArray& b)
{
    return reinterpret_cast<std::uint8_t*>(b.data());
}

const CryptoPP::byte* cbytes(const QByteArray& b)
{
    return reinterpret_cast<const CryptoPP::byte*>(b.constData());
}

// Crypto++ reads key and block bytes in the reverse order of the published worked example (and of
// our big-endian words): the key is reversed as a whole, every block on its own. Reversing bytes
// commutes with the XOR of CBC, so chaining needs nothing more.
QByteArray reversed(QByteArray b)
{
    std::reverse(b.begin(), b.end());
    return b;
}

QByteArray reversedBlocks(QByteArray b)
{
    for (qsizetype o = 0; o + 8 <= b.size(); o += 8)
        std::reverse(b.begin() + o, b.begin() + o + 8);
    return b;
}

// Crypto++'s Skipjack, spoken to in our byte order.
class Reference
{
public:
    explicit Reference(const QByteArray& key10) : key_(reversed(key10))
    {
        enc_.SetKey(cbytes(key_), static_cast<std::size_t>(key_.size()));
        dec_.SetKey(cbytes(key_), static_cast<std::size_t>(key_.size()));
    }

    QByteArray encrypt(const QByteArray& block) const { return run(enc_, block); }
    QByteArray decrypt(const QByteArray& block) const { return run(dec_, block); }

    // CBC from a zero chaining value, as our framed buffers use it.
    QByteArray cbcEncrypt(const QByteArray& data) const
    {
        CryptoPP::CBC_Mode<CryptoPP::SKIPJACK>::Encryption cbc;
        return runCbc(cbc, data);
    }
    QByteArray cbcDecrypt(const QByteArray& data) const
    {
        CryptoPP::CBC_Mode<CryptoPP::SKIPJACK>::Decryption cbc;
        return runCbc(cbc, data);
    }

private:
    static QByteArray run(const CryptoPP::BlockTransformation& cipher, const QByteArray& block)
    {
        const QByteArray in = reversed(block);
        QByteArray out(8, 0);
        cipher.ProcessBlock(cbytes(in), reinterpret_cast<CryptoPP::byte*>(out.data()));
        return reversed(out);
    }

    template <typename Mode> QByteArray runCbc(Mode& cbc, const QByteArray& data) const
    {
        const CryptoPP::byte zeroIv[8] = {};
        cbc.SetKeyWithIV(cbytes(key_), static_cast<std::size_t>(key_.size()), zeroIv, sizeof zeroIv);
        const QByteArray in = reversedBlocks(data);
        QByteArray out(in.size(), 0);
        cbc.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()), cbytes(in), static_cast<std::size_t>(in.size()));
        return reversedBlocks(out);
    }

    QByteArray key_;
    CryptoPP::SKIPJACK::Encryption enc_;
    CryptoPP::SKIPJACK::Decryption dec_;
};

QByteArray ourEncrypt(const KeySchedule& ks, QByteArray block)
{
    encryptBlock(kSkipjackF, ks, bytes(block));
    return block;
}

QByteArray ourDecrypt(const KeySchedule& ks, QByteArray block)
{
    decryptBlock(kSkipjackF, ks, bytes(block));
    return block;
}

// Pins the reversal down: without it nothing below would compare like with like.
TEST(AgainstCryptopp, PublishedVectorThroughTheByteOrderAdapter)
{
    const Reference ref(kPublishedKey);
    EXPECT_EQ(ref.encrypt(QByteArray::fromHex("33221100ddccbbaa")).toHex(), "2587cae27a12d300");
    EXPECT_EQ(ref.decrypt(QByteArray::fromHex("2587cae27a12d300")).toHex(), "33221100ddccbbaa");
}

TEST(AgainstCryptopp, RandomKeysAndBlocksAgreeBothWays)
{
    QRandomGenerator rng(0x5eed'cafe);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray key = randomBytes(rng, 10);
        const Reference ref(key);
        const KeySchedule ks = makeKeySchedule(key);
        // Independent blocks for each direction, so decryption is not only checked as an inverse.
        const QByteArray plain = randomBytes(rng, 8);
        const QByteArray cipher = randomBytes(rng, 8);
        ASSERT_EQ(ourEncrypt(ks, plain).toHex(), ref.encrypt(plain).toHex())
            << "key " << key.toHex().constData() << " block " << plain.toHex().constData();
        ASSERT_EQ(ourDecrypt(ks, cipher).toHex(), ref.decrypt(cipher).toHex())
            << "key " << key.toHex().constData() << " block " << cipher.toHex().constData();
    }
}

// Our schedule repeats a key of m bytes over 128; that is Skipjack under the key repeated to ten
// bytes exactly when m divides 10, and something else otherwise.
TEST(AgainstCryptopp, OtherKeyLengthsMatchSkipjackOnlyWhenTheyDivideTen)
{
    struct Case
    {
        int m;
        bool sameAsSkipjack;
    };
    const Case cases[] = {{1, true}, {2, true}, {5, true}, {3, false}, {4, false}, {11, false}};
    QRandomGenerator rng(1998);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "m=" << c.m);
        for (int i = 0; i < 100; ++i) {
            const QByteArray key = randomBytes(rng, c.m);
            QByteArray key10;
            for (int j = 0; j < 10; ++j)
                key10 += key[j % c.m];
            const QByteArray block = randomBytes(rng, 8);
            const QByteArray ours = ourEncrypt(makeKeySchedule(key), block);
            if (c.sameAsSkipjack) {
                ASSERT_EQ(ours.toHex(), Reference(key10).encrypt(block).toHex()) << key.toHex().constData();
            } else {
                ASSERT_NE(ours.toHex(), Reference(key10).encrypt(block).toHex()) << key.toHex().constData();
            }
        }
    }
}

// The framed plaintext built by hand: both header values, the length, the text, zero padding.
QByteArray framed(std::uint32_t r1, std::uint32_t r2, const QByteArray& plain)
{
    QByteArray f;
    for (std::uint32_t v : {r1, r2, static_cast<std::uint32_t>(plain.size())})
        for (int s = 0; s < 32; s += 8)
            f += static_cast<char>(v >> s);
    f += plain;
    f += QByteArray(static_cast<qsizetype>(framedLength(static_cast<std::uint64_t>(plain.size()))) - f.size(), 0);
    return f;
}

// Whole buffers: CBC chaining, the header and padding around block edges, in both directions.
TEST(AgainstCryptopp, FramedCbcBuffersAgreeBothWays)
{
    QRandomGenerator rng(20240611);
    for (int n : {0, 1, 3, 4, 5, 11, 12, 13, 20, 21, 64, 100, 1000, 4093}) {
        SCOPED_TRACE(n);
        const QByteArray key = randomBytes(rng, 10);
        const Reference ref(key);
        const KeySchedule ks = makeKeySchedule(key);
        // Below 2^31, so our masking of the header values leaves them as they are.
        const std::uint32_t r1 = rng.generate() & 0x7FFFFFFFu;
        const std::uint32_t r2 = rng.generate() & 0x7FFFFFFFu;
        const QByteArray plain = randomBytes(rng, n);
        const QByteArray expected = ref.cbcEncrypt(framed(r1, r2, plain));

        QByteArray ours = plain;
        test::FixedRandom random{r1, r2};
        ASSERT_TRUE(encryptFramedBuffer(ours, kSkipjackF, ks, random));
        EXPECT_EQ(ours.toHex(), expected.toHex());
        EXPECT_EQ(ref.cbcDecrypt(ours).toHex(), framed(r1, r2, plain).toHex());

        QByteArray back = expected;
        EXPECT_EQ(decryptFramedBuffer(back, kSkipjackF, ks), DecryptOutcome::Trimmed);
        EXPECT_EQ(back.toHex(), plain.toHex());
    }
}

} // namespace
} // namespace qvl::crypto
