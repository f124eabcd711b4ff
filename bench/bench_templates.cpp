// The template generator writing 1,000,000 notes from the default templates, in its timed batches,
// timed in turns on fresh files in the same run against two floors: the same rows, made before the
// clock starts, inserted by bare SQLite calls in one transaction; and that insert with each row
// taking the same random draws from the system's source as the program's row, so that what the
// draws cost shows on its own. Then the random-string tags of one long text expanded against a
// one-pass expansion of the same tags from the same numbers.

#include "benchsupport.h"

#include "tools/randomstring.h"
#include "tools/templates.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <vector>

using namespace qvl;

namespace {

constexpr int kTemplateNotes = 1000000;

const QString kGroup = QStringLiteral("_Test_generators_record");
const QString kTitle = QStringLiteral("Текст заголовка (<#>)");
const QString kText = QStringLiteral("Текст заметки #: <~(6,15)> + стандартный текст после\r\n"
                                     "Вторая строка: <~(16+2,20)> + стандартный текст после2\r\n"
                                     "3стр: <~(4,3)> q <~(4,3)> q <~(4,3)>");

struct NoPrompter : tools::ITextPrompter
{
    tools::TextAnswer ask(const tools::TextRequest&) override { std::abort(); }
};

struct NoWindows : tools::IFormsVisibility
{
    void hideAll() override {}
    void showAgain() override {}
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString freshFile(const char* name)
{
    const QString path = folder().filePath(QString::fromLatin1(name));
    QFile::remove(path);
    bench::createNoteFile(path, QStringLiteral("bench"));
    return path;
}

qint64 countRows(const QString& path)
{
    db::Db file = db::Db::openReadOnly(path);
    db::Stmt count(file, QStringLiteral("SELECT count(*) FROM [Data1]"));
    count.step();
    return count.columnInt64(0);
}

// The generator's run on the file at path, as the template window starts it (its progress port
// lets events through between batches; here there are none to let through).
qint64 templateRun(const QString& path)
{
    bench::Host host;
    host.messages.on = bench::OnMessage::Abort;
    host.store.state().connectedDbPath = path;
    host.store.loadDescription();
    tools::StoreTemplateSink sink(host.store);
    NoPrompter prompter;
    NoWindows windows;
    tools::TemplateRunPorts ports{sink, prompter, windows, host.messages, QPoint()};
    if (!tools::CreateTemplateNotes(kGroup, kTitle, kText, kTemplateNotes, ports))
        std::abort();
    return countRows(path);
}

// The system's source, keeping the range of every whole number drawn from it.
struct RecordingSource : tools::IRandomSource
{
    double nextDouble() override { std::abort(); }
    int nextBelow(int n) override
    {
        ranges.push_back(n);
        return tools::SystemRandomSource().nextBelow(n);
    }
    std::vector<int> ranges;
};

struct BareRows
{
    std::vector<QString> titles;
    std::vector<QString> texts;
    std::vector<int> draws; // the ranges of the random numbers one row's strings take, in order
    QString group;
};

// The same rows, made before the clock starts. Every row takes the same draws: the tags are the
// same in every row.
BareRows bareRows()
{
    BareRows rows;
    rows.titles.reserve(kTemplateNotes);
    rows.texts.reserve(kTemplateNotes);
    for (int i = 1; i <= kTemplateNotes; ++i) {
        QString title = kTitle;
        title.replace(tools::kNumberTag,
                      QStringLiteral("%1").arg(i, int(QString::number(kTemplateNotes).size()), 10, QLatin1Char('0')));
        RecordingSource source;
        rows.titles.push_back(tools::ExpandGeneratorTags(title, source).text);
        rows.texts.push_back(tools::ExpandGeneratorTags(kText, source).text);
        if (i == 1)
            rows.draws = source.ranges;
        else if (source.ranges != rows.draws)
            std::abort();
    }
    rows.group = kGroup;
    return rows;
}

void bindText(sqlite3_stmt* insert, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(insert, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The rows inserted into the file at path in one transaction; with draws, each after taking as
// many random numbers of the same ranges from the system's source as its strings took.
qint64 bareInsertOneTransaction(const QString& path, const BareRows& rows, bool draws)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Data1(ProgramLanguage, TitleFunction, TextFunction) VALUES(?1,?2,?3)", -1,
                       &insert, nullptr);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    tools::IRandomSource& random = tools::SystemRandomSource();
    for (int i = 0; i < kTemplateNotes; ++i) {
        if (draws) {
            int sum = 0;
            for (const int n : rows.draws)
                sum += random.nextBelow(n);
            benchmark::DoNotOptimize(sum);
        }
        bindText(insert, 1, rows.group);
        bindText(insert, 2, rows.titles[std::size_t(i)]);
        bindText(insert, 3, rows.texts[std::size_t(i)]);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(insert);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return countRows(path);
}

// The thread's processor time of each run of a side, by side: what the run does itself, without
// the waits on the disk, which other work on the machine stretches.
std::map<std::string, std::vector<double>>& cpuTimes()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bench::Side cpuTimed(bench::Side side)
{
    side.run = [name = side.name, run = side.run] {
        const double start = threadCpuSeconds();
        const qint64 rows = run();
        cpuTimes()[name].push_back(threadCpuSeconds() - start);
        return rows;
    };
    return side;
}

// The median of a side's warm runs (every one after the first).
double warmCpuMedian(const std::string& name)
{
    std::vector<double> t = cpuTimes()[name];
    if (t.size() > 1)
        t.erase(t.begin());
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
}

void printCpuRatio(const std::string& name, const std::string& floor, const char* floorLabel)
{
    if (cpuTimes()[name].empty() || cpuTimes()[floor].empty())
        return;
    const double figure = warmCpuMedian(name);
    const double base = warmCpuMedian(floor);
    std::printf("%s, processor time: %.1f ms, %s %.1f ms, ratio %.2f\n", name.c_str(), figure * 1000, floorLabel,
                base * 1000, figure / base);
}

// The three in turns, on fresh files: every commit waits on the disk, which other work shares.
void TemplateNotes(benchmark::State& state)
{
    const BareRows rows = bareRows();
    QString path;
    QString barePath;
    QString drawsPath;
    bench::timedInRotation(state, {cpuTimed({"TemplateNotes", [&] { path = freshFile("generator.qvl"); },
                                             [&] { return templateRun(path); }}),
                                   cpuTimed({"BareInsertOneTransaction", [&] { barePath = freshFile("bare.qvl"); },
                                             [&] { return bareInsertOneTransaction(barePath, rows, false); }}),
                                   cpuTimed({"BareInsertWithDraws", [&] { drawsPath = freshFile("draws.qvl"); },
                                             [&] { return bareInsertOneTransaction(drawsPath, rows, true); }})});
}

} // namespace

BENCHMARK(TemplateNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// ---- Tag expansion -----------------------------------------------------------------------------
// "ab <~(1,1)> " repeated: the expansion against a one-pass floor that reads the same tags with the
// least parsing and appends the same strings from the same numbers. Equal ratios at both sizes show
// a cost linear in the text.

namespace {

// The same numbers on every run, so that both sides give the same text.
struct SteppingSource : tools::IRandomSource
{
    double nextDouble() override
    {
        x = std::fmod(x + 0.6180339887, 1.0);
        return x;
    }
    double x = 0;
};

QString taggedText(int tags)
{
    return QStringLiteral("ab <~(1,1)> ").repeated(tags);
}

QString onePassExpansion(const QString& text, tools::IRandomSource& random)
{
    QString out;
    out.reserve(text.size());
    const QStringView s(text);
    qsizetype copied = 0;
    for (;;) {
        const qsizetype start = s.indexOf(u"<~(", copied);
        if (start < 0)
            break;
        const qsizetype comma = s.indexOf(u',', start);
        const qsizetype end = s.indexOf(u")>", comma);
        const int mask = s.sliced(start + 3, comma - start - 3).toInt();
        const int length = s.sliced(comma + 1, end - comma - 1).toInt();
        out += s.sliced(copied, start - copied);
        out += *tools::GenerateRandomString(length, mask, random);
        copied = end + 2;
    }
    out += s.sliced(copied);
    return out;
}

void TagExpansion(benchmark::State& state)
{
    const int tags = int(state.range(0));
    const QString text = taggedText(tags);
    {
        SteppingSource a;
        SteppingSource b;
        const tools::ExpandedText expanded = tools::ExpandGeneratorTags(text, a);
        if (!expanded.ok || expanded.text != onePassExpansion(text, b))
            std::abort();
    }
    const std::string name = "TagExpansion/" + std::to_string(tags);
    SteppingSource source;
    bench::timedInTurns(state,
                        {name, [&] { source = {}; },
                         [&] {
                             const tools::ExpandedText e = tools::ExpandGeneratorTags(text, source);
                             benchmark::DoNotOptimize(e.text.constData());
                             return qint64(e.text.size());
                         }},
                        {name + "/one pass", [&] { source = {}; },
                         [&] {
                             const QString e = onePassExpansion(text, source);
                             benchmark::DoNotOptimize(e.constData());
                             return qint64(e.size());
                         }});
}

} // namespace

BENCHMARK(TagExpansion)
    ->ArgName("tags")
    ->Arg(10000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

// ---- Random-string tags ------------------------------------------------------------------------
// A tag's string of the longest length, by class mask, timed in turns with a bare fill: the same
// draws from the same source (one whole number a character, in the range the mask's string draws
// from), each stored through a fixed table.
// Equal ratios for every mask show a cost linear in the length whatever the class.

namespace {

void RandomStringAgainstBareFill(benchmark::State& state)
{
    const int mask = int(state.range(0));
    const qint64 length = tools::kMaxRandomStringLength;
    static const QString kTable = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const std::string name = "RandomString/" + std::to_string(mask);
    RecordingSource one;
    tools::GenerateRandomString(1, mask, one);
    const int range = one.ranges.at(0);
    bench::timedInTurns(state,
                        {name, [] {},
                         [&] {
                             const std::optional<QString> s = tools::GenerateRandomString(length, mask);
                             if (!s || s->size() != length)
                                 std::abort();
                             benchmark::DoNotOptimize(s->constData());
                             return qint64(s->size());
                         }},
                        {name + "/bare fill", [] {},
                         [&] {
                             tools::IRandomSource& source = tools::SystemRandomSource();
                             QString fill(length, Qt::Uninitialized);
                             for (QChar& c : fill)
                                 c = kTable[source.nextBelow(range) % kTable.size()];
                             benchmark::DoNotOptimize(fill.constData());
                             return qint64(fill.size());
                         }});
}

} // namespace

BENCHMARK(RandomStringAgainstBareFill)
    ->ArgName("mask")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(52)
    ->Arg(64)
    ->Arg(127)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    int status = bench::printRatios(
        {{"TemplateNotes", "BareInsertOneTransaction", "the rows made beforehand, inserted in one transaction"},
         {"TemplateNotes", "BareInsertWithDraws", "that insert with the same random draws per row"}});
    printCpuRatio("TemplateNotes", "BareInsertOneTransaction", "the rows made beforehand");
    printCpuRatio("TemplateNotes", "BareInsertWithDraws", "with the same draws");
    for (const int tags : {10000, 160000}) {
        const std::string name = "TagExpansion/" + std::to_string(tags);
        if (bench::printRatio(name, name + "/one pass", "one pass"))
            status |= bench::checkRows(bench::g_figures[name].rows, bench::g_figures[name + "/one pass"].rows);
    }
    for (const int mask : {1, 2, 4, 52, 64, 127}) {
        const std::string name = "RandomString/" + std::to_string(mask);
        if (bench::printRatio(name, name + "/bare fill", "bare fill"))
            status |= bench::checkRows(bench::g_figures[name].rows, bench::g_figures[name + "/bare fill"].rows);
    }
    return status;
}
