/*
 * Tests for how NoteStore adds, saves and deletes notes in Data1, and how each change moves one
 * counter in the Description record. The Records fixture connects a file holding kNotes with
 * counters 0, 5 and 0. Tests drive the store through the fake host's editors, selected row and
 * scripted answers, then compare the rows and record read back from the file. Further cases cover
 * refusals made before the file is opened, engine errors under a lock, and notes that cannot be
 * identified. They also cover foreign tables with untyped or repeated ids, changes committed by
 * another program between load and save, and two stores sharing one file.
 */
#include "store_fixture.h"

#include "store/description.h"

#include <QFile>

#include <unistd.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// The stamp the store appends to a counter it updates. Expected records are built as count +
// kStamp.
const QString kStamp = u"\t(03.11.2013_14:05:09, pc [h], user [u])"_s;

// Listed in id order, the order readNotes is compared in. The largest id, 16777217, decides the id
// a new note gets.
const std::vector<FixtureNote> kNotes = {
    {u"Работа"_s, u"План"_s, u"цели"_s, 1},
    {u"Дом"_s, u"Покупки"_s, u"молоко\r\nхлеб"_s, 2},
    {u"Учёба"_s, u"Курс"_s, u"лекции"_s, 16777217}, // beyond what a single-precision number holds
};

class Records : public StoreFixture
{
protected:
    // Counters 0, 5 and 0 let a save (5 to 6), an add (0 to 1) and a delete (0 to 1) each show in
    // their own part of the record.
    void SetUp() override
    {
        file = path(u"записи.qvl"_s);
        connect(file, kNotes, NoteDbOptions::withDescription(u"0Ї5Ї0ЇМои заметки"_s));
        store.buildPcUserStamp();
    }

    QString description() const { return readProperty(file, u"Data1"_s, u"Description"_s).value_or(u"<none>"_s); }

    // Every note as it was, except the one with the given id (replaced, or gone when replacement
    // is empty).
    std::vector<FixtureNote> notesWith(qint64 id, std::optional<FixtureNote> replacement) const
    {
        std::vector<FixtureNote> out;
        for (const FixtureNote& n : kNotes) {
            // Matching by id keeps kNotes order, so a replacement takes the place of the note it
            // replaces.
            if (*n.id != id)
                out.push_back(n);
            else if (replacement)
                out.push_back(*replacement);
        }
        return out;
    }

    // The note with this id loaded as the file holds it now, then edited to these texts.
    LoadedNote loadInEditors(qint64 id, const QString& group, const QString& title, const QString& text)
    {
        // Loads through the listed row so the LoadedNote holds the note as the file has it now. A
        // failed load gives an empty StoredNote rather than stopping the test.
        const LoadedNote loaded{id, loadListed(id).note.value_or(StoredNote{})};
        host.window.group = group;
        host.window.title = title;
        host.window.note = text;
        // Marks the editors as holding unsaved edits. The checks below expect a completed save to
        // clear this mark and a refused one to leave it set.
        host.window.editorsChanged = true;
        return loaded;
    }

    QString file;
};

TEST_F(Records, SaveWritesExactlyTheLoadedNoteAndCountsTheChange)
{
    // The large id must survive load and save exactly. As a single-precision number it would read
    // as 16777216 and match no row.
    const LoadedNote loaded = loadInEditors(16777217, u"Учёба"_s, u"Курс «Базы данных»"_s, u"лекции\r\nи семинары"_s);
    EXPECT_EQ(store.saveCurrentNote(loaded), SaveResult::Saved);

    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_FALSE(host.window.editorsChanged);
    EXPECT_EQ(readNotes(file), notesWith(16777217, FixtureNote(u"Учёба"_s, u"Курс «Базы данных»"_s,
                                                               u"лекции\r\nи семинары"_s, 16777217)));
    // Only the changed counter moves, 5 to 6, and gains the stamp. The zero counters and the title
    // stay as they were.
    EXPECT_EQ(description(), u"0Ї6"_s + kStamp + u"Ї0ЇМои заметки"_s);
    EXPECT_EQ(store.state().descriptionParts[1], u"6"_s + kStamp);
}

