/*
 * Tests the text-processing window Frm5 by finding its widgets by object name and driving them as
 * a user would: picking combo entries, clicking buttons, and sending mouse and key events to the
 * operation list. Each window is built from Frm5Ports, which supply a fake note box and a Ctrl-key
 * reader that returns the fixture's ctrl flag. After each action the tests read back the list
 * texts, ticks, parameters, box texts and the saved ToolsState. Every test starts with an empty
 * form registry and a reset dialog script set to refuse unscripted dialogs. Prompts a test expects
 * must therefore be queued with answerInput or answer before the click that opens them. The
 * window's state lives in state.vProcessingState, so closing and reopening within one test brings
 * it back.
 */
#include "support/state_guard.h"
#include "tools/processingstate.h"
#include "tools/textops.h"
#include "tools/windows/Frm5.h"
#include "tools_fakes.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"
#include "ui/textbox.h"
#include "ui/windowops.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::tools;
using qvl::tools::testing::U;

namespace {

// The note text box as the window sees it; every write is logged.
struct NoteData
{
    // Whole note text: returned by text() and overwritten by setText().
    QString text;
    // Current selection: returned by selectedText() and overwritten by replaceSelection(), so
    // tests read the processed selection here.
    QString selection;
    // One entry per write or focus call, in call order; tests compare the exact sequence, so a
    // missing or extra focus() fails them.
    std::vector<std::string> log;
};

// Note port that keeps nothing itself; every call goes to the fixture's NoteData, so the test can
// set input and read results while the window holds the box.
class FakeNoteBox : public IProcessingNoteBox
{
public:
    explicit FakeNoteBox(NoteData& data) : d(data) {}
    QString text() const override { return d.text; }
    void setText(const QString& text) override
    {
        d.text = text;
        d.log.push_back("set text");
    }
    QString selectedText() const override { return d.selection; }
    void replaceSelection(const QString& text) override
    {
        d.selection = text;
        d.log.push_back("replace selection");
    }
    void focus() override { d.log.push_back("focus"); }

private:
    // Reference into the fixture's note member, which outlives every window the fixture opens.
    NoteData& d;
};

class ProcessingWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared so a window registered by an earlier test cannot be found or reused by this one.
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
    }
    void TearDown() override
    {
        // Closes before clearing the registry and script, so anything the window does on close
        // still finds them as the test left them.
        close();
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        test::ReleaseHeldInput();
    }

    void open()
    {
        // The factory builds fresh ports for each window; ctrlDown reads ctrl when called, so
        // flipping the flag changes what the window sees as Ctrl held.
        window = ShowProcessingWindow(state, [this] {
            Frm5Ports ports;
            ports.note = std::make_unique<FakeNoteBox>(note);
            ports.ctrlDown = [this] { return ctrl; };
            return ports;
        });
        // A failed ASSERT in a helper returns only from open(), not from the test; the caller then
        // uses a null window.
        ASSERT_TRUE(window);
    }
    void close()
    {
        // window is a QPointer, so it is null once the window has been deleted and close() is
        // skipped.
        if (window)
            window->close();
        // Runs pending deleteLater calls now, so the window is actually destroyed and window turns
        // null before the next step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class T = QWidget> T* control(const char* name) const
    {
        // Lookup by objectName; a missing child is reported with its name and null is returned.
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QListWidget* list() const { return control<QListWidget>("L1"); }
    QStringList listTexts() const
    {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
    std::vector<bool> ticks() const
    {
        std::vector<bool> out;
        for (int i = 0; i < list()->count(); ++i)
            out.push_back(list()->item(i)->checkState() == Qt::Checked);
        return out;
    }
    // Reads through ui::CanonicalText; the sample assertions expect \r\n breaks in what comes
    // back.
    QString text(const char* box) const { return ui::CanonicalText(control<QPlainTextEdit>(box)); }
    // Tests pass \r\n text; it is converted to LF before it reaches the QPlainTextEdit.
    void setText(const char* box, const QString& t) { control<QPlainTextEdit>(box)->setPlainText(ui::ToLf(t)); }
    void click(const char* name) { control<QAbstractButton>(name)->click(); }
    void pick(const QString& name)
    {
        auto* combo = control<QComboBox>("P0");
        const int i = combo->findText(name);
        // The name must be one of the combo's entries, otherwise the helper stops here.
        ASSERT_GE(i, 0);
        combo->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction,
        // so it is emitted by hand to reach the window's handler.
        emit combo->activated(i);
    }
    // Adds operations without their dialogs.
    void add(std::initializer_list<TextOperation> ops)
    {
        // With the Ctrl reader returning true, the add button takes the default parameters and
        // opens no prompt (see the fifteen-adds test).
        ctrl = true;
        for (const TextOperation op : ops) {
            pick(OperationName(op));
            click("P0a");
        }
        // Reset so later clicks in the test are treated as plain clicks.
        ctrl = false;
    }
    // What a double click sends: the list sees the first click before the double click.
    void doubleClick(const QPoint& at)
    {
        // Press and release first, as for a single click, then the double-click event and its
        // release.
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
    }
    // Centre of the row's rect in viewport coordinates, which is where the mouse helpers send
    // their events.
    QPoint centreOf(int row) const { return list()->visualItemRect(list()->item(row)).center(); }
    // Counts only input prompts; message boxes recorded by the script are left out.
    static QList<ui::DialogCall> inputCalls()
    {
        QList<ui::DialogCall> out;
        for (const ui::DialogCall& c : ui::DialogScript::calls())
            if (c.kind == ui::DialogCall::Kind::Input)
                out << c;
        return out;
    }

    // Survives closing and reopening within a test, which is how restored state is checked.
    ToolsState state;
    NoteData note;
    // Value returned by the window's ctrlDown port.
    bool ctrl = false;
    // Cleared by QPointer when the window is destroyed, for example by a close that deletes it.
    QPointer<Frm5> window;
};

TEST_F(ProcessingWindow, LoadsWithItsCaptionsSampleAndModeOne)
{
    open();
    EXPECT_EQ(window->windowTitle(), U("Обработка текста"));
    EXPECT_EQ(control<QLabel>("L1c")->text(), U("Поряок обработки (порядок влияет на результат):"));
    EXPECT_EQ(control<QLabel>("C1")->text(),
              U("Последовательность обработки осуществляется согласно последовательности в списке. Перемещение строк "
                "производится левой клавишей мыши при нажатой Ctrl."));
    EXPECT_EQ(control<QPushButton>("P0b")->toolTip(), U("С нажатой клавишей \"Ctrl\"- очистится весь список"));
    // Mode 1 is the mode in which P1 and P2 are the source and target; both check boxes start
    // ticked but disabled there.
    EXPECT_EQ(window->GetSourceMode(), 1);
    EXPECT_TRUE(control<QCheckBox>("F1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("F2")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("F1")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("F2")->isEnabled());
    const QString sample = text("P1");
    // The sample holds runs of line breaks and spaces and does not end with a break.
    EXPECT_TRUE(sample.contains(U("\r\n\r\n\r\n")));
    EXPECT_TRUE(sample.contains(U("    ")));
    EXPECT_FALSE(sample.endsWith(U("\r\n")));
    // The counter is the length of the canonical text, so each \r\n in the sample counts as two
    // characters.
    EXPECT_EQ(control<QLabel>("P1c2")->text(), QString::number(sample.size()) + U("симв."));
    EXPECT_EQ(control<QLabel>("P2c2")->text(), U("0симв."));
    auto* combo = control<QComboBox>("P0");
    // One entry per operation, with none selected after load.
    EXPECT_EQ(combo->count(), 15);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(window->menuBar()->actions().size(), 1);
    EXPECT_EQ(control<QAction>("mnu1a")->shortcut(), QKeySequence(Qt::Key_F4));
}

TEST_F(ProcessingWindow, ActivationFollowsTheMainWindowsAlwaysOnTop)
{
    open();
    // The first hook reports the main window as always on top. Activating the window must then
    // make it topmost too. The hooks are cleared afterwards so other tests start without them.
    ui::SetMainWindowHooks({[] { return true; }, {}});
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);
    EXPECT_TRUE(ui::IsTopMost(window));
    ui::SetMainWindowHooks({});
}

TEST_F(ProcessingWindow, OptionButtonsSetTheModesAndTheEnabledStates)
{
    open();
    setText("P1", U("вход"));
    setText("P2", U("выход"));
    // Expected results for each option button: mode number, which of the five radio buttons are
    // on, and whether the boxes, F1 and F2 are enabled.
    const struct
    {
        const char* button;
        int mode;
        std::vector<bool> on; // Option1..Option5
        bool boxes, f1, f2;
    } cases[] = {
        {"Option2", 3, {false, true, true, false, false}, false, true, true},
        {"Option4", 4, {false, true, false, true, false}, false, true, true},
        {"Option5", 5, {false, false, false, false, true}, false, false, true},
        {"Option3", 3, {false, true, true, false, false}, false, true, true},
        {"Option1", 1, {true, false, false, false, false}, true, false, false},
    };
    for (const auto& c : cases) {
        // From mode 4, where Option4 is on, so each click shows what it turns off.
        window->SetSourceMode(4);
        click(c.button);
        EXPECT_EQ(window->GetSourceMode(), c.mode) << c.button;
        for (int i = 0; i < 5; ++i) {
            const QString name = U("Option%1").arg(i + 1);
            EXPECT_EQ(window->findChild<QRadioButton*>(name)->isChecked(), c.on[size_t(i)]) << c.button << " " << i;
        }
        EXPECT_EQ(control<QWidget>("P1")->isEnabled(), c.boxes) << c.button;
        EXPECT_EQ(control<QWidget>("P2")->isEnabled(), c.boxes) << c.button;
        EXPECT_EQ(control<QWidget>("F1")->isEnabled(), c.f1) << c.button;
        EXPECT_EQ(control<QWidget>("F2")->isEnabled(), c.f2) << c.button;
    }
    // Switching modes never changes what the boxes hold.
    EXPECT_EQ(text("P1"), U("вход"));
    EXPECT_EQ(text("P2"), U("выход"));
    // A mode number with no radio button still disables the boxes and enables F2.
    window->SetSourceMode(7);
    EXPECT_FALSE(control<QWidget>("P1")->isEnabled());
    EXPECT_TRUE(control<QWidget>("F2")->isEnabled());
}

TEST_F(ProcessingWindow, FifteenAddsGiveEveryOperationOnceInComboOrder)
{
    open();
    ctrl = true;
    // Nothing is picked (index -1), so each Ctrl click adds the next combo entry; after the
    // fifteenth the index is back at 0.
    for (int i = 0; i < 15; ++i)
        click("P0a");
    ctrl = false;
    EXPECT_EQ(listTexts(),
              (QStringList{U("Заменить дефис, минус, короткое тире на тире"),
                           U("Заменить несколько переводов строки на один"), U("Заменить несколько пробелов на один"),
                           U("Заменить один символ(ы) другим(и)"), U("Заменить одни парные кавычки на другие"),
                           U("Изменить кодировку текста"), U("Исправить все переводы строк на Windows-совместимые"),
                           U("Конвертирование в ЗАГЛАВНЫЕ символы"), U("Конвертирование в прописные символы"),
                           U("Оставить только указанные символы"),
                           U("Отформатировать согласно правилам именования объектов 1С"),
                           U("Очистить строку от указанных символов"), U("Убрать пробелы по сторонам каждой из строк"),
                           U("Убрать символы латинского алфавита"), U("Убрать символы русского алфавита")}));
    EXPECT_EQ(control<QComboBox>("P0")->currentIndex(), 0);
    EXPECT_TRUE(ui::DialogScript::calls().isEmpty());
    // New items start ticked.
    EXPECT_EQ(ticks(), std::vector<bool>(15, true));
    // Defaults travel with the new items.
    const std::vector<ProcessingItem> items = window->listItems();
    // Row 5 (change encoding) gets 1251 for both its from and to parameters.
    EXPECT_EQ(items[5].params, (QStringList{U("1251"), U("1251")}));
    // Row 9 (keep only these characters) gets "asd" and an empty second parameter.
    EXPECT_EQ(items[9].params, (QStringList{U("asd"), QString()}));
    EXPECT_TRUE(items[0].params.isEmpty());

    // Once the user has picked an entry, it is added again and again.
    pick(U("Конвертирование в прописные символы"));
    click("P0a");
    click("P0a");
    EXPECT_EQ(listTexts().mid(15),
              (QStringList{U("Конвертирование в прописные символы"), U("Конвертирование в прописные символы")}));
}

TEST_F(ProcessingWindow, AddingAnOperationWithParametersAsksAtOnce)
{
    open();
    pick(U("Изменить кодировку текста"));
    // Answers are used in queue order: first the "from" prompt, then the "to" prompt.
    ui::DialogScript::answerInput(U("866"));
    ui::DialogScript::answerInput(U("1251"));
    click("P0a");
    EXPECT_EQ(listTexts(), QStringList{U("Изменить кодировку текста (from [866] to [1251])")});
    EXPECT_EQ(window->listItems()[0].params, (QStringList{U("866"), U("1251")}));
    ASSERT_EQ(inputCalls().size(), 2);
    EXPECT_EQ(inputCalls()[0].title, U("Изменить кодировку текста (from)"));
    // The prompt opens with the default value, 1251.
    EXPECT_EQ(inputCalls()[0].initial, U("1251"));

    // Every step of operation 10 cancelled.
    pick(U("Заменить одни парные кавычки на другие"));
    // The quote operation asks four times; each cancel stores an empty string. The caption then
    // shows four empty brackets, and 2 + 4 = 6 prompts have been recorded.
    for (int i = 0; i < 4; ++i)
        ui::DialogScript::answerInput(std::nullopt);
    click("P0a");
    EXPECT_EQ(listTexts().at(1), U("Заменить одни парные кавычки на другие ([]..[] на []..[])"));
    EXPECT_EQ(window->listItems()[1].params, (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_EQ(inputCalls().size(), 6);
}

TEST_F(ProcessingWindow, EnterAndDoubleClickEditTheCurrentItem)
{
    open();
    add({TextOperation::CollapseSpaces, TextOperation::ReplaceText});
    ASSERT_EQ(listTexts().at(1), U("Заменить один символ(ы) другим(и)"));

    // Return on the current row edits it; ReplaceText asks twice.
    list()->setCurrentRow(1);
    ui::DialogScript::answerInput(U("[a]"));
    ui::DialogScript::answerInput(std::nullopt);
    QTest::keyClick(list(), Qt::Key_Return);
    // First answer "[a]", second cancelled, so the caption shows [[a]] and [].
    EXPECT_EQ(listTexts().at(1), U("Заменить один символ(ы) другим(и) ([[a]] заменить [])"));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));

    // A double click on the text inverts the tick once, then edits.
    doubleClick(centreOf(1));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(inputCalls().size(), 4);
    EXPECT_EQ(window->listItems()[1].params, (QStringList{U("[a]"), QString()}));

    // On the tick box as well: once, however the list treats the clicks.
    const QRect r = list()->visualItemRect(list()->item(0));
    // Half a row height from the left edge, which is taken to lie on the check indicator.
    const QPoint box(r.left() + r.height() / 2, r.center().y());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box); // the list's own toggle
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false}));
    // The list's own toggle and the window's double-click handling together change the tick only
    // once: false becomes true.
    doubleClick(box);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false}));

    // An item without parameters opens nothing.
    EXPECT_EQ(inputCalls().size(), 4);
    // Row 0 (CollapseSpaces) has no parameters, so Return opens no prompt.
    list()->setCurrentRow(0);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(inputCalls().size(), 4);
}

