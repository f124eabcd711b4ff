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

// Matches the characters [0, last) of a literal so that they end at byte pos; pos moves to their
// start. No character's UTF-8 ends another's, so here too at most one form can match.
bool formsBackward(const std::vector<Forms>& chars, std::size_t last, const unsigned char* text, std::size_t& pos)
{
    for (std::size_t k = last; k-- > 0;) {
        bool found = false;
        for (const std::string& form : chars[k]) {
            if (form.size() <= pos && std::memcmp(text + pos - form.size(), form.data(), form.size()) == 0) {
                pos -= form.size();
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
    return w;
}();

#if QVL_PAIR_SCAN
// From p on, whole blocks of candidates before end: the first block in which a byte equals one of
// the needles 0-2 while the byte d after it equals one of 3-5. Gives the block's start with its
// candidates in mask, or where the whole blocks end with mask 0.
std::size_t pairBlockSse2(const unsigned char* text, std::size_t p, std::size_t end, std::size_t d,
                          const unsigned char* needles, std::uint32_t& mask)
{
    __m128i k[6];
    for (int i = 0; i < 6; ++i)
        k[i] = _mm_set1_epi8(char(needles[i]));
    for (; p + 16 <= end; p += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + d));
        const __m128i x = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, k[0]), _mm_cmpeq_epi8(here, k[1])),
                                       _mm_cmpeq_epi8(here, k[2]));
        const __m128i y = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(there, k[3]), _mm_cmpeq_epi8(there, k[4])),
                                       _mm_cmpeq_epi8(there, k[5]));
        mask = std::uint32_t(_mm_movemask_epi8(_mm_and_si128(x, y)));
        if (mask)
            return p;
    }
    mask = 0;
    return p;
}

// The same, 32 bytes at a time, on processors that have AVX2.
__attribute__((target("avx2"))) std::size_t pairBlockAvx2(const unsigned char* text, std::size_t p, std::size_t end,
                                                          std::size_t d, const unsigned char* needles,
                                                          std::uint32_t& mask)
{
    __m256i k[6];
    for (int i = 0; i < 6; ++i)
        k[i] = _mm256_set1_epi8(char(needles[i]));
    for (; p + 32 <= end; p += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + p));
        const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + p + d));
        const __m256i x = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(here, k[0]), _mm256_cmpeq_epi8(here, k[1])),
                                          _mm256_cmpeq_epi8(here, k[2]));
        const __m256i y =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(there, k[3]), _mm256_cmpeq_epi8(there, k[4])),
                            _mm256_cmpeq_epi8(there, k[5]));
        mask = std::uint32_t(_mm256_movemask_epi8(_mm256_and_si256(x, y)));
        if (mask)
            return p;
    }
    mask = 0;
    return p;
}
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
        if (m_tokens[k].kind != Kind::Literal || isSurrogate(m_tokens[k].ch))
            return;
        literal.append(QChar(m_tokens[k].ch));
    }
    m_literal = literal;
    for (const QChar c : std::as_const(m_literal)) {
        std::vector<std::string> forms;
        for (const char16_t p : preimages(c.unicode()))
            forms.push_back(utf8Of(p));
        m_utf8Forms.push_back(std::move(forms));
    }
    // The anchor: the character whose forms' last bytes are rarest, few enough to search for at
    // once; with the character after it, when that one's forms are of one length, the pair whose
    // two bytes are rarest together.
    struct LastBytes
    {
        std::array<bool, 256> in{};
        std::uint64_t cost = 0;
        std::size_t count = 0;
        std::size_t length = 0; // of every form, or 0 when they differ
    };
    std::vector<LastBytes> lastBytes(m_utf8Forms.size());
    for (std::size_t k = 0; k < m_utf8Forms.size(); ++k) {
        LastBytes& l = lastBytes[k];
        l.length = m_utf8Forms[k].front().size();
        for (const std::string& form : m_utf8Forms[k]) {
            const auto b = static_cast<unsigned char>(form.back());
            if (form.size() != l.length)
                l.length = 0;
            if (!l.in[b]) {
                l.in[b] = true;
                l.cost += kByteWeights[b] + 1;
                ++l.count;
            }
        }
    }
    constexpr std::size_t kMaxNeedles = 3;
    std::uint64_t best = UINT64_MAX;
    std::uint64_t bestPair = UINT64_MAX;
    for (std::size_t k = 0; k < lastBytes.size(); ++k) {
        if (lastBytes[k].count > kMaxNeedles)
            continue;
        if (bestPair == UINT64_MAX && lastBytes[k].cost < best) {
            best = lastBytes[k].cost;
            m_anchor = k;
        }
        if (k + 1 < lastBytes.size() && lastBytes[k + 1].length && lastBytes[k + 1].count <= kMaxNeedles &&
            lastBytes[k].cost * lastBytes[k + 1].cost < bestPair) {
            bestPair = lastBytes[k].cost * lastBytes[k + 1].cost;
            m_anchor = k;
            m_pairDistance = lastBytes[k + 1].length;
            m_pairLast = lastBytes[k + 1].in;
        }
    }
    if (!m_utf8Forms.empty())
        m_anchorLast = lastBytes[m_anchor].in;
    for (int b = 0; b < 256; ++b) {
        if (m_anchorLast[std::size_t(b)])
            m_anchorLastBytes.push_back(static_cast<unsigned char>(b));
        if (m_pairLast[std::size_t(b)])
            m_pairLastBytes.push_back(static_cast<unsigned char>(b));
    }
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

