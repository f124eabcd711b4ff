// The note list query as the program runs it (NoteStore::searchNotes into a window that takes the
// rows) in turns with the bare list of the same notes (one scan testing the folded bytes, the groups
// collected, both sorted in the program's order), by nothing, a group, a Latin and a Cyrillic
// mask; and compaction in turns with its steps done bare: a byte copy with fsync, then VACUUM in
// place. The data: 100,000 notes of about 1 KB of mixed Cyrillic and Latin text in a few hundred
// groups.
#include "benchsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qvl;

namespace {

// ---- the data, built once outside every timed loop -------------------------------------------------

struct Data
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
};

void build(Data& d)
{
    d.path = d.dir.path() + QStringLiteral("/заметки.qvl");
    bench::createNoteFile(d.path, QStringLiteral("Тест"));
    db::Db file = db::Db::openReadWrite(d.path);
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> group(0, bench::kGroups - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    bench::TextMaker words(rng, bench::kMixedWords, bench::TextMaker::Count::Utf8Bytes, QStringLiteral("\r\n"));
    bench::insertNotes(file, bench::kNotes, [&](int) {
        QString title = words(30);
        if (percent(rng) < 2)
            title.prepend(QStringLiteral("(RECYCLER)"));
        QString text = words(bench::kTextSize);
        if (percent(rng) < 5)
            text.insert(text.size() / 2, QStringLiteral(" Zebra, Квант "));
        return bench::NoteFields{bench::groupName(group(rng)), title, text};
    });
    file.close();
    d.bytes = QFileInfo(d.path).size();
}

Data& data()
{
    return bench::builtOnce<Data, build>();
}

// ---- the program's list query and its floor ------------------------------------------------------

qint64 searchList(bench::Host& host, const QString& groupFilter, const QString& mask)
{
    host.store.state().groupFilter = groupFilter;
    host.window.filter = mask;
    host.store.searchNotes(false);
    if (!host.messages.last.isEmpty())
        std::abort();
    return host.store.state().resultTable.rowCount();
}

std::unique_ptr<bench::Host> connectedHost()
{
    auto host = std::make_unique<bench::Host>();
    host->popup.base = QStringLiteral("Подключение"); // loaded: every list fill also moves its caption
    host->store.connectDatabaseAt(data().path, true);
    return host;
}

// The list query for a group and a mask, in turns with the bare list of the same notes; the two
// must list the same groups and titles in the same order, or they would not do the same work.
void compareList(benchmark::State& state, const std::string& name, const QString& group, const QString& mask)
{
    auto host = connectedHost();
    searchList(*host, group, mask);
    const bench::BareList bare = bench::bareList(data().path, group, mask);
    if (bare.titles != host->window.titles || bare.groups != host->window.groupItems) {
        state.SkipWithError("the bare list differs from the program's");
        return;
    }
    bench::timedInTurns(state, {name, [] {}, [&] { return searchList(*host, group, mask); }},
                        {"Bare" + name.substr(6), [] {},
                         [&] { return qint64(bench::bareList(data().path, group, mask).titles.size()); }});
}

void SearchAll(benchmark::State& state)
{
    compareList(state, "SearchAll", {}, {});
}
void SearchGroup(benchmark::State& state)
{
    compareList(state, "SearchGroup", QStringLiteral("Work 17"), {});
}
// A Latin and a Cyrillic mask of five letters, Russian words of т, о, с, в and a Latin word of three
// letters, each with its bare list, and the Cyrillic mask with one "?": all sides in turns.
void SearchMask(benchmark::State& state)
{
    auto host = connectedHost();
    std::vector<bench::Side> sides;
    for (const auto& [mask, name] :
         {std::pair{QStringLiteral("квант"), "MaskCyrillic"}, std::pair{QStringLiteral("zebra"), "Mask"},
          std::pair{QStringLiteral("тот"), "MaskTot"}, std::pair{QStringLiteral("сто"), "MaskSto"},
          std::pair{QStringLiteral("вот"), "MaskVot"}, std::pair{QStringLiteral("was"), "MaskWas"}}) {
        searchList(*host, {}, mask);
        const bench::BareList bare = bench::bareList(data().path, {}, mask);
        // The Russian words and "was" are in no note: their lists are empty, every text searched whole.
        const bool planted = std::string(name) == "MaskCyrillic" || std::string(name) == "Mask";
        if ((planted && bare.titles.isEmpty()) || bare.titles != host->window.titles ||
            bare.groups != host->window.groupItems) {
            state.SkipWithError("the bare list differs from the program's");
            return;
        }
        const QString m = mask;
        sides.push_back({std::string("Search") + name, [] {}, [&host, m] { return searchList(*host, {}, m); }});
        sides.push_back({std::string("Bare") + name, [] {},
                         [m] { return qint64(bench::bareList(data().path, {}, m).titles.size()); }});
    }
    // The same mask as the first with one "?": the bare list has no such test, so the program's list
    // without the "?" stands beside it.
    const QString question = QStringLiteral("кв?нт");
    searchList(*host, {}, question);
    const QStringList titles = host->window.titles;
    searchList(*host, {}, QStringLiteral("квант"));
    if (titles != host->window.titles) {
        state.SkipWithError("the mask with \"?\" lists other notes");
        return;
    }
    sides.push_back({"SearchMaskQuestion", [] {}, [&host, question] { return searchList(*host, {}, question); }});
    bench::timedInRotation(state, sides);
}

// ---- compaction --------------------------------------------------------------------------------------

// The program's work done bare: the file copied byte for byte under a read lock into a part file,
// flushed and put in place of the last copy, then VACUUM in place.
qint64 bareCompact(const QString& path, const QString& part, const QString& copy)
{
    const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const int out = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0)
        std::abort();
    {
        // Closing any descriptor of the file drops the process's locks on it, so this one stays
        // open until the read lock has ended.
        db::Db source = db::Db::openReadOnly(path);
        source.exec(QStringLiteral("BEGIN"));
        db::Stmt hold(source, QStringLiteral("SELECT 1 FROM sqlite_master"));
        hold.step();
        std::vector<char> chunk(1 << 20);
        for (ssize_t n; (n = ::read(in, chunk.data(), chunk.size())) > 0;)
            if (::write(out, chunk.data(), std::size_t(n)) != n)
                std::abort();
    }
    ::close(in);
    if (::fsync(out) != 0)
        std::abort();
    ::close(out);
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(copy).constData()) != 0)
        std::abort();
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
    db::Db::openReadWrite(path).exec(QStringLiteral("VACUUM"));
    return 0;
}

