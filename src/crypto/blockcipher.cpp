/*
 * Implements the 8-byte block function and the framed CBC format declared in the header.
 * encryptBlock loads a block as four 16-bit words and runs 32 counted rounds through rulesA and
 * rulesB, and each round calls gForward with its own four schedule bytes. decryptBlock runs undoB
 * and undoA in the reverse order and counts down, using gInverse. cbcEncrypt and cbcDecrypt chain
 * these calls over a buffer and give ProgressTracker one block offset at a time.
 * encryptFramedBuffer and decryptFramedBuffer wrap CBC with the 12-byte header and zero padding,
 * and their checks choose the DecryptOutcome.
 */
#include "crypto/blockcipher.h"

#include "crypto/randomsource.h"

#include <cstring>
#include <limits>

namespace qvl::crypto {

// The AES S-box of FIPS-197: a published permutation of 0..255, so the constant can be checked
// against its source. It is not Skipjack's table.
const SubstitutionTable kFTable = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, // 00
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, // 10
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15, // 20
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, // 30
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84, // 40
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf, // 50
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, // 60
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, // 70
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, // 80
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, // 90
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79, // A0
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08, // B0
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, // C0
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, // D0
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, // E0
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16, // F0
};

namespace {

// G of one round: cv points at the round's four schedule bytes.
inline std::uint16_t gForward(const std::uint8_t* F, const std::uint8_t* cv, std::uint16_t w)
{
    // Four steps work on the two bytes. Each step XORs a schedule byte into one half, looks the
    // result up in F and XORs that into the other half. gInverse can therefore walk (g5, g6) back
    // using F forwards only, so F itself never needs inverting.
    const std::uint8_t g1 = static_cast<std::uint8_t>(w >> 8);
    const std::uint8_t g2 = static_cast<std::uint8_t>(w);
    const std::uint8_t g3 = F[g2 ^ cv[0]] ^ g1;
    const std::uint8_t g4 = F[g3 ^ cv[1]] ^ g2;
    const std::uint8_t g5 = F[g4 ^ cv[2]] ^ g3;
    const std::uint8_t g6 = F[g5 ^ cv[3]] ^ g4;
    return static_cast<std::uint16_t>(g5 << 8 | g6);
}

// Runs the steps of gForward backwards, taking schedule bytes cv[3] down to cv[0]. From (g5, g6)
// it rebuilds g4, g3, g2 and g1, and returns g1 g2, which is the word gForward was given.
inline std::uint16_t gInverse(const std::uint8_t* F, const std::uint8_t* cv, std::uint16_t w)
{
    const std::uint8_t g5 = static_cast<std::uint8_t>(w >> 8);
    const std::uint8_t g6 = static_cast<std::uint8_t>(w);
    const std::uint8_t g4 = F[g5 ^ cv[3]] ^ g6;
    const std::uint8_t g3 = F[g4 ^ cv[2]] ^ g5;
    const std::uint8_t g2 = F[g3 ^ cv[1]] ^ g4;
    const std::uint8_t g1 = F[g2 ^ cv[0]] ^ g3;
    return static_cast<std::uint16_t>(g1 << 8 | g2);
}

struct Words
{
    std::uint16_t w1, w2, w3, w4;
};

// Big-endian: bytes 0x12 0x34 give w1 = 0x1234. store writes the words back in the same byte
// order, so load followed by store changes nothing.
inline Words load(const std::uint8_t* b)
{
    return {static_cast<std::uint16_t>(b[0] << 8 | b[1]), static_cast<std::uint16_t>(b[2] << 8 | b[3]),
            static_cast<std::uint16_t>(b[4] << 8 | b[5]), static_cast<std::uint16_t>(b[6] << 8 | b[7])};
}

inline void store(const Words& w, std::uint8_t* b)
{
    b[0] = static_cast<std::uint8_t>(w.w1 >> 8);
    b[1] = static_cast<std::uint8_t>(w.w1);
    b[2] = static_cast<std::uint8_t>(w.w2 >> 8);
    b[3] = static_cast<std::uint8_t>(w.w2);
    b[4] = static_cast<std::uint8_t>(w.w3 >> 8);
    b[5] = static_cast<std::uint8_t>(w.w3);
    b[6] = static_cast<std::uint8_t>(w.w4 >> 8);
    b[7] = static_cast<std::uint8_t>(w.w4);
}

// Eight rounds of one rule starting at counter r; every right-hand side uses the words from
// before the round.
inline void rulesA(const std::uint8_t* F, const std::uint8_t* ks, Words& w, unsigned r)
{
    for (unsigned i = 0; i < 8; ++i, ++r) {
        // Round r reads schedule bytes 4*(r-1) to 4*(r-1)+3. Round 1 uses bytes 0..3 and round 32
        // uses 124..127, so the 32 rounds together read each of the 128 bytes once.
        const std::uint16_t g = gForward(F, ks + 4 * (r - 1), w.w1);
        // The counter is XORed into the new w1. Rounds whose schedule bytes are equal, as a short
        // repeated key gives, still apply different transformations.
        const std::uint16_t n1 = static_cast<std::uint16_t>(g ^ w.w4 ^ r);
        w.w4 = w.w3;
        w.w3 = w.w2;
        w.w2 = g;
        w.w1 = n1;
    }
}

inline void rulesB(const std::uint8_t* F, const std::uint8_t* ks, Words& w, unsigned r)
{
    for (unsigned i = 0; i < 8; ++i, ++r) {
        const std::uint16_t g = gForward(F, ks + 4 * (r - 1), w.w1);
        // The new w3 mixes the old w1 and w2 with the counter. The old w1 also goes out through g
        // into w2, and the old w4 moves to w1.
        const std::uint16_t n3 = static_cast<std::uint16_t>(w.w1 ^ w.w2 ^ r);
        w.w1 = w.w4;
        w.w4 = w.w3;
        w.w3 = n3;
        w.w2 = g;
    }
}

// Undo eight rounds, counting down from r.
inline void undoA(const std::uint8_t* F, const std::uint8_t* ks, Words& w, unsigned r)
{
    for (unsigned i = 0; i < 8; ++i, --r) {
        // After rule A, the new w2 is G(old w1) and the new w1 is that value XOR old w4 XOR r.
        // gInverse of w2 therefore gives old w1, and w1 ^ w2 ^ r gives old w4. The counter must
        // equal the one used going forward.
        const std::uint16_t o1 = gInverse(F, ks + 4 * (r - 1), w.w2);
        const std::uint16_t o4 = static_cast<std::uint16_t>(w.w1 ^ w.w2 ^ r);
        w.w1 = o1;
        w.w2 = w.w3;
        w.w3 = w.w4;
        w.w4 = o4;
    }
}

inline void undoB(const std::uint8_t* F, const std::uint8_t* ks, Words& w, unsigned r)
{
    for (unsigned i = 0; i < 8; ++i, --r) {
        const std::uint16_t o1 = gInverse(F, ks + 4 * (r - 1), w.w2);
        // Rule B put old w1 ^ old w2 ^ r into w3. Once o1 = old w1 is recovered, old w2 = o1 ^ w3
        // ^ r.
        const std::uint16_t o2 = static_cast<std::uint16_t>(o1 ^ w.w3 ^ r);
        const std::uint16_t o4 = w.w1;
        w.w1 = o1;
        w.w2 = o2;
        w.w3 = w.w4;
        w.w4 = o4;
    }
}

inline void xor8(std::uint8_t* dst, const std::uint8_t* src)
{
    // Copying through 64-bit integers lets the block pointers have any alignment. XOR works byte
    // for byte, so host byte order does not affect the result.
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, dst, 8);
    std::memcpy(&b, src, 8);
    a ^= b;
    std::memcpy(dst, &a, 8);
}