TEST_F(ProcessingWindow, DeletingLeavesTheNextItemCurrentOnlyInTheMiddle)
{
    open();
    // Rebuilds the same four rows for each case, since every case deletes one.
    const auto fill = [this] {
        list()->clear();
        add({TextOperation::CollapseSpaces, TextOperation::ToUpperCase, TextOperation::ToLowerCase,
             TextOperation::ReplaceDashes});
    };
    const struct
    {
        int row;
        int current;
    } cases[] = {{0, -1}, {3, -1}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        fill();
        list()->setCurrentRow(c.row);
        // Text of the row after the deleted one, taken before deleting; it should become current.
        const QString next = c.row + 1 < list()->count() ? list()->item(c.row + 1)->text() : QString();
        click("P0b");
        EXPECT_EQ(list()->count(), 3) << c.row;
        EXPECT_EQ(list()->currentRow(), c.current) << c.row;
        if (c.current >= 0) {
            EXPECT_EQ(list()->currentItem()->text(), next);
        }
    }
    fill();
    list()->setCurrentRow(1);
    // Delete without Ctrl removes one row, like P0b.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(list()->count(), 3);

    ctrl = true;
    // Ctrl+Delete empties the whole list, and so does P0b clicked while the Ctrl reader reports
    // true.
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(list()->count(), 0);
    ctrl = false;
    fill();
    ctrl = true;
    click("P0b");
    EXPECT_EQ(list()->count(), 0);
    ctrl = false;
    click("P0b"); // nothing current: nothing happens
    EXPECT_EQ(list()->count(), 0);
}

