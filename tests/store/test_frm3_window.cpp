/*
 * Tests the group window Frm3, which renames or deletes a note group in the connected database.
 * SetUp connects five notes where one group appears in two letter cases, stamps the user and fills
 * the list. open() passes a settings port backed by the settings map, so a test decides stored
 * values by row number. ShowGroupWindow reuses a window that is still open. The mode enables K2
 * and P2 for Rename or K1 for Delete, and asking for the other mode while the window is open
 * disables both until it closes. The tests check layout and group lists, a rename's count and
 * refresh, a failed rename, and a delete with its confirmation and filter handling.
 */
#include "store/windows/Frm3.h"

#include "store_fixture.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <map>

using namespace qvl;
using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// "Работа" and "работа" end up as one entry in the group table, yet a rename of either spelling
// changes both records; "Дом" holds two notes, and one of them has a "(RECYCLER)" title.
const std::vector<FixtureNote> kNotes = {
    {u"Работа"_s, u"План"_s, u"цели"_s},   {u"работа"_s, u"Отчёт"_s, u"сдать"_s},
    {u"Дом"_s, u"Покупки"_s, u"молоко"_s}, {u"Дом"_s, u"(RECYCLER)Ремонт"_s, u"краска"_s},
    {u"Учёба"_s, u"Курс"_s, u"лекции"_s},
};

class GroupWindow : public StoreFixture
{
protected:
    void SetUp() override
    {
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        file = path(u"группы.qvl"_s);
        connect(file, kNotes, NoteDbOptions::withDescription(u"0Ї0Ї0ЇГруппы"_s));
        store.buildPcUserStamp();
        store.searchNotes(false);
    }
    void TearDown() override
    {
        close();
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
    }

