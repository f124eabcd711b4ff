// The note box with long lines: loading a note into it, scrolling to its end and reading its text
// back as a save does, for 1,000,000 characters on one line, in 1,000 lines and as 1,000,000 line
// breaks, each against the same number of characters in ordinary lines of words. Figure and floor
// are timed in turns in the same run, each its own shown box, and the median of the turns is kept.
// A bare QPlainTextEdit given the same texts shows what the toolkit itself costs.
//
// Usage: bench_notebox [turns]   (5 turns unless given)
#include "longtexts.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using qvl::ui::NoteEdit;
using namespace qvl::bench::longtexts;

constexpr int kLength = 1000000;

struct Times
{
    double load = 0;
    double scroll = 0;
    double save = 0;
    double cpu = 0; // all three, thread CPU time
    double total() const { return load + scroll + save; }
};

// A shown box dressed as the main window's note box.
template <class Box> std::unique_ptr<Box> makeBox()
{
    auto box = std::make_unique<Box>();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    box->setFont(font);
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->resize(760, 420);
    box->show();
    QApplication::processEvents();
    return box;
}

// One turn: the box is emptied untimed, then the text is loaded, the box is scrolled to the end
// and the text is read back. set and read are the ways the box is given and asked its text.
Times turn(QPlainTextEdit* box, const QString& text, const std::function<void(QPlainTextEdit*, const QString&)>& set,
           const std::function<QString(QPlainTextEdit*)>& read)
{
    set(box, QString());
    settle(box);
    Times t;
    const double cpu0 = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    set(box, text);
    settle(box);
    t.load = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    QTextCursor c = box->textCursor();
    c.movePosition(QTextCursor::End);
    box->setTextCursor(c);
    box->ensureCursorVisible();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    settle(box);
    t.scroll = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    const QString back = read(box);
    t.save = double(clock.nsecsElapsed()) / 1e6;
    t.cpu = threadCpuMs() - cpu0;
    if (back.isEmpty() != text.isEmpty())
        std::printf("  the text did not come back\n");
    return t;
}

struct Pair
{
    const char* name;
    QPlainTextEdit* figureBox;
    QString figureText;
    QPlainTextEdit* floorBox;
    QString floorText;
    std::function<void(QPlainTextEdit*, const QString&)> set;
    std::function<QString(QPlainTextEdit*)> read;
    std::vector<Times> figure;
    std::vector<Times> floor;
};

void print(const Pair& p)
{
    auto pick = [](const std::vector<Times>& v, double Times::*part) {
        std::vector<double> out;
        for (const Times& t : v)
            out.push_back(t.*part);
        return median(out);
    };
    auto total = [](const std::vector<Times>& v) {
        std::vector<double> out;
        for (const Times& t : v)
            out.push_back(t.total());
        return median(out);
    };
    const double figure = total(p.figure);
    const double floor = total(p.floor);
    const double figureCpu = pick(p.figure, &Times::cpu);
    const double floorCpu = pick(p.floor, &Times::cpu);
    std::printf("%-46s figure %8.1f ms (load %.1f, scroll %.1f, save %.1f)  floor %8.1f ms  ratio %.2f  "
                "(CPU %.1f / %.1f ms, ratio %.2f)\n",
                p.name, figure, pick(p.figure, &Times::load), pick(p.figure, &Times::scroll),
                pick(p.figure, &Times::save), floor, floor > 0 ? figure / floor : 0.0, figureCpu, floorCpu,
                floorCpu > 0 ? figureCpu / floorCpu : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // The boxes are measured, not looked at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::mt19937 rng(20261216);
    const QString oneLine = unbroken(rng, kLength);
    const QString inThousandLines = thousandLines(rng, kLength);
    const QString lineBreaks(kLength, QChar(u'\n'));
    const QString ordinary = ordinaryLines(rng, kLength);
    // What a text-processing run of the whole note left in it (the run puts its result in with
    // SetLargeText): 3.4 M characters on one line.
    const int processedLength = 3449628;
    const QString processed = unbroken(rng, processedLength);
    const QString processedOrdinary = ordinaryLines(rng, processedLength);

    auto note = makeBox<NoteEdit>();
    auto noteFloor = makeBox<NoteEdit>();
    qvl::ui::SetTextMargins(note.get(), 3, 3);
    qvl::ui::SetTextMargins(noteFloor.get(), 3, 3);
    auto bare = makeBox<QPlainTextEdit>();
    auto bareFloor = makeBox<QPlainTextEdit>();
    // The toolkit's cheapest wrapping for a line with no word end; its default takes minutes.
    auto bareAnywhere = makeBox<QPlainTextEdit>();
    bareAnywhere->setWordWrapMode(QTextOption::WrapAnywhere);

    const auto loadNote = [](QPlainTextEdit* box, const QString& text) { qvl::ui::SetLargeText(box, text); };
    const auto saveNote = [](QPlainTextEdit* box) { return qvl::ui::GetText(box); };
    const auto loadBare = [](QPlainTextEdit* box, const QString& text) { box->setPlainText(text); };
    const auto saveBare = [](QPlainTextEdit* box) { return box->document()->toRawText(); };

    std::vector<Pair> pairs = {
        {"note box: 1 M characters on one line",
         note.get(),
         oneLine,
         noteFloor.get(),
         ordinary,
         loadNote,
         saveNote,
         {},
         {}},
        {"note box: 1 M characters in 1,000 lines",
         note.get(),
         inThousandLines,
         noteFloor.get(),
         ordinary,
         loadNote,
         saveNote,
         {},
         {}},
        {"note box: 1 M line breaks", note.get(), lineBreaks, noteFloor.get(), ordinary, loadNote, saveNote, {}, {}},
        {"note box: processing run, 3.4 M on one line",
         note.get(),
         processed,
         noteFloor.get(),
         processedOrdinary,
         loadNote,
         saveNote,
         {},
         {}},
        {"bare editor, break anywhere: 1 M on one line",
         bareAnywhere.get(),
         oneLine,
         bareFloor.get(),
         ordinary,
         loadBare,
         saveBare,
         {},
         {}},
        {"bare editor: 1 M characters in 1,000 lines",
         bare.get(),
         inThousandLines,
         bareFloor.get(),
         ordinary,
         loadBare,
         saveBare,
         {},
         {}},
        {"bare editor: 1 M line breaks", bare.get(), lineBreaks, bareFloor.get(), ordinary, loadBare, saveBare, {}, {}},
    };

    for (int i = 0; i < turns; ++i) {
        for (Pair& p : pairs) {
            // The order flips every turn, so that neither side always runs on a warmed heap.
            if (i % 2 == 0) {
                p.figure.push_back(turn(p.figureBox, p.figureText, p.set, p.read));
                p.floor.push_back(turn(p.floorBox, p.floorText, p.set, p.read));
            } else {
                p.floor.push_back(turn(p.floorBox, p.floorText, p.set, p.read));
                p.figure.push_back(turn(p.figureBox, p.figureText, p.set, p.read));
            }
        }
    }
    std::printf("median of %d turns; load, scroll to the end and read back (save); floor: the same number of "
                "characters in ordinary lines\n",
                turns);
    for (const Pair& p : pairs)
        print(p);
    return 0;
}
