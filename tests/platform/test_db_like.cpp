#include "platform/db/jetlike.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include <sys/mman.h>
#include <unistd.h>

using qvl::db::JetLike;
using namespace Qt::StringLiterals;

namespace {

struct LikeCase
{
    const char16_t* pattern;
    const char16_t* text;
    bool expected;
};

void PrintTo(const LikeCase& c, std::ostream* os)
{
    *os << '"' << QString::fromUtf16(c.pattern).toStdString() << "\" vs \"" << QString::fromUtf16(c.text).toStdString()
        << '"';
}

class JetLikeCases : public ::testing::TestWithParam<LikeCase>
{
};

} // namespace

TEST_P(JetLikeCases, MatchesWildcardsSetsAndDigitsCaseInsensitively)
{
    const LikeCase& c = GetParam();
    EXPECT_EQ(JetLike::match(QStringView(c.pattern), QStringView(c.text)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JetLikeCases,
    ::testing::Values(
        // letter case for every alphabet; the built-in LIKE fails the first one
        LikeCase{u"план", u"ПЛАН", true}, LikeCase{u"*план*", u"Мой ПЛАН на год", true},
        LikeCase{u"ПЛАН*", u"план работ", true}, LikeCase{u"*ёж*", u"ЁЖИК", true}, LikeCase{u"ё", u"е", false},
        LikeCase{u"Работа", u"работа1", false}, LikeCase{u"*σ*", u"ΣΟΦΙΑ", true}, LikeCase{u"PLAN", u"plan", true},
        // "*" and "?"
        LikeCase{u"*", u"", true}, LikeCase{u"*", u"a\r\nb", true}, LikeCase{u"a*c", u"a\r\nb\r\nc", true},
        LikeCase{u"?", u"", false}, LikeCase{u"?", u"ж", true}, LikeCase{u"a?c", u"abbc", false},
        LikeCase{u"*ab", u"aab", true}, LikeCase{u"*a*b*", u"xaxbx", true}, LikeCase{u"a*b*c", u"acb", false},
        LikeCase{u"", u"", true}, LikeCase{u"", u"a", false},
        // "#" is one digit 0-9
        LikeCase{u"#", u"5", true}, LikeCase{u"#", u"0", true}, LikeCase{u"#", u"9", true}, LikeCase{u"#", u"a", false},
        LikeCase{u"#", u"/", false}, LikeCase{u"#", u":", false}, LikeCase{u"#1", u"21", true},
        LikeCase{u"[#]1", u"#1", true}, LikeCase{u"[#]1", u"21", false},
        // sets, negated sets and ranges, case-insensitive
        LikeCase{u"[*]", u"*", true}, LikeCase{u"[*]", u"a", false}, LikeCase{u"a[?]", u"a?", true},
        LikeCase{u"a[?]", u"ab", false}, LikeCase{u"[[]", u"[", true}, LikeCase{u"a[[]b", u"a[b", true},
        LikeCase{u"[a-c]", u"B", true}, LikeCase{u"[a-c]", u"d", false}, LikeCase{u"[а-в]", u"Б", true},
        LikeCase{u"[а-я]", u"Ё", true}, LikeCase{u"[!a]", u"b", true}, LikeCase{u"[!a]", u"A", false},
        LikeCase{u"[!a-c]x", u"dx", true}, LikeCase{u"[!a-c]x", u"Bx", false}, LikeCase{u"[a-]", u"-", true},
        LikeCase{u"[-a]", u"-", true}, LikeCase{u"[xyz]", u"Y", true}, LikeCase{u"[]", u"", true},
        LikeCase{u"a[]b", u"ab", true}, LikeCase{u"[!]", u"q", true},
        // "]" outside a set, and characters that are wildcards elsewhere but not here
        LikeCase{u"]", u"]", true}, LikeCase{u"a]", u"a]", true}, LikeCase{u"50%", u"50%", true},
        LikeCase{u"50%", u"500", false}, LikeCase{u"a_c", u"abc", false},
        // the recycle-bin mark
        LikeCase{u"(RECYCLER)*", u"(recycler)x", true}, LikeCase{u"(RECYCLER)*", u"(RECYCLER)", true},
        LikeCase{u"(RECYCLER)*", u"x(RECYCLER)", false}, LikeCase{u"(RECYCLER)*", u"", false}));

TEST(JetLike, InvalidPatternsAreRecognisedAndMatchNothing)
{
    for (const char16_t* p : {u"[", u"a[b", u"[a-", u"[!", u"*[abc", u"[z-a]", u"[я-а]"}) {
        SCOPED_TRACE(QString::fromUtf16(p).toStdString());
        EXPECT_FALSE(JetLike::validate(p));
        EXPECT_FALSE(JetLike::match(p, u"a[b"));
    }
    for (const char16_t* p : {u"", u"]", u"[]", u"[!]", u"[[]", u"a-z", u"[a-a]", u"*?#"}) {
        SCOPED_TRACE(QString::fromUtf16(p).toStdString());
        EXPECT_TRUE(JetLike::validate(p));
    }
}

// Patterns of the forms "*lit*", "lit*", "*lit" and "lit" take a shortcut; a set of one letter
// forces the general matcher, which must give the same answers.
TEST(JetLike, ShortcutAgreesWithGeneralMatcher)
{
    const std::pair<const char16_t*, const char16_t*> pairs[] = {{u"*план*", u"*[п]лан*"},
                                                                 {u"план*", u"[п]лан*"},
                                                                 {u"*план", u"*[п]лан"},
                                                                 {u"план", u"[п]лан"},
                                                                 {u"*(RECYCLER)*", u"*[(]RECYCLER)*"}};
    const char16_t* texts[] = {u"",  u"план",   u"ПЛАН",           u"Мой План",    u"планы",
                               u"п", u"ппланн", u"(recycler)план", u"x(RECYCLER)", u"пла н"};
    for (const auto& [fast, general] : pairs)
        for (const char16_t* text : texts) {
            SCOPED_TRACE(QString::fromUtf16(fast).toStdString() + " / " + QString::fromUtf16(text).toStdString());
            EXPECT_EQ(JetLike::match(fast, text), JetLike::match(general, text));
        }
}

TEST(JetLike, OneCompiledPatternServesManyTexts)
{
    const JetLike like(u"[!0-9]*#");
    EXPECT_TRUE(like.isValid());
    EXPECT_TRUE(like.matches(u"a1"));
    EXPECT_TRUE(like.matches(u"Жюри 2"));
    EXPECT_FALSE(like.matches(u"12"));
    EXPECT_FALSE(like.matches(u"ab"));
}

TEST(JetSortOrder, IgnoresCaseAndPutsYoAfterYe)
{
    QStringList words{u"Я"_s, u"ж"_s, u"ё"_s, u"Е"_s, u"еж"_s, u"а"_s, u"b"_s, u"Ёлка"_s, u"елка"_s};
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return qvl::db::jetSortCompare(a, b) < 0; });
    EXPECT_EQ(words, (QStringList{u"b"_s, u"а"_s, u"Е"_s, u"еж"_s, u"елка"_s, u"ё"_s, u"Ёлка"_s, u"ж"_s, u"Я"_s}));
    EXPECT_EQ(qvl::db::jetSortCompare(u"Работа", u"РАБОТА"), 0);
}