TEST_F(Records, AddAppendsOneNoteWithANewIdAndCountsIt)
{
    EXPECT_EQ(store.addNote(u"Работа"_s, QString(), QString()), AddResult::Added); // a group alone is enough
    std::vector<FixtureNote> expected = kNotes;
    // 16777218: one past the largest id in kNotes.
    expected.push_back({u"Работа"_s, u""_s, u""_s, 16777218});
    EXPECT_EQ(readNotes(file), expected);
    EXPECT_EQ(description(), u"1"_s + kStamp + u"Ї5Ї0ЇМои заметки"_s);

    // Ids never come back: a deleted note's id is not handed out again.
    execSql(file, u"DELETE FROM Data1 WHERE id=16777218"_s);
    // After 16777218 is deleted, 16777217 is the largest id again, yet the next add must get
    // 16777219.
    EXPECT_EQ(store.addNote(u"Дом"_s, u"Ремонт"_s, u"краска"_s), AddResult::Added);
    EXPECT_EQ(readNotes(file).back().id, 16777219);
    EXPECT_EQ(description(), u"2"_s + kStamp + u"Ї5Ї0ЇМои заметки"_s);
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(Records, DeleteRemovesTheNoteOfTheSelectedRowAndCountsIt)
{
    // searchNotes fills resultTable and the list. The delete takes its note from the selected row
    // of that table.
    store.state().isConnected = true;
    store.searchNotes(false);
    const QStringList listed = host.window.listItems;
    const int row = store.findListRowById(16777217);
    ASSERT_GE(row, 0);
    host.window.selectedRow = row;

    EXPECT_TRUE(store.deleteNotePermanently());

    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_EQ(readNotes(file), notesWith(16777217, std::nullopt));
    EXPECT_EQ(description(), u"0Ї5Ї1"_s + kStamp + u"ЇМои заметки"_s);
    // List and table stay as they were.
    EXPECT_EQ(store.state().resultTable.rowCount(), 3);
    // The delete leaves the table at three rows and the list items unchanged, even though one note
    // is now gone from the file.
    EXPECT_EQ(host.window.listItems, listed);
}

TEST_F(Records, RefusalsBeforeTheFileIsOpenedShowOneMessage)
{
    // Pointing at a missing file shows that none of these even opens it.
    store.state().connectedDbPath = path(u"нет такого.qvl"_s);
    struct Case
    {
        const char* what;
        std::function<bool()> run; // true when the operation reported success
        const char16_t* text;
        const char16_t* title;
        MsgIcon icon;
    };
    // Each run returns false when refused. The add case maps NothingToAdd to false.
    const Case cases[] = {
        {"delete without a selected row",
         [&] {
             host.window.selectedRow = -1;
             return store.deleteNotePermanently();
         },
         u"Не выбрана запись,\r\nудаление отменено.", u"Внимание!", MsgIcon::Information},
        {"add with every field empty",
         [&] { return store.addNote(QString(), QString(), QString()) != AddResult::NothingToAdd; },
         u"Не заполнено ни одно из полей.", u"Ошибка", MsgIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.messages.clear();
        EXPECT_FALSE(c.run());
        const RecordedMessage& m = onlyMessage();
        EXPECT_EQ(m.text, QString::fromUtf16(c.text));
        EXPECT_EQ(m.title, QString::fromUtf16(c.title));
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    // The missing path was never created, so both refusals came before any attempt to open the
    // file.
    EXPECT_FALSE(QFile::exists(store.state().connectedDbPath));
    EXPECT_EQ(readNotes(file), kNotes);
}

TEST_F(Records, ANoteThatCannotBeIdentifiedIsNeitherSavedNorDeleted)
{
    store.state().isConnected = true;
    store.searchNotes(false);
    // The row is taken while note 2 is still listed, so the later delete selects a row whose note
    // is gone.
    const int row = store.findListRowById(2);
    const LoadedNote loaded = loadInEditors(2, u"Дом"_s, u"Покупки"_s, u"новое"_s);
    execSql(file, u"DELETE FROM Data1 WHERE id=2"_s); // by another program, meanwhile
    const std::vector<FixtureNote> after = notesWith(2, std::nullopt);

    const QString saveText = u"Не удается идентифицировать запись.\r\nСохранение отменено."_s;
    const QString deleteText = u"Не удается идентифицировать запись.\r\nУдаление отменено."_s;
    struct Case
    {
        const char* what;
        std::function<bool()> run;
        QString text;
        const char16_t* title;
    };
    const Case cases[] = {
        {"save a deleted note", [&] { return store.saveCurrentNote(loaded) != SaveResult::Conflict; }, saveText,
         u"Error update"},
        {"save an id the file never held",
         [&] {
             // Id 0 is not in kNotes, so no row in the file can match it.
             return store.saveCurrentNote(LoadedNote{0, loaded.stored}) != SaveResult::Conflict;
         },
         saveText, u"Error update"},
        {"delete a deleted note",
         [&] {
             host.window.selectedRow = row;
             return store.deleteNotePermanently();
         },
         deleteText, u"Error delete"},
        {"delete from a stale list",
         [&] {
             host.window.selectedRow = store.state().resultTable.rowCount(); // beyond the table
             return store.deleteNotePermanently();
         },
         deleteText, u"Error delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.messages.clear();
        EXPECT_FALSE(c.run());
        const RecordedMessage& m = onlyMessage();
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.title, QString::fromUtf16(c.title));
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_EQ(readNotes(file), after);
        EXPECT_EQ(description(), u"0Ї5Ї0ЇМои заметки"_s); // nothing counted
    }
    EXPECT_TRUE(host.window.editorsChanged); // the changes stay marked unsaved
}

TEST_F(Records, EngineFailuresAreReportedUnderTheOperationAndChangeNothing)
{
    store.state().isConnected = true;
    store.searchNotes(false);
    const QByteArray before = fileBytes(file);
    const LoadedNote loaded = loadInEditors(1, u"Работа"_s, u"План"_s, u"новые цели"_s);
    struct Case
    {
        const char* what;
        std::function<bool()> run;
        const char16_t* title;
    };
    const Case cases[] = {
        {"save", [&] { return store.saveCurrentNote(loaded) != SaveResult::Failed; },
         u"Сохранение остановлено по ошибке:"},
        {"add", [&] { return store.addNote(u"Работа"_s, u"Новая"_s, u"текст"_s) != AddResult::Failed; },
         u"Добавление остановлено по ошибке:"},
        {"delete",
         [&] {
             host.window.selectedRow = 0;
             return store.deleteNotePermanently();
         },
         u"Удаление остановлено по ошибке:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.messages.clear();
        {
            ExclusiveLock lock(file); // another program holds the file
            // The lock is released at the end of this scope, before the checks, so each case
            // starts on an unlocked file.
            EXPECT_FALSE(c.run());
        }
        const RecordedMessage& m = onlyMessage();
        // The message holds only the engine's error number and text. The operation is named in the
        // title instead.
        EXPECT_EQ(m.text, u"#3734: database is locked"_s);
        EXPECT_EQ(m.title, QString::fromUtf16(c.title));
        EXPECT_EQ(m.icon, MsgIcon::None);
        EXPECT_EQ(fileBytes(file), before);
    }
    EXPECT_TRUE(host.window.editorsChanged);
}

// A foreign file may use 0 and negative numbers as ids like any other: such a note is loaded, saved
// and deleted for good as any other, and never another note in its place.
TEST_F(Records, NotesWithTheIdsZeroAndMinusOneAreSavedAndDeletedLikeAnyOther)
{
    // Ids run -5, -1, 0, 3, the order readNotes returns them in, so expected[k] lines up with
    // foreign[k].
    const std::vector<FixtureNote> foreign = {
        {u"Дом"_s, u"Минус пять"_s, u"минус пять"_s, -5},
        {u"Дом"_s, u"Отрицательная"_s, u"минус один"_s, -1},
        {u"Дом"_s, u"Нулевая"_s, u"ноль"_s, 0},
        {u"Дом"_s, u"Третья"_s, u"три"_s, 3},
    };
    connect(file, foreign);
    store.searchNotes(false);

    std::vector<FixtureNote> expected = foreign;
    // Each note is saved in turn and expected gathers the edits, so each save must touch only its
    // own row.
    for (std::size_t k = 0; k < foreign.size(); ++k) {
        const qint64 id = *foreign[k].id;
        SCOPED_TRACE(id);
        const int row = store.findListRowById(id);
        ASSERT_GE(row, 0);
        const NoteRead read = store.loadNote(store.state().resultTable.rows[std::size_t(row)]);
        ASSERT_TRUE(read.note.has_value());
        EXPECT_EQ(read.note->text, foreign[k].text);

        host.window.group = foreign[k].group;
        host.window.title = foreign[k].title;
        host.window.note = foreign[k].text + u" и ещё"_s;
        EXPECT_EQ(store.saveCurrentNote(LoadedNote{id, *read.note}), SaveResult::Saved);
        expected[k].text = host.window.note;
        EXPECT_EQ(readNotes(file), expected); // in id order, as the fixture is
    }
    EXPECT_TRUE(host.messages.messages.empty());

    // The list is searched again before each delete because deleting leaves the table's rows as
    // they were.
    for (const qint64 id : {qint64(0), qint64(-1), qint64(-5)}) {
        SCOPED_TRACE(id);
        store.searchNotes(false);
        host.window.selectedRow = store.findListRowById(id);
        ASSERT_GE(host.window.selectedRow, 0);
        EXPECT_TRUE(store.deleteNotePermanently());
        EXPECT_TRUE(host.messages.messages.empty());
        std::erase_if(expected, [&](const FixtureNote& n) { return n.id == id; });
        EXPECT_EQ(readNotes(file), expected);
    }
}

// Another program (a second copy of this one, sqlite3) changed the note after it was loaded: the
// save writes over that change only when the user says so, and a note gone is reported.
TEST_F(Records, ASaveNeverWritesOverAChangeCommittedAfterTheNoteWasLoaded)
{
    // The text of the overwrite question, asked when the row in the file no longer matches the
    // note as loaded.
    const QString question = u"Заметка изменена другой программой после того, как была открыта.\r\nЗаписать поверх?"_s;
    struct Case
    {
        const char* what;
        QString before;                  // SQL run before the note is loaded
        QString meanwhile;               // SQL run by the other program after the load
        std::optional<MsgResult> answer; // the question, and its answer; none: no question
        SaveResult result;
        QString storedText; // note 1's text afterwards
    };
    const QString mine = u"цели A1"_s;
    const QString textB1 = u"UPDATE Data1 SET TextFunction='цели B1' WHERE id=1"_s;
    // Besides a changed text or title, a group that differs only in letter case also counts as a
    // change.
    const Case cases[] = {
        {"nothing changed", QString(), QString(), std::nullopt, SaveResult::Saved, mine},
        {"the text changed, keep it", QString(), textB1, MsgResult::No, SaveResult::Conflict, u"цели B1"_s},
        {"the text changed, write over it", QString(), textB1, MsgResult::Yes, SaveResult::Saved, mine},
        {"the title changed", QString(), u"UPDATE Data1 SET TitleFunction='Планы' WHERE id=1"_s, MsgResult::No,
         SaveResult::Conflict, u"цели"_s},
        {"only letter case changed", QString(), u"UPDATE Data1 SET ProgramLanguage='работа' WHERE id=1"_s,
         MsgResult::No, SaveResult::Conflict, u"цели"_s},
        {"a NULL text matches the empty text it was loaded as", u"UPDATE Data1 SET TextFunction=NULL WHERE id=1"_s,
         QString(), std::nullopt, SaveResult::Saved, mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.messages.clear();
        // Each case rebuilds the file from kNotes, so the previous case's save does not carry
        // over.
        connect(file, kNotes);
        if (!c.before.isEmpty())
            execSql(file, c.before);
        const LoadedNote loaded = loadInEditors(1, u"Работа"_s, u"План"_s, mine);
        if (!c.meanwhile.isEmpty())
            execSql(file, c.meanwhile);
        // Cleared again after the load and the other program's SQL, so only messages from the save
        // are counted.
        host.messages.messages.clear();
        if (c.answer)
            host.messages.answers = {*c.answer};

        EXPECT_EQ(store.saveCurrentNote(loaded), c.result);
        if (c.answer) {
            const RecordedMessage& m = onlyMessage();
            EXPECT_EQ(m.text, question);
            EXPECT_EQ(m.buttons, MsgButtons::YesNo);
            // The second button, No, is the default, so the question leans toward keeping the
            // other program's change.
            EXPECT_EQ(m.def, MsgDefault::Second);
        } else {
            EXPECT_TRUE(host.messages.messages.empty());
        }
        EXPECT_EQ(readNotes(file)[0].text, c.storedText);
        // A completed save clears the unsaved mark. A kept conflict leaves the edits marked so
        // they are not lost.
        EXPECT_EQ(host.window.editorsChanged, c.result != SaveResult::Saved);
    }
}

// A foreign file without a key: ids that are no integers, and an integer id held twice. No row is
// ever taken for another one.
TEST_F(Records, RowsWithoutAnIntegerIdOrWithADuplicatedIdAreNeverTakenForAnother)
{
    connect(file);
    // No key and no column types: the ids below are NULL, text, real, a text starting with digits,
    // integers, and 7 and 8 held twice each.
    execSql(file,
            u"DROP TABLE Data1; CREATE TABLE Data1(id, ProgramLanguage, TitleFunction, TextFunction);"
            "INSERT INTO Data1 VALUES(NULL,'Чужие','Пустой код','нет кода'),('abc','Чужие','Текстовый код','abc'),"
            "(2.5,'Чужие','Дробный код','два с половиной'),('5abc','Чужие','Код 5abc','почти пять'),"
            "(0,'Чужие','Ноль','ноль'),(2,'Чужие','Два','два'),(5,'Чужие','Пять','пять'),"
            "(7,'Чужие','Семь','первая семь'),(7,'Чужие','Семь ещё','вторая семь'),"
            "(8,'Чужие','Восемь','первая восемь'),(8,'Чужие','Восемь','вторая восемь');"_s);
    // Ordered by rowid so the whole file content can be compared as one list after each attempted
    // delete.
    const auto texts = [&] { return queryColumn(file, u"SELECT TextFunction FROM Data1 ORDER BY rowid"_s); };
    const QStringList all = texts();
    store.searchNotes(false);
    const ResultTable& table = store.state().resultTable;
    // All eleven rows are listed, including those whose id is not an integer.
    ASSERT_EQ(table.rowCount(), 11);
    // Returns the first row with this title. A missing title fails the test and returns -1.
    const auto rowTitled = [&](const QString& title) {
        for (int i = 0; i < table.rowCount(); ++i)
            if (table.rows[std::size_t(i)].title == title)
                return i;
        ADD_FAILURE() << title.toStdString();
        return -1;
    };

    // NULL, 'abc', 2.5 and '5abc': none is an integer id, so each must be refused both for opening
    // and for deleting.
    for (const QString& title : {u"Пустой код"_s, u"Текстовый код"_s, u"Дробный код"_s, u"Код 5abc"_s}) {
        SCOPED_TRACE(title.toStdString());
        const int row = rowTitled(title);
        EXPECT_FALSE(table.rows[std::size_t(row)].integerId);
        host.messages.messages.clear();
        const NoteRead read = store.loadNote(table.rows[std::size_t(row)]);
        EXPECT_TRUE(read.failed);
        EXPECT_FALSE(read.note.has_value());
        EXPECT_EQ(onlyMessage().text, u"Запись без числового кода: её нельзя открыть."_s);
        EXPECT_EQ(onlyMessage().title, u"Ошибка поиска.."_s);

        host.messages.messages.clear();
        host.window.selectedRow = row;
        EXPECT_FALSE(store.deleteNotePermanently());
        EXPECT_EQ(onlyMessage().text, u"Запись без числового кода: её нельзя удалить."_s);
        EXPECT_EQ(texts(), all);
    }

    // Of two rows with id 7, the one picked is loaded and deleted, never its twin.
    const int second7 = rowTitled(u"Семь ещё"_s);
    // Without a listed note, the lookup for 7 returns the first row holding it. Given the twin's
    // group and title, it returns the second row.
    EXPECT_EQ(store.findListRowById(7), rowTitled(u"Семь"_s));
    const StoredNote twin{u"Чужие"_s, u"Семь ещё"_s, QString()};
    EXPECT_EQ(store.findListRowById(7, &twin), second7);
    const NoteRead read = store.loadNote(table.rows[std::size_t(second7)]);
    ASSERT_TRUE(read.note.has_value());
    EXPECT_EQ(read.note->text, u"вторая семь"_s);
    host.messages.messages.clear();
    host.window.selectedRow = second7;
    EXPECT_TRUE(store.deleteNotePermanently());
    QStringList expected = all;
    expected.removeOne(u"вторая семь"_s);
    EXPECT_EQ(texts(), expected);

    // Two rows with id 8 and the same group and title: which one the user saw cannot be told.
    host.window.selectedRow = rowTitled(u"Восемь"_s);
    // Both rows with id 8 have the same group and title, so the delete is refused and the file is
    // left untouched.
    EXPECT_FALSE(store.deleteNotePermanently());
    EXPECT_EQ(onlyMessage().text, u"Не удается идентифицировать запись.\r\nУдаление отменено."_s);
    EXPECT_EQ(texts(), expected);
}

TEST_F(Records, AddToAWriteProtectedFileFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    // Read permission only for owner and group, so the add fails at the write. The engine's text
    // is reported under the add title.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_EQ(store.addNote(u"Работа"_s, u"Новая"_s, u"текст"_s), AddResult::Failed);
    EXPECT_EQ(onlyMessage().text, u"#8: attempt to write a readonly database"_s);
    EXPECT_EQ(onlyMessage().title, u"Добавление остановлено по ошибке:"_s);
    EXPECT_EQ(readNotes(file), kNotes);
}

TEST(PcUserStamp, IsBuiltFromTheAccountNames)
{
    // Each case sets the account names and expects the stamp the store builds from them.
    const struct
    {
        QString host;
        QString user;
        QString stamp;
    } cases[] = {
        {u"myhost"_s, u"me"_s, u"pc [myhost], user [me]"_s},
        {QString(), u"me"_s, u"pc [], user [me]"_s}, // the host lookup failed
        {u"  myhost "_s, u"me"_s, u"pc [myhost], user [me]"_s},
        {u"myhost"_s, QString(100, u'u'), u"pc [myhost], user []"_s}, // longer than the 99 ever read
        {u"myhost"_s, QString(99, u'u'), u"pc [myhost], user ["_s + QString(99, u'u') + u"]"_s},
    };
    // A fresh host and store per case, since the stamp is built from host.account when
    // buildPcUserStamp runs.
    for (const auto& c : cases) {
        FakeHost host;
        host.account.host = c.host;
        host.account.user = c.user;
        NoteStore store{host.messages, host.window, host.popup, host.services, host.account};
        store.buildPcUserStamp();
        EXPECT_EQ(store.state().pcUserText, c.stamp);
    }
}

} // namespace

// ---- foreign values, duplicated ids, two copies ---------------------------------------------------

class ForeignRecords : public Records
{
protected:
    // Note 1 of a foreign table without column types, whose columns keep any value as it is given.
    void foreignNote(const QString& group, const QString& title, const QString& text)
    {
        host.messages.messages.clear();
        connect(file);
        // The three values are spliced in as SQL expressions, not quoted literals. This lets
        // callers store integers, reals, blobs, NULL or cast bytes. Row 2 is a plain note that
        // must stay untouched.
        execSql(file,
                u"DROP TABLE Data1; CREATE TABLE Data1(id INTEGER PRIMARY KEY, ProgramLanguage, "
                "TitleFunction, TextFunction); INSERT INTO Data1 VALUES(1,%1,%2,%3),(2,'Дом','Покупки','хлеб')"_s.arg(
                    group, title, text));
        // Cleared before and after, so messages from connecting and rebuilding the table are not
        // counted.
        host.messages.messages.clear();
    }

    // Each column of note 1 as stored: its type and bytes.
    QStringList storedForm(const QString& where = u"id=1"_s) const
    {
        // One string per matching row: each column's storage type and hex bytes. A change in type
        // or bytes shows even where the text read back stays the same.
        return queryColumn(file, u"SELECT typeof(ProgramLanguage)||':'||hex(ProgramLanguage)||' '||"
                                 "typeof(TitleFunction)||':'||hex(TitleFunction)||' '||typeof(TextFunction)||':'||"
                                 "hex(TextFunction) FROM Data1 WHERE "_s +
                                     where);
    }

    const QString question = u"Заметка изменена другой программой после того, как была открыта.\r\nЗаписать поверх?"_s;
};

// Values that read back as another text than they hold (encoded again they are other bytes or of
// another type): a row nobody changed matches itself, and a change of another program is seen even
// where the text it reads as stays the same.
TEST_F(ForeignRecords, AValueReadAsAnotherTextMatchesItselfAndItsChangeIsStillSeen)
{
    struct Case
    {
        const char* what;
        int column; // 0 group, 1 title, 2 text
        QString value;
        QString changed; // by another program after the load
        QString type;    // how the file stores value
    };
    // For example, '5' as text where an integer 5 was reads back as the same "5", and the conflict
    // must still be seen through its type.
    const Case cases[] = {
        {"an INTEGER group", 0, u"5"_s, u"6"_s, u"integer"_s},
        {"the same digits as text where an INTEGER was", 0, u"5"_s, u"'5'"_s, u"integer"_s},
        {"a REAL title", 1, u"3.5"_s, u"4.5"_s, u"real"_s},
        {"a BLOB text", 2, u"X'D0B0FF00'"_s, u"X'D0B0FF01'"_s, u"blob"_s},
        {"bytes that are not UTF-8", 2, u"CAST(X'74FF65' AS TEXT)"_s, u"CAST(X'74FE65' AS TEXT)"_s, u"text"_s},
        {"CESU", 1, u"CAST(X'EDA0BDEDB880' AS TEXT)"_s, u"CAST(X'EDA0BDEDB881' AS TEXT)"_s, u"text"_s},
        {"a lone surrogate", 2, u"char(55296)"_s, u"char(55297)"_s, u"text"_s},
        {"plain text", 1, u"'План'"_s, u"'план'"_s, u"text"_s},
        {"Latin letter case", 2, u"'Plan B'"_s, u"'plan b'"_s, u"text"_s},
        {"NUL bytes", 2, u"CAST(X'610062' AS TEXT)"_s, u"CAST(X'610063' AS TEXT)"_s, u"text"_s},
        {"a BOM", 1, u"CAST(X'EFBBBF6162' AS TEXT)"_s, u"CAST(X'EFBBBF6163' AS TEXT)"_s, u"text"_s},
        {"NULL", 0, u"NULL"_s, u"''"_s, u"null"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Plain texts for the two columns a case does not test.
        QString values[] = {u"'Работа'"_s, u"'План'"_s, u"'цели'"_s};
        values[c.column] = c.value;
        // Each value is tried twice: left alone until the save, and changed by another program
        // between load and save.
        for (const bool meanwhile : {false, true}) {
            SCOPED_TRACE(meanwhile ? "changed by another program" : "nobody changed it");
            foreignNote(values[0], values[1], values[2]);
            // The column under test is named by schema field c.column + 1; the +1 steps over the
            // first field.
            ASSERT_EQ(queryColumn(file, u"SELECT typeof(%1) FROM Data1 WHERE id=1"_s.arg(
                                            store.state().schema.fields[std::size_t(c.column) + 1].name)),
                      QStringList{c.type});
            const StoredNote stored = loadListed(1).note.value_or(StoredNote{});
            const LoadedNote loaded{1, stored};
            host.window.group = stored.group;
            // The title always gains " ещё", so each save has something to write.
            host.window.title = stored.title + u" ещё"_s;
            host.window.note = stored.text;
            // Note 2 is snapshotted to prove that no save touches it.
            const QStringList otherNote = storedForm(u"id=2"_s);
            if (meanwhile)
                execSql(file, u"UPDATE Data1 SET %1=%2 WHERE id=1"_s.arg(
                                  store.state().schema.fields[std::size_t(c.column) + 1].name, c.changed));
            const QStringList before = storedForm();
            // No is queued, so an unexpected question leaves the row as it is.
            host.messages.answers = {MsgResult::No};

            LoadedNote saved;
            if (!meanwhile) {
                // An unchanged row saves without a question, and the title becomes the UTF-8 bytes
                // of the new text.
                EXPECT_EQ(store.saveCurrentNote(loaded, &saved), SaveResult::Saved);
                EXPECT_TRUE(host.messages.messages.empty());
                const auto bytesOf = [&](const QString& column) {
                    return queryColumn(file, u"SELECT hex(%1) FROM Data1 WHERE id=1"_s.arg(column));
                };
                EXPECT_EQ(bytesOf(u"TitleFunction"_s),
                          QStringList{QString::fromLatin1((stored.title + u" ещё"_s).toUtf8().toHex().toUpper())});
                // The note as saved is saved again unasked.
                host.window.note += u"!"_s;
                // saved holds the note as it is now stored, including a type the first save
                // changed, so saving from it asks nothing.
                EXPECT_EQ(store.saveCurrentNote(saved), SaveResult::Saved);
                EXPECT_TRUE(host.messages.messages.empty());
                EXPECT_EQ(bytesOf(u"TextFunction"_s),
                          QStringList{QString::fromLatin1((stored.text + u"!"_s).toUtf8().toHex().toUpper())});
            } else {
                // A change by the other program is a conflict. With No answered, the stored types
                // and bytes stay as that program left them.
                EXPECT_EQ(store.saveCurrentNote(loaded, &saved), SaveResult::Conflict);
                EXPECT_EQ(onlyMessage().text, question);
                EXPECT_EQ(storedForm(), before);
            }
            EXPECT_EQ(storedForm(u"id=2"_s), otherNote);
            // Still two rows: no save inserted a row in place of the one it could not match.
            EXPECT_EQ(queryColumn(file, u"SELECT COUNT(*) FROM Data1"_s), QStringList{u"2"_s});
        }
    }
}

// The session ends while the note was changed by another program: the question takes "Нет" and
// writes nothing over that change.
TEST_F(ForeignRecords, AtTheEndOfASessionAnotherProgramsChangeIsNeverWrittenOver)
{
    const LoadedNote loaded = loadInEditors(1, u"Работа"_s, u"План"_s, u"мои цели"_s);
    execSql(file, u"UPDATE Data1 SET TextFunction='их цели' WHERE id=1"_s);
    host.messages.sessionEnding = true;
    // With the session ending, no answer is queued, yet the result is still a kept conflict.
    EXPECT_EQ(store.saveCurrentNote(loaded), SaveResult::Conflict);
    host.messages.sessionEnding = false;
    EXPECT_EQ(onlyMessage().text, question);
    EXPECT_EQ(readNotes(file)[0].text, u"их цели"_s);
    EXPECT_TRUE(host.window.editorsChanged);
}

// A foreign file holds id 7 twice: writing over a change of another program goes into the row
// that was loaded and never into its twin, also when the loaded row is gone or its twin now looks
// like it.
TEST_F(ForeignRecords, WritingOverAChangeTakesOnlyTheRowThatWasLoaded)
{
    struct Case
    {
        const char* what;
        QString meanwhile; // SQL of another program after the second 7 was loaded
        bool asked;
        SaveResult result;
        QStringList texts; // afterwards, in file order
    };
    // Rowid 1 is the first 7, rowid 2 is id 8, and rowid 3 is the loaded twin. Only rowid 3 may
    // receive "мой текст".
    const Case cases[] = {
        {"the loaded row's text changed",
         u"UPDATE Data1 SET TextFunction='чужая' WHERE rowid=3"_s,
         true,
         SaveResult::Saved,
         {u"первая семь"_s, u"хлеб"_s, u"мой текст"_s}},
        {"the twin took the loaded title",
         u"UPDATE Data1 SET TitleFunction='Семь' WHERE rowid=3;"
         "UPDATE Data1 SET TitleFunction='Семь ещё' WHERE rowid=1"_s,
         true,
         SaveResult::Saved,
         {u"первая семь"_s, u"хлеб"_s, u"мой текст"_s}},
        {"the loaded row is gone",
         u"DELETE FROM Data1 WHERE rowid=3"_s,
         false,
         SaveResult::Conflict,
         {u"первая семь"_s, u"хлеб"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.messages.clear();
        connect(file);
        // No key, so the two id-7 rows differ only by group, title and text. rowid tells them
        // apart in the SQL below.
        execSql(file, u"DROP TABLE Data1; CREATE TABLE Data1(id, ProgramLanguage, TitleFunction, TextFunction);"
                      "INSERT INTO Data1 VALUES(7,'Чужие','Семь','первая семь'),(8,'Дом','Покупки','хлеб'),"
                      "(7,'Чужие','Семь ещё','вторая семь')"_s);
        store.searchNotes(false);
        const ResultTable& table = store.state().resultTable;
        const StoredNote twin{u"Чужие"_s, u"Семь ещё"_s, QString()};
        // The twin's group and title select rowid 3, which is then loaded.
        const int row = store.findListRowById(7, &twin);
        ASSERT_GE(row, 0);
        const NoteRead read = store.loadNote(table.rows[std::size_t(row)]);
        ASSERT_TRUE(read.note.has_value());
        ASSERT_EQ(read.note->text, u"вторая семь"_s);
        host.window.group = u"Чужие"_s;
        host.window.title = u"Семь ещё"_s;
        host.window.note = u"мой текст"_s;
        execSql(file, c.meanwhile);
        host.messages.messages.clear();
        host.messages.answers = {MsgResult::Yes};

        // Yes is queued. In the swapped-titles case, rowid 3 is still written although rowid 1 now
        // carries the loaded title.
        EXPECT_EQ(store.saveCurrentNote(LoadedNote{7, *read.note}), c.result);
        ASSERT_FALSE(host.messages.messages.empty());
        // A gone row gives a message other than the question, so the first message text tells
        // which case happened.
        EXPECT_EQ(host.messages.messages.front().text == question, c.asked);
        EXPECT_EQ(queryColumn(file, u"SELECT TextFunction FROM Data1 ORDER BY rowid"_s), c.texts);
    }
}

// Rows whose id is no integer but reads as one (a text '2' reads as 2): the saved note is found again by
// its id among the listed rows, never such a row in its place.
TEST_F(ForeignRecords, AListRowWithoutAnIntegerIdIsNeverFoundByTheIdItReadsAs)
{
    connect(file);
    execSql(file, u"DROP TABLE Data1; CREATE TABLE Data1(id, ProgramLanguage, TitleFunction, TextFunction);"
                  "INSERT INTO Data1 VALUES('2','Чужие','Два','текстовый код'),(2,'Чужие','Два','два'),"
                  "(2.5,'Чужие','Два','дробный код')"_s);
    store.searchNotes(false);
    const ResultTable& table = store.state().resultTable;
    ASSERT_EQ(table.rowCount(), 3);
    const StoredNote listed{u"Чужие"_s, u"Два"_s, QString()};
    // With and without the listed note, both lookups land on the integer 2 row, never on the text
    // '2' or the 2.5 row.
    for (const int row : {store.findListRowById(2), store.findListRowById(2, &listed)}) {
        ASSERT_GE(row, 0);
        EXPECT_TRUE(table.rows[std::size_t(row)].integerId);
        const NoteRead read = store.loadNote(table.rows[std::size_t(row)]);
        ASSERT_TRUE(read.note.has_value());
        EXPECT_EQ(read.note->text, u"два"_s);
    }
}

// Two copies of the program on one file: each counts on the record as the file holds it, never on
// the one it read at connect.
TEST_F(Records, TwoCopiesKeepEachOthersCounts)
{
    FakeHost otherHost;
    NoteStore other{otherHost.messages, otherHost.window, otherHost.popup, otherHost.services, otherHost.account};
    // The second store does not use the fixture's setup. It sets its own schema names, its stamp
    // and an empty group filter before connecting through connectDatabaseAt.
    InitSchemaNames(other.state().schema);
    other.buildPcUserStamp();
    other.state().groupFilter.clear();

    struct Case
    {
        const char* what;
        std::function<bool()> run; // by the other copy, after this one saved a note
        QString record;
    };
    // For an add, the other copy reads changed = 6 from the file and writes added = 1. The 6 and
    // this copy's stamp are kept, not its own stale 5.
    const Case cases[] = {
        {"an add", [&] { return other.addNote(u"Дом"_s, u"Ремонт"_s, u"краска"_s) == AddResult::Added; },
         u"1"_s + kStamp + u"Ї6"_s + kStamp + u"Ї0ЇМои заметки"_s},
        {"a save",
         [&] {
             const LoadedNote loaded{2, loadListed(other, 2).note.value_or(StoredNote{})};
             otherHost.window.group = u"Дом"_s;
             otherHost.window.title = u"Покупки"_s;
             otherHost.window.note = u"сыр"_s;
             return other.saveCurrentNote(loaded) == SaveResult::Saved;
         },
         u"0Ї7"_s + kStamp + u"Ї0ЇМои заметки"_s},
        {"a delete",
         [&] {
             other.searchNotes(false);
             otherHost.window.selectedRow = other.findListRowById(2);
             return other.deleteNotePermanently();
         },
         u"0Ї6"_s + kStamp + u"Ї1"_s + kStamp + u"ЇМои заметки"_s},
        {"a group deleted",
         [&] {
             otherHost.messages.answers = {MsgResult::Yes};
             return other.deleteGroup(u"Дом"_s);
         },
         u"0Ї6"_s + kStamp + u"Ї1"_s + kStamp + u"ЇМои заметки"_s},
        {"a count of its own (a template run)",
         [&] {
             other.countChange(CounterAdded, 3);
             return true;
         },
         u"3"_s + kStamp + u"Ї6"_s + kStamp + u"Ї0ЇМои заметки"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the file with counters 0, 5 and 0 and connects both copies. This
        // copy's save then sets changed to 6 before the other copy acts.
        connect(file, kNotes, NoteDbOptions::withDescription(u"0Ї5Ї0ЇМои заметки"_s));
        other.connectDatabaseAt(file, true);
        const LoadedNote loaded = loadInEditors(1, u"Работа"_s, u"План"_s, u"новые цели"_s);
        ASSERT_EQ(store.saveCurrentNote(loaded), SaveResult::Saved);

        EXPECT_TRUE(c.run());
        EXPECT_EQ(description(), c.record);
        // The other copy's cached parts must equal the file's record after its own change.
        EXPECT_EQ(other.state().descriptionParts.join(u'Ї'), c.record); // what the other copy now shows
        EXPECT_TRUE(otherHost.messages.messages.size() <= 1u);          // the group question at most
    }
}
