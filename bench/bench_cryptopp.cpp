// Our framed CBC buffers against Crypto++'s SKIPJACK in CBC mode on the same 1 MB. Both run in the
// same loop, one after the other, so drift in the machine's speed hits both alike. Each row is our
// time, with Crypto++'s beside it and "x_cryptopp" = ours / Crypto++'s (1 or below: at least as
// fast); the ratios are printed again at the end.
//
// Ours is timed with the program's own table, as users run it; the contents of a table cost no
// time. Before anything is timed, the same code run with Skipjack's table must give Crypto++'s
// bytes exactly, so both sides do the same work.
#include "../tests/crypto/skipjacktable.h"
#include "crypto/blockcipher.h"
#include "crypto/randomsource.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <cryptopp/modes.h>
#include <cryptopp/skipjack.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

using namespace qvl::crypto;

constexpr qsizetype kSize = 1 << 20;

const QByteArray kKey = QByteArray::fromHex("00998877665544332211");

class Fixed final : public IRandomSource
{
public:
    std::uint32_t next32() override { return 0x1234567; }
};

const QByteArray& plaintext()
{
    static const QByteArray data = [] {
        QByteArray d(kSize, 0);
        std::uint32_t x = 12345;
        for (auto& c : d) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 16);
        }
        return d;
    }();
    return data;
}

std::uint8_t* bytes(QByteArray& b)
{
    return reinterpret_cast<std::uint8_t*>(b.data());
}

CryptoPP::byte* cbytes(QByteArray& b)
{
    return reinterpret_cast<CryptoPP::byte*>(b.data());
}

// Crypto++ reads key and block bytes in the reverse order of our big-endian words.
QByteArray reversedBlocks(QByteArray b)
{
    for (qsizetype o = 0; o + 8 <= b.size(); o += 8)
        std::reverse(b.begin() + o, b.begin() + o + 8);
    return b;
}

QByteArray reversed(QByteArray b)
{
    std::reverse(b.begin(), b.end());
    return b;
}

const CryptoPP::byte kZeroIv[8] = {};

// What both sides work on: the plaintext framed by our code (header, length, padding), and each
// side's cipher text of it.
struct Inputs
{
    QByteArray framed;
    QByteArray ourCipher;
    QByteArray cryptoppCipher;
};

QByteArray framedUnder(const SubstitutionTable& f, const KeySchedule& ks, QByteArray& cipher)
{
    Fixed random;
    cipher = plaintext();
    encryptFramedBuffer(cipher, f, ks, random);
    QByteArray framed = cipher;
    cbcDecrypt(bytes(framed), static_cast<std::size_t>(framed.size()), f, ks);
    return framed;
}

QByteArray cryptoppCbcEncrypt(const QByteArray& key, QByteArray data)
{
    CryptoPP::CBC_Mode<CryptoPP::SKIPJACK>::Encryption cbc;
    cbc.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(key.constData()), static_cast<std::size_t>(key.size()),
                     kZeroIv, sizeof kZeroIv);
    cbc.ProcessData(cbytes(data), cbytes(data), static_cast<std::size_t>(data.size()));
    return data;
}

// Our encryption with Skipjack's table must equal Crypto++'s, byte order adjusted, and our
// decryption must give the plaintext back from it.
bool crossCheck()
{
    const KeySchedule ks = makeKeySchedule(kKey);
    QByteArray ours;
    const QByteArray framed = framedUnder(qvl::crypto::test::kSkipjackF, ks, ours);
    const QByteArray theirs = reversedBlocks(cryptoppCbcEncrypt(reversed(kKey), reversedBlocks(framed)));
    QByteArray back = theirs;
    return ours == theirs && decryptFramedBuffer(back, qvl::crypto::test::kSkipjackF, ks) == DecryptOutcome::Trimmed &&
           back == plaintext();
}

