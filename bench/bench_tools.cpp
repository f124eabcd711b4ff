// The text tools on long notes. Every operation is timed in turns with a floor of plain Qt, standard
// library and glibc calls that gives the same text; one line a pair at the end gives figure, floor
// and ratio. Each runs at 1 M and 10 M characters: an equal ns_per_char at both sizes shows linear
// time.

#include "benchsupport.h"

#include "platform/sys/blanks.h"
#include "platform/sys/codepage.h"
#include "tools/codepageconv.h"
#include "tools/processing.h"
#include "tools/tagblocks.h"
#include "tools/textops.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <iconv.h>
#include <map>
#include <string>
#include <vector>

using namespace qvl::tools;

namespace {

// A note of mixed Cyrillic and Latin prose with CR LF lines, runs of spaces, dashes and quotes.
QString MakeNote(qsizetype size)
{
    static const QStringList words = {
        QStringLiteral("Привет"), QStringLiteral("мир"),  QStringLiteral("note"),      QStringLiteral("заметка"),
        QStringLiteral("-"),      QStringLiteral("—"),    QStringLiteral("\"слово\""), QStringLiteral("text"),
        QStringLiteral("данные"), QStringLiteral("Ёлка"), QStringLiteral("42"),        QStringLiteral("item_1"),
        QStringLiteral("  "),     QStringLiteral("ёж"),   QStringLiteral("(итог)"),    QStringLiteral("abc"),
    };
    QRandomGenerator rng(7);
    QString s;
    s.reserve(size + 64);
    while (s.size() < size) {
        const int n = 3 + rng.bounded(12);
        if (rng.bounded(4) == 0)
            s += QStringLiteral("- ");
        for (int i = 0; i < n; ++i) {
            s += words.at(rng.bounded(int(words.size())));
            s += u' ';
        }
        s += rng.bounded(8) == 0 ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    }
    s.truncate(size);
    return s;
}

const QString& Note(qsizetype size)
{
    static std::map<qsizetype, QString> notes;
    auto it = notes.find(size);
    if (it == notes.end())
        it = notes.emplace(size, MakeNote(size)).first;
    return it->second;
}

using TextFn = std::function<QString(const QString&)>;

// Times the operation and its floor in turns on the same text. The floor is plain Qt and library
// calls that give the operation's own result: both are run once before the clock, and a floor
// that gives another text ends the figure with an error, since it would not be the same work.
void Compare(benchmark::State& state, const std::string& name, const QString& text, const TextFn& op,
             const TextFn& floor)
{
    if (op(text) != floor(text)) {
        state.SkipWithError("the floor gives another text than the operation");
        return;
    }
    auto run = [&text](const TextFn& fn) {
        return [&text, &fn] {
            const QString out = fn(text);
            benchmark::DoNotOptimize(out.constData());
            return qint64(out.size());
        };
    };
    qvl::bench::timedInTurns(state, {name, [] {}, run(op)}, {name + "/floor", [] {}, run(floor)});
    state.counters["ns_per_char"] = qvl::bench::g_figures[name].seconds * 1e9 / double(text.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

QString RemoveIf(const QString& text, const std::function<bool(QChar)>& pred)
{
    QString out = text;
    out.removeIf(pred);
    return out;
}

bool Latin(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool Russian(QChar c)
{
    return (c >= u'\u0410' && c <= u'\u044F') || c == u'\u0401' || c == u'\u0451';
}

// Bare glibc iconv between two code pages, in one call, over UTF-16.
// The whole text converted: a character the target lacks becomes "0", as the program replaces it,
// and the conversion goes on after it (iconv alone stops at the first one).
QByteArray BareIconv(const QByteArray& in, const char* to, const char* from)
{
    const bool wideIn = std::strcmp(from, "UTF-16LE") == 0;
    const bool wideOut = std::strcmp(to, "UTF-16LE") == 0;
    iconv_t cd = iconv_open(to, from);
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char* pin = const_cast<char*>(in.constData());
    char* pout = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        const size_t skip = std::min(inLeft, size_t(wideIn ? 2 : 1));
        pin += skip;
        inLeft -= skip;
        *pout++ = '0';
        --outLeft;
        if (wideOut) {
            *pout++ = '\0';
            --outLeft;
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

QString ReplaceCopy(const QString& text, const QString& before, const QString& after)
{
    return QString(text).replace(before, after);
}

QString ReplaceRegex(const QString& text, const QRegularExpression& re, const QString& after)
{
    return QString(text).replace(re, after);
}

// Every run of c shrunk to one c, in one std::unique pass.
QString UniqueRuns(QString text, QChar c)
{
    const auto end = std::unique(text.begin(), text.end(), [c](QChar a, QChar b) { return a == c && b == c; });
    text.truncate(end - text.begin());
    return text;
}

QString BareCollapseLineBreaks(const QString& text)
{
    static const QRegularExpression crlfRuns(QStringLiteral("(?:\r\n){2,}"));
    return UniqueRuns(UniqueRuns(ReplaceRegex(text, crlfRuns, QStringLiteral("\r\n")), u'\r'), u'\n');
}

// Blanks trimmed around every piece between the separators, for CR LF, then CR, then LF.
QString BareTrimLineSpaces(const QString& text)
{
    QString r = text;
    for (const QString& sep : {QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n")}) {
        QStringList pieces = r.split(sep);
        for (QString& piece : pieces)
            piece = qvl::sys::TrimBlanksView(piece).toString();
        r = pieces.join(sep);
    }
    return r;
}

// Every character outside letters, digits and "_" a space, "_" followed by one; then each word
// between spaces in proper case (its first letter capital, its other letters small), joined.
QString BareFormatObjectName1C(const QString& text)
{
    QString spaced;
    for (const QChar c : text) {
        if (c == u'_')
            spaced += QStringLiteral("_ ");
        else
            spaced += (c >= u'0' && c <= u'9') || Latin(c) || Russian(c) ? c : QChar(u' ');
    }
    QString out;
    for (const QString& word : spaced.split(u' ', Qt::SkipEmptyParts)) {
        bool first = true;
        for (const QChar c : word) {
            if (Latin(c) || Russian(c)) {
                out += first ? c.toUpper() : c.toLower();
                first = false;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Each closed "<hide>" block with content replaced; a block ends at the next opening tag.
QString BareReplaceHideBlocks(const QString& text, const QString& replacement)
{
    const QString open = QStringLiteral("<hide>");
    const QString close = QStringLiteral("</hide>");
    const QStringList pieces = text.split(open);
    QString out = pieces.front();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        const qsizetype at = piece.indexOf(close);
        if (at > 0) {
            out += replacement;
            out += QStringView(piece).sliced(at + close.size());
        } else {
            out += open;
            out += piece;
        }
    }
    return out;
}

// The number of blocks the scan gives: every piece after an opening tag that has content before
// its closing tag or, unclosed, before the next opening tag.
qsizetype BareCountHideBlocks(const QString& text)
{
    const QStringList pieces = text.split(QStringLiteral("<hide>"));
    qsizetype blocks = 0;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype at = pieces[i].indexOf(QStringLiteral("</hide>"));
        const bool last = i + 1 == pieces.size();
        if (at > 0 || (at < 0 && !last && !pieces[i].isEmpty()))
            ++blocks;
    }
    return blocks;
}

bool LineDash(QChar c)
{
    return c == u'-' || c == u'\u00AD' || c == u'\u2014';
}

// The end of the line starting at start: the next separator, or the end of the text.
qsizetype LineEnd(const QString& text, QLatin1StringView sep, qsizetype start)
{
    const qsizetype at = text.indexOf(sep, start);
    return at < 0 ? text.size() : at;
}

// Gives the line [start, end) a closing en dash when it ends with a space and a dash.
bool CloseWithEnDash(QString& text, qsizetype start, qsizetype end)
{
    if (end - start < 2 || text[end - 2] != u' ' || !LineDash(text[end - 1]))
        return false;
    text[end - 1] = u'\u2013';
    return true;
}

// The dash operation's six passes in plain calls: the three spaced dashes replaced one after the
// other, then one scan for each of the three line breaks, a line opened by a dash getting an en
// dash there and at its closing dash.
QString BareDashes(const QString& text)
{
    QString r = ReplaceCopy(text, " - ", " \u2013 ");
    r.replace(QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 "));
    r.replace(QStringLiteral(" \u00AD "), QStringLiteral(" \u2013 "));
    for (const QLatin1StringView sep : {QLatin1StringView("\r\n"), QLatin1StringView("\r"), QLatin1StringView("\n")}) {
        for (qsizetype start = 0;;) {
            const qsizetype end = LineEnd(r, sep, start);
            const qsizetype next = end + sep.size();
            if (end - start >= 2 && LineDash(r[start]) && r[start + 1] == u' ') {
                r[start] = u'\u2013';
                if (!CloseWithEnDash(r, start, end) && end < r.size())
                    CloseWithEnDash(r, next, LineEnd(r, sep, next));
            }
            if (end == r.size())
                break;
            start = next;
        }
    }
    return r;
}

QString BareQuotePairs(const QString& text)
{
    static const QRegularExpression pair(QStringLiteral("\"([^\"]*)\""));
    return ReplaceRegex(text, pair, QStringLiteral("\u00AB\\1\u00BB"));
}

// CR LF and a lone CR made LF, then every LF CR LF.
QString BareFixLineBreaks(const QString& text)
{
    return ReplaceCopy(text, "\r\n", "\n").replace(u'\r', u'\n').replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

class SilentMessages : public IMessages
{
public:
    MsgResult message(const QString&, const QString&, MsgIcon, qvl::store::MsgButtons, qvl::store::MsgDefault) override
    {
        return MsgResult::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, std::optional<QPoint>) override
    {
        return std::nullopt;
    }
};

struct Case
{
    const char* name;
    TextFn op;
    TextFn floor;
};

const QString kHidden = QStringLiteral("[скрыто]");

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"op00_CollapseSpaces", CollapseSpaces, [](const QString& t) { return UniqueRuns(t, u' '); }},
        {"op01_CollapseLineBreaks", CollapseLineBreaks, BareCollapseLineBreaks},
        {"op02_TrimLineSpaces", TrimLineSpaces, BareTrimLineSpaces},
        {"op03_RemoveLatinLetters", RemoveLatinLetters, [](const QString& t) { return RemoveIf(t, Latin); }},
        {"op04_RemoveRussianLetters", RemoveRussianLetters, [](const QString& t) { return RemoveIf(t, Russian); }},
        {"op05_FormatObjectName1C", FormatObjectName1C, BareFormatObjectName1C},
        {"op06_ToUpperChars", ToUpperChars, [](const QString& t) { return t.toUpper(); }},
        {"op07_ToLowerChars", ToLowerChars, [](const QString& t) { return t.toLower(); }},
        // The text read as code page 1251 and written as 866: one table and one iconv each way.
        {"op08_ConvertCodePage_1251_866", [](const QString& t) { return *ConvertCodePage(t, 1251, 866); },
         [](const QString& t) { return qvl::sys::fromCp1251(BareIconv(qvl::sys::toCp1251(t), "CP866", "CP1251")); }},
        {"op09_ReplaceDashes", ReplaceDashes, BareDashes},
        {"op10_ReplaceDelimitedPairs",
         [](const QString& t) { return ReplaceDelimitedPairs("\"", "\"", "\u00AB", "\u00BB", t); }, BareQuotePairs},
        {"op11_ReplaceAllOccurrences", [](const QString& t) { return ReplaceAllOccurrences(t, "a", "aa"); },
         [](const QString& t) { return ReplaceCopy(t, "a", "aa"); }},
        {"op12_KeepOnlyChars", [](const QString& t) { return KeepOnlyChars(t, "asd", ""); },
         [](const QString& t) { return RemoveIf(t, [](QChar c) { return c != u'a' && c != u's' && c != u'd'; }); }},
        {"op13_RemoveListedChars", [](const QString& t) { return RemoveListedChars(t, "\u0430\u0431\u0432", ""); },
         [](const QString& t) {
             return RemoveIf(t, [](QChar c) { return c == u'\u0430' || c == u'\u0431' || c == u'\u0432'; });
         }},
        {"op14_FixLineBreaks", FixLineBreaks, BareFixLineBreaks},
        {"ReplaceTaggedBlocks",
         [](const QString& t) {
             static SilentMessages silent;
             return ReplaceTaggedBlocks(t, kTagHide, kHidden, true, silent);
         },
         [](const QString& t) { return BareReplaceHideBlocks(t, kHidden); }},
    };
    return cases;
}

// The parameters of the whole list's run: every operation with its defaults, the replacement a
// letter for a letter.
QStringList WholeListParams(TextOperation o)
{
    return o == TextOperation::ReplaceText ? QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                           : DefaultOperationParams(o);
}

// Every operation ticked, in list order, as one run of the window would do it.
QString WholeList(const QString& text)
{
    std::vector<ProcessingItem> items;
    for (int op = 0; op < kOperationCount; ++op) {
        const auto o = static_cast<TextOperation>(op);
        items.push_back({OperationName(o), true, WholeListParams(o)});
    }
    return ProcessText(items, text).text;
}

// The whole list's floor: the floors above in list order, with the list's parameters; the code
// page step, from 1251 to 1251, is the two tables of the code page.
QString WholeListFloor(const QString& text)
{
    const TextFn floors[] = {
        [](const QString& t) { return UniqueRuns(t, u' '); },
        BareCollapseLineBreaks,
        BareTrimLineSpaces,
        [](const QString& t) { return RemoveIf(t, Latin); },
        [](const QString& t) { return RemoveIf(t, Russian); },
        BareFormatObjectName1C,
        [](const QString& t) { return t.toUpper(); },
        [](const QString& t) { return t.toLower(); },
        [](const QString& t) { return qvl::sys::fromCp1251(qvl::sys::toCp1251(t)); },
        BareDashes,
        BareQuotePairs,
        [](const QString& t) { return ReplaceCopy(t, "a", "b"); },
        [](const QString& t) { return RemoveIf(t, [](QChar c) { return c != u'a' && c != u's' && c != u'd'; }); },
        [](const QString& t) {
            return RemoveIf(t, [](QChar c) { return c == u'\u0430' || c == u'\u0431' || c == u'\u0432'; });
        },
        BareFixLineBreaks,
    };
    QString r = text;
    for (const TextFn& floor : floors)
        r = floor(r);
    return r;
}

// The text with "<hide>" blocks every few words, for the block replacement.
const QString& TaggedNote(qsizetype size)
{
    static std::map<qsizetype, QString> notes;
    auto it = notes.find(size);
    if (it == notes.end()) {
        QString s = Note(size);
        s.replace(QStringLiteral("мир"), QStringLiteral("<hide>мир</hide>"));
        s.replace(QStringLiteral("note"), QStringLiteral("<hide>note"));
        s.truncate(size);
        it = notes.emplace(size, s).first;
    }
    return it->second;
}

std::vector<std::string> g_registered; // every figure, for the ratio lines

void Register(const std::string& name, qsizetype size, std::function<const QString&()> text, TextFn op,
              TextFn floor)
{
    const std::string full = name + "/" + std::to_string(size);
    g_registered.push_back(full);
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { Compare(st, full, text(), op, floor); })
        ->Arg(size)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void RegisterAll()
{
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(10) << 20}) {
        for (const Case& c : Cases()) {
            const bool tagged = std::string(c.name) == "ReplaceTaggedBlocks";
            Register(
                c.name, size, [size, tagged]() -> const QString& { return tagged ? TaggedNote(size) : Note(size); },
                c.op, c.floor);
        }
        Register(
            "WholeList_15_operations", size, [size]() -> const QString& { return Note(size); }, WholeList,
            WholeListFloor);
    }
    // Worst cases for a loop that searches again after every change: a note of nothing but
    // spaces, quotes, or unclosed tags.
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(10) << 20}) {
        static std::map<qsizetype, QString> spaces, quotes, unclosed;
        spaces[size] = QString(size, u' ');
        quotes[size] = QString(size, u'"');
        unclosed[size] = QStringLiteral("<hide>x ").repeated(size / 8);
        Register(
            "worst_spaces_CollapseSpaces", size, [size]() -> const QString& { return spaces[size]; }, CollapseSpaces,
            [](const QString& t) { return UniqueRuns(t, u' '); });
        Register(
            "worst_quotes_ReplaceDelimitedPairs", size, [size]() -> const QString& { return quotes[size]; },
            [](const QString& t) { return ReplaceDelimitedPairs("\"", "\"", "\u00AB", "\u00BB", t); }, BareQuotePairs);
        Register(
            "worst_unclosed_ScanTaggedBlocks", size, [size]() -> const QString& { return unclosed[size]; },
            [](const QString& t) { return QString::number(ScanTaggedBlocks(t, kTagHide).blocks.size()); },
            [](const QString& t) { return QString::number(BareCountHideBlocks(t)); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    if (!qvl::bench::runBenchmarks(argc, argv))
        return 1;
    int status = 0;
    for (const std::string& name : g_registered) {
        const std::string floor = name + "/floor";
        if (qvl::bench::printRatio(name, floor, "floor"))
            status |= qvl::bench::checkRows(qvl::bench::g_figures[name].rows, qvl::bench::g_figures[floor].rows);
    }
    return status;
}
