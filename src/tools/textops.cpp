/*
 * Text operations of the tool: their display names, whose order follows the TextOperation values,
 * their default parameters, the lookup from a list item's text, the transformations themselves,
 * and ApplyOperation, which runs one of them on the text in place. OperationResultLength forecasts
 * each result's length with counting passes that mirror the matching transformations without
 * building a result, so a change to a transformation needs the same change in its counter.
 * Rewrites that shrink the text go through Compactor in the string's own buffer. Outputs with a
 * known maximum go through BoundedOut, and character lists through CharSet.
 */
#include "tools/textops.h"

#include "platform/sys/blanks.h"

#include "tools/codepageconv.h"

#include <QStringView>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <memory>
#include <vector>

namespace qvl::tools {
namespace {

constexpr char16_t kEnDash = u'\u2013';
constexpr char16_t kEmDash = u'\u2014';
constexpr char16_t kSoftHyphen = u'\u00AD';

bool IsLatinLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// А..я with Ё and ё: the 66 letters of the Russian alphabet.
bool IsRussianLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'\u0410' && u <= u'\u044F') || u == u'\u0401' || u == u'\u0451';
}

// ASCII digits only; other Unicode digits count as neither letter nor digit in these tests.
bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// A set of UTF-16 units looked up in constant time, so a long list costs no more than a short one.
// Calls f(code point, position, length in units) for each character: a surrogate pair is one.
template <typename F> void forEachCodePoint(QStringView text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        // A high surrogate is joined with the next unit only when that unit is a low surrogate; a
        // lone half is passed as itself with length 1. For "a" followed by U+1F600, the calls are
        // (0x61, 0, 1) and (0x1F600, 1, 2).
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, text[i + 1]), i, 2);
            i += 2;
        } else {
            f(char32_t(c.unicode()), i, 1);
            ++i;
        }
    }
}

class CharSet
{
public:
    // A surrogate pair in the list is one character; a lone half stands for itself.
    explicit CharSet(const QString& chars) : bits_(std::make_unique<std::bitset<0x10000>>())
    {
        forEachCodePoint(chars, [&](char32_t c, qsizetype, qsizetype) {
            // A lone surrogate half arrives here as a value of at most 0xFFFF, just as
            // forEachCodePoint reports it in the text, so the two match.
            if (c <= 0xFFFF)
                bits_->set(c);
            else
                wide_.push_back(c);
        });
        std::sort(wide_.begin(), wide_.end());
    }
    bool contains(char32_t c) const
    {
        return c <= 0xFFFF ? bits_->test(c) : std::binary_search(wide_.begin(), wide_.end(), c);
    }

private:
    std::unique_ptr<std::bitset<0x10000>> bits_;
    std::vector<char32_t> wide_; // outside the Basic Multilingual Plane
};

// An output that is never longer than a known bound, written through a pointer.
class BoundedOut
{
public:
    // Allocates bound units without filling them. put never checks the bound, so callers must size
    // it for the worst case.
    explicit BoundedOut(qsizetype bound) : text_(bound, Qt::Uninitialized), d_(text_.data()) {}
    void put(QChar c) { *d_++ = c; }
    void put(QStringView s)
    {
        memcpy(static_cast<void*>(d_), s.data(), std::size_t(s.size()) * sizeof(QChar));
        d_ += s.size();
    }
    QString take()
    {
        // Cuts the string to what was written; the object is spent once its text is moved out.
        text_.truncate(d_ - text_.constData());
        return std::move(text_);
    }

private:
    QString text_;
    QChar* d_;
};

