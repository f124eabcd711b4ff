/*
 * Tests the add-note window that the main window's mnu2da_Click opens. The fixture creates the
 * default database in SetUp, which holds four notes as the counts below show, then finds the form
 * and fills its group box P1, title P3 and text P4 before pressing K1. add() clears the message
 * recorder first, so calls() holds only what that press caused; notes() reads the database back
 * and isOpen() asks whether the form is still loaded. window is a QPointer and becomes null once
 * the form is deleted. The tests cover the empty-field message, layout, values taken from the main
 * window, adding with and without closing, a failed add, double Esc timing, date insertion and
 * always-on-top.
 */
#include "test_menu_fixture.h"

#include "ui/textbox.h"

#include "shell/windows/Frm1a.h"
#include "ui/windowops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvl;

namespace {

// The fixed ending that follows the list of empty field names in the error text.
const QString kEmptyFieldsTail = QStringLiteral(".\r\n\r\nЗаполните указанные поля и повторите команду.");

class AddNoteWindow : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Runs after AppTest::SetUp so every test starts from the same default database.
        createDefaultDb();
    }

    shell::Frm1a* open()
    {
        frm1()->mnu2da_Click();
        // The cast gives null when no Frm1a is loaded, which the tests check with ASSERT; window
        // keeps the pointer for field().
        window = qobject_cast<shell::Frm1a*>(ui::FindForm(QStringLiteral("Frm1a")));
        return window;
    }
    // Looks a child up by object name under window, which open() must have set first; it returns
    // null when no such child exists.
    template <class T = QWidget> T* field(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    QComboBox* group() const { return field<QComboBox>("P1"); }
    QLineEdit* title() const { return field<QLineEdit>("P3"); }
    QPlainTextEdit* text() const { return field<QPlainTextEdit>("P4"); }
    void type(const QString& g, const QString& t, const QString& x)
    {
        // setEditText lets a group that is not in the list be typed.
        group()->setEditText(g);
        title()->setText(t);
        text()->setPlainText(x);
    }
    void add()
    {
        // Clearing first makes calls() hold only the messages that this press caused.
        clearCalls();
        field<QPushButton>("K1")->click();
    }
    bool isOpen() const { return ui::IsFormLoaded(QStringLiteral("Frm1a")); }
    std::vector<test::FixtureNote> notes() const { return test::readNotes(dbPath()); }

    QPointer<shell::Frm1a> window;
};

// Empty fields are named in the order group, title, text, joined by ", "; a single empty field
// gives that name alone. No case adds a note, so the count stays at four and the window stays
// open.
TEST_F(AddNoteWindow, NamesTheEmptyFields)
{
    start();
    ASSERT_TRUE(open());
    struct Case
    {
        QString group, title, text;
        QString names;
    };
    const Case cases[] = {
        {{}, {}, {}, QStringLiteral("Группа, Заголовок, Текст заметки")},
        {QStringLiteral("Дом"), QStringLiteral("Список"), {}, QStringLiteral("Текст заметки")},
        {{}, QStringLiteral("Список"), QStringLiteral("Чай"), QStringLiteral("Группа")},
        {QStringLiteral("Дом"), {}, QStringLiteral("Чай"), QStringLiteral("Заголовок")},
    };
    for (const Case& c : cases) {
        type(c.group, c.title, c.text);
        add();
        ASSERT_EQ(calls().size(), 1) << c.names.toStdString();
        EXPECT_EQ(calls()[0].text, QStringLiteral("У вас не заполнены поля: ") + c.names + kEmptyFieldsTail);
        EXPECT_EQ(calls()[0].title, QStringLiteral("Ошибка"));
        EXPECT_EQ(calls()[0].icon, ui::msg::Exclamation);
    }
    EXPECT_EQ(notes().size(), 4u);
    EXPECT_TRUE(isOpen());
}

