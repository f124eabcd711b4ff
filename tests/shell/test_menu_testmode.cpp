// The test mode and command execution in the main window: the masked note is never saved over its
// answers and edits made after unticking "Только чтение" go into the real text, the answer stays
// hidden while a <file> block's message is open, an edit is offered before the test takes over, the
// keys that run a selection, the random picks' reset and the sample notes, connected or not.
#include "test_frm1_fixture.h"
#include "tools/commands.h"
#include "tools/commands_fakes.h"
#include "tools/testmode.h"

#include "ui/viewers.h"

using namespace qvl;
using namespace qvl::test;
using store::MsgResult;

namespace {

const QString kQuestion = QStringLiteral("Вопрос: 2+2?\r\nОтвет: <hide>4</hide>\r\n<file>calc</file>");

std::vector<FixtureNote> quizNotes()
{
    return {{QStringLiteral("Тест"), QStringLiteral("Вопрос"), kQuestion}};
}

class TestModeWindow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(bin.isValid());
        commands.onPath.insert(QStringLiteral("calc"),
                               tools::testing::writeScript(bin.filePath(QStringLiteral("calc"))));
        tools::SetCommandSystem(&commands);
    }
    void TearDown() override
    {
        // Removes the fake installed by address in SetUp, and the execute hook, before the base
        // fixture tears down.
        tools::SetCommandSystem(nullptr);
        ui::SetExecuteSelectedTextHook({});
        MainWindowTest::TearDown();
    }
    QStringList startedPrograms() const
    {
        QStringList names;
        // File names only, so the temporary path of bin does not matter.
        for (const auto& s : commands.started)
            names << QFileInfo(s.program).fileName();
        return names;
    }

    QTemporaryDir bin;
    tools::testing::FakeCommandSystem commands;
};

