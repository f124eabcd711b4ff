// The main window's state following the connection and the settings, and its mouse, key and drop
// handlers.
#include "test_frm1_fixture.h"

#include "store/description.h"

#include <QAccessible>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QWindow>

using namespace qvl;
using namespace qvl::test;
using store::MsgResult;

namespace {

// Adds helpers for the state tests to MainWindowTest and keeps no state of its own.
class Frm1State : public MainWindowTest
{
protected:
    // Joins three "0" fields and the title with store::descriptionSeparator(), with the title as
    // the last field; for the title "a" the result is "0", sep, "0", sep, "0", sep, "a".
    static QString description(const QString& title)
    {
        const QString sep = store::descriptionSeparator();
        return QStringLiteral("0") + sep + QStringLiteral("0") + sep + QStringLiteral("0") + sep + title;
    }

    // Replaces the whole ini file in the fixture folder; the QFile closes when it goes out of
    // scope, so the content is on disk when the helper returns.
    void writeIni(const QByteArray& content)
    {
        QFile ini(path(QStringLiteral("quorvel.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(content);
    }

    // A drag that enters the note text and is dropped there.
    void dropOnText(const QMimeData* data)
    {
        // Both events go to the viewport at the same point with a copy action, and the drag enter
        // comes first, in the order a real drag delivers them.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(text()->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(text()->viewport(), &drop);
    }

    // Keeps only actions that are visible and are not separators, in menu order, so the result
    // compares directly with a list of the item texts a user would see.
    QStringList visibleItems(const char* menu) const
    {
        QStringList items;
        for (QAction* a : child<QMenu>(menu)->actions())
            if (a->isVisible() && !a->isSeparator())
                items << a->text();
        return items;
    }
};

// The empty title must fall back to the default caption. The third case puts "[*]" in the caption,
// which Qt normally reads as the window-modified placeholder; the check reads
// windowHandle()->title(), the title after that processing, so it shows whether the brackets
// survive literally.
TEST_F(Frm1State, CaptionFollowsTheDatabaseTitleAndShowsItsBracketsLiterally)
{
    const struct
    {
        QString title;
        QString shown;
    } cases[] = {
        {QString(), QStringLiteral("Quorvel")},
        {QStringLiteral("Мои заметки"), QStringLiteral("Мои заметки")},
        {QStringLiteral("a [*] b"), QStringLiteral("a [*] b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // When an earlier case has left a running program, the fixture is rebuilt so this case
        // starts a new one.
        if (app) {
            TearDown();
            SetUp();
        }
        // Removing the file means no database from an earlier case is left behind when start()
        // runs with this case's description.
        QFile::remove(dbPath());
        start(cyrillicNotes(), NoteDbOptions::withDescription(description(c.title)));
        EXPECT_EQ(frm1()->windowHandle()->title(), c.shown);
        // Once disconnected, the caption is the default whatever the database title was.
        app->store().disconnectDatabase(false);
        EXPECT_EQ(frm1()->windowHandle()->title(), QStringLiteral("Quorvel"));
    }
}

// Leaves one edit in the note text and one in the group box before disconnecting, so the checks
// show that the disconnect clears flags that really were set.
TEST_F(Frm1State, DisconnectClearsEveryFlagDisablesTheBoxesAndClosingAsksNothing)
{
    start();
    clickRow(0);
    typeIntoText(QStringLiteral("!"));
    group()->setFocus();
    typeText(group(), QStringLiteral("x"));
    app->store().disconnectDatabase(true);
    // The object name in the failure output tells which box kept its changed flag.
    for (QWidget* box : std::initializer_list<QWidget*>{group(), filter(), title(), text()})
        EXPECT_FALSE(ui::DataChanged(box)) << box->objectName().toStdString();
    for (const char* name : {"P1", "P2", "P3", "P4", "Ver01", "K1", "K2", "L1", "F2", "F4"})
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    EXPECT_TRUE(text()->isReadOnly());
    EXPECT_TRUE(frm1()->close());
    EXPECT_TRUE(messages->messages.empty());
}

// The focus check follows a disconnect and a reconnect, so it is the connection itself that must
// leave the group box focused. connectedPath starts empty and is passed as a variable.
TEST_F(Frm1State, ConnectedFaceUnlocksTheBoxesAndGivesTheGroupBoxTheFocus)
{
    start();
    for (const char* name : {"P1", "P2", "P3", "P4", "Ver01", "K1", "K2", "L1", "F2", "F4"})
        EXPECT_TRUE(child(name)->isEnabled()) << name;
    for (const char* name : {"P2", "P3", "Ver01"})
        EXPECT_FALSE(child<QLineEdit>(name)->isReadOnly()) << name;
    EXPECT_FALSE(text()->isReadOnly());
    QString connectedPath;
    app->store().disconnectDatabase(false);
    app->store().connectDatabase(connectedPath, false);
    EXPECT_EQ(frm1()->focusWidget(), group());
}

TEST_F(Frm1State, FontMenusNeedTheMasterSwitchAndTheFontSwitch)
{
    // Both ini switches must be True for the two font menu items to be enabled; a single False in
    // either switch disables them.
    const struct
    {
        QByteArray ini;
        bool enabled;
    } cases[] = {
        {"[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreFont=True\r\n", true},
        {"[Settings]\r\nSaveAndRestoreTheSettings=False\r\nSaveAndRestoreFont=True\r\n", false},
        {"[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreFont=False\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        if (app) {
            TearDown();
            SetUp();
        }
        QFile::remove(dbPath());
        // The ini is written after the database file is removed and before start(), so each case's
        // settings are in place when the program opens.
        writeIni(c.ini);
        start();
        for (const char* item : {"mnu3c", "mnu3d"})
            EXPECT_EQ(frm1()->menuItem(QLatin1String(item))->isEnabled(), c.enabled) << item;
    }
}

// With the extended items hidden, mnu6 and mnu1d still show their remaining items, and the parent
// items stay enabled.
TEST_F(Frm1State, ExtendedItemsHiddenLeaveTheOthersEnabled)
{
    start();
    frm1()->SetExtendedMenusVisible(false);
    EXPECT_EQ(visibleItems("mnu6"), QStringList{QStringLiteral("Настройки программы")});
    EXPECT_EQ(visibleItems("mnu1d"),
              (QStringList{QStringLiteral("Вывести информацию о БД"), QStringLiteral("Пользовательское название БД")}));
    EXPECT_TRUE(frm1()->menuItem(QStringLiteral("mnu1d"))->isEnabled());
    EXPECT_TRUE(frm1()->menuItem(QStringLiteral("mnu2c"))->isEnabled());
}

// Covers three places a right click can land: a button takes the focus from the filter box; the
// list takes the focus but keeps its selection, the loaded note and the typed title through a
// press, a drag, a release and a double click; the empty spot of the hidden K3 button leaves no
// widget focused.
TEST_F(Frm1State, RightClicksMoveTheFocusAsTheWindowAlwaysDid)
{
    start();
    auto* k1 = child<QPushButton>("K1");
    filter()->setFocus();
    QTest::mouseClick(k1, Qt::RightButton);
    EXPECT_EQ(QApplication::focusWidget(), k1);
    // On another title, with the loaded note edited: the right button only gives the list the
    // focus; pressing, dragging over a third title and a double click change nothing else.
    clickRow(1);
    title()->setFocus();
    typeText(title(), QStringLiteral("!"));
    // Messages are cleared here so that the later empty check counts only what the right-button
    // gestures caused.
    messages->messages.clear();
    QAbstractItemView* view = list();
    // Rows 3 and 4 both differ from the selected row 1, so any change of selection by the right
    // button would show in listSelectedRow().
    const QPoint other = view->visualRect(view->model()->index(3, 0)).center();
    const QPoint third = view->visualRect(view->model()->index(4, 0)).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, other);
    // The event has no button of its own but RightButton among the held buttons, which is how Qt
    // describes moving with that button down.
    QMouseEvent drag(QEvent::MouseMove, QPointF(third), view->viewport()->mapToGlobal(QPointF(third)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drag);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, third);
    QTest::mouseDClick(view->viewport(), Qt::RightButton, {}, other);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, other);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(frm1()->listSelectedRow(), 1);
    EXPECT_EQ(loadedNote()->title, QStringLiteral("Ремонт"));
    EXPECT_EQ(title()->text(), QStringLiteral("Ремонт!"));
    EXPECT_TRUE(messages->messages.empty());
    setEditorsChanged(false);
    // The hidden "Моя команда" button leaves its place empty: background.
    const QRect k3 = child("K3")->geometry();
    ASSERT_FALSE(child("K3")->isVisible());
    QTest::mouseClick(frm1()->centralWidget(), Qt::RightButton, {}, k3.center());
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(frm1()->focusWidget(), nullptr);
}

TEST_F(Frm1State, TheTitleEditorChangesTheCaptionAtOnceAndOpensAtTheWindowsCorner)
{
    start();
    // The short wait lets the move take effect before positionTwips() is read.
    frm1()->move(120, 90);
    QTest::qWait(20);
    // Each mnu1db_Click takes one queued answer: first a title, then an empty string for the
    // second call.
    messages->inputAnswers.push_back(QStringLiteral("Мои заметки"));
    frm1()->mnu1db_Click();
    ASSERT_EQ(messages->inputs.size(), 1u);
    // The input is asked at the window's own position in twips, and that position must have a
    // value once the window has been moved.
    EXPECT_EQ(messages->inputs[0].position, frm1()->positionTwips());
    ASSERT_TRUE(frm1()->positionTwips().has_value());
    EXPECT_EQ(frm1()->windowTitle(), QStringLiteral("Мои заметки"));
    // An empty title gives the default caption back.
    messages->inputAnswers.push_back(QString());
    frm1()->mnu1db_Click();
    EXPECT_EQ(frm1()->windowTitle(), app->shell().sDefaultCaption);
}

// Each mnu2fb_Click toggles the view, so two clicks bring the list's accessible name back to the
// first label.
TEST_F(Frm1State, TheTitleListCarriesItsLabelAsItsName)
{
    start();
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Заметки:"));
    frm1()->mnu2fb_Click();
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Заметки (корзина):"));
    frm1()->mnu2fb_Click();
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Заметки:"));
}

TEST_F(Frm1State, DoubleClickOnTheTitleSelectsItWhole)
{
    start();
    clickRow(4);
    // The title of row 4 has spaces, so a double click that selected one word would give only its
    // first word; the whole title must be selected. The release completes the click sequence QTest
    // starts.
    QTest::mouseDClick(title(), Qt::LeftButton, {}, QPoint(5, title()->height() / 2));
    QTest::mouseRelease(title(), Qt::LeftButton, {}, QPoint(5, title()->height() / 2));
    EXPECT_EQ(title()->selectedText(), QStringLiteral("План на год"));
}

TEST_F(Frm1State, ClickOnTheGroupLabelOpensTheSearchLineHelp)
{
    start();
    QTest::mouseClick(child("P1c"), Qt::LeftButton, {}, QPoint(3, 3));
    // ui::FindForm looks the help window up by its form name; null means the click opened nothing.
    QWidget* help = ui::FindForm(QStringLiteral("Frm2a"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Помощь по поисковой строке"));
}

TEST_F(Frm1State, CtrlEnterRunsTheSelectionAndInsertsNoLineBreak)
{
    start();
    clickRow(1);
    QSignalSpy run(frm1(), &shell::Frm1::executeSelectedTextRequested);
    text()->setFocus();
    text()->selectAll();
    // With all text selected, Ctrl+Enter must emit executeSelectedTextRequested once and leave the
    // text as it was, with no line break added.
    QTest::keyClick(text(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(run.count(), 1);
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Обои"));
    // Enter alone still breaks the line.
    text()->moveCursor(QTextCursor::End);
    // Enter alone appends a CRLF line break at the end and runs nothing.
    QTest::keyClick(text(), Qt::Key_Return);
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Обои\r\n"));
    EXPECT_EQ(run.count(), 1);

    // A Return whose release never came stays down in the key state; a later Ctrl key is still
    // no Ctrl+Enter: Ctrl+Home moves to the start and runs nothing.
    QTest::keyPress(text(), Qt::Key_Return);
    // keyPress with no keyRelease leaves Return recorded as down in ui's key state.
    ASSERT_TRUE(ui::IsKeyDown(ui::vk::Return));
    QTest::keyClick(text(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(run.count(), 1);
    EXPECT_EQ(ui::GetSelStart(text()), 0);
    // The Return press above added a second CRLF; Ctrl+Home only moved the caret to 0.
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Обои\r\n\r\n"));
    // Clears the key state so the Return left down does not outlast this test.
    ui::ClearKeyState();
}

// A program busy for a moment handles a quick chord after its keys are up again: the key event
// still carries the modifiers held at the press. Sent as they arrive then, not through the key state.
TEST_F(Frm1State, QuickChordsCountByTheModifiersTheirKeyEventCarries)
{
    // Each case sends its key press and release straight to the target with the modifiers in the
    // event, while the modifier query reports no key held, so only the event's own modifiers can
    // make the chord count.
    start();
    clickRow(4); // "Цели\r\nЗадачи\r\nСроки"
    QSignalSpy run(frm1(), &shell::Frm1::executeSelectedTextRequested);
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct
    {
        const char* name;
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int runs;
        int searches;
    } cases[] = {
        {"Ctrl+Enter in the note box", text(), Qt::Key_Return, Qt::ControlModifier, 1, 0},
        {"Ctrl+Shift+F in the note box", text(), Qt::Key_F, ctrlShift, 0, 1},
        {"Ctrl+Shift+F in the title list", list(), Qt::Key_F, ctrlShift, 0, 1},
        {"Ctrl+Shift+F in the title box", title(), Qt::Key_F, ctrlShift, 0, 1},
    };
    ui::SetModifierQuery([] { return Qt::NoModifier; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.clear();
        messages->inputs.clear();
        // One nullopt answer per case acts as Cancel on the search prompt, so the prompt is
        // counted but nothing is searched; leftover answers are dropped after each case.
        messages->inputAnswers.push_back(std::nullopt);
        c.target->setFocus();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(c.target, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        QCoreApplication::sendEvent(c.target, &release);
        EXPECT_EQ(run.count(), c.runs);
        EXPECT_EQ(int(messages->inputs.size()), c.searches);
        messages->inputAnswers.clear();
    }
    // The default modifier query is restored before the content checks.
    ui::SetModifierQuery({});
    // Neither Return nor F may have gone in as typed text in any of the cases.
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Цели\r\nЗадачи\r\nСроки")) << "no key typed into the note";
    EXPECT_EQ(title()->text(), QStringLiteral("План на год"));
}

TEST_F(Frm1State, DroppedFilesReplaceTheSelectionAsFileLinesInOneUndoStep)
{
    // Dropped files replace the selected "два", each as a line wrapped in file tags, and one undo
    // restores the text.
    start();
    clickRow(1);
    ui::SetLargeText(text(), QStringLiteral("Один два три"));
    // "Один " is 5 characters, so start 5 and length 3 select "два".
    ui::SelectRange(text(), 5, 3); // "два"
    QFile a(path(QStringLiteral("Смета.txt")));
    QFile b(path(QStringLiteral("план работ.odt")));
    // Opening for writing creates both files in the fixture folder, so the URLs point at existing
    // files.
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a.fileName()), QUrl::fromLocalFile(b.fileName())});

    QWidget* viewport = text()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // Of the copy and move actions offered, the window ends the drop as a copy.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

    // Files inside the program's folder are named relative to it.
    const QString lines = QStringLiteral("<file>Смета.txt</file>\r\n<file>план работ.odt</file>");
    // The two lines are joined by CRLF with no break after the last one, and they stay selected
    // after the drop.
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Один ") + lines + QStringLiteral(" три"));
    EXPECT_EQ(ui::GetSelText(text()), lines);
    text()->undo();
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Один два три"));
}

TEST_F(Frm1State, DroppedTextEntersWithCrLfAndANothingDropKeepsTheSelection)
{
    start();
    clickRow(1);
    ui::SetLargeText(text(), QStringLiteral("abc"));
    // Start 1 and length 1 select "b" in "abc", so the drop gives "a" plus the dropped text plus
    // "c".
    ui::SelectRange(text(), 1, 1);
    QMimeData data;
    data.setText(QStringLiteral("x\ny"));
    dropOnText(&data);
    // The LF in "x\ny" is stored as CRLF, and the dropped text stays selected.
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("ax\r\nyc"));
    EXPECT_EQ(ui::GetSelText(text()), QStringLiteral("x\r\ny"));

    // Nothing usable in the drop (a file name holding a tag is refused): the program says so and
    // the selected text stays.
    ui::SelectRange(text(), 0, 1);
    QFile tagged(path(QStringLiteral("Смета<file>.txt")));
    ASSERT_TRUE(tagged.open(QIODevice::WriteOnly));
    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(tagged.fileName())});
    dropOnText(&refused);
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("ax\r\nyc"));
    EXPECT_EQ(messages->messages.size(), 1u);
}

// Ctrl+Shift+F in the text box asks for a text and searches it; Cancel searches nothing.
TEST_F(Frm1State, CtrlShiftFAsksAtTheWindowCornerAndSearches)
{
    start();
    clickRow(4); // "Цели\r\nЗадачи\r\nСроки"
    // The earlier search text must appear as the prompt's initial value, and Cancel leaves it
    // stored and selects nothing.
    app->shell().sLastSearchText = QStringLiteral("прежний");
    messages->inputAnswers.push_back(std::nullopt);
    text()->setFocus();
    ui::SelectRange(text(), 0, 0);
    QTest::keyClick(text(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(messages->inputs.size(), 1u);
    EXPECT_EQ(messages->inputs[0].title, QStringLiteral("Поиск текста в заметке"));
    EXPECT_EQ(messages->inputs[0].initial, QStringLiteral("прежний"));
    EXPECT_EQ(app->shell().sLastSearchText, QStringLiteral("прежний"));
    EXPECT_EQ(ui::GetSelLength(text()), 0);

    // "сроки" finds "Сроки" regardless of case: "Цели\r\n" is 6 characters and "Задачи\r\n" 8
    // more, so the match starts at 14. The new text replaces the stored search text.
    messages->inputAnswers.push_back(QStringLiteral("сроки"));
    QTest::keyClick(text(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app->shell().sLastSearchText, QStringLiteral("сроки"));
    EXPECT_EQ(ui::GetSelText(text()), QStringLiteral("Сроки"));
    EXPECT_EQ(ui::GetSelStart(text()), 14);
    EXPECT_TRUE(text()->hasFocus());
    // The same from the list.
    list()->setFocus();
    // Ctrl+Shift+F on the list also searches the note text; the match at 6 lies before the
    // previous match at 14.
    messages->inputAnswers.push_back(QStringLiteral("задачи"));
    QTest::keyClick(list(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui::GetSelText(text()), QStringLiteral("Задачи"));
    EXPECT_TRUE(messages->messages.empty());
}

} // namespace