TEST_F(AddNoteWindow, TheCloseBoxNeverCoversTheAddButton)
{
    start();
    ASSERT_NE(open(), nullptr);
    auto* k1 = field<QPushButton>("K1");
    auto* f1 = field<QCheckBox>("F1");
    // However wide the caption's font makes the box, and at every window size.
    for (double points : {8.25, 12.0, 16.0}) {
        QFont font = f1->font();
        font.setPointSizeF(points);
        f1->setFont(font);
        // Changing the width by one pixel forces a new layout for the new font before the geometry
        // is checked.
        window->resize(window->width() + 1, window->height());
        SCOPED_TRACE(points);
        EXPECT_FALSE(f1->geometry().intersects(k1->geometry()));
        EXPECT_GE(f1->width(), f1->sizeHint().width());
    }
}

TEST_F(AddNoteWindow, UserGroupLabelNamesTheMissingGroup)
{
    start();
    // With the group-name switch on, both the label and the empty-field message use the stored
    // name instead of the default one.
    setSetting(shell::row::GroupName, shell::kTrue);
    setSetting(shell::row::GroupNameValue, QStringLiteral("Раздел"));
    ASSERT_TRUE(open());
    EXPECT_EQ(field<QLabel>("P1c")->text(), QStringLiteral("Раздел:"));
    type({}, QStringLiteral("Заголовок"), QStringLiteral("Текст"));
    add();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("У вас не заполнены поля: Раздел") + kEmptyFieldsTail);
}

// Selecting a note in the main window before opening gives the new window that note's group and
// title, with the title fully selected and the text empty.
TEST_F(AddNoteWindow, OpensWithTheMainWindowsGroupAndTitle)
{
    start();
    clickRow(rowOfTitle(QStringLiteral("Отчёт")));
    ASSERT_TRUE(open());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(group()->currentText(), QStringLiteral("Работа"));
    EXPECT_EQ(title()->text(), QStringLiteral("Отчёт"));
    EXPECT_EQ(title()->selectedText(), QStringLiteral("Отчёт"));
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    EXPECT_TRUE(field<QCheckBox>("F1")->isChecked());
    QStringList items;
    for (int i = 0; i < group()->count(); ++i)
        items.append(group()->itemText(i));
    EXPECT_EQ(items, QStringList({QStringLiteral("Дом"), QStringLiteral("Работа")}));
    // The new window opens at the main window's position.
    EXPECT_EQ(window->pos(), frm1()->pos());
}

TEST_F(AddNoteWindow, InTheBinViewOffersTheBinsGroups)
{
    // The row goes straight into Data1 before start(), with a title carrying the "(RECYCLER)"
    // prefix, so its group appears only in the bin view opened by mnu2fb_Click.
    test::execSql(dbPath(), QStringLiteral("INSERT INTO Data1(ProgramLanguage,TitleFunction,TextFunction) "
                                           "VALUES('Архив','(RECYCLER)Письмо','x')"));
    start();
    frm1()->mnu2fb_Click();
    ASSERT_TRUE(open());
    QStringList items;
    for (int i = 0; i < group()->count(); ++i)
        items.append(group()->itemText(i));
    EXPECT_EQ(items, QStringList({QStringLiteral("Архив"), QStringLiteral("Дом")}));
}

// F1 is ticked by default, so a successful add closes the window, stores the note as the fifth row
// and shows its title in the main list.
TEST_F(AddNoteWindow, AddAndCloseRefreshesTheMainWindow)
{
    start();
    ASSERT_TRUE(open());
    type(QStringLiteral("Дом"), QStringLiteral("Аптека"), QStringLiteral("Йод\r\nБинт"));
    add();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(isOpen());
    const auto all = notes();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[4].group, QStringLiteral("Дом"));
    EXPECT_EQ(all[4].title, QStringLiteral("Аптека"));
    EXPECT_EQ(all[4].text, QStringLiteral("Йод\r\nБинт"));
    EXPECT_EQ(storedCounters()[0], QStringLiteral("1"));
    EXPECT_GE(rowOfTitle(QStringLiteral("Аптека")), 0);
}

