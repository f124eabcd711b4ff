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
    if (text.isEmpty()) {
        secureZero(schedule.data(), schedule.size());
        wipe(key);
        return;
    }
    QByteArray bytes = sys::toCp1251(text);
    schedule = makeKeySchedule(bytes);
    wipe(bytes);
    wipe(key);
    key = text;
}

} // namespace

clsCrypt::clsCrypt(ICryptMessages& messages, IRandomSource& random) : messages_(messages), random_(random) {}

clsCrypt::~clsCrypt()
{
    secureZero(EncryptKeySchedule.data(), EncryptKeySchedule.size());
    secureZero(DecryptKeySchedule.data(), DecryptKeySchedule.size());
    wipe(m_Key_Encrypt);
    wipe(m_Key_Decrypt);
}

void clsCrypt::ApplyEncryptKey(const QString& text)
{
    applyKey(m_Key_Encrypt, EncryptKeySchedule, text);
}

void clsCrypt::ApplyDecryptKey(const QString& text)
{
    applyKey(m_Key_Decrypt, DecryptKeySchedule, text);
}

// Setting a remembered key back must not fail halfway; should even that run out of memory, the
// instance is left without a key rather than with a mismatched schedule.
void clsCrypt::restoreEncryptKey(const QString& text) noexcept
{
    try {
        ApplyEncryptKey(text);
    } catch (const std::bad_alloc&) {
        applyKey(m_Key_Encrypt, EncryptKeySchedule, QString());
    }
}

void clsCrypt::restoreDecryptKey(const QString& text) noexcept
{
    try {
        ApplyDecryptKey(text);
    } catch (const std::bad_alloc&) {
        applyKey(m_Key_Decrypt, DecryptKeySchedule, QString());
    }
}

bool clsCrypt::EncryptBlockBuffer(QByteArray& buffer)
{
    if (!m_Activate || m_Key_Encrypt.isEmpty())
        return true;
    return encryptFramedBuffer(buffer, kFTable, EncryptKeySchedule, random_, Progress);
}

bool clsCrypt::DecryptBlockBuffer(QByteArray& buffer)
{
    if (!m_Activate || m_Key_Decrypt.isEmpty())
        return false;
    return decryptFramedBuffer(buffer, kFTable, DecryptKeySchedule, Progress) == DecryptOutcome::Trimmed;
}

void clsCrypt::reportFailure(const Failure& failure)
{
    messages_.showFailure(QStringLiteral("#%1: %2").arg(failure.number).arg(failure.description),
                          QStringLiteral("Остановлено по ошибке:"));
}

QString clsCrypt::EncryptString(QString Text, QString Key, bool OutputIn64)
{
    if (Text.isEmpty())
        return {};
    const bool ownKey = !Key.isEmpty();
    QString remembered;
    QString result;
    std::optional<Failure> failure;
    try {
        if (ownKey) {
            remembered = m_Key_Encrypt;
            ApplyEncryptKey(Key);
        }
        if (!m_Key_Encrypt.isEmpty() && m_Activate) {
            m_LastDecript_With_CorrectKey = false;
            const auto n = static_cast<std::uint64_t>(Text.size()) + 2;
            if (n > kMaxPlaintext) {
                failure = Failure{kErrTextTooLong, QStringLiteral("Текст слишком длинный для шифрования.")};
            } else {
                QString framed;
                framed.reserve(static_cast<qsizetype>(n));
                framed.append(m_Key_Encrypt.front()).append(Text).append(m_Key_Encrypt.back());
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
                    result = OutputIn64 ? EncodeBytesAsRadix64(buffer) : sys::fromCp1251(buffer);
            }
        } else {
            result = Text;
        }
    } catch (const std::bad_alloc&) {
        failure = Failure{kErrOutOfMemory, QStringLiteral("Недостаточно памяти.")};
    }
    if (ownKey)
        restoreEncryptKey(remembered);
    if (failure) {
        result.clear();
        reportFailure(*failure);
    }
    return result;
}

QString clsCrypt::DecryptString(QString Text, QString Key, bool IsTextIn64)
{
    if (Text.isEmpty())
        return {};
    const bool ownKey = !Key.isEmpty();
    QString remembered;
    QString result;
    std::optional<Failure> failure;
    try {
        if (ownKey) {
            remembered = m_Key_Decrypt;
            ApplyDecryptKey(Key);
        }
        if (!m_Key_Decrypt.isEmpty() && m_Activate) {
            const QChar first = m_Key_Decrypt.front();
            const QChar last = m_Key_Decrypt.back();
            std::optional<QByteArray> bytes = IsTextIn64 ? DecodeRadix64ToBytes(Text) : sys::toCp1251(Text);
            if (!bytes) {
                failure =
                    Failure{kErrNoCipherText, QStringLiteral("Нет зашифрованного текста: после удаления "
                                                             "переводов строк и знаков \"=\" ничего не осталось.")};
            } else {
                const bool trimmed = DecryptBlockBuffer(*bytes);
                QString plain = sys::fromCp1251(*bytes);
                wipe(*bytes);
                // Both tests are needed: the two check characters alone pass about once in
                // 65,536 wrong keys, and the caller would then overwrite the note with garbage.
                if (trimmed && plain.size() >= 2 && plain.front() == first && plain.back() == last) {
                    m_LastDecript_With_CorrectKey = true;
                    result = plain.mid(1, plain.size() - 2);
                    wipe(plain);
                } else {
                    m_LastDecript_With_CorrectKey = false;
                    result = std::move(plain);
                }
            }
        } else {
            result = Text;
        }
    } catch (const std::bad_alloc&) {
        failure = Failure{kErrOutOfMemory, QStringLiteral("Недостаточно памяти.")};
    }
    if (ownKey)
        restoreDecryptKey(remembered);
    if (failure) {
        result.clear();
        m_LastDecript_With_CorrectKey = false;
        reportFailure(*failure);
    }
    return result;
}

} // namespace qvl::crypto
