// Refilling the list from the group box and the filter box: the group pick with the deferred
// refill, Enter in P1 and P2, and the save question before a refill empties the editors.
#include "support/wait.h"
#include "test_frm1_fixture.h"

#include <QApplication>
#include <QTimer>

#include <QElapsedTimer>
#include <QFile>

using namespace qvl;
using namespace qvl::test;
using store::MsgResult;

namespace {

class Frm1Refill : public MainWindowTest
{
protected:
    void waitForTimer() { QTest::qWait(300); }

    // A fresh window on a fresh file, with "Отчёт" (group "Работа") loaded and typed into.
    void startWithTheReportEdited()
    {
        if (app) {
            TearDown();
            SetUp();
        }
        QFile::remove(dbPath());
        start();
        clickRow(3);
        ASSERT_EQ(group()->currentText(), QStringLiteral("Работа"));
        typeIntoText(QStringLiteral(" готов"));
    }
};

TEST_F(Frm1Refill, ArrowKeysInTheClosedGroupBoxRefillOnceAfterTheLastKey)
{
    start();
    FillCounter fills(list());
    group()->setFocus();
    ASSERT_EQ(frm1()->focusWidget(), group());
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(group(), Qt::Key_Down); // "" -> the first group
    QTest::keyClick(group(), Qt::Key_Down);
    QTest::keyClick(group(), Qt::Key_Down);
    const qint64 lastKey = clock.elapsed();
    EXPECT_EQ(group()->currentText(), QStringLiteral("Учёба"));
    EXPECT_EQ(storeState().groupFilter, QStringLiteral("Учёба"));
    EXPECT_TRUE(ui::DataChanged(group()));
    // Nothing yet: the refill waits 150 ms after the last pick.
    if (clock.elapsed() - lastKey < 100) {
        EXPECT_EQ(fills.count, 0);
    }
    QVL_WAIT_EQ(fills.count, 1, 2000);
    QTest::qWait(300);
    EXPECT_EQ(fills.count, 1);
    EXPECT_EQ(listTitles(), QStringList{QStringLiteral("Английский")});
    EXPECT_EQ(loadedNote(), std::nullopt);
    EXPECT_FALSE(ui::DataChanged(group()));
}

TEST_F(Frm1Refill, PickWithShiftHeldDoesNotRefill)
{
    start();
    FillCounter fills(list());
    group()->setFocus();
    QTest::keyClick(group(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(group()->currentText(), QStringLiteral("Дом"));
    waitForTimer();
    EXPECT_EQ(fills.count, 0);
    EXPECT_TRUE(ui::DataChanged(group()));
    EXPECT_EQ(storeState().groupFilter, QString());
}

TEST_F(Frm1Refill, PickWithShiftCountsByTheKeyThatMadeItWhenShiftIsUpBeforeItIsHandled)
{
    start();
    FillCounter fills(list());
    group()->setFocus();
    // A program busy for a moment handles the pick after Shift is up again.
    ui::SetModifierQuery([] { return Qt::NoModifier; });
    QTest::keyClick(group(), Qt::Key_Down, Qt::ShiftModifier);
    ui::SetModifierQuery({});
    ASSERT_EQ(group()->currentText(), QStringLiteral("Дом"));
    waitForTimer();
    EXPECT_EQ(fills.count, 0);
    EXPECT_EQ(storeState().groupFilter, QString());
}

TEST_F(Frm1Refill, LeavingTheGroupBoxThatShowsTheLoadedGroupIsNoPick)
{
    start();
    clickRow(0); // group "Дом", set by code
    FillCounter fills(list());
    group()->setFocus();
    filter()->setFocus();
    waitForTimer();
    EXPECT_EQ(fills.count, 0);
    EXPECT_EQ(storeState().groupFilter, QString());
    EXPECT_EQ(loadedId(), 1);
}

TEST_F(Frm1Refill, TypedGroupAndEnterFiltersAtOnceAndASecondEnterDoesNothing)
{
    start();
    FillCounter fills(list());
    group()->setFocus();
    typeText(group(), QStringLiteral("работа"));
    EXPECT_EQ(storeState().groupFilter, QStringLiteral("работа"));
    QTest::keyClick(group(), Qt::Key_Return);
    EXPECT_EQ(fills.count, 1);
    // Letter case is ignored by the group filter; Qt added no item for the typed text.
    EXPECT_EQ(listTitles(),
              (QStringList{QStringLiteral("Встреча"), QStringLiteral("Отчёт"), QStringLiteral("План на год")}));
    EXPECT_EQ(group()->count(), 3);
    EXPECT_EQ(group()->currentText(), QStringLiteral("работа"));
    QTest::keyClick(group(), Qt::Key_Return);
    EXPECT_EQ(fills.count, 1);
}

TEST_F(Frm1Refill, EnterInTheFilterBoxRefillsAndStopsTheDeferredRefill)
{
    start();
    FillCounter fills(list());
    group()->setFocus();
    QTest::keyClick(group(), Qt::Key_Down);
    filter()->setFocus();
    typeText(filter(), QStringLiteral("!*хлеб*"));
    QTest::keyClick(filter(), Qt::Key_Return);
    EXPECT_EQ(fills.count, 1);
    waitForTimer();
    EXPECT_EQ(fills.count, 1);
    // Group "Дом", notes without "хлеб" in title or text, letter case ignored.
    EXPECT_EQ(listTitles(), QStringList{QStringLiteral("Ремонт")});
}

// Every refill that empties the editors asks first while they hold an unsaved change.
TEST_F(Frm1Refill, EnterInEitherBoxAsksBeforeTheEditsAreDropped)
{
    for (const char* box : {"P2", "P1"}) {
        SCOPED_TRACE(box);
        if (app) {
            TearDown();
            SetUp();
        }
        QFile::remove(dbPath());
        start();
        clickRow(3); // Работа/Отчёт
        typeIntoText(QStringLiteral(" готов"));
        FillCounter fills(list());
        QWidget* target = child(box);
        target->setFocus();
        if (target == group()) {
            group()->lineEdit()->selectAll();
            typeText(group(), QStringLiteral("Работа"));
        }
        answer({MsgResult::No});
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_EQ(messageTexts(), QStringList{kSaveQuestion});
        EXPECT_EQ(fills.count, 1);
        EXPECT_EQ(ui::GetText(text()), QString());
        EXPECT_EQ(readNotes(dbPath())[2].text, QStringLiteral("Квартальный отчёт"));
    }
}

TEST_F(Frm1Refill, DeferredRefillAsksAgainWithTheLongTextAsLongAsCancelIsChosen)
{
    for (MsgResult last : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(int(last));
        ASSERT_NO_FATAL_FAILURE(startWithTheReportEdited());
        FillCounter fills(list());
        answer({MsgResult::Cancel, MsgResult::Cancel, last});
        group()->setFocus();
        QTest::keyClick(group(), Qt::Key_Down); // Работа -> Учёба
        QVL_WAIT_EQ(messages->messages.size(), std::size_t(3), 2000);
        EXPECT_EQ(messageTexts(), (QStringList{kSaveQuestion, kSaveQuestionAgain, kSaveQuestionAgain}));
        QVL_WAIT_UNTIL(fills.count >= 1, 2000);
        EXPECT_EQ(loadedNote(), std::nullopt);
        const FixtureNote stored = readNotes(dbPath())[2];
        if (last == MsgResult::Yes) {
            // The group box is the note's group as well: the note was saved into the picked group.
            EXPECT_EQ(stored.text, QStringLiteral("Квартальный отчёт готов"));
            EXPECT_EQ(stored.group, QStringLiteral("Учёба"));
            EXPECT_EQ(listTitles(), (QStringList{QStringLiteral("Английский"), QStringLiteral("Отчёт")}));
        } else {
            EXPECT_EQ(stored.text, QStringLiteral("Квартальный отчёт"));
            EXPECT_EQ(listTitles(), QStringList{QStringLiteral("Английский")});
        }
    }
}

TEST_F(Frm1Refill, AfterADeferredRefillTypedTextIsNotAskedAbout)
{
    start();
    FillCounter fills(list());
    group()->setFocus();
    QTest::keyClick(group(), Qt::Key_Down);
    // Nothing is loaded yet, so the refill itself is what is waited for.
    QVL_WAIT_EQ(fills.count, 1, 2000);
    ASSERT_EQ(ui::GetListCount(list()), 2);
    typeIntoText(QStringLiteral("Новый текст"));
    clickRow(1);
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_EQ(title()->text(), QStringLiteral("Ремонт"));
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Обои"));
}

TEST_F(Frm1Refill, NoRefillRunsInsideAnOpenSaveQuestion)
{
    start();
    clickRow(0);
    typeIntoText(QStringLiteral("!"));
    FillCounter fills(list());
    // The pick arms the 150 ms timer; the loader's question that follows stays open longer.
    group()->setFocus();
    QTest::keyClick(group(), Qt::Key_Down);
    std::vector<int> fillsWhenAnswered;
    messages->whileOpen = [&] {
        if (messages->open == 1)
            QTest::qWait(400);
        fillsWhenAnswered.push_back(fills.count);
    };
    answer({MsgResult::Cancel, MsgResult::No});
    clickRow(1);
    // The loader's question came and went with the list untouched, and Cancel restored its row.
    ASSERT_GE(fillsWhenAnswered.size(), 1u);
    EXPECT_EQ(fillsWhenAnswered[0], 0);
    EXPECT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(ui::GetListCurSel(list()), 0);
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("Хлеб\r\nМолоко!"));
    // Then the deferred refill runs and asks in its turn.
    QVL_WAIT_EQ(fills.count, 1, 2000);
    EXPECT_EQ(messageTexts(), (QStringList{kSaveQuestion, kSaveQuestion}));
    EXPECT_EQ(listTitles(),
              (QStringList{QStringLiteral("Встреча"), QStringLiteral("Отчёт"), QStringLiteral("План на год")}));
}

TEST_F(Frm1Refill, TheDeferredRefillWaitsForAnyModalWindowOfTheMainWindow)
{
    start();
    FillCounter fills(list());
    group()->setFocus();
    QTest::keyClick(group(), Qt::Key_Down);
    // A message box opened within the 150 ms (as Shift+Del's question) stays open for longer.
    ui::DialogScript::setRefuseUnscripted(false);
    int fillsWhileOpen = -1;
    QTimer::singleShot(400, [&] {
        fillsWhileOpen = fills.count;
        if (QWidget* box = QApplication::activeModalWidget())
            if (auto* b = box->findChild<QPushButton*>(QStringLiteral("MsgBoxButton1")))
                b->click();
    });
    ui::MsgBox(QStringLiteral("Открыто"), ui::msg::OkOnly, QStringLiteral("Окно"));
    EXPECT_EQ(fillsWhileOpen, 0);
    QVL_WAIT_EQ(fills.count, 1, 2000);
}

TEST_F(Frm1Refill, FindButtonRestartsTheRefillWithTheGroupFilter)
{
    start();
    FillCounter fills(list());
    storeState().groupFilter = QStringLiteral("Учёба");
    QTest::mouseClick(child("K1"), Qt::LeftButton);
    EXPECT_EQ(group()->currentText(), QStringLiteral("Учёба"));
    QVL_WAIT_EQ(fills.count, 1, 2000);
    EXPECT_EQ(listTitles(), QStringList{QStringLiteral("Английский")});
}

// "Найти" over an edit: the save question's "Да" writes the note into its own group, not into the
// filter the box shows afterwards.
TEST_F(Frm1Refill, FindButtonOverAnEditSavesTheNoteIntoItsOwnGroup)
{
    for (const MsgResult reply : {MsgResult::Yes, MsgResult::No}) {
        SCOPED_TRACE(int(reply));
        ASSERT_NO_FATAL_FAILURE(startWithTheReportEdited());
        FillCounter fills(list());
        answer({reply});
        QTest::mouseClick(child("K1"), Qt::LeftButton);
        QVL_WAIT_UNTIL(fills.count >= 1, 2000);
        EXPECT_EQ(messageTexts(), QStringList{kSaveQuestion});
        const FixtureNote stored = readNotes(dbPath())[2];
        EXPECT_EQ(stored.group, QStringLiteral("Работа"));
        EXPECT_EQ(stored.text, reply == MsgResult::Yes ? QStringLiteral("Квартальный отчёт готов")
                                                       : QStringLiteral("Квартальный отчёт"));
        EXPECT_EQ(group()->currentText(), QString());
        EXPECT_EQ(loadedNote(), std::nullopt);
    }
}

} // namespace
