#include "test_menu_fixture.h"

#include "ui/core/textutil.h"
#include "ui/textbox.h"

#include <QCheckBox>
#include <QLabel>

using namespace qvl;
using qvl::ui::msg::No;
using qvl::ui::msg::Yes;

namespace {

const QString kDeleteTitle = QStringLiteral("Удаление заметки");
const QString kBinTitle = QStringLiteral("Удаление/ восстановление заметки из корзины");
const QStringList kDeleteCaptions{QStringLiteral("В корзину.."), QStringLiteral("Удалить!"), QStringLiteral("Отмена")};
const QStringList kBinCaptions{QStringLiteral("Удалить!"), QStringLiteral("Восстанов.."), QStringLiteral("Отмена")};

class RecycleBin : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createDefaultDb();
        start();
        ASSERT_TRUE(app->store().state().isConnected);
    }

    void openBinView()
    {
        item("mnu2fb")->trigger();
        ASSERT_TRUE(app->store().state().recycleBinView);
    }
    void selectTitle(const QString& title)
    {
        const int row = rowOfTitle(title);
        ASSERT_GE(row, 0) << title.toStdString();
        clickRow(row);
        clearCalls();
    }
    // The dialog of the last delete command.
    const ui::DialogCall& lastDialog() const { return calls().last(); }
};

