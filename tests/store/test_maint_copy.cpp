/*
 * Tests two maintenance operations of the note store: copying the notes the current list shows
 * into another database file, and deleting exact duplicate notes after the user confirms. Each
 * fixture connects the store to a fixture file, changes files directly with SQL where a case needs
 * it, then calls the store and checks the returned count, the rows in the file, the Data1
 * Description record (counters joined by "Ї" with a title last) and the messages the host
 * recorded. The copy returns the number of notes copied, or -1 on failure. Duplicate removal
 * returns the number deleted, 0 when there is nothing to delete, -2 when declined and -1 on
 * failure. The message stub's whileOpen callback runs while a question is shown, so a test can
 * change the file between the question and the deletion.
 */
#include "store_fixture.h"

#include <QFile>

#include <unistd.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// Three notes are in "Работа" and one is in "работа", so the group filter must ignore letter case.
// The "(RECYCLER)" title marks a note in the bin, which the list leaves out. The CRLF text, the
// 3000-character text and the null text check that texts reach the target unchanged.
const std::vector<FixtureNote> kSourceNotes = {
    {u"Работа"_s, u"План"_s, u"цели на год\r\nи ещё"_s},
    {u"Дом"_s, u"Покупки"_s, u"молоко"_s},
    {u"Работа"_s, u"Отчёт"_s, QString(3000, u'щ')},
    {u"Работа"_s, u"(RECYCLER)Старое"_s, u"в корзине"_s},
    {u"работа"_s, u"Звонки"_s, QString()},
};

// The notes the list shows for the group "Работа" (any letter case, bin excluded), in list order.
const std::vector<FixtureNote> kListed = {
    {u"работа"_s, u"Звонки"_s, QString()},
    {u"Работа"_s, u"Отчёт"_s, QString(3000, u'щ')},
    {u"Работа"_s, u"План"_s, u"цели на год\r\nи ещё"_s},
};

// Takes the vector by value, so the caller's copy keeps its ids. Clearing the ids lets results be
// compared without the ids the target hands out.
std::vector<FixtureNote> withoutIds(std::vector<FixtureNote> notes)
{
    for (FixtureNote& n : notes)
        n.id.reset();
    return notes;
}

class CopyNotes : public StoreFixture
{
protected:
    // Every test starts with the store connected to the source and its list filled with the three
    // notes of kListed. The assertion stops a test early if that list is not in place.
    void SetUp() override
    {
        connect(path(u"источник.qvl"_s), kSourceNotes);
        store.state().groupFilter = u"Работа"_s;
        store.searchNotes(false);
        ASSERT_EQ(store.state().resultTable.rowCount(), 3);
        target = path(u"цель.qvl"_s);
    }

    QString record() const { return readProperty(target, u"Data1"_s, u"Description"_s).value_or(u"<none>"_s); }

    QString target;
};

TEST_F(CopyNotes, CopiesTheListedNotesIntoANewDatabaseWithItsCounters)
{
    // A new database starts with zero counters, so after three notes are copied the first counter
    // reads 3 and the title "Архив" stays last.
    ASSERT_TRUE(store.createNoteDatabase(target, u"Архив"_s));
    // Drops any messages from creating the database, so the later check sees only what the copy
    // reported.
    host.messages.messages.clear();
    EXPECT_EQ(store.copyListedNotesToDatabase(target), 3);
    EXPECT_EQ(withoutIds(readNotes(target)), kListed);
    EXPECT_EQ(record(), u"3Ї0Ї0ЇАрхив"_s);
    EXPECT_TRUE(host.messages.messages.empty());
    // The source is untouched.
    EXPECT_EQ(withoutIds(readNotes(path(u"источник.qvl"_s))), kSourceNotes);
}