// Raises progress about once per whole percent. All arithmetic in 64 bits: offset * 100 would
// overflow 32 bits above about 21 MB.
class ProgressTracker
{
public:
    ProgressTracker(const ProgressHandler& handler, std::uint64_t total, std::int32_t sign)
        : handler_(handler), total_(total), sign_(sign)
    {
    }

    void blockDone(std::uint64_t offset)
    {
        // threshold_ starts at 0, so the first block always reports. Offsets are block starts, so
        // every report stays below 100. With total 16 the offsets are 0 and 8, and they report 0
        // and 50.
        if (!handler_ || offset < threshold_)
            return;
        const std::uint64_t p = offset * 100 / total_;
        // threshold = L * (p + 1) / 100 + 1, rounded half to even
        const std::uint64_t x = total_ * (p + 1);
        // Example with total 1250 and p = 0: x = 1250, q = 13, rem = 50 and q is odd, so the
        // threshold becomes 14. The block at offset 8 stays silent and the one at 16 reports.
        // total_ is at least 8 whenever this runs, because the CBC loops need one whole block.
        std::uint64_t q = x / 100 + 1;
        const std::uint64_t rem = x % 100;
        if (rem > 50 || (rem == 50 && (q & 1) != 0))
            ++q;
        threshold_ = q;
        handler_(sign_ * static_cast<std::int32_t>(p));
    }

private:
    // Held by reference. The tracker lives only inside one CBC call, and the handler it refers to
    // belongs to that call's caller.
    const ProgressHandler& handler_;
    std::uint64_t total_;
    std::int32_t sign_;
    std::uint64_t threshold_ = 0;
};

