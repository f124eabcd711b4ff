/*
 * Checks how the store's search turns a group filter, a text mask and the recycle-bin view into a
 * sorted result table, a group list and the window's list, run on a file of Cyrillic notes. The
 * Search fixture connects that file once per test and keeps a map from id to title so that
 * expected list captions follow from expected ids; its search helper writes the filters into the
 * store state and the window and then calls searchNotes. Further tests feed foreign files (NULL
 * fields, a byte order mark, ids at the ends of the 64-bit range, a missing column) and locked or
 * broken files, whose failures come back as one message while the old list stays. The rest covers
 * the progress pop-up, which a search shows only from the 500th row, and listFillIsCurrent, which
 * tells whether the last fill still matches the file, the filters and the connection.
 */
#include "store_fixture.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <limits>

#include <sqlite3.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// Notes in several groups with Cyrillic everywhere; three of them in the recycle bin.
const std::vector<FixtureNote> kNotes = {
    {u"Работа"_s, u"ПЛАН на год"_s, u"цели\r\nи сроки"_s, 1},
    {u"Работа"_s, u"Отчёт"_s, u"…План… квартала"_s, 2},
    {u"работа"_s, u"Встреча"_s, u"обсудить бюджет"_s, 3},
    {u"Дом"_s, u"Покупки"_s, u"молоко, хлеб"_s, 4},
    {u"Дом"_s, u"(RECYCLER)Старый план"_s, u"удалено"_s, 5},
    {u"Учёба"_s, u"Курс 50%"_s, u"скидка 50%"_s, 6},
    {u"Учёба"_s, u"a[b] скобки"_s, u"текст"_s, 7},
    {u"Учёба"_s, u"Звезда *"_s, u"литерал * звезда"_s, 8},
    {u"Хобби"_s, u"Цитата"_s, u"он сказал \"привет"_s, 9},
    {u"Хобби"_s, u"Номер #1"_s, u"первый"_s, 10},
    {u"Хобби"_s, u"(recycler)тоже"_s, u"в корзине"_s, 11},
    {u"Работа"_s, u"Отчёт"_s, u"второй с тем же заголовком"_s, 12},
    {u"Дом"_s, u"(RECYCLER)x"_s, u""_s, 13},
    {u"Хобби"_s, u"Вопрос?"_s, u"ответ 2"_s, 14},
};

// The group list with the bin off; it stays the same whatever group filter or mask is set, and
// note 3's "работа" gives no entry of its own, so spellings that differ only in case count as one
// group.
const QStringList kNormalGroups{u"Дом"_s, u"Работа"_s, u"Учёба"_s, u"Хобби"_s};
// All eleven notes outside the bin, sorted by group, then title, then id, with case ignored: Дом
// has 4; Работа has 3 "Встреча", then 2 and 12 (both "Отчёт", lower id first), then 1 "ПЛАН";
// Учёба puts the Latin title of 7 before 8 and 6; Хобби has 14, 10, 9.
const std::vector<qint64> kAllNormal{4, 3, 2, 12, 1, 7, 8, 6, 14, 10, 9};

// Gives each test a store connected to a fresh file of kNotes, plus helpers that set the filters,
// run a search and read the result back as ids or titles.
class Search : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The title map is rebuilt from kNotes in every SetUp so that titlesOf can turn any listed
        // id into the caption the window should show.
        connect(path(u"заметки.qvl"_s), kNotes);
        titles.clear();
        for (const FixtureNote& n : kNotes)
            titles[*n.id] = n.title;
    }

    // The group filter and the bin view live in the store state, while the mask is read from the
    // window's filter field; keepEditor goes straight to searchNotes, and a later test shows that
    // true leaves the editor's title and text alone.
    void search(const QString& group, const QString& mask, bool bin, bool keepEditor = false)
    {
        store.state().groupFilter = group;
        store.state().recycleBinView = bin;
        host.window.filter = mask;
        store.searchNotes(keepEditor);
    }

    // Ids in the order of the result table's rows, which is the order the window lists them in.
    std::vector<qint64> listedIds() const
    {
        std::vector<qint64> ids;
        for (const NoteRow& row : store.state().resultTable.rows)
            ids.push_back(row.id);
        return ids;
    }

    // Unlike the map's operator[], at throws for an id missing from kNotes, so it never adds an
    // empty title.
    QStringList titlesOf(const std::vector<qint64>& ids) const
    {
        QStringList out;
        for (qint64 id : ids)
            out.append(titles.at(id));
        return out;
    }

    std::map<qint64, QString> titles;
};