// SQLite hands the function and the collations UTF-8; they must agree with the UTF-16 rules.
TEST(JetLike, Utf8TextGivesTheSameAnswers)
{
    const QStringList patterns{u""_s,        u"*"_s,       u"kelvin"_s,        u"KELVIN*"_s, u"*mass*"_s,
                               u"*план*"_s,  u"ёж*"_s,     u"*Σοφία"_s,        u"*zebra*"_s, u"(RECYCLER)*"_s,
                               u"*a?c*"_s,   u"[k-s]*"_s,  u"*😀*"_s,           u"*ß*"_s,     u"*#*"_s,
                               u"?работа"_s, u"работа*"_s, u"\uFEFFработа*"_s, u"*работа"_s, u"?работ?"_s};
    const QStringList texts{u""_s,
                            u"Kelvin"_s,
                            u"\u212Aelvin"_s,          // KELVIN SIGN folds to "k"
                            u"ma\u017F\u017F media"_s, // LONG S folds to "s"
                            u"Мой ПЛАН на год"_s,
                            u"ЁЖИК"_s,
                            u"ΣΟΦΊΑ σοφία"_s,
                            u"the Zebra crossing"_s,
                            u"(recycler)x"_s,
                            u"abc 😀 ÀÇ"_s,
                            u"STRAßE"_s,
                            u"zebr"_s,
                            u"\uFEFFРабота"_s, // a leading byte-order mark is a character like any other
                            u"\uFEFF\uFEFFРабота"_s};
    for (const QString& p : patterns) {
        const JetLike like(p);
        for (const QString& t : texts) {
            const QByteArray utf8 = t.toUtf8();
            EXPECT_EQ(like.matchesUtf8(utf8.constData(), utf8.size()), like.matches(t))
                << p.toStdString() << " / " << t.toStdString();
        }
    }
    EXPECT_TRUE(JetLike(u""_s).matchesUtf8(nullptr, 0));
    EXPECT_FALSE(JetLike(u"?"_s).matchesUtf8(nullptr, 0));
}

