/*
 * Tests for the NoteStore dialogs that edit the file's Description record: the custom-title box,
 * the three statistics boxes, and the estimate of space a compaction would reclaim. Each test
 * connects a fresh fixture file whose record holds the added, changed and deleted counters and
 * then the title, joined by "Ї". It queues scripted answers in host.messages.inputAnswers and runs
 * the store. It then checks the boxes shown, the record read back from the file, the window
 * captions and any messages. connectWith builds the pc/user stamp right after connecting, so
 * counters the store updates later carry kStamp.
 */
#include "store/description.h"
#include "store_fixture.h"

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// What a counter carries after the store updates it: a tab and the pc/user stamp in parentheses.
// Expected records are written as count + kStamp.
const QString kStamp = u"\t(03.11.2013_14:05:09, pc [h], user [u])"_s;

// SetUp only picks the file path. Each test then sets the starting Description through connectWith
// before it uses the store.
class TitleAndStatistics : public StoreFixture
{
protected:
    void SetUp() override { file = path(u"статистика.qvl"_s); }

    void connectWith(const QString& record)
    {
        // The single note gives Data1 a row. The record under test comes only from
        // withDescription.
        connect(file, {{u"Работа"_s, u"План"_s, u"цели"_s}}, NoteDbOptions::withDescription(record));
        store.buildPcUserStamp();
    }

    QString record() const { return readProperty(file, u"Data1"_s, u"Description"_s).value_or(u"<none>"_s); }

    QString file;
};

// ---- the title ------------------------------------------------------------------------------------

TEST_F(TitleAndStatistics, TitleBoxStoresAtMostFiftyCharactersAndSetsTheCaption)
{
    // 30 Cyrillic letters then 30 Latin ones, 60 in all, so the 50-character cut keeps all 30 Ж
    // and the first 20 z.
    const QString sixty = QString(30, u'Ж') + QString(30, u'z');
    struct Case
    {
        std::optional<QString> entry;
        QString stored;
        QString caption;
    };
    // QString() is an answered but empty entry. std::nullopt is what the tests use for Cancel.
    const Case cases[] = {
        {sixty, u"0Ї0Ї0Ї"_s + sixty.left(50), sixty.left(50)},
        {QString(), u"0Ї0Ї0Ї"_s, u"Quorvel"_s}, // an empty entry removes the title
        {u"Мої нотатки Ї два"_s, u"0Ї0Ї0ЇМої нотатки Ї два"_s, u"Мої нотатки Ї два"_s}, // kept whole
    };
    // Each case replaces the old title while the three counters stay "0". Each case also starts
    // from the previous case's result.
    connectWith(u"0Ї0Ї0ЇСтарое"_s);
    // The title box is expected to open at the window position, checked below through
    // box.position.
    host.window.position = QPoint(1500, 900);
    for (const Case& c : cases) {
        // Cleared per case so the size checks and the caption list see only this round's box and
        // caption.
        host.messages.inputs.clear();
        host.window.captions.clear();
        host.messages.inputAnswers = {c.entry};
        store.editDatabaseTitle();
        ASSERT_EQ(host.messages.inputs.size(), 1u);
        const auto& box = host.messages.inputs.front();
        EXPECT_EQ(box.prompt, u"Пожалуйста, введите новое пользовательское название БД,- будет отражено в заголовке "
                              "программы. Необязательное, max 50 симв."_s);
        EXPECT_EQ(box.title, u"Пользовательское название БД"_s);
        EXPECT_EQ(box.position, QPoint(1500, 900));
        EXPECT_EQ(record(), c.stored);
        EXPECT_EQ(host.window.captions, QStringList{c.caption});
        EXPECT_TRUE(host.messages.messages.empty());
    }
    // The box offers the title as stored (reloaded from the file first).
    execSql(file, u"UPDATE QvlProperties SET Value='0Ї0Ї0ЇИзвне' WHERE Name='Description'"_s);
    // The record was changed behind the store. The box must offer the title read again from the
    // file, with the counters stripped off.
    host.messages.inputs.clear();
    host.messages.inputAnswers = {std::nullopt};
    store.editDatabaseTitle();
    EXPECT_EQ(host.messages.inputs.at(0).initial, u"Извне"_s);
}

