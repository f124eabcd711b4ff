/*
 * Tests clsCrypt, which turns text into radix-64 cipher text and back through the framed block
 * cipher, and CryptState, which holds the keys in force. The cases show that EncryptString
 * converts text and key to Windows-1251 and puts the key's first and last characters around the
 * text. It then frames and encrypts the result and writes radix-64 text with a CR LF after every
 * 76 characters. DecryptString reverses this. It sets LastDecryptWithCorrectKey only when a valid
 * descriptor trims the buffer and both check characters are there. An empty text, an empty key or
 * an inactive object leaves the text unchanged.
 */
#include "cryptfakes.h"
#include "crypto/blockcipher.h"
#include "crypto/clsCrypt.h"
#include "crypto/cryptstate.h"
#include "crypto/radix64.h"
#include "platform/sys/codepage.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace qvl::crypto {
namespace {

const QString kKey = QStringLiteral("Вход3");

class CryptTest : public ::testing::Test
{
protected:
    // clsCrypt passes text through unchanged while it is inactive, so each fixture test starts
    // with it switched on.
    CryptTest() { crypt.SetActive(true); }

    // Cipher text in the radix-64 form for a framed plaintext built by hand.
    static QString cipherText(QByteArray framed, const QString& key)
    {
        const KeySchedule ks = makeKeySchedule(sys::toCp1251(key));
        // Calling cbcEncrypt on the hand-built frame skips encryptFramedBuffer, so the header,
        // descriptor and check characters are exactly what the test wrote.
        cbcEncrypt(reinterpret_cast<std::uint8_t*>(framed.data()), static_cast<std::size_t>(framed.size()), kFTable,
                   ks);
        return EncodeBytesAsRadix64(framed);
    }

    // A frame of L bytes: zero header values, the descriptor little-endian in bytes 8 to 11, the
    // plaintext from byte 12 and zeros after it; a plaintext that runs past L is cut off by
    // left(L).
    static QByteArray framed(const QByteArray& plain, std::uint32_t descriptor, int L)
    {
        QByteArray b(L, 0);
        for (int i = 0; i < 4; ++i)
            b[8 + i] = static_cast<char>(descriptor >> (8 * i));
        b.replace(12, plain.size(), plain);
        return b.left(L);
    }

    // Sets the flag as a decryption under the right key does.
    void setCorrectKeyFlag()
    {
        // Under key "k" the frame holds "kk", the key's first and last character with empty text
        // between them, so this decryption is accepted.
        crypt.DecryptString(cipherText(framed("kk", 2, 16), QStringLiteral("k")), QStringLiteral("k"), true);
        ASSERT_TRUE(crypt.LastDecryptWithCorrectKey());
    }

