// Browsing and editing in the main window: loading a note, the save questions, saving with the
// list refilled and the saved note found again.
#include "test_frm1_fixture.h"

#include <QFile>

#include <functional>

using namespace qvl;
using namespace qvl::test;
using store::MsgButtons;
using store::MsgIcon;
using store::MsgResult;

namespace {

class Frm1Browse : public MainWindowTest
{
};

TEST_F(Frm1Browse, StartShowsTheListInGroupAndTitleOrderAndAClickLoadsTheNote)
{
    start();
    EXPECT_EQ(listTitles(),
              (QStringList{QStringLiteral("Покупки"), QStringLiteral("Ремонт"), QStringLiteral("Встреча"),
                           QStringLiteral("Отчёт"), QStringLiteral("План на год"), QStringLiteral("Английский")}));
    EXPECT_EQ(loadedId(), std::nullopt);

    clickRow(4);
    EXPECT_EQ(group()->currentText(), QStringLiteral("Работа"));
    EXPECT_EQ(title()->text(), QStringLiteral("План на год"));
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Цели\r\nЗадачи\r\nСроки"));
    ASSERT_TRUE(loadedNote());
    EXPECT_EQ(loadedNote()->id(), 4);
    EXPECT_EQ(loadedNote()->listIndex, 4);
    EXPECT_EQ(loadedNote()->group(), QStringLiteral("Работа"));
    EXPECT_EQ(loadedNote()->title, QStringLiteral("План на год"));
    EXPECT_EQ(loadedNote()->text, QStringLiteral("Цели\r\nЗадачи\r\nСроки"));
    for (QWidget* box : std::initializer_list<QWidget*>{group(), filter(), title(), text()})
        EXPECT_FALSE(ui::DataChanged(box)) << box->objectName().toStdString();
    // The loaded group is the combo's current item, so that leaving the box is no pick.
    EXPECT_EQ(group()->currentIndex(), group()->findText(QStringLiteral("Работа")));
    EXPECT_TRUE(messages->messages.empty());
}

// The keyboard road into the list: with no title selected, the first key loads the first title.
TEST_F(Frm1Browse, FirstKeyInTheListLoadsTheFirstTitle)
{
    const std::vector<FixtureNote> one{{QStringLiteral("Дом"), QStringLiteral("Кефир"), QStringLiteral("1 л")}};
    const std::vector<FixtureNote> oneInTheBin{
        {QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("Хлеб")},
        {QStringLiteral("Дом"), QStringLiteral("(RECYCLER)Кефир"), QStringLiteral("1 л")},
    };
    const struct
    {
        const char* road;
        const std::vector<FixtureNote>& notes;
        bool binView; // toggled while the list has the focus
        Qt::Key key;
        const char16_t* loaded;
    } roads[] = {
        {"six titles, Down", cyrillicNotes(), false, Qt::Key_Down, u"Покупки"},
        {"six titles, Home", cyrillicNotes(), false, Qt::Key_Home, u"Покупки"},
        {"one title, Down", one, false, Qt::Key_Down, u"Кефир"},
        {"one title, Up", one, false, Qt::Key_Up, u"Кефир"},
        {"one title, Home", one, false, Qt::Key_Home, u"Кефир"},
        {"one title, Space", one, false, Qt::Key_Space, u"Кефир"},
        {"bin view, Space", oneInTheBin, true, Qt::Key_Space, u"(RECYCLER)Кефир"},
        {"bin view, Down", oneInTheBin, true, Qt::Key_Down, u"(RECYCLER)Кефир"},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        if (app) {
            TearDown();
            SetUp();
        }
        start(r.notes);
        list()->setFocus(Qt::TabFocusReason);
        if (r.binView)
            frm1()->mnu2fb_Click();
        ASSERT_TRUE(list()->hasFocus());
        ASSERT_EQ(ui::GetListCurSel(list()), -1);

        QTest::keyClick(list(), r.key);
        EXPECT_EQ(ui::GetListCurSel(list()), 0);
        EXPECT_EQ(title()->text(), QString::fromUtf16(r.loaded));
        EXPECT_EQ(loadedNote()->listIndex, 0);
        EXPECT_TRUE(messages->messages.empty());
    }
}

// The loader's question and its three answers.
TEST_F(Frm1Browse, CtrlClickOrCtrlSpaceOnTheSelectedTitleKeepsItSelected)
{
    const struct
    {
        const char* name;
        std::function<void()> gesture;
    } gestures[] = {
        {"Ctrl+click",
         [this] {
             const QRect row = list()->visualRect(list()->model()->index(2, 0));
             QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
         }},
        {"Ctrl+Space", [this] { QTest::keyClick(list(), Qt::Key_Space, Qt::ControlModifier); }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        if (app) {
            TearDown();
            SetUp();
        }
        start();
        clickRow(2);
        list()->setFocus();
        ASSERT_EQ(ui::GetListCurSel(list()), 2);
        typeText(title(), QStringLiteral("!"));
        ASSERT_TRUE(frm1()->hasUnsavedChanges());

        g.gesture();
        EXPECT_EQ(ui::GetListCurSel(list()), 2);
        EXPECT_EQ(loadedId(), 5);
        EXPECT_EQ(title()->text(), QStringLiteral("Встреча!"));
        EXPECT_TRUE(messages->messages.empty()) << "the row was already loaded";

        // The next click on another title asks about the edit and loads that title.
        answer({MsgResult::No});
        clickRow(0);
        EXPECT_EQ(messageTexts(), QStringList{kSaveQuestion});
        EXPECT_EQ(ui::GetListCurSel(list()), 0);
        EXPECT_EQ(title()->text(), QStringLiteral("Покупки"));
    }
}

TEST_F(Frm1Browse, LoaderQuestionCancelKeepsTheEditsNoDropsThemYesSavesThem)
{
    struct Case
    {
        MsgResult answer;
        QString expectedTitle;     // in P3 afterwards
        qint64 expectedId;         // of the note loaded afterwards
        int expectedRow;           // selected afterwards
        QString storedTextOfNote1; // in the file afterwards
    };
    const QString edited = QStringLiteral("Хлеб\r\nМолоко и сыр");
    const Case cases[] = {
        {MsgResult::Cancel, QStringLiteral("Покупки"), 1, 0, QStringLiteral("Хлеб\r\nМолоко")},
        {MsgResult::No, QStringLiteral("Ремонт"), 2, 1, QStringLiteral("Хлеб\r\nМолоко")},
        {MsgResult::Yes, QStringLiteral("Ремонт"), 2, 1, edited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        if (app) {
            TearDown();
            SetUp();
        }
        QFile::remove(dbPath());
        start();
        clickRow(0);
        typeIntoText(QStringLiteral(" и сыр"));
        answer({c.answer});
        clickRow(1);

        ASSERT_EQ(messages->messages.size(), 1u);
        const RecordedMessage& m = messages->messages[0];
        EXPECT_EQ(m.text, kSaveQuestion);
        EXPECT_EQ(m.title, QStringLiteral("Зафиксировано изменение"));
        EXPECT_EQ(m.icon, MsgIcon::Question);
        EXPECT_EQ(m.buttons, MsgButtons::YesNoCancel);

        EXPECT_EQ(title()->text(), c.expectedTitle);
        EXPECT_EQ(loadedId(), c.expectedId);
        EXPECT_EQ(ui::GetListCurSel(list()), c.expectedRow);
        EXPECT_EQ(readNotes(dbPath())[0].text, c.storedTextOfNote1);
        if (c.answer == MsgResult::Cancel) {
            EXPECT_EQ(ui::GetText(text()), edited);
        }
    }
}

TEST_F(Frm1Browse, YesLoadsTheRowNowAtTheClickedPositionAfterAReSort)
{
    start();
    clickRow(0); // Дом/Покупки
    title()->setFocus();
    title()->selectAll();
    typeText(title(), QStringLiteral("Счета"));
    answer({MsgResult::Yes});
    clickRow(1); // Дом/Ремонт
    // "Счета" now sorts after "Ремонт": the saved note moved to row 1, the clicked position.
    EXPECT_EQ(readNotes(dbPath())[0].title, QStringLiteral("Счета"));
    EXPECT_EQ(list()->text(0), QStringLiteral("Ремонт"));
    EXPECT_EQ(list()->text(1), QStringLiteral("Счета"));
    EXPECT_EQ(title()->text(), QStringLiteral("Счета"));
    EXPECT_EQ(loadedId(), 1);
    EXPECT_EQ(loadedNote()->listIndex, 1);
    EXPECT_EQ(ui::GetListCurSel(list()), 1);
}

TEST_F(Frm1Browse, NoQuestionWithoutARealChange)
{
    start();
    clickRow(0);
    // An edit taken back: the text is as loaded again.
    typeIntoText(QStringLiteral("!"));
    QTest::keyClick(text(), Qt::Key_Backspace);
    clickRow(1);
    EXPECT_EQ(loadedId(), 2);
    // Only the group box edited (it is also the filter box).
    group()->setFocus();
    typeText(group(), QStringLiteral("Х"));
    clickRow(2);
    EXPECT_EQ(loadedId(), 5);
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(Frm1Browse, ReadOnlyAsksNothingDisablesSavingAndKeepsTheEditorsEditable)
{
    start();
    readOnly()->click();
    EXPECT_FALSE(child("K2")->isEnabled());
    for (const char* item : {"mnu2c", "mnu2d", "mnu2f", "mnu2b"})
        EXPECT_FALSE(frm1()->menuItem(QLatin1String(item))->isEnabled()) << item;
    clickRow(0);
    EXPECT_FALSE(text()->isReadOnly());
    typeIntoText(QStringLiteral(" и сыр"));
    clickRow(1);
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_EQ(title()->text(), QStringLiteral("Ремонт"));

    // Reconnecting enables the save commands; the ticked box disables them again.
    QString connectedPath;
    app->store().disconnectDatabase(false);
    app->store().connectDatabase(connectedPath, false);
    ASSERT_TRUE(storeState().isConnected);
    EXPECT_TRUE(readOnly()->isChecked());
    EXPECT_FALSE(child("K2")->isEnabled());
    for (const char* item : {"mnu2c", "mnu2d", "mnu2f", "mnu2b"})
        EXPECT_FALSE(frm1()->menuItem(QLatin1String(item))->isEnabled()) << item;

    readOnly()->click();
    EXPECT_TRUE(child("K2")->isEnabled());
    for (const char* item : {"mnu2c", "mnu2d", "mnu2f", "mnu2b"})
        EXPECT_TRUE(frm1()->menuItem(QLatin1String(item))->isEnabled()) << item;
}

TEST_F(Frm1Browse, SaveFindsTheNoteAgainAtItsNewRowAndKeepsTheListsPlace)
{
    std::vector<FixtureNote> notes;
    for (int i = 1; i <= 80; ++i)
        notes.push_back({QStringLiteral("Архив"), QStringLiteral("Заметка %1").arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Текст %1").arg(i)});
    start(notes);
    ASSERT_EQ(ui::GetListCount(list()), 80);
    ui::SetListTopIndex(list(), 20);
    clickRow(24); // "Заметка 25"
    ASSERT_EQ(title()->text(), QStringLiteral("Заметка 25"));
    const int top = ui::GetListTopIndex(list());
    ASSERT_EQ(top, 20);

    title()->setFocus();
    title()->selectAll();
    typeText(title(), QStringLiteral("Заметка 725а")); // sorts after "Заметка 72"
    ASSERT_EQ(title()->text(), QStringLiteral("Заметка 725а"));
    QTest::mouseClick(child("K2"), Qt::LeftButton);

    EXPECT_EQ(readNotes(dbPath())[24].title, QStringLiteral("Заметка 725а"));
    const int row = int(listTitles().indexOf(QStringLiteral("Заметка 725а")));
    EXPECT_EQ(row, 71);
    EXPECT_EQ(ui::GetListCurSel(list()), row);
    EXPECT_EQ(ui::GetListTopIndex(list()), top);
    EXPECT_EQ(loadedId(), 25);
    EXPECT_EQ(loadedNote()->listIndex, row);
    EXPECT_FALSE(ui::DataChanged(title()));
    EXPECT_TRUE(messages->messages.empty());
}

// The note box already shows what a save wrote: the reload after the save leaves it as it is, with
// the caret where the user typed and the typing still undoable.
TEST_F(Frm1Browse, SaveKeepsTheNoteBoxThatShowsTheSavedText)
{
    start();
    clickRow(4); // "План на год"
    typeIntoText(QStringLiteral(" и отчёт"));
    const int caret = text()->textCursor().position();
    const QString typed = QStringLiteral("Цели\r\nЗадачи\r\nСроки и отчёт");
    ASSERT_EQ(ui::GetText(text()), typed);
    QTest::mouseClick(child("K2"), Qt::LeftButton);

    EXPECT_EQ(readNotes(dbPath())[3].text, typed);
    EXPECT_EQ(ui::GetText(text()), typed);
    EXPECT_EQ(text()->textCursor().position(), caret);
    EXPECT_TRUE(text()->document()->isUndoAvailable());
    EXPECT_EQ(loadedId(), 4);
    EXPECT_EQ(loadedNote()->text, typed);
    EXPECT_FALSE(ui::DataChanged(text()));
    EXPECT_FALSE(frm1()->hasUnsavedChanges());
    EXPECT_TRUE(messages->messages.empty());

    // Taking the typing back is an edit of the saved note like any other.
    text()->undo();
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Цели\r\nЗадачи\r\nСроки"));
    EXPECT_TRUE(frm1()->hasUnsavedChanges());
}

// A save that takes the note out of the list by its title, its group or the mask: the note stays
// loaded with its group in the group box, the next edit is saved, and a refill that would drop an
// edit asks first.
TEST_F(Frm1Browse, ASavedNoteTheListNoLongerShowsStaysLoadedAndItsNextEditIsNotDropped)
{
    struct Case
    {
        const char* what;
        QString groupFilter; // typed into the group box, Enter
        QString mask;        // typed into the filter box, Enter
        std::function<void()> edit;
        QString savedGroup, savedTitle, savedText;
    };
    const QString plan = QStringLiteral("План на год");
    const QString planText = QStringLiteral("Цели\r\nЗадачи\r\nСроки");
    const Case cases[] = {
        {"its title", QString(), QStringLiteral("план"),
         [this] {
             title()->setFocus();
             title()->selectAll();
             typeText(title(), QStringLiteral("Переименована"));
         },
         QStringLiteral("Работа"), QStringLiteral("Переименована"), planText},
        {"the mask", QString(), QStringLiteral("сроки"),
         [this] {
             text()->setFocus();
             text()->selectAll();
             typeText(text(), QStringLiteral("Цели"));
         },
         QStringLiteral("Работа"), plan, QStringLiteral("Цели")},
        // A pick with Shift held changes the note's group and not the filter.
        {"its group", QStringLiteral("работа"), QString(),
         [this] {
             group()->setFocus();
             QTest::keyClick(group(), Qt::Key_Down, Qt::ShiftModifier);
             ASSERT_EQ(group()->currentText(), QStringLiteral("Учёба"));
             typeIntoText(QStringLiteral("!"));
         },
         QStringLiteral("Учёба"), plan, planText + u'!'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app) {
            TearDown();
            SetUp();
        }
        QFile::remove(dbPath());
        start();
        if (!c.groupFilter.isEmpty()) {
            group()->setFocus();
            typeText(group(), c.groupFilter);
            QTest::keyClick(group(), Qt::Key_Return);
        }
        if (!c.mask.isEmpty()) {
            filter()->setFocus();
            typeText(filter(), c.mask);
            QTest::keyClick(filter(), Qt::Key_Return);
        }
        const int row = int(listTitles().indexOf(plan));
        ASSERT_GE(row, 0);
        clickRow(row);
        ASSERT_EQ(loadedId(), 4);
        c.edit();
        QTest::mouseClick(child("K2"), Qt::LeftButton);

        FixtureNote stored = readNotes(dbPath())[3];
        EXPECT_EQ(stored.group, c.savedGroup);
        EXPECT_EQ(stored.title, c.savedTitle);
        EXPECT_EQ(stored.text, c.savedText);
        EXPECT_FALSE(listTitles().contains(c.savedTitle));
        EXPECT_EQ(ui::GetListCurSel(list()), -1);
        EXPECT_EQ(loadedId(), 4);
        EXPECT_EQ(group()->currentText(), c.savedGroup);
        EXPECT_EQ(title()->text(), c.savedTitle);
        EXPECT_EQ(ui::GetText(text()), c.savedText);
        EXPECT_FALSE(frm1()->hasUnsavedChanges());

        // The next edit is saved into it, group and all.
        typeIntoText(QStringLiteral(" и ещё"));
        ASSERT_TRUE(frm1()->hasUnsavedChanges());
        QTest::mouseClick(child("K2"), Qt::LeftButton);
        stored = readNotes(dbPath())[3];
        EXPECT_EQ(stored.text, c.savedText + QStringLiteral(" и ещё"));
        EXPECT_EQ(stored.group, c.savedGroup);
        EXPECT_TRUE(messages->messages.empty()) << messageTexts().join(u'|').toStdString();

        // A refill that would drop the one after it asks first.
        typeIntoText(QStringLiteral(" и так"));
        answer({MsgResult::Yes});
        filter()->setFocus();
        filter()->clear();
        QTest::keyClick(filter(), Qt::Key_Return);
        EXPECT_EQ(messageTexts(), QStringList{kSaveQuestion});
        EXPECT_EQ(readNotes(dbPath())[3].text, c.savedText + QStringLiteral(" и ещё и так"));
        messages->messages.clear();
    }
}

TEST_F(Frm1Browse, SaveWithoutALoadedNoteIsRefusedAndWritesNothing)
{
    start();
    const QByteArray before = fileBytes(dbPath());
    EXPECT_FALSE(frm1()->SaveNoteAndRefreshList());
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, QStringLiteral("Не выбрана запись,\r\nсохранение отменено."));
    EXPECT_EQ(messages->messages[0].title, QStringLiteral("Внимание"));
    EXPECT_EQ(messages->messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(fileBytes(dbPath()), before);
}

TEST_F(Frm1Browse, FailedSaveInTheLoaderKeepsTheEditsAndTheLoadedNote)
{
    start();
    clickRow(0);
    typeIntoText(QStringLiteral(" и сыр"));
    {
        ExclusiveLock lock(dbPath());
        answer({MsgResult::Yes});
        clickRow(1);
    }
    // The question, then the store's failure.
    ASSERT_GE(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[1].title, QStringLiteral("Сохранение остановлено по ошибке:"));
    EXPECT_EQ(loadedId(), 1);
    EXPECT_EQ(ui::GetListCurSel(list()), 0);
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Хлеб\r\nМолоко и сыр"));
    EXPECT_TRUE(frm1()->hasUnsavedChanges());
}

// A failed save by the save button keeps the edits and the loaded note, and neither refills the
// list nor reloads the note (whose loader would only ask the save question again).
TEST_F(Frm1Browse, FailedSaveKeepsTheEditsAndNeitherRefillsTheListNorAsksAgain)
{
    start();
    clickRow(2);
    typeIntoText(QStringLiteral(" в пятницу"));
    const QString edited = ui::GetText(text());
    const QStringList shown = listTitles();
    // Another program adds a note: a refill would show it.
    execSql(dbPath(), QStringLiteral("INSERT INTO Data1(ProgramLanguage, TitleFunction, TextFunction) "
                                     "VALUES('Дом', 'Новая', 'текст')"));
    {
        ExclusiveLock lock(dbPath());
        QTest::mouseClick(child("K2"), Qt::LeftButton);
    }
    ASSERT_EQ(messages->messages.size(), 1u); // the store's failure, and no save question after it
    EXPECT_EQ(messages->messages[0].title, QStringLiteral("Сохранение остановлено по ошибке:"));
    EXPECT_EQ(listTitles(), shown);
    EXPECT_EQ(ui::GetListCurSel(list()), 2);
    EXPECT_EQ(loadedNote()->listIndex, 2);
    EXPECT_EQ(ui::GetText(text()), edited);
    EXPECT_TRUE(frm1()->hasUnsavedChanges());

    // Unlocked, the next try saves the kept edits.
    messages->messages.clear();
    QTest::mouseClick(child("K2"), Qt::LeftButton);
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_FALSE(frm1()->hasUnsavedChanges());
    EXPECT_TRUE(listTitles().contains(QStringLiteral("Новая")));
}

TEST_F(Frm1Browse, ClosingAsksYesSavesNoDropsAndAFailedSaveAsksWhetherToClose)
{
    start();
    clickRow(0);
    typeIntoText(QStringLiteral("!"));
    answer({MsgResult::Yes});
    ASSERT_TRUE(frm1()->close());
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(readNotes(dbPath())[0].text, QStringLiteral("Хлеб\r\nМолоко!"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();

    // A failed save: No keeps the program open with the edit.
    messages = nullptr;
    startWithoutDb();
    clickRow(0);
    typeIntoText(QStringLiteral("?"));
    {
        ExclusiveLock lock(dbPath());
        // The question, the store's failure box, then whether to close anyway.
        answer({MsgResult::Yes, MsgResult::Ok, MsgResult::No});
        EXPECT_FALSE(frm1()->close());
    }
    EXPECT_TRUE(frm1()->isVisible());
    EXPECT_EQ(messageTexts().last(), QStringLiteral("Изменения не сохранены.\r\nВсё равно закрыть программу?"));
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Хлеб\r\nМолоко!?"));
    // No drops the edit and closes.
    answer({MsgResult::No});
    EXPECT_TRUE(frm1()->close());
    EXPECT_EQ(readNotes(dbPath())[0].text, QStringLiteral("Хлеб\r\nМолоко!"));
}

TEST_F(Frm1Browse, LoadedTextKeepsNoBreakSpacesAndLoneLineFeedsDoNotMakeAChange)
{
    start({{QStringLiteral("Дом"), QStringLiteral("Цена\u00a0100"), QStringLiteral("a\nb\u00a0c")}});
    clickRow(0);
    EXPECT_EQ(title()->text(), QStringLiteral("Цена\u00a0100"));
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("a\r\nb\u00a0c"));
    typeIntoText(QStringLiteral("x"));
    QTest::keyClick(text(), Qt::Key_Backspace);
    EXPECT_FALSE(frm1()->hasUnsavedChanges());
}

TEST_F(Frm1Browse, StaleListRowLoadsNothing)
{
    start();
    // The result table lost its rows (a failed list query), the list still shows them.
    storeState().resultTable.rows.clear();
    clickRow(2);
    EXPECT_EQ(title()->text(), QString());
    EXPECT_EQ(loadedId(), std::nullopt);
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(Frm1Browse, NoteGoneFromTheFileSinceTheListLoadsNothingAndKeepsTheLoadedNote)
{
    start();
    clickRow(0);
    const QString loadedTitle = title()->text();
    const QString loadedText = text()->toPlainText();
    const std::optional<shell::EditorNote> loaded = loadedNote();
    const QStringList listed = listTitles();
    ASSERT_FALSE(loadedTitle.isEmpty());
    // Another program deletes the note of row 1 after the list was filled.
    execSql(storeState().connectedDbPath,
            QStringLiteral("DELETE FROM Data1 WHERE id=%1").arg(storeState().resultTable.rows[1].id));
    FillCounter fills(list());
    clickRow(1);
    EXPECT_EQ(title()->text(), loadedTitle);
    EXPECT_EQ(text()->toPlainText(), loadedText);
    EXPECT_EQ(loadedNote(), loaded);
    EXPECT_EQ(listTitles(), listed);
    EXPECT_EQ(fills.count, 0);
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_FALSE(frm1()->hasUnsavedChanges());
}

TEST_F(Frm1Browse, TextLengthLabelCountsCrLfAndGroupsDigitsByTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    start({{QStringLiteral("Дом"), QStringLiteral("Длинная"),
            QString(12343, QLatin1Char('x')) + QStringLiteral("\r\n")}});
    clickRow(0);
    EXPECT_EQ(child<QLabel>("P4c")->text(), QStringLiteral("Текст (длина 12\u00a0345):"));
    QLocale::setDefault(saved);
}

} // namespace