// The window must be active for the focus check. With F1 unticked, each add keeps the window and
// the group, empties title and text and puts the focus in the text box; two adds bring the count
// to six.
TEST_F(AddNoteWindow, WithoutCloseKeepsTheGroupAndEmptiesTitleAndText)
{
    start();
    ASSERT_TRUE(open());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    field<QCheckBox>("F1")->setChecked(false);
    for (const QString& t : {QStringLiteral("Первая"), QStringLiteral("Вторая")}) {
        type(QStringLiteral("Поездка"), t, QStringLiteral("Текст: ") + t);
        add();
        EXPECT_TRUE(calls().isEmpty());
        ASSERT_TRUE(isOpen());
        EXPECT_EQ(group()->currentText(), QStringLiteral("Поездка"));
        EXPECT_TRUE(title()->text().isEmpty());
        EXPECT_TRUE(text()->toPlainText().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), text());
    }
    EXPECT_EQ(notes().size(), 6u);
}

TEST_F(AddNoteWindow, FailedAddKeepsTheTypedNoteOpen)
{
    start();
    ASSERT_TRUE(open());
    ASSERT_TRUE(field<QCheckBox>("F1")->isChecked());
    type(QStringLiteral("Дом"), QStringLiteral("Важное"), QStringLiteral("Не потерять"));
    {
        // The lock lasts only for the block around add(), so notes() can read the database
        // afterwards.
        test::ExclusiveLock lock(dbPath());
        add();
    }
    ASSERT_FALSE(calls().isEmpty());
    // A failed add shows the stop message and keeps every typed value, and the note count stays at
    // four.
    EXPECT_EQ(calls()[0].title, QStringLiteral("Добавление остановлено по ошибке:"));
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(group()->currentText(), QStringLiteral("Дом"));
    EXPECT_EQ(title()->text(), QStringLiteral("Важное"));
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Не потерять"));
    EXPECT_EQ(notes().size(), 4u);
}

TEST_F(AddNoteWindow, RefreshAsksAboutTheMainWindowsUnsavedEdit)
{
    start();
    clickRow(rowOfTitle(QStringLiteral("Покупки")));
    // The note text is edited in the main window before the add window opens, so the refresh after
    // adding must ask whether to save; the queued Yes saves it.
    control<QPlainTextEdit>("P4")->setPlainText(QStringLiteral("Хлеб, молоко, чай"));
    ASSERT_TRUE(open());
    type(QStringLiteral("Дом"), QStringLiteral("Аптека"), QStringLiteral("Йод"));
    answer(ui::msg::Yes);
    add();
    ASSERT_FALSE(calls().isEmpty());
    EXPECT_EQ(calls()[0].text, QStringLiteral("Данные были изменены.\r\nСохраняемся?"));
    // The saved edit lands in the third stored note, the one loaded from the main list, and the
    // new note is added as well.
    EXPECT_EQ(notes()[2].text, QStringLiteral("Хлеб, молоко, чай"));
    EXPECT_EQ(notes().size(), 5u);
}

