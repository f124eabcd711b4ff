// The desktop ends the session while a modal window of the main window is open. Every road (a
// logout, SIGTERM, SIGHUP) reaches endSession(), which these tests call; tests/xsmp drives the roads.

#include "test_frm1_fixture.h"

#include "shell/fontdialogs.h"
#include "shell/print.h"
#include "ui/filedialog.h"
#include "ui/modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPrinter>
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
        ASSERT_EQ(loadedNote()->title, QStringLiteral("Покупки"));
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
    // up, then waits for the program to end. Nobody answers anything. A modal window still open
    // 5 s after the session ended waited for an answer: it is recorded in `waited` and closed, so
    // that the test fails instead of hanging. Returns the titles of the modal windows seen.
    QStringList endSessionWhile(const std::function<void()>& open, bool endAtOnce = false)
    {
        QStringList seen;
        waited.clear();
        bool ended = false;
        QElapsedTimer sinceEnd;
        QPointer<QWidget> last;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (modal != last) {
                last = modal;
                seen << modal->windowTitle();
            }
            if (!ended) {
                ended = true;
                sinceEnd.start();
                app->endSession();
                return;
            }
            if (sinceEnd.elapsed() > 5000) {
                waited << modal->windowTitle();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(ui::msg::No);
            }
        });
        poll.start();
        if (endAtOnce) {
            ended = true;
            sinceEnd.start();
            app->endSession();
        } else {
            open();
        }
        waitFor([this] { return !frm1() || frm1()->isUnloading(); });
        poll.stop();
        return seen;
    }

    // After the session end: the program ended once, with no loop left and its window gone.
    void expectEnded(const QSignalSpy& finished)
    {
        EXPECT_TRUE(waited.isEmpty()) << waited.join(u',').toStdString();
        EXPECT_EQ(ui::ModalDepth(), 0);
        waitFor([&] { return finished.count() > 0; });
        EXPECT_EQ(finished.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frm1(), nullptr);
    }

    void resetProgram()
    {
        app.reset();
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::FileDialogScript::reset();
        ui::ClearKeyState();
    }

    QStringList waited;
};

struct OpenCase
{
    const char* name;
    bool edited;                       // an unsaved edit of the first note when the session ends
    std::function<void(shell::Frm1&)> open;
    QString firstTitle; // the modal window open when the session ends
};

} // namespace

TEST_F(SessionEndTest, EveryModalWindowOfTheMainWindowSurvivesTheEndOfItsWindow)
{
    const QList<OpenCase> cases = {
        {"the loader's save question", true, [this](shell::Frm1&) { clickRow(1); },
         QStringLiteral("Зафиксировано изменение")},
        {"the refill's save question", true,
         [this](shell::Frm1&) {
             const int work = group()->findText(QStringLiteral("Работа"));
             group()->setCurrentIndex(work);
             emit group()->activated(work);
             QTest::qWait(400);
         },
         QStringLiteral("Зафиксировано изменение")},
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
         QStringLiteral("Зафиксировано изменение")},
        {"the close question", true, [](shell::Frm1& w) { w.mnu1f_Click(); },
         QStringLiteral("Зафиксировано изменение")},
        {"the font dialog", false,
         [this](shell::Frm1& w) {
             title()->setFocus();
             w.mnu3c_Click();
         },
         QString()},
        {"the colour dialog", false, [](shell::Frm1& w) { w.mnu3d_Click(); }, QString()},
        {"a message box", false, [](shell::Frm1& w) { w.SaveNoteAndRefreshList(); }, QStringLiteral("Внимание")},
        {"the input box", false,
         [this](shell::Frm1& w) {
             clickRow(0);
             w.mnu2a_Click();
         },
         QStringLiteral("Поиск текста в заметке")},
        {"the file dialog", false,
         [this](shell::Frm1&) { ui::ChooseDatabaseFile(QString(), QStringLiteral("Открыть"), dir.path()); },
         QStringLiteral("Открыть")},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        startReal();
        if (c.edited)
            editFirstNote();
        QSignalSpy finished(app.get(), &shell::AppContext::finished);
        shell::Frm1& window = *frm1();
        const QStringList seen = endSessionWhile([&] { c.open(window); });
        ASSERT_FALSE(seen.isEmpty());
        if (!c.firstTitle.isEmpty()) {
            EXPECT_EQ(seen.first(), c.firstTitle);
        }
        expectEnded(finished);
        // An edit is saved whichever question was open, into the note's own group.
        const std::vector<FixtureNote> notes = readNotes(dbPath());
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes[0].title, c.edited ? QStringLiteral("Покупки!") : QStringLiteral("Покупки"));
        EXPECT_EQ(notes[0].group, QStringLiteral("Дом"));
        resetProgram();
    }
}