// Rewrites a text in place where the result is never longer: the write position never passes
// the read position, so what is still to be read is never overwritten. A 10 MB note then costs
// no second buffer.
class Compactor
{
public:
    // d_ and src_ point into the same buffer only because d_ is declared first: data() detaches a
    // shared string before constData() is read.
    explicit Compactor(QString& s) : s_(s), d_(s.data()), src_(s.constData()), n_(s.size()) {}
    QStringView source() const { return QStringView(src_, n_); }
    void put(QChar c) { *d_++ = c; }
    void put(QStringView v)
    {
        // A view that already sits at the write position, with nothing dropped yet, needs no copy.
        // Otherwise memmove is used, since the two ranges may overlap.
        if (v.data() != d_)
            memmove(static_cast<void*>(d_), v.data(), std::size_t(v.size()) * sizeof(QChar));
        d_ += v.size();
    }
    // Must be called after the last put; otherwise the string keeps its old length and a stale
    // tail.
    void finish() { s_.truncate(d_ - src_); }

private:
    QString& s_;
    QChar* d_;
    const QChar* src_;
    qsizetype n_;
};

// FilterChars: characters for which `replaced` holds become the replacement (or go when it is
// empty); the others stay.
template <typename Pred> QString ReplaceWhere(QString text, Pred replaced, const QString& replacement)
{
    if (text.isEmpty())
        return text;
    // A replacement of zero or one unit never makes the text longer, so the result is written over
    // the input. For example, "a1b" with its digits removed becomes "ab" in its own buffer.
    if (replacement.size() <= 1) {
        Compactor out(text);
        for (const QChar c : out.source()) {
            if (!replaced(c))
                out.put(c);
            else if (!replacement.isEmpty())
                out.put(replacement.at(0));
        }
        out.finish();
        return text;
    }
    QString out;
    out.reserve(text.size());
    // std::as_const keeps the loop from detaching text.
    for (const QChar c : std::as_const(text)) {
        if (replaced(c))
            out += replacement;
        else
            out += c;
    }
    return out;
}

// ReplaceWhere by characters: a surrogate pair is tested, kept or replaced as one.
template <typename Pred> QString ReplaceCharsWhere(QString text, Pred replaced, const QString& replacement)
{
    if (text.isEmpty())
        return text;
    if (replacement.size() <= 1) {
        Compactor out(text);
        const QStringView source = out.source();
        forEachCodePoint(source, [&](char32_t c, qsizetype at, qsizetype length) {
            if (!replaced(c))
                out.put(source.sliced(at, length));
            else if (!replacement.isEmpty())
                out.put(replacement.at(0));
        });
        out.finish();
        return text;
    }
    QString out;
    out.reserve(text.size());
    const QStringView source(text);
    forEachCodePoint(source, [&](char32_t c, qsizetype at, qsizetype length) {
        if (replaced(c))
            out += replacement;
        else
            out += source.sliced(at, length);
    });
    return out;
}

// Repeating "unit unit" -> "unit" until none is left shrinks every run to one unit.
void CollapseRuns(QString& text, QStringView unit)
{
    if (text.isEmpty())
        return;
    Compactor out(text);
    const QStringView s = out.source();
    const qsizetype len = unit.size();
    qsizetype pos = 0;
    // One pass: each match is copied with its first unit only, and pos skips every directly
    // repeated unit. "a   b" with " " gives put("a "), pos = 4, then put("b"), so the result is "a
    // b".
    for (;;) {
        const qsizetype at = s.indexOf(unit, pos);
        if (at < 0)
            break;
        qsizetype after = at + len;
        while (s.sliced(after).startsWith(unit))
            after += len;
        out.put(s.sliced(pos, at + len - pos));
        pos = after;
    }
    out.put(s.sliced(pos));
    out.finish();
}


void TrimPiecesAt(QString& text, QStringView sep)
{
    if (text.isEmpty())
        return;
    Compactor out(text);
    const QStringView s = out.source();
    qsizetype pos = 0;
    // Each piece between separators is trimmed of blanks as sys::TrimBlanksView defines them, and
    // the separators stay, so "  a \r\n b" becomes "a\r\nb".
    for (;;) {
        const qsizetype at = s.indexOf(sep, pos);
        if (at < 0) {
            out.put(sys::TrimBlanksView(s.sliced(pos)));
            break;
        }
        out.put(sys::TrimBlanksView(s.sliced(pos, at - pos)));
        out.put(s.sliced(at, sep.size()));
        pos = at + sep.size();
    }
    out.finish();
}