TEST_F(ProcessingWindow, CtrlChordsCountByTheEventWhenTheKeyStateShowsCtrlUp)
{
    // Handled after Ctrl is up again, as in a program busy for a moment.
    open();
    // The Ctrl reader reports Ctrl up, but the events carry ControlModifier.
    ctrl = false;
    add({TextOperation::CollapseSpaces, TextOperation::ToUpperCase, TextOperation::KeepOnlyChars});
    const std::vector<ProcessingItem> before = window->listItems();
    QTest::mousePress(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(2));
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(0));
    ProcessingItem moved = before[2];
    moved.checked = !moved.checked;
    // The drag still moves row 2 to the top, with its tick inverted by the press, so the event's
    // modifier is what counts.
    EXPECT_EQ(window->listItems(), (std::vector<ProcessingItem>{moved, before[0], before[1]}));

    list()->setCurrentRow(1);
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(list()->count(), 0) << "Ctrl+Delete clears the list";
}

TEST_F(ProcessingWindow, CtrlDragMovesAnItemWithItsTickAndParameters)
{
    open();
    add({TextOperation::CollapseSpaces, TextOperation::ToUpperCase, TextOperation::KeepOnlyChars});
    // Row 1 is unticked, so the move can be shown to keep each row's own tick.
    list()->item(1)->setCheckState(Qt::Unchecked);
    const std::vector<ProcessingItem> before = window->listItems();

    ctrl = true;
    QTest::mousePress(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(2));
    // The press inverts the tick of the item it records.
    EXPECT_FALSE(list()->item(2)->checkState() == Qt::Checked);
    // Release over row 0: the recorded row is inserted before it and becomes current.
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(0));
    ctrl = false;
    ProcessingItem moved = before[2];
    // Row 2 started ticked and the press inverted it, so it arrives unticked with its parameters
    // unchanged.
    moved.checked = false;
    EXPECT_EQ(window->listItems(), (std::vector<ProcessingItem>{moved, before[0], before[1]}));
    EXPECT_EQ(list()->currentRow(), 0);

    // A press without Ctrl and a release with it move nothing.
    const std::vector<ProcessingItem> now = window->listItems();
    // The drag starts only on a Ctrl press; a Ctrl release alone moves nothing.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, centreOf(2));
    ctrl = true;
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(0));
    ctrl = false;
    EXPECT_EQ(window->listItems(), now);
}

