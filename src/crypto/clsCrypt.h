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
    bool LastDecript_With_CorrectKey() const { return m_LastDecript_With_CorrectKey; }

    // Off until switched on: while off, the text passes through unchanged.
    void setActivate(bool NewMode) { m_Activate = NewMode; }

    // Key is used for this call only and wiped afterwards.
    // "" for an empty Text; Text unchanged when switched off or without a key; "" after a failure,
    // which has been shown through the message port.
    QString EncryptString(QString Text, QString Key, bool OutputIn64);
    // A wrong key or damaged cipher text is no failure: the decrypted bytes come back as text
    // with LastDecript_With_CorrectKey False, and the caller must leave the note alone.
    QString DecryptString(QString Text, QString Key, bool IsTextIn64);

    // Raised synchronously by the buffer operations; nothing has to listen.
    ProgressHandler Progress;

private:
    struct Failure
    {
        int number = 0;
        QString description;
    };

    void ApplyEncryptKey(const QString& text);
    void ApplyDecryptKey(const QString& text);
    void restoreEncryptKey(const QString& text) noexcept;
    void restoreDecryptKey(const QString& text) noexcept;
    // False when the plaintext is too long for the size descriptor.
    bool EncryptBlockBuffer(QByteArray& buffer);
    // True when the buffer was decrypted and trimmed to its plaintext.
    bool DecryptBlockBuffer(QByteArray& buffer);
    void reportFailure(const Failure& failure);

    ICryptMessages& messages_;
    IRandomSource& random_;

    bool m_LastDecript_With_CorrectKey = false;
    // FTable is the constant kFTable: building it again on a key change changes nothing.
    QString m_Key_Encrypt;
    KeySchedule EncryptKeySchedule{};
    QString m_Key_Decrypt;
    KeySchedule DecryptKeySchedule{};
    bool m_Activate = false;
};

} // namespace qvl::crypto
