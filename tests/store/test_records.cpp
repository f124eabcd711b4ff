#include "store_fixture.h"

#include <QFile>

#include <unistd.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

const QString kStamp = u"\t(03.11.2013_14:05:09, pc [h], user [u])"_s;

const std::vector<FixtureNote> kNotes = {
    {u"Работа"_s, u"План"_s, u"цели"_s, 1},
    {u"Дом"_s, u"Покупки"_s, u"молоко\r\nхлеб"_s, 2},
    {u"Учёба"_s, u"Курс"_s, u"лекции"_s, 16777217}, // beyond what a single-precision number holds
};

class Records : public StoreFixture
{
protected:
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
            if (*n.id != id)
                out.push_back(n);
            else if (replacement)
                out.push_back(*replacement);
        }
        return out;
    }

    void loadInEditors(const QString& id, const QString& group, const QString& title, const QString& text)
    {
        host.window.noteId = id;
        host.window.group = group;
        host.window.title = title;
        host.window.note = text;
        host.window.editorsChanged = true;
    }

    QString file;
};

TEST_F(Records, SaveWritesExactlyTheLoadedNoteAndCountsTheChange)
{
    loadInEditors(u"16777217"_s, u"Учёба"_s, u"Курс «Базы данных»"_s, u"лекции\r\nи семинары"_s);
    EXPECT_TRUE(store.saveCurrentNote());

    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_FALSE(host.window.editorsChanged);
    EXPECT_EQ(readNotes(file), notesWith(16777217, FixtureNote(u"Учёба"_s, u"Курс «Базы данных»"_s,
                                                               u"лекции\r\nи семинары"_s, 16777217)));
    EXPECT_EQ(description(), u"0Ї6"_s + kStamp + u"Ї0ЇМои заметки"_s);
    EXPECT_EQ(store.state().descriptionParts[1], u"6"_s + kStamp);
}

TEST_F(Records, AddAppendsOneNoteWithANewIdAndCountsIt)
{
    EXPECT_EQ(store.addNote(u"Работа"_s, QString(), QString()), AddResult::Added); // a group alone is enough
    std::vector<FixtureNote> expected = kNotes;
    expected.push_back({u"Работа"_s, u""_s, u""_s, 16777218});
    EXPECT_EQ(readNotes(file), expected);
    EXPECT_EQ(description(), u"1"_s + kStamp + u"Ї5Ї0ЇМои заметки"_s);

    // Ids never come back: a deleted note's id is not handed out again.
    execSql(file, u"DELETE FROM Data1 WHERE id=16777218"_s);
    EXPECT_EQ(store.addNote(u"Дом"_s, u"Ремонт"_s, u"краска"_s), AddResult::Added);
    EXPECT_EQ(readNotes(file).back().id, 16777219);
    EXPECT_EQ(description(), u"2"_s + kStamp + u"Ї5Ї0ЇМои заметки"_s);
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(Records, DeleteRemovesTheNoteOfTheSelectedRowAndCountsIt)
{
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
    const Case cases[] = {
        {"save without a loaded note",
         [&] {
             host.window.noteId = u"-1"_s;
             return store.saveCurrentNote();
         },
         u"Не выбрана запись,\r\nсохранение отменено.", u"Внимание!", MsgIcon::Information},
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
    EXPECT_FALSE(QFile::exists(store.state().connectedDbPath));
    EXPECT_EQ(readNotes(file), kNotes);
}

TEST_F(Records, ANoteThatCannotBeIdentifiedIsNeitherSavedNorDeleted)
{
    store.state().isConnected = true;
    store.searchNotes(false);
    const int row = store.findListRowById(2);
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
        {"save a deleted note",
         [&] {
             loadInEditors(u"2"_s, u"Дом"_s, u"Покупки"_s, u"новое"_s);
             return store.saveCurrentNote();
         },
         saveText, u"Error update"},
        {"save id 0",
         [&] {
             loadInEditors(u"0"_s, u"Дом"_s, u"Покупки"_s, u"новое"_s);
             return store.saveCurrentNote();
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
    struct Case
    {
        const char* what;
        std::function<bool()> run;
        const char16_t* title;
    };
    const Case cases[] = {
        {"save",
         [&] {
             loadInEditors(u"1"_s, u"Работа"_s, u"План"_s, u"новые цели"_s);
             return store.saveCurrentNote();
         },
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
            EXPECT_FALSE(c.run());
        }
        const RecordedMessage& m = onlyMessage();
        EXPECT_EQ(m.text, u"#3734: database is locked"_s);
        EXPECT_EQ(m.title, QString::fromUtf16(c.title));
        EXPECT_EQ(m.icon, MsgIcon::None);
        EXPECT_EQ(fileBytes(file), before);
    }
    EXPECT_TRUE(host.window.editorsChanged);
}

// A foreign file may use 0 and -1 as ids like any other: such a note is saved and deleted for good
// as any other, and never another note in its place.
TEST_F(Records, NotesWithTheIdsZeroAndMinusOneAreSavedAndDeletedLikeAnyOther)
{
    const std::vector<FixtureNote> foreign = {
        {u"Дом"_s, u"Нулевая"_s, u"ноль"_s, 0},
        {u"Дом"_s, u"Отрицательная"_s, u"минус один"_s, -1},
        {u"Дом"_s, u"Первая"_s, u"один"_s, 1},
    };
    connect(file, foreign);
    store.state().isConnected = true;

    loadInEditors(u"0"_s, u"Дом"_s, u"Нулевая"_s, u"ноль и ещё"_s);
    EXPECT_TRUE(store.saveCurrentNote());
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_EQ(readNotes(file)[1].text, u"ноль и ещё"_s); // in id order: -1, 0, 1

    for (const qint64 id : {qint64(0), qint64(-1)}) {
        SCOPED_TRACE(id);
        store.searchNotes(false);
        host.window.selectedRow = store.findListRowById(id);
        ASSERT_GE(host.window.selectedRow, 0);
        EXPECT_TRUE(store.deleteNotePermanently());
        EXPECT_TRUE(host.messages.messages.empty());
        for (const FixtureNote& note : readNotes(file))
            EXPECT_NE(note.id, id);
    }
    EXPECT_EQ(readNotes(file), (std::vector<FixtureNote>{foreign[2]}));
}

TEST_F(Records, AddToAWriteProtectedFileFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_EQ(store.addNote(u"Работа"_s, u"Новая"_s, u"текст"_s), AddResult::Failed);
    EXPECT_EQ(onlyMessage().text, u"#8: attempt to write a readonly database"_s);
    EXPECT_EQ(onlyMessage().title, u"Добавление остановлено по ошибке:"_s);
    EXPECT_EQ(readNotes(file), kNotes);
}

TEST(PcUserStamp, IsBuiltFromTheAccountNames)
{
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