// Per code point and only where the mapping keeps the length, so a selection written back
// covers the same characters ("ß" stays "ß", as on Windows).
template <typename Map> QString MapCase(QString out, Map map)
{
    if (out.isEmpty())
        return out;
    QChar* d = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        if (c.isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            const char32_t mapped = map(QChar::surrogateToUcs4(c, d[i + 1]));
            // A pair is rewritten only when the mapped value still needs two units, and a single
            // unit only when its mapping fits in one, so the length never changes.
            if (QChar::requiresSurrogates(mapped)) {
                d[i] = QChar(QChar::highSurrogate(mapped));
                d[i + 1] = QChar(QChar::lowSurrogate(mapped));
            }
            ++i;
            continue;
        }
        const char32_t mapped = map(char32_t(c.unicode()));
        if (!QChar::requiresSurrogates(mapped))
            d[i] = QChar(static_cast<char16_t>(mapped));
    }
    return out;
}

bool IsLineDash(QChar c)
{
    // The en dash is left out, since it is what these places become.
    return c == u'-' || c == kSoftHyphen || c == kEmDash;
}

struct Tail
{
    QChar first, second;
    bool isDashTail() const { return first == u' ' && IsLineDash(second); }
};

// The last two characters of [start, end); never a dash pair when the piece is shorter.
Tail TailOf(const QString& s, qsizetype start, qsizetype end)
{
    // A default Tail holds null characters, so isDashTail is false for it.
    if (end - start < 2)
        return {};
    return {s[end - 2], s[end - 1]};
}

void EndWithSpacedEnDash(QString& s, qsizetype end)
{
    s[end - 2] = QChar(u' ');
    s[end - 1] = QChar(kEnDash);
}

// Every change keeps the length and touches no separator, so the lines are worked on in place.
void DashLinesAt(QString& s, QStringView sep)
{
    const auto pieceEnd = [&](qsizetype from) {
        const qsizetype at = s.indexOf(sep, from);
        return at < 0 ? s.size() : at;
    };
    qsizetype start = 0;
    qsizetype end = pieceEnd(0);
    for (;;) {
        const bool hasNext = end < s.size();
        const qsizetype nextStart = end + sep.size();
        const qsizetype nextEnd = hasNext ? pieceEnd(nextStart) : -1;
        const Tail tail = TailOf(s, start, end);
        const Tail nextTail = hasNext ? TailOf(s, nextStart, nextEnd) : Tail{};
        // A piece that starts with dash and space gets an en dash there. Its closing " -" is
        // looked for in the same piece, or else in the next one: "- a\nb -" becomes "– a\nb –".
        if (end - start >= 2 && IsLineDash(s[start]) && s[start + 1] == u' ') {
            s[start] = QChar(kEnDash);
            if (tail.isDashTail())
                EndWithSpacedEnDash(s, end);
            else if (nextTail.isDashTail())
                EndWithSpacedEnDash(s, nextEnd);
        }
        if (!hasNext)
            break;
        start = nextStart;
        end = nextEnd;
    }
}

QString Param(const QStringList& params, int i)
{
    // A missing parameter reads as an empty string.
    return i < params.size() ? params.at(i) : QString();
}