const Inputs& inputs()
{
    static const Inputs in = [] {
        Inputs i;
        i.framed = framedUnder(kFTable, makeKeySchedule(kKey), i.ourCipher);
        i.cryptoppCipher = cryptoppCbcEncrypt(kKey, i.framed);
        return i;
    }();
    return in;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

struct Totals
{
    const char* what;
    double ours = 0;
    double cryptopp = 0;
    std::int64_t iterations = 0;
};

// The reported run of each benchmark is its last one; the summary reads these after all ran.
Totals gEncrypt{"CBC encryption"};
Totals gDecrypt{"CBC decryption"};

// Our step and Crypto++'s in turns; each prepares outside the clock and returns the seconds it took.
template <typename Ours, typename Theirs>
void compare(benchmark::State& state, Totals& totals, Ours&& ours, Theirs&& theirs)
{
    totals = Totals{totals.what};
    bool oursFirst = true; // swapped every iteration, so that a busy machine weighs on both alike
    for (auto _ : state) {
        const double t0 = oursFirst ? 0 : theirs();
        const double o = ours();
        const double t = oursFirst ? theirs() : t0;
        oursFirst = !oursFirst;
        state.SetIterationTime(o);
        totals.ours += o;
        totals.cryptopp += t;
    }
    totals.iterations = static_cast<std::int64_t>(state.iterations());
    state.SetBytesProcessed(totals.iterations * kSize);
    state.counters["cryptopp_ms"] = benchmark::Counter(totals.cryptopp * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["x_cryptopp"] = totals.ours / totals.cryptopp;
}

void BM_CbcEncrypt(benchmark::State& state)
{
    const KeySchedule ks = makeKeySchedule(kKey);
    Fixed random;
    CryptoPP::CBC_Mode<CryptoPP::SKIPJACK>::Encryption cbc;
    cbc.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(kKey.constData()), static_cast<std::size_t>(kKey.size()),
                     kZeroIv, sizeof kZeroIv);
    const QByteArray& framed = inputs().framed;
    QByteArray buf;
    QByteArray work;
    compare(
        state, gEncrypt,
        [&] {
            buf = plaintext();
            buf.reserve(framed.size()); // framing grows the buffer in place, as a caller's would
            const auto t0 = Clock::now();
            encryptFramedBuffer(buf, kFTable, ks, random);
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(buf.data());
            return seconds(t0, t1);
        },
        [&] {
            work = framed;
            work.detach();
            cbc.Resynchronize(kZeroIv, sizeof kZeroIv);
            const auto t0 = Clock::now();
            cbc.ProcessData(cbytes(work), cbytes(work), static_cast<std::size_t>(work.size()));
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(work.data());
            return seconds(t0, t1);
        });
}

void BM_CbcDecrypt(benchmark::State& state)
{
    const KeySchedule ks = makeKeySchedule(kKey);
    CryptoPP::CBC_Mode<CryptoPP::SKIPJACK>::Decryption cbc;
    cbc.SetKeyWithIV(reinterpret_cast<const CryptoPP::byte*>(kKey.constData()), static_cast<std::size_t>(kKey.size()),
                     kZeroIv, sizeof kZeroIv);
    QByteArray buf;
    QByteArray work;
    compare(
        state, gDecrypt,
        [&] {
            buf = inputs().ourCipher;
            buf.detach();
            const auto t0 = Clock::now();
            const DecryptOutcome outcome = decryptFramedBuffer(buf, kFTable, ks);
            const auto t1 = Clock::now();
            if (outcome != DecryptOutcome::Trimmed)
                state.SkipWithError("our decryption refused its own cipher text");
            benchmark::DoNotOptimize(buf.data());
            return seconds(t0, t1);
        },
        [&] {
            work = inputs().cryptoppCipher;
            work.detach();
            cbc.Resynchronize(kZeroIv, sizeof kZeroIv);
            const auto t0 = Clock::now();
            cbc.ProcessData(cbytes(work), cbytes(work), static_cast<std::size_t>(work.size()));
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(work.data());
            return seconds(t0, t1);
        });
}

BENCHMARK(BM_CbcEncrypt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CbcDecrypt)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!crossCheck()) {
        std::fprintf(stderr, "Our cipher with Skipjack's table disagrees with Crypto++: nothing timed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nOur time / Crypto++'s time on %lld bytes (target: 1.00 or below)\n", static_cast<long long>(kSize));
    for (const Totals* t : {&gEncrypt, &gDecrypt}) {
        if (t->iterations == 0 || t->cryptopp <= 0)
            continue;
        std::printf("  %-15s ratio %.2f  (ours %.2f ms, Crypto++ %.2f ms)\n", t->what, t->ours / t->cryptopp,
                    t->ours * 1e3 / static_cast<double>(t->iterations),
                    t->cryptopp * 1e3 / static_cast<double>(t->iterations));
    }
    return 0;
}