TEST_F(ProcessingWindow, RunInModeOneFillsTheOutputBoxWithoutADatabase)
{
    // The window's own box is written whatever the connection.
    ui::SetConnectedSource([] { return false; });
    open();
    add({TextOperation::CollapseSpaces, TextOperation::ToUpperCase});
    setText("P1", U("мир   и  war"));
    click("K1");
    // Processing order: "мир   и  war" collapses to "мир и war", then becomes upper case, 9
    // characters.
    EXPECT_EQ(text("P2"), U("МИР И WAR"));
    EXPECT_EQ(control<QLabel>("P2c2")->text(), U("9симв."));
    EXPECT_TRUE(window->isVisible()); // "и закрыть" closes only in the other modes
    ui::SetConnectedSource({});
}

TEST_F(ProcessingWindow, NoTickedItemShowsTheRunsMessageAndWritesNothing)
{
    open();
    // The only row is unticked, so the run has nothing to do.
    add({TextOperation::ToUpperCase});
    list()->item(0)->setCheckState(Qt::Unchecked);
    ui::DialogScript::answer(ui::msg::Ok);
    // F4 menu action, the same run as K1.
    control<QAction>("mnu1a")->trigger();
    ASSERT_EQ(ui::DialogScript::calls().size(), 1);
    EXPECT_EQ(ui::DialogScript::calls()[0].text, U("Не выбраны условия обработки,\r\nкоманда отменена."));
    EXPECT_EQ(ui::DialogScript::calls()[0].title, U("Обработка текста"));
    EXPECT_EQ(ui::DialogScript::calls()[0].icon, ui::msg::Exclamation);
    // After the message, P2 stays empty.
    EXPECT_EQ(text("P2"), QString());
}