// A code page that is no number counts as 0.
int CodePageParam(const QStringList& params, int i)
{
    bool ok = false;
    // " 866 " gives 866 and "abc" gives 0, which the callers treat as no code page.
    const int value = Param(params, i).trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

const QStringList& OperationNames()
{
    // Each name's position is its TextOperation value: OperationName indexes by it and
    // OperationOfItemText casts the index back, so the order must follow the enum.
    static const QStringList names = {
        QStringLiteral("Заменить несколько пробелов на один"),
        QStringLiteral("Заменить несколько переводов строки на один"),
        QStringLiteral("Убрать пробелы по сторонам каждой из строк"),
        QStringLiteral("Убрать символы латинского алфавита"),
        QStringLiteral("Убрать символы русского алфавита"),
        QStringLiteral("Отформатировать согласно правилам именования объектов 1С"),
        QStringLiteral("Конвертирование в ЗАГЛАВНЫЕ символы"),
        QStringLiteral("Конвертирование в прописные символы"),
        QStringLiteral("Изменить кодировку текста"),
        QStringLiteral("Заменить дефис, минус, короткое тире на тире"),
        QStringLiteral("Заменить одни парные кавычки на другие"),
        QStringLiteral("Заменить один символ(ы) другим(и)"),
        QStringLiteral("Оставить только указанные символы"),
        QStringLiteral("Очистить строку от указанных символов"),
        QStringLiteral("Исправить все переводы строк на Windows-совместимые"),
    };
    return names;
}

QString OperationName(TextOperation op)
{
    return OperationNames().at(static_cast<int>(op));
}

QStringList DefaultOperationParams(TextOperation op)
{
    // ChangeCodePage takes from and to; ReplaceQuotePairs takes old open, old close, new open and
    // new close; the last three take the text or characters and their replacement.
    switch (op) {
    case TextOperation::ChangeCodePage:
        return {QStringLiteral("1251"), QStringLiteral("1251")};
    case TextOperation::ReplaceQuotePairs:
        return {QStringLiteral("\""), QStringLiteral("\""), QStringLiteral("«"), QStringLiteral("»")};
    case TextOperation::ReplaceText:
        return {QString(), QString()};
    case TextOperation::KeepOnlyChars:
        return {QStringLiteral("asd"), QString()};
    case TextOperation::RemoveChars:
        return {QStringLiteral("абв"), QString()};
    default:
        return {};
    }
}

std::optional<TextOperation> OperationOfItemText(const QString& itemText)
{
    // These five are matched by the start of the item text, so text after the name is allowed; any
    // other item must equal a name exactly.
    static constexpr TextOperation kWithParams[] = {TextOperation::ChangeCodePage, TextOperation::ReplaceQuotePairs,
                                                    TextOperation::ReplaceText, TextOperation::KeepOnlyChars,
                                                    TextOperation::RemoveChars};
    for (const TextOperation op : kWithParams) {
        if (itemText.startsWith(OperationName(op)))
            return op;
    }
    const qsizetype i = OperationNames().indexOf(itemText);
    if (i < 0)
        return std::nullopt;
    return static_cast<TextOperation>(i);
}

QString CollapseSpaces(QString text)
{
    CollapseRuns(text, u" ");
    return text;
}

QString CollapseLineBreaks(QString text)
{
    // In this order, each loop only once: the LF loop may form a CR LF pair the first loop never sees.
    CollapseRuns(text, u"\r\n");
    CollapseRuns(text, u"\r");
    CollapseRuns(text, u"\n");
    return text;
}

QString TrimLineSpaces(QString text)
{
    TrimPiecesAt(text, u"\r\n");
    TrimPiecesAt(text, u"\r");
    TrimPiecesAt(text, u"\n");
    return text;
}

QString RemoveLatinLetters(QString text)
{
    return ReplaceWhere(std::move(text), IsLatinLetter, QString());
}

QString RemoveRussianLetters(QString text)
{
    return ReplaceWhere(std::move(text), IsRussianLetter, QString());
}

QString FormatObjectName1C(const QString& text)
{
    // A space in front, "_" followed by a space, every other character a space.
    BoundedOut words(text.size() * 2 + 1);
    // The bound is the leading space plus at most two units ("_ ") per character.
    words.put(QChar(u' '));
    for (const QChar c : text) {
        if (c == u'_') {
            words.put(QStringView(u"_ "));
        } else if (IsDigit(c) || IsLatinLetter(c) || IsRussianLetter(c) || c == u' ') {
            words.put(c);
        } else {
            words.put(QChar(u' '));
        }
    }
    // Proper case: the first letter of a word capital, every other letter small; then the spaces go.
    const QString spaced = words.take();
    BoundedOut out(spaced.size());
    bool firstLetterDone = false;
    // Only a space resets the flag, so a letter after a digit is still capital. "my_var-x" becomes
    // " my_ var x" and then "My_VarX", and "2nd" becomes "2Nd".
    for (const QChar c : spaced) {
        if (c == u' ') {
            firstLetterDone = false;
            continue;
        }
        if (IsLatinLetter(c) || IsRussianLetter(c)) {
            out.put(firstLetterDone ? c.toLower() : c.toUpper());
            firstLetterDone = true;
        } else {
            out.put(c);
        }
    }
    return out.take();
}

QString ToUpperChars(QString text)
{
    return MapCase(std::move(text), [](char32_t c) { return QChar::toUpper(c); });
}

QString ToLowerChars(QString text)
{
    return MapCase(std::move(text), [](char32_t c) { return QChar::toLower(c); });
}

QString ReplaceDashes(QString text)
{
    if (text.isEmpty())
        return text;
    // Each pattern in one pass; the replacement has the pattern's length, so it goes in place.
    for (const QStringView dash : {QStringView(u" - "), QStringView(u" \u2014 "), QStringView(u" \u00AD ")}) {
        for (qsizetype at = text.indexOf(dash); at >= 0; at = text.indexOf(dash, at + dash.size()))
            text[at + 1] = QChar(kEnDash);
    }
    // Then line starts are handled, once per separator kind, in the same order as the other line
    // passes.
    DashLinesAt(text, u"\r\n");
    DashLinesAt(text, u"\r");
    DashLinesAt(text, u"\n");
    return text;
}

QString ReplaceDelimitedPairs(const QString& oldOpen, const QString& oldClose, const QString& newOpen,
                              const QString& newClose, const QString& text)
{
    if (oldOpen.isEmpty() || oldClose.isEmpty())
        return text;
    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf(oldOpen, pos);
        if (open < 0)
            break;
        const qsizetype inner = open + oldOpen.size();
        const qsizetype close = text.indexOf(oldClose, inner);
        // An opener without a later closer ends the search, and it and the rest are copied
        // unchanged. With the defaults, the text "a" and "b becomes «a» and "b.
        if (close < 0)
            break;
        out += view.sliced(pos, open - pos);
        out += newOpen;
        out += view.sliced(inner, close - inner);
        out += newClose;
        pos = close + oldClose.size();
    }
    out += view.sliced(pos);
    return out;
}