// One row of the table-driven test: a trace label, the three filters, the ids expected in list
// order and the group list expected with them.
struct ListCase
{
    const char* what;
    const char16_t* group;
    const char16_t* mask;
    bool bin;
    std::vector<qint64> ids;
    QStringList groups;
};

TEST_F(Search, ListsTheNotesOfTheFiltersInGroupTitleIdOrder)
{
    const QStringList binGroups{u"Дом"_s, u"Хобби"_s};
    // Worked cases: "план" lists 2 through "…План…" in its text and 1 through "ПЛАН" in its title,
    // so the mask is matched anywhere in the title or the text with case folded. In the bin, 13's
    // title "(RECYCLER)x" comes before 5's "(RECYCLER)Старый план" because Latin sorts before
    // Cyrillic, and "(recycler)тоже" shows that the bin mark is matched in any case. "%", "[" and
    // "#" are literal, quotes make "*" and "?" literal, and a lone "!" filters nothing.
    const ListCase cases[] = {
        {"no filters", u"", u"", false, kAllNormal, kNormalGroups},
        {"group and mask (Cyrillic case folded)", u"Работа", u"план", false, {2, 1}, kNormalGroups},
        {"negated mask in the bin", u"", u"!план", true, {13, 11}, binGroups},
        {"group and mask in the bin", u"хобби", u"КОРЗИН", true, {11}, binGroups},
        {"the bin", u"", u"", true, {13, 5, 11}, binGroups},
        {"negated group, any case", u"!Работа", u"", false, {4, 7, 8, 6, 14, 10, 9}, kNormalGroups},
        {"group in other case", u"работа", u"", false, {3, 2, 12, 1}, kNormalGroups},
        {"group with a wildcard", u"Уч*", u"", false, {7, 8, 6}, kNormalGroups},
        {"mask in capitals", u"", u"ПЛАН", false, {2, 1}, kNormalGroups},
        {"negated mask", u"", u"!план", false, {4, 3, 12, 7, 8, 6, 14, 10, 9}, kNormalGroups},
        {"\"%\" is no wildcard", u"", u"50%", false, {6}, kNormalGroups},
        {"literal \"[\"", u"", u"a[b", false, {7}, kNormalGroups},
        {"literal \"#\"", u"", u"#1", false, {10}, kNormalGroups},
        {"quoted star", u"", u"\"*\"", false, {8}, kNormalGroups},
        {"quoted question mark", u"", u"\"?\"", false, {14}, kNormalGroups},
        {"unbalanced quote", u"", u"\"привет", false, {9}, kNormalGroups},
        {"a star matches all", u"", u"*", false, kAllNormal, kNormalGroups},
        {"\"!\" alone is no filter", u"!", u"!", false, kAllNormal, kNormalGroups},
        {"\"[\" is always literal: no sets", u"", u"[0-9]", false, {}, kNormalGroups},
        {"no match", u"Работа", u"молоко", false, {}, kNormalGroups},
    };
    // Messages are cleared before each case, so every case proves on its own that its search
    // raised no error.
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.messages.clear();
        search(QString::fromUtf16(c.group), QString::fromUtf16(c.mask), c.bin);
        EXPECT_TRUE(host.messages.messages.empty());
        // The result table, the window list, the window's group items and the group table must all
        // agree after each search.
        EXPECT_EQ(listedIds(), c.ids);
        EXPECT_EQ(host.window.listItems, titlesOf(c.ids));
        EXPECT_EQ(host.window.groupItems, c.groups);
        EXPECT_EQ(store.state().groupTable.groups, c.groups);
    }
}

