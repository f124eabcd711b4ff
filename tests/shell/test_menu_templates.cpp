/*
 * Tests of the note generator Frm7 opened by the mnu2dc item. Only one window opens, and new notes
 * are counted at once but listed only after the window closes. The list refill runs with the
 * progress pop-up loaded, and a session end during a long run stops the run before the program
 * finishes. runGenerator fills the count box P4, queues Ok for the report and clicks K1;
 * closeGenerator closes the window and flushes deferred deletes, after which the main list shows
 * the new notes.
 */
#include "test_menu_fixture.h"

#include "tools/windows/Frm7.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qvl;

namespace {

class TemplatesCommand : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createDefaultDb();
        start();
        frm1()->SetExtendedMenusVisible(true);
    }
    QWidget* generator() const { return ui::FindForm(QStringLiteral("Frm7")); }
    void runGenerator(const QString& count)
    {
        generator()->findChild<QLineEdit*>(QStringLiteral("P4"))->setText(count);
        answer(ui::msg::Ok);
        generator()->findChild<QPushButton*>(QStringLiteral("K1"))->click();
    }
    void closeGenerator()
    {
        generator()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(TemplatesCommand, NewNotesAppearInTheListOnlyAfterTheWindowClosesAskingAboutAnEditFirst)
{
    ASSERT_TRUE(item("mnu2dc")->isEnabled());
    item("mnu2dc")->trigger();
    ASSERT_NE(generator(), nullptr);
    item("mnu2dc")->trigger(); // one shared window
    int windows = 0;
    for (QWidget* w : ui::LoadedForms())
        windows += w->objectName() == QStringLiteral("Frm7");
    EXPECT_EQ(windows, 1);

    const int listed = int(listTitles().size());
    clickRow(0);
    // An unsaved title edit, which the refill on closing the window must ask about before it
    // clears the editors.
    control<QLineEdit>("P3")->setText(QStringLiteral("изменено"));
    runGenerator(QStringLiteral("4"));
    EXPECT_EQ(titlesShown(), QStringList{QStringLiteral("Выполнено без ошибок")});
    // The run has already counted four notes, yet the list keeps its old length until the window
    // closes.
    EXPECT_EQ(int(listTitles().size()), listed);
    EXPECT_EQ(storedCounters().value(0), QStringLiteral("4"));

    // The refill empties the editors: the edit is asked about first (No drops it).
    clearCalls();
    answer(ui::msg::No);
    closeGenerator();
    EXPECT_EQ(titlesShown(), QStringList{QStringLiteral("Зафиксировано изменение")});
    EXPECT_EQ(int(listTitles().size()), listed + 4);
    EXPECT_TRUE(listTitles().contains(QStringLiteral("Текст заголовка (4)")));
}

TEST_F(TemplatesCommand, TheListRefillAfterTheRunHasTheWaitPopUpLoadedForItsProgress)
{
    item("mnu2dc")->trigger();
    ASSERT_NE(generator(), nullptr);
    runGenerator(QStringLiteral("4"));
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm0_PopUp")));

    // The pop-up the list fill shows its progress in, as it stands when the new list arrives.
    QStringList tagsAtFill;
    QAbstractItemModel* list = control<ui::ListBox>("L1")->listModel();
    const auto seeFill = [&] {
        const auto* popup = ui::AsForm(ui::FindForm(QStringLiteral("Frm0_PopUp")));
        tagsAtFill.append(popup ? popup->tag() : QStringLiteral("none"));
    };
    // Both a reset and row inserts count as the new list arriving; the last entry holds the
    // pop-up's state at the final one.
    const QMetaObject::Connection reset = QObject::connect(list, &QAbstractItemModel::modelReset, seeFill);
    const QMetaObject::Connection inserted = QObject::connect(list, &QAbstractItemModel::rowsInserted, seeFill);
    closeGenerator();
    // The lambda holds references to locals of this test while the list model lives on, so both
    // connections are cut before those locals go out of scope.
    QObject::disconnect(reset);
    QObject::disconnect(inserted);
    EXPECT_TRUE(listTitles().contains(QStringLiteral("Текст заголовка (4)")));
    ASSERT_FALSE(tagsAtFill.isEmpty());
    EXPECT_EQ(tagsAtFill.back(), QStringLiteral("Обновление"));
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm0_PopUp")));
}

TEST_F(TemplatesCommand, TheSessionEndingDuringALongRunStopsItAndThenEndsTheProgram)
{
    item("mnu2dc")->trigger();
    ASSERT_NE(generator(), nullptr);
    generator()->findChild<QLineEdit*>(QStringLiteral("P2"))->setText(QStringLiteral("<#>"));
    const QSignalSpy finished(app.get(), &shell::AppContext::finished);
    bool endedDuringRun = false;
    // The session manager's road: the end of the session called straight, not through a signal.
    QTimer::singleShot(300, [&] {
        app->endSession();
        endedDuringRun = !frm1() || frm1()->isUnloading();
    });
    // A count large enough that the run is still going when the timer fires.
    generator()->findChild<QLineEdit*>(QStringLiteral("P4"))->setText(QStringLiteral("2000000000"));
    generator()->findChild<QPushButton*>(QStringLiteral("K1"))->click();

    // The run stopped, nothing was closed under it, and no report waits.
    EXPECT_FALSE(endedDuringRun);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(calls().isEmpty());
    // The stopped run counted nothing: the first counter stays 0.
    EXPECT_EQ(storedCounters().value(0), QStringLiteral("0"));
    // Then the program ends as every session end does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
}

} // namespace
