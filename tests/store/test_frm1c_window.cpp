/*
 * Tests the merge window Frm1c, which copies the notes listed from the connected database into a
 * database the user picks. SetUp connects a source of 12 notes, 5 in one group and 7 in another,
 * fills the list, and creates a one-note target. open() shows the shared window with a chooser
 * that hands out the queued chosen paths in order, then echoes the start once the queue is empty.
 * It also sends WindowActivate, and at that point the window counts the listed notes into K2's
 * caption. The tests cover refusing the connected database however its path is spelled,
 * questioning files that hold no notes, and both a good and a failed copy.
 */
#include "store/windows/Frm1c.h"

#include "store_fixture.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"
#include "ui/textbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <deque>

using namespace qvl;
using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

class MergeWindow : public StoreFixture
{
protected:
    void SetUp() override
    {
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        source = path(u"источник.qvl"_s);
        std::vector<FixtureNote> notes;
        for (int i = 0; i < 12; ++i)
            notes.push_back({i < 5 ? u"Дом"_s : u"Работа"_s, u"Заметка %1"_s.arg(i), u"текст %1"_s.arg(i)});
        connect(source, notes);
        // Fills the result list that K2 counts and the copy takes its notes from.
        store.searchNotes(false);
        target = path(u"цель.qvl"_s);
        // The target starts with one note of its own, so a full copy leaves 1 + 12 = 13.
        createNoteDb(target, {{u"Своя"_s, u"Первая"_s, u"x"_s}}, NoteDbOptions::withDescription(u"1Ї0Ї0ЇЦель"_s));
    }
    void TearDown() override
    {
        if (window)
            ui::UnloadForm(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
    }

    void open()
    {
        MergePorts ports;
        // Checks the dialog title on every call, not only the first.
        ports.chooseDatabaseFile = [this](const QString& start, const QString& title) {
            starts << start;
            EXPECT_EQ(title, u"Укажите файл БД"_s);
            // An empty queue echoes the start, which the window reads as a cancel.
            if (chosen.empty())
                return start;
            const QString answer = chosen.front();
            chosen.pop_front();
            return answer;
        };
        // ShowMergeWindow hands back the window already loaded, if there is one.
        window = ShowMergeWindow(store, std::move(ports));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        activate();
    }

    // Sends the activation event directly rather than waiting for the window manager, so the
    // recount happens at a known point.
    void activate()
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &e);
    }

    template <class T> T* child(const char* name) const
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

    QPushButton* k2() const { return child<QPushButton>("K2"); }

    QPointer<Frm1c> window;
    QStringList starts;
    // Answers are taken from the front, one per chooser call, in the order the test queued them.
    std::deque<QString> chosen;
    QString source;
    QString target;
};

TEST_F(MergeWindow, ShowsItsControls)
{
    open();
    EXPECT_EQ(window->objectName(), u"Frm1c"_s);
    EXPECT_TRUE(ui::IsFormLoaded(u"Frm1c"_s));
    EXPECT_EQ(window->windowTitle(), u"Слияние баз данных"_s);
    EXPECT_EQ(window->size(), QSize(439, 202));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    auto* p0 = child<QPlainTextEdit>("P0");
    EXPECT_EQ(ui::GetText(p0), u"Условия выгрузки:\r\n"
                               "-> Данные выгружаются из ТЕКУЩЕЙ подключенной БД В УКАЗАННУЮ пользователем;\r\n"
                               "-> Объем выгружаемых заметок регулируется текущими фильтрами программы.\r\n"_s);
    EXPECT_EQ(p0->geometry(), QRect(4, 4, 429, 89));
    EXPECT_EQ(child<QLabel>("P1c")->text(), u"БД, в которую будут выгружены данные:"_s);
    EXPECT_EQ(child<QLabel>("P1c")->buddy(), child<QLineEdit>("P1"));
    EXPECT_EQ(child<QLineEdit>("P1")->geometry(), QRect(4, 124, 295, 19));
    EXPECT_TRUE(child<QLineEdit>("P1")->text().isEmpty());
    EXPECT_EQ(child<QPushButton>("K1")->text(), u"Указать БД"_s);
    EXPECT_TRUE(k2()->font().bold());
    EXPECT_FALSE(k2()->isEnabled());

    // One shared window.
    EXPECT_EQ(ShowMergeWindow(store, {}), window.data());
    EXPECT_EQ(ui::LoadedFormCount(), 1);
}

TEST_F(MergeWindow, TheButtonCountsTheListedNotesAtEveryActivation)
{
    open();
    EXPECT_EQ(k2()->text(), u"Выгрузить данные (12) в указанную БД"_s);
    // The lower-case filter still matches the five notes of "Дом".
    store.state().groupFilter = u"дом"_s;
    store.searchNotes(false);
    // The caption only changes on activation, after the list refill above.
    activate();
    EXPECT_EQ(k2()->text(), u"Выгрузить данные (5) в указанную БД"_s);
}