// The window's fields are set up first to show what a search keeps (the group text and its
// selection) and what it clears (the changed and loaded flags, the title and the note).
TEST_F(Search, FillsTheResultTableAndResetsTheWindowState)
{
    host.window.group = u"Раб"_s;
    host.window.groupSelStart = 1;
    host.window.groupSelLength = 2;
    host.window.groupChanged = true;
    host.window.noteLoaded = true;
    host.window.title = u"старый"_s;
    host.window.note = u"текст"_s;

    search(u"Работа"_s, u"план"_s, false);

    const ResultTable& table = store.state().resultTable;
    // Row 1 holds id 1 because "Отчёт" (id 2) sorts before "ПЛАН".
    ASSERT_EQ(table.rowCount(), 2);
    const NoteRow& row = table.rows[1];
    EXPECT_EQ(row.id, 1);
    EXPECT_EQ(row.group, u"Работа"_s);
    EXPECT_EQ(row.title, u"ПЛАН на год"_s);
    // The table holds no text; the loader reads it by id, CR LF as stored.
    const std::optional<StoredNote> stored = store.loadNote(row).note;
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text, u"цели\r\nи сроки"_s);
    EXPECT_EQ(stored->title, row.title);
    EXPECT_EQ(stored->group, row.group);
    EXPECT_TRUE(store.state().groupTable.open);

    EXPECT_EQ(host.window.group, u"Раб"_s);
    EXPECT_EQ(host.window.groupSelStart, 1);
    EXPECT_EQ(host.window.groupSelLength, 2);
    EXPECT_FALSE(host.window.groupChanged);
    EXPECT_FALSE(host.window.noteLoaded);
    EXPECT_TRUE(host.window.title.isEmpty());
    EXPECT_TRUE(host.window.note.isEmpty());
    // Each search updates the status line and resets the random pick once; repaints are only
    // checked to be at least one.
    EXPECT_EQ(host.window.statusLineUpdates, 1);
    EXPECT_EQ(host.window.randomPickResets, 1);
    EXPECT_GE(host.window.repaints, 1);

    // findListRowById gives the row index of a listed id and -1 for an id the filters left out.
    EXPECT_EQ(store.findListRowById(1), 1);
    EXPECT_EQ(store.findListRowById(2), 0);
    EXPECT_EQ(store.findListRowById(3), -1); // not listed

    host.window.title = u"мой"_s;
    host.window.note = u"текст"_s;
    // Empty filters with keepEditor set: the note that is being edited survives the new search.
    search(QString(), QString(), false, true);
    EXPECT_EQ(host.window.title, u"мой"_s);
    EXPECT_EQ(host.window.note, u"текст"_s);
}

TEST_F(Search, NullFieldsOfAForeignFileReadAsEmpty)
{
    // Rows written directly, as another program would; NULL columns are allowed by this file's
    // table.
    execSql(store.state().connectedDbPath,
            u"INSERT INTO Data1(id, ProgramLanguage, TitleFunction, TextFunction) VALUES(20, NULL, NULL, NULL);"
            "INSERT INTO Data1(id, ProgramLanguage, TitleFunction, TextFunction) VALUES(21, '', 'пусто', NULL)"_s);
    search(QString(), QString(), false);
    // The NULL group and the empty group give a single empty entry, which sorts ahead of the named
    // groups.
    EXPECT_EQ(host.window.groupItems, QStringList{u""_s} + kNormalGroups); // NULL and "" are one group
    ASSERT_GE(store.state().resultTable.rowCount(), 2);
    // Row 20 comes first: its NULL title reads as empty and so sorts before 21's "пусто".
    EXPECT_EQ(store.state().resultTable.rows[0].id, 20);
    EXPECT_EQ(store.state().resultTable.rows[0].title, u""_s);
    EXPECT_EQ(store.state().resultTable.rows[1].id, 21);

    // The negated mask drops 21 by its title but keeps 20, whose NULL title and text read as empty
    // text that cannot contain "пусто".
    search(QString(), u"!пусто"_s, false);
    EXPECT_EQ(store.findListRowById(20), 0);
    EXPECT_EQ(store.findListRowById(21), -1);
}