// "*lit*" on UTF-8 finds its candidates by one letter's last byte, which other letters share
// ("º", "Ѻ" end like "к"; "Ѐ" ends like "р", "ѐ" like "А"), and matches the rest around it.
TEST(JetLike, Utf8ContainsFindsEveryCaseAroundAnyLetter)
{
    struct Case
    {
        const char* pattern;
        QByteArray text;
        bool expected;
    };
    const Case cases[] = {
        {"*квазар*", "КВАЗАР", true},
        {"*квазар*", "далёкий Квазар.", true},
        {"*квазар*", "кВаЗаР", true},
        {"*квазар*", "квазаР", true},
        {"*КВАЗАР*", "ква квази квазар", true},
        {"*квазар*", "квазаp", false}, // Latin "p"
        {"*квазар*", "ква зар", false},
        {"*квазар*", "xвазар", false},
        {"*квазар*", "вазар", false},
        {"*аза*", "ааза", true},
        {"*ёж*", "ЁЖИК", true},
        {"*ЁЖ*", "ёжик", true},
        {"*ёж*", "ЕЖИК", false},
        {"*елка*", "ёлка", false},
        {"*ѐж*", "ЀЖ", true},
        {"*Ѐ*", "ѐ", true},
        {"*ѐ*", "р", false},
        {"*ѐ*", "А", false},
        {"*Ѐ*", "ар", false},
        {"*к*", "º", false},
        {"*к*", "Ѻ", false},
        {"*к*", "ѻºК", true},
        {"*ok*", "O\u212A", true}, // KELVIN SIGN folds to "k"
        {"*\u212A*", "ok", true},
        {"*mass*", "MA\u017F\u017F", true}, // LONG S folds to "s"
        {"*straße*", "STRA\u1E9EE", true},  // CAPITAL SHARP S folds to "ß", a byte longer
        {"*ß*", "ss", false},
        {"*аб*", "б", false},
        {"*аб*", "а", false},
        {"*ба*", "бба", true},
        {"*к*", "\xBA", false},        // a lone continuation byte
        {"*к*", "\xD0\xD0\xBA", true}, // a lone lead byte before "к"
        {"*кв*", "\xD0\xBA\xBA\xD0\xB2", false},
        // letters with more case forms than two: т has four, θ four of one length
        {"*т*", "дом", false},
        {"*т*", "\xE1\xB2\x85", true}, // U+1C85 folds to т
        {"*тот*", "ТоТ", true},
        {"*тот*", "\xE1\xB2\x84\xE1\xB2\x82\xD0\xA2", true}, // ᲄᲂТ
        {"*тот*", "\xE1\xB2\x84\xE1\xB2\x82", false},
        {"*вот*", "\xE1\xB2\x80\xD0\x9E\xE1\xB2\x85", true}, // ᲀОᲅ
        {"*сто*", "рост\xE1\xB2\x82к", true},
        {"*дъ*", "\xE1\xB2\x81\xE1\xB2\x86", true}, // ᲁᲆ
        {"*ᲂ*", "О", true},
        {"*θ*", "abc", false},
        {"*θ*", "ϑ", true},
        {"*θ*", "ϴ", true},
        {"*ϑ*", "Θθ", true},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        const JetLike like(pattern);
        EXPECT_EQ(like.matchesUtf8(c.text.constData(), c.text.size()), c.expected)
            << c.pattern << " / " << c.text.toStdString();
        EXPECT_EQ(like.matches(qvl::db::textFromUtf8(c.text.constData(), c.text.size())), c.expected)
            << c.pattern << " / " << c.text.toStdString();
    }
}

