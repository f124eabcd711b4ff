#include "platform/db/jetlike.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define QVL_PAIR_SCAN 1
#else
#define QVL_PAIR_SCAN 0
#endif

namespace qvl::db {

namespace {

inline char16_t fold(char16_t c)
{
    return QChar(c).toCaseFolded().unicode();
}

constexpr char16_t kYo = 0x0451; // ё
constexpr char16_t kIe = 0x0435; // е

inline std::uint32_t keyOfFolded(char16_t f)
{
    // Code point order would put ё after я; the general sort order keeps it next to е.
    if (f == kYo)
        return std::uint32_t(kIe) * 2 + 1;
    return std::uint32_t(f) * 2;
}

inline bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Every character whose case folding gives folded (folded itself included).
std::vector<char16_t> preimages(char16_t folded)
{
    static const auto table = [] {
        std::unordered_map<char16_t, std::vector<char16_t>> t;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (isSurrogate(char16_t(c)))
                continue;
            const char16_t f = fold(char16_t(c));
            if (f == c)
                continue;
            auto& v = t[f];
            if (v.empty())
                v.push_back(f);
            v.push_back(char16_t(c));
        }
        return t;
    }();
    const auto it = table.find(folded);
    return it != table.end() ? it->second : std::vector<char16_t>{folded};
}

std::string utf8Of(char16_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Per character of a literal, the UTF-8 of every character that folds to it.
std::vector<std::vector<std::string>> utf8FormsOf(const QString& literal)
{
    std::vector<std::vector<std::string>> chars;
    for (const QChar c : literal) {
        std::vector<std::string> forms;
        for (const char16_t p : preimages(c.unicode()))
            forms.push_back(utf8Of(p));
        chars.push_back(std::move(forms));
    }
    return chars;
}

inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Reads UTF-8 as the UTF-16 units SQLite's own conversion would give (U+FFFD for a bad sequence).
class Utf8Units
{
public:
    Utf8Units(const char* data, int size)
        : m_p(reinterpret_cast<const unsigned char*>(data)), m_end(m_p + (size > 0 ? size : 0))
    {
    }

    bool next(char16_t& unit)
    {
        if (m_pending) {
            unit = m_pending;
            m_pending = 0;
            return true;
        }
        if (m_p == m_end)
            return false;
        const unsigned lead = *m_p++;
        if (lead < 0x80) {
            unit = char16_t(lead);
            return true;
        }
        int extra = 0;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            unit = 0xFFFD;
            return true;
        }
        if (m_end - m_p < extra) {
            m_p = m_end;
            unit = 0xFFFD;
            return true;
        }
        for (int i = 0; i < extra; ++i) {
            if ((m_p[i] & 0xC0) != 0x80) {
                m_p += i;
                unit = 0xFFFD;
                return true;
            }
            cp = (cp << 6) | (m_p[i] & 0x3F);
        }
        m_p += extra;
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            unit = char16_t(0xD800 + (cp >> 10));
            m_pending = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            unit = char16_t(cp);
        }
        return true;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    char16_t m_pending = 0;
};

using Forms = std::vector<std::string>;

// Matches the characters [first, last) of a literal forward from byte pos; pos moves past them.
// UTF-8 is prefix-free, so at most one form of each character can match at a position.
bool formsForward(const std::vector<Forms>& chars, std::size_t first, std::size_t last, const unsigned char* text,
                  std::size_t size, std::size_t& pos)
{
    for (std::size_t k = first; k < last; ++k) {
        bool found = false;
        for (const std::string& form : chars[k]) {
            if (form.size() <= size - pos && std::memcmp(text + pos, form.data(), form.size()) == 0) {
                pos += form.size();
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// How often a byte turns up in notes of mixed Russian and English text, in tenths of a per mille of
// the letters: the lowercase letters as their language uses them, capitals a tenth of that. Only the
// order matters; the bytes of a Cyrillic letter after its first tell the letters apart.
constexpr std::array<std::uint16_t, 256> kByteWeights = [] {
    // а б в г д е ж з и й к л м н о п р с т у ф х ц ч ш щ ъ ы ь э ю я
    constexpr std::uint16_t ru[32] = {800, 160, 450, 170, 300, 850, 90, 160, 740, 120, 350, 440, 320, 670, 1100, 280,
                                      470, 550, 630, 260, 30,  100, 50, 140, 70,  40,  4,   190, 170, 30,  60,   200};
    // a b ... z
    constexpr std::uint16_t en[26] = {820, 150, 280, 430, 1270, 220, 200, 610, 700, 15,  77, 400, 240,
                                      670, 750, 190, 10,  600,  630, 910, 280, 98,  240, 15, 200, 7};
    std::array<std::uint16_t, 256> w{};
    for (std::size_t b = 0; b < 256; ++b)
        w[b] = 1;
    for (std::size_t b = 0x21; b < 0x7F; ++b)
        w[b] = 100; // digits and punctuation
    for (std::size_t b = 0xC2; b <= 0xF4; ++b)
        w[b] = 1000; // a first byte is shared by the letters of a whole alphabet
    w[' '] = 1700;
    w['\n'] = w['\r'] = 200;
    for (std::size_t i = 0; i < 26; ++i) {
        w['a' + i] = en[i];
        w['A' + i] = std::uint16_t(en[i] / 10 + 1);
    }
    for (std::size_t i = 0; i < 16; ++i) {
        w[0xB0 + i] = ru[i];                              // а-п: D0 B0-BF
        w[0x80 + i] = ru[16 + i];                         // р-я: D1 80-8F
        w[0x90 + i] = std::uint16_t(ru[i] / 10 + 1);      // А-П: D0 90-9F
        w[0xA0 + i] = std::uint16_t(ru[16 + i] / 10 + 1); // Р-Я: D0 A0-AF
    }
    w[0x91] += 4; // ё: D1 91
    // The first bytes of Cyrillic letters: D0 for а-п and every capital, D1 for р-я and ё.
    std::uint32_t d0 = 0;
    std::uint32_t d1 = 4;
    for (std::size_t i = 0; i < 16; ++i) {
        d0 += w[0xB0 + i] + w[0x90 + i] + w[0xA0 + i];
        d1 += w[0x80 + i];
    }
    w[0xD0] = std::uint16_t(d0);
    w[0xD1] = std::uint16_t(d1);
    return w;
}();

#if QVL_PAIR_SCAN
// Where a byte of v equals one of the N needles k.
template <int N> inline __m128i anyOf(__m128i v, const __m128i* k)
{
    __m128i x = _mm_or_si128(_mm_cmpeq_epi8(v, k[0]), _mm_cmpeq_epi8(v, k[1]));
    if constexpr (N > 2)
        x = _mm_or_si128(x, _mm_cmpeq_epi8(v, k[2]));
    return x;
}

template <int N> __attribute__((target("avx2"))) inline __m256i anyOf(__m256i v, const __m256i* k)
{
    __m256i x = _mm256_or_si256(_mm256_cmpeq_epi8(v, k[0]), _mm256_cmpeq_epi8(v, k[1]));
    if constexpr (N > 2)
        x = _mm256_or_si256(x, _mm256_cmpeq_epi8(v, k[2]));
    return x;
}

// From p on, whole blocks of candidates before end: the first block in which the bytes at the
// offsets at[0] and at[1] from a start equal one of their N needles each, and a byte at one of the
// Spread offsets from at[2] one of its own. Gives the block's start with its candidates in mask, or
// where the whole blocks end with mask 0.
template <int N, int Spread>
std::size_t blockSse2(const unsigned char* text, const std::ptrdiff_t* at, std::size_t p, std::size_t end,
                      const unsigned char* needles, std::uint32_t& mask)
{
    __m128i k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = _mm_set1_epi8(char(needles[i]));
    const auto load = [&](std::size_t q, std::ptrdiff_t d) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + std::ptrdiff_t(q) + d));
    };
    for (; p + 16 <= end; p += 16) {
        __m128i z = anyOf<N>(load(p, at[2]), k + 6);
        if constexpr (Spread > 1)
            z = _mm_or_si128(z, anyOf<N>(load(p, at[2] + 1), k + 6));
        if constexpr (Spread > 2)
            z = _mm_or_si128(z, anyOf<N>(load(p, at[2] + 2), k + 6));
        if constexpr (Spread > 3)
            z = _mm_or_si128(z, anyOf<N>(load(p, at[2] + 3), k + 6));
        const __m128i x = _mm_and_si128(anyOf<N>(load(p, at[0]), k), anyOf<N>(load(p, at[1]), k + 3));
        mask = std::uint32_t(_mm_movemask_epi8(_mm_and_si128(x, z)));
        if (mask)
            return p;
    }
    mask = 0;
    return p;
}

// The same, 32 bytes at a time, on processors that have AVX2.
template <int N, int Spread>
__attribute__((target("avx2"))) std::size_t blockAvx2(const unsigned char* text, const std::ptrdiff_t* at,
                                                      std::size_t p, std::size_t end, const unsigned char* needles,
                                                      std::uint32_t& mask)
{
    __m256i k[9];
    for (int i = 0; i < 9; ++i)
        k[i] = _mm256_set1_epi8(char(needles[i]));
    const auto load = [&](std::size_t q, std::ptrdiff_t d) __attribute__((target("avx2")))
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + std::ptrdiff_t(q) + d));
    };
    for (; p + 32 <= end; p += 32) {
        __m256i z = anyOf<N>(load(p, at[2]), k + 6);
        if constexpr (Spread > 1)
            z = _mm256_or_si256(z, anyOf<N>(load(p, at[2] + 1), k + 6));
        if constexpr (Spread > 2)
            z = _mm256_or_si256(z, anyOf<N>(load(p, at[2] + 2), k + 6));
        if constexpr (Spread > 3)
            z = _mm256_or_si256(z, anyOf<N>(load(p, at[2] + 3), k + 6));
        const __m256i x = _mm256_and_si256(anyOf<N>(load(p, at[0]), k), anyOf<N>(load(p, at[1]), k + 3));
        mask = std::uint32_t(_mm256_movemask_epi8(_mm256_and_si256(x, z)));
        if (mask)
            return p;
    }
    mask = 0;
    return p;
}