// The header fields are little-endian, unlike the big-endian words inside a block.
inline void putLe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint32_t getLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

// Example: key bytes "abc" repeat as a b c a b c across all 128 bytes. The last byte is
// keyBytes[127 mod 3] = 'b'.
KeySchedule makeKeySchedule(const QByteArray& keyBytes)
{
    KeySchedule ks{};
    const auto m = static_cast<std::size_t>(keyBytes.size());
    if (m == 0)
        return ks;
    for (std::size_t i = 0; i < ks.size(); ++i)
        ks[i] = static_cast<std::uint8_t>(keyBytes[static_cast<qsizetype>(i % m)]);
    return ks;
}

void encryptBlock(const SubstitutionTable& f, const KeySchedule& ks, std::uint8_t* block)
{
    const std::uint8_t* F = f.data();
    const std::uint8_t* k = ks.data();
    Words w = load(block);
    // The rules alternate in groups of eight while the counter runs from 1 to 32 across them.
    // decryptBlock must undo them in exactly the reverse order with the same counters.
    rulesA(F, k, w, 1);
    rulesB(F, k, w, 9);
    rulesA(F, k, w, 17);
    rulesB(F, k, w, 25);
    store(w, block);
}

void decryptBlock(const SubstitutionTable& f, const KeySchedule& ks, std::uint8_t* block)
{
    const std::uint8_t* F = f.data();
    const std::uint8_t* k = ks.data();
    Words w = load(block);
    // The last group (rule B, counters 32 down to 25) is undone first, and the sequence ends with
    // rule A at 8 down to 1.
    undoB(F, k, w, 32);
    undoA(F, k, w, 24);
    undoB(F, k, w, 16);
    undoA(F, k, w, 8);
    store(w, block);
}

void cbcEncrypt(std::uint8_t* data, std::size_t size, const SubstitutionTable& f, const KeySchedule& ks,
                const ProgressHandler& progress)
{
    ProgressTracker tracker(progress, size, 1);
    const std::uint8_t zero[kBlockSize] = {};
    // chain points into data itself. After encryptBlock the block holds cipher text, which is the
    // value the next block is XORed with, so no copy is needed.
    const std::uint8_t* chain = zero;
    for (std::size_t o = 0; o + kBlockSize <= size; o += kBlockSize) {
        std::uint8_t* block = data + o;
        xor8(block, chain);
        encryptBlock(f, ks, block);
        chain = block;
        tracker.blockDone(o);
    }
}

