/*
 * Asks for a key length until a valid one is given, then builds a random key of digits and Latin
 * letters; also compares the key box text with the key in force.
 */
#include "crypto/keygeneration.h"

#include "crypto/cryptstate.h"
#include "store/description.h"

#include <cmath>

namespace qvl::crypto {

std::optional<QString> AskAndGenerateKey(IMessages& messages, int& lastKeyLength, tools::IRandomSource& random)
{
    const QString prompt = QStringLiteral("Введите длину генерируемого ключа (от 1 до 10000 символов).\r\n\r\n"
                                          "Если сгенерированный ключ Вас устроит- не забудьте его ПРИНЯТЬ (кнопка "
                                          "Установить).");
    QString ask = prompt;
    // Each invalid answer shows the prompt again with an error line above it; only Cancel or a
    // generated key leaves the loop.
    for (;;) {
        const std::optional<QString> answer =
            messages.inputBox(ask, QStringLiteral("Генерация нового ключа"), QString::number(lastKeyLength));
        if (!answer)
            return std::nullopt;
        // The default rounding mode rounds halves to even.
        const double length = std::nearbyint(store::leadingNumber(*answer));
        // Example: a leading number of 2.5 rounds to 2 and is accepted, while 0.4 rounds to 0 and
        // is refused.
        if (length >= 1 && length <= kMaxGeneratedKeyLength) {
            const std::optional<QString> key =
                tools::GenerateRandomString(static_cast<qint64>(length),
                                            tools::kRandomDigits | tools::kRandomCapitals | tools::kRandomSmall, random);
            // When the generator gives no key, lastKeyLength stays unchanged.
            if (!key)
                return std::nullopt;
            lastKeyLength = static_cast<int>(length);
            return key;
        }
        ask = QStringLiteral("Ввод ошибочен!\r\n\r\n") + prompt;
    }
}

bool ShowsKeyInForce(const QString& keyBoxText, const CryptState& keys)
{
    return keyBoxText == keys.keyInForce();
}

} // namespace qvl::crypto
