#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// The note cipher's block function and buffer framing. Skipjack's round structure (rules A and B,
// the round counter, G and its inverse) with our own substitution table and a 128-byte key
// schedule; whole buffers run in CBC behind a 12-byte header (two random values and the length).
// The table is a parameter everywhere, so the structure can be checked with Skipjack's own table.
namespace qvl::crypto {

class IRandomSource;

using SubstitutionTable = std::array<std::uint8_t, 256>;
using KeySchedule = std::array<std::uint8_t, 128>;

// The program's own substitution table (FTable). Cipher text written under it can only be read
// under it: it must never change.
extern const SubstitutionTable kFTable;

inline constexpr std::size_t kBlockSize = 8;
inline constexpr std::size_t kHeaderSize = 12;

// Byte i is keyBytes[i mod m]; all zero for an empty key. Bytes past the 128th have no effect.
KeySchedule makeKeySchedule(const QByteArray& keyBytes);

// One 8-byte block in place, read as four big-endian 16-bit words.
void encryptBlock(const SubstitutionTable& f, const KeySchedule& ks, std::uint8_t* block);
void decryptBlock(const SubstitutionTable& f, const KeySchedule& ks, std::uint8_t* block);

// Receives 0..99 during an encryption, 0..-99 during a decryption, then 100 / -100 on success.
using ProgressHandler = std::function<void(std::int32_t Percent)>;

// CBC with a zero chaining value over whole blocks; a trailing partial block is left alone.
// Progress is reported in whole-buffer percent, negative for decryption; no closing event.
void cbcEncrypt(std::uint8_t* data, std::size_t size, const SubstitutionTable& f, const KeySchedule& ks,
                const ProgressHandler& progress = {});
void cbcDecrypt(std::uint8_t* data, std::size_t size, const SubstitutionTable& f, const KeySchedule& ks,
                const ProgressHandler& progress = {});

// Length of the framed buffer for n plaintext bytes: 12 + n rounded up to a multiple of 8.
constexpr std::uint64_t framedLength(std::uint64_t n)
{
    return (kHeaderSize + n + kBlockSize - 1) & ~std::uint64_t{7};
}

// The largest plaintext the 32-bit size descriptor can describe.
inline constexpr std::uint64_t kMaxPlaintext = 0xFFFFFFFFu;

// Frames the plaintext in buffer (header values from random, masked to 0..2^31-1, the length at
// offset 8, zero padding) and encrypts it in place. False, buffer unchanged, when the plaintext is
// longer than the descriptor can hold.
bool encryptFramedBuffer(QByteArray& buffer, const SubstitutionTable& f, const KeySchedule& ks, IRandomSource& random,
                         const ProgressHandler& progress = {});

enum class DecryptOutcome {
    NotWholeBlocks, // length not a multiple of 8: buffer unchanged
    TooShort,       // decrypted, but no room for the header: left untrimmed
    BadDescriptor,  // decrypted, the size descriptor is impossible: left untrimmed
    BadPadding,     // decrypted, but a byte after the plaintext is not zero: left untrimmed
    Trimmed,        // decrypted and cut to its n plaintext bytes
};

// Decrypts a framed buffer in place and, when its size descriptor is valid and its padding zero,
// trims it to the plaintext. Only Trimmed raises the closing -100.
DecryptOutcome decryptFramedBuffer(QByteArray& buffer, const SubstitutionTable& f, const KeySchedule& ks,
                                   const ProgressHandler& progress = {});

} // namespace qvl::crypto
