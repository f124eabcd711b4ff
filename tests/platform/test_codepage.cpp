/*
 * Checks the program's CP1251 conversions byte by byte against glibc's iconv, pins the code points
 * the program refers to by number, and shows what happens to characters outside the code page in
 * each direction.
 */
#include "platform/sys/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace qvl::sys;

namespace {

// glibc's own CP1251 converter, the reference for every defined byte.
QChar iconvChar(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    char in = static_cast<char>(byte);
    char16_t out = 0;
    char* pin = &in;
    char* pout = reinterpret_cast<char*>(&out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    // iconv returns -1 for a byte it cannot convert; that case yields a null QChar.
    return rc == static_cast<size_t>(-1) ? QChar() : QChar(out);
}

} // namespace

TEST(CodePage, EveryByteAgreesWithGlibcAndRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        const QChar ch = cp1251ToChar(static_cast<unsigned char>(b));
        // Byte 0x98 is left out of the glibc comparison; its mapping to U+0098 is pinned in the
        // next test, and it must still round-trip.
        if (b != 0x98) {
            EXPECT_EQ(ch, iconvChar(static_cast<unsigned char>(b))) << "byte " << b;
        }
        bool ok = false;
        // Every byte must map to a character that maps back to the same byte with ok set.
        EXPECT_EQ(charToCp1251(ch, &ok), b) << "byte " << b;
        EXPECT_TRUE(ok);
    }
}

TEST(CodePage, CodesTheProgramUsesByNumber)
{
    EXPECT_EQ(ansiChar(175), QChar(0x0407)); // Ї, the description separator
    EXPECT_EQ(ansiChar(179), QChar(0x0456));
    EXPECT_EQ(ansiChar(191), QChar(0x0457));
    EXPECT_EQ(ansiChar(171), QChar(0x00AB));
    EXPECT_EQ(ansiChar(187), QChar(0x00BB));
    EXPECT_EQ(ansiChar(0x98), QChar(0x0098));
}

TEST(CodePage, TextOutsideTheCodePageBecomesQuestionMarks)
{
    bool ok = true;
    // U+4E2D has no CP1251 byte, so it becomes '?' with ok false; read back, that '?' stays a
    // literal question mark.
    EXPECT_EQ(charToCp1251(QChar(0x4E2D), &ok), '?');
    EXPECT_FALSE(ok);
    const QString text = QStringLiteral("Вход3 ё\u4E2D");
    const QByteArray bytes = toCp1251(text);
    EXPECT_EQ(bytes, QByteArray("\xC2\xF5\xEE\xE4" "3 \xB8?"));
    EXPECT_EQ(fromCp1251(bytes), QStringLiteral("Вход3 ё?"));
}
