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

    // One character's forms of its folded form's byte length (its main forms), each form's bytes
    // packed into a number for a quick compare.
    struct MainForms
    {
        MainForms() = default;
        // forms: the folded character's first.
        explicit MainForms(const std::vector<std::string>& forms);
        // Whether one of the forms starts at p, which has length bytes.
        bool at(const unsigned char* p) const;

        std::size_t length = 0;
        std::vector<std::uint32_t> packed;
    };

    // The byte search for a literal in UTF-8 text, "*lit*" and the general matcher's prefilter. Each
    // character's forms of its folded form's byte length are its main forms; in a text without its
    // other forms (U+1C80.. for в, д, о, с, т, ъ, the Kelvin sign for k) the literal has one byte
    // length, so two of its bytes at fixed distances pick the candidates, many positions at a time.
    class LiteralSearch
    {
    public:
        // A byte that every match has near the literal, at one of spread offsets in a row from at
        // (from the literal's start, negative before it): a letter past a "?". The blocks test it in
        // place of a third byte when the literal has none of a third character.
        struct Loose
        {
            std::ptrdiff_t at = 0;
            std::size_t spread = 0;
            std::vector<unsigned char> values;
        };

        LiteralSearch() = default;
        explicit LiteralSearch(const std::vector<std::vector<std::string>>& forms, const Loose* loose = nullptr);

        // Empty also when no byte of the literal has few enough values to be searched for.
        bool empty() const { return m_main.empty(); }
        std::size_t length() const { return m_length; }
        // Whether the text holds a form of another byte length: then only the text read as characters
        // gives the answer.
        bool otherFormsIn(const unsigned char* text, std::size_t size) const;
        // The first start at or after from of the literal in main forms, or size when there is none.
        std::size_t find(const unsigned char* text, std::size_t size, std::size_t from) const;
        // The same, for the first start that accept(start) also takes.
        template <typename Accept>
        std::size_t findWhere(const unsigned char* text, std::size_t size, std::size_t from, Accept accept) const;

    private:
        bool mainFormsAt(const unsigned char* text, std::size_t start) const;
        // Whether the loose byte is at one of its places from start that lie in the text.
        bool nearby(const unsigned char* text, std::size_t size, std::size_t start) const;

        std::vector<MainForms> m_main;
        std::vector<std::size_t> m_offsets; // each character's first byte in the literal
        std::size_t m_length = 0;
        std::vector<std::string> m_other;
        std::vector<unsigned char> m_otherLeads; // their first bytes, each once
        // The three bytes tested (one twice when the literal has fewer with few values), each
        // matching one of its three needles, of which m_needleCount differ at most; m_sets has bit s
        // for the values of the byte s.
        std::size_t m_at[3] = {0, 0, 0};
        unsigned char m_needles[9] = {};
        std::size_t m_needleCount = 1;
        // The loose byte: its offset from a start and its spread (0: none); m_sets has bit 3 for
        // its values.
        std::ptrdiff_t m_looseAt = 0;
        std::size_t m_spread = 0;
        std::array<std::uint8_t, 256> m_sets{};
    };

    // A token beside the run of "*seg*" as the bytes around a found run can check it: a literal
    // character's main forms, a digit, or any one unit.
    struct Step
    {
        enum Kind : std::uint8_t { Literal, Digit, Any } kind;
        MainForms forms;
    };
    // Whether the steps can match the bytes going forward from base, or back from it.
    static bool stepsHold(const std::vector<Step>& steps, const unsigned char* text, std::size_t size, std::size_t base,
                          bool forward);

    // A byte of the run's neighbours that the block search can test, if there is one.
    LiteralSearch::Loose looseByte(std::size_t runBytes) const;

    bool matchOne(const Token& token, char16_t c) const;
    // Whether the literal matches the UTF-8 text at byte pos; end receives the byte after it.
    bool literalAtUtf8(const unsigned char* text, std::size_t size, std::size_t pos, std::size_t& end) const;
    void prepareRun(bool leadingStar, bool trailingStar);
    bool generalUtf8(const char* data, std::size_t size) const;
    bool matchGeneral(QStringView text) const;

    std::vector<Token> m_tokens;
    std::vector<CharSet> m_sets;
    QString m_literal;
    // Per literal character, the UTF-8 forms of every character that folds to it.
    std::vector<std::vector<std::string>> m_utf8Forms;
    // "*lit*": the literal; general patterns: their longest literal run, which a text must hold.
    LiteralSearch m_search;
    // "*seg*" without a star inside: the units of seg before and after the run, so that a found run
    // needs only the text around it read as characters.
    bool m_localRun = false;
    // Its tokens before the run (nearest first) and after it; every literal character of the
    // pattern, whose other forms send a text to be read whole.
    std::vector<Step> m_stepsBefore;
    std::vector<Step> m_stepsAfter;
    LiteralSearch m_allLiterals;
    std::size_t m_unitsBefore = 0;
    std::size_t m_unitsAfter = 0;
    // The literal holds U+FFFD, which every byte that is not UTF-8 reads as: no byte search.
    bool m_replacement = false;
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