void cbcDecrypt(std::uint8_t* data, std::size_t size, const SubstitutionTable& f, const KeySchedule& ks,
                const ProgressHandler& progress)
{
    ProgressTracker tracker(progress, size, -1);
    std::uint8_t chain[kBlockSize] = {};
    std::uint8_t kept[kBlockSize];
    for (std::size_t o = 0; o + kBlockSize <= size; o += kBlockSize) {
        std::uint8_t* block = data + o;
        // The cipher text is saved before the in-place decryption overwrites it, because it is the
        // chaining value for the next block.
        std::memcpy(kept, block, kBlockSize);
        decryptBlock(f, ks, block);
        xor8(block, chain);
        std::memcpy(chain, kept, kBlockSize);
        tracker.blockDone(o);
    }
}

bool encryptFramedBuffer(QByteArray& buffer, const SubstitutionTable& f, const KeySchedule& ks, IRandomSource& random,
                         const ProgressHandler& progress)
{
    const auto n = static_cast<std::uint64_t>(buffer.size());
    const std::uint64_t L = framedLength(n);
    // n is tested before L is trusted. With n at most 2^32 - 1, L cannot overflow 64 bits, and the
    // second test keeps the resize within qsizetype.
    if (n > kMaxPlaintext || L > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max()))
        return false;
    buffer.resize(static_cast<qsizetype>(L));
    auto* d = reinterpret_cast<std::uint8_t*>(buffer.data());
    // The source and destination overlap whenever n > 12, hence memmove: the plaintext moves 12
    // bytes right. Example: n = 5 gives L = 24, with the header at 0..11, the plaintext at 12..16
    // and zero bytes at 17..23.
    std::memmove(d + kHeaderSize, d, n);
    std::memset(d + kHeaderSize + n, 0, L - kHeaderSize - n);
    // Both random values sit in the first block. Starting from a zero chaining value, CBC carries
    // them into every later block, so the same plaintext and key give different cipher text unless
    // the values repeat.
    const std::uint32_t r1 = random.next32() & 0x7FFFFFFFu;
    const std::uint32_t r2 = random.next32() & 0x7FFFFFFFu;
    putLe32(d, r1);
    putLe32(d + 4, r2);
    // The test against kMaxPlaintext above keeps this 32-bit cast lossless.
    putLe32(d + 8, static_cast<std::uint32_t>(n));
    cbcEncrypt(d, L, f, ks, progress);
    if (progress)
        progress(100);
    return true;
}

DecryptOutcome decryptFramedBuffer(QByteArray& buffer, const SubstitutionTable& f, const KeySchedule& ks,
                                   const ProgressHandler& progress)
{
    const auto L = static_cast<std::uint64_t>(buffer.size());
    if (L % kBlockSize != 0)
        return DecryptOutcome::NotWholeBlocks;
    auto* d = reinterpret_cast<std::uint8_t*>(buffer.data());
    // Decryption runs before any check. That is why each later refusal leaves the buffer decrypted
    // but untrimmed.
    cbcDecrypt(d, L, f, ks, progress);
    // The shortest frame, the one for an empty plaintext, is 16 bytes. L is a multiple of 8 here,
    // so this test catches lengths 0 and 8.
    if (L < kHeaderSize + 4)
        return DecryptOutcome::TooShort;
    // Unsigned, and checked without overflow: a signed reading would let a wrong key produce a
    // negative move count.
    const std::uint64_t n = getLe32(d + 8);
    // Accepts exactly the n that framedLength maps to L, which means 0 to 7 padding bytes. For
    // example, L = 24 admits n from 5 to 12.
    if (n > L - kHeaderSize || L - n > kHeaderSize + kBlockSize - 1)
        return DecryptOutcome::BadDescriptor;
    // Encryption always pads with zeros. The format has no integrity check, so this is the one
    // more sign of damaged cipher text that can be had; it turns some damage into a refusal.
    for (std::uint64_t i = kHeaderSize + n; i < L; ++i) {
        if (d[i] != 0)
            return DecryptOutcome::BadPadding;
    }
    // The plaintext moves down over the header. The regions overlap when n > 12.
    std::memmove(d, d + kHeaderSize, n);
    std::memset(d + n, 0, L - n); // leave no header or stale plaintext beyond the new end
    buffer.resize(static_cast<qsizetype>(n));
    if (progress)
        progress(-100);
    return DecryptOutcome::Trimmed;
}

} // namespace qvl::crypto