// A second Esc less than 500 ms after the first closes the window; at 500 ms or more, or after
// typing, it does not.
TEST_F(AddNoteWindow, DoubleEscClosesOnlyAnUntouchedBoxWithinHalfASecond)
{
    start();
    struct Case
    {
        const char* what;
        bool typeFirst;
        qint64 gapMs;
        bool closes;
    };
    const Case cases[] = {
        {"0.2 s apart", false, 200, true},  {"0.499 s apart", false, 499, true}, {"0.5 s apart", false, 500, false},
        {"0.6 s apart", false, 600, false}, {"after typing", true, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        text()->setFocus();
        if (c.typeFirst)
            QTest::keyClicks(text(), QStringLiteral("abc"));
        QTest::keyClick(text(), Qt::Key_Escape);
        ASSERT_TRUE(isOpen());
        // The fixture clock is advanced instead of waiting, so the gaps are exact and 499 against
        // 500 ms shows where the limit lies.
        clock.advanceMs(c.gapMs);
        QTest::keyClick(text(), Qt::Key_Escape);
        EXPECT_EQ(!isOpen(), c.closes);
        if (isOpen())
            window->close();
        // Runs any pending deferred deletions, so a form closed in this case is gone before the
        // next open() looks it up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AddNoteWindow, FirstEscAfterOpeningOnlyRecordsTheTime)
{
    // A clock just started: a first Esc at tick 100 must not count as a second.
    clock.setTickMs(100);
    // With the clock at tick 100, a first Esc compared with a starting time of zero would look
    // like a second press within 500 ms; it must only record its time.
    start();
    ASSERT_TRUE(open());
    window->show();
    text()->setFocus();
    window->ObrabotkaEscKey();
    EXPECT_TRUE(isOpen());
    clock.advanceMs(100);
    window->ObrabotkaEscKey();
    EXPECT_FALSE(isOpen());
}

TEST_F(AddNoteWindow, InsertsTheDateTimeAtTheCaret)
{
    start();
    ASSERT_TRUE(open());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    text()->setFocus();
    text()->setPlainText(QStringLiteral("Начало: "));
    text()->moveCursor(QTextCursor::End);
    // mnu1a inserts at the caret in the text box, in day.month.year form followed by an underscore
    // and the time.
    window->findChild<QAction*>(QStringLiteral("mnu1a"))->trigger();
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Начало: 05.03.2024_07:08:09"));
    title()->setFocus();
    title()->setText(QStringLiteral("Заметка "));
    // mnu1b inserts into the title box, in year.month.day form followed by an underscore and the
    // time.
    window->findChild<QAction*>(QStringLiteral("mnu1b"))->trigger();
    EXPECT_EQ(title()->text(), QStringLiteral("Заметка 2024.03.05_07:08:09"));
}

TEST_F(AddNoteWindow, FollowsTheMainWindowsAlwaysOnTop)
{
    start();
    // F4 is ticked in the main window before opening, so the new window starts with F2 ticked and
    // stays topmost until F2 is cleared.
    control<QCheckBox>("F4")->setChecked(true);
    ASSERT_TRUE(open());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(field<QCheckBox>("F2")->isChecked());
    EXPECT_TRUE(ui::IsTopMost(window));
    field<QCheckBox>("F2")->setChecked(false);
    EXPECT_FALSE(ui::IsTopMost(window));
}

TEST_F(AddNoteWindow, LayoutFollowsTheSize)
{
    start();
    ASSERT_TRUE(open());
    window->show();
    const QWidget* k1 = field("K1");
    const QWidget* f1 = field("F1");
    const QWidget* f2 = field("F2");
    window->resize(window->width() + 150, window->height() + 90);
    // Lets the new size reach the layout before the geometry is read.
    QCoreApplication::processEvents();
    const QWidget* client = window->centralWidget();
    // Text box 50 twips in, button and close box at their distances from the right edge.
    EXPECT_NEAR(text()->x(), 3, 1);
    EXPECT_NEAR(client->width() - text()->width(), 7, 1);
    EXPECT_NEAR(client->width() - k1->x(), 213, 1);
    // The close box keeps its right edge 120 twips in, wider than designed where its caption needs
    // it, but never over the button: then it starts beside the button and grows to the right.
    EXPECT_GE(f1->width(), f1->sizeHint().width());
    EXPECT_FALSE(f1->geometry().intersects(k1->geometry()));
    // Two layouts are valid: when the close box fits right of the button plus a 4-pixel gap, its
    // right edge sits 8 pixels (120 twips) in; otherwise it starts exactly 4 pixels after the
    // button.
    if (f1->x() > k1->x() + k1->width() + 4)
        EXPECT_NEAR(client->width() - (f1->x() + f1->width()), 8, 1);
    else
        EXPECT_EQ(f1->x(), k1->x() + k1->width() + 4);
    // The button sits 5 pixels below the text box, the close box shares its bottom edge, and F2
    // shares the close box's top.
    EXPECT_NEAR(k1->y(), text()->y() + text()->height() + 5, 1);
    EXPECT_EQ(f1->y() + f1->height(), k1->y() + k1->height());
    EXPECT_EQ(f2->y(), f1->y());
}

} // namespace
