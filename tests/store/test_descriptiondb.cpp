/*
 * Drives the store's description property through real note database files. The fixture's helpers
 * build each file, the store's accessObjectDescription reads and writes the property, and
 * readProperty checks what actually reached the disk. The cases cover creating, changing and
 * deleting the property and the letter case of the verb, and a file without the notes table. They
 * also cover lock and missing-file failures with their message boxes, loading into four parts,
 * connecting, and saving with trimming and the fallback to the path to open.
 */
#include "store_fixture.h"

#include "store/description.h"

#include <QFile>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// The table and property names that readProperty checks; kTable is also the table passed to every
// accessObjectDescription call here.
const QString kTable = u"Data1"_s;
const QString kName = u"Description"_s;

class DescriptionDb : public StoreFixture
{
protected:
    // The store's single entry point with the verb "Get"; an empty QString is passed as the value.
    QString get(const QString& file) { return store.accessObjectDescription(file, kTable, u"Get"_s, QString()); }
    QString set(const QString& file, const QString& value)
    {
        return store.accessObjectDescription(file, kTable, u"Set"_s, value);
    }
    // Reads the property straight from the file, without going through the store.
    std::optional<QString> stored(const QString& file) const { return readProperty(file, kTable, kName); }
};

TEST_F(DescriptionDb, SetCreatesChangesAndDeletesTheProperty)
{
    const QString file = path(u"n.qvl"_s);
    createNoteDb(file);
    EXPECT_EQ(get(file), u""_s);
    EXPECT_EQ(set(file, u""_s), u""_s); // nothing to delete
    EXPECT_EQ(set(file, u"Мои заметки"_s), u"True"_s);
    EXPECT_EQ(get(file), u"Мои заметки"_s);
    EXPECT_EQ(store.accessObjectDescription(file, kTable, u"sEt"_s, u"другое"_s), u"True"_s); // any letter case
    EXPECT_EQ(store.accessObjectDescription(file, kTable, u"GET"_s, QString()), u"другое"_s);
    EXPECT_EQ(set(file, u""_s), u"True"_s); // an empty value deletes it
    EXPECT_EQ(stored(file), std::nullopt);
    // An unknown verb answers "" and the file is left without the property.
    EXPECT_EQ(store.accessObjectDescription(file, kTable, u"Put"_s, u"x"_s), u""_s);
    EXPECT_EQ(stored(file), std::nullopt);

    // A note database without the property table gets one on the first write.
    const QString bare = path(u"без свойств.qvl"_s);
    createNoteDb(bare, {}, NoteDbOptions::withoutProperties());
    EXPECT_EQ(get(bare), u""_s);
    EXPECT_EQ(set(bare, u"x"_s), u"True"_s);
    EXPECT_EQ(stored(bare), u"x"_s);
    // Neither file, including the one whose property table had to be created, raised a message
    // box.
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(DescriptionDb, AFileWithoutTheNotesTableIsLeftAsItIs)
{
    const QString file = path(u"чужая.db"_s);
    // The byte snapshot shows that neither set nor get touched this file, not even to add a
    // property table.
    createDbWithoutData1(file);
    const QByteArray before = fileBytes(file);
    EXPECT_EQ(set(file, u"0Ї0Ї0Ї"_s), u""_s);
    EXPECT_EQ(get(file), u""_s);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(DescriptionDb, FailuresShowTheirMessage)
{
    const QString file = path(u"n.qvl"_s);
    // The description starts as "прежнее" so that the end of the block can show a failed set left
    // it unchanged.
    createNoteDb(file, {}, NoteDbOptions::withDescription(u"прежнее"_s));
    {
        // The block releases the lock before stored() reads the file again.
        ExclusiveLock lock(file);
        EXPECT_EQ(set(file, u"новое"_s), u""_s);
    }
    // The lock failure gives exactly one message, and its text ends with SQLite's own error text.
    const RecordedMessage& locked = onlyMessage();
    EXPECT_EQ(locked.text,
              u"Файл заблокирован. Вероятнее всего база данных открыта.\r\n\r\n <3734> : database is locked"_s);
    EXPECT_EQ(locked.title, u"Ошибка"_s);
    EXPECT_EQ(locked.icon, MsgIcon::None);
    EXPECT_EQ(locked.buttons, MsgButtons::Ok);
    EXPECT_EQ(stored(file), u"прежнее"_s);

    // Cleared so that onlyMessage sees just the message about the missing file.
    host.messages.messages.clear();
    const QString missing = path(u"нет.qvl"_s);
    // A Get on a path that does not exist reports SQLite's open error under its own title, and the
    // file is not created by the attempt.
    EXPECT_EQ(get(missing), u""_s);
    EXPECT_EQ(onlyMessage().text, u"Ошибка.\r\n <14> : unable to open database file"_s);
    EXPECT_EQ(onlyMessage().title, u"Ошибка (errSet)"_s);
    EXPECT_EQ(onlyMessage().icon, MsgIcon::None);
    EXPECT_FALSE(QFile::exists(missing));
}

struct LoadCase
{
    const char* what;
    std::optional<QString> stored; // nullopt: no property
    // true: the file is made without the notes table, and stored is not used.
    bool noData1;
    QStringList parts;
};

TEST_F(DescriptionDb, LoadGivesFourParts)
{
    const LoadCase cases[] = {
        {"no property", std::nullopt, false, {u"0"_s, u"0"_s, u"0"_s, u""_s}},
        {"another tool's text becomes the title", u"abc"_s, false, {u"0"_s, u"0"_s, u"0"_s, u"abc"_s}},
        {"three parts are padded", u"aЇbЇc"_s, false, {u"a"_s, u"b"_s, u"c"_s, u""_s}},
        {"a separator in the title stays there", u"0Ї0Ї0ЇЇжак"_s, false, {u"0"_s, u"0"_s, u"0"_s, u"Їжак"_s}},
        {"\"ї\" is no separator", u"0Ї0Ї0ЇМої нотатки"_s, false, {u"0"_s, u"0"_s, u"0"_s, u"Мої нотатки"_s}},
        {"no notes table", std::nullopt, true, {u"-"_s, u"-"_s, u"-"_s, u""_s}},
    };
    int n = 0;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own numbered file, so no case sees another's database.
        const QString file = path(QString::number(++n) + u".qvl"_s);
        if (c.noData1)
            createDbWithoutData1(file);
        else
            createNoteDb(file, {}, c.stored ? NoteDbOptions::withDescription(*c.stored) : NoteDbOptions{});
        // loadDescription reads the file at connectedDbPath, so each case points it at its own
        // file without connecting.
        store.state().connectedDbPath = file;
        store.loadDescription();
        EXPECT_EQ(store.state().descriptionParts, c.parts);
    }
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(DescriptionDb, ConnectShowsTheTitleOfTheStartedDatabase)
{
    const QString file = path(u"архив.qvl"_s);
    // The stored description holds a counter entry for added notes in its first part and the title
    // in its fourth.
    createNoteDb(file, {{u"Работа"_s, u"План"_s, u"цели"_s}},
                 NoteDbOptions::withDescription(u"3\t(01.02.2013_10:00:00, pc [a], user [b])Ї0Ї0ЇАрхив 2013"_s));
    store.state().dbPathToOpen = file;
    QString connected;
    // Connecting fills descriptionParts itself, with no separate loadDescription call.
    store.connectDatabase(connected, false);
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(store.state().descriptionParts.value(DatabaseTitle), u"Архив 2013"_s);
    // The count is read with leadingNumber because the part also holds the time stamp and the pc
    // and user text.
    EXPECT_DOUBLE_EQ(leadingNumber(store.state().descriptionParts.value(CounterAdded)), 3);
}

TEST_F(DescriptionDb, SaveWritesTheTrimmedRecordAndFallsBackToThePathToOpen)
{
    const QString file = path(u"n.qvl"_s);
    createNoteDb(file, {}, NoteDbOptions::withDescription(u"1Ї2Ї3ЇЗаголовок"_s));
    StoreState& s = store.state();

    // Disconnected: the path to open is used, but the one empty part is never written.
    s.dbPathToOpen = file;
    // A list with one empty part is the disconnected state; saving it leaves the description the
    // file was created with.
    s.descriptionParts = QStringList{QString()};
    store.saveDescription();
    EXPECT_EQ(stored(file), u"1Ї2Ї3ЇЗаголовок"_s);

    // Joined, these parts take 100+100+100+9 characters plus three separators, 312 in all; fitting
    // cuts the deleted-notes part from 100 to 42, giving 254.
    s.descriptionParts = {QString(100, u'1'), QString(100, u'2'), QString(100, u'3'), u"Заголовок"_s};
    store.saveDescription();
    const QString expected =
        QString(100, u'1') + u"Ї"_s + QString(100, u'2') + u"Ї"_s + QString(42, u'3') + u"ЇЗаголовок"_s;
    EXPECT_EQ(stored(file), expected);
    EXPECT_EQ(s.descriptionParts[CounterDeleted], QString(42, u'3')); // stays trimmed in memory

    // Nothing at all to write to.
    s.dbPathToOpen.clear();
    // With dbPathToOpen cleared and no connected path set in this test, there is no file to write,
    // so the stored value stays as it was.
    s.descriptionParts = {u"9"_s, u"9"_s, u"9"_s, u"x"_s};
    store.saveDescription();
    EXPECT_EQ(stored(file), expected);
    EXPECT_TRUE(host.messages.messages.empty());
}

} // namespace