// What a compaction leaves: the file's notes and size, and the copy's notes.
struct Compacted
{
    QByteArray notes;
    qint64 size = 0;
    QByteArray copyNotes;
    bool operator==(const Compacted&) const = default;
};

Compacted compacted(const QString& copy)
{
    return {bench::notesDigest(data().path), QFileInfo(data().path).size(), bench::notesDigest(copy)};
}

// The two in turns on the same file: both copy it, sync and rewrite it, and the disk they wait on
// is shared with other work. Before the clock, each runs once and must leave the same notes in the
// file and in its copy, and the file the same size.
void Compact(benchmark::State& state)
{
    auto host = connectedHost();
    const QString part = data().dir.path() + QStringLiteral("/bare.part");
    const QString copy = data().dir.path() + QStringLiteral("/bare_compact");
    const QString programCopy = data().path + QStringLiteral("_compact");
    const QByteArray before = bench::notesDigest(data().path);
    auto program = [&] {
        host->messages.last.clear();
        host->store.compactNoteDatabase();
        if (!host->messages.last.startsWith(QStringLiteral("Сжатие успешно")))
            std::abort();
        return qint64(0);
    };
    auto bare = [&] { return bareCompact(data().path, part, copy); };
    program();
    const Compacted byProgram = compacted(programCopy);
    bare();
    const Compacted byFloor = compacted(copy);
    if (byProgram.notes != before || byProgram.copyNotes != before || !(byProgram == byFloor)) {
        state.SkipWithError("the bare compaction leaves other files than the program's");
        return;
    }
    bench::timedInTurns(state, {"Compact", [] {}, program}, {"BareCompact", [] {}, bare});
    QFile::remove(copy);
}

// ---- peak memory of one full list --------------------------------------------------------------------

long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// The process's peak resident size during one full list above what it held before, and what the
// filled list keeps (result table and list items).
void PeakMemoryOfOneList(benchmark::State& state)
{
    data();
    double peakMb = 0;
    double heldMb = 0;
    for (auto _ : state) {
        auto host = connectedHost();
        malloc_trim(0); // hand back what earlier runs freed, so that the peak starts from here
        const long before = statusKb("VmRSS");
        const std::size_t heapBefore = mallinfo2().uordblks;
        std::ofstream("/proc/self/clear_refs") << "5"; // restarts VmHWM from the current size
        searchList(*host, {}, {});
        peakMb = double(statusKb("VmHWM") - before) / 1024.0;
        heldMb = double(mallinfo2().uordblks - heapBefore) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["held_MB"] = heldMb;
    state.counters["file_MB"] = double(data().bytes) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(PeakMemoryOfOneList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SearchAll)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(SearchGroup)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(SearchMask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
// Several iterations, so that each side runs first in turn.
BENCHMARK(Compact)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    return bench::printRatios({{"SearchAll", "BareAll", "bare list"},
                               {"SearchGroup", "BareGroup", "bare list"},
                               {"SearchMask", "BareMask", "bare list"},
                               {"SearchMaskCyrillic", "BareMaskCyrillic", "bare list"},
                               {"SearchMaskCyrillic", "SearchMask", "the list on a Latin mask"},
                               {"SearchMaskTot", "BareMaskTot", "bare list"},
                               {"SearchMaskSto", "BareMaskSto", "bare list"},
                               {"SearchMaskVot", "BareMaskVot", "bare list"},
                               {"SearchMaskWas", "BareMaskWas", "bare list"},
                               {"SearchMaskTot", "SearchMaskWas", "the list on a Latin mask of three letters"},
                               {"SearchMaskSto", "SearchMaskWas", "the list on a Latin mask of three letters"},
                               {"SearchMaskVot", "SearchMaskWas", "the list on a Latin mask of three letters"},
                               {"SearchMaskQuestion", "SearchMaskCyrillic", "the same mask without \"?\""},
                               {"Compact", "BareCompact", "bare byte copy + fsync, then VACUUM in place"}});
}