using BlockScan = std::size_t (*)(const unsigned char*, const std::ptrdiff_t*, std::size_t, std::size_t,
                                  const unsigned char*, std::uint32_t&);

// The scans for two or three needles a place, the third place spread over one to four offsets.
template <int N, int Spread> constexpr std::array<BlockScan, 2> kScans = {blockAvx2<N, Spread>, blockSse2<N, Spread>};
constexpr std::array<std::array<BlockScan, 2>, 8> kScanTable = {kScans<2, 1>, kScans<2, 2>, kScans<2, 3>, kScans<2, 4>,
                                                                kScans<3, 1>, kScans<3, 2>, kScans<3, 3>, kScans<3, 4>};
#endif

template <typename Less> int compareUtf8(const char* a, int sizeA, const char* b, int sizeB, Less order)
{
    Utf8Units ua(a, sizeA);
    Utf8Units ub(b, sizeB);
    for (;;) {
        char16_t ca = 0;
        char16_t cb = 0;
        const bool moreA = ua.next(ca);
        const bool moreB = ub.next(cb);
        if (!moreA || !moreB)
            return moreA == moreB ? 0 : (moreA ? 1 : -1);
        if (ca == cb)
            continue;
        const auto ka = order(ca);
        const auto kb = order(cb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
}

} // namespace

int jetSortCompareUtf8(const char* a, int sizeA, const char* b, int sizeB)
{
    return compareUtf8(a, sizeA, b, sizeB, [](char16_t c) { return keyOfFolded(fold(c)); });
}

int jetNoCaseCompareUtf8(const char* a, int sizeA, const char* b, int sizeB)
{
    return compareUtf8(a, sizeA, b, sizeB, [](char16_t c) { return fold(c); });
}

QString textFromUtf8(const char* data, qsizetype size)
{
    if (!data || size <= 0)
        return QString();
    QString text = QString::fromUtf8(data, size);
    // fromUtf8 skips exactly one leading mark; put it back.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        text.prepend(QChar(0xFEFF));
    return text;
}

std::uint32_t jetSortKey(char16_t c)
{
    return keyOfFolded(fold(c));
}

int jetSortCompare(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = a[i].unicode();
        const char16_t cb = b[i].unicode();
        if (ca == cb)
            continue;
        const std::uint32_t ka = jetSortKey(ca);
        const std::uint32_t kb = jetSortKey(cb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

JetLike::JetLike(QStringView pattern)
{
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = pattern[i].unicode();
        if (c == u'*') {
            if (m_tokens.empty() || m_tokens.back().kind != Kind::Star)
                m_tokens.push_back({Kind::Star});
            ++i;
        } else if (c == u'?') {
            m_tokens.push_back({Kind::AnyChar});
            ++i;
        } else if (c == u'#') {
            m_tokens.push_back({Kind::Digit});
            ++i;
        } else if (c == u'[') {
            CharSet set;
            qsizetype j = i + 1;
            if (j < n && pattern[j] == u']') {
                // "[]" stands for the empty string: it consumes nothing.
                i = j + 1;
                continue;
            }
            if (j < n && pattern[j] == u'!') {
                set.negated = true;
                ++j;
            }
            bool closed = false;
            while (j < n) {
                const char16_t lo = pattern[j].unicode();
                if (lo == u']') {
                    closed = true;
                    ++j;
                    break;
                }
                if (j + 2 < n && pattern[j + 1] == u'-' && pattern[j + 2] != u']') {
                    const std::uint32_t klo = jetSortKey(lo);
                    const std::uint32_t khi = jetSortKey(pattern[j + 2].unicode());
                    if (klo > khi) {
                        m_valid = false;
                        return;
                    }
                    set.ranges.emplace_back(klo, khi);
                    j += 3;
                } else {
                    const std::uint32_t k = jetSortKey(lo);
                    set.ranges.emplace_back(k, k);
                    ++j;
                }
            }
            if (!closed) {
                m_valid = false;
                return;
            }
            m_tokens.push_back({Kind::Set, 0, int(m_sets.size())});
            m_sets.push_back(std::move(set));
            i = j;
        } else {
            m_tokens.push_back({Kind::Literal, fold(c)});
            ++i;
        }
    }

    // Recognise "lit", "*lit", "lit*", "*lit*" and "*": these go through Qt's case-insensitive search.
    const std::size_t count = m_tokens.size();
    const bool leadingStar = count > 0 && m_tokens.front().kind == Kind::Star;
    const bool trailingStar = count > 1 && m_tokens.back().kind == Kind::Star;
    if (leadingStar && count == 1) {
        m_shape = Shape::Everything;
        return;
    }
    const std::size_t first = leadingStar ? 1 : 0;
    const std::size_t last = trailingStar ? count - 1 : count;
    QString literal;
    for (std::size_t k = first; k < last; ++k) {
        if (m_tokens[k].kind != Kind::Literal || isSurrogate(m_tokens[k].ch)) {
            prepareRun(leadingStar, trailingStar);
            return;
        }
        literal.append(QChar(m_tokens[k].ch));
    }
    m_literal = literal;
    m_utf8Forms = utf8FormsOf(m_literal);
    m_replacement = m_literal.contains(QChar(QChar::ReplacementCharacter));
    m_search = LiteralSearch(m_utf8Forms);
    if (leadingStar && trailingStar)
        m_shape = Shape::Contains;
    else if (leadingStar)
        m_shape = Shape::EndsWith;
    else if (trailingStar)
        m_shape = Shape::StartsWith;
    else
        m_shape = Shape::Equals;
}

bool JetLike::matchOne(const Token& token, char16_t c) const
{
    switch (token.kind) {
    case Kind::Literal:
        return c == token.ch || fold(c) == token.ch;
    case Kind::AnyChar:
        return true;
    case Kind::Digit:
        return c >= u'0' && c <= u'9';
    case Kind::Set: {
        const CharSet& set = m_sets[std::size_t(token.set)];
        const std::uint32_t k = jetSortKey(c);
        bool in = false;
        for (const auto& [lo, hi] : set.ranges) {
            if (k >= lo && k <= hi) {
                in = true;
                break;
            }
        }
        return in != set.negated;
    }
    case Kind::Star:
        break;
    }
    return false;
}

bool JetLike::matchGeneral(QStringView text) const
{
    // Every token but "*" consumes exactly one unit, so one backtrack point (the last star) suffices.
    const std::size_t m = m_tokens.size();
    const qsizetype n = text.size();
    std::size_t p = 0;
    qsizetype t = 0;
    std::size_t starP = m;
    qsizetype starT = 0;
    while (t < n) {
        if (p < m && m_tokens[p].kind == Kind::Star) {
            starP = p++;
            starT = t;
        } else if (p < m && matchOne(m_tokens[p], text[t].unicode())) {
            ++p;
            ++t;
        } else if (starP != m) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < m && m_tokens[p].kind == Kind::Star)
        ++p;
    return p == m;
}

bool JetLike::matches(QStringView text) const
{
    if (!m_valid)
        return false;
    switch (m_shape) {
    case Shape::Everything:
        return true;
    case Shape::Equals:
        return text.size() == m_literal.size() && text.compare(m_literal, Qt::CaseInsensitive) == 0;
    case Shape::StartsWith:
        return text.startsWith(m_literal, Qt::CaseInsensitive);
    case Shape::EndsWith:
        return text.endsWith(m_literal, Qt::CaseInsensitive);
    case Shape::Contains:
        return text.contains(m_literal, Qt::CaseInsensitive);
    case Shape::General:
        break;
    }
    return matchGeneral(text);
}

void JetLike::prepareRun(bool leadingStar, bool trailingStar)
{
    // The longest run of literal characters that a byte search can find.
    const std::size_t m = m_tokens.size();
    std::size_t best = 0;
    std::size_t bestLength = 0;
    std::size_t length = 0;
    bool innerStar = false;
    QString all;
    for (std::size_t k = 0; k < m; ++k) {
        const Token& t = m_tokens[k];
        if (t.kind == Kind::Literal && !isSurrogate(t.ch) && t.ch != QChar::ReplacementCharacter) {
            all.append(QChar(t.ch));
            if (++length > bestLength) {
                bestLength = length;
                best = k + 1 - length;
            }
        } else {
            length = 0;
            innerStar = innerStar || (t.kind == Kind::Star && k != 0 && k + 1 != m);
        }
    }
    if (bestLength == 0)
        return;
    QString run;
    for (std::size_t k = best; k < best + bestLength; ++k)
        run.append(QChar(m_tokens[k].ch));
    // Every token of seg takes one unit, so its match lies within a few bytes of each found run.
    m_localRun = leadingStar && trailingStar && !innerStar;
    m_allLiterals = LiteralSearch(utf8FormsOf(all));
    if (!m_localRun) {
        m_search = LiteralSearch(utf8FormsOf(run));
        return;
    }
    m_unitsBefore = best - 1;
    m_unitsAfter = m - 1 - (best + bestLength);
    // The tokens beside the run, nearest first, as the bytes around a found run can check them.
    const auto stepOf = [&](const Token& t) {
        if (t.kind == Kind::Digit)
            return Step{Step::Digit, {}};
        if (t.kind != Kind::Literal || isSurrogate(t.ch) || t.ch == QChar::ReplacementCharacter)
            return Step{Step::Any, {}};
        return Step{Step::Literal, MainForms(utf8FormsOf(QString(QChar(t.ch))).front())};
    };
    for (std::size_t k = best; k-- > 1;)
        m_stepsBefore.push_back(stepOf(m_tokens[k]));
    for (std::size_t k = best + bestLength; k + 1 < m; ++k)
        m_stepsAfter.push_back(stepOf(m_tokens[k]));
    const std::vector<Forms> runForms = utf8FormsOf(run);
    std::size_t runBytes = 0;
    for (const Forms& f : runForms)
        runBytes += f.front().size();
    const LiteralSearch::Loose loose = looseByte(runBytes);
    m_search = LiteralSearch(runForms, &loose);
}

JetLike::LiteralSearch::Loose JetLike::looseByte(std::size_t runBytes) const
{
    // The first literal character after the run, else before it, past a few units that take one to
    // three bytes (a "?" or a set; no character of four bytes is one unit) or one (a digit); a
    // text without the literals' other forms holds it in a main form.
    LiteralSearch::Loose loose;
    for (const bool after : {true, false}) {
        std::size_t least = 0;
        std::size_t most = 0;
        for (const Step& step : after ? m_stepsAfter : m_stepsBefore) {
            if (step.kind != Step::Literal) {
                ++least;
                most += step.kind == Step::Any ? 3 : 1;
                continue;
            }
            if (least == 0 || most - least + 1 > 4)
                break;
            const MainForms& forms = step.forms;
            std::uint64_t best = UINT64_MAX;
            for (std::size_t b = 0; b < forms.length; ++b) {
                std::vector<unsigned char> values;
                std::uint64_t cost = 0;
                for (const std::uint32_t form : forms.packed) {
                    const auto v = static_cast<unsigned char>(form >> (8 * b));
                    if (std::find(values.begin(), values.end(), v) == values.end()) {
                        values.push_back(v);
                        cost += kByteWeights[v] + 1;
                    }
                }
                if (values.size() <= 3 && cost < best) {
                    best = cost;
                    loose.spread = most - least + 1;
                    loose.at = after ? std::ptrdiff_t(runBytes + least + b) : -std::ptrdiff_t(most + forms.length - b);
                    loose.values = std::move(values);
                }
            }
            return loose;
        }
    }
    return loose;
}

JetLike::LiteralSearch::LiteralSearch(const std::vector<std::vector<std::string>>& forms, const Loose* loose)
{
    // At each byte of the literal, the values its character's main forms have there.
    std::vector<std::vector<unsigned char>> values;
    for (const std::vector<std::string>& chars : forms) {
        const std::size_t length = chars.front().size(); // the folded character comes first
        std::vector<std::string> main;
        for (const std::string& form : chars) {
            if (form.size() == length) {
                main.push_back(form);
                continue;
            }
            m_other.push_back(form);
            const auto lead = static_cast<unsigned char>(form.front());
            if (std::find(m_otherLeads.begin(), m_otherLeads.end(), lead) == m_otherLeads.end())
                m_otherLeads.push_back(lead);
        }
        for (std::size_t i = 0; i < length; ++i) {
            std::vector<unsigned char> v;
            for (const std::string& form : main) {
                const auto b = static_cast<unsigned char>(form[i]);
                if (std::find(v.begin(), v.end(), b) == v.end())
                    v.push_back(b);
            }
            values.push_back(std::move(v));
        }
        m_offsets.push_back(m_length);
        m_length += length;
        m_main.emplace_back(main);
    }
    // The two bytes whose values are rarest together, and a third one of another character where
    // the literal has one: neighbouring letters come together in words (ст, р?б in серебро), and
    // a third letter's byte turns most such pairs away before any check.
    constexpr std::size_t kMaxNeedles = 3;
    std::vector<std::uint64_t> cost(values.size(), 0);
    std::vector<std::size_t> charOf(values.size(), 0);
    for (std::size_t k = 0, i = 0; k < m_offsets.size(); ++k)
        for (; i < m_offsets[k] + m_main[k].length; ++i)
            charOf[i] = k;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].size() <= kMaxNeedles)
            for (const unsigned char b : values[i])
                cost[i] += kByteWeights[b] + 1;
    std::uint64_t best = UINT64_MAX;
    bool found = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!cost[i])
            continue;
        for (std::size_t j = i; j < values.size(); ++j) {
            // The same byte twice only when no other one will do.
            const std::uint64_t c = j == i ? cost[i] * UINT32_MAX : cost[i] * cost[j];
            if (cost[j] && c < best) {
                best = c;
                m_at[0] = i;
                m_at[1] = j;
                found = true;
            }
        }
    }
    if (!found) {
        // Qt's case tables give no such character today; were there one, its text is read as characters.
        m_main.clear();
        return;
    }
    m_at[2] = m_at[0];
    std::uint64_t third = UINT64_MAX;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!cost[i] || i == m_at[0] || i == m_at[1])
            continue;
        const bool apart = charOf[i] != charOf[m_at[0]] && charOf[i] != charOf[m_at[1]];
        const std::uint64_t c = apart ? cost[i] : cost[i] + (std::uint64_t(1) << 40);
        if (c < third) {
            third = c;
            m_at[2] = i;
        }
    }
    const std::vector<unsigned char>* chosen[3] = {&values[m_at[0]], &values[m_at[1]], &values[m_at[2]]};
    if (loose && third >> 40 && loose->spread >= 1 && loose->spread <= 4 && !loose->values.empty() &&
        loose->values.size() <= kMaxNeedles) {
        // A literal of one or two characters has no third byte of another one: the loose byte takes
        // the third place.
        m_looseAt = loose->at;
        m_spread = loose->spread;
        for (const unsigned char b : loose->values)
            m_sets[b] |= 8;
        chosen[2] = &loose->values;
    }
    for (std::size_t side = 0; side < 3; ++side) {
        const std::vector<unsigned char>& v = *chosen[side];
        m_needleCount = std::max(m_needleCount, v.size());
        for (std::size_t i = 0; i < kMaxNeedles; ++i)
            m_needles[side * kMaxNeedles + i] = v[std::min(i, v.size() - 1)];
        for (const unsigned char b : v)
            m_sets[b] |= std::uint8_t(1u << side);
    }
}

