/*
 * Tests renaming and deleting a note group. A group is matched by its whole name, ignoring letter
 * case, with no pattern characters and no prefix matching, and notes in the bin are included. A
 * rename returns the number of notes changed and leaves the Description record alone. A delete
 * asks for confirmation, returns whether it deleted anything and adds the deleted count, with the
 * pc/user stamp, to the third counter. An unknown group and a locked file each produce one
 * message, titled by the operation.
 */
#include "store_fixture.h"

#include <functional>
#include <map>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// The stamp a delete appends to the deleted counter. It must match what buildPcUserStamp produces
// in SetUp.
const QString kStamp = u"\t(03.11.2013_14:05:09, pc [h], user [u])"_s;

// "работы" differs from "Работа" only at the end, so it would match under prefix matching.
// "a\"b[*]?" contains wildcard characters, and "a\"bX" would match it if those characters were
// treated as a pattern.
const std::vector<FixtureNote> kNotes = {
    {u"Работа"_s, u"План"_s, u"цели"_s, 1}, {u"РАБОТА"_s, u"(RECYCLER)Отчёт"_s, u"старый"_s, 2},
    {u"работы"_s, u"Не эта"_s, u"x"_s, 3},  {u"a\"b[*]?"_s, u"Знаки"_s, u"y"_s, 4},
    {u"a\"bX"_s, u"Похожая"_s, u"z"_s, 5},  {u"Дом"_s, u"Покупки"_s, u"молоко"_s, 6},
};

class Groups : public StoreFixture
{
protected:
    void SetUp() override
    {
        file = path(u"группы.qvl"_s);
        connect(file, kNotes, NoteDbOptions::withDescription(u"1Ї2Ї3ЇГруппы"_s));
        // Builds the stamp that deletes add to the record.
        store.buildPcUserStamp();
    }

    // The notes with the groups changed as given (by id).
    std::vector<FixtureNote> notesWithGroups(const std::map<qint64, QString>& groups) const
    {
        // Starts from kNotes and replaces the group of each id in the map. Ids not in the map keep
        // their original note.
        std::vector<FixtureNote> out = kNotes;
        for (FixtureNote& n : out)
            if (auto it = groups.find(*n.id); it != groups.end())
                n.group = it->second;
        return out;
    }

    QString file;
};

TEST_F(Groups, RenameChangesEveryNoteOfTheGroupInAnyLetterCase)
{
    struct Case
    {
        QString from;
        QString to;
        int changed;
        std::map<qint64, QString> groups; // the notes that change
    };
    // Renaming "работа" changes id 1 and the bin note with id 2, but not id 3 ("работы").
    const Case cases[] = {
        {u"работа"_s, u"Работа"_s, 2, {{1, u"Работа"_s}, {2, u"Работа"_s}}}, // the bin's note too
        {u"a\"b[*]?"_s, u"Знаки"_s, 1, {{4, u"Знаки"_s}}},                   // no pattern: matched literally
        {u"Дом"_s, QString(), 1, {{6, QString()}}},                          // a group may become empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString());
        // The file is recreated for each case, so no case sees the renames of an earlier one.
        createNoteDb(file, kNotes, NoteDbOptions::withDescription(u"1Ї2Ї3ЇГруппы"_s));
        host.messages.messages.clear();
        EXPECT_EQ(store.renameGroup(c.from, c.to), c.changed);
        EXPECT_TRUE(host.messages.messages.empty());
        EXPECT_EQ(readNotes(file), notesWithGroups(c.groups));
        // Renaming counts nothing.
        EXPECT_EQ(readProperty(file, u"Data1"_s, u"Description"_s), u"1Ї2Ї3ЇГруппы"_s);
    }
}

TEST_F(Groups, RenameMatchesANoteWithoutGroupAsTheEmptyGroup)
{
    // A NULL group is matched by the empty name.
    execSql(file, u"UPDATE Data1 SET ProgramLanguage=NULL WHERE id=6"_s);
    EXPECT_EQ(store.renameGroup(QString(), u"Без группы"_s), 1);
    EXPECT_EQ(readNotes(file), notesWithGroups({{6, u"Без группы"_s}}));
}

TEST_F(Groups, AnUnknownGroupIsNamedAndARenameToTheSameNameIsQuiet)
{
    const struct
    {
        const char* what;
        std::function<bool(NoteStore&)> change; // true when the store says it changed something
        QString title;                          // of the message, "" for none
    } cases[] = {
        {"rename to the same name", [](NoteStore& s) { return s.renameGroup(u"Дом"_s, u"Дом"_s) != 0; }, {}},
        {"rename of an unknown group", [](NoteStore& s) { return s.renameGroup(u"Нет такой"_s, u"Дом"_s) != 0; },
         u"Error update"_s},
        {"delete of an unknown group", [](NoteStore& s) { return s.deleteGroup(u"Нет такой"_s); },
         u"Ошибка удаления"_s},
    };
    const QByteArray before = fileBytes(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.messages.clear();
        // "Yes" is queued so a delete would get past any question. The test then expects only the
        // not-found message, or none at all.
        host.messages.answers = {MsgResult::Yes};
        EXPECT_FALSE(c.change(store));
        if (c.title.isEmpty()) {
            EXPECT_TRUE(host.messages.messages.empty());
        } else {
            const RecordedMessage& m = onlyMessage();
            EXPECT_EQ(m.text, u"Указанная группа не обнаружена."_s);
            EXPECT_EQ(m.title, c.title);
            EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        }
        EXPECT_EQ(fileBytes(file), before);
    }
}