TEST_F(Search, ALeadingByteOrderMarkStaysInTheGroupAndTheTitle)
{
    execSql(store.state().connectedDbPath,
            u"INSERT INTO Data1(id, ProgramLanguage, TitleFunction, TextFunction) "
            "VALUES(30, '\uFEFFДача', '\uFEFFСписок', 'текст')"_s);
    // The byte order mark is not stripped, so the group and the title are listed with it at their
    // front.
    search(QString(), u"*Список"_s, false);
    ASSERT_EQ(listedIds(), std::vector<qint64>{30});
    EXPECT_EQ(store.state().resultTable.rows[0].group, u"\uFEFFДача"_s);
    EXPECT_EQ(store.state().resultTable.rows[0].title, u"\uFEFFСписок"_s);
    EXPECT_TRUE(host.window.groupItems.contains(u"\uFEFFДача"_s));
}

TEST_F(Search, AMissingNoteTextColumnRefillsTheGroupsAndKeepsTheStaleList)
{
    const QString file = path(u"без текста.qvl"_s);
    // The file is built without its text column, so the search query cannot run against it.
    createNoteDb(file, {{u"Работа"_s, u"План"_s, {}}, {u"Дом"_s, u"Покупки"_s, {}}},
                 NoteDbOptions::without(u"TextFunction"_s));
    store.connectDatabaseAt(file, true);
    host.window.listItems = {u"прежняя"_s};
    // A stale row is put into the result table so the test can show that the failure empties it.
    ResetResultTable(store.state().resultTable, store.state().schema);
    store.state().resultTable.rows.push_back({1, u"Работа"_s, u"прежняя"_s});

    store.searchNotes(false);

    // A broken structure is reported with a critical icon, unlike the engine errors below, and the
    // group list is still filled from the columns that exist.
    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, u"Структура таблицы нарушена"_s);
    EXPECT_EQ(m.title, u"Ошибка поиска.."_s);
    EXPECT_EQ(m.icon, MsgIcon::Critical);
    EXPECT_EQ(host.window.groupItems, (QStringList{u"Дом"_s, u"Работа"_s}));
    EXPECT_EQ(store.state().resultTable.rowCount(), 0);
    EXPECT_EQ(store.state().groupTable.rowCount(), 0);
    // The window list is not touched and no random pick reset happens, but with the result table
    // empty a click on the stale entry finds no row.
    EXPECT_EQ(host.window.listItems, QStringList{u"прежняя"_s});
    EXPECT_EQ(host.window.randomPickResets, 0);
    EXPECT_EQ(store.findListRowById(1), -1); // a click on the stale row finds nothing
}

TEST_F(Search, EngineFailuresAreReportedWithTheirNumber)
{
    host.window.listItems = {u"прежняя"_s};
    {
        // The lock is held only for this search; the scope releases it before the checks and the
        // next search.
        ExclusiveLock lock(store.state().connectedDbPath);
        store.searchNotes(false);
    }
    // Engine errors read "#number: engine text" and take the exclamation icon; the old list stays
    // on screen.
    EXPECT_EQ(onlyMessage().text, u"#3734: database is locked"_s);
    EXPECT_EQ(onlyMessage().title, u"Ошибка поиска.."_s);
    EXPECT_EQ(onlyMessage().icon, MsgIcon::Exclamation);
    EXPECT_EQ(host.window.listItems, QStringList{u"прежняя"_s});

    host.messages.messages.clear();
    // Dropping the table brings a second failure of another kind, reported in the same form.
    execSql(store.state().connectedDbPath, u"DROP TABLE Data1"_s);
    store.searchNotes(false);
    EXPECT_EQ(onlyMessage().text, u"#3078: no such table: Data1"_s);
    EXPECT_EQ(host.window.listItems, QStringList{u"прежняя"_s});
}

// notes is the row count, loaded tells whether the pop-up has a tag, shows and captions are the
// expected counts, and firstAndLast holds the first and the last caption when any are expected.
struct PopupCase
{
    int notes;
    bool loaded;
    int shows;
    QStringList firstAndLast; // captions
    int captions;
};

// Lets gtest print a case by its row count and whether a pop-up is set.
void PrintTo(const PopupCase& c, std::ostream* os)
{
    *os << c.notes << " rows" << (c.loaded ? "" : " without pop-up");
}

class SearchPopup : public StoreFixture, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(SearchPopup, ShowsFromThe500thRowAndCountsThePercentage)
{
    const PopupCase& c = GetParam();
    std::vector<FixtureNote> notes(std::size_t(c.notes), FixtureNote(u"Группа"_s, u"Заметка"_s, u"текст"_s));
    connect(path(u"много.qvl"_s), notes);
    // Without a tag the pop-up never shows, as the 800-row case proves.
    if (c.loaded)
        host.popup.tag = u"Подключение"_s;

