#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qvl::db {

// The Like test of the store's queries: "*" any run (also empty, also across line breaks), "?" one
// character, "#" one digit 0-9, "[list]" / "[!list]" a set with "a-z" ranges, "]" outside a set
// a literal, "[]" matches nothing (zero characters). Letter case is ignored for every alphabet
// (QChar::toCaseFolded). Characters are UTF-16 units. A pattern with an unclosed "[" or a
// descending range is invalid.
class JetLike
{
public:
    explicit JetLike(QStringView pattern);

    bool isValid() const { return m_valid; }
    // An invalid pattern matches nothing.
    bool matches(QStringView text) const;

    // The same test on UTF-8 text as SQLite stores it; the plain shapes ("lit", "lit*", "*lit*")
    // search the bytes without converting them.
    bool matchesUtf8(const char* text, qsizetype size) const;

    static bool match(QStringView pattern, QStringView text);
    static bool validate(QStringView pattern);

private:
    enum class Kind : std::uint8_t { Literal, AnyChar, Digit, Star, Set };
    struct Token
    {
        Kind kind;
        char16_t ch = 0; // Literal: the case-folded character
        int set = -1;    // Set: index into m_sets
    };
    struct CharSet
    {
        bool negated = false;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges; // sort keys, inclusive
    };
    // Patterns that reduce to a plain case-insensitive comparison.
    enum class Shape : std::uint8_t { General, Everything, Equals, StartsWith, EndsWith, Contains };

    bool matchOne(const Token& token, char16_t c) const;
    // Whether the literal matches the UTF-8 text at byte pos; end receives the byte after it.
    bool literalAtUtf8(const unsigned char* text, std::size_t size, std::size_t pos, std::size_t& end) const;
    // Whether the literal matches the UTF-8 text with the last byte of its anchor character at byte last.
    bool literalAroundUtf8(const unsigned char* text, std::size_t size, std::size_t last) const;
    bool containsUtf8(const unsigned char* text, std::size_t size) const;
    bool containsPairUtf8(const unsigned char* text, std::size_t size, std::size_t first, std::size_t last) const;
    bool matchGeneral(QStringView text) const;

    std::vector<Token> m_tokens;
    std::vector<CharSet> m_sets;
    QString m_literal;
    // Per literal character, the UTF-8 forms of every character that folds to it.
    std::vector<std::vector<std::string>> m_utf8Forms;
    // "*lit*" looks for the last bytes of one character's forms, the character whose bytes are rarest
    // in text: the first byte of a Cyrillic letter is the same for almost every letter, the last
    // tells the letter apart.
    std::size_t m_anchor = 0;                     // index of that character in the literal
    std::array<bool, 256> m_anchorLast{};         // the last bytes of its forms
    std::vector<unsigned char> m_anchorLastBytes; // the same as a list
    // When the character after the anchor has forms of one length, its last byte lies that far
    // after the anchor's: testing both bytes at once leaves few candidates even for common letters.
    std::size_t m_pairDistance = 0; // 0: no such pair
    std::array<bool, 256> m_pairLast{};
    std::vector<unsigned char> m_pairLastBytes;
    Shape m_shape = Shape::General;
    bool m_valid = true;
};

// Stored UTF-8 to text, every character kept: QString::fromUtf8 would drop a leading U+FEFF.
// The one reader of stored texts and of Like patterns, so that every shape of a pattern sees the
// same characters.
QString textFromUtf8(const char* data, qsizetype size);

// The collation order: case-folded UTF-16 units, except that "ё" ranks right after "е".
std::uint32_t jetSortKey(char16_t c);
// JETSORT: case-insensitive order by jetSortKey; locale-independent.
int jetSortCompare(QStringView a, QStringView b);
// The same order on UTF-8 text, as the registered collation JETSORT sees it.
int jetSortCompareUtf8(const char* a, int sizeA, const char* b, int sizeB);
// JETNOCASE: case-insensitive equality of UTF-8 texts (and a consistent order for GROUP BY).
int jetNoCaseCompareUtf8(const char* a, int sizeA, const char* b, int sizeB);

} // namespace qvl::db