// One session end while a note is edited: no question waits, the edit is saved into the group the
// note was loaded with, and the program ends.
TEST_F(SessionEndTest, AnEditedNoteIsSavedAndTheProgramEndsWhicheverQuestionIsOpen)
{
    struct EditCase
    {
        const char* name;
        std::function<void()> open; // nothing: no question is open when the session ends
        bool saveFails;
    };
    const QList<EditCase> cases = {
        {"(a) the loader's question", [this] { clickRow(1); }, false},
        {"(b) the refill question after a group was picked",
         [this] {
             const int work = group()->findText(QStringLiteral("Работа"));
             ASSERT_GE(work, 0);
             group()->setCurrentIndex(work);
             emit group()->activated(work);
             QTest::qWait(400);
         },
         false},
        {"(c) no question open", {}, false},
        {"(d) the save at close fails", {}, true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        startReal();
        editFirstNote();
        QSignalSpy finished(app.get(), &shell::AppContext::finished);
        QStringList seen;
        {
            std::optional<ExclusiveLock> lock;
            if (c.saveFails)
                lock.emplace(dbPath());
            seen = c.open ? endSessionWhile(c.open) : endSessionWhile({}, true);
        }
        if (c.open) {
            ASSERT_FALSE(seen.isEmpty());
            EXPECT_EQ(seen.first(), QStringLiteral("Зафиксировано изменение"));
        }
        expectEnded(finished);
        const std::vector<FixtureNote> notes = readNotes(dbPath());
        ASSERT_EQ(notes.size(), cyrillicNotes().size());
        EXPECT_EQ(notes[0].title, c.saveFails ? QStringLiteral("Покупки") : QStringLiteral("Покупки!"));
        EXPECT_EQ(notes[0].group, QStringLiteral("Дом"));
        EXPECT_EQ(notes[0].text, QStringLiteral("Хлеб\r\nМолоко"));
        resetProgram();
    }
}

// Another program changed the note after it was loaded: at the end of the session nobody can say
// whether to write over it, so its change stays and the edit is kept as a new note beside it.
TEST_F(SessionEndTest, AnEditOfANoteChangedElsewhereIsKeptAsANewNote)
{
    struct ConflictCase
    {
        const char* name;
        std::function<void()> open; // nothing: no question is open when the session ends
    };
    const QList<ConflictCase> cases = {
        {"the close question saves", {}},
        {"the write-over question of a save is open", [this] { frm1()->SaveNoteAndRefreshList(); }},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.name);
        startReal();
        editFirstNote();
        execSql(dbPath(), QStringLiteral("UPDATE Data1 SET TextFunction='чужая правка' WHERE id=1"));
        QSignalSpy finished(app.get(), &shell::AppContext::finished);
        const QStringList seen = c.open ? endSessionWhile(c.open) : endSessionWhile({}, true);
        if (c.open) {
            ASSERT_FALSE(seen.isEmpty());
            EXPECT_EQ(seen.first(), QStringLiteral("Внимание!"));
        }
        expectEnded(finished);
        const std::vector<FixtureNote> notes = readNotes(dbPath());
        ASSERT_EQ(notes.size(), cyrillicNotes().size() + 1);
        EXPECT_EQ(notes[0].title, QStringLiteral("Покупки"));
        EXPECT_EQ(notes[0].text, QStringLiteral("чужая правка"));
        EXPECT_EQ(notes.back().group, QStringLiteral("Дом"));
        EXPECT_EQ(notes.back().title, QStringLiteral("Покупки!"));
        EXPECT_EQ(notes.back().text, QStringLiteral("Хлеб\r\nМолоко"));
        resetProgram();
    }
}