bool JetLike::LiteralSearch::otherFormsIn(const unsigned char* text, std::size_t size) const
{
    for (const unsigned char lead : m_otherLeads) {
        for (std::size_t from = 0; from < size;) {
            const void* hit = std::memchr(text + from, lead, size - from);
            if (!hit)
                break;
            const std::size_t at = std::size_t(static_cast<const unsigned char*>(hit) - text);
            for (const std::string& form : m_other)
                if (form.size() <= size - at && std::memcmp(text + at, form.data(), form.size()) == 0)
                    return true;
            from = at + 1;
        }
    }
    return false;
}

namespace {

// The first length bytes at p (at most four), as MainForms packs a form.
inline std::uint32_t packedAt(const unsigned char* p, std::size_t length)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < length; ++i)
        v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

} // namespace

JetLike::MainForms::MainForms(const std::vector<std::string>& forms) : length(forms.front().size())
{
    for (const std::string& form : forms)
        if (form.size() == length)
            packed.push_back(packedAt(reinterpret_cast<const unsigned char*>(form.data()), length));
}

bool JetLike::MainForms::at(const unsigned char* p) const
{
    const std::uint32_t v = packedAt(p, length);
    return std::find(packed.begin(), packed.end(), v) != packed.end();
}

bool JetLike::LiteralSearch::nearby(const unsigned char* text, std::size_t size, std::size_t start) const
{
    if (!m_spread)
        return true;
    for (std::size_t d = 0; d < m_spread; ++d) {
        const std::ptrdiff_t at = std::ptrdiff_t(start) + m_looseAt + std::ptrdiff_t(d);
        if (at >= 0 && std::size_t(at) < size && (m_sets[text[at]] & 8))
            return true;
    }
    return false;
}