TEST_F(MergeWindow, TheConnectedDatabaseIsRefusedHoweverItsPathIsSpelled)
{
    const QString link = path(u"ссылка.qvl"_s);
    // A symbolic link to the connected file is the second spelling; the "подпапка/.." path below
    // is the third.
    ASSERT_TRUE(QFile::link(source, link));
    QDir(dir.path()).mkdir(u"подпапка"_s);
    chosen = {source, link, dir.path() + u"/подпапка/../источник.qvl"_s};
    open();
    // Each click takes the next queued path, and each one resolves to the connected file.
    for (int i = 0; i < 3; ++i)
        click("K1");
    ASSERT_EQ(host.messages.messages.size(), 3u);
    for (const RecordedMessage& m : host.messages.messages) {
        EXPECT_EQ(m.text, u"Указанная база подключена в настоящий момент."_s);
        EXPECT_EQ(m.title, u"Указание активной базы"_s);
        EXPECT_EQ(m.icon, MsgIcon::Information);
    }
    // Since nothing was accepted, all three dialogs start in the connected database's folder, with
    // a trailing slash.
    EXPECT_EQ(starts, QStringList(3, dir.path() + u"/"_s)); // the connected database's folder
    EXPECT_TRUE(child<QLineEdit>("P1")->text().isEmpty());
    EXPECT_FALSE(k2()->isEnabled());
}

TEST_F(MergeWindow, CancelChangesNothing)
{
    open();
    click("K1"); // nothing queued: the dialog gives its start back
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_TRUE(child<QLineEdit>("P1")->text().isEmpty());
    EXPECT_FALSE(k2()->isEnabled());
}

TEST_F(MergeWindow, AFileThatIsNoNoteDatabaseIsQuestionedAndAnotherOneCanBeChosen)
{
    const QString text = path(u"текст.txt"_s);
    createTextFile(text);
    chosen = {text, target};
    // One Yes: the text file raises the question, Yes reopens the chooser, and the target is then
    // accepted, so the chooser runs twice.
    host.messages.answers = {MsgResult::Yes};
    open();
    click("K1");
    const RecordedMessage& question = onlyMessage();
    EXPECT_EQ(question.text, u"Указанный файл не подходит для данной\r\nпрограммы! Указать другой?"_s);
    EXPECT_EQ(question.title, u"Ошибка распознавания БД"_s);
    EXPECT_EQ(question.icon, MsgIcon::Exclamation);
    EXPECT_EQ(question.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(starts, QStringList(2, dir.path() + u"/"_s));
    EXPECT_EQ(child<QLineEdit>("P1")->text(), target);
    EXPECT_TRUE(k2()->isEnabled());

    // No ends the search; the accepted target stays, and the next search starts in its folder.
    QDir(dir.path()).mkdir(u"другие"_s);
    // A file with a database suffix but text inside is still questioned, because the check looks
    // at the file itself.
    const QString elsewhere = dir.path() + u"/другие/не та.qvl"_s;
    createTextFile(elsewhere);
    chosen = {elsewhere};
    host.messages.answers = {MsgResult::No};
    click("K1");
    EXPECT_EQ(starts.last(), dir.path() + u"/"_s);
    EXPECT_EQ(child<QLineEdit>("P1")->text(), target);
    EXPECT_TRUE(k2()->isEnabled());
}

TEST_F(MergeWindow, CopyingReportsTheNumberAndCloses)
{
    chosen = {target};
    open();
    click("K1");
    click("K2");
    const RecordedMessage& m = onlyMessage();
    // 12 is every listed note, since no filter is set.
    EXPECT_EQ(m.text, u"Процесс опирования данных успешно завершен.\r\nБыло скопировано: 12 записей."_s);
    EXPECT_EQ(m.title, u"Слияние баз данных"_s);
    EXPECT_EQ(m.icon, MsgIcon::Information);
    // A successful copy unloads the window.
    EXPECT_FALSE(ui::IsFormLoaded(u"Frm1c"_s));
    EXPECT_EQ(readNotes(target).size(), 13u);
    // The description's leading field goes from 1 to 13 with the note count, and the rest stays as
    // it was.
    EXPECT_EQ(readProperty(target, u"Data1"_s, u"Description"_s), u"13Ї0Ї0ЇЦель"_s);
}

TEST_F(MergeWindow, AFailedCopyKeepsTheWindowAndTheTarget)
{
    chosen = {target};
    open();
    click("K1");
    // Keeps the target's bytes so the test can show that a failed copy left it unchanged.
    const QByteArray before = fileBytes(target);
    {
        // The lock lasts until the end of the block, so K2 runs while another holder has the
        // target and the lock is gone before the bytes are compared.
        ExclusiveLock lock(target);
        click("K2");
    }
    const RecordedMessage& m = onlyMessage();
    EXPECT_EQ(m.text, u"Произошла ошибка."_s);
    EXPECT_EQ(m.title, u"Слияние баз данных"_s);
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_TRUE(ui::IsFormLoaded(u"Frm1c"_s));
    EXPECT_EQ(fileBytes(target), before);
}

TEST_F(MergeWindow, ATargetEditedIntoTheConnectedDatabaseIsRefused)
{
    chosen = {target};
    open();
    click("K1");
    // After K1 accepted the target, P1 is edited by hand; K2 checks again, and "/./" still
    // resolves to the connected file.
    child<QLineEdit>("P1")->setText(dir.path() + u"/./источник.qvl"_s);
    click("K2");
    EXPECT_EQ(onlyMessage().text, u"Указанная база подключена в настоящий момент."_s);
    // The source still has its 12 notes, so nothing was copied into itself.
    EXPECT_EQ(readNotes(source).size(), 12u);
    EXPECT_TRUE(ui::IsFormLoaded(u"Frm1c"_s));
}

} // namespace