// A question whose answer would delete, move or rewrite notes, print or start other work takes the
// answer that does nothing when the session ends; so does every other question.
TEST_F(SessionEndTest, EveryQuestionThatWouldActEndsDoingNothing)
{
    struct QuestionCase
    {
        const char* name;
        std::function<void()> open;
        QString title; // of the question open when the session ends
    };
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    const QList<QuestionCase> cases = {
        {"duplicate removal", [this] { frm1()->mnu1df_Click(); }, QStringLiteral("Запрос пользователю")},
        {"print",
         [this] {
             clickRow(0);
             frm1()->mnu1j_Click();
         },
         QStringLiteral("Подсистема печати")},
        {"delete a note",
         [this] {
             clickRow(0);
             frm1()->mnu2fa_Click();
         },
         QStringLiteral("Удаление заметки")},
        {"delete or restore a note in the bin",
         [this] {
             frm1()->mnu2fb_Click(); // the bin view
             const int row = int(listTitles().indexOf(QStringLiteral("(RECYCLER)Старое")));
             ASSERT_GE(row, 0);
             clickRow(row);
             frm1()->mnu2fa_Click();
         },
         QStringLiteral("Удаление/ восстановление заметки из корзины")},
        {"compaction", [this] { frm1()->mnu1dd_Click(); }, QStringLiteral("Сжать и восстановить БД")},
        {"group deletion",
         [this] {
             frm1()->mnu2bc_Click();
             QWidget* groups = ui::FindForm(QStringLiteral("Frm3"));
             ASSERT_NE(groups, nullptr);
             groups->findChild<QComboBox*>(QStringLiteral("P1"))->setCurrentText(QStringLiteral("Дом"));
             auto* remove = groups->findChild<QPushButton*>(QStringLiteral("K1"));
             ASSERT_TRUE(remove->isEnabled());
             remove->click();
         },
         QStringLiteral("Требуется подтверждение")},
        {"quick add of an empty clipboard",
         [this] {
             ui::SetClipboardText(QString());
             frm1()->mnu2dbb_Click();
         },
         QStringLiteral("Быстрое добавление из буфера обмена")},
        {"the database title's input box", [this] { frm1()->mnu1db_Click(); }, QString()},
        {"another file, after one that holds no notes",
         [this] {
             QFile other(path(QStringLiteral("other.txt")));
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write("no notes");
             other.close();
             frm1()->mnu1a_Click();
             QWidget* open = ui::FindForm(QStringLiteral("Frm1b"));
             ASSERT_NE(open, nullptr);
             ui::FileDialogScript::answer(other.fileName());
             open->findChild<QPushButton*>(QStringLiteral("K1"))->click();
         },
         QStringLiteral("Ошибка распознавания БД")},
    };
    std::vector<FixtureNote> notes = cyrillicNotes();
    notes.push_back(notes[1]); // a copy for the duplicate removal
    notes.push_back({QStringLiteral("Дом"), QStringLiteral("(RECYCLER)Старое"), QStringLiteral("в корзине")});
    shell::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return shell::PrinterChoice{std::move(printer), QStringLiteral("Принтер в PDF")};
    });
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath());
        QFile::remove(pdf);
        start(notes);
        messages->realBoxes = true;
        ui::DialogScript::setRefuseUnscripted(false);
        const std::vector<FixtureNote> before = readNotes(dbPath());
        const QByteArray bytes = fileBytes(dbPath());
        QSignalSpy finished(app.get(), &shell::AppContext::finished);
        const QStringList seen = endSessionWhile(c.open);
        ASSERT_FALSE(seen.isEmpty());
        if (!c.title.isEmpty()) {
            EXPECT_EQ(seen.first(), c.title);
        }
        expectEnded(finished);
        EXPECT_EQ(readNotes(dbPath()), before);
        EXPECT_EQ(fileBytes(dbPath()), bytes);
        EXPECT_FALSE(QFile::exists(pdf));
        resetProgram();
    }
    shell::SetPrinterSource({});
}

} // namespace qvl::test
