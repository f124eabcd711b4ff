/*
 * Keeps the default and current keys that the cipher commands read, with an empty setting falling
 * back to the built-in default key; each key is wiped when it is replaced or when the state is
 * destroyed.
 */
#include "crypto/cryptstate.h"

#include "crypto/secure.h"
#include "platform/sys/codepage.h"

namespace qvl::crypto {

QString builtInDefaultKey()
{
    return QStringLiteral("Вход3");
}

QString defaultKeyFromSetting(const QString& settingValue)
{
    return settingValue.isEmpty() ? builtInDefaultKey() : settingValue;
}

bool fitsCipherCodePage(const QString& text)
{
    // An empty text has no character that could fail, so it counts as fitting.
    for (const QChar ch : text) {
        bool ok = false;
        sys::charToCp1251(ch, &ok);
        if (!ok)
            return false;
    }
    return true;
}

CryptState::CryptState() : defaultKey_(builtInDefaultKey()) {}

CryptState::~CryptState()
{
    wipe(currentKey_);
    wipe(defaultKey_);
}

void CryptState::startUp(const QString& defaultKeySetting)
{
    setDefaultKey(defaultKeySetting);
    setCurrentKey(defaultKey_);
}

void CryptState::setCurrentKey(const QString& key)
{
    // The old key is wiped before the new one takes its place.
    wipe(currentKey_);
    currentKey_ = key;
}

QString CryptState::keyInForce() const
{
    return currentKey_.isEmpty() ? defaultKey_ : currentKey_;
}

} // namespace qvl::crypto
