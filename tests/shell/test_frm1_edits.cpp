// Edits in the main window that a command would drop, notes of foreign files whatever their ids,
// and saves that meet a change another program made after the note was loaded.
#include "test_frm1_fixture.h"

#include "support/wait.h"
#include "ui/filedialog.h"

#include <QFile>

#include <optional>

namespace qvl::test {
namespace {

using store::MsgResult;

// The question a save asks when the stored note no longer matches what was loaded; the tests
// compare message texts to it character for character.
const QString kChangedElsewhere =
    QStringLiteral("Заметка изменена другой программой после того, как была открыта.\r\nЗаписать поверх?");
// Cases that must write nothing expect note 1 to still hold this text in the file.
const QString kFirstText = QStringLiteral("Хлеб\r\nМолоко"); // note 1, Дом/Покупки, list row 0

// Table-driven tests call restart() before each case, so every case starts from the untouched
// default fixture.
class Frm1Edits : public MainWindowTest
{
protected:
    // A fresh program on the default fixture, for the next case of a table.
    void restart()
    {
        // Closes every other loaded form before teardown, so a window a called-off command left
        // open, such as Frm1b, does not carry into the next case.
        for (QWidget* w : ui::LoadedForms())
            if (w != frm1())
                w->close();
        TearDown();
        SetUp();
        // Removes the compacted copy so that the compaction test's existence check sees only what
        // the current case produced.
        QFile::remove(dbPath() + QStringLiteral("_compact"));
        start();
    }

    // The first note loaded and its text typed on, not saved.
    void editFirstNote()
    {
        clickRow(0);
        // Row 0 must be Покупки (note 1), because the cases compare against kFirstText and
        // storedText(1).
        ASSERT_EQ(loadedNote()->title, QStringLiteral("Покупки"));
        typeIntoText(QStringLiteral(" и сыр"));
        ASSERT_TRUE(frm1()->hasUnsavedChanges());
        // Clears the messages so that later checks see only what the command under test asks.
        messages->messages.clear();
    }

    // Scans every stored note for the id; a missing id yields "<gone>", so a deleted note fails
    // the comparison instead of matching an empty text.
    QString storedText(const QString& file, qint64 id) const
    {
        for (const FixtureNote& n : readNotes(file))
            if (n.id == id)
                return n.text;
        return QStringLiteral("<gone>");
    }
    QString storedText(qint64 id) const { return storedText(dbPath(), id); }
};

// One answer to the save question; lockWhileSaving holds an exclusive lock across the command, so
// a Yes is answered but its save fails.
struct AnswerCase
{
    const char* what;
    MsgResult answer;
    bool lockWhileSaving = false; // the save fails: another program holds the file
};

// Only the first two cases let the command go on; Cancel and the failed save both leave the edit
// unsaved in the editors.
const AnswerCase kAnswers[] = {
    {"Да saves first", MsgResult::Yes},
    {"Нет drops the edit", MsgResult::No},
    {"Cancel calls the command off", MsgResult::Cancel},
    {"a failed save calls the command off", MsgResult::Yes, true},
};

TEST_F(Frm1Edits, CompactionAsksBeforeItWouldDropAnEdit)
{
    // Starting once before the loop gives the first restart() a running program to tear down, as
    // every later case has.
    start();
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.what);
        restart();
        editFirstNote();
        const QString edited = ui::GetText(text());
        // The compaction's own confirmation is scripted separately from the save question that
        // answer() queues.
        ui::DialogScript::answer(ui::msg::Yes); // "Выполнить сжатие?"
        answer({c.answer});
        {
            // The lock lives only inside this block, so the checks below can read the file.
            std::optional<ExclusiveLock> lock;
            if (c.lockWhileSaving)
                lock.emplace(dbPath());
            frm1()->mnu1dd_Click();
        }