    store.searchNotes(false);

    EXPECT_EQ(store.state().resultTable.rowCount(), c.notes);
    EXPECT_EQ(host.popup.shows, c.shows);
    EXPECT_EQ(host.popup.captions.size(), c.captions);
    if (!c.firstAndLast.isEmpty()) {
        EXPECT_EQ(host.popup.captions.front(), c.firstAndLast.front());
        EXPECT_EQ(host.popup.captions.back(), c.firstAndLast.back());
    }
}

// With 499 rows nothing shows; with 500 the pop-up shows at the last row, so no caption follows.
// With 10000 rows a caption is written each time progress has gained 4 points or more since the
// last one shown: 5, 9, …, 97, which is (97 - 5) / 4 + 1 = 24 captions, each as a three-digit
// percentage after the tag.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchPopup,
    ::testing::Values(PopupCase{499, true, 0, {}, 0}, PopupCase{500, true, 1, {}, 0}, PopupCase{800, false, 0, {}, 0},
                      // 4 points and more over the last one shown: 5, 9, ..., 97
                      PopupCase{10000, true, 1, {u"Подключение [поиск: 005%]"_s, u"Подключение [поиск: 097%]"_s}, 24}),
    [](const ::testing::TestParamInfo<PopupCase>& info) {
        // Gives test names such as "800_withoutPopup".
        return std::to_string(info.param.notes) + (info.param.loaded ? "" : "_withoutPopup");
    });

TEST_F(StoreFixture, PopupIsShownWhileTheRowsAreRead)
{
    std::vector<FixtureNote> notes(3000, FixtureNote(u"Группа"_s, u"Заметка"_s, u"текст"_s));
    connect(path(u"много.qvl"_s), notes);
    host.popup.tag = u"Подключение"_s;
    host.window.listItems = {u"прежняя"_s};
    int clearsAtShow = -1;
    qsizetype captionsAtShow = -1;
    // Takes a snapshot at the moment of the show, to tell what the search had already done to the
    // window by then.
    host.popup.onShow = [&] {
        clearsAtShow = host.window.listClears;
        captionsAtShow = host.popup.captions.size();
    };

    store.searchNotes(false);

    // Shown at the 500th row, before the list was touched; the captions follow as the scan goes on.
    EXPECT_EQ(host.popup.shows, 1);
    EXPECT_EQ(clearsAtShow, 0);
    EXPECT_EQ(captionsAtShow, 0);
    // The first caption comes after the show: 500 of 3000 rows is about 16.7 %, shown as 017.
    EXPECT_EQ(host.popup.captions.front(), u"Подключение [поиск: 017%]"_s);
    EXPECT_EQ(host.window.listItems.size(), 3000);
}

// A foreign file's ids may lie anywhere in the 64-bit range: with ids at both of its ends the
// list holds every note and the fill's progress still runs from the lowest id to the highest.
TEST_F(StoreFixture, IdsAtBothEndsOfTheRangeAreListedAndCounted)
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    std::vector<FixtureNote> notes;
    std::vector<qint64> ids;
    // 300 ids climbing from the lowest value and 300 falling from the highest, 600 notes with
    // equal group and title.
    for (qint64 i = 0; i < 300; ++i) {
        for (const qint64 id : {lowest + i, highest - i}) {
            notes.emplace_back(u"Группа"_s, u"Заметка"_s, u"текст"_s, id);
            ids.push_back(id);
        }
    }
    connect(path(u"чужая.qvl"_s), notes);
    host.popup.tag = u"Подключение"_s;

    store.searchNotes(false);

    EXPECT_TRUE(host.messages.messages.empty());
    std::vector<qint64> listed;
    for (const NoteRow& row : store.state().resultTable.rows)
        listed.push_back(row.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(listed, ids); // equal titles keep their id order
    // The 500th row is among the highest ids: the scan is then at the end of the range.
    EXPECT_EQ(host.popup.shows, 1);
    // That single caption says 100 % at once, so the percentage is reckoned over the span of the
    // ids, and an id span near the whole 64-bit range gives no bogus result.
    EXPECT_EQ(host.popup.captions, QStringList{u"Подключение [поиск: 100%]"_s});
}

