// The note cipher on about 1 MB, each figure next to a plain reference implementation of the same
// cipher structure (same table, schedule, framing and CBC) timed in the same run; the counter
// "x_reference" is our time divided by the reference's (below 1 is faster).
#include "crypto/blockcipher.h"
#include "crypto/clsCrypt.h"
#include "crypto/cryptports.h"
#include "crypto/randomsource.h"
#include "platform/sys/codepage.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace qvl::crypto;

constexpr int kSize = 1 << 20;

// Textbook form: one round at a time, the rule chosen per round, G from its definition.
namespace reference {

std::uint16_t G(const std::uint8_t* key, int k, std::uint16_t w)
{
    std::uint8_t g[6];
    g[0] = w >> 8;
    g[1] = w & 0xFF;
    for (int i = 0; i < 4; ++i)
        g[i + 2] = kFTable[g[i + 1] ^ key[4 * k + i]] ^ g[i];
    return static_cast<std::uint16_t>(g[4] << 8 | g[5]);
}

std::uint16_t Ginv(const std::uint8_t* key, int k, std::uint16_t w)
{
    std::uint8_t g[6];
    g[4] = w >> 8;
    g[5] = w & 0xFF;
    for (int i = 3; i >= 0; --i)
        g[i] = kFTable[g[i + 1] ^ key[4 * k + i]] ^ g[i + 2];
    return static_cast<std::uint16_t>(g[0] << 8 | g[1]);
}

void encrypt(const std::uint8_t* key, std::uint8_t* b)
{
    std::uint16_t w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = static_cast<std::uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
    for (int r = 1; r <= 32; ++r) {
        const bool ruleA = r <= 8 || (r >= 17 && r <= 24);
        const std::uint16_t g = G(key, r - 1, w[0]);
        std::uint16_t n[4];
        if (ruleA) {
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
            o[3] = static_cast<std::uint16_t>(w[0] ^ w[1] ^ r);
        } else {
            o[0] = o1;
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

std::vector<std::uint8_t> schedule(const QByteArray& k)
{
    std::vector<std::uint8_t> s(128);
    for (int i = 0; i < 128; ++i)
        s[i] = static_cast<std::uint8_t>(k[i % k.size()]);
    return s;
}

void put32(std::vector<std::uint8_t>& v, int at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

std::vector<std::uint8_t> encryptBuffer(const QByteArray& key, const QByteArray& plain, std::uint32_t r1,
                                        std::uint32_t r2)
{
    const auto ks = schedule(key);
    const std::size_t n = plain.size();
    std::vector<std::uint8_t> buf((12 + n + 7) / 8 * 8, 0);
    put32(buf, 0, r1);
    put32(buf, 4, r2);
    put32(buf, 8, static_cast<std::uint32_t>(n));
    std::memcpy(buf.data() + 12, plain.constData(), n);
    std::uint8_t chain[8] = {};
    for (std::size_t o = 0; o < buf.size(); o += 8) {
        for (int i = 0; i < 8; ++i)
            buf[o + i] ^= chain[i];
        encrypt(ks.data(), buf.data() + o);
        std::memcpy(chain, buf.data() + o, 8);
    }
    return buf;
}

std::vector<std::uint8_t> decryptBuffer(const QByteArray& key, std::vector<std::uint8_t> buf)
{
    const auto ks = schedule(key);
    std::uint8_t chain[8] = {};
    for (std::size_t o = 0; o < buf.size(); o += 8) {
        std::uint8_t kept[8];
        std::memcpy(kept, buf.data() + o, 8);
        decrypt(ks.data(), buf.data() + o);
        for (int i = 0; i < 8; ++i)
            buf[o + i] ^= chain[i];
        std::memcpy(chain, kept, 8);
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(buf[8 + i]) << (8 * i);
    return std::vector<std::uint8_t>(buf.begin() + 12, buf.begin() + 12 + n);
}

} // namespace reference

class Fixed final : public IRandomSource
{
public:
    std::uint32_t next32() override { return 0x1234567; }
};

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
        for (unsigned i = 0; t.size() < kSize; i = i * 1103515245u + 12345u)
            t += words[(i >> 16) % 6] + QLatin1Char(' ');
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

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The reference's time to encrypt the sample: the floor of both encryption figures.
double referenceEncrypt()
{
    const auto t0 = Clock::now();
    auto out = reference::encryptBuffer(kKeyBytes, sampleBytes(), 1, 2);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(out.data());
    return seconds(t0, t1);
}

// The reference's time to decrypt its own cipher text: the floor of both decryption figures.
double referenceDecrypt(const std::vector<std::uint8_t>& cipher)
{
    std::vector<std::uint8_t> copy = cipher;
    const auto t0 = Clock::now();
    auto out = reference::decryptBuffer(kKeyBytes, std::move(copy));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(out.data());
    return seconds(t0, t1);
}

// Runs ours and the reference alternately; our time is the figure, the ratio its counter.
template <typename Ours, typename Reference> void compare(benchmark::State& state, Ours&& ours, Reference&& ref)
{
    if (!referenceAgrees()) {
        state.SkipWithError("reference implementation disagrees");
        return;
    }
    double oursTotal = 0;
    double refTotal = 0;
    for (auto _ : state) {
        oursTotal += ours(state);
        refTotal += ref();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
    state.counters["x_reference"] = oursTotal / refTotal;
}

void BM_EncryptBuffer(benchmark::State& state)
{
    Fixed random;
    const KeySchedule ks = makeKeySchedule(kKeyBytes);
    compare(
        state,
        [&](benchmark::State& s) {
            QByteArray buf = sampleBytes();
            buf.reserve(kSize + 32);
            const auto t0 = Clock::now();
            encryptFramedBuffer(buf, kFTable, ks, random);
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(buf.data());
            s.SetIterationTime(seconds(t0, t1));
            return seconds(t0, t1);
        },
        referenceEncrypt);
}

void BM_DecryptBuffer(benchmark::State& state)
{
    Fixed random;
    const KeySchedule ks = makeKeySchedule(kKeyBytes);
    QByteArray cipher = sampleBytes();
    encryptFramedBuffer(cipher, kFTable, ks, random);
    const std::vector<std::uint8_t> refCipher(cipher.begin(), cipher.end());
    compare(
        state,
        [&](benchmark::State& s) {
            QByteArray buf = cipher;
            buf.detach();
            const auto t0 = Clock::now();
            decryptFramedBuffer(buf, kFTable, ks);
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(buf.data());
            s.SetIterationTime(seconds(t0, t1));
            return seconds(t0, t1);
        },
        [&] { return referenceDecrypt(refCipher); });
}

// The whole text path: code page, key check characters, framing, CBC and the radix-64 form,
// against the reference's bare buffer encryption.
void BM_EncryptString(benchmark::State& state)
{
    Silent messages;
    clsCrypt crypt(messages);
    crypt.setActivate(true);
    compare(
        state,
        [&](benchmark::State& s) {
            const auto t0 = Clock::now();
            QString out = crypt.EncryptString(sampleText(), QStringLiteral("Вход3"), true);
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(out.data());
            s.SetIterationTime(seconds(t0, t1));
            return seconds(t0, t1);
        },
        referenceEncrypt);
}

void BM_DecryptString(benchmark::State& state)
{
    Silent messages;
    clsCrypt crypt(messages);
    crypt.setActivate(true);
    const QString cipher = crypt.EncryptString(sampleText(), QStringLiteral("Вход3"), true);
    const auto refCipher = reference::encryptBuffer(kKeyBytes, sampleBytes(), 1, 2);
    compare(
        state,
        [&](benchmark::State& s) {
            const auto t0 = Clock::now();
            QString out = crypt.DecryptString(cipher, QStringLiteral("Вход3"), true);
            const auto t1 = Clock::now();
            if (!crypt.LastDecript_With_CorrectKey())
                s.SkipWithError("decryption refused");
            benchmark::DoNotOptimize(out.data());
            s.SetIterationTime(seconds(t0, t1));
            return seconds(t0, t1);
        },
        [&] { return referenceDecrypt(refCipher); });
}

BENCHMARK(BM_EncryptBuffer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptBuffer)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptString)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptString)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