        ASSERT_FALSE(messageTexts().isEmpty());
        EXPECT_EQ(messageTexts().front(), kSaveQuestion);
        // For example, No gives true and the compact file appears; Yes under the lock gives false
        // and no file.
        const bool goesOn = c.answer != MsgResult::Cancel && !c.lockWhileSaving;
        EXPECT_EQ(QFile::exists(dbPath() + QStringLiteral("_compact")), goesOn);
        EXPECT_EQ(storeState().isConnected, true);
        // The file holds the edit only after a Yes whose save succeeded; No, Cancel and the failed
        // save leave the stored text as it was.
        EXPECT_EQ(storedText(1), c.answer == MsgResult::Yes && !c.lockWhileSaving ? edited : kFirstText);
        if (goesOn) {
            // What the editors show is what the file holds, and nothing more is asked.
            EXPECT_EQ(ui::GetText(text()), storedText(1));
            EXPECT_FALSE(frm1()->hasUnsavedChanges());
        } else {
            EXPECT_EQ(ui::GetText(text()), edited);
            EXPECT_TRUE(frm1()->hasUnsavedChanges());
        }
    }
}

TEST_F(Frm1Edits, OpeningOrCreatingAnotherDatabaseAsksBeforeItWouldDropAnEdit)
{
    const QString other = path(QStringLiteral("другая.qvl"));
    const QString created = path(QStringLiteral("новая.qvl"));
    start();
    // Eight runs in all: opening and creating, each with the four answers.
    for (const bool create : {false, true}) {
        for (const AnswerCase& c : kAnswers) {
            SCOPED_TRACE(create ? "create and connect" : "open");
            SCOPED_TRACE(c.what);
            restart();
            // The other file is rebuilt and the created one deleted on each run, so the check at
            // the end sees only this run's creation.
            createNoteDb(other, {{QStringLiteral("Другая"), QStringLiteral("Заметка"), QStringLiteral("текст")}});
            QFile::remove(created);
            editFirstNote();
            const QString edited = ui::GetText(text());
            frm1()->mnu1a_Click();
            QWidget* window = ui::FindForm(QStringLiteral("Frm1b"));
            ASSERT_NE(window, nullptr);
            answer({c.answer});
            {
                std::optional<ExclusiveLock> lock;
                if (c.lockWhileSaving)
                    lock.emplace(dbPath());
                if (create) {
                    // Creating goes through the path box and K2; opening goes through K1 with the
                    // file dialog scripted to return the other file.
                    window->findChild<QLineEdit*>(QStringLiteral("P2a"))->setText(created);
                    window->findChild<QPushButton*>(QStringLiteral("K2"))->click();
                } else {
                    ui::FileDialogScript::answer(other);
                    window->findChild<QPushButton*>(QStringLiteral("K1"))->click();
                }
            }

            ASSERT_FALSE(messageTexts().isEmpty());
            EXPECT_EQ(messageTexts().front(), kSaveQuestion);
            const bool goesOn = c.answer != MsgResult::Cancel && !c.lockWhileSaving;
            // When the switch is called off, the program stays connected to the fixture's own
            // file.
            EXPECT_EQ(storeState().connectedDbPath, goesOn ? (create ? created : other) : dbPath());
            EXPECT_EQ(QFile::exists(created), create && goesOn);
            // Frm1b stays open exactly when the command was called off.
            EXPECT_EQ(ui::IsFormLoaded(QStringLiteral("Frm1b")), !goesOn);
            EXPECT_EQ(storedText(1), c.answer == MsgResult::Yes && !c.lockWhileSaving ? edited : kFirstText);
            if (!goesOn) {
                EXPECT_EQ(ui::GetText(text()), edited);
                EXPECT_TRUE(frm1()->hasUnsavedChanges());
            }
        }
    }
}

TEST_F(Frm1Edits, OpeningAnotherDatabaseFillsTheListOnce)
{
    const QString other = path(QStringLiteral("другая.qvl"));
    createNoteDb(other, {{QStringLiteral("Другая"), QStringLiteral("Заметка"), QStringLiteral("текст")}});
    start();
    frm1()->mnu1a_Click();
    QWidget* window = ui::FindForm(QStringLiteral("Frm1b"));
    ASSERT_NE(window, nullptr);
    // Counts fills from here on, so the single fill asserted below belongs to the switch alone.
    FillCounter fills(list());
    ui::FileDialogScript::answer(other);
    window->findChild<QPushButton*>(QStringLiteral("K1"))->click();
    EXPECT_EQ(storeState().connectedDbPath, other);
    EXPECT_EQ(listTitles(), QStringList{QStringLiteral("Заметка")});
    EXPECT_EQ(fills.count, 1);
}