QString ReplaceAllOccurrences(const QString& text, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    for (;;) {
        // Matches do not overlap: "aaa" with "aa" has one match, at 0.
        const qsizetype at = text.indexOf(find, pos);
        if (at < 0)
            break;
        out += view.sliced(pos, at - pos);
        out += replacement;
        pos = at + find.size();
    }
    out += view.sliced(pos);
    return out;
}

QString KeepOnlyChars(QString text, const QString& chars, const QString& replacement)
{
    const CharSet set(chars);
    // Every character not in the list becomes the replacement, and a surrogate pair counts as one
    // character.
    return ReplaceCharsWhere(
        std::move(text), [&](char32_t c) { return !set.contains(c); }, replacement);
}

QString RemoveListedChars(QString text, const QString& chars, const QString& replacement)
{
    const CharSet set(chars);
    return ReplaceCharsWhere(
        std::move(text), [&](char32_t c) { return set.contains(c); }, replacement);
}

QString FixLineBreaks(const QString& text)
{
    // A CR not followed by LF gets one; an LF not preceded by CR gets one in front.
    QString out;
    // The extra eighth is only a reserve; growth beyond it is handled by the appends. "a\rb\nc"
    // becomes "a\r\nb\r\nc".
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += c;
            if (i + 1 >= n || text.at(i + 1) != u'\n')
                out += u'\n';
        } else if (c == u'\n') {
            if (i == 0 || text.at(i - 1) != u'\r')
                out += u'\r';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The number of places each of the counting passes below would replace, and the units they cover.
struct Replaced
{
    qint64 count = 0;
    qint64 units = 0;
};

qint64 LengthAfter(const QString& text, Replaced r, qsizetype replacementLength)
{
    // 10 units with 2 places of 3 units each and a 1-unit replacement give 10 − 6 + 2 = 6.
    return text.size() - r.units + r.count * replacementLength;
}

// As ReplaceAllOccurrences: left to right, not overlapping.
Replaced OccurrencesOf(const QString& text, const QString& find)
{
    Replaced r;
    // Same search steps as ReplaceAllOccurrences, so the counts agree with what it replaces.
    for (qsizetype at = text.indexOf(find); at >= 0; at = text.indexOf(find, at + find.size())) {
        ++r.count;
        r.units += find.size();
    }
    return r;
}

// As ReplaceDelimitedPairs: the pairs it would rebuild, and the units of their old delimiters.
qint64 PairsLength(const QString& text, const QStringList& params)
{
    const QString oldOpen = Param(params, 0);
    const QString oldClose = Param(params, 1);
    qint64 pairs = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf(oldOpen, pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(oldClose, open + oldOpen.size());
        if (close < 0)
            break;
        ++pairs;
        pos = close + oldClose.size();
    }
    // Each rebuilt pair changes the length by the new delimiters minus the old ones. This is
    // reached only after both old delimiters were checked to be non-empty.
    return text.size() + pairs * (Param(params, 2).size() + Param(params, 3).size() - oldOpen.size() - oldClose.size());
}

// As ReplaceCharsWhere: a surrogate pair is one character of two units.
template <typename Pred> Replaced CharsWhere(const QString& text, Pred replaced)
{
    Replaced r;
    forEachCodePoint(text, [&](char32_t c, qsizetype, qsizetype length) {
        if (replaced(c)) {
            ++r.count;
            r.units += length;
        }
    });
    return r;
}

// As FixLineBreaks: one unit more for every lone CR and every lone LF.
qint64 FixedBreaksLength(const QString& text)
{
    qint64 added = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && (i + 1 >= n || text.at(i + 1) != u'\n'))
            ++added;
        else if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            ++added;
    }
    return n + added;
}

} // namespace