// What may come between a fill and the question whether it still stands; before runs ahead of the fill.
struct AfterFill
{
    const char* name;
    // between runs after the fill; current is what listFillIsCurrent must then return.
    std::function<void(NoteStore&, FakeHost&)> between;
    bool current;
};

void PrintTo(const AfterFill& c, std::ostream* os)
{
    *os << c.name;
}

class SearchFillStands : public Search, public ::testing::WithParamInterface<AfterFill>
{
};

// Every case starts with a clean fill, changes one thing and asks whether the fill still stands.
TEST_P(SearchFillStands, UntilTheFileTheFiltersOrTheConnectionChange)
{
    const AfterFill& c = GetParam();
    store.searchNotes(false);
    ASSERT_TRUE(host.messages.messages.empty()) << host.messages.messages.front().text.toStdString();
    c.between(store, host);
    EXPECT_EQ(store.listFillIsCurrent(), c.current);
}

// Changes only the title of note 4, keeping the file's size, so the check has to detect more than
// a size change.
const QString kRetitle = u"UPDATE Data1 SET TitleFunction='Другой' WHERE id=4"_s;

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFillStands,
    ::testing::Values(
        AfterFill{"Nothing", [](NoteStore&, FakeHost&) {}, true},
        AfterFill{"ReadByAnotherProgram", [](NoteStore& s, FakeHost&) { readNotes(s.state().connectedDbPath); }, true},
        // The file keeps its size.
        AfterFill{"RetitledByAnotherProgram",
                  [](NoteStore& s, FakeHost&) { execSql(s.state().connectedDbPath, kRetitle); }, false},
        AfterFill{"GroupFilterSet", [](NoteStore& s, FakeHost&) { s.state().groupFilter = u"Дом"_s; }, false},
        AfterFill{"MaskTyped", [](NoteStore&, FakeHost& h) { h.window.filter = u"план"_s; }, false},
        AfterFill{"BinViewSwitched", [](NoteStore& s, FakeHost&) { s.state().recycleBinView = true; }, false},
        AfterFill{"NextFillFailed",
                  [](NoteStore& s, FakeHost& h) {
                      {
                          // The failed search under the lock counts as a newer fill, so the
                          // earlier one no longer stands.
                          ExclusiveLock lock(s.state().connectedDbPath);
                          s.searchNotes(false);
                      }
                      ASSERT_EQ(h.messages.messages.size(), 1u);
                  },
                  false},
        AfterFill{"Reconnected",
                  [](NoteStore& s, FakeHost&) {
                      // Reconnecting the same path is enough to end the fill.
                      const QString file = s.state().connectedDbPath;
                      s.disconnectDatabase(true);
                      s.connectDatabaseAt(file, true);
                  },
                  false},
        AfterFill{"AnotherFileConnected",
                  [](NoteStore& s, FakeHost&) {
                      // A byte-for-byte copy under another name still counts as another file.
                      const QString other = s.state().connectedDbPath + u".другой"_s;
                      QFile::copy(s.state().connectedDbPath, other);
                      s.connectDatabaseAt(other, true);
                  },
                  false}),
    [](const ::testing::TestParamInfo<AfterFill>& info) { return std::string(info.param.name); });

// A commit in WAL mode leaves the file's header, size and time alone while the writer keeps the
// commit in its -wal file: such a file never counts as unchanged.
TEST_F(Search, AFillOfAFileInWalModeNeverStands)
{
    // WAL mode is turned on only after the fixture has connected, and the search then reads the
    // file in that mode.
    const QString file = store.state().connectedDbPath;
    execSql(file, u"PRAGMA journal_mode=WAL"_s);
    store.searchNotes(false);
    // A second connection writes while it stays open; the check runs before it is closed, because
    // closing the last connection can checkpoint the commit into the main file.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, kRetitle.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store.listFillIsCurrent());
    sqlite3_close(writer);
}

// With no search run yet, the result table is empty and every id gives -1.
TEST_F(StoreFixture, FindListRowByIdBeforeAnySearchGivesMinusOne)
{
    EXPECT_EQ(store.findListRowById(1), -1);
}

} // namespace
