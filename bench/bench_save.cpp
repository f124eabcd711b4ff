// Saving a long note as the main window's save does it (the write only while the row still holds
// what was loaded, then the changed-notes counter), timed in turns with bare SQL doing the same
// work on the same file: the note's row updated by id and the description record rewritten, in
// one transaction. The data: 100,000 notes of about 1 KB of mixed Cyrillic and
// Latin text, the saved note 200 KB long; every run starts from a fresh copy of the file (not timed).
#include "benchsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

using namespace qvl;

namespace {

constexpr qint64 kSavedId = 50000;
constexpr int kLongNote = 200 * 1000;

struct Data
{
    QTemporaryDir dir;
    QString notes;            // 100,000 notes, note kSavedId 200 KB long
    QString work;             // the file a run changes
    store::StoredNote loaded; // note kSavedId as stored
    QString edited;           // its text after the edit: as long, the last word changed
};

void build(Data& d)
{
    d.notes = d.dir.path() + QStringLiteral("/заметки.qvl");
    d.work = d.dir.path() + QStringLiteral("/рабочая.qvl");
    bench::createNoteFile(d.notes, QStringLiteral("Тест"));
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> group(0, bench::kGroups - 1);
    bench::TextMaker words(rng, bench::kMixedWords, bench::TextMaker::Count::Chars, QStringLiteral("\r\n"));
    db::Db file = db::Db::openReadWrite(d.notes);
    bench::insertNotes(file, bench::kNotes, [&](int i) {
        const int size = i + 1 == kSavedId ? kLongNote : bench::kTextSize;
        return bench::NoteFields{bench::groupName(group(rng)), QString::number(i) + QLatin1Char(' ') + words(30),
                                 words(size)};
    });
    file.close();

    bench::Host host;
    host.store.connectDatabaseAt(d.notes, true);
    const store::NoteRead read = host.store.loadNote(store::NoteRow{kSavedId, {}, {}});
    if (!read.note)
        std::abort();
    d.loaded = *read.note;
    d.edited = d.loaded.text;
    d.edited.replace(d.edited.size() - 6, 6, QStringLiteral("правка"));
}

Data& data()
{
    return bench::builtOnce<Data, build>();
}

void freshCopy()
{
    QFile::remove(data().work);
    QFile::remove(data().work + QStringLiteral("-journal"));
    if (!QFile::copy(data().notes, data().work))
        std::abort();
    // On the disk before the clock starts: otherwise the save's first sync writes out whatever
    // part of the copy the system has not written yet, a share that differs from run to run.
    const int fd = ::open(QFile::encodeName(data().work).constData(), O_RDWR);
    if (fd < 0 || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

// The main window as the save reads it: the loaded note, its text edited.
struct EditedWindow : bench::Window
{
    QString groupText() const override { return data().loaded.group; }
    QString titleText() const override { return data().loaded.title; }
    QString noteText() const override { return data().edited; }
};

struct SaveHost
{
    SaveHost() { store::InitSchemaNames(store.state().schema); }

    bench::Messages messages{bench::OnMessage::Abort};
    EditedWindow window;
    bench::Popup popup;
    bench::Services services;
    bench::Account account;
    store::NoteStore store{messages, window, popup, services, account};
};

void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void bindText(sqlite3_stmt* s, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Runs one statement with its texts bound.
void bareWrite(sqlite3* db, const char* sql, std::initializer_list<QString> texts, qint64 id)
{
    sqlite3_stmt* s = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr));
    int index = 1;
    for (const QString& text : texts)
        bindText(s, index++, text);
    if (id)
        sqlite3_bind_int64(s, index, id);
    check(db, sqlite3_step(s));
    if (sqlite3_changes(db) != 1)
        std::abort();
    sqlite3_finalize(s);
}

// The floor: the row by id and the description record (the program's record text, read before the
// clock), in one transaction, as the program counts a change together with it.
qint64 bareSave(const QString& description)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(data().work).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    // The program's connections zero what they replace; the floor does the same work.
    check(db, sqlite3_exec(db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr));
    const store::StoredNote& loaded = data().loaded;
    check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    bareWrite(db, "UPDATE Data1 SET ProgramLanguage=?1, TitleFunction=?2, TextFunction=?3 WHERE id=?4",
              {loaded.group, loaded.title, data().edited}, kSavedId);
    bareWrite(db, "UPDATE QvlProperties SET Value=?1 WHERE ObjectName='Data1' AND Name='Description'", {description},
              0);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close_v2(db);
    return 1;
}

QString storedDescription()
{
    return bench::Host().store.accessObjectDescription(data().work, QStringLiteral("Data1"), QStringLiteral("Get"),
                                                       QString());
}

QString storedText()
{
    bench::Host host;
    host.store.connectDatabaseAt(data().work, true);
    return host.store.loadNote(store::NoteRow{kSavedId, {}, {}}).note.value_or(store::StoredNote{}).text;
}

// The program's save and the floor give the same file contents: the note and the record.
QString checkSameResult()
{
    freshCopy();
    SaveHost host;
    host.store.buildPcUserStamp();
    host.store.connectDatabaseAt(data().work, true);
    if (host.store.saveCurrentNote(store::LoadedNote{kSavedId, data().loaded}) != store::SaveResult::Saved ||
        storedText() != data().edited)
        std::abort();
    const QString description = storedDescription();
    freshCopy();
    bareSave(description);
    if (storedText() != data().edited || storedDescription() != description)
        std::abort();
    return description;
}

void SaveLongNote(benchmark::State& state)
{
    const QString description = checkSameResult();
    SaveHost host;
    host.store.buildPcUserStamp();
    bench::timedInTurns(state,
                        {"SaveLongNote",
                         [&] {
                             freshCopy();
                             host.store.connectDatabaseAt(data().work, true);
                         },
                         [&] {
                             return qint64(host.store.saveCurrentNote(store::LoadedNote{kSavedId, data().loaded}) ==
                                           store::SaveResult::Saved);
                         }},
                        {"BareUpdateById", freshCopy, [&] { return bareSave(description); }});
}

} // namespace

BENCHMARK(SaveLongNote)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    return bench::printRatios({{"SaveLongNote", "BareUpdateById"}});
}
