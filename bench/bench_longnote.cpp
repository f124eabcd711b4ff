// Long notes in the main window as a user meets them: opening a note (a click on its title, until
// the note box is painted), saving it after a one-character edit (the save, the list refill and the
// reload, until painted) and typing one key into it, for 1,000,000 characters on one line,
// 1,000,000 line breaks and the same length in ordinary lines. Each figure is timed in turns with
// its floor, the least work that shows or stores the same: a bare shown QPlainTextEdit given the
// same text, the same text read back from it and written to the file with one UPDATE, the same key
// typed into a bare editor holding the same text. The median of the turns is kept, in wall time and
// in the thread's CPU time.
//
// Usage: bench_longnote [turns]   (5 turns unless given; QT_QPA_PLATFORM=xcb under a display)
#include "benchsupport.h"
#include "longtexts.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "ui/listbox.h"
#include "ui/textbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace qvl;
using namespace qvl::bench::longtexts;

namespace {

constexpr int kLength = 1000000;

struct Time
{
    double wall = 0;
    double cpu = 0;
};

Time timed(const std::function<void()>& work)
{
    Time t;
    const double cpu0 = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    work();
    t.wall = double(clock.nsecsElapsed()) / 1e6;
    t.cpu = threadCpuMs() - cpu0;
    return t;
}

struct Series
{
    std::vector<Time> figure, floor;
};

void print(const char* name, const Series& s)
{
    const auto pick = [](const std::vector<Time>& v, double Time::*part) {
        std::vector<double> out;
        for (const Time& t : v)
            out.push_back(t.*part);
        return median(out);
    };
    const double figure = pick(s.figure, &Time::wall), floor = pick(s.floor, &Time::wall);
    const double figureCpu = pick(s.figure, &Time::cpu), floorCpu = pick(s.floor, &Time::cpu);
    std::printf("%-44s figure %9.1f ms  floor %9.1f ms  ratio %6.2f  (CPU %.1f / %.1f ms, ratio %.2f)\n", name, figure,
                floor, floor > 0 ? figure / floor : 0.0, figureCpu, floorCpu,
                floorCpu > 0 ? figureCpu / floorCpu : 0.0);
    std::fflush(stdout);
}

// The least work that stores an editor's text: read it back and write it into the note's row.
bool storeText(const QString& path, qint64 id, const QString& text)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* update = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, "UPDATE Data1 SET TextFunction = ?1 WHERE id = ?2", -1, &update, nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(update, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, id);
        ok = sqlite3_step(update) == SQLITE_DONE;
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    return ok;
}