// The list holds what was there when it was filled, but the copy reads each listed note from the
// file when it copies. A row deleted since then is skipped and is not counted. A changed row goes
// over with its new text.
TEST_F(CopyNotes, CopiesTheFilesNotesAtCopyTimeAndSkipsThoseGoneSinceTheList)
{
    ASSERT_TRUE(store.createNoteDatabase(target, u"Архив"_s));
    const QString source = path(u"источник.qvl"_s);
    // Since the list was filled: one listed note gone, another one's text changed.
    execSql(source, u"DELETE FROM Data1 WHERE TitleFunction='Отчёт'"_s);
    execSql(source, u"UPDATE Data1 SET TextFunction='новый 😁' WHERE TitleFunction='План'"_s);
    // Two of the three listed notes are still in the file, so both the return value and the added
    // counter are 2.
    EXPECT_EQ(store.copyListedNotesToDatabase(target), 2);
    EXPECT_EQ(withoutIds(readNotes(target)), (std::vector<FixtureNote>{
                                                 {u"работа"_s, u"Звонки"_s, QString()},
                                                 {u"Работа"_s, u"План"_s, u"новый 😁"_s},
                                             }));
    EXPECT_EQ(record(), u"2Ї0Ї0ЇАрхив"_s);
}

// A foreign source holds ids twice and ids that are no integers: only the rows the list shows are
// copied, each once, never an unlisted row that shares an id or the number an id reads as.
TEST_F(CopyNotes, CopiesOnlyTheRowsListedWhereIdsAreDuplicatedOrNoIntegers)
{
    // The id column is recreated without a type, so SQLite keeps each id as given: 7 and 8 appear
    // twice, '2' is stored as text and 3.5 as a real number. The rows whose text contains
    // "отметкой" are the ones without an integer id.
    const QString source = path(u"источник.qvl"_s);
    execSql(source, u"DROP TABLE Data1; CREATE TABLE Data1(id, ProgramLanguage, TitleFunction, TextFunction);"
                    "INSERT INTO Data1 VALUES(7,'Дом','Семь','чужая семь'),(7,'Работа','Семь','наша семь'),"
                    "(8,'Работа','Восемь','первая'),(8,'Работа','Восемь','вторая'),"
                    "(2,'Работа','Два','два без отметки'),('2','Работа','Два','с отметкой, код текстом'),"
                    "(3,'Работа','Три','три без отметки'),(3.5,'Работа','Три','с отметкой, дробный код')"_s);
    ASSERT_TRUE(store.createNoteDatabase(target, u"Архив"_s));
    // The texts are sorted so the result does not depend on the order of the copy.
    const auto copied = [&] {
        QStringList texts = queryColumn(target, u"SELECT TextFunction FROM Data1"_s);
        texts.sort();
        return texts;
    };
    struct Case
    {
        const char* what;
        QString mask;
        QStringList texts;
    };
    // With no mask, the list shows every "Работа" row. Only five are copied: the Дом row that
    // shares id 7 is not listed, both listed rows with id 8 go over, and the rows with ids '2' and
    // 3.5 are listed but not copied.
    const Case cases[] = {
        {"the group's rows",
         QString(),
         {u"вторая"_s, u"два без отметки"_s, u"наша семь"_s, u"первая"_s, u"три без отметки"_s}},
        // Listed alone, a row without an integer id names no note: its integer twin is not listed.
        {"rows without an integer id alone", u"отметкой"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is emptied before each case, so copied() sees only that case's rows.
        execSql(target, u"DELETE FROM Data1"_s);
        // The window's text mask narrows the list on the next search. The second case uses it to
        // list only the rows without an integer id.
        host.window.filter = c.mask;
        store.searchNotes(false);
        // At least two rows must be listed, so an empty result in the second case comes from the
        // ids and not from an empty list.
        ASSERT_GE(store.state().resultTable.rowCount(), 2);
        EXPECT_EQ(store.copyListedNotesToDatabase(target), c.texts.size());
        EXPECT_EQ(copied(), c.texts);
    }
}

// A writer that died mid-change left the source a hot journal: the copy reads the source as it was
// before that change, and the journal is rolled back, not copied around.
TEST_F(CopyNotes, ASourceWithAHotJournalIsRolledBackBeforeItsNotesAreCopied)
{
    ASSERT_TRUE(store.createNoteDatabase(target, u"Архив"_s));
    const QString source = path(u"источник.qvl"_s);
    const QString crashed = path(u"после сбоя.qvl"_s);
    // SQLite finds a journal by the database name plus "-journal". The crashed copy and its
    // journal are therefore renamed together, which makes the journal hot for the source path.
    createHotJournalCopy(source, crashed);
    ASSERT_TRUE(QFile::remove(source));
    ASSERT_TRUE(QFile::rename(crashed, source));
    ASSERT_TRUE(QFile::rename(crashed + u"-journal"_s, source + u"-journal"_s));

    EXPECT_EQ(store.copyListedNotesToDatabase(target), 3);
    // The three notes still arrive in list order, which shows the copy read the rolled-back state
    // of the source.
    EXPECT_EQ(withoutIds(readNotes(target)), kListed);
    EXPECT_EQ(withoutIds(readNotes(source)), kSourceNotes); // the interrupted insert is gone
    // The source passes the integrity check after the rollback.
    EXPECT_EQ(queryColumn(source, u"PRAGMA integrity_check"_s), QStringList{u"ok"_s});
}

TEST_F(CopyNotes, AppendsToAnExistingDatabaseWhoseIdsContinueTheirOwnSequence)
{
    // The target already holds ids 1 and 10. Deleting 10 leaves 1 as the largest id still in the
    // table.
    createNoteDb(target, {{u"Старое"_s, u"Первая"_s, u"x"_s, 1}, {u"Старое"_s, u"Вторая"_s, u"y"_s, 10}});
    execSql(target, u"DELETE FROM Data1 WHERE id=10"_s); // id 10 is never handed out again

    EXPECT_EQ(store.copyListedNotesToDatabase(target), 3);
    EXPECT_EQ(store.copyListedNotesToDatabase(target), 3); // no check for notes already there
    const std::vector<FixtureNote> notes = readNotes(target);
    ASSERT_EQ(notes.size(), 7u);
    std::vector<qint64> ids;
    for (const FixtureNote& n : notes)
        ids.push_back(*n.id);
    // New ids continue after the largest id ever used (10), not after the current maximum (1). Two
    // copies of three notes therefore get 11 to 16.
    EXPECT_EQ(ids, (std::vector<qint64>{1, 11, 12, 13, 14, 15, 16}));
    // The old note comes first, followed by the listed notes twice, in list order.
    std::vector<FixtureNote> expected{{u"Старое"_s, u"Первая"_s, u"x"_s}};
    expected.insert(expected.end(), kListed.begin(), kListed.end());
    expected.insert(expected.end(), kListed.begin(), kListed.end());
    EXPECT_EQ(withoutIds(notes), expected);
}

// The copy adds its count to the leading number of the first field and drops that field's stamp:
// "5\t(…)" plus 3 becomes "8". The other fields are kept as they are. A record with no separator
// counts as a bare title. "aЇb" shows that a non-numeric first field counts as 0 and that missing
// fields are filled with empty ones up to four.
TEST_F(CopyNotes, AddsTheCountToTheTargetsRecordAsABareNumber)
{
    const QString stamps = u"\t(01.01.2013_10:00:00, pc [a], user [b])"_s;
    const std::pair<std::optional<QString>, QString> cases[] = {
        {u"5"_s + stamps + u"Ї2"_s + stamps + u"Ї1"_s + stamps + u"ЇTitle"_s,
         u"8Ї2"_s + stamps + u"Ї1"_s + stamps + u"ЇTitle"_s},
        {std::nullopt, u"3ЇЇЇ"_s},
        {u"Только название"_s, u"3ЇЇЇТолько название"_s}, // a title without counters is kept
        {u"aЇb"_s, u"3ЇbЇЇ"_s},
        {u"Мої нотатки"_s, u"3ЇЇЇМої нотатки"_s}, // "ї" is no separator
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before.value_or(u"<none>"_s).toStdString());
        // The target is recreated for each case, with the given record or with none.
        createNoteDb(target, {}, before ? NoteDbOptions::withDescription(*before) : NoteDbOptions{});
        EXPECT_EQ(store.copyListedNotesToDatabase(target), 3);
        EXPECT_EQ(record(), after);
    }
    // None of the cases shows a message.
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(CopyNotes, AnEmptyListCopiesNothingAndLeavesTheTargetAsItWas)
{
    // The record and one old note make the target non-trivial, so an unchanged byte image shows
    // that neither the record nor the rows were written.
    createNoteDb(target, {{u"Старое"_s, u"Первая"_s, u"x"_s}}, NoteDbOptions::withDescription(u"5Ї0Ї0ЇT"_s));
    const QByteArray before = fileBytes(target);
    store.state().groupFilter = u"нет такой группы"_s;
    store.searchNotes(false);
    // No group matches, so the list is empty before the copy.
    ASSERT_EQ(store.state().resultTable.rowCount(), 0);
    EXPECT_EQ(store.copyListedNotesToDatabase(target), 0);
    EXPECT_EQ(fileBytes(target), before);
}

TEST_F(CopyNotes, NoTargetGivesMinusOneAndCreatesNothing)
{
    // An empty path and a missing file both give -1. Unlike createNoteDatabase, the copy does not
    // create the target.
    EXPECT_EQ(store.copyListedNotesToDatabase(QString()), -1);
    EXPECT_EQ(store.copyListedNotesToDatabase(path(u"нет.qvl"_s)), -1);
    EXPECT_FALSE(QFile::exists(path(u"нет.qvl"_s)));
    EXPECT_TRUE(host.messages.messages.empty());
}

// In each case the target's bytes must stay as they were and no "-journal" file may be left
// behind. The whole copy, record included, is therefore one transaction that is rolled back as a
// unit.
TEST_F(CopyNotes, AFailedCopyWritesNothingAndReportsMinusOne)
{
    struct Case
    {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        // The third note is refused after two were written: those two are taken back.
        {"refused third note",
         [this] {
             // List order is Звонки, Отчёт, План, so the trigger that refuses "План" fires only
             // after two inserts have succeeded.
             createNoteDb(target, {{u"Старое"_s, u"Первая"_s, u"x"_s}}, NoteDbOptions::withDescription(u"5Ї0Ї0ЇT"_s));
             execSql(target, u"CREATE TRIGGER refuse BEFORE INSERT ON Data1 WHEN NEW.TitleFunction='План' "
                             "BEGIN SELECT RAISE(ABORT, 'отказ'); END"_s);
         }},
        {"not a note database", [this] { createDbWithoutData1(target); }},
        {"text file", [this] { createTextFile(target); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file from the previous case is removed, so each setup starts from nothing.
        QFile::remove(target);
        c.make();
        // The snapshot is taken after the setup, so it includes the trigger or the foreign file.
        const QByteArray before = fileBytes(target);
        EXPECT_EQ(store.copyListedNotesToDatabase(target), -1);
        EXPECT_EQ(fileBytes(target), before);
        EXPECT_FALSE(QFile::exists(target + u"-journal"_s));
    }
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(CopyNotes, ALockedTargetIsLeftAsItWas)
{
    createNoteDb(target, {{u"Старое"_s, u"Первая"_s, u"x"_s}}, NoteDbOptions::withDescription(u"5Ї0Ї0ЇT"_s));
    const QByteArray before = fileBytes(target);
    {
        // The lock is held only inside this block. The bytes are compared after it is released,
        // when the file can be read again.
        ExclusiveLock lock(target);
        EXPECT_EQ(store.copyListedNotesToDatabase(target), -1);
    }
    EXPECT_EQ(fileBytes(target), before);
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(CopyNotes, AReadOnlyTargetIsLeftAsItWas)
{
    // Root ignores file permissions, so the read-only case could not fail to write.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    createNoteDb(target, {{u"Старое"_s, u"Первая"_s, u"x"_s}}, NoteDbOptions::withDescription(u"5Ї0Ї0ЇT"_s));
    const QByteArray before = fileBytes(target);
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_EQ(store.copyListedNotesToDatabase(target), -1);
    // Write access is given back after the call. Reading the bytes for the comparison needs only
    // read access.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(fileBytes(target), before);
}

// ---- duplicates ------------------------------------------------------------------------------------

class Duplicates : public StoreFixture
{
protected:
    // Reads the same Description record as in the copy tests, this time for the file under test.
    QString record() const { return readProperty(file, u"Data1"_s, u"Description"_s).value_or(u"<none>"_s); }
    // Returns the ids in the order readNotes gives them, which is compared against ascending lists
    // below.
    std::vector<qint64> ids() const
    {
        std::vector<qint64> out;
        for (const FixtureNote& n : readNotes(file))
            out.push_back(*n.id);
        return out;
    }

    QString file = path(u"дубли.qvl"_s);
};

// Group, title and text must match exactly, with letter case and trailing blanks counting. In each
// set of equal notes, the note with the lowest id is kept.
TEST_F(Duplicates, DeletesOnlyExactDuplicatesAndKeepsTheLowestId)
{
    // 299 shared characters followed by a differing one show that the comparison covers the text
    // beyond character 299.
    const QString long300 = QString(299, u'д');
    connect(file,
            {
                {u"Работа"_s, u"Пароль"_s, u"Секрет1"_s, 4},
                {u"Работа"_s, u"Пароль"_s, u"секрет1"_s, 5},  // letter case differs
                {u"Работа"_s, u"Пароль"_s, u"Секрет1"_s, 9},  // duplicate of 4
                {u"работа"_s, u"Пароль"_s, u"Секрет1"_s, 10}, // group case differs
                {u"Работа"_s, u"Пароль"_s, u"Секрет1"_s, 12}, // duplicate of 4
                {u"Длинные"_s, u"Т"_s, long300 + u"а"_s, 20},
                {u"Длинные"_s, u"Т"_s, long300 + u"б"_s, 21}, // differs only at character 300
                {u"Длинные"_s, u"Т"_s, long300 + u"а"_s, 22}, // duplicate of 20
                {u"Дом"_s, u"Пароль"_s, u"Секрет1"_s, 30},    // another group
                {u"Дом"_s, u"Пароль "_s, u"Секрет1"_s, 31},   // a trailing blank counts
            },
            NoteDbOptions::withDescription(u"1Ї2Ї3\t(01.01.2013_10:00:00, pc [a], user [b])ЇДубли"_s));
    // Rows 40 and 42 are equal once NULL is read as "". Row 41's title ends in two Latin letters,
    // so it differs from the other two. Together with 9, 12 and 22, row 42 makes four deletions.
    execSql(file, u"INSERT INTO Data1(id, ProgramLanguage, TitleFunction, TextFunction) VALUES "
                  "(40, NULL, 'Пусто', ''), (41, '', 'Пусto', NULL), (42, '', 'Пусто', NULL)"_s); // NULL reads as ""

    EXPECT_EQ(store.removeDuplicateNotes(file), 4);
    // The only message is the confirmation question, and it counts the four rows offered for
    // deletion.
    const RecordedMessage& question = onlyMessage();
    EXPECT_EQ(question.text, u"Подготовлено к удалению: 4 записей (дубликатов).\r\nПодтвердите удаление.."_s);
    EXPECT_EQ(question.title, u"Запрос пользователю"_s);
    EXPECT_EQ(question.icon, MsgIcon::Exclamation);
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.def, MsgDefault::First);

    EXPECT_EQ(ids(), (std::vector<qint64>{4, 5, 10, 20, 21, 30, 31, 40, 41}));
    // The four deletions are added to the third counter: 3 becomes 7, and the stamp that followed
    // the 3 is not kept.
    EXPECT_EQ(record(), u"1Ї2Ї7ЇДубли"_s);
    // The store's copy of the record fields is updated along with the file.
    EXPECT_EQ(store.state().descriptionParts, (QStringList{u"1"_s, u"2"_s, u"7"_s, u"Дубли"_s}));

    // Nothing left to find: no question, and the record is not written.
    host.messages.messages.clear();
    const QByteArray before = fileBytes(file);
    // A second run finds nothing. It asks no question, returns 0 and leaves the bytes unchanged,
    // record included.
    EXPECT_EQ(store.removeDuplicateNotes(file), 0);
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_EQ(fileBytes(file), before);
}

// Another program changes notes while the question is open: what is no longer a duplicate stays,
// even where that leaves the only copy; what has become one meanwhile was not offered and stays
// too; and only what went is counted.
TEST_F(Duplicates, ANoteChangedWhileTheQuestionIsOpenIsKept)
{
    // Six rows are offered: 2 and 3, 5 and 6, 8 and 9. At deletion time a row goes only if it
    // still equals a row with a lower id. Here that is 3 (still a copy of 1), 6 (of 5) and 9 (of
    // 8), so 3 is returned and added to the counter. Row 5 was offered but is now the lowest of 5,
    // 6 and 11, so it stays.
    connect(file,
            {
                {u"Работа"_s, u"Пароль"_s, u"Секрет"_s, 1},
                {u"Работа"_s, u"Пароль"_s, u"Секрет"_s, 2}, // edited meanwhile: no longer a duplicate
                {u"Работа"_s, u"Пароль"_s, u"Секрет"_s, 3}, // still one of 1
                {u"Дом"_s, u"Ключ"_s, u"Код"_s, 4},         // deleted meanwhile
                {u"Дом"_s, u"Ключ"_s, u"Код"_s, 5},         // now the only copy
                {u"Дом"_s, u"Ключ"_s, u"Код"_s, 6},         // still one of 5
                {u"Сад"_s, u"Полив"_s, u"утром"_s, 7},      // edited meanwhile
                {u"Сад"_s, u"Полив"_s, u"утром"_s, 8},      // now the lowest of its copies
                {u"Сад"_s, u"Полив"_s, u"утром"_s, 9},      // still one of 8
                {u"Сад"_s, u"Полив"_s, u"вечером"_s, 10},   // made a copy of 1 meanwhile
            },
            NoteDbOptions::withDescription(u"0Ї0Ї0ЇДубли"_s));
    // Runs while the question is open, after the duplicates have been counted and before anything
    // is deleted.
    host.messages.whileOpen = [&] {
        execSql(
            file,
            u"UPDATE Data1 SET TextFunction = 'Секрет, новый' WHERE id = 2; DELETE FROM Data1 WHERE id = 4; "
            "UPDATE Data1 SET TextFunction = 'днём' WHERE id = 7; "
            "UPDATE Data1 SET ProgramLanguage = 'Работа', TitleFunction = 'Пароль', TextFunction = 'Секрет' "
            "WHERE id = 10; "
            "INSERT INTO Data1(id, ProgramLanguage, TitleFunction, TextFunction) VALUES (11, 'Дом', 'Ключ', 'Код')"_s);
    };

    EXPECT_EQ(store.removeDuplicateNotes(file), 3);
    EXPECT_EQ(onlyMessage().text, u"Подготовлено к удалению: 6 записей (дубликатов).\r\nПодтвердите удаление.."_s);
    EXPECT_EQ(ids(), (std::vector<qint64>{1, 2, 5, 7, 8, 10, 11}));
    EXPECT_EQ(record(), u"0Ї0Ї3ЇДубли"_s);
}

TEST_F(Duplicates, DecliningDeletesNothing)
{
    connect(file, {{u"а"_s, u"б"_s, u"в"_s}, {u"а"_s, u"б"_s, u"в"_s}}, NoteDbOptions::withDescription(u"0Ї0Ї0Ї"_s));
    const QByteArray before = fileBytes(file);
    // "No" and "Cancel" both give -2. Both answers are asked against the same file, which must
    // still match its first snapshot.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Cancel}) {
        host.messages.answers = {answer};
        EXPECT_EQ(store.removeDuplicateNotes(file), -2);
    }
    EXPECT_EQ(fileBytes(file), before);
}

// Three equal notes leave one, so 2 is added to the third counter. Missing fields are filled in up
// to four, and a bare title stays last.
TEST_F(Duplicates, AddsToTheDeletedCounterOfAnyRecord)
{
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, u"0Ї0Ї2Ї"_s},
        {u"Название"_s, u"0Ї0Ї2ЇНазвание"_s},
        {u"4Ї5"_s, u"4Ї5Ї2Ї"_s},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before.value_or(u"<none>"_s).toStdString());
        createNoteDb(file, {{u"а"_s, u"б"_s, u"в"_s}, {u"а"_s, u"б"_s, u"в"_s}, {u"а"_s, u"б"_s, u"в"_s}},
                     before ? NoteDbOptions::withDescription(*before) : NoteDbOptions{});
        // The store is connected again to the file that was just recreated.
        store.connectDatabaseAt(file, true);
        EXPECT_EQ(store.removeDuplicateNotes(file), 2);
        EXPECT_EQ(record(), after);
    }
}

// -1 covers an empty path, a missing file (which is not created), a file without Data1 and a
// locked file. None of them shows a message.
TEST_F(Duplicates, NoFileOrAFailureDeletesNothing)
{
    EXPECT_EQ(store.removeDuplicateNotes(QString()), -1);
    EXPECT_EQ(store.removeDuplicateNotes(path(u"нет.qvl"_s)), -1);
    EXPECT_FALSE(QFile::exists(path(u"нет.qvl"_s)));

    const QString other = path(u"чужая.qvl"_s);
    createDbWithoutData1(other);
    EXPECT_EQ(store.removeDuplicateNotes(other), -1);

    connect(file, {{u"а"_s, u"б"_s, u"в"_s}, {u"а"_s, u"б"_s, u"в"_s}});
    const QByteArray before = fileBytes(file);
    {
        ExclusiveLock lock(file);
        EXPECT_EQ(store.removeDuplicateNotes(file), -1);
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_TRUE(host.messages.messages.empty());
}

} // namespace
