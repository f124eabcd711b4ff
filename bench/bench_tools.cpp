// The text tools on long notes. Every operation is timed beside a plain Qt or glibc call doing
// comparable string work on the same text in the same iteration; "ratio" is operation / floor.
// Each runs at 1 M and 10 M characters: an equal ns_per_char at both sizes shows linear time.

#include "platform/sys/codepage.h"
#include "tools/codepageconv.h"
#include "tools/processing.h"
#include "tools/tagblocks.h"
#include "tools/textops.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <iconv.h>
#include <map>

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

void Compare(benchmark::State& state, const QString& text, const TextFn& op, const TextFn& floor)
{
    using Clock = std::chrono::steady_clock;
    double opSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QString a = op(text);
        const auto t1 = Clock::now();
        QString b = floor(text);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(a.constData());
        benchmark::DoNotOptimize(b.constData());
        const double s = std::chrono::duration<double>(t1 - t0).count();
        opSeconds += s;
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(s);
    }
    state.counters["ratio"] = floorSeconds > 0 ? opSeconds / floorSeconds : 0;
    state.counters["ns_per_char"] = opSeconds * 1e9 / double(state.iterations()) / double(text.size());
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

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"op00_CollapseSpaces", CollapseSpaces, [](const QString& t) { return ReplaceCopy(t, "  ", " "); }},
        {"op01_CollapseLineBreaks", CollapseLineBreaks,
         [](const QString& t) { return ReplaceCopy(t, "\r\n\r\n", "\r\n"); }},
        {"op02_TrimLineSpaces", TrimLineSpaces,
         [](const QString& t) {
             QStringList lines = t.split(QStringLiteral("\r\n"));
             for (QString& l : lines)
                 l = l.trimmed();
             return lines.join(QStringLiteral("\r\n"));
         }},
        {"op03_RemoveLatinLetters", RemoveLatinLetters, [](const QString& t) { return RemoveIf(t, Latin); }},
        {"op04_RemoveRussianLetters", RemoveRussianLetters, [](const QString& t) { return RemoveIf(t, Russian); }},
        {"op05_FormatObjectName1C", FormatObjectName1C,
         [](const QString& t) { return RemoveIf(t.toLower(), [](QChar c) { return c == u' '; }); }},
        {"op06_ToUpperChars", ToUpperChars, [](const QString& t) { return t.toUpper(); }},
        {"op07_ToLowerChars", ToLowerChars, [](const QString& t) { return t.toLower(); }},
        {"op08_ConvertCodePage_1251_866", [](const QString& t) { return *ConvertCodePage(t, 1251, 866); },
         [](const QString& t) {
             const QByteArray wide = BareIconv(qvl::sys::toCp1251(t), "UTF-16LE", "CP1251");
             return qvl::sys::fromCp1251(BareIconv(wide, "CP866", "UTF-16LE"));
         }},
        {"op09_ReplaceDashes", ReplaceDashes, BareDashes},
        {"op10_ReplaceDelimitedPairs",
         [](const QString& t) { return ReplaceDelimitedPairs("\"", "\"", "\u00AB", "\u00BB", t); },
         [](const QString& t) { return ReplaceCopy(t, "\"", "\u00AB"); }},
        {"op11_ReplaceAllOccurrences", [](const QString& t) { return ReplaceAllOccurrences(t, "a", "aa"); },
         [](const QString& t) { return ReplaceCopy(t, "a", "aa"); }},
        {"op12_KeepOnlyChars", [](const QString& t) { return KeepOnlyChars(t, "asd", ""); },
         [](const QString& t) { return RemoveIf(t, [](QChar c) { return c != u'a' && c != u's' && c != u'd'; }); }},
        {"op13_RemoveListedChars", [](const QString& t) { return RemoveListedChars(t, "\u0430\u0431\u0432", ""); },
         [](const QString& t) {
             return RemoveIf(t, [](QChar c) { return c == u'\u0430' || c == u'\u0431' || c == u'\u0432'; });
         }},
        {"op14_FixLineBreaks", FixLineBreaks, [](const QString& t) { return ReplaceCopy(t, "\n", "\r\n"); }},
        {"ReplaceTaggedBlocks",
         [](const QString& t) {
             static SilentMessages silent;
             return ReplaceTaggedBlocks(t, kTagHide, QStringLiteral("[скрыто]"), true, silent);
         },
         [](const QString& t) { return ReplaceCopy(t, "<hide>", ""); }},
    };
    return cases;
}

// Every operation ticked, in list order, as one run of the window would do it.
QString WholeList(const QString& text)
{
    std::vector<ProcessingItem> items;
    for (int op = 0; op < kOperationCount; ++op) {
        const auto o = static_cast<TextOperation>(op);
        QStringList params = DefaultOperationParams(o);
        if (o == TextOperation::ReplaceText)
            params = {QStringLiteral("a"), QStringLiteral("b")};
        items.push_back({OperationName(o), true, params});
    }
    return ProcessText(items, text).text;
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

void RegisterAll()
{
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(10) << 20}) {
        for (const Case& c : Cases()) {
            const bool tagged = std::string(c.name) == "ReplaceTaggedBlocks";
            benchmark::RegisterBenchmark(c.name,
                                         [c, size, tagged](benchmark::State& st) {
                                             Compare(st, tagged ? TaggedNote(size) : Note(size), c.op, c.floor);
                                         })
                ->Arg(size)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("WholeList_15_operations",
                                     [size](benchmark::State& st) {
                                         // Floor: one pass of each kind of plain call, 15 in all.
                                         Compare(st, Note(size), WholeList, [](const QString& t) {
                                             QString r = t;
                                             for (const Case& c : Cases()) {
                                                 if (std::string(c.name) != "ReplaceTaggedBlocks")
                                                     r = c.floor(r);
                                             }
                                             return r;
                                         });
                                     })
            ->Arg(size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    // Worst cases for a loop that searches again after every change: a note of nothing but
    // spaces, quotes, or unclosed tags.
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(10) << 20}) {
        benchmark::RegisterBenchmark("worst_spaces_CollapseSpaces",
                                     [size](benchmark::State& st) {
                                         Compare(st, QString(size, u' '), CollapseSpaces,
                                                 [](const QString& t) { return ReplaceCopy(t, "  ", " "); });
                                     })
            ->Arg(size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            "worst_quotes_ReplaceDelimitedPairs",
            [size](benchmark::State& st) {
                Compare(
                    st, QString(size, u'"'),
                    [](const QString& t) { return ReplaceDelimitedPairs("\"", "\"", "\u00AB", "\u00BB", t); },
                    [](const QString& t) { return ReplaceCopy(t, "\"", "\u00AB"); });
            })
            ->Arg(size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            "worst_unclosed_ScanTaggedBlocks",
            [size](benchmark::State& st) {
                const QString text = QStringLiteral("<hide>x ").repeated(size / 8);
                Compare(
                    st, text,
                    [](const QString& t) { return QString::number(ScanTaggedBlocks(t, kTagHide).blocks.size()); },
                    [](const QString& t) { return QString::number(t.count(QStringLiteral("<hide>"))); });
            })
            ->Arg(size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