TEST_F(ProcessingWindow, NoteModesGoThroughTheNotePortInListOrder)
{
    open();
    add({TextOperation::ToUpperCase, TextOperation::KeepOnlyChars});
    // F2 off, so the window stays open after each run.
    control<QCheckBox>("F2")->setChecked(false);
    note.selection = U("sad dog");
    note.text = U("sad dog\r\nline");
    click("Option4");
    click("K1");
    // Upper case first gives "SAD DOG", and keeping only "asd" then removes every character.
    EXPECT_EQ(note.selection, QString()); // the capitals are not in "asd"
    // With F1 on, the note is focused after the selection is replaced.
    EXPECT_EQ(note.log, (std::vector<std::string>{"replace selection", "focus"}));

    list()->clear();
    // Reversed order: "sad dog" keeps "sadd", which then becomes "SADD".
    add({TextOperation::KeepOnlyChars, TextOperation::ToUpperCase});
    note.selection = U("sad dog");
    note.log.clear();
    control<QCheckBox>("F1")->setChecked(false);
    click("K1");
    EXPECT_EQ(note.selection, U("SADD"));
    // F1 off, so no focus call.
    EXPECT_EQ(note.log, (std::vector<std::string>{"replace selection"}));

    // The whole note, and with "и закрыть" the window closes, keeping its state.
    control<QCheckBox>("F2")->setChecked(true);
    click("Option3");
    note.log.clear();
    click("K1");
    // Mode 3 processes the whole note: "sad dog\r\nline" keeps s, a, d, d and drops "line" and the
    // break, giving "SADD".
    EXPECT_EQ(note.text, U("SADD")); // the line break is not kept either
    EXPECT_EQ(note.log, (std::vector<std::string>{"set text"}));
    // With F2 on, the run closes the window; flushing deferred deletes destroys it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    ASSERT_TRUE(state.vProcessingState);
    // The saved state records mode 3 and both list rows.
    EXPECT_EQ(state.vProcessingState->header.mode, U("3"));
    EXPECT_EQ(state.vProcessingState->items.size(), 2u);
}