bool JetLike::LiteralSearch::mainFormsAt(const unsigned char* text, std::size_t start) const
{
    for (std::size_t k = 0; k < m_main.size(); ++k)
        if (!m_main[k].at(text + start + m_offsets[k]))
            return false;
    return true;
}

template <typename Accept>
std::size_t JetLike::LiteralSearch::findWhere(const unsigned char* text, std::size_t size, std::size_t from,
                                              Accept accept) const
{
    if (m_length > size)
        return size;
    const std::size_t end = size - m_length + 1; // starts stop before end
    std::size_t p = from;
    const auto here = [&](std::size_t start) { return mainFormsAt(text, start) && accept(start); };
    // One by one, the third byte (the loose one where there is one) tested as the blocks do.
    const auto oneByOne = [&](std::size_t to) {
        for (; p < to; ++p)
            if ((m_sets[text[p + m_at[0]]] & 1) && (m_sets[text[p + m_at[1]]] & 2) &&
                (m_spread ? nearby(text, size, p) : (m_sets[text[p + m_at[2]]] & 4) != 0) && here(p))
                return true;
        return false;
    };
#if QVL_PAIR_SCAN
    static const bool wide = __builtin_cpu_supports("avx2");
    // A block reads at each start the bytes from at[2] to the last of the spread; starts whose bytes
    // lie partly outside the text go one by one.
    const std::size_t spread = m_spread ? m_spread : 1;
    const std::ptrdiff_t at[3] = {std::ptrdiff_t(m_at[0]), std::ptrdiff_t(m_at[1]),
                                  m_spread ? m_looseAt : std::ptrdiff_t(m_at[2])};
    const std::size_t first = at[2] < 0 ? std::size_t(-at[2]) : 0;
    const std::ptrdiff_t reach = at[2] + std::ptrdiff_t(spread) - 1;
    const std::size_t blocksEnd = reach < std::ptrdiff_t(m_length)
                                      ? end
                                      : (size > std::size_t(reach) ? std::min(end, size - std::size_t(reach)) : 0);
    if (oneByOne(std::min(first, end)))
        return p;
    const std::array<BlockScan, 2>& scans = kScanTable[(m_needleCount == 3 ? 4 : 0) + spread - 1];
    // Whole blocks of starts: 32 at a time where the processor can, then 16, then one by one.
    for (std::size_t block : {std::size_t(32), std::size_t(16)}) {
        if (block == 32 && !wide)
            continue;
        for (;;) {
            std::uint32_t mask = 0;
            p = scans[block == 32 ? 0 : 1](text, at, p, blocksEnd, m_needles, mask);
            if (!mask)
                break;
            for (; mask; mask &= mask - 1) {
                const std::size_t start = p + std::size_t(std::countr_zero(mask));
                if (here(start))
                    return start;
            }
            p += block;
        }
    }
#endif
    return oneByOne(end) ? p : size;
}