struct Note
{
    const char* name;
    QString text; // as stored, CR LF
    qint64 id = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::mt19937 rng(20261217);
    std::vector<Note> notes = {
        {"1 M characters on one line", unbroken(rng, kLength)},
        {"1 M line breaks", QStringLiteral("\r\n").repeated(kLength)},
        {"1 M characters in ordinary lines", ordinaryLines(rng, kLength)},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/quorvel.qvl");
    {
        db::Db file = db::Db::createExclusive(path);
        file.exec(bench::kNoteTableSql + QStringLiteral("; CREATE TABLE [QvlProperties]([ObjectName] TEXT, [Name] "
                                                        "TEXT, [Value] TEXT, PRIMARY KEY([ObjectName], [Name]))"));
        // A short note first, loaded between turns so that each open starts from another note.
        bench::insertNotes(file, int(notes.size()) + 1, [&](int i) {
            if (i == 0)
                return bench::NoteFields{QStringLiteral("Длинные"), QStringLiteral("0 короткая"),
                                         QStringLiteral("Текст")};
            return bench::NoteFields{QStringLiteral("Длинные"), QString::number(i) + u' ' + notes[i - 1].name,
                                     notes[i - 1].text};
        });
        for (std::size_t i = 0; i < notes.size(); ++i)
            notes[i].id = qint64(i) + 2;
    }

    shell::AppContext::Ports ports;
    ports.messages = std::make_unique<bench::Messages>(bench::OnMessage::Abort);
    ports.popup = std::make_unique<bench::Popup>();
    ports.services = std::make_unique<bench::Services>(dir.path(), QStringLiteral("ver.1.0.0"));
    ports.account = std::make_unique<bench::Account>();
    shell::AppContext app(std::move(ports));
    app.StartApplication();
    QApplication::processEvents();
    shell::Frm1* frm1 = app.mainWindow();
    auto* list = frm1->findChild<ui::ListBox*>(QStringLiteral("L1"));
    auto* box = frm1->findChild<QPlainTextEdit*>(QStringLiteral("P4"));
    if (!frm1 || !list || !box || ui::GetListCount(list) != int(notes.size()) + 1) {
        std::printf("the main window did not list the notes\n");
        return 1;
    }
    const auto open = [&](int row) {
        ui::SetListCurSel(list, row);
        frm1->L1_Click();
        settle(box);
    };

    // Bare editors dressed as the note box; the toolkit's default wrapping takes minutes on a line
    // with no word end, so the bare editor of the one-line note breaks anywhere, as the note box does.
    const auto bareBox = [&](bool anywhere) {
        auto bare = std::make_unique<QPlainTextEdit>();
        bare->setFont(box->font());
        bare->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        bare->resize(box->size());
        if (anywhere)
            bare->setWordWrapMode(QTextOption::WrapAnywhere);
        bare->show();
        QApplication::processEvents();
        return bare;
    };

    int failures = 0;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        const Note& note = notes[n];
        const int row = int(n) + 1;
        const QString shown = ui::ToLf(note.text);
        auto bare = bareBox(n == 0);

        // Opening.
        Series opening;
        for (int t = 0; t < turns; ++t) {
            open(0);
            opening.figure.push_back(timed([&] { open(row); }));
            bare->setPlainText(QString());
            settle(bare.get());
            opening.floor.push_back(timed([&] {
                bare->setPlainText(shown);
                settle(bare.get());
            }));
        }
        if (ui::GetText(box) != note.text || bare->toPlainText() != shown) {
            std::printf("%s: the note box does not show the note\n", note.name);
            ++failures;
        }
        print((std::string("open: ") + note.name).c_str(), opening);

        // Saving after one character typed at the end.
        Series saving;
        for (int t = 0; t < turns; ++t) {
            box->moveCursor(QTextCursor::End);
            box->insertPlainText(QStringLiteral("x"));
            saving.figure.push_back(timed([&] {
                frm1->SaveNoteAndRefreshList();
                settle(box);
            }));
            bare->moveCursor(QTextCursor::End);
            bare->insertPlainText(QStringLiteral("x"));
            saving.floor.push_back(
                timed([&] { storeText(path, note.id, ui::ToCrLf(bare->document()->toPlainText())); }));
        }
        const QString saved = note.text + QString(turns, u'x');
        if (ui::GetText(box) != saved || ui::ToCrLf(bare->toPlainText()) != saved) {
            std::printf("%s: the save did not keep the text\n", note.name);
            ++failures;
        }
        print((std::string("save: ") + note.name).c_str(), saving);

        // One key typed at the end.
        Series typing;
        for (int t = 0; t < turns; ++t) {
            box->setFocus();
            box->moveCursor(QTextCursor::End);
            typing.figure.push_back(timed([&] {
                QTest::keyClick(box, Qt::Key_Y);
                settle(box);
            }));
            bare->setFocus();
            bare->moveCursor(QTextCursor::End);
            typing.floor.push_back(timed([&] {
                QTest::keyClick(bare.get(), Qt::Key_Y);
                settle(bare.get());
            }));
        }
        if (!ui::GetText(box).endsWith(QString(turns, u'y')) || !bare->toPlainText().endsWith(QString(turns, u'y'))) {
            std::printf("%s: the keys did not arrive\n", note.name);
            ++failures;
        }
        print((std::string("key: ") + note.name).c_str(), typing);
        // The typed keys are saved, so that the next open asks nothing.
        frm1->SaveNoteAndRefreshList();
    }
    frm1->close();
    return failures ? 1 : 0;
}