// Texts and masks drawn from letters whose bytes are alike, and stray bytes: the UTF-8 search gives
// what the same mask gives on the text read as characters.
TEST(JetLike, Utf8ContainsAgreesWithTheTextOnLookAlikeBytes)
{
    const char* const letters[] = {
        "к",      "К", "з", "З",      "а",      "А", "º",      "Ѻ",      "ё",      "Ё", "е", "Е", "Ѐ",      "ѐ", "р",
        "Р",      "k", "K", "\u212A", "s",      "S", "\u017F", "ß",      "\u1E9E", " ", "в", "В", "\u1C80", "о", "О",
        "\u1C82", "т", "Т", "\u1C84", "\u1C85", "ъ", "Ъ",      "\u1C86", "θ",      "ϑ", "ϴ", "Θ", "\uFFFD"};
    const char* const strays[] = {"\xBA", "\xD0", "\xD1", "\xE2\x84", "\xE1", "\xE1\xB2", "\xFF", "\xEF\xBF"};
    // "?", "#" and sets send a mask through the general matcher and its prefilter.
    const char* const wild[] = {"?", "#", "[т]", "[!о]", "*"};
    std::mt19937 rng(35);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 40000; ++round) {
        QByteArray mask = pick(4) ? "*" : "";
        for (int i = 1 + pick(4); i > 0; --i)
            mask += pick(10) ? letters[pick(int(std::size(letters)))] : wild[pick(int(std::size(wild)))];
        if (pick(4))
            mask += "*";
        QByteArray text;
        // Long enough texts that the 32- and 16-byte blocks of the search both see candidates.
        for (int i = pick(round % 2 ? 100 : 20); i > 0; --i)
            text += pick(8) ? letters[pick(int(std::size(letters)))] : strays[pick(int(std::size(strays)))];
        const JetLike like(QString::fromUtf8(mask));
        ASSERT_EQ(like.matchesUtf8(text.constData(), text.size()),
                  like.matches(qvl::db::textFromUtf8(text.constData(), text.size())))
            << mask.toStdString() << " / " << text.toHex(' ').toStdString();
    }
}

