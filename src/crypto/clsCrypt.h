#pragma once

#include "crypto/blockcipher.h"
#include "crypto/randomsource.h"

#include <QByteArray>
#include <QString>

// The note cipher: a text is put between the first and the last character of the key (the key
// check characters), converted to Windows-1251, framed and encrypted in CBC, and written in the
// radix-64 text form. Keys are never stored: every call gives its own.
namespace qvl::crypto {

class ICryptMessages;

// Numbers of the failure message ("#" number ": " description).
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrNoCipherText = 1001;
inline constexpr int kErrTextTooLong = 1002;

class clsCrypt
{
public:
    explicit clsCrypt(ICryptMessages& messages, IRandomSource& random = systemRandom());
    ~clsCrypt();
    clsCrypt(const clsCrypt&) = delete;
    clsCrypt& operator=(const clsCrypt&) = delete;

    // True when the last DecryptString was accepted: size descriptor valid and key check
    // characters found.
    bool LastDecryptWithCorrectKey() const { return m_lastDecryptWithCorrectKey; }

    // Off until switched on: while off, the text passes through unchanged.
    void SetActive(bool active) { m_active = active; }

    // A key given is used for this call only and wiped afterwards.
    // "" for an empty text; text unchanged when switched off or without a key; "" after a failure,
    // which has been shown through the message port.
    QString EncryptString(QString text, QString key, bool outputIn64);
    // A wrong key or damaged cipher text is no failure: the decrypted bytes come back as text
    // with LastDecryptWithCorrectKey False, and the caller must leave the note alone.
    QString DecryptString(QString text, QString key, bool isTextIn64);

    // Raised synchronously by the buffer operations; nothing has to listen.
    ProgressHandler progress;

private:
    struct Failure
    {
        int number = 0;
        QString description;
    };

    void ApplyEncryptKey(const QString& text);
    void ApplyDecryptKey(const QString& text);
    void RestoreEncryptKey(const QString& text) noexcept;
    void RestoreDecryptKey(const QString& text) noexcept;
    // False when the plaintext is too long for the size descriptor.
    bool EncryptBlockBuffer(QByteArray& buffer);
    // True when the buffer was decrypted and trimmed to its plaintext.
    bool DecryptBlockBuffer(QByteArray& buffer);
    void ReportFailure(const Failure& failure);

    ICryptMessages& m_messages;
    IRandomSource& m_random;

    bool m_lastDecryptWithCorrectKey = false;
    // The F-table is the constant kFTable; only the key schedules follow the keys.
    QString m_encryptKey;
    KeySchedule m_encryptKeySchedule{};
    QString m_decryptKey;
    KeySchedule m_decryptKeySchedule{};
    bool m_active = false;
};

} // namespace qvl::crypto