// A foreign file may number its notes from below zero: every one of them is loaded, asked about
// and saved like any other.
TEST_F(Frm1Edits, NotesWithNegativeAndZeroIdsAreTrackedAndSaved)
{
    // The fourth field sets the id explicitly, giving ids below zero and zero itself.
    const std::vector<FixtureNote> notes = {
        {QStringLiteral("Дом"), QStringLiteral("Минус пять"), QStringLiteral("а"), -5},
        {QStringLiteral("Дом"), QStringLiteral("Минус один"), QStringLiteral("б"), -1},
        {QStringLiteral("Дом"), QStringLiteral("Ноль"), QStringLiteral("в"), 0},
        {QStringLiteral("Дом"), QStringLiteral("Три"), QStringLiteral("г"), 3},
    };
    start(notes);
    for (const FixtureNote& note : notes) {
        SCOPED_TRACE(*note.id);
        // The row is looked up by title, because the list is ordered by title and not by id.
        clickRow(int(listTitles().indexOf(note.title)));
        ASSERT_EQ(title()->text(), note.title);
        typeIntoText(QStringLiteral("!"));
        EXPECT_TRUE(frm1()->hasUnsavedChanges());
        messages->messages.clear();
        // Calls the save directly, so no save question takes part; any message would be a refusal.
        EXPECT_TRUE(frm1()->SaveNoteAndRefreshList());
        EXPECT_TRUE(messages->messages.empty()) << messageTexts().join(u'|').toStdString();
        EXPECT_EQ(storedText(*note.id), note.text + u'!');
        EXPECT_EQ(loadedId(), note.id);
    }
}

TEST_F(Frm1Edits, AClickOnANoteWithoutAnIntegerIdLoadsNothingAndSaysWhy)
{
    createNoteDb(dbPath());
    // The id column is given no type, so it can hold NULL and 2.5 next to whole numbers.
    execSql(dbPath(), QStringLiteral("DROP TABLE Data1; CREATE TABLE Data1(id, ProgramLanguage, TitleFunction, "
                                     "TextFunction); INSERT INTO Data1 VALUES(NULL,'Чужие','Без кода','нет кода'),"
                                     "(2.5,'Чужие','Дробный','дробь'),(0,'Чужие','Ноль','ноль'),"
                                     "(2,'Чужие','Два','два');"));
    startWithoutDb();
    // In title order, row 0 is the NULL id, row 1 id 2, row 2 id 2.5 and row 3 id 0.
    ASSERT_EQ(listTitles(), (QStringList{QStringLiteral("Без кода"), QStringLiteral("Два"), QStringLiteral("Дробный"),
                                         QStringLiteral("Ноль")}));
    clickRow(1);
    ASSERT_EQ(ui::GetText(text()), QStringLiteral("два"));
    // Only rows 0 and 2 are clicked: the NULL and the fractional id; the zero id is not refused.
    for (const int row : {0, 2}) {
        SCOPED_TRACE(row);
        messages->messages.clear();
        clickRow(row);
        ASSERT_EQ(messages->messages.size(), 1u);
        EXPECT_EQ(messages->messages[0].text, QStringLiteral("Запись без числового кода: её нельзя открыть."));
        EXPECT_EQ(messages->messages[0].title, QStringLiteral("Ошибка поиска.."));
        // The note on screen stays loaded, and the list points at it again.
        EXPECT_EQ(ui::GetText(text()), QStringLiteral("два"));
        EXPECT_EQ(loadedId(), 2);
        EXPECT_EQ(ui::GetListCurSel(list()), 1);
    }
}

