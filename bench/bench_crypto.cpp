// The note cipher on about 1 MB, each figure timed in turns with a plain reference implementation
// of the same cipher structure (same table, schedule, framing and CBC); the text figures' floor
// also does the text path in plain calls (code page, check characters, Base64 in the radix-64
// alphabet with its line breaks). One line a pair at the end: figure, floor, ratio.
#include "benchsupport.h"

#include "crypto/blockcipher.h"
#include "crypto/clsCrypt.h"
#include "crypto/cryptports.h"
#include "crypto/radix64.h"
#include "crypto/randomsource.h"
#include "platform/sys/codepage.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace qvl::crypto;

constexpr int kSize = 1 << 20;

// Textbook form: one round at a time, the rule chosen per round, G from its definition.
namespace reference {

// Keyed 16-bit permutation of one round: the word's two bytes start a chain, and each of four
// steps XORs the table entry for the previous byte and key byte into the byte two places back.
// Round k reads schedule bytes 4k to 4k+3, so the 128-byte schedule covers exactly 32 rounds.
std::uint16_t G(const std::uint8_t* key, int k, std::uint16_t w)
{
    std::uint8_t g[6];
    g[0] = w >> 8;
    g[1] = w & 0xFF;
    for (int i = 0; i < 4; ++i)
        g[i + 2] = kFTable[g[i + 1] ^ key[4 * k + i]] ^ g[i];
    return static_cast<std::uint16_t>(g[4] << 8 | g[5]);
}

// Runs G's chain backwards from its last two bytes: g[i] = F[g[i+1] ^ key] ^ g[i+2] undoes g[i+2]
// = F[g[i+1] ^ key] ^ g[i]. So Ginv(k, G(k, w)) == w for every w and round.
std::uint16_t Ginv(const std::uint8_t* key, int k, std::uint16_t w)
{
    std::uint8_t g[6];
    g[4] = w >> 8;
    g[5] = w & 0xFF;
    for (int i = 3; i >= 0; --i)
        g[i] = kFTable[g[i + 1] ^ key[4 * k + i]] ^ g[i + 2];
    return static_cast<std::uint16_t>(g[0] << 8 | g[1]);
}

// The block is four big-endian 16-bit words, transformed in place over 32 rounds. The round number
// r is XORed in as a counter, so two rounds under the same rule still differ.
void encrypt(const std::uint8_t* key, std::uint8_t* b)
{
    std::uint16_t w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = static_cast<std::uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
    for (int r = 1; r <= 32; ++r) {
        // Rule A takes rounds 1-8 and 17-24; rule B takes 9-16 and 25-32. decrypt must pick the
        // same rule for the same r.
        const bool ruleA = r <= 8 || (r >= 17 && r <= 24);
        const std::uint16_t g = G(key, r - 1, w[0]);
        std::uint16_t n[4];
        if (ruleA) {
            // The new first word mixes G's output with the old last word. Rule B instead folds the
            // old first word into the third position.
            n[0] = static_cast<std::uint16_t>(g ^ w[3] ^ r);
            n[1] = g;
            n[2] = w[1];
            n[3] = w[2];
        } else {
            n[0] = w[3];
            n[1] = g;
            n[2] = static_cast<std::uint16_t>(w[0] ^ w[1] ^ r);
            n[3] = w[2];
        }
        std::memcpy(w, n, sizeof w);
    }
    for (int i = 0; i < 4; ++i) {
        b[2 * i] = w[i] >> 8;
        b[2 * i + 1] = w[i] & 0xFF;
    }
}

// Undoes encrypt round by round from r = 32 down to 1. Word 1 always holds G's output, so Ginv on
// it recovers the old first word under either rule.
void decrypt(const std::uint8_t* key, std::uint8_t* b)
{
    std::uint16_t w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = static_cast<std::uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
    for (int r = 32; r >= 1; --r) {
        const bool ruleA = r <= 8 || (r >= 17 && r <= 24);
        const std::uint16_t o1 = Ginv(key, r - 1, w[1]);
        std::uint16_t o[4];
        if (ruleA) {
            o[0] = o1;
            o[1] = w[2];
            o[2] = w[3];
            // (g ^ w3 ^ r) ^ g ^ r leaves the old w3.
            o[3] = static_cast<std::uint16_t>(w[0] ^ w[1] ^ r);
        } else {
            o[0] = o1;
            // The old w1 comes back as w0_old ^ (w0_old ^ w1_old ^ r) ^ r, with w0_old taken from
            // Ginv.
            o[1] = static_cast<std::uint16_t>(o1 ^ w[2] ^ r);
            o[2] = w[3];
            o[3] = w[0];
        }
        std::memcpy(w, o, sizeof w);
    }
    for (int i = 0; i < 4; ++i) {
        b[2 * i] = w[i] >> 8;
        b[2 * i + 1] = w[i] & 0xFF;
    }
}

// Repeats the key bytes cyclically to 128 bytes. With a 5-byte key, byte 7 is k[2]. The key must
// be non-empty, since its size is the modulus.
std::vector<std::uint8_t> schedule(const QByteArray& k)
{
    std::vector<std::uint8_t> s(128);
    for (int i = 0; i < 128; ++i)
        s[i] = static_cast<std::uint8_t>(k[i % k.size()]);
    return s;
}

// Writes x little-endian: byte at is the lowest 8 bits. The header fields are little-endian even
// though the block words are big-endian.
void put32(std::vector<std::uint8_t>& v, int at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// Frame: r1, r2 and the plaintext length n as three little-endian 32-bit fields, then the
// plaintext. Zero padding fills it to a whole number of 8-byte blocks.
std::vector<std::uint8_t> encryptBuffer(const QByteArray& key, const QByteArray& plain, std::uint32_t r1,
                                        std::uint32_t r2)
{
    const auto ks = schedule(key);
    const std::size_t n = plain.size();
    // The size rounds 12 + n up to a multiple of 8. For example, n = 20 gives (39 / 8) * 8 = 32,
    // so 12 header bytes, 20 text bytes and no padding.
    std::vector<std::uint8_t> buf((12 + n + 7) / 8 * 8, 0);
    put32(buf, 0, r1);
    put32(buf, 4, r2);
    put32(buf, 8, static_cast<std::uint32_t>(n));
    std::memcpy(buf.data() + 12, plain.constData(), n);
    // CBC with an all-zero IV. Each block is XORed with the previous cipher block before
    // encryption.
    std::uint8_t chain[8] = {};
    for (std::size_t o = 0; o < buf.size(); o += 8) {
        for (int i = 0; i < 8; ++i)
            buf[o + i] ^= chain[i];
        encrypt(ks.data(), buf.data() + o);
        std::memcpy(chain, buf.data() + o, 8);
    }
    return buf;
}

// Inverse of encryptBuffer. It takes the buffer by value and decrypts the copy in place. It
// returns only the n plaintext bytes named in the header, dropping the random words and the
// padding.
std::vector<std::uint8_t> decryptBuffer(const QByteArray& key, std::vector<std::uint8_t> buf)
{
    const auto ks = schedule(key);
    std::uint8_t chain[8] = {};
    for (std::size_t o = 0; o < buf.size(); o += 8) {
        // The cipher block is saved before decrypting it in place, because the next block's XOR
        // needs it and the buffer no longer holds it afterwards.
        std::uint8_t kept[8];
        std::memcpy(kept, buf.data() + o, 8);
        decrypt(ks.data(), buf.data() + o);
        for (int i = 0; i < 8; ++i)
            buf[o + i] ^= chain[i];
        std::memcpy(chain, kept, 8);
    }
    // Reads n little-endian from bytes 8 to 11, matching put32.
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(buf[8 + i]) << (8 * i);
    return std::vector<std::uint8_t>(buf.begin() + 12, buf.begin() + 12 + n);
}

} // namespace reference

// A constant source: every draw is 0x1234567. That is why referenceAgrees gives the reference this
// value for both header words.
class Fixed final : public IRandomSource
{
public:
    std::uint32_t next32() override { return 0x1234567; }
};

// Drops failure messages, so the string paths never show anything while timed.
class Silent final : public ICryptMessages
{
public:
    void showFailure(const QString&, const QString&) override {}
};

// Mixed Cyrillic and Latin note text, as users store it.
const QString& sampleText()
{
    static const QString text = [] {
        const QString words[] = {QStringLiteral("заметка"), QStringLiteral("password"), QStringLiteral("Ключ"),
                                 QStringLiteral("note"),    QStringLiteral("12345"),    QStringLiteral("текст\r\n")};
        QString t;
        // Word choice follows a linear congruential sequence starting from i = 0. The text is the
        // same on every run, and so is its cipher text.
        for (unsigned i = 0; t.size() < kSize; i = i * 1103515245u + 12345u)
            t += words[(i >> 16) % 6] + QLatin1Char(' ');
        // The loop can overshoot by up to one word. Truncating makes the text exactly kSize
        // characters.
        t.truncate(kSize);
        return t;
    }();
    return text;
}

const QByteArray& sampleBytes()
{
    static const QByteArray bytes = qvl::sys::toCp1251(sampleText());
    return bytes;
}

const QByteArray kKeyBytes = qvl::sys::toCp1251(QStringLiteral("Вход3"));

// Checked before every benchmark. The program's framed encryption must equal the reference byte
// for byte, and the reference must decrypt its own output back to the sample bytes. Otherwise the
// two sides would not be timed on the same work.
bool referenceAgrees()
{
    Fixed random;
    QByteArray ours = sampleBytes();
    encryptFramedBuffer(ours, kFTable, makeKeySchedule(kKeyBytes), random);
    const auto ref = reference::encryptBuffer(kKeyBytes, sampleBytes(), 0x1234567, 0x1234567);
    if (ours.size() != static_cast<qsizetype>(ref.size()) || std::memcmp(ours.constData(), ref.data(), ref.size()) != 0)
        return false;
    const auto back = reference::decryptBuffer(kKeyBytes, ref);
    return back.size() == static_cast<std::size_t>(sampleBytes().size()) &&
           std::memcmp(back.data(), sampleBytes().constData(), back.size()) == 0;
}

// The reference's whole text path: the text between the key's first and last character in code
// page 1251, the framed CBC buffer, then Base64 moved into the radix-64 alphabet, with CR LF after
// every full line when there is more than one.
QString referenceEncryptString(const QString& text, const QString& key)
{
    // The key's first and last characters wrap the text as check characters, so the key must not
    // be empty.
    const QByteArray plain = qvl::sys::toCp1251(key.front() + text + key.back());
    const auto cipher = reference::encryptBuffer(qvl::sys::toCp1251(key), plain, 1, 2);
    QByteArray base64 =
        QByteArray::fromRawData(reinterpret_cast<const char*>(cipher.data()), qsizetype(cipher.size())).toBase64();
    static const QByteArray standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Identity for every byte except the 64 standard Base64 characters. Padding '=' therefore
    // passes through unchanged.
    static const auto toRadix = [] {
        std::array<char, 256> map{};
        for (int i = 0; i < 256; ++i)
            map[std::size_t(i)] = char(i);
        for (int v = 0; v < 64; ++v)
            map[std::uint8_t(standard[v])] = qvl::crypto::kRadix64Alphabet.encode[std::size_t(v)];
        return map;
    }();
    for (char& c : base64)
        c = toRadix[std::uint8_t(c)];
    const qsizetype line = qvl::crypto::kRadix64LineLength;
    // Breaks only when there is more than one line. With 2L + 5 characters for line length L, two
    // lines each get CR LF and the last 5 characters get none. Exactly L characters gives a single
    // line with no CR LF.
    const bool broken = base64.size() > line;
    QString out;
    for (qsizetype at = 0; at < base64.size(); at += line) {
        const QByteArrayView piece = QByteArrayView(base64).sliced(at, std::min(line, base64.size() - at));
        out += QLatin1StringView(piece);
        if (broken && piece.size() == line)
            out += QStringLiteral("\r\n");
    }
    return out;
}

// Its way back: the line breaks and padding dropped, Base64 decoded from the radix-64 alphabet,
// the buffer decrypted, the check characters compared and taken off.
QString referenceDecryptString(const QString& text, const QString& key)
{
    static const QByteArray standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Characters outside the radix-64 alphabet map to zero bytes, since the array starts
    // zero-filled.
    static const auto fromRadix = [] {
        std::array<char, 256> map{};
        for (int v = 0; v < 64; ++v)
            map[std::uint8_t(qvl::crypto::kRadix64Alphabet.encode[std::size_t(v)])] = standard[v];
        return map;
    }();
    QByteArray base64;
    base64.reserve(text.size());
    for (const QChar c : text) {
        if (c != u'\r' && c != u'\n' && c != u'=')
            base64 += fromRadix[std::uint8_t(c.unicode())];
    }
    const QByteArray bytes = QByteArray::fromBase64(base64);
    const auto plain =
        reference::decryptBuffer(qvl::sys::toCp1251(key), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const QString framed =
        qvl::sys::fromCp1251(QByteArray(reinterpret_cast<const char*>(plain.data()), qsizetype(plain.size())));
    // A wrong key shows up as mismatched check characters, and then the result is an empty string.
    if (framed.size() < 2 || framed.front() != key.front() || framed.back() != key.back())
        return {};
    return framed.mid(1, framed.size() - 2);
}

const QString kKey = QStringLiteral("Вход3");

// Ours and the reference in turns; "ratio" is ours over the reference (below 1 is faster).
void compare(benchmark::State& state, const std::string& name, qvl::bench::Side ours, qvl::bench::Side reference)
{
    // On disagreement the benchmark is reported as skipped and nothing is timed.
    if (!referenceAgrees()) {
        state.SkipWithError("reference implementation disagrees");
        return;
    }
    ours.name = name;
    reference.name = name + "/reference";
    qvl::bench::timedInTurns(state, ours, reference);
    // Counts the kSize input characters or bytes per iteration, not the framed or encoded output
    // size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

void BM_EncryptBuffer(benchmark::State& state)
{
    Fixed random;
    const KeySchedule ks = makeKeySchedule(kKeyBytes);
    QByteArray buf;
    compare(
        state, "EncryptBuffer",
        {{},
         [&] {
             // encryptFramedBuffer works in place and grows the buffer, so each run starts again
             // from the plain sample. kSize + 32 covers the 12 header bytes and at most 7 padding
             // bytes, so the growth needs no new allocation.
             buf = sampleBytes();
             buf.reserve(kSize + 32);
         },
         [&] {
             encryptFramedBuffer(buf, kFTable, ks, random);
             benchmark::DoNotOptimize(buf.data());
             return qint64(buf.size());
         }},
        {{}, [] {},
         [] {
             auto out = reference::encryptBuffer(kKeyBytes, sampleBytes(), 1, 2);
             benchmark::DoNotOptimize(out.data());
             return qint64(out.size());
         }});
}

void BM_DecryptBuffer(benchmark::State& state)
{
    Fixed random;
    const KeySchedule ks = makeKeySchedule(kKeyBytes);
    QByteArray cipher = sampleBytes();
    encryptFramedBuffer(cipher, kFTable, ks, random);
    // The reference side decrypts a copy of the program's cipher text. This works because
    // referenceAgrees shows that both produce the same bytes.
    const std::vector<std::uint8_t> refCipher(cipher.begin(), cipher.end());
    QByteArray buf;
    std::vector<std::uint8_t> refBuf;
    compare(
        state, "DecryptBuffer",
        {{},
         [&] {
             buf = cipher;
             // QByteArray is implicitly shared. detach makes the deep copy here, not inside the
             // in-place decryption.
             buf.detach();
         },
         [&] {
             decryptFramedBuffer(buf, kFTable, ks);
             benchmark::DoNotOptimize(buf.data());
             return qint64(buf.size());
         }},
        {{}, [&] { refBuf = refCipher; },
         [&] {
             // Moving hands refBuf to the by-value parameter without a second copy. The setup step
             // refills it before the next run.
             auto out = reference::decryptBuffer(kKeyBytes, std::move(refBuf));
             benchmark::DoNotOptimize(out.data());
             return qint64(out.size());
         }});
}

// The whole text path, against the reference's whole text path. The program must read the
// reference's cipher text and the reference the program's, or the two do not do the same work.
void BM_EncryptString(benchmark::State& state)
{
    Silent messages;
    clsCrypt crypt(messages);
    crypt.SetActive(true);
    // Each side must read the other's cipher text. The reference writes header words 1 and 2 where
    // the program draws its own, so only round trips can be compared, not the texts themselves.
    const QString reference = referenceEncryptString(sampleText(), kKey);
    if (crypt.DecryptString(reference, kKey, true) != sampleText() ||
        referenceDecryptString(crypt.EncryptString(sampleText(), kKey, true), kKey) != sampleText()) {
        state.SkipWithError("the reference's text path gives another cipher text form");
        return;
    }
    compare(state, "EncryptString",
            {{}, [] {},
             [&] {
                 const QString out = crypt.EncryptString(sampleText(), kKey, true);
                 benchmark::DoNotOptimize(out.data());
                 return qint64(out.size());
             }},
            {{}, [] {},
             [] {
                 const QString out = referenceEncryptString(sampleText(), kKey);
                 benchmark::DoNotOptimize(out.data());
                 return qint64(out.size());
             }});
}

void BM_DecryptString(benchmark::State& state)
{
    Silent messages;
    clsCrypt crypt(messages);
    crypt.SetActive(true);
    const QString cipher = crypt.EncryptString(sampleText(), kKey, true);
    if (referenceDecryptString(cipher, kKey) != sampleText()) {
        state.SkipWithError("the reference cannot read the program's cipher text");
        return;
    }
    compare(state, "DecryptString",
            {{}, [] {},
             [&] {
                 const QString out = crypt.DecryptString(cipher, kKey, true);
                 // Aborts if the decryption was not reported as done with the correct key, rather
                 // than timing a failing path.
                 if (!crypt.LastDecryptWithCorrectKey())
                     std::abort();
                 benchmark::DoNotOptimize(out.data());
                 return qint64(out.size());
             }},
            {{}, [] {},
             [&] {
                 const QString out = referenceDecryptString(cipher, kKey);
                 benchmark::DoNotOptimize(out.data());
                 return qint64(out.size());
             }});
}

BENCHMARK(BM_EncryptBuffer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBuffer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptString)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptString)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qvl::bench::runBenchmarks(argc, argv))
        return 1;
    // Each triple is the program's benchmark, its reference and the label for the ratio line. A
    // failed benchmark run exits with 1 before anything is printed.
    return qvl::bench::printRatios({{"EncryptBuffer", "EncryptBuffer/reference", "reference"},
                                    {"DecryptBuffer", "DecryptBuffer/reference", "reference"},
                                    {"EncryptString", "EncryptString/reference", "reference"},
                                    {"DecryptString", "DecryptString/reference", "reference"}});
}