TEST_F(RecycleBin, MoveFindRestoreAndDeleteChangeTheDatabaseExactly)
{
    // Into the bin: only the title changes.
    selectTitle(QStringLiteral("Отчёт"));
    answer(Yes);
    item("mnu2fa")->trigger();
    ASSERT_FALSE(calls().isEmpty());
    EXPECT_EQ(calls().first().title, kDeleteTitle);
    EXPECT_EQ(calls().first().captions, kDeleteCaptions);
    auto notes = test::readNotes(dbPath());
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[1].title, QStringLiteral("(RECYCLER)Отчёт"));
    EXPECT_EQ(notes[1].group, QStringLiteral("Работа"));
    EXPECT_EQ(notes[1].text, QStringLiteral("Итоги квартала"));
    EXPECT_EQ(rowOfTitle(QStringLiteral("(RECYCLER)Отчёт")), -1);
    EXPECT_EQ(rowOfTitle(QStringLiteral("Отчёт")), -1);

    // The bin view lists it; restoring takes exactly the mark off.
    openBinView();
    EXPECT_EQ(control<QLabel>("L1c")->text(), QStringLiteral("Заметки (корзина):"));
    EXPECT_EQ(listTitles(),
              QStringList({QStringLiteral("(RECYCLER)Старый рецепт"), QStringLiteral("(RECYCLER)Отчёт")}));
    selectTitle(QStringLiteral("(RECYCLER)Отчёт"));
    answer(No);
    item("mnu2fa")->trigger();
    EXPECT_EQ(calls().first().title, kBinTitle);
    EXPECT_EQ(calls().first().captions, kBinCaptions);
    notes = test::readNotes(dbPath());
    EXPECT_EQ(notes[1].title, QStringLiteral("Отчёт"));

    // Deleting another for good removes that row and counts it.
    selectTitle(QStringLiteral("(RECYCLER)Старый рецепт"));
    answer(Yes);
    item("mnu2fa")->trigger();
    notes = test::readNotes(dbPath());
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& n : notes)
        EXPECT_NE(n.title, QStringLiteral("(RECYCLER)Старый рецепт"));
    EXPECT_EQ(storedCounters(), QStringList({QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_TRUE(listTitles().isEmpty());
    EXPECT_TRUE(control<QLineEdit>("P3")->text().isEmpty());

    // Back to the ordinary view.
    item("mnu2fb")->trigger();
    EXPECT_EQ(control<QLabel>("L1c")->text(), QStringLiteral("Заметки:"));
    EXPECT_EQ(rowOfTitle(QStringLiteral("Отчёт")), 1);
}

TEST_F(RecycleBin, DefaultButtonFollowsTheLastChoice)
{
    test::execSql(dbPath(), QStringLiteral("INSERT INTO Data1(ProgramLanguage,TitleFunction,TextFunction) "
                                           "VALUES('Дом','(RECYCLER)Второй','x')"));
    app->store().searchNotes(false);
    const int cancel = ui::msg::Cancel;
    struct Step
    {
        bool inBin;
        const char16_t* title;
        int answer;
        int expectedDefault; // index of the default button shown
    };
    // The memory starts at 0; it is 0 after the first button of either dialog, 256 after the second.
    const Step steps[] = {
        {false, u"Покупки", cancel, 0},                // "В корзину.."
        {true, u"(RECYCLER)Старый рецепт", cancel, 1}, // "Восстанов.."
        {true, u"(RECYCLER)Старый рецепт", No, 1},     // restored: 256
        {false, u"Покупки", cancel, 1},                // "Удалить!"
        {true, u"(RECYCLER)Второй", cancel, 0},        // "Удалить!"
        {false, u"Покупки", Yes, 1},                   // into the bin: 0
        {false, u"Отчёт", cancel, 0},
        {true, u"(RECYCLER)Покупки", cancel, 1},
        {false, u"Отчёт", No, 0}, // deleted for good: 256
        {true, u"(RECYCLER)Второй", cancel, 0},
        {true, u"(RECYCLER)Второй", Yes, 0}, // deleted for good: 0
        {true, u"(RECYCLER)Покупки", cancel, 1},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.inBin != app->store().state().recycleBinView)
            item("mnu2fb")->trigger();
        selectTitle(QString::fromUtf16(s.title));
        answer(s.answer);
        item("mnu2fa")->trigger();
        ASSERT_FALSE(calls().isEmpty());
        EXPECT_EQ(calls().first().title, s.inBin ? kBinTitle : kDeleteTitle);
        EXPECT_EQ(calls().first().defaultIndex, s.expectedDefault);
    }
    EXPECT_EQ(test::readNotes(dbPath()).size(), 3u);
}

// The bin view lists a title whose mark is in another letter case; the command treats it as the
// list does: the bin's dialog, never a second mark, and a restore that brings it back.
TEST_F(RecycleBin, MarkInAnotherCaseIsTheBinAsTheListSaysAndIsRestored)
{
    for (const QString& title : {QStringLiteral("(recycler)Покупки"), QStringLiteral("(Recycler)Покупки")}) {
        SCOPED_TRACE(title.toStdString());
        test::execSql(dbPath(),
                      QStringLiteral("UPDATE Data1 SET TitleFunction='") + title + QStringLiteral("' WHERE id=3"));
        app->store().searchNotes(false);
        EXPECT_EQ(rowOfTitle(title), -1) << "not in the ordinary list";
        openBinView();
        selectTitle(title);

        answer(ui::msg::Cancel);
        item("mnu2fa")->trigger();
        ASSERT_FALSE(calls().isEmpty());
        EXPECT_EQ(calls().first().title, kBinTitle);
        EXPECT_EQ(calls().first().captions, kBinCaptions);
        EXPECT_EQ(test::readNotes(dbPath())[2].title, title) << "Cancel changes nothing";

        clearCalls();
        answer(No); // "Восстанов.."
        item("mnu2fa")->trigger();
        EXPECT_EQ(test::readNotes(dbPath())[2].title, QStringLiteral("Покупки"));
        item("mnu2fb")->trigger();
        ASSERT_FALSE(app->store().state().recycleBinView);
        EXPECT_GE(rowOfTitle(QStringLiteral("Покупки")), 0) << "back in the ordinary list";
    }
}

// Another program changed the note after it was loaded, and "Нет" declines to write over it: the
// move into or out of the bin is not made, and the editors show the note as they did.
TEST_F(RecycleBin, AMoveDeclinedOverAnotherProgramsChangeLeavesTheEditorsAsTheyWere)
{
    struct Case
    {
        const char* what;
        bool binView;
        QString title;
        int choice; // "В корзину.." or "Восстанов.."
        qint64 id;
    };
    const Case cases[] = {
        {"into the bin", false, QStringLiteral("Отчёт"), Yes, 2},
        {"out of the bin", true, QStringLiteral("(RECYCLER)Старый рецепт"), No, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.binView)
            openBinView();
        selectTitle(c.title);
        const QString shownText = ui::GetText(control<QPlainTextEdit>("P4"));
        test::execSql(dbPath(), QStringLiteral("UPDATE Data1 SET TextFunction='чужая правка' WHERE id=%1").arg(c.id));
        answer(c.choice);
        answer(No); // "Записать поверх?"
        item("mnu2fa")->trigger();
        ASSERT_EQ(calls().size(), 2);
        EXPECT_EQ(
            calls()[1].text,
            QStringLiteral("Заметка изменена другой программой после того, как была открыта.\r\nЗаписать поверх?"));

        auto* title = control<QLineEdit>("P3");
        EXPECT_EQ(title->text(), c.title);
        EXPECT_EQ(ui::GetText(control<QPlainTextEdit>("P4")), shownText);
        EXPECT_FALSE(ui::DataChanged(title));
        // An edit left behind would hold the next case's bin toggle on its save question.
        ASSERT_FALSE(frm1()->hasUnsavedChanges());
        const auto notes = test::readNotes(dbPath());
        EXPECT_EQ(notes[std::size_t(c.id - 1)].title, c.title);
        EXPECT_EQ(notes[std::size_t(c.id - 1)].text, QStringLiteral("чужая правка"));
        clearCalls();
    }
}

TEST_F(RecycleBin, RefusesWithoutASelectionOrWithPendingEditsAndIgnoresReadOnly)
{
    // Nothing selected.
    item("mnu2fa")->trigger();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Заметка не выбрана!"));
    EXPECT_EQ(calls()[0].title, QStringLiteral("Ошибка"));

    // An unsaved edit of the text.
    selectTitle(QStringLiteral("Покупки"));
    control<QPlainTextEdit>("P4")->setPlainText(QStringLiteral("Хлеб, молоко, сыр"));
    item("mnu2fa")->trigger();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Зафикисровано изменение"));
    EXPECT_EQ(calls()[0].text,
              ui::core::WordWrapText(QStringLiteral("Данные изменены. Сохраните изменения и попробуйте еще раз."), 35));

    // Read-only: nothing at all, from the menu or replayed.
    selectTitle(QStringLiteral("Покупки"));
    control<QCheckBox>("F2")->setChecked(true);
    frm1()->mnu2fa_Click();
    setSetting(shell::row::Master, shell::kTrue);
    setSetting(shell::row::MyCommand, shell::kTrue);
    setSetting(shell::row::MyCommandValue, QStringLiteral("mnu2fa_Click"));
    control<QPushButton>("K3")->click();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(test::readNotes(dbPath()).size(), 4u);
}

TEST_F(RecycleBin, ShiftDeleteInTheTextBoxReachesTheCommand)
{
    frm1()->show();
    frm1()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm1()));
    selectTitle(QStringLiteral("Покупки"));
    auto* p4 = control<QPlainTextEdit>("P4");
    p4->setFocus();
    answer(ui::msg::Cancel);
    QTest::keyClick(p4, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, kDeleteTitle);
    // The editor did not cut its text.
    EXPECT_EQ(ui::GetText(p4), QStringLiteral("Хлеб, молоко"));
}

TEST_F(RecycleBin, BinToggleAsksAboutAnUnsavedEditFirst)
{
    selectTitle(QStringLiteral("Покупки"));
    control<QPlainTextEdit>("P4")->setPlainText(QStringLiteral("Хлеб, молоко, сыр"));
    answer(Yes);
    item("mnu2fb")->trigger();
    ASSERT_FALSE(calls().isEmpty());
    EXPECT_EQ(calls()[0].text, QStringLiteral("Данные были изменены.\r\nСохраняемся?"));
    EXPECT_EQ(test::readNotes(dbPath())[2].text, QStringLiteral("Хлеб, молоко, сыр"));
    EXPECT_TRUE(app->store().state().recycleBinView);
}

} // namespace
