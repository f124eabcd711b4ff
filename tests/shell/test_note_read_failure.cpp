// A click on a title whose note cannot be read: the failure is shown, and the list points at the
// note the editors still show, so that the commands on the selected row act on it.
#include "test_menu_fixture.h"

#include "ui/textbox.h"

using namespace qvl;

namespace {

class NoteReadFailure : public test::AppTest
{
};

TEST_F(NoteReadFailure, IsShownAndADeleteForGoodAfterItTakesTheNoteOnScreenOrNothing)
{
    struct Case
    {
        const char* what;
        QString loaded; // the note on screen before the click; "" for none
    };
    const Case cases[] = {
        {"a note on screen", QStringLiteral("Покупки")},
        {"no note on screen", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stop();
        createDefaultDb();
        start();
        if (!c.loaded.isEmpty())
            clickRow(rowOfTitle(c.loaded));
        const std::optional<shell::EditorNote> loaded = app->shell().loadedNote;
        clearCalls();
        {
            test::ExclusiveLock lock(dbPath()); // another program holds the file past the wait
            clickRow(rowOfTitle(QStringLiteral("Отчёт")));
        }
        ASSERT_EQ(calls().size(), 1);
        EXPECT_EQ(calls()[0].title, QStringLiteral("Ошибка поиска.."));
        EXPECT_EQ(calls()[0].text, QStringLiteral("#3734: database is locked"));
        EXPECT_EQ(calls()[0].icon, ui::msg::Exclamation);
        EXPECT_EQ(control<QLineEdit>("P3")->text(), c.loaded);
        EXPECT_EQ(app->shell().loadedNote, loaded);
        EXPECT_EQ(ui::GetListCurSel(control<ui::ListBox>("L1")), c.loaded.isEmpty() ? -1 : rowOfTitle(c.loaded));

        // Shift+Del, "Удалить!".
        clearCalls();
        answer(ui::msg::No);
        item("mnu2fa")->trigger();
        QStringList kept{QStringLiteral("План на неделю"), QStringLiteral("Отчёт"), QStringLiteral("Покупки"),
                         QStringLiteral("(RECYCLER)Старый рецепт")};
        kept.removeAll(c.loaded);
        QStringList titles;
        for (const test::FixtureNote& note : test::readNotes(dbPath()))
            titles.append(note.title);
        EXPECT_EQ(titles, kept);
    }
}

} // namespace