    void open(GroupWindowMode mode)
    {
        GroupWindowPorts ports;
        // Rows missing from the map read as an empty string.
        ports.settingValue = [this](int row) { return settings.count(row) ? settings.at(row) : QString(); };
        window = ShowGroupWindow(store, std::move(ports), mode);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Also called in the middle of tests, so the next open() builds a fresh window instead of
    // reusing this one.
    void close()
    {
        if (window)
            ui::UnloadForm(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class T> T* child(const char* name) const
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    QComboBox* p1() const { return child<QComboBox>("P1"); }
    QComboBox* p2() const { return child<QComboBox>("P2"); }

    std::map<int, QString> settings;
    QPointer<Frm3> window;
    QString file;
};

TEST_F(GroupWindow, ShowsItsControlsWithTheGroupsAndTheMainWindowsGroup)
{
    // The main window's current group, which P1 shows when it opens.
    host.window.group = u"Дом"_s;
    open(GroupWindowMode::Rename);
    EXPECT_EQ(window->objectName(), u"Frm3"_s);
    EXPECT_TRUE(ui::IsFormLoaded(u"Frm3"_s));
    EXPECT_EQ(window->windowTitle(), u"Переименовать/ удалить группу"_s);
    // Wider than its controls where the title bar needs it for the whole caption.
    EXPECT_EQ(window->size(), QSize(std::max(276, ui::CaptionWidth(window->windowTitle(), window, 1)), 93));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // A tool window with neither minimize nor maximize buttons.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    const std::tuple<const char*, QString, QRect> labels[] = {
        {"P1c", u"Группа:"_s, QRect(2, 10, 101, 15)},
        {"P2c", u"Переименовать в:"_s, QRect(2, 34, 101, 15)},
    };
    for (const auto& [name, text, geometry] : labels) {
        auto* label = child<QLabel>(name);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->geometry(), geometry);
        EXPECT_TRUE(label->alignment().testFlag(Qt::AlignRight));
    }
    EXPECT_EQ(child<QLabel>("P1c")->buddy(), p1());
    EXPECT_EQ(child<QLabel>("P2c")->buddy(), p2());
    EXPECT_EQ(p1()->geometry(), QRect(106, 6, 155, 21));
    EXPECT_EQ(child<QPushButton>("K2")->text(), u"Переименовать группу"_s);
    EXPECT_EQ(child<QPushButton>("K1")->text(), u"Удалить группу"_s);
    EXPECT_EQ(child<QPushButton>("K1")->geometry(), QRect(160, 64, 101, 21));

    // The groups of the list, in the group table's order, in both boxes; P1 shows the main window's.
    const QStringList groups = store.state().groupTable.groups;
    // Three groups from five notes: the two spellings of "Работа" share one entry.
    ASSERT_EQ(groups, (QStringList{u"Дом"_s, u"Работа"_s, u"Учёба"_s}));
    EXPECT_EQ(items(p1()), groups);
    EXPECT_EQ(items(p2()), groups);
    EXPECT_EQ(p1()->currentText(), u"Дом"_s);
    // P2 starts blank, so a rename needs a new name typed in.
    EXPECT_EQ(p2()->currentText(), QString());

    // Rename mode.
    EXPECT_FALSE(child<QPushButton>("K1")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("K2")->isEnabled());
    EXPECT_TRUE(p2()->isEnabled());
}

TEST_F(GroupWindow, TheUsersGroupLabelReplacesTheCaptionWhenRestored)
{
    // Row 3 set to "True" switches the caption to row 13's label plus a colon, and "False" keeps
    // the default.
    settings = {{3, u"True"_s}, {13, u"Рубрика"_s}};
    open(GroupWindowMode::Delete);
    EXPECT_EQ(child<QLabel>("P1c")->text(), u"Рубрика:"_s);
    close();
    settings = {{3, u"False"_s}, {13, u"Рубрика"_s}};
    open(GroupWindowMode::Delete);
    EXPECT_EQ(child<QLabel>("P1c")->text(), u"Группа:"_s);
}

TEST_F(GroupWindow, ModesOnlyDisableUntilTheWindowCloses)
{
    open(GroupWindowMode::Rename);
    const QPointer<Frm3> first = window;
    open(GroupWindowMode::Delete); // the same window, still open
    EXPECT_EQ(window, first);
    EXPECT_EQ(ui::LoadedFormCount(), 1);
    // Asking for a second mode while the window is open leaves both buttons disabled, and P2 and
    // its label with them.
    for (const char* name : {"K1", "K2"})
        EXPECT_FALSE(child<QPushButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(p2()->isEnabled());
    EXPECT_FALSE(child<QLabel>("P2c")->isEnabled());

    close();
    // Once the window has closed, Delete mode works again, with only K1 enabled.
    open(GroupWindowMode::Delete);
    EXPECT_NE(window, first);
    EXPECT_TRUE(child<QPushButton>("K1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("K2")->isEnabled());
    EXPECT_FALSE(p2()->isEnabled());
}

TEST_F(GroupWindow, WithoutAGroupTableBothListsStayEmpty)
{
    // An empty table leaves both boxes without items, but P1 is editable and still shows the main
    // window's group as text.
    store.state().groupTable = GroupTable{};
    host.window.group = u"Дом"_s;
    open(GroupWindowMode::Rename);
    EXPECT_EQ(p1()->count(), 0);
    EXPECT_EQ(p2()->count(), 0);
    EXPECT_EQ(p1()->currentText(), u"Дом"_s);
}

TEST_F(GroupWindow, RenameReportsTheCountRefreshesTheListAndStaysOpen)
{
    // Filled editors let the test show that a successful rename clears them.
    host.window.title = u"План"_s;
    host.window.note = u"цели"_s;
    host.window.editorsChanged = true;
    open(GroupWindowMode::Rename);
    // The lower-case name picks up both spellings, hence 2 records.
    p1()->setCurrentText(u"работа"_s);
    p2()->setCurrentText(u"Проекты"_s);
    click("K2");

    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, u"Изменениям подверглись: 2 записи(ей)."_s);
    EXPECT_EQ(m.title, u"Успешно"_s);
    EXPECT_EQ(m.icon, MsgIcon::None);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_TRUE(host.window.title.isEmpty());
    EXPECT_TRUE(host.window.note.isEmpty());
    EXPECT_FALSE(host.window.editorsChanged);

    // The list and both boxes show the renamed group; what the boxes show stays.
    const QStringList groups{u"Дом"_s, u"Проекты"_s, u"Учёба"_s};
    EXPECT_EQ(store.state().groupTable.groups, groups);
    EXPECT_EQ(items(p1()), groups);
    EXPECT_EQ(items(p2()), groups);
    // The boxes keep the typed text even though the refreshed list no longer holds "работа".
    EXPECT_EQ(p1()->currentText(), u"работа"_s);
    EXPECT_EQ(p2()->currentText(), u"Проекты"_s);
    EXPECT_TRUE(ui::IsFormLoaded(u"Frm3"_s));
}

TEST_F(GroupWindow, AFailedRenameLeavesTheEditorsAndTheList)
{
    host.window.title = u"План"_s;
    host.window.editorsChanged = true;
    open(GroupWindowMode::Rename);
    // An unknown group is reported, and the editors and changed flag stay as they were.
    p1()->setCurrentText(u"Нет такой"_s);
    p2()->setCurrentText(u"Дом"_s);
    click("K2");
    EXPECT_EQ(onlyMessage().text, u"Указанная группа не обнаружена."_s);
    EXPECT_EQ(host.window.title, u"План"_s);
    EXPECT_TRUE(host.window.editorsChanged);
    EXPECT_TRUE(ui::IsFormLoaded(u"Frm3"_s));
}

TEST_F(GroupWindow, DeleteClearsAnExactlyEqualFilterRefillsTheListAndCloses)
{
    struct Case
    {
        QString filter;
        QString filterAfter;
        QStringList listed;
    };
    const Case cases[] = {
        // The deleted group was the filter: the list then shows every note outside the bin.
        {u"Дом"_s, QString(), {u"Отчёт"_s, u"План"_s, u"Курс"_s}},
        // Equal only without regard to case: kept, and the list comes back empty.
        {u"дом"_s, u"дом"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        // Rebuilds the database each pass, since the first case deletes notes.
        createNoteDb(file, kNotes, NoteDbOptions::withDescription(u"0Ї0Ї0ЇГруппы"_s));
        store.state().groupFilter = c.filter;
        store.searchNotes(false);
        host.window.group = u"Дом"_s;
        // Clears earlier messages so onlyMessage sees this pass's confirmation alone.
        host.messages.messages.clear();
        host.messages.answers = {MsgResult::Yes};
        open(GroupWindowMode::Delete);
        click("K1");

        // 2 counts "Покупки" and the "(RECYCLER)" note, both in "Дом".
        EXPECT_EQ(onlyMessage().text, u"Вы действительно хотите\r\nудалить 2 записи(ей)?"_s);
        EXPECT_EQ(store.state().groupFilter, c.filterAfter);
        EXPECT_TRUE(host.window.group.isEmpty());
        EXPECT_FALSE(ui::IsFormLoaded(u"Frm3"_s));
        // Five notes less the two deleted leave 3.
        EXPECT_EQ(readNotes(file).size(), 3u);
        EXPECT_FALSE(store.state().groupTable.groups.contains(u"Дом"_s));
        EXPECT_EQ(host.window.listItems, c.listed);
        // Closing lets the next pass build a fresh window in Delete mode.
        close();
    }
}

TEST_F(GroupWindow, DecliningTheDeleteKeepsEverything)
{
    host.window.group = u"Дом"_s;
    // Answering No keeps all five notes, the main window's group and the window itself.
    host.messages.answers = {MsgResult::No};
    open(GroupWindowMode::Delete);
    click("K1");
    EXPECT_EQ(readNotes(file).size(), 5u);
    EXPECT_EQ(host.window.group, u"Дом"_s);
    EXPECT_TRUE(ui::IsFormLoaded(u"Frm3"_s));
}

} // namespace