TEST_F(TitleAndStatistics, CancelChangesNothing)
{
    // Nonzero counters and a title, so any write at all would change the bytes compared below.
    connectWith(u"4Ї5Ї6ЇНазвание"_s);
    const QByteArray before = fileBytes(file);
    host.messages.inputAnswers = {std::nullopt};
    store.editDatabaseTitle();
    // Cancel in the second box: the first box's entry is not kept either.
    host.messages.inputAnswers = {u"100"_s, std::nullopt};
    // Three boxes in all: the title box, then two statistics boxes. The second of those is
    // cancelled, so the third is never shown.
    store.editStatistics();
    EXPECT_EQ(host.messages.inputs.size(), 3u);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_TRUE(host.window.captions.isEmpty());
    EXPECT_TRUE(host.messages.messages.empty());
    // The cached parts keep their split values, so neither the "100" nor the cancelled title
    // reached the state.
    EXPECT_EQ(store.state().descriptionParts, (QStringList{u"4"_s, u"5"_s, u"6"_s, u"Название"_s}));
}

TEST_F(TitleAndStatistics, NothingToEditWithoutAnyFileReportsTheMissingPart)
{
    // With no connected path and no path to open, there is no file to read the record from. Both
    // editors report the same error and open no input box.
    store.state().connectedDbPath.clear();
    store.state().dbPathToOpen.clear();
    store.editDatabaseTitle();
    store.editStatistics();
    ASSERT_EQ(host.messages.messages.size(), 2u);
    for (const RecordedMessage& m : host.messages.messages) {
        EXPECT_EQ(m.text, u"Ошибка: 9. Описание: Индекс выходит за пределы допустимого диапазона"_s);
        EXPECT_EQ(m.title, u"Ошибка :-("_s);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    }
    EXPECT_TRUE(host.messages.inputs.empty());
}

// ---- the statistics -------------------------------------------------------------------------------

TEST_F(TitleAndStatistics, StatisticsBoxesAskInTurnAndStoreEntriesAsTyped)
{
    // The added counter already carries a stamp. Its box offers it whole as the initial text, and
    // the other two offer the bare digits.
    connectWith(u"5"_s + kStamp + u"Ї2Ї1ЇБаза"_s);
    // One answer per counter, in order: no number, a number with text, and a text holding the
    // separator.
    host.messages.inputAnswers = {u"abc"_s, u"7 штук"_s, u"3Ї4"_s};
    store.editStatistics();

    ASSERT_EQ(host.messages.inputs.size(), 3u);
    const QString prompt = u"Введите новое значение для позиции %1 в БД (обратите внимание, первой должна идти "
                           "цифра, далее- (не обязательно)- любой текст)."_s;
    const std::tuple<QString, QString, QString> boxes[] = {
        {u"Изменение статистики: ДОБАВЛЕНО"_s, prompt.arg(u"Добавлено"_s), u"5"_s + kStamp},
        {u"Изменение статистики: ИЗМЕНЕНО"_s, prompt.arg(u"Изменено"_s), u"2"_s},
        {u"Изменение статистики: УДАЛЕНО"_s, prompt.arg(u"Удалено"_s), u"1"_s},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& [title, text, initial] = boxes[i];
        EXPECT_EQ(host.messages.inputs[std::size_t(i)].title, title);
        EXPECT_EQ(host.messages.inputs[std::size_t(i)].prompt, text);
        EXPECT_EQ(host.messages.inputs[std::size_t(i)].initial, initial);
        // Unlike the title box, the statistics boxes are given no position.
        EXPECT_FALSE(host.messages.inputs[std::size_t(i)].position);
    }
    // A separator typed into a counter would move the title into another part; it is dropped.
    EXPECT_EQ(record(), u"abcЇ7 штукЇ34ЇБаза"_s);
    // Exactly one message is expected: the success note after all three entries were stored.
    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, u"Успешно!"_s);
    EXPECT_EQ(m.title, u"Congratulations!  :)"_s);
    EXPECT_EQ(m.icon, MsgIcon::Information);

    // A counter without a leading number counts 0 at the next update.
    store.countChange(CounterAdded, 1);
    // countChange reads "abc" as 0 and adds 1, giving "1" plus the stamp. "7 штук" and "34" stay
    // as typed.
    EXPECT_EQ(record(), u"1"_s + kStamp + u"Ї7 штукЇ34ЇБаза"_s);
}

