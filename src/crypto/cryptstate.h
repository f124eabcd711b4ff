#pragma once

#include <QString>

// The keys the encryption commands and window share. The key in force lives in memory only:
// nothing here is ever written to the database, the settings file, a caption or a log.
namespace qvl::crypto {

// The default key when the settings hold none: notes encrypted without ever choosing a key are
// under it, so it has to stay usable.
QString builtInDefaultKey();

// The value of the DefaultKey setting as the program uses it: a missing or empty value reads as
// the built-in default. The program only ever reads that setting.
QString defaultKeyFromSetting(const QString& settingValue);

// True when every character of text has a Windows-1251 byte, so it survives the cipher's round
// trip. The commands refuse to encrypt a text or use a key that fails this.
bool fitsCipherCodePage(const QString& text);

class CryptState
{
public:
    CryptState();
    ~CryptState();
    CryptState(const CryptState&) = delete;
    CryptState& operator=(const CryptState&) = delete;

    // Start-up: the configured default key becomes the key in force.
    void startUp(const QString& defaultKeySetting);

    // sDefaultKey: never empty.
    const QString& sDefaultKey() const { return defaultKey_; }
    void setDefaultKey(const QString& settingValue) { defaultKey_ = defaultKeyFromSetting(settingValue); }

    // sCurrentKey: set by the encryption window; empty means the default key is used.
    const QString& sCurrentKey() const { return currentKey_; }
    void setCurrentKey(const QString& key);

    // sCurrentKey, or sDefaultKey when sCurrentKey is empty: never empty.
    QString keyInForce() const;

private:
    QString defaultKey_;
    QString currentKey_;
};

} // namespace qvl::crypto