// Every case form of every letter of a word, at every place of a text long enough for the block
// search: a form left out of one block test, or one letter's forms taken for another's, misses some.
TEST(JetLike, Utf8ContainsFindsEveryCaseFormAtEveryPlace)
{
    // Each word in its case forms; the last of each is a near miss that must not match.
    struct Word
    {
        const char* mask;
        std::vector<const char*> forms;
        const char* nearMiss;
    };
    const Word words[] = {
        {"*квазар*", {"квазар", "КВАЗАР", "кВаЗаР", "КвАзАр", "квазаР"}, "квазаp"},
        {"*тот*", {"тот", "ТОТ", "тОт", "ТоТ", "\u1C84\u1C82\u1C85", "т\u1C82Т"}, "тоn"},
        {"*вот*", {"вот", "ВОТ", "вОт", "ВоТ", "\u1C80о\u1C84"}, "вит"},
        {"*сто*", {"сто", "СТО", "сТо", "СтО", "\u1C83\u1C85\u1C82"}, "стп"},
        {"*ность*", {"ность", "НОСТЬ", "нОсТь", "НоСтЬ"}, "носсь"},
        {"*дъ*", {"дъ", "ДЪ", "дЪ", "Дъ", "\u1C81\u1C86"}, "дь"},
        {"*zenith*", {"zenith", "ZENITH", "zEnItH", "ZeNiTh"}, "zenitx"},
        {"*ok*", {"ok", "OK", "oK", "Ok", "o\u212A"}, "ol"},
        {"*θα*", {"θα", "ΘΑ", "ϑα", "ϴΑ"}, "θβ"},
        {"*ασ*", {"ασ", "ΑΣ", "ας", "Ας", "αΣ"}, "αο"}, // σ: three forms of one length
        {"*σα*", {"σα", "ΣΑ", "ςα", "ςΑ"}, "οα"},
        {"*ъ*", {"ъ", "Ъ", "\u1C86"}, "ь"},
    };
    const QByteArray filler = QByteArrayLiteral("Мне нравится эта река и лес, the river and forest; далее ещё немного "
                                                "слов, и ещё одна строка для длинного текста.");
    for (const Word& w : words) {
        const JetLike like(QString::fromUtf8(w.mask));
        ASSERT_FALSE(like.matchesUtf8(filler.constData(), filler.size())) << w.mask;
        std::vector<std::pair<const char*, bool>> parts;
        for (const char* f : w.forms)
            parts.emplace_back(f, true);
        parts.emplace_back(w.nearMiss, false);
        for (const auto& [part, expected] : parts)
            for (qsizetype at = 0; at <= filler.size(); ++at) {
                // Only at character starts, so that the filler stays valid text.
                if ((static_cast<unsigned char>(filler[std::min(at, filler.size() - 1)]) & 0xC0) == 0x80)
                    continue;
                const QByteArray text = filler.left(at) + part + filler.mid(at);
                ASSERT_EQ(like.matchesUtf8(text.constData(), text.size()), expected)
                    << w.mask << " / " << part << " at " << at;
                ASSERT_EQ(like.matches(QString::fromUtf8(text)), expected) << w.mask << " / " << part << " at " << at;
            }
    }
}

// A mask with "?" or "#" beside a short literal run: each found run's neighbours are checked in the
// bytes around it, a "?" standing for a character of one to three bytes (never for half of one of
// four), a "#" for one digit. Each such part, and a near miss, at every place of a text long enough
// for the block search, from its first byte to its last.
TEST(JetLike, Utf8MasksFindTheLettersBesideAWildcardAtEveryPlace)
{
    struct Mask
    {
        const char* mask;
        std::vector<const char*> parts; // "_" stands for each unit the wildcard is given
        const char* nearMiss;
    };
    const Mask masks[] = {
        {"*сл?во*", {"сл_во", "СЛ_ВО", "сЛ_Во"}, "сл_вп"},
        {"*к?за*", {"к_за", "К_ЗА"}, "л_за"},
        {"*сл#во*", {"сл_во", "Сл_вО"}, "сл_ва"},
        {"*ab?c*", {"ab_c", "AB_C"}, "ab_d"},
        {"*ф?щ*", {"ф_щ", "Ф_Щ"}, "ф_ш"},
        {"*сл??во*", {"сл__во", "СЛ__ВО"}, "сл__ов"},
        {"*ъ?[аб]*", {"ъ_а", "Ъ_б"}, "ь_а"},
    };
    const char* const units[] = {"x", "ж", "€", "7", "\U0001F600", " ", "\u1C80"};
    const QByteArray filler = QByteArrayLiteral("Мне нравится эта река и лес, the river and forest; далее ещё немного "
                                                "слов, и ещё одна строка для длинного текста.");
    for (const Mask& m : masks) {
        const JetLike like(QString::fromUtf8(m.mask));
        ASSERT_FALSE(like.matchesUtf8(filler.constData(), filler.size())) << m.mask;
        std::vector<const char*> parts = m.parts;
        parts.push_back(m.nearMiss);
        int found = 0;
        for (const char* pattern : parts)
            for (const char* unit : units) {
                const QByteArray part = QByteArray(pattern).replace('_', unit);
                for (qsizetype at = 0; at <= filler.size(); ++at) {
                    if ((static_cast<unsigned char>(filler[std::min(at, filler.size() - 1)]) & 0xC0) == 0x80)
                        continue;
                    const QByteArray text = filler.left(at) + part + filler.mid(at);
                    const bool expected = like.matches(QString::fromUtf8(text));
                    ASSERT_EQ(like.matchesUtf8(text.constData(), text.size()), expected)
                        << m.mask << " / " << part.toStdString() << " at " << at;
                    ASSERT_FALSE(expected && pattern == m.nearMiss) << m.mask << " / " << part.toStdString();
                    found += expected ? 1 : 0;
                }
            }
        EXPECT_GT(found, 0) << m.mask;
    }
}