    // Declared before crypt, so both fakes are built before crypt, which is given them.
    test::RecordingMessages messages;
    test::FixedRandom random;
    clsCrypt crypt{messages, random};
};

// Cipher text users already hold must keep decrypting: these answers freeze the table, the
// alphabet, the framing and the key check characters together.
TEST_F(CryptTest, GoldenCipherTexts)
{
    struct Case
    {
        QString text;
        QString key;
        std::uint32_t r1, r2;
        QString cipher;
    };
    // The long text makes n = 91 + 2 = 93 and L = 112 bytes, which radix-64 writes as 152
    // characters: two full lines of 76, each followed by CR LF.
    const Case cases[] = {
        {QStringLiteral("x"), QStringLiteral("k"), 0, 0, QStringLiteral("DKtGBXV yBolyM4kYjo58 ==")},
        {QStringLiteral("Привет, мир!"), kKey, 0x12345678, 0x0ABCDEF0,
         QStringLiteral("79WZgGxm+U5MzIvLvpOcAnhngB qgCMomlHJVLpTlW =")},
        {QStringLiteral(
             "Пароль от почты: Tr0ub4dor&3\r\nЛогин: ivan.petrov@example.ru\r\nВопрос: девичья фамилия матери"),
         kKey, 1, 2,
         QStringLiteral("JIhU F5AmDv7OmBBpDGaMD2jdYTQZ2iZq8MqhC0DSChB3bumr7pOytyKaZFHtRHuidZLF857+ur8\r\n"
                        "74qLfT1kmBYXSiGGXTHcAIP9861fOhkkTQ6XFeKkX+OI55JUVwWLIpVZYwFHvP3AYbL6PYsGGp==\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each encryption draws its two header values from the queue, so these pushes pin down the
        // cipher text.
        random.push(c.r1);
        random.push(c.r2);
        EXPECT_EQ(crypt.EncryptString(c.text, c.key, true), c.cipher);

        // Decryption needs nothing but the key.
        clsCrypt reader(messages);
        reader.SetActive(true);
        EXPECT_EQ(reader.DecryptString(c.cipher, c.key, true), c.text);
        EXPECT_TRUE(reader.LastDecryptWithCorrectKey());
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CryptTest, OutputLengthFollowsTheFramedLength)
{
    // text length -> characters including CR LF, and how the text ends
    const std::vector<std::tuple<int, int, QString>> cases = {
        {1, 24, "=="},  {2, 24, "=="}, {3, 32, ""},  {10, 32, ""},  {11, 44, "="}, {18, 44, "="},  {19, 56, "=="},
        {26, 56, "=="}, {27, 64, ""},  {34, 64, ""}, {35, 76, "="}, {42, 76, "="}, {43, 90, "=="}, {50, 90, "=="},
    };
    // The check characters add two bytes, so t = 11 gives 13 bytes and a frame of 25 rounded up to
    // 32; 32 bytes in radix-64 are 43 characters plus one "=". From t = 43 on, a CR LF after the
    // first 76 characters adds two more.
    for (const auto& [t, chars, ending] : cases) {
        SCOPED_TRACE(t);
        const QString out = crypt.EncryptString(QString(t, u'ж'), kKey, true);
        EXPECT_EQ(out.size(), chars);
        if (ending.isEmpty())
            EXPECT_FALSE(out.endsWith(u'='));
        else
            EXPECT_TRUE(out.endsWith(ending) && !out.endsWith(u'=' + ending));
    }
}

// Random texts over the whole code page, keys of every awkward length, both output forms.
TEST(CryptRoundTrip, EveryLengthEveryKeyBothForms)
{
    test::RecordingMessages messages;
    clsCrypt crypt(messages);
    crypt.SetActive(true);
    QRandomGenerator rng(77);
    // Each random byte becomes its Windows-1251 character, so the text stays inside the code page
    // and must come back exactly.
    auto randomText = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s.append(sys::cp1251ToChar(static_cast<unsigned char>(rng.bounded(256))));
        return s;
    };
    // The 128- and 129-character keys sit at and just past the 128-byte schedule, and the last key
    // ends in a NUL character.
    const QStringList keys = {QStringLiteral("k"),
                              kKey,
                              QStringLiteral("0123456789"),
                              randomText(128),
                              randomText(129),
                              QString(QChar(0x98)) + QStringLiteral("ключ") + QChar(0)};
    // Cipher text may use only these characters; there is no '/', and spaces appear in the golden
    // cipher texts.
    const QString allowed = QStringLiteral(" abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+=\r\n");
    for (const QString& key : keys) {
        for (int n = 1; n <= 100; ++n) {
            const QString text = randomText(n);
            const QString cipher = crypt.EncryptString(text, key, true);
            for (const QString& line : cipher.split(QStringLiteral("\r\n")))
                ASSERT_LE(line.size(), 76);
            for (QChar ch : cipher)
                ASSERT_TRUE(allowed.contains(ch));
            ASSERT_EQ(crypt.DecryptString(cipher, key, true), text) << n;
            ASSERT_TRUE(crypt.LastDecryptWithCorrectKey());

            // false asks for the other output form, which must also decrypt with the same key.
            const QString raw = crypt.EncryptString(text, key, false);
            ASSERT_EQ(crypt.DecryptString(raw, key, false), text) << n;
            ASSERT_TRUE(crypt.LastDecryptWithCorrectKey());
        }
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(crypt.EncryptString(QStringLiteral("x"), QString(), true), QStringLiteral("x")) << "no key stayed behind";
}

TEST_F(CryptTest, EveryWindows1251CharacterAndEveryKindOfText)
{
    QString all;
    // All 256 code page bytes, 0 included, make one text that must survive the round trip.
    for (int b = 0; b < 256; ++b)
        all.append(sys::cp1251ToChar(static_cast<unsigned char>(b)));
    const QStringList texts = {
        all,
        QStringLiteral("Строка 1\r\nLine 2\nстрока 3\rконец\t"),
        QStringLiteral("  пробелы по краям  "),
        QStringLiteral("Ё ё № € ™ « » — …"),
        QString(5000, u'Щ'),
    };
    for (const QString& text : texts) {
        const QString cipher = crypt.EncryptString(text, kKey, true);
        EXPECT_EQ(crypt.DecryptString(cipher, kKey, true), text);
        EXPECT_TRUE(crypt.LastDecryptWithCorrectKey());
    }
}

// Characters outside the code page do not survive (the commands refuse such texts and keys
// before encrypting); a key whose end characters are outside it can never pass the check.
TEST_F(CryptTest, CharactersOutsideTheCodePage)
{
    EXPECT_TRUE(fitsCipherCodePage(QStringLiteral("Вход3 ™ € Ё") + QChar(0x98)));
    EXPECT_FALSE(fitsCipherCodePage(QStringLiteral("café")));
    EXPECT_FALSE(fitsCipherCodePage(QStringLiteral("ключ Ω")));

    // é has no Windows-1251 byte and comes back as '?'.
    EXPECT_EQ(crypt.DecryptString(crypt.EncryptString(QStringLiteral("café"), kKey, true), kKey, true),
              QStringLiteral("caf?"));
    for (const QString& key : {QStringLiteral("Ωключ"), QStringLiteral("ключΩ")}) {
        crypt.DecryptString(crypt.EncryptString(QStringLiteral("текст"), key, true), key, true);
        EXPECT_FALSE(crypt.LastDecryptWithCorrectKey());
    }
}

TEST_F(CryptTest, LineBreaksInTheCipherText)
{
    const QString text = QString(60, u'д'); // the cipher text runs over two lines
    const QString cipher = crypt.EncryptString(text, kKey, true);
    ASSERT_TRUE(cipher.contains(QStringLiteral("\r\n")));
    struct Case
    {
        const char* what;
        QString replacement;
        bool decrypts;
    };
    // Only CR LF pairs are dropped; Qt's LF and U+2029 must have been turned back into CR LF.
    const Case cases[] = {
        {"CR LF", QStringLiteral("\r\n"), true},
        {"none", QString(), true},
        {"two CR LF", QStringLiteral("\r\n\r\n"), true},
        {"LF", QStringLiteral("\n"), false},
        {"CR", QStringLiteral("\r"), false},
        {"LF CR", QStringLiteral("\n\r"), false},
        {"U+2029", QString(QChar(0x2029)), false},
        {"U+2028", QString(QChar(0x2028)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString result =
            crypt.DecryptString(QString(cipher).replace(QStringLiteral("\r\n"), c.replacement), kKey, true);
        EXPECT_EQ(crypt.LastDecryptWithCorrectKey(), c.decrypts);
        if (c.decrypts) {
            EXPECT_EQ(result, text);
        }
    }
    // The '=' padding may be removed entirely and the text still decrypts.
    EXPECT_EQ(crypt.DecryptString(QString(cipher).remove(u'='), kKey, true), text);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CryptTest, WrongKeyGivesTheFullDecryptedLengthAndNoMessage)
{
    const QString cipher = crypt.EncryptString(QStringLiteral("секрет"), kKey, true); // n = 8, L = 24
    setCorrectKeyFlag();
    // A key one character off; the flag that setCorrectKeyFlag set must be cleared, not kept.
    const QString result = crypt.DecryptString(cipher, QStringLiteral("Вход4"), true);
    EXPECT_FALSE(crypt.LastDecryptWithCorrectKey());
    // The wrong key leaves no possible descriptor, so nothing is trimmed and all 24 decrypted
    // bytes come back as 24 characters.
    EXPECT_EQ(result.size(), 24);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CryptTest, NoWrongKeyIsEverAccepted)
{
    const QString cipher = crypt.EncryptString(QStringLiteral("секрет"), kKey, true);
    QRandomGenerator rng(4242);
    for (int i = 0; i < 20000; ++i) {
        QString key;
        // Keys of 1 to 12 random code page characters; a key equal to the right one is skipped.
        const int len = 1 + static_cast<int>(rng.bounded(12));
        for (int j = 0; j < len; ++j)
            key.append(sys::cp1251ToChar(static_cast<unsigned char>(rng.bounded(256))));
        if (key == kKey)
            continue;
        crypt.DecryptString(cipher, key, true);
        ASSERT_FALSE(crypt.LastDecryptWithCorrectKey()) << i;
    }
    // Random cipher texts of every length under the right key's check characters.
    for (int i = 0; i < 20000; ++i) {
        // Random buffers of 8 to 47 bytes, whole blocks or not, decrypted under the right key.
        QByteArray junk(static_cast<int>(8 + rng.bounded(40)), 0);
        for (auto& b : junk)
            b = static_cast<char>(rng.bounded(256));
        crypt.DecryptString(EncodeBytesAsRadix64(junk), kKey, true);
        ASSERT_FALSE(crypt.LastDecryptWithCorrectKey()) << i;
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The check characters alone are not enough: the buffer must also have been trimmed by a valid
// size descriptor, and the trimmed text must hold both check characters.
TEST_F(CryptTest, AcceptanceNeedsTheTrimAndTheCheckCharacters)
{
    const QByteArray v = sys::toCp1251(QStringLiteral("В"));
    const QByteArray three = "3";
    struct Case
    {
        const char* what;
        QByteArray framed;
        bool accepted;
        QString result;
    };
    // The 16-byte plaintext runs past 24 bytes and is cut by framed. Descriptor 13 is impossible
    // for L = 24, and bytes 0 and 23 are then overwritten with the check characters.
    QByteArray untrimmed = framed(v + "bad descriptor" + three, 13, 24);
    untrimmed.replace(0, 1, v);
    untrimmed.replace(23, 1, three);
    // Eight bytes with the check characters around six others: one block and no header.
    QByteArray oneBlock = v + "123456" + three;
    const Case cases[] = {
        {"check characters around an impossible descriptor", untrimmed, false, sys::fromCp1251(untrimmed)},
        {"one block, no header", oneBlock, false, sys::fromCp1251(oneBlock)},
        {"trimmed, other characters", framed("xyz", 3, 16), false, QStringLiteral("xyz")},
        {"trimmed, empty text inside", framed(v + three, 2, 16), true, QString()},
        {"trimmed, one character", framed(v, 1, 16), false, QStringLiteral("В")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString result = crypt.DecryptString(cipherText(c.framed, kKey), kKey, true);
        EXPECT_EQ(crypt.LastDecryptWithCorrectKey(), c.accepted);
        EXPECT_EQ(result, c.result);
    }

    // 20 bytes are no whole blocks: they come back as they were.
    const QByteArray twenty(20, 'q');
    // None of the 20 bytes is decrypted; each comes back as its own character.
    EXPECT_EQ(crypt.DecryptString(EncodeBytesAsRadix64(twenty), kKey, true), QString(20, u'q'));
    EXPECT_FALSE(crypt.LastDecryptWithCorrectKey());
    // A one-character key puts the same character at both ends.
    EXPECT_EQ(crypt.DecryptString(cipherText(framed("kk", 2, 16), QStringLiteral("k")), QStringLiteral("k"), true),
              QString());
    EXPECT_TRUE(crypt.LastDecryptWithCorrectKey());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CryptTest, EmptyCipherTextIsAFailureShownWithNumberAndDescription)
{
    // Each of these is empty once CR LF pairs and '=' are removed.
    for (const QString& text : {QStringLiteral("=="), QStringLiteral("\r\n"), QStringLiteral("=\r\n=")}) {
        messages.shown.clear();
        setCorrectKeyFlag();
        EXPECT_EQ(crypt.DecryptString(text, kKey, true), QString());
        EXPECT_FALSE(crypt.LastDecryptWithCorrectKey());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].second, QStringLiteral("Остановлено по ошибке:"));
        EXPECT_EQ(messages.shown[0].first,
                  QStringLiteral("#1001: Нет зашифрованного текста: после удаления переводов строк и знаков \"=\" "
                                 "ничего не осталось."));
        // The failure message must not repeat the key.
        EXPECT_FALSE(messages.shown[0].first.contains(kKey));
    }
    // "a" is one 0 byte: not a cipher buffer, but no failure either.
    messages.shown.clear();
    crypt.DecryptString(QStringLiteral("a"), kKey, true);
    EXPECT_FALSE(crypt.LastDecryptWithCorrectKey());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CryptTest, PassThroughCases)
{
    // Empty text: "" whatever the key, nothing drawn.
    EXPECT_EQ(crypt.EncryptString(QString(), kKey, true), QString());
    EXPECT_EQ(crypt.DecryptString(QString(), kKey, true), QString());
    // Nothing was drawn, because the empty text is returned before any header value is needed.
    EXPECT_EQ(random.calls, 0);

    // No key: the text passes unchanged, the flag keeps its value.
    setCorrectKeyFlag();
    EXPECT_EQ(crypt.EncryptString(QStringLiteral("abc"), QString(), true), QStringLiteral("abc"));
    EXPECT_EQ(crypt.DecryptString(QStringLiteral("abc"), QString(), true), QStringLiteral("abc"));
    EXPECT_TRUE(crypt.LastDecryptWithCorrectKey());

    // Switched off: likewise, even with a key.
    crypt.SetActive(false);
    EXPECT_EQ(crypt.EncryptString(QStringLiteral("abc"), kKey, true), QStringLiteral("abc"));
    EXPECT_EQ(crypt.DecryptString(QStringLiteral("abc"), kKey, true), QStringLiteral("abc"));
    EXPECT_TRUE(crypt.LastDecryptWithCorrectKey());
    EXPECT_EQ(random.calls, 0);
}

TEST_F(CryptTest, CallKeyIsForOneCallOnly)
{
    const QString cipher = crypt.EncryptString(QStringLiteral("текст"), kKey, true);
    EXPECT_EQ(crypt.DecryptString(cipher, kKey, true), QStringLiteral("текст"));
    // A call without a key passes the text through: no earlier call's key stayed behind.
    EXPECT_EQ(crypt.EncryptString(QStringLiteral("текст"), QString(), true), QStringLiteral("текст"));
    // The cipher text comes back as it was, since this call has no key.
    EXPECT_EQ(crypt.DecryptString(cipher, QString(), true), cipher);
}

TEST_F(CryptTest, ProgressEvents)
{
    std::vector<int> events;
    // progress is a public callback that clsCrypt passes on to the framed encryption and
    // decryption.
    crypt.progress = [&](std::int32_t p) { events.push_back(p); };
    const QString cipher = crypt.EncryptString(QString(2000, u'ы'), kKey, true);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), 0);
    EXPECT_EQ(events.back(), 100);
    events.clear();
    crypt.DecryptString(cipher, kKey, true);
    EXPECT_EQ(events.back(), -100);
    events.clear();
    // With a foreign key the descriptor is refused, so the closing -100 never comes.
    crypt.DecryptString(cipher, QStringLiteral("чужой"), true);
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back(), -100);
}

TEST(CryptStateTest, KeyInForceIsNeverEmpty)
{
    CryptState state;
    EXPECT_EQ(state.sDefaultKey(), QStringLiteral("Вход3"));
    EXPECT_EQ(state.keyInForce(), QStringLiteral("Вход3"));

    // An empty setting keeps "Вход3" as the default and makes it the current key too.
    state.startUp(QString()); // missing or empty setting
    EXPECT_EQ(state.sDefaultKey(), QStringLiteral("Вход3"));
    EXPECT_EQ(state.sCurrentKey(), QStringLiteral("Вход3"));

    state.startUp(QStringLiteral("Мой ключ"));
    EXPECT_EQ(state.sCurrentKey(), QStringLiteral("Мой ключ"));
    state.setCurrentKey(QStringLiteral("другой"));
    EXPECT_EQ(state.keyInForce(), QStringLiteral("другой"));
    // Clearing the current key falls back to the key that startUp set, so keyInForce is not left
    // empty.
    state.setCurrentKey(QString());
    EXPECT_EQ(state.keyInForce(), QStringLiteral("Мой ключ"));
    EXPECT_EQ(defaultKeyFromSetting(QString()), QStringLiteral("Вход3"));
}

} // namespace
} // namespace qvl::crypto