TEST_F(Groups, DeleteAsksAboutEveryNoteOfTheGroupAndCountsThem)
{
    // Seven notes of one group in two letter cases, two of them in the bin.
    std::vector<FixtureNote> notes;
    // Even indexes give "Архив" and odd ones "архив". Indexes 0 and 1 get the bin prefix.
    for (int i = 0; i < 7; ++i)
        notes.push_back(
            {i % 2 ? u"архив"_s : u"Архив"_s, (i < 2 ? u"(RECYCLER)"_s : QString()) + QString::number(i), u"т"_s});
    notes.push_back({u"Архивы"_s, u"другая"_s, u"т"_s});
    createNoteDb(file, notes, NoteDbOptions::withDescription(u"1Ї2Ї3ЇГруппы"_s));
    const QByteArray before = fileBytes(file);

    host.messages.answers = {MsgResult::No};
    EXPECT_FALSE(store.deleteGroup(u"Архив"_s));
    const RecordedMessage& question = onlyMessage();
    // The question counts all seven notes, including the two in the bin, and "Архивы" is not among
    // them.
    EXPECT_EQ(question.text, u"Вы действительно хотите\r\nудалить 7 записи(ей)?"_s);
    EXPECT_EQ(question.title, u"Требуется подтверждение"_s);
    EXPECT_EQ(question.icon, MsgIcon::Question);
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.def, MsgDefault::Second);
    EXPECT_EQ(fileBytes(file), before);

    host.messages.answers = {MsgResult::Yes};
    EXPECT_TRUE(store.deleteGroup(u"Архив"_s));
    const std::vector<FixtureNote> left = readNotes(file);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().group, u"Архивы"_s);
    // The third counter goes from 3 to 10 (3 + 7) and gets the stamp.
    EXPECT_EQ(readProperty(file, u"Data1"_s, u"Description"_s), u"1Ї2Ї10"_s + kStamp + u"ЇГруппы"_s);
}

// A note moved to another group while the question is open stays; only what went is counted.
TEST_F(Groups, DeleteKeepsANoteMovedToAnotherGroupWhileTheQuestionIsOpen)
{
    // Three notes are offered. Id 2 moves to "Дом" while the question is open, so only 1 and 3 are
    // deleted, and 0 + 2 goes into the counter.
    createNoteDb(file,
                 {{u"Архив"_s, u"первая"_s, u"т"_s, 1},
                  {u"архив"_s, u"вторая"_s, u"т"_s, 2},
                  {u"Архив"_s, u"третья"_s, u"т"_s, 3}},
                 NoteDbOptions::withDescription(u"0Ї0Ї0ЇГруппы"_s));
    store.connectDatabaseAt(file, true);
    host.messages.answers = {MsgResult::Yes};
    host.messages.whileOpen = [&] { execSql(file, u"UPDATE Data1 SET ProgramLanguage = 'Дом' WHERE id = 2"_s); };

    EXPECT_TRUE(store.deleteGroup(u"Архив"_s));
    EXPECT_EQ(onlyMessage().text, u"Вы действительно хотите\r\nудалить 3 записи(ей)?"_s);
    const std::vector<FixtureNote> left = readNotes(file);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().title, u"вторая"_s);
    EXPECT_EQ(readProperty(file, u"Data1"_s, u"Description"_s), u"0Ї0Ї2"_s + kStamp + u"ЇГруппы"_s);
}

TEST_F(Groups, ALockedFileShowsTheEngineErrorAndChangesNothing)
{
    const QByteArray before = fileBytes(file);
    {
        ExclusiveLock lock(file);
        // Under the lock, the rename returns 0 and the delete returns false. The engine's error
        // text, which starts with '#', is shown instead of the not-found text.
        EXPECT_EQ(store.renameGroup(u"Дом"_s, u"Квартира"_s), 0);
        host.messages.answers = {MsgResult::Yes};
        EXPECT_FALSE(store.deleteGroup(u"Дом"_s));
    }
    ASSERT_EQ(host.messages.messages.size(), 2u);
    const std::pair<std::size_t, QString> titles[] = {{0, u"Error update"_s}, {1, u"Ошибка удаления"_s}};
    for (const auto& [i, title] : titles) {
        const RecordedMessage& m = host.messages.messages[i];
        EXPECT_TRUE(m.text.startsWith(u'#')) << m.text.toStdString();
        EXPECT_NE(m.text, u"Указанная группа не обнаружена."_s);
        EXPECT_EQ(m.title, title);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    }
    EXPECT_EQ(fileBytes(file), before);
}

} // namespace
