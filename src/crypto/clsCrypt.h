#pragma once

#include "crypto/blockcipher.h"
#include "crypto/randomsource.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The note cipher: a text is put between the first and the last character of the key (the key
// check characters), converted to Windows-1251, framed and encrypted in CBC, and written in the
// radix-64 text form. Keys are never stored; the key history records lengths only.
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
    void setLastDecript_With_CorrectKey(bool value) { m_LastDecript_With_CorrectKey = value; }

    const QString& Key_Encrypt() const { return m_Key_Encrypt; }
    const QString& Key_Decrypt() const { return m_Key_Decrypt; }
    // A changed value adds a history entry (with the key lengths), then becomes the key.
    void setKey_Encrypt(const QString& New_Value);
    void setKey_Decrypt(const QString& New_Value);

    // The report of key and mode changes; "" when there were none.
    QString History_Change_Keys() const;

    bool Activate() const { return m_Activate; }
    void setActivate(bool NewMode);

    // An empty Key uses the instance's key; a non-empty Key is used for this call only.
    // "" for an empty Text; Text unchanged when switched off or without a key; "" after a failure,
    // which has been shown through the message port.
    QString EncryptString(QString Text, QString Key, bool OutputIn64);
    // A wrong key or damaged cipher text is no failure: the decrypted bytes come back as text
    // with LastDecript_With_CorrectKey False, and the caller must leave the note alone.
    QString DecryptString(QString Text, QString Key, bool IsTextIn64);

    // Raised synchronously by the buffer operations; nothing has to listen.
    ProgressHandler Progress;

private:
    struct HistoryEntry
    {
        QString dateTime;
        QString type;
        QString oldValue;
        QString newValue;
    };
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
    void addHistory(const QString& type, const QString& oldValue, const QString& newValue);
    void reportFailure(const Failure& failure);

    ICryptMessages& messages_;
    IRandomSource& random_;

    bool m_LastDecript_With_CorrectKey = false;
    // FTable is the constant kFTable: building it again on a key change changes nothing.
    QString m_Key_Encrypt;
    KeySchedule EncryptKeySchedule{};
    QString m_Key_Decrypt;
    KeySchedule DecryptKeySchedule{};
    std::vector<HistoryEntry> KeyHistory;
    bool m_Activate = false;
};

} // namespace qvl::crypto
