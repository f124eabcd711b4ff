// The template generator writing 10,000 notes from the default templates, one transaction per
// note, against a bare SQLite insert of the same rows with one transaction per row, the two in
// turns on fresh files in the same run. Both sides draw the same number of random numbers from the
// system's source for each row, so that a slow source weighs on both alike.

#include "benchsupport.h"

#include "tools/randomstring.h"
#include "tools/templates.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace qvl;

namespace {

constexpr int kTemplateNotes = 10000;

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

// The generator's run on the file at path, as the template window starts it.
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

// The system's source, counting what is drawn from it.
struct CountingSource : tools::IRandomSource
{
    double nextDouble() override
    {
        ++draws;
        return tools::SystemRandomSource().nextDouble();
    }
    qint64 draws = 0;
};

struct BareRows
{
    std::vector<QByteArray> titles;
    std::vector<QByteArray> texts;
    std::vector<qint64> draws; // the random numbers each row's strings took
    QByteArray group;
};

// The same rows, made before the clock starts.
BareRows bareRows()
{
    BareRows rows;
    for (int i = 1; i <= kTemplateNotes; ++i) {
        QString title = kTitle;
        title.replace(tools::kNumberTag, QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        CountingSource source;
        rows.titles.push_back(tools::ExpandGeneratorTags(title, source).text.toUtf8());
        rows.texts.push_back(tools::ExpandGeneratorTags(kText, source).text.toUtf8());
        rows.draws.push_back(source.draws);
    }
    rows.group = kGroup.toUtf8();
    return rows;
}

// The rows inserted into the file at path, each in a transaction of its own after drawing as many
// random numbers from the system's source as its strings took.
qint64 bareInsertPerRow(const QString& path, const BareRows& rows)
{
    std::vector<quint64> random(std::size_t(*std::max_element(rows.draws.begin(), rows.draws.end())));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Data1(ProgramLanguage, TitleFunction, TextFunction) VALUES(?1,?2,?3)", -1,
                       &insert, nullptr);
    for (int i = 0; i < kTemplateNotes; ++i) {
        QRandomGenerator::system()->fillRange(random.data(), qsizetype(rows.draws[std::size_t(i)]));
        benchmark::DoNotOptimize(random.data());
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_bind_text(insert, 1, rows.group.constData(), int(rows.group.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, rows.titles[std::size_t(i)].constData(), int(rows.titles[std::size_t(i)].size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, rows.texts[std::size_t(i)].constData(), int(rows.texts[std::size_t(i)].size()),
                          SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(insert);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return countRows(path);
}

// The two in turns, on fresh files: every commit waits on the disk, which other work shares.
void TemplateNotes(benchmark::State& state)
{
    const BareRows rows = bareRows();
    QString path;
    QString barePath;
    bench::timedInTurns(
        state, {"TemplateNotes", [&] { path = freshFile("generator.qvl"); }, [&] { return templateRun(path); }},
        {"BareInsertPerRow", [&] { barePath = freshFile("bare.qvl"); },
         [&] { return bareInsertPerRow(barePath, rows); }});
}

} // namespace

BENCHMARK(TemplateNotes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- Random-string tags ------------------------------------------------------------------------
// A tag's string of the longest length, by class mask, timed in turns with a bare fill: the same
// number of draws from the same source, each stored through a fixed table.
// Equal ratios for every mask show a cost linear in the length whatever the class.

namespace {

void RandomStringAgainstBareFill(benchmark::State& state)
{
    const int mask = int(state.range(0));
    const qint64 length = tools::kMaxRandomStringLength;
    static const QString kTable = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const std::string name = "RandomString/" + std::to_string(mask);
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
                                 c = kTable[qsizetype(source.nextDouble() * double(kTable.size()))];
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
    ->Iterations(3);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    int status = bench::printRatios(
        {{"TemplateNotes", "BareInsertPerRow", "bare insert, one transaction and the same random draws per row"}});
    for (const int mask : {1, 2, 4, 52, 64, 127}) {
        const std::string name = "RandomString/" + std::to_string(mask);
        if (bench::printRatio(name, name + "/bare fill", "bare fill"))
            status |= bench::checkRows(bench::g_figures[name].rows, bench::g_figures[name + "/bare fill"].rows);
    }
    return status;
}
