/*
 * Tests the block cipher layer from the bottom up. It starts with the substitution table, the key
 * schedule and single blocks checked against known answers. It then checks framed CBC buffers,
 * whose 12-byte header holds two 31-bit values and a little-endian size descriptor, followed by
 * zero padding, and ends with the progress callback. FixedRandom pins the header values so that
 * whole cipher buffers can be compared byte for byte. The helpers framedPlaintext and
 * cipherWithDescriptor call cbcDecrypt and cbcEncrypt directly, without the framing step, so tests
 * can read a header back or hand decryption a descriptor of their choosing.
 */
#include "cryptfakes.h"
#include "crypto/blockcipher.h"
#include "platform/sys/codepage.h"
#include "skipjacktable.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace qvl::crypto {
namespace {

using test::kSkipjackF;

const QByteArray kPublishedKey = QByteArray::fromHex("00998877665544332211");

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// data() on a non-const QByteArray detaches it first, so writing through this pointer never
// changes another copy that shares the bytes.
std::uint8_t* bytes(QByteArray& b)
{
    return reinterpret_cast<std::uint8_t*>(b.data());
}

// Takes the block by value and encrypts its first eight bytes in place, so the caller's block
// stays as it was.
QByteArray encryptedBlock(const SubstitutionTable& f, const KeySchedule& ks, QByteArray block)
{
    encryptBlock(f, ks, bytes(block));
    return block;
}

TEST(SkipjackStructure, PublishedVectorWithPublishedTable)
{
    const KeySchedule ks = makeKeySchedule(kPublishedKey);
    QByteArray block = hex("33221100ddccbbaa");
    encryptBlock(kSkipjackF, ks, bytes(block));
    EXPECT_EQ(block.toHex(), "2587cae27a12d300");
    // Decrypting the result must give back the plaintext, so both directions are checked with one
    // schedule.
    decryptBlock(kSkipjackF, ks, bytes(block));
    EXPECT_EQ(block.toHex(), "33221100ddccbbaa");
}

TEST(SkipjackStructure, KeyTextReachesTheScheduleThroughTheCodePage)
{
    // Ten characters whose Windows-1251 bytes are exactly the published key.
    const QString key = QString(QChar(0)) + QChar(0x2122) + QChar(0x20AC) + QStringLiteral("wfUD3\"") + QChar(0x11);
    ASSERT_EQ(key.size(), 10);
    // Each character maps to one byte, so the code page conversion alone yields the key bytes, and
    // the block result must then match the one produced from kPublishedKey.
    EXPECT_EQ(sys::toCp1251(key).toHex(), "00998877665544332211");
    EXPECT_EQ(encryptedBlock(kSkipjackF, makeKeySchedule(sys::toCp1251(key)), hex("33221100ddccbbaa")).toHex(),
              "2587cae27a12d300");
}

// Whole framed CBC buffers with Skipjack's table, header values injected.
TEST(SkipjackStructure, FramedCbcVectors)
{
    struct Case
    {
        const char* plain;
        std::uint32_t r1, r2;
        const char* cipher;
    };
    // The first and third cases both use header values 0 and 0, and their cipher texts share the
    // first eight bytes, because the header fills the first block.
    const Case cases[] = {
        {"", 0, 0, "a5a459af7eba7e8cb69d114d14dbc497"},
        {"abc", 0x01020304, 0x05060708, "8304af65acb935baecb5a61bd935a692"},
        {"xxxxx", 0, 0, "a5a459af7eba7e8c23ca0c1661ae3ceceb3df9b9ea6b054d"},
    };
    const KeySchedule ks = makeKeySchedule(kPublishedKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        test::FixedRandom random{c.r1, c.r2};
        QByteArray buffer(c.plain);
        ASSERT_TRUE(encryptFramedBuffer(buffer, kSkipjackF, ks, random));
        EXPECT_EQ(buffer.toHex(), c.cipher);
        // Trimmed means the descriptor and padding were accepted and the buffer was cut back to
        // the plaintext length.
        EXPECT_EQ(decryptFramedBuffer(buffer, kSkipjackF, ks), DecryptOutcome::Trimmed);
        EXPECT_EQ(buffer, QByteArray(c.plain));
    }
}

// The table must be the AES S-box, computed here from its definition in FIPS-197: the
// multiplicative inverse in GF(2^8) followed by the affine map.
TEST(SubstitutionTableTest, IsTheAesSboxAndNotSkipjacks)
{
    // Multiplication in GF(2^8) by shift and add: each set bit of b adds the current a, and a is
    // doubled and reduced by 0x11b when it passes eight bits.
    auto mul = [](unsigned a, unsigned b) {
        unsigned p = 0;
        for (int i = 0; i < 8; ++i) {
            if (b & 1)
                p ^= a;
            a = (a << 1) ^ ((a & 0x80) ? 0x11b : 0);
            b >>= 1;
        }
        return p & 0xFF;
    };
    auto rotl = [](unsigned x, int s) { return ((x << s) | (x >> (8 - s))) & 0xFF; };
    for (unsigned a = 0; a < 256; ++a) {
        // Inverse by search over every nonzero b; for a = 0 the loop does not run and inv stays 0.
        unsigned inv = 0;
        for (unsigned b = 1; b < 256 && a != 0; ++b)
            if (mul(a, b) == 1)
                inv = b;
        const unsigned s = inv ^ rotl(inv, 1) ^ rotl(inv, 2) ^ rotl(inv, 3) ^ rotl(inv, 4) ^ 0x63;
        ASSERT_EQ(kFTable[a], s) << "entry " << a;
    }
    // Comparing the two tables as wholes confirms kFTable is not Skipjack's table.
    EXPECT_NE(kFTable, kSkipjackF);
}

// Known answers of our own table: a change of the table or the round code shows here first.
TEST(SubstitutionTableTest, GoldenBlocks)
{
    EXPECT_EQ(encryptedBlock(kFTable, makeKeySchedule(kPublishedKey), hex("33221100ddccbbaa")).toHex(),
              "adaf8e26f626487a");
    // A zero block under the schedule built from the Windows-1251 bytes of "Вход3" ties this
    // answer to the code page conversion as well.
    EXPECT_EQ(
        encryptedBlock(kFTable, makeKeySchedule(sys::toCp1251(QStringLiteral("Вход3"))), QByteArray(8, 0)).toHex(),
        "2947a6895111d51b");
}

TEST(BlockFunction, DecryptionUndoesEncryptionForAnyScheduleAndTable)
{
    // A fixed seed makes the 500 random schedules and blocks per table the same on every run, so a
    // failure can be reproduced.
    QRandomGenerator rng(20240611);
    for (const SubstitutionTable* f : {&kFTable, &kSkipjackF}) {
        for (int i = 0; i < 500; ++i) {
            KeySchedule ks;
            for (auto& b : ks)
                b = static_cast<std::uint8_t>(rng.bounded(256));
            QByteArray block(8, 0);
            for (auto& b : block)
                b = static_cast<char>(rng.bounded(256));
            QByteArray work = block;
            encryptBlock(*f, ks, bytes(work));
            // Encryption must also change each random block, not merely be undone by decryption.
            ASSERT_NE(work, block);
            decryptBlock(*f, ks, bytes(work));
            ASSERT_EQ(work, block);
        }
    }
}

TEST(KeyScheduleTest, RepeatsTheKeyBytesOver128)
{
    EXPECT_EQ(makeKeySchedule({}), KeySchedule{});

    const KeySchedule one = makeKeySchedule("k");
    for (auto b : one)
        EXPECT_EQ(b, 'k');

    // The key bytes repeat over 128 entries, so a key and the same key written twice give equal
    // schedules.
    EXPECT_EQ(makeKeySchedule("ab"), makeKeySchedule("abab"));

    const QByteArray k128(128, 'q');
    // Only the first 128 key bytes count: a 129th byte is ignored, while a change at byte 128 does
    // change the schedule.
    EXPECT_EQ(makeKeySchedule(k128 + "Z"), makeKeySchedule(k128));
    EXPECT_NE(makeKeySchedule(QByteArray(127, 'q') + "Z"), makeKeySchedule(k128));

    // "Вход3": its five bytes 25 times, then C2 F5 EE.
    const KeySchedule v = makeKeySchedule(sys::toCp1251(QStringLiteral("Вход3")));
    const QByteArray five = hex("c2f5eee433");
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(v[i], static_cast<std::uint8_t>(five[i % 5])) << i;
    EXPECT_EQ(v[125], 0xc2);
    EXPECT_EQ(v[127], 0xee);
}

// Frames then decrypts without the trim, so the header can be read back.
QByteArray framedPlaintext(const QByteArray& plain, std::uint32_t r1, std::uint32_t r2)
{
    const KeySchedule ks = makeKeySchedule("key");
    test::FixedRandom random{r1, r2};
    QByteArray buffer = plain;
    EXPECT_TRUE(encryptFramedBuffer(buffer, kFTable, ks, random));
    // cbcDecrypt undoes only the CBC layer and does not read the descriptor, so the header and
    // padding stay in the returned bytes.
    cbcDecrypt(bytes(buffer), static_cast<std::size_t>(buffer.size()), kFTable, ks);
    return buffer;
}

TEST(Framing, LengthHeaderAndPadding)
{
    // Pairs of plaintext length n and framed length L: L is 12 + n rounded up to a multiple of 8,
    // so 5 bytes need 17 and get 24, and an empty plaintext still gets 16.
    for (auto [n, L] : std::vector<std::pair<int, int>>{{0, 16}, {4, 16}, {5, 24}, {12, 24}, {20, 32}, {3, 16}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(framedLength(static_cast<std::uint64_t>(n)), static_cast<std::uint64_t>(L));
        EXPECT_EQ(framedPlaintext(QByteArray(n, 'x'), 7, 9).size(), L);
    }
    // Descriptor little-endian, header values masked to 31 bits, padding zero.
    EXPECT_EQ(framedPlaintext("abc", 0x01020304, 0xFFFFFFFF).toHex(), "04030201ffffff7f0300000061626300");
    // One Cyrillic letter becomes one code page byte, so the descriptor reads 1.
    EXPECT_EQ(framedPlaintext(sys::toCp1251(QStringLiteral("Я")), 0, 0).toHex(), "000000000000000001000000df000000");
    EXPECT_EQ(framedPlaintext({}, 5, 6).toHex(), "05000000060000000000000000000000");
    const QByteArray big = framedPlaintext(QByteArray(300, 'z'), 0, 0);
    // Bytes 8 to 11 hold the descriptor: 300 is 0x12C, stored as 2c 01 00 00.
    EXPECT_EQ(big.mid(8, 4).toHex(), "2c010000");
}

TEST(Framing, HeaderValuesMakeEqualPlaintextsDiffer)
{
    const KeySchedule ks = makeKeySchedule("key");
    // Each encryption draws two values: a gets 1 and 2, b gets 3 and 4, c gets 1 and 2 again, so
    // only a and c match.
    test::FixedRandom random{1, 2, 3, 4, 1, 2};
    QByteArray a("same text"), b("same text"), c("same text");
    encryptFramedBuffer(a, kFTable, ks, random);
    encryptFramedBuffer(b, kFTable, ks, random);
    encryptFramedBuffer(c, kFTable, ks, random);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    // The header values form the first plaintext block, so the difference already shows in the
    // first cipher block.
    EXPECT_NE(a.left(8), b.left(8));
    EXPECT_EQ(decryptFramedBuffer(b, kFTable, ks), DecryptOutcome::Trimmed);
    EXPECT_EQ(b, "same text");
}

// A cipher buffer of length L whose plaintext carries the given size descriptor; the bytes after
// a plaintext of n bytes are zero, as encryption pads, unless dirtyPadding.
QByteArray cipherWithDescriptor(const KeySchedule& ks, int L, std::uint32_t n, bool dirtyPadding = false)
{
    // The 'p' bytes fill the header values and the plaintext; the descriptor n goes little-endian
    // into bytes 8 to 11.
    QByteArray framed(L, 'p');
    for (int i = 0; i < 4; ++i)
        framed[8 + i] = static_cast<char>(n >> (8 * i));
    // The sum is done in 64 bits so that descriptors near 0xFFFFFFFF do not wrap; for them 12 + n
    // passes L and no padding is written.
    for (std::uint64_t i = 12 + std::uint64_t{n}; i < std::uint64_t(L); ++i)
        framed[int(i)] = dirtyPadding && i == std::uint64_t(L) - 1 ? 1 : 0;
    cbcEncrypt(bytes(framed), static_cast<std::size_t>(L), kFTable, ks);
    return framed;
}

TEST(Framing, DecryptionAcceptsOnlyAPossibleDescriptor)
{
    const KeySchedule ks = makeKeySchedule("key");
    struct Case
    {
        int L;
        std::uint32_t n;
        bool valid;
    };
    // A descriptor is possible only when framedLength(n) equals L: n from 5 to 12 for L = 24 and n
    // from 0 to 4 for L = 16. The huge values would wrap if added to 12 in 32 bits, since
    // 0xFFFFFFFD + 12 gives 9.
    const Case cases[] = {
        {24, 12, true},          {24, 5, true},           {24, 13, false},         {24, 4, false},
        {24, 0xFFFFFFFD, false}, {24, 0xFFFFFFFF, false}, {16, 0, true},           {16, 4, true},
        {16, 5, false},          {16, 0xFFFFFFFD, false}, {16, 0xFFFFFFFE, false}, {16, 0x80000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "L=" << c.L << " n=" << c.n);
        QByteArray buffer = cipherWithDescriptor(ks, c.L, c.n);
        std::vector<int> events;
        const auto outcome = decryptFramedBuffer(buffer, kFTable, ks, [&](std::int32_t p) { events.push_back(p); });
        if (c.valid) {
            EXPECT_EQ(outcome, DecryptOutcome::Trimmed);
            EXPECT_EQ(buffer, QByteArray(static_cast<int>(c.n), 'p'));
            // -100 is the closing event that decryption sends after a successful trim.
            EXPECT_EQ(events.back(), -100);
        } else {
            EXPECT_EQ(outcome, DecryptOutcome::BadDescriptor);
            ASSERT_EQ(buffer.size(), c.L); // decrypted, untrimmed
            // The header bytes read as 'p' again, which shows the buffer was decrypted even though
            // it was refused.
            EXPECT_EQ(buffer.left(8), QByteArray(8, 'p'));
            EXPECT_NE(events.back(), -100);
        }
    }
}

// A changed character of cipher text can leave the descriptor possible; the padding still has to
// read as encryption wrote it.
TEST(Framing, DecryptionRefusesPaddingThatIsNotZero)
{
    const KeySchedule ks = makeKeySchedule("key");
    // n = 5 leaves seven padding bytes and n = 11 leaves only one; in both, the last byte is set
    // to 1.
    for (const std::uint32_t n : {5u, 11u}) {
        SCOPED_TRACE(n);
        QByteArray buffer = cipherWithDescriptor(ks, 24, n, true);
        std::vector<int> events;
        EXPECT_EQ(decryptFramedBuffer(buffer, kFTable, ks, [&](std::int32_t p) { events.push_back(p); }),
                  DecryptOutcome::BadPadding);
        EXPECT_EQ(buffer.size(), 24); // decrypted, untrimmed
        EXPECT_NE(events.back(), -100);
    }
}

TEST(Framing, BuffersThatCannotBeFramedStayAsTheyAre)
{
    const KeySchedule ks = makeKeySchedule("key");
    QByteArray twenty(20, 'c');
    std::vector<int> events;
    EXPECT_EQ(decryptFramedBuffer(twenty, kFTable, ks, [&](std::int32_t p) { events.push_back(p); }),
              DecryptOutcome::NotWholeBlocks);
    // A length that is not a multiple of 8 is refused before any decryption and before any
    // progress event.
    EXPECT_EQ(twenty, QByteArray(20, 'c'));
    EXPECT_TRUE(events.empty());

    // One block: decrypted, but no room for a header.
    QByteArray eight = hex("0102030405060708");
    QByteArray expected = eight;
    // The expected bytes come from a single block decryption, so the first CBC block is decrypted
    // with no earlier cipher block mixed in.
    decryptBlock(kFTable, ks, bytes(expected));
    EXPECT_EQ(decryptFramedBuffer(eight, kFTable, ks), DecryptOutcome::TooShort);
    EXPECT_EQ(eight, expected);
}

TEST(Progress, RisesToTheClosingEventOnSuccessOnly)
{
    const KeySchedule ks = makeKeySchedule("key");
    test::FixedRandom random;
    std::vector<int> events;
    auto record = [&](std::int32_t p) { events.push_back(p); };

    QByteArray buffer("abcd"); // L = 16: blocks at 0 and 8
    encryptFramedBuffer(buffer, kFTable, ks, random, record);
    // Encryption reports offset × 100 / L for each block, 0 and 50 here, and closes with 100;
    // decryption reports the same values negated.
    EXPECT_EQ(events, (std::vector<int>{0, 50, 100}));
    events.clear();
    decryptFramedBuffer(buffer, kFTable, ks, record);
    EXPECT_EQ(events, (std::vector<int>{0, -50, -100}));

    events.clear();
    QByteArray longer(5000, 'x');
    encryptFramedBuffer(longer, kFTable, ks, random, record);
    // 5000 bytes frame to 5016, which is 627 blocks, yet at most 101 events are allowed, each
    // higher than the last, so equal percentages are not repeated.
    ASSERT_GE(events.size(), 40u);
    EXPECT_LE(events.size(), 101u);
    EXPECT_EQ(events.front(), 0);
    EXPECT_EQ(events.back(), 100);
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_GT(events[i], events[i - 1]);
    }
}

// Offset * 100 no longer fits 32 bits above about 21 MB.
TEST(Progress, StaysInRangeOnBuffersAbove21MB)
{
    const KeySchedule ks = makeKeySchedule("key");
    // 22 MiB is 23068672 bytes, past 21474836, where offset × 100 exceeds 2^31 − 1.
    const std::size_t size = 22u << 20; // past 2^31 / 100 bytes
    std::vector<std::uint8_t> data(size, 0x5a);
    std::vector<int> events;
    cbcEncrypt(data.data(), size, kFTable, ks, [&](std::int32_t p) { events.push_back(p); });
    ASSERT_FALSE(events.empty());
    for (std::size_t i = 0; i < events.size(); ++i) {
        ASSERT_GE(events[i], 0);
        // cbcEncrypt on its own stays below 100; the closing 100 comes from the framed calls.
        ASSERT_LE(events[i], 99);
        if (i > 0) {
            ASSERT_GT(events[i], events[i - 1]);
        }
    }
    EXPECT_GE(events.back(), 98);
}

} // namespace
} // namespace qvl::crypto