// The search reads bytes beside a start, before the literal too: none of them outside the text. The
// text lies against an unreadable page on either side, so that a byte read past it stops the test.
TEST(JetLike, Utf8SearchReadsNothingOutsideTheText)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    auto* pages = static_cast<unsigned char*>(mmap(nullptr, 3 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_READ | PROT_WRITE), 0);
    const char* const masks[] = {"*сл?во*", "*к?за*", "*сл#во*", "*квазар*", "*ab?c*", "*zenith*"};
    const QByteArray filler = QByteArrayLiteral("Мне нравится эта река и лес, the river and forest; далее ещё немного "
                                                "слов, и ещё одна строка для длинного текста.");
    for (const char* mask : masks) {
        const JetLike like(QString::fromUtf8(mask));
        for (qsizetype size = 0; size <= filler.size(); ++size) {
            const QByteArray text = filler.left(size);
            for (unsigned char* at : {pages + page, pages + 2 * page - std::size_t(size)}) {
                std::memcpy(at, text.constData(), std::size_t(size));
                EXPECT_EQ(like.matchesUtf8(reinterpret_cast<const char*>(at), size),
                          like.matches(QString::fromUtf8(text)))
                    << mask << " / " << size;
            }
        }
    }
    munmap(pages, 3 * page);
}

// A byte that is not UTF-8 reads as U+FFFD for every shape of a mask, as a real U+FFFD does.
TEST(JetLike, InvalidBytesMatchTheReplacementCharacter)
{
    struct Case
    {
        const char* pattern;
        QByteArray text;
        bool expected;
    };
    const Case cases[] = {
        {"*\uFFFD*",
         "a\xFF"
         "b",
         true},
        {"*\uFFFD*", "\xD0", true},
        {"*\uFFFD*", "ab", false},
        {"*\uFFFD*", "\xEF\xBF\xBD", true},
        {"\uFFFD*",
         "\xFF"
         "abc",
         true},
        {"\uFFFD*", "a\xFF", false},
        {"\uFFFD", "\xFF", true},
        {"\uFFFD", "\xE1\xB2", false}, // two bytes, two characters
        {"\uFFFD\uFFFD", "\xE1\xB2", true},
        {"*\uFFFD", "abc\xFF", true},
        {"*а\uFFFDб*",
         "ха\xBA"
         "бы",
         true},
        {"а\uFFFDб*",
         "а\xEF\xBF\xBD"
         "бв",
         true},
        {"*\uFFFD*", "\xEF\xBF", true},
        {"*?\uFFFD*", "a\xFF", true},
    };
    for (const Case& c : cases) {
        const JetLike like(QString::fromUtf8(c.pattern));
        EXPECT_EQ(like.matchesUtf8(c.text.constData(), c.text.size()), c.expected)
            << c.pattern << " / " << c.text.toHex(' ').toStdString();
        EXPECT_EQ(like.matches(qvl::db::textFromUtf8(c.text.constData(), c.text.size())), c.expected)
            << c.pattern << " / " << c.text.toHex(' ').toStdString();
    }
}