std::size_t JetLike::LiteralSearch::find(const unsigned char* text, std::size_t size, std::size_t from) const
{
    return findWhere(text, size, from, [](std::size_t) { return true; });
}

bool JetLike::literalAtUtf8(const unsigned char* text, std::size_t size, std::size_t pos, std::size_t& end) const
{
    if (!formsForward(m_utf8Forms, 0, m_utf8Forms.size(), text, size, pos))
        return false;
    end = pos;
    return true;
}

bool JetLike::stepsHold(const std::vector<Step>& steps, const unsigned char* text, std::size_t size, std::size_t base,
                        bool forward)
{
    // Bit i: the steps so far can end i bytes from base (after it going forward, before it going
    // back). A unit takes one to four bytes; a text without the literals' other forms holds each
    // literal character in one of its main forms, and a digit is one byte.
    std::uint64_t ends = 1;
    for (const Step& step : steps) {
        if (ends >> 59)
            return true; // too far to follow: the window decides
        std::uint64_t next = 0;
        for (std::uint64_t e = ends; e; e &= e - 1) {
            const std::size_t i = std::size_t(std::countr_zero(e));
            const std::size_t room = forward ? size - base - i : base - i;
            switch (step.kind) {
            case Step::Literal: {
                const std::size_t length = step.forms.length;
                if (length <= room && step.forms.at(forward ? text + base + i : text + base - i - length))
                    next |= std::uint64_t(1) << (i + length);
                break;
            }
            case Step::Digit:
                if (room >= 1) {
                    const unsigned char b = forward ? text[base + i] : text[base - i - 1];
                    if (b >= '0' && b <= '9')
                        next |= std::uint64_t(2) << i;
                }
                break;
            case Step::Any:
                for (std::size_t k = 1; k <= 4 && k <= room; ++k)
                    next |= std::uint64_t(1) << (i + k);
                break;
            }
        }
        if (!next)
            return false;
        ends = next;
    }
    return true;
}

