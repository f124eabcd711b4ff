/*
 * Wraps the framed block cipher for whole note texts. Each direction keeps its key text alongside
 * a 128-byte schedule. A key passed to EncryptString or DecryptString replaces the stored one for
 * that call, and RestoreEncryptKey or RestoreDecryptKey puts the previous one back afterwards.
 * Both string methods catch out-of-memory and collect at most one Failure. They restore the key
 * first and report through the message port last.
 */
#include "crypto/clsCrypt.h"

#include "crypto/cryptports.h"
#include "crypto/radix64.h"
#include "crypto/secure.h"
#include "platform/sys/codepage.h"

#include <new>
#include <optional>

namespace qvl::crypto {
namespace {

// The schedule is rebuilt only for a different text, so equal keys cost nothing.
void applyKey(QString& key, KeySchedule& schedule, const QString& text)
{
    if (text == key)
        return;
    // An empty text zeroes the schedule instead of rebuilding it. An empty stored key makes the
    // buffer methods leave the data alone.
    if (text.isEmpty()) {
        secureZero(schedule.data(), schedule.size());
        wipe(key);
        return;
    }
    // The schedule is built from the converted bytes, not from the UTF-16 text, and that byte copy
    // is wiped as soon as the schedule exists. If the conversion throws, the key and the schedule
    // are both unchanged.
    QByteArray bytes = sys::toCp1251(text);
    schedule = makeKeySchedule(bytes);
    wipe(bytes);
    wipe(key);
    key = text;
}

} // namespace

clsCrypt::clsCrypt(ICryptMessages& messages, IRandomSource& random) : m_messages(messages), m_random(random) {}

clsCrypt::~clsCrypt()
{
    secureZero(m_encryptKeySchedule.data(), m_encryptKeySchedule.size());
    secureZero(m_decryptKeySchedule.data(), m_decryptKeySchedule.size());
    wipe(m_encryptKey);
    wipe(m_decryptKey);
}

void clsCrypt::ApplyEncryptKey(const QString& text)
{
    applyKey(m_encryptKey, m_encryptKeySchedule, text);
}

void clsCrypt::ApplyDecryptKey(const QString& text)
{
    applyKey(m_decryptKey, m_decryptKeySchedule, text);
}

// Setting a remembered key back must not fail halfway; should even that run out of memory, the
// instance is left without a key rather than with a mismatched schedule.
void clsCrypt::RestoreEncryptKey(const QString& text) noexcept
{
    try {
        ApplyEncryptKey(text);
    } catch (const std::bad_alloc&) {
        applyKey(m_encryptKey, m_encryptKeySchedule, QString());
    }
}

void clsCrypt::RestoreDecryptKey(const QString& text) noexcept
{
    try {
        ApplyDecryptKey(text);
    } catch (const std::bad_alloc&) {
        applyKey(m_decryptKey, m_decryptKeySchedule, QString());
    }
}

bool clsCrypt::EncryptBlockBuffer(QByteArray& buffer)
{
    // Being inactive or keyless counts as success and leaves the buffer untouched. EncryptString
    // calls this only when a key is set and the instance is active.
    if (!m_active || m_encryptKey.isEmpty())
        return true;
    return encryptFramedBuffer(buffer, kFTable, m_encryptKeySchedule, m_random, progress);
}

bool clsCrypt::DecryptBlockBuffer(QByteArray& buffer)
{
    // Unlike EncryptBlockBuffer, a missing key gives false, so the text is reported as not
    // accepted.
    if (!m_active || m_decryptKey.isEmpty())
        return false;
    return decryptFramedBuffer(buffer, kFTable, m_decryptKeySchedule, progress) == DecryptOutcome::Trimmed;
}

void clsCrypt::ReportFailure(const Failure& failure)
{
    // Formats a message such as "#1002: " followed by the description, under a fixed caption.
    m_messages.showFailure(QStringLiteral("#%1: %2").arg(failure.number).arg(failure.description),
                           QStringLiteral("Остановлено по ошибке:"));
}

QString clsCrypt::EncryptString(QString text, QString key, bool outputIn64)
{
    if (text.isEmpty())
        return {};
    // A given key is swapped in for this call. The remembered key is restored after the try block
    // on every path, the out-of-memory path included.
    const bool ownKey = !key.isEmpty();
    QString remembered;
    QString result;
    std::optional<Failure> failure;
    try {
        if (ownKey) {
            remembered = m_encryptKey;
            ApplyEncryptKey(key);
        }
        if (!m_encryptKey.isEmpty() && m_active) {
            // Encrypting clears the flag, so it never carries over an accepted decryption from
            // before this encryption.
            m_lastDecryptWithCorrectKey = false;
            // The two extra characters are the key check characters placed around the text.
            const auto n = static_cast<std::uint64_t>(text.size()) + 2;
            if (n > kMaxPlaintext) {
                failure = Failure{kErrTextTooLong, QStringLiteral("Текст слишком длинный для шифрования.")};
            } else {
                QString framed;
                framed.reserve(static_cast<qsizetype>(n));
                // Example: key "abc" and text "note" give "anotec". Then n = 6, and the framed
                // buffer is framedLength(6) = 24 bytes.
                framed.append(m_encryptKey.front()).append(text).append(m_encryptKey.back());
                QByteArray plain = sys::toCp1251(framed);
                wipe(framed);
                // Room for the header up front, so that framing never leaves a plaintext copy
                // behind in a released allocation.
                QByteArray buffer;
                buffer.reserve(static_cast<qsizetype>(framedLength(n)));
                buffer.append(plain);
                wipe(plain);
                if (!EncryptBlockBuffer(buffer))
                    failure = Failure{kErrTextTooLong, QStringLiteral("Текст слишком длинный для шифрования.")};
                else
                    result = outputIn64 ? EncodeBytesAsRadix64(buffer) : sys::fromCp1251(buffer);
            }
        } else {
            // With no key, or while inactive, the text passes through unchanged and the flag keeps
            // its value.
            result = text;
        }
    } catch (const std::bad_alloc&) {
        failure = Failure{kErrOutOfMemory, QStringLiteral("Недостаточно памяти.")};
    }
    // The key is restored before the failure is reported, so the report never runs while this
    // call's key is in place.
    if (ownKey)
        RestoreEncryptKey(remembered);
    if (failure) {
        result.clear();
        ReportFailure(*failure);
    }
    return result;
}

QString clsCrypt::DecryptString(QString text, QString key, bool isTextIn64)
{
    if (text.isEmpty())
        return {};
    const bool ownKey = !key.isEmpty();
    QString remembered;
    QString result;
    std::optional<Failure> failure;
    try {
        if (ownKey) {
            remembered = m_decryptKey;
            ApplyDecryptKey(key);
        }
        if (!m_decryptKey.isEmpty() && m_active) {
            // The check characters come from the key in force for this call and are taken before
            // anything is decrypted.
            const QChar first = m_decryptKey.front();
            const QChar last = m_decryptKey.back();
            // Only the radix-64 path can yield no bytes. The code-page path always produces a
            // buffer.
            std::optional<QByteArray> bytes = isTextIn64 ? DecodeRadix64ToBytes(text) : sys::toCp1251(text);
            if (!bytes) {
                failure =
                    Failure{kErrNoCipherText, QStringLiteral("Нет зашифрованного текста: после удаления "
                                                             "переводов строк и знаков \"=\" ничего не осталось.")};
            } else {
                // The decrypted bytes are converted whether or not the frame was accepted, so a
                // refused buffer still comes back as text.
                const bool trimmed = DecryptBlockBuffer(*bytes);
                QString plain = sys::fromCp1251(*bytes);
                wipe(*bytes);
                // Both tests are needed: the two check characters alone pass about once in
                // 65,536 wrong keys, and the caller would then overwrite the note with garbage.
                if (trimmed && plain.size() >= 2 && plain.front() == first && plain.back() == last) {
                    m_lastDecryptWithCorrectKey = true;
                    // Example: the decrypted text "anotec" under key "abc" starts with 'a' and
                    // ends with 'c', so "note" is returned.
                    result = plain.mid(1, plain.size() - 2);
                    wipe(plain);
                } else {
                    m_lastDecryptWithCorrectKey = false;
                    // The raw decrypted text is returned with the flag false. When the frame was
                    // refused, it still includes the header and padding.
                    result = std::move(plain);
                }
            }
        } else {
            result = text;
        }
    } catch (const std::bad_alloc&) {
        failure = Failure{kErrOutOfMemory, QStringLiteral("Недостаточно памяти.")};
    }
    if (ownKey)
        RestoreDecryptKey(remembered);
    if (failure) {
        result.clear();
        // A failure also clears the flag, so an empty result is never taken as an accepted
        // decryption.
        m_lastDecryptWithCorrectKey = false;
        ReportFailure(*failure);
    }
    return result;
}

} // namespace qvl::crypto