// Forecasts the length ApplyOperation would give, without building the text; where its parameter
// check would pass the text over, the input length is returned.
qint64 OperationResultLength(TextOperation op, const QString& text, const QStringList& params)
{
    switch (op) {
    case TextOperation::ChangeCodePage: {
        const int from = CodePageParam(params, 0);
        const int to = CodePageParam(params, 1);
        if (from == 0 || to == 0)
            return text.size();
        // A conversion whose length cannot be told counts as the input length.
        return ConvertedLength(text, from, to).value_or(text.size());
    }
    // Same parameter checks as ApplyOperation, so an operation that would be passed over forecasts
    // no change.
    case TextOperation::ReplaceQuotePairs:
        if (Param(params, 0).isEmpty() || Param(params, 1).isEmpty())
            return text.size();
        return PairsLength(text, params);
    case TextOperation::ReplaceText:
        if (Param(params, 0).isEmpty())
            return text.size();
        return LengthAfter(text, OccurrencesOf(text, Param(params, 0)), Param(params, 1).size());
    case TextOperation::KeepOnlyChars: {
        if (Param(params, 0).isEmpty())
            return text.size();
        const CharSet set(Param(params, 0));
        return LengthAfter(text, CharsWhere(text, [&](char32_t c) { return !set.contains(c); }),
                           Param(params, 1).size());
    }
    case TextOperation::RemoveChars: {
        if (Param(params, 0).isEmpty())
            return text.size();
        const CharSet set(Param(params, 0));
        return LengthAfter(text, CharsWhere(text, [&](char32_t c) { return set.contains(c); }),
                           Param(params, 1).size());
    }
    case TextOperation::FixLineBreaks:
        return FixedBreaksLength(text);
    default:
        // The others never make the text longer.
        return text.size();
    }
}