// Masks as users type them (parts of common Russian words, sometimes with "?" or "#") on texts of
// such words in any letter case, now and then with the rarer case forms of в, д, о, с, т, ъ: the
// UTF-8 search gives what the mask gives on the text read as characters.
TEST(JetLike, RussianMasksAgreeWithTheTextReadAsCharacters)
{
    const QStringList words =
        QStringLiteral("что это как так вот тот сто дом год день раз всё она они было быть только ещё "
                       "может сказать время человек дело жизнь работа слово место вопрос сторона ответ "
                       "город вода ночь стол конец часть голова дверь тысяча ность квант квазар второй "
                       "сегодня здесь потом тоже тогда очень должен подобный Москва 2024 text the")
            .split(u' ');
    // The rarer case forms, each put in place of the letter it folds to.
    const std::pair<char16_t, char16_t> rare[] = {{u'в', 0x1C80}, {u'д', 0x1C81}, {u'о', 0x1C82}, {u'с', 0x1C83},
                                                  {u'т', 0x1C84}, {u'т', 0x1C85}, {u'ъ', 0x1C86}};
    std::mt19937 rng(40);
    auto pick = [&](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    auto randomCase = [&](QString s) {
        for (QChar& c : s) {
            if (pick(3) == 0)
                c = c.toUpper();
            if (pick(40) == 0)
                for (const auto& [plain, form] : rare)
                    if (c.toLower() == QChar(plain))
                        c = QChar(form);
        }
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString& word = words[pick(words.size())];
        const qsizetype from = pick(word.size());
        QString part = randomCase(word.mid(from, 1 + pick(word.size() - from)));
        if (pick(5) == 0)
            part[pick(part.size())] = pick(4) ? u'?' : u'#';
        const QString mask = (pick(6) ? u"*"_s : QString()) + part + (pick(6) ? u"*"_s : QString());
        QString text;
        for (qsizetype n = pick(round % 3 ? 60 : 8); n > 0; --n)
            text += randomCase(words[pick(words.size())]) + (pick(8) ? u" "_s : u"\n"_s);
        const QByteArray utf8 = text.toUtf8();
        const JetLike like(mask);
        ASSERT_EQ(like.matchesUtf8(utf8.constData(), utf8.size()), like.matches(text))
            << mask.toStdString() << " / " << text.toStdString();
    }
}

TEST(JetSortOrder, Utf8OrdersAgreeWithUtf16)
{
    const QStringList words{u""_s,  u"a"_s, u"A"_s,      u"ab"_s,     u"ё"_s,     u"Е"_s,     u"ж"_s,
                            u"я"_s, u"😀"_s, u"\uFF21"_s, u"\uE000"_s, u"Zebra"_s, u"zebra!"_s};
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const QString& a : words)
        for (const QString& b : words) {
            const QByteArray ua = a.toUtf8();
            const QByteArray ub = b.toUtf8();
            EXPECT_EQ(sign(qvl::db::jetSortCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
                      sign(qvl::db::jetSortCompare(a, b)))
                << a.toStdString() << " / " << b.toStdString();
        }
}

TEST(JetNoCase, EqualExactlyWhenTheCaseFoldedTextsAreEqual)
{
    const QStringList words{u""_s,  u"a"_s, u"A"_s,      u"ab"_s,     u"Ёж"_s,    u"ёЖ"_s,     u"еж"_s,    u"ж"_s,
                            u"😀"_s, u"Я"_s, u"\uFF21"_s, u"\uFF41"_s, u"Zebra"_s, u"zebra!"_s, u"ΣΟΦΊΑ"_s, u"σοφία"_s};
    auto noCase = [](const QString& a, const QString& b) {
        const QByteArray ua = a.toUtf8();
        const QByteArray ub = b.toUtf8();
        return qvl::db::jetNoCaseCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const QString& a : words)
        for (const QString& b : words) {
            EXPECT_EQ(noCase(a, b) == 0, a.toCaseFolded() == b.toCaseFolded())
                << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(sign(noCase(a, b)), -sign(noCase(b, a))) << a.toStdString() << " / " << b.toStdString();
        }
}
