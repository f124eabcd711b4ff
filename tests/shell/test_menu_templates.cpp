#include "test_menu_fixture.h"

#include "tools/windows/Frm7.h"

#include <QComboBox>
#include <QPushButton>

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
    control<QLineEdit>("P3")->setText(QStringLiteral("изменено"));
    runGenerator(QStringLiteral("4"));
    EXPECT_EQ(titlesShown(), QStringList{QStringLiteral("Выполнено без ошибок")});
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

} // namespace