bool JetLike::literalAtUtf8(const unsigned char* text, std::size_t size, std::size_t pos, std::size_t& end) const
{
    if (!formsForward(m_utf8Forms, 0, m_utf8Forms.size(), text, size, pos))
        return false;
    end = pos;
    return true;
}

bool JetLike::literalAroundUtf8(const unsigned char* text, std::size_t size, std::size_t last) const
{
    for (const std::string& form : m_utf8Forms[m_anchor]) {
        if (static_cast<unsigned char>(form.back()) != text[last] || form.size() > last + 1)
            continue;
        std::size_t start = last + 1 - form.size();
        if (std::memcmp(text + start, form.data(), form.size()) != 0)
            continue;
        // One form at most ends here; the rest of the literal must fit around it.
        std::size_t end = last + 1;
        return formsForward(m_utf8Forms, m_anchor + 1, m_utf8Forms.size(), text, size, end) &&
               formsBackward(m_utf8Forms, m_anchor, text, start);
    }
    return false;
}

bool JetLike::containsUtf8(const unsigned char* text, std::size_t n) const
{
    const std::size_t count = m_utf8Forms.size();
    if (count == 0)
        return true;
    if (count > n)
        return false;
    // Each character takes a byte at least: the anchor's last byte lies in [first, last].
    const std::size_t first = m_anchor;
    const std::size_t last = n - (count - m_anchor);
    if (m_pairDistance)
        return containsPairUtf8(text, n, first, last);
    const std::size_t k = m_anchorLastBytes.size();
    if (k > 3) {
        for (std::size_t i = first; i <= last; ++i)
            if (m_anchorLast[text[i]] && literalAroundUtf8(text, n, i))
                return true;
        return false;
    }
    // Few possible bytes (a letter in two cases, say): let memchr find the candidates.
    std::array<std::size_t, 3> next{};
    auto find = [&](std::size_t b, std::size_t from) {
        const void* hit = std::memchr(text + from, m_anchorLastBytes[b], last + 1 - from);
        return hit ? std::size_t(static_cast<const unsigned char*>(hit) - text) : n;
    };
    for (std::size_t b = 0; b < k; ++b)
        next[b] = find(b, first);
    for (;;) {
        std::size_t b = 0;
        for (std::size_t c = 1; c < k; ++c)
            if (next[c] < next[b])
                b = c;
        const std::size_t i = next[b];
        if (i > last)
            return false;
        if (literalAroundUtf8(text, n, i))
            return true;
        next[b] = i + 1 <= last ? find(b, i + 1) : n;
    }
}

bool JetLike::containsPairUtf8(const unsigned char* text, std::size_t n, std::size_t first, std::size_t last) const
{
    const std::size_t d = m_pairDistance;
    std::size_t p = first;
#if QVL_PAIR_SCAN
    const auto& a = m_anchorLastBytes;
    const auto& b = m_pairLastBytes;
    const unsigned char needles[6] = {a[0], a[std::min<std::size_t>(1, a.size() - 1)], a[a.size() - 1],
                                      b[0], b[std::min<std::size_t>(1, b.size() - 1)], b[b.size() - 1]};
    static const bool wide = __builtin_cpu_supports("avx2");
    // Whole blocks of candidates whose pair byte lies inside the text: 32 at a time where the
    // processor can, then 16, then one by one.
    const std::size_t end = std::min(last + 1, n - std::min(n, d)); // candidates stop before end
    for (std::size_t block : {std::size_t(32), std::size_t(16)}) {
        if (block == 32 && !wide)
            continue;
        for (;;) {
            std::uint32_t mask = 0;
            p = block == 32 ? pairBlockAvx2(text, p, end, d, needles, mask)
                            : pairBlockSse2(text, p, end, d, needles, mask);
            if (!mask)
                break;
            for (; mask; mask &= mask - 1)
                if (literalAroundUtf8(text, n, p + std::size_t(std::countr_zero(mask))))
                    return true;
            p += block;
        }
    }
#endif
    for (; p <= last; ++p)
        if (m_anchorLast[text[p]] && p + d < n && m_pairLast[text[p + d]] && literalAroundUtf8(text, n, p))
            return true;
    return false;
}

bool JetLike::matchesUtf8(const char* data, qsizetype size) const
{
    if (!m_valid)
        return false;
    const auto* text = reinterpret_cast<const unsigned char*>(data ? data : "");
    const std::size_t n = data ? std::size_t(size) : 0;
    std::size_t end = 0;
    switch (m_shape) {
    case Shape::Everything:
        return true;
    case Shape::Equals:
        return literalAtUtf8(text, n, 0, end) && end == n;
    case Shape::StartsWith:
        return literalAtUtf8(text, n, 0, end);
    case Shape::Contains:
        return containsUtf8(text, n);
    case Shape::EndsWith:
    case Shape::General:
        break;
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