TEST_F(ProcessingWindow, ClipboardModeKeepsAClipboardWithoutText)
{
    open();
    add({TextOperation::ToUpperCase});
    control<QCheckBox>("F2")->setChecked(false);
    click("Option5");
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Mode 5 reads and writes the clipboard; the LF break passes through unchanged while the
    // letters become upper case.
    clipboard->setText(U("буфер\nобмена"));
    click("K1");
    EXPECT_EQ(clipboard->text(), U("БУФЕР\nОБМЕНА"));

    auto* image = new QMimeData;
    // Clipboard holding only an image: the run must neither add text nor drop the image.
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    clipboard->setMimeData(image);
    click("K1");
    ASSERT_TRUE(clipboard->mimeData());
    EXPECT_TRUE(clipboard->mimeData()->hasImage());
    EXPECT_FALSE(clipboard->mimeData()->hasText());
    clipboard->clear();
}

TEST_F(ProcessingWindow, CloseAndReopenBringBackTheWholeState)
{
    open();
    add({TextOperation::CollapseSpaces, TextOperation::ReplaceText});
    list()->item(0)->setCheckState(Qt::Unchecked);
    pick(U("Убрать символы русского алфавита"));
    setText("P2", U("результат\r\nвторой"));
    // Mode 4 with F1 off is the state to be restored; the list is captured here.
    window->SetSourceMode(4);
    control<QCheckBox>("F1")->setChecked(false);
    const std::vector<ProcessingItem> items = window->listItems();
    // Back to mode 1 so P1 can be emptied, then mode 4 again, so the window closes in mode 4 with
    // an empty P1.
    window->SetSourceMode(1);
    setText("P1", QString()); // closed empty: the sample comes back
    window->SetSourceMode(4);
    const QString sample = [this] {
        close();
        open();
        return text("P1");
    }();
    // An empty P1 is not restored; the sample comes back. P2, mode, check boxes, combo text, list
    // and current row are restored.
    EXPECT_TRUE(sample.startsWith(U("«Hello")));
    EXPECT_EQ(text("P2"), U("результат\r\nвторой"));
    EXPECT_EQ(window->GetSourceMode(), 4);
    EXPECT_FALSE(control<QCheckBox>("F1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("F2")->isChecked());
    EXPECT_EQ(control<QComboBox>("P0")->currentText(), U("Убрать символы русского алфавита"));
    EXPECT_EQ(window->listItems(), items);
    EXPECT_EQ(list()->currentRow(), 1);
}

TEST_F(ProcessingWindow, ARestartBringsBackTheListModeAndBoxes)
{
    // As the settings file hands it over, written before fields were escaped.
    const QChar rec(u'Ї'), field(u'ї'), value(u'і');
    // Header of three values (mode 5, F1 "0", F2 "1"), then one record per row: caption,
    // "True"/"False" and parameters joined by the value separator; the first row has none after
    // its last field separator.
    const QString saved = U("5") + value + U("0") + value + U("1") + rec + U("Заменить несколько пробелов на один") +
                          field + U("False") + field + rec + U("Заменить один символ(ы) другим(и) ([a] заменить [b])") +
                          field + U("True") + field + U("a") + value + U("b");
    ParseProcessingState(state.vProcessingState, saved);
    open();
    EXPECT_EQ(window->GetSourceMode(), 5);
    EXPECT_FALSE(control<QCheckBox>("F1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("F2")->isChecked());
    // The combo choice is not part of the saved text, so nothing is selected.
    EXPECT_EQ(control<QComboBox>("P0")->currentIndex(), -1);
    EXPECT_TRUE(text("P1").startsWith(U("«Hello")));
    EXPECT_EQ(window->listItems(),
              (std::vector<ProcessingItem>{
                  {U("Заменить несколько пробелов на один"), false, {}},
                  {U("Заменить один символ(ы) другим(и) ([a] заменить [b])"), true, {U("a"), U("b")}}}));
    close();
    // Closing writes the state back, and it serializes to exactly the text that was parsed.
    EXPECT_EQ(SerializeProcessingState(state.vProcessingState), saved);
}

} // namespace