ApplyResult ApplyOperation(TextOperation op, QString& text, const QStringList& params, int* badCodePage)
{
    switch (op) {
    case TextOperation::CollapseSpaces:
        text = CollapseSpaces(std::move(text));
        break;
    case TextOperation::CollapseLineBreaks:
        text = CollapseLineBreaks(std::move(text));
        break;
    case TextOperation::TrimLineSpaces:
        text = TrimLineSpaces(std::move(text));
        break;
    case TextOperation::RemoveLatinLetters:
        text = RemoveLatinLetters(std::move(text));
        break;
    case TextOperation::RemoveRussianLetters:
        text = RemoveRussianLetters(std::move(text));
        break;
    case TextOperation::FormatObjectName1C:
        // FormatObjectName1C and FixLineBreaks build a new string from a const reference, so text
        // is not moved here.
        text = FormatObjectName1C(text);
        break;
    case TextOperation::ToUpperCase:
        text = ToUpperChars(std::move(text));
        break;
    case TextOperation::ToLowerCase:
        text = ToLowerChars(std::move(text));
        break;
    case TextOperation::ChangeCodePage: {
        const int from = CodePageParam(params, 0);
        const int to = CodePageParam(params, 1);
        // A zero from either parameter passes the text over unchanged. A code page the converter
        // does not support is reported through badCodePage, when given, with from checked before
        // to.
        if (from == 0 || to == 0)
            return ApplyResult::PassedOver;
        for (const int cp : {from, to}) {
            if (!IsSupportedCodePage(cp)) {
                if (badCodePage)
                    *badCodePage = cp;
                return ApplyResult::UnsupportedCodePage;
            }
        }
        std::optional<QString> converted = ConvertCodePage(text, from, to);
        // A failed conversion is reported as the from code page, and text stays as it was.
        if (!converted) {
            if (badCodePage)
                *badCodePage = from;
            return ApplyResult::UnsupportedCodePage;
        }
        text = std::move(*converted);
        break;
    }
    case TextOperation::ReplaceDashes:
        text = ReplaceDashes(std::move(text));
        break;
    case TextOperation::ReplaceQuotePairs:
        if (Param(params, 0).isEmpty() || Param(params, 1).isEmpty())
            return ApplyResult::PassedOver;
        text = ReplaceDelimitedPairs(Param(params, 0), Param(params, 1), Param(params, 2), Param(params, 3), text);
        break;
    case TextOperation::ReplaceText:
        if (Param(params, 0).isEmpty())
            return ApplyResult::PassedOver;
        text = ReplaceAllOccurrences(text, Param(params, 0), Param(params, 1));
        break;
    case TextOperation::KeepOnlyChars:
        if (Param(params, 0).isEmpty())
            return ApplyResult::PassedOver;
        text = KeepOnlyChars(std::move(text), Param(params, 0), Param(params, 1));
        break;
    case TextOperation::RemoveChars:
        if (Param(params, 0).isEmpty())
            return ApplyResult::PassedOver;
        text = RemoveListedChars(std::move(text), Param(params, 0), Param(params, 1));
        break;
    case TextOperation::FixLineBreaks:
        text = FixLineBreaks(text);
        break;
    }
    return ApplyResult::Applied;
}

} // namespace qvl::tools
