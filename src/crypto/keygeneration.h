#pragma once

#include "crypto/cryptports.h"
#include "tools/randomstring.h"

#include <QString>

#include <optional>

// The key rules of the encryption window that hold no widget: generating a key and telling
// whether the key box shows the key in force.
namespace qvl::crypto {

class CryptState;

inline constexpr int kFirstKeyLength = 25;
inline constexpr int kMaxGeneratedKeyLength = 10000;

// Asks for a length (offering lastKeyLength) until the answer's leading number, rounded half to
// even, lies in 1..10000; then that length is remembered and a key of digits and Latin letters
// from the secure source is returned. Cancel gives nothing and changes nothing.
std::optional<QString> AskAndGenerateKey(IMessages& messages, int& lastKeyLength,
                                         tools::IRandomSource& random = tools::SystemRandomSource());

// The key box shows the key in force exactly (its normal background); any other text is a key
// not yet set (the warning colour).
bool ShowsKeyInForce(const QString& keyBoxText, const CryptState& keys);

} // namespace qvl::crypto
