// The desktop ends the session (SIGTERM) while a modal window of the main window is open.

#include "test_frm1_fixture.h"

#include "shell/fontdialogs.h"
#include "ui/filedialog.h"
#include "ui/modal.h"

#include <QApplication>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTimer>

namespace qvl::test {
namespace {

class SessionEndTest : public MainWindowTest
{
protected:
    // Starts with the program's real boxes and dialogs.
    void startReal()
    {
        QFile::remove(dbPath());
        start();
        messages->realBoxes = true;
        ui::DialogScript::setRefuseUnscripted(false);
        ui::FileDialogScript::setRefuseUnscripted(false);
    }

    // An edit of the loaded first note, not saved.
    void editFirstNote()
    {
        clickRow(0);
        ASSERT_EQ(current()[3], QStringLiteral("Покупки"));
        title()->setFocus();
        typeText(title(), QStringLiteral("!"));
        ASSERT_TRUE(frm1()->hasUnsavedChanges());
    }

    static void waitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            QTest::qWait(10);
    }

    static QPushButton* buttonOf(QWidget* dialog, const QString& caption)
    {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    // Runs open() (which enters a modal loop) and ends the session once the first modal window is
    // up; a close question that follows is answered by closeAnswer. Returns what the session end
    // met, in order: the titles of the modal windows seen.
    QStringList endSessionWhile(const std::function<void()>& open, const QString& closeAnswer)
    {
        QStringList seen;
        bool ended = false;
        QPointer<QWidget> first;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (!ended) {
                first = modal;
                seen << modal->windowTitle();
                ended = true;
                app->endSession();
                return;
            }
            if (modal == first || seen.size() > 1)
                return;
            seen << modal->windowTitle();
            if (QPushButton* b = buttonOf(modal, closeAnswer))
                b->click();
        });
        poll.start();
        open();
        waitFor([this] { return !frm1() || frm1()->isUnloading(); });
        poll.stop();
        return seen;
    }
};

struct OpenCase
{
    const char* name;
    bool edited;                       // an unsaved edit of the first note when the session ends
    std::function<void(shell::Frm1&)> open;
    QString firstTitle;                // the modal window open when the session ends
    bool closeQuestion;                // the close question follows and is answered "Нет"
};

} // namespace

TEST_F(SessionEndTest, EveryModalWindowOfTheMainWindowSurvivesTheEndOfItsWindow)
{
    const QList<OpenCase> cases = {
        {"the loader's save question", true,
         [this](shell::Frm1&) { clickRow(1); }, QStringLiteral("Зафиксировано изменение"), true},
        {"the refill's save question", true,
         [this](shell::Frm1& w) {
             group()->setCurrentIndex(1);
             emit group()->activated(1);
             QTest::qWait(400);
             (void)w;
         },
         QStringLiteral("Зафиксировано изменение"), true},
        {"the template generator's refill question", true,
         [](shell::Frm1& w) {
             // After a run the generator refills the list as it closes, asking about the edit first.
             w.mnu2dc_Click();
             QWidget* generator = ui::FindForm(QStringLiteral("Frm7"));
             ASSERT_NE(generator, nullptr);
             generator->findChild<QLineEdit*>(QStringLiteral("P4"))->setText(QStringLiteral("1"));
             ui::DialogScript::answer(ui::msg::Ok); // "Записи успешно добавлены."
             generator->findChild<QPushButton*>(QStringLiteral("K1"))->click();
             generator->close();
         },
         QStringLiteral("Зафиксировано изменение"), true},
        {"the close question", true, [](shell::Frm1& w) { w.mnu1f_Click(); },
         QStringLiteral("Зафиксировано изменение"), false},
        {"the font dialog", false,
         [this](shell::Frm1& w) {
             title()->setFocus();
             w.mnu3c_Click();
         },
         QString(), false},
        {"the colour dialog", false, [](shell::Frm1& w) { w.mnu3d_Click(); }, QString(), false},
        {"a message box", false, [](shell::Frm1& w) { w.SaveNoteAndRefreshList(); },
         QStringLiteral("Внимание"), false},
        {"the input box", false,
         [this](shell::Frm1& w) {
             clickRow(0);
             w.mnu2a_Click();
         },
         QStringLiteral("Поиск текста в заметке"), false},
        {"the file dialog", false,
         [this](shell::Frm1&) {
             ui::ChooseDatabaseFile(QString(), QStringLiteral("Открыть"), dir.path());
         },
         QStringLiteral("Открыть"), false},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        startReal();
        if (c.edited)
            editFirstNote();
        QSignalSpy finished(app.get(), &shell::AppContext::finished);
        shell::Frm1& window = *frm1();
        const QStringList seen =
            endSessionWhile([&] { c.open(window); }, QStringLiteral("Нет"));
        ASSERT_FALSE(seen.isEmpty());
        if (!c.firstTitle.isEmpty()) {
            EXPECT_EQ(seen.first(), c.firstTitle);
        }
        if (c.closeQuestion) {
            ASSERT_EQ(seen.size(), 2);
            EXPECT_EQ(seen.at(1), QStringLiteral("Зафиксировано изменение"));
        }
        // No modal loop is left; the window goes once control is back in the event loop.
        EXPECT_EQ(ui::ModalDepth(), 0);
        waitFor([&] { return finished.count() > 0; });
        EXPECT_EQ(finished.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frm1(), nullptr);
        // "Нет" at the close question (or nothing edited): the file holds the notes as they were;
        // the close question itself closed by the session end saves, as its default button does.
        const std::vector<FixtureNote> notes = readNotes(dbPath());
        const bool saved = c.edited && !c.closeQuestion;
        bool found = false;
        for (const FixtureNote& n : notes)
            found = found || n.title == QStringLiteral("Покупки!");
        EXPECT_EQ(found, saved);
        app.reset();
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::FileDialogScript::reset();
        ui::ClearKeyState();
    }
}

} // namespace qvl::test