TEST_F(TitleAndStatistics, EntriesTooLongBesideTheTitleAreRefusedAndAskedAgain)
{
    // A 20-character title leaves 254 - 20 = 234 characters for the three entries.
    const QString title(20, u'Т');
    connectWith(u"1Ї2Ї3Ї"_s + title);
    const QString hundred(100, u'9');
    // Round one: 100 + 100 + 40 = 240, six over 234, so it is refused. Round two: 100 + 100 + 34 =
    // 234 fits.
    host.messages.inputAnswers = {hundred, hundred, QString(40, u'8'),  // 260 with the title
                                  hundred, hundred, QString(34, u'7')}; // 254: accepted
    store.editStatistics();

    ASSERT_EQ(host.messages.inputs.size(), 6u);
    // The second round offers what is stored, not what was refused.
    EXPECT_EQ(host.messages.inputs[3].initial, u"1"_s);
    EXPECT_EQ(host.messages.inputs[4].initial, u"2"_s);
    EXPECT_EQ(host.messages.inputs[5].initial, u"3"_s);

    // Two messages: the refusal after round one, then the success after round two.
    ASSERT_EQ(host.messages.messages.size(), 2u);
    const RecordedMessage& refusal = host.messages.messages[0];
    EXPECT_EQ(refusal.text, u"Изменение не принято в работу:\r\n\r\nОбщая длина текста превысила максимально "
                            "допустимый размер в 234символа.\r\nПревышение составило 6символа(ов).\r\n\r\n"
                            "Пожалуйста, попробуйте снова."_s);
    EXPECT_EQ(refusal.title, u"Спотыкач..  :-("_s);
    EXPECT_EQ(refusal.icon, MsgIcon::Exclamation);
    EXPECT_EQ(host.messages.messages[1].text, u"Успешно!"_s);

    // Accepted at 254 without separators, stored trimmed to 254 from the deleted-notes entry.
    EXPECT_EQ(record(), hundred + u"Ї"_s + hundred + u"Ї"_s + QString(31, u'7') + u"Ї"_s + title);
    // 100 + 1 + 100 + 1 + 31 + 1 + 20 = 254. The three separators cost the three sevens dropped
    // from the last entry.
    EXPECT_EQ(record().size(), 254);
}

// ---- the compaction estimate ---------------------------------------------------------------------

TEST_F(TitleAndStatistics, ReclaimableSpaceIsTheFreePagesOfTheConnectedFile)
{
    connectWith(u"0Ї0Ї0Ї"_s);
    // A freshly built file has no free pages, so the estimate is "0".
    EXPECT_EQ(store.readConnectionProperty(NoteStore::kCompactReclaimedSpace), u"0"_s);
    // A 100000-character hex text is inserted and deleted at once, leaving the pages it used on
    // the freelist.
    execSql(file, u"INSERT INTO Data1(TextFunction) VALUES(hex(randomblob(50000))); "
                  "DELETE FROM Data1 WHERE length(TextFunction) > 90000"_s);
    // The expected value is free pages times page size, computed from the file apart from the
    // store.
    const qint64 free = queryColumn(file, u"PRAGMA freelist_count"_s).value(0).toLongLong() *
                        queryColumn(file, u"PRAGMA page_size"_s).value(0).toLongLong();
    ASSERT_GT(free, 90000);
    EXPECT_EQ(store.readConnectionProperty(NoteStore::kCompactReclaimedSpace), QString::number(free));

    for (const QString& name : {QString(), u"Jet OLEDB:Something Else"_s, u"page_size"_s})
        EXPECT_EQ(store.readConnectionProperty(name), QString()) << name.toStdString();
    // Once disconnected there is no file to measure, so the result is empty, not "0".
    store.disconnectDatabase(true);
    EXPECT_EQ(store.readConnectionProperty(NoteStore::kCompactReclaimedSpace), QString());
    EXPECT_TRUE(host.messages.messages.empty());
}

} // namespace