TEST_F(TestModeWindow, UntickingReadOnlyOverATestViewPutsTheStoredTextBackAndItsEditsAreSaved)
{
    struct Case
    {
        const char* name;
        int steps;
        QString view;
        QString titleTyped; // typed while the view is shown and "Только чтение" still ticked
    };
    const Case cases[] = {
        {"masked", 1, QStringLiteral("Вопрос: 2+2?\r\nОтвет: [Текст скрыт]\r\n"), QStringLiteral("!")},
        {"revealed", 2, QStringLiteral("Вопрос: 2+2?\r\nОтвет: 4\r\n"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case after the first runs TearDown and SetUp again inside the same fixture object,
        // so its start() begins from a stopped program.
        if (app) {
            TearDown();
            SetUp();
        }
        // commands is a member that outlives that reset, so its record of started programs is
        // cleared by hand.
        commands.started.clear();
        // Two notes: the first jump after a list query lands on row 1, the question.
        start({{QStringLiteral("Тест"), QStringLiteral("Адрес"), QStringLiteral("Улица")}, quizNotes()[0]});
        // One step gives the masked view; a second step gives the view with the answer revealed.
        for (int i = 0; i < c.steps; ++i)
            frm1()->mnu6ae_Click();
        ASSERT_EQ(title()->text(), QStringLiteral("Вопрос"));
        ASSERT_EQ(ui::GetText(text()), c.view);
        ASSERT_TRUE(readOnly()->isChecked());
        EXPECT_EQ(startedPrograms(), QStringList{"calc"});
        if (!c.titleTyped.isEmpty()) {
            title()->setFocus();
            // Moves the caret to the end without selecting, so the typing appends.
            title()->end(false);
            typeText(title(), c.titleTyped);
        }

        // A real mouse click, so the box's click handling runs rather than only a state change.
        QTest::mouseClick(readOnly(), Qt::LeftButton);
        ASSERT_FALSE(readOnly()->isChecked());
        EXPECT_EQ(ui::GetText(text()), kQuestion);
        // Putting the text back is no edit; the title's edit stays one.
        EXPECT_FALSE(ui::DataChanged(text()));
        EXPECT_EQ(frm1()->hasUnsavedChanges(), !c.titleTyped.isEmpty());

        typeIntoText(QStringLiteral(" правка"));
        EXPECT_TRUE(frm1()->hasUnsavedChanges());
        // Another note is clicked: asked, and Yes saves the edits into the real text.
        answer({MsgResult::Yes});
        clickRow(0);
        EXPECT_EQ(messageTexts(), QStringList{kSaveQuestion});
        EXPECT_EQ(title()->text(), QStringLiteral("Адрес"));
        const std::vector<FixtureNote> stored = readNotes(dbPath());
        ASSERT_EQ(stored.size(), 2u);
        // The title typed while read-only was still ticked is kept as well: "Вопрос!" in the
        // masked case.
        EXPECT_EQ(stored[1].title, QStringLiteral("Вопрос") + c.titleTyped);
        EXPECT_EQ(stored[1].text, kQuestion + QStringLiteral(" правка"));
    }
}

TEST_F(TestModeWindow, UntickingReadOnlyOverATypedOverViewAsksFirstAndNoKeepsTheTyping)
{
    const QString kAsk =
        QStringLiteral("Текст, набранный поверх скрытого ответа, будет заменён текстом заметки. Продолжить?");
    const struct
    {
        const char* name;
        int steps;
        QString view;
    } cases[] = {
        {"masked", 1, QStringLiteral("Вопрос: 2+2?\r\nОтвет: [Текст скрыт]\r\n")},
        {"revealed", 2, QStringLiteral("Вопрос: 2+2?\r\nОтвет: 4\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (app) {
            TearDown();
            SetUp();
        }
        start({{QStringLiteral("Тест"), QStringLiteral("Адрес"), QStringLiteral("Улица")}, quizNotes()[0]});
        for (int i = 0; i < c.steps; ++i)
            frm1()->mnu6ae_Click();
        ASSERT_EQ(ui::GetText(text()), c.view);
        typeIntoText(QStringLiteral("мой ответ"));
        const QString typed = c.view + QStringLiteral("мой ответ");
        ASSERT_EQ(ui::GetText(text()), typed);

        // "Нет" (also what the box's default and the end of a session give): still read-only, the
        // typing stays.
        answer({MsgResult::No});
        QTest::mouseClick(readOnly(), Qt::LeftButton);
        ASSERT_EQ(messages->messages.size(), 1u);
        const RecordedMessage& asked = messages->messages.front();
        EXPECT_EQ(asked.text, kAsk);
        EXPECT_EQ(asked.title, QStringLiteral("Внимание"));
        EXPECT_EQ(asked.buttons, store::MsgButtons::YesNo);
        EXPECT_EQ(asked.def, store::MsgDefault::Second);
        EXPECT_TRUE(readOnly()->isChecked());
        // K2 stays disabled while read-only is ticked and comes back on with the Yes below.
        EXPECT_FALSE(child<QPushButton>("K2")->isEnabled());
        EXPECT_EQ(ui::GetText(text()), typed);
        // The typing over the view is not an unsaved change, so nothing offers to save the view
        // into the note.
        EXPECT_FALSE(frm1()->hasUnsavedChanges());

        // "Да": the note's own text comes back, as after an untick over an untouched view.
        answer({MsgResult::Yes});
        QTest::mouseClick(readOnly(), Qt::LeftButton);
        EXPECT_EQ(messageTexts(), (QStringList{kAsk, kAsk}));
        EXPECT_FALSE(readOnly()->isChecked());
        EXPECT_TRUE(child<QPushButton>("K2")->isEnabled());
        EXPECT_EQ(ui::GetText(text()), kQuestion);
        EXPECT_FALSE(frm1()->hasUnsavedChanges());

        // Ticked and unticked again over the note's own text: nothing to ask.
        QTest::mouseClick(readOnly(), Qt::LeftButton);
        QTest::mouseClick(readOnly(), Qt::LeftButton);
        // Still two questions in all: over the note's own text the untick asks nothing.
        EXPECT_EQ(messageTexts().size(), 2);
    }
}

TEST_F(TestModeWindow, TheAnswerIsHiddenBeforeTheFileBlocksErrorBoxOpens)
{
    // The second sample note names a program no Linux system has.
    const QString note = tools::SampleTestNoteText(2);
    start({{tools::kSampleTestGroup, QStringLiteral("Вопрос (2)"), note}});
    QStringList shownWhileOpen;
    // Runs while the error box is open: the editor text captured then shows the answer was masked
    // before the box appeared, not after it closed.
    messages->whileOpen = [&] { shownWhileOpen << ui::GetText(text()); };
    frm1()->mnu6ae_Click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Переданная команда ошибочна!\r\n\r\nКоманда: [Notepad].")});
    ASSERT_EQ(shownWhileOpen.size(), 1);
    // The view is exactly HideAnswers of the note, with no command line in it.
    EXPECT_EQ(shownWhileOpen[0], tools::HideAnswers(note));
    EXPECT_TRUE(shownWhileOpen[0].startsWith(QStringLiteral("Правильный ответ: [Текст скрыт]\r\n")));
    EXPECT_FALSE(shownWhileOpen[0].contains(QStringLiteral("Notepad")));
}

TEST_F(TestModeWindow, AMaskedNoteWithoutOtherEditsAsksNothingAndTheRevealShowsTheAnswers)
{
    start(quizNotes());
    frm1()->mnu6ae_Click();
    // setChecked rather than a click, then a save: the stored text must still be the full
    // question.
    readOnly()->setChecked(false);
    frm1()->SaveNoteAndRefreshList();
    EXPECT_EQ(readNotes(dbPath())[0].text, kQuestion);
    EXPECT_FALSE(frm1()->hasUnsavedChanges());

    frm1()->mnu6ae_Click();
    // Still phase 2: the save above reloaded the row, the reveal shows it without the tags.
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Вопрос: 2+2?\r\nОтвет: 4\r\n"));
    EXPECT_EQ(app->shell().lHybridTestPhase, 1);
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(TestModeWindow, AnEditIsOfferedBeforeTheTestTicksReadOnly)
{
    // Cancel leaves read-only off, the edit in the editor and the stored text unchanged; Yes saves
    // the edit first, then ticks read-only.
    for (MsgResult reply : {MsgResult::Cancel, MsgResult::Yes}) {
        SCOPED_TRACE(int(reply));
        if (app) {
            TearDown();
            SetUp();
        }
        start(quizNotes());
        clickRow(0);
        typeIntoText(QStringLiteral(" Ещё"));
        // Queued before the command, for the save question it raises.
        answer({reply});
        frm1()->mnu6ae_Click();
        ASSERT_EQ(messageTexts(), QStringList{kSaveQuestion});
        if (reply == MsgResult::Cancel) {
            EXPECT_FALSE(readOnly()->isChecked());
            EXPECT_EQ(app->shell().lHybridTestPhase, 1);
            EXPECT_EQ(ui::GetText(text()), kQuestion + QStringLiteral(" Ещё"));
            EXPECT_EQ(readNotes(dbPath())[0].text, kQuestion);
        } else {
            EXPECT_EQ(readNotes(dbPath())[0].text, kQuestion + QStringLiteral(" Ещё"));
            EXPECT_TRUE(readOnly()->isChecked());
            EXPECT_EQ(app->shell().lHybridTestPhase, 2);
        }
    }
}

TEST_F(TestModeWindow, EveryListQueryMakesRowZeroCountAsPicked)
{
    start();
    frm1()->mnu6ab_Click();
    const int first = ui::GetListCurSel(list());
    // The pick is expected never to be row 0, which counts as picked once the list is filled; the
    // picked row is stored as a float.
    EXPECT_NE(first, 0);
    EXPECT_EQ(title()->text(), list()->text(first));
    EXPECT_EQ(app->shell().lRecentRandomPicks[0], float(first));
    app->store().searchNotes(false);
    // A list query sets all three recent picks to 0, the value a pick of row 0 leaves.
    EXPECT_EQ(app->shell().lRecentRandomPicks, (std::array<float, 3>{0, 0, 0}));
}

TEST_F(TestModeWindow, CtrlEnterF5AndTheHelpViewersF5RunTheSelection)
{
    start(quizNotes());
    frm1()->SetExtendedMenusVisible(true);
    clickRow(0);
    const int from = int(kQuestion.indexOf(QStringLiteral("<file>")));
    ui::SelectRange(text(), from, int(kQuestion.size()) - from);
    text()->setFocus();
    QTest::keyClick(text(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(startedPrograms(), QStringList{"calc"});

    QTest::keyClick(text(), Qt::Key_F5);
    EXPECT_EQ(startedPrograms(), (QStringList{"calc", "calc"}));

    // Nothing selected: the message, nothing run.
    text()->moveCursor(QTextCursor::End);
    QTest::keyClick(text(), Qt::Key_F5);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Не обнаружен выделенный текст!")});
    // Still two started programs: the message came instead of a run.
    EXPECT_EQ(commands.started.size(), 2u);

    frm1()->mnu6ba_Click();
    auto* help = qobject_cast<ui::Frm2a*>(ui::FindForm(QStringLiteral("Frm2a")));
    ASSERT_NE(help, nullptr);
    help->textBox()->setPlainText(QStringLiteral("запустить: calc"));
    // "calc" starts at 11 in "запустить: calc", after the ten characters of "запустить:" and a
    // space, and runs 4 characters.
    ui::SelectRange(help->textBox(), 11, 4);
    help->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    help->textBox()->setFocus();
    QTest::keyClick(help->textBox(), Qt::Key_F5);
    EXPECT_EQ(startedPrograms(), (QStringList{"calc", "calc", "calc"}));
    help->close();
}

TEST_F(TestModeWindow, SampleNotesAreAddedWithoutCountingAndTheListIsRefilled)
{
    start();
    const QStringList counters = storeState().descriptionParts;
    clickRow(0);
    typeIntoText(QStringLiteral("!"));
    // No answers the save question the refill raises over the typed "!", dropping the edit; Ok
    // closes the instructions box.
    answer({MsgResult::No, MsgResult::Ok});
    frm1()->mnu6ah_Click();
    // The refill would empty the edited editors: asked first, then the instructions.
    ASSERT_EQ(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[0].text, kSaveQuestion);
    EXPECT_EQ(messages->messages[1].title, QStringLiteral("Успешно"));
    EXPECT_TRUE(messages->messages[1].text.startsWith(QStringLiteral("Успешно добавлены 5 записей.")));
    // The six default notes plus five samples make 11, both in the file and in the list.
    EXPECT_EQ(readNotes(dbPath()).size(), 11u);
    EXPECT_EQ(ui::GetListCount(list()), 11);
    // The sample notes leave the stored counters as they were.
    EXPECT_EQ(storeState().descriptionParts, counters);
}

TEST_F(TestModeWindow, SampleNotesGoIntoTheNamedFileConnectedOrNotAndAFailedWriteAddsNone)
{
    const QString stopped = QStringLiteral("Добавление остановлено по ошибке:");
    enum class Start {
        RefusingFile,
        Disconnected,
        ChosenFile,
    };
    struct Case
    {
        const char* name;
        Start how;
        std::size_t notesAfter; // in the file at dbPath(), which starts with six
        QString message;        // the one message shown
        QString title;
    };
    const Case cases[] = {
        {"connected, the file refuses every new note", Start::RefusingFile, 6, QStringLiteral("#1811: отказ"), stopped},
        {"disconnected, no file named", Start::Disconnected, 6, QStringLiteral("#14: unable to open database file"),
         stopped},
        {"disconnected on the file chosen at start-up", Start::ChosenFile, 11, tools::SampleTestNotesInstructions(),
         QStringLiteral("Успешно")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (app) {
            TearDown();
            SetUp();
        }
        switch (c.how) {
        case Start::RefusingFile:
            start();
            // The trigger aborts every insert into Data1, so none of the five samples is written
            // and the message carries the trigger's text.
            execSql(dbPath(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Data1 "
                                             "BEGIN SELECT RAISE(ABORT, 'отказ'); END"));
            break;
        case Start::Disconnected:
            start();
            app->store().disconnectDatabase(false);
            break;
        case Start::ChosenFile: {
            // Started without the file (a settings file, so no first-run window); it appears later.
            QFile::remove(dbPath());
            QFile ini(path(QStringLiteral("quorvel.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[Settings]\r\nSaveAndRestoreTheSettings=False\r\n");
            ini.close();
            startWithoutDb();
            ASSERT_FALSE(storeState().isConnected);
            // Not connected, but the file's path is known, so the samples go into that file once
            // it exists.
            ASSERT_EQ(storeState().connectedDbPath, dbPath());
            createNoteDb(dbPath(), cyrillicNotes());
            break;
        }
        }
        // Counts the list fills from the add onwards.
        FillCounter fills(list());
        frm1()->mnu6ah_Click();
        ASSERT_EQ(messages->messages.size(), 1u);
        EXPECT_EQ(messages->messages[0].text, c.message);
        EXPECT_EQ(messages->messages[0].title, c.title);
        EXPECT_EQ(messages->messages[0].icon, store::MsgIcon::None);
        const std::vector<FixtureNote> notes = readNotes(dbPath());
        ASSERT_EQ(notes.size(), c.notesAfter);
        // Rows past the six originals are the samples, each in the sample group.
        for (std::size_t i = 6; i < notes.size(); ++i)
            EXPECT_EQ(notes[i].group, tools::kSampleTestGroup);
        // Nothing to refill: the write failed, or no note list is connected.
        EXPECT_EQ(fills.count, 0);
        // Only the connected case shows a list, still the six originals; without a connection the
        // list is empty.
        EXPECT_EQ(ui::GetListCount(list()), c.how == Start::RefusingFile ? 6 : 0);
    }
}

} // namespace