bool JetLike::generalUtf8(const char* data, std::size_t size) const
{
    const auto* text = reinterpret_cast<const unsigned char*>(data);
    if (!m_search.empty() && !m_allLiterals.otherFormsIn(text, size)) {
        std::size_t at = m_search.find(text, size, 0);
        if (at == size)
            return false;
        if (m_localRun) {
            // A unit takes at most three bytes, and every byte that does not continue a character
            // starts one, whether it reads as a character or as U+FFFD: the text between two such
            // bytes reads as it does within the whole text.
            const auto around = [&](std::size_t at) {
                if (!stepsHold(m_stepsBefore, text, size, at, false) ||
                    !stepsHold(m_stepsAfter, text, size, at + m_search.length(), true))
                    return false;
                std::size_t from = at - std::min(at, 3 * m_unitsBefore);
                while (from > 0 && isContinuation(text[from]))
                    --from;
                std::size_t to = std::min(size, at + m_search.length() + 3 * m_unitsAfter);
                while (to < size && isContinuation(text[to]))
                    ++to;
                return matchGeneral(textFromUtf8(data + from, qsizetype(to - from)));
            };
            return m_search.findWhere(text, size, at, around) != size;
        }
    }
    return matchGeneral(textFromUtf8(data, qsizetype(size)));
}

bool JetLike::matchesUtf8(const char* data, qsizetype size) const
{
    if (!m_valid)
        return false;
    const auto* text = reinterpret_cast<const unsigned char*>(data ? data : "");
    const std::size_t n = data ? std::size_t(size) : 0;
    std::size_t end = 0;
    if (m_replacement && m_shape != Shape::General)
        return matches(textFromUtf8(data, size));
    switch (m_shape) {
    case Shape::Everything:
        return true;
    case Shape::Equals:
        return literalAtUtf8(text, n, 0, end) && end == n;
    case Shape::StartsWith:
        return literalAtUtf8(text, n, 0, end);
    case Shape::Contains:
        if (m_search.empty() || m_search.otherFormsIn(text, n))
            return matches(textFromUtf8(data, size));
        return m_search.find(text, n, 0) != n;
    case Shape::EndsWith:
        break;
    case Shape::General:
        return generalUtf8(data ? data : "", n);
    }
    return matches(textFromUtf8(data, size));
}

bool JetLike::match(QStringView pattern, QStringView text)
{
    return JetLike(pattern).matches(text);
}

bool JetLike::validate(QStringView pattern)
{
    return JetLike(pattern).isValid();
}

} // namespace qvl::db