TEST_F(Frm1Edits, ASaveAsksBeforeWritingOverAChangeAnotherProgramCommitted)
{
    start();
    editFirstNote();
    const QString edited = ui::GetText(text());
    // Another program's commit after the note was loaded.
    execSql(dbPath(), QStringLiteral("UPDATE Data1 SET TextFunction='Хлеб B1' WHERE id=1"));

    // No refuses the save, so the method returns false and the file keeps the other program's
    // text.
    answer({MsgResult::No});
    EXPECT_FALSE(frm1()->SaveNoteAndRefreshList());
    EXPECT_EQ(messageTexts(), QStringList{kChangedElsewhere});
    EXPECT_EQ(storedText(1), QStringLiteral("Хлеб B1"));
    EXPECT_EQ(ui::GetText(text()), edited);
    EXPECT_TRUE(frm1()->hasUnsavedChanges());

    messages->messages.clear();
    // Yes writes the edit over the other program's change.
    answer({MsgResult::Yes});
    EXPECT_TRUE(frm1()->SaveNoteAndRefreshList());
    EXPECT_EQ(messageTexts(), QStringList{kChangedElsewhere});
    EXPECT_EQ(storedText(1), edited);

    // From here on the note is known as saved: the next save asks nothing.
    typeIntoText(QStringLiteral("!"));
    messages->messages.clear();
    EXPECT_TRUE(frm1()->SaveNoteAndRefreshList());
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_EQ(storedText(1), edited + u'!');
}

TEST_F(Frm1Edits, AtTheEndOfASessionAnEditOfANoteChangedElsewhereIsKeptAsANewNote)
{
    start();
    editFirstNote();
    const QString edited = ui::GetText(text());
    execSql(dbPath(), QStringLiteral("UPDATE Data1 SET TextFunction='Хлеб B1' WHERE id=1"));
    // The count before the session ends; exactly one note must be added.
    const std::size_t before = readNotes(dbPath()).size();

    app->endSession();
    // Ending the session is not finished on return, so the test waits until the window is gone or
    // unloading.
    QVL_WAIT_UNTIL(!frm1() || frm1()->isUnloading(), 5000);

    const std::vector<FixtureNote> after = readNotes(dbPath());
    // Note 1 keeps the other program's text; the edit becomes one new note with the same group and
    // title.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(storedText(1), QStringLiteral("Хлеб B1"));
    EXPECT_EQ(after.back().group, QStringLiteral("Дом"));
    EXPECT_EQ(after.back().title, QStringLiteral("Покупки"));
    EXPECT_EQ(after.back().text, edited);
}

// The save's commit, then another program takes the file before the note is read back: the note
// saved stays loaded, so that the next edit is asked about and saved.
TEST_F(Frm1Edits, TheNoteJustSavedStaysLoadedWhenItsReloadFails)
{
    start();
    editFirstNote();
    // The lock is taken from inside the list's reset, after the commit and before the note is read
    // back.
    std::optional<ExclusiveLock> lock;
    bool armed = true;
    // The list is refilled after the save's commit, before the note is read back.
    QObject context;
    QObject::connect(list()->model(), &QAbstractItemModel::modelReset, &context, [&] {
        // Armed only once, so later fills during the same save do not lock the file again.
        if (armed) {
            armed = false;
            lock.emplace(dbPath());
        }
    });
    // Releases the lock while the error box is open, so everything after it can read the file.
    messages->whileOpen = [&] { lock.reset(); };
    EXPECT_TRUE(frm1()->SaveNoteAndRefreshList());
    // Proves that the refill really happened and the lock was taken.
    ASSERT_FALSE(armed);
    // The read-back fails with the store's locked-database error shown as a search error, while
    // the commit already holds the edit.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("#3734: database is locked")});
    EXPECT_EQ(messages->messages[0].title, QStringLiteral("Ошибка поиска.."));
    EXPECT_EQ(storedText(1), kFirstText + QStringLiteral(" и сыр"));
    messages->whileOpen = {};

    typeIntoText(QStringLiteral(" и масло"));
    EXPECT_TRUE(frm1()->hasUnsavedChanges());
    messages->messages.clear();
    // No changed-elsewhere question here: the loaded note counts as the saved one, so the next
    // save writes straight over it.
    EXPECT_TRUE(frm1()->SaveNoteAndRefreshList());
    EXPECT_TRUE(messages->messages.empty()) << messageTexts().join(u'|').toStdString();
    EXPECT_EQ(storedText(1), kFirstText + QStringLiteral(" и сыр и масло"));
    EXPECT_EQ(readNotes(dbPath())[0].group, QStringLiteral("Дом"));
}

} // namespace
} // namespace qvl::test
