/*
 * Tests the note template generator Frm7 and its text-request window Frm7a. GeneratorWindow runs
 * Frm7 against a note database that the StoreFixture creates with two notes and a four-part
 * description. A test fills the group, title, template and count fields and clicks K1, then reads
 * the notes past the first two and the dialogs the script recorded. Templates with <@> ask for
 * text through Frm7a during the run. A QTimer callback polls for that window and answers it from
 * inside the run's modal loop. RequestWindow tests Frm7a on its own: the clipboard watch,
 * auto-accept, accept keys, the give-up question and file drops. The last test checks how
 * Frm7aPrompter copies a TextRequest into the window and reads the answer back.
 */
#include "tools/windows/Frm7.h"
#include "tools/windows/Frm7a.h"
#include "tools_fakes.h"

#include "store/store_fixture.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/runguard.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/viewers.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::tools;
using qvl::tools::testing::U;

namespace {

// Separator between the parts of the database's Description property; tests read its first part to
// check that a run leaves it at "0".
const QChar kSep = QChar(0x0407);

class GeneratorWindow : public test::StoreFixture
{
protected:
    void SetUp() override
    {
        // Both scripts are reset and set to refuse unscripted calls, so any dialog or text request
        // a test does not expect is recorded rather than waiting for a user.
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        TextRequestScript::reset();
        TextRequestScript::setRefuseUnscripted(true);
        file = path(QStringLiteral("notes.qvl"));
        store.buildPcUserStamp();
        // Two fixture notes, each given as group, title and text, plus a description of four parts
        // joined by kSep.
        connect(file, {{U("Дом"), U("Покупки"), U("Хлеб")}, {U("Работа"), U("План"), U("Пн")}},
                test::NoteDbOptions::withDescription(QStringLiteral("0") + kSep + QStringLiteral("0") + kSep +
                                                     QStringLiteral("0") + kSep + U("Мои")));
        store.state().groupTable.open = true;
        // Group table state with the two groups; the group combo lists these entries.
        store.state().groupTable.groups = QStringList{U("Дом"), U("Работа")};
    }
    void TearDown() override
    {
        // Request windows, the pop-up and probe forms are loaded forms too, so all of them are
        // closed here.
        for (QWidget* w : ui::LoadedForms())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        TextRequestScript::reset();
    }

    Frm7* open()
    {
        TemplateWindowPorts ports;
        ports.messages = &host.messages;
        // Counts list refreshes; tests check that one happens only when a window closes after a
        // successful run.
        ports.refillNoteList = [this] { ++refills; };
        window = ShowTemplateGenerator(store, state, std::move(ports));
        return window;
    }
    void close()
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T = QWidget> T* field(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    QComboBox* group() const { return field<QComboBox>("P1"); }
    QLineEdit* title() const { return field<QLineEdit>("P2"); }
    QPlainTextEdit* text() const { return field<QPlainTextEdit>("P3"); }
    QLineEdit* count() const { return field<QLineEdit>("P4"); }
    void fill(const QString& g, const QString& t, const QString& x, const QString& n)
    {
        group()->setEditText(g);
        title()->setText(t);
        text()->setPlainText(ui::ToLf(x));
        count()->setText(n);
    }
    void run()
    {
        // Reset before each click, so shown() and calls() describe this run alone.
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        window->findChild<QPushButton*>(QStringLiteral("K1"))->click();
    }
    // One "title|text" entry per recorded dialog, in order.
    QStringList shown() const
    {
        QStringList s;
        for (const auto& c : ui::DialogScript::calls())
            s << c.title + u'|' + c.text;
        return s;
    }
    std::vector<test::FixtureNote> added() const
    {
        auto notes = test::readNotes(file);
        // Drops the two notes created in SetUp, leaving only what runs added.
        notes.erase(notes.begin(), notes.begin() + 2);
        return notes;
    }

    QString file;
    ToolsState state;
    QPointer<Frm7> window;
    int refills = 0;
};

TEST_F(GeneratorWindow, OpensWithTheDefaultsAndLaterWithTheValuesOfTheLastRun)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(window->windowTitle().isEmpty(), false);
    EXPECT_EQ(group()->currentText(), QStringLiteral("_Test_generators_record"));
    // Both groups from the group table are listed, while the edit text shows the default group
    // name.
    EXPECT_EQ(group()->count(), 2);
    // Read by its label, with the group it holds as its value; still a combo box with its list
    // and its line edit.
    QAccessibleInterface* groupA11y = QAccessible::queryAccessibleInterface(group());
    ASSERT_NE(groupA11y, nullptr);
    EXPECT_EQ(groupA11y->role(), QAccessible::ComboBox);
    EXPECT_EQ(groupA11y->text(QAccessible::Name), U("Группа:"));
    EXPECT_EQ(groupA11y->text(QAccessible::Value), QStringLiteral("_Test_generators_record"));
    // The accessible combo has two children: its drop-down view and its line edit.
    ASSERT_EQ(groupA11y->childCount(), 2);
    EXPECT_EQ(groupA11y->child(0)->object(), static_cast<QObject*>(group()->view()));
    EXPECT_EQ(groupA11y->child(1)->object(), static_cast<QObject*>(group()->lineEdit()));
    EXPECT_EQ(title()->text(), U("Текст заголовка (<#>)"));
    EXPECT_EQ(ui::GetText(text()), U("Текст заметки #: <~(6,15)> + стандартный текст после\r\n"
                                     "Вторая строка: <~(16+2,20)> + стандартный текст после2\r\n"
                                     "3стр: <~(4,3)> q <~(4,3)> q <~(4,3)>\r\n"));
    EXPECT_EQ(count()->text(), QStringLiteral("3"));
    EXPECT_TRUE(ui::GetText(field("P0")).startsWith(U("ИНСТРУКЦИЯ.\r\n")));

    fill(QStringLiteral("G"), QStringLiteral("T <#>"), QStringLiteral("X"), QStringLiteral("5"));
    run();
    // A clean run shows a single information box, and five notes are written.
    EXPECT_EQ(shown(), QStringList{U("Выполнено без ошибок|Записи успешно добавлены.")});
    EXPECT_EQ(ui::DialogScript::calls().front().icon, ui::msg::Information);
    EXPECT_EQ(added().size(), 5u);
    // The list is refilled when the window closes, not before.
    EXPECT_EQ(refills, 0);
    close();
    EXPECT_EQ(refills, 1);

    open();
    EXPECT_EQ(group()->currentText(), QStringLiteral("G"));
    EXPECT_EQ(title()->text(), QStringLiteral("T <#>"));
    EXPECT_EQ(ui::GetText(text()), QStringLiteral("X"));
    EXPECT_EQ(count()->text(), QStringLiteral("5"));
    fill(QStringLiteral("H"), QStringLiteral("U"), QStringLiteral("Y"), QStringLiteral("7"));
    // Values edited but not run are not kept: refills stays at 1 and the next open shows G and 5
    // again.
    close();
    EXPECT_EQ(refills, 1); // no run this time
    open();
    EXPECT_EQ(group()->currentText(), QStringLiteral("G"));
    EXPECT_EQ(count()->text(), QStringLiteral("5"));
}

TEST_F(GeneratorWindow, RefusesInTheOrderGroupCountTitleAndRunsNothing)
{
    open();
    const QString group = U("Ошибка!|Не указана группа.\r\nКоманда отменена.");
    const QString counted = U("Ошибка!|Проверьте кол-во заметок (д.б. >0).\r\nКоманда отменена.");
    const QString titled = U("Ошибка!|Не указан заголовок.\r\nКоманда отменена.");
    const struct
    {
        // Expected message for each input; the first matching check wins.
        QString group, title, count, message;
    } cases[] = {{"", "", "", group},
                 {"\r\n", "T", "3", group},
                 {"G", "", "", counted},
                 {"G", "T", "0", counted},
                 {"G", "T", "abc", counted},
                 {"G", "T", "0.4", counted},
                 {"G", "T", "3000000000", counted},
                 {"G", "", "3", titled}};
    for (const auto& c : cases) {
        fill(c.group, c.title, QStringLiteral("X"), c.count);
        run();
        EXPECT_EQ(shown(), QStringList{c.message}) << c.group.toStdString() << "/" << c.count.toStdString();
    }
    EXPECT_TRUE(added().empty());
    // A refused run stores no last values.
    EXPECT_TRUE(state.sLastTemplateValues.isEmpty());
}

TEST_F(GeneratorWindow, CountIsReadAsANumberAndOnlyTrailingLineBreaksAreTrimmed)
{
    open();
    // "0012" is read as 12. The title numbers are padded to the width of that count, two digits
    // here, so the first title is "01".
    fill(QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("a\r\n\r\n"), QStringLiteral("0012"));
    run();
    auto notes = added();
    ASSERT_EQ(notes.size(), 12u);
    EXPECT_EQ(notes.front().title, QStringLiteral("01"));
    EXPECT_EQ(notes.back().title, QStringLiteral("12"));
    EXPECT_EQ(notes.front().text, QStringLiteral("a"));
    // Trailing breaks are gone from the stored template, and the count is stored as "12".
    EXPECT_EQ(state.sLastTemplateValues,
              QStringList({QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("a"), QStringLiteral("12")}));

    fill(QStringLiteral("G"), QStringLiteral("t"), QStringLiteral("\r\na"), QStringLiteral("1"));
    run();
    // Line breaks at the start of the text are kept.
    EXPECT_EQ(added().back().text, QStringLiteral("\r\na"));
    // An empty text template is allowed.
    fill(QStringLiteral("G"), QStringLiteral("t"), QString(), QStringLiteral("1"));
    run();
    EXPECT_EQ(added().back().text, QString());
}

TEST_F(GeneratorWindow, CountBoxTakesOnlyTypedDigits)
{
    open();
    count()->clear();
    count()->setFocus();
    // Only the digits 1, 2 and 3 get into the box; the other characters are dropped.
    QTest::keyClicks(count(), QStringLiteral("1a2-% 3"));
    EXPECT_EQ(count()->text(), QStringLiteral("123"));
    QTest::keyClick(count(), Qt::Key_Backspace);
    EXPECT_EQ(count()->text(), QStringLiteral("12"));
}

TEST_F(GeneratorWindow, AFailedTagIsReportedAsErrorsAfterTheNotesAreAdded)
{
    open();
    // The tag cannot be filled, yet both notes are still written; the error is reported once
    // afterwards.
    fill(QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("<~(300,5)>"), QStringLiteral("2"));
    run();
    EXPECT_EQ(shown(), QStringList{U("Выполнено, но..|Во время выполнения были обнаружены ошибки!")});
    EXPECT_EQ(ui::DialogScript::calls().front().icon, ui::msg::Exclamation);
    EXPECT_EQ(added().size(), 2u);
}

TEST_F(GeneratorWindow, AsksThroughTheRequestWindowWhileEveryWindowIsHidden)
{
    open();
    // A plain widget created and deleted before the run; only the probe form is checked
    // afterwards.
    auto* other = new QWidget; // a loaded window hidden before the run stays hidden
    struct Probe : ui::QvlForm
    {
    };
    auto* hiddenBefore = new Probe;
    hiddenBefore->setObjectName(QStringLiteral("Probe"));
    // Loaded but never shown, so it is hidden when the run starts and must stay hidden.
    hiddenBefore->load();
    delete other;

    fill(QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("<@>"), QStringLiteral("3"));
    bool windowHiddenWhileAsking = false;
    int asked = 0;
    // The real window, answered while its modal loop runs.
    TextRequestScript::setRefuseUnscripted(false);
    // Polls every 10 ms until the request window is visible, checks what is hidden, types an
    // answer, then accepts with K1 or gives up with K2.
    std::function<void()> answerNext = [&] {
        auto* request = qobject_cast<Frm7a*>(ui::FindForm(QStringLiteral("Frm7a")));
        if (!request || !request->isVisible()) {
            QTimer::singleShot(10, answerNext);
            return;
        }
        ++asked;
        windowHiddenWhileAsking = !window->isVisible() && !hiddenBefore->isVisible();
        // The title counts requests as "N из 3".
        EXPECT_EQ(request->windowTitle(), U("%1 из 3. Запрос текста").arg(asked));
        request->findChild<QCheckBox*>(QStringLiteral("F1"))->setChecked(false);
        auto* box = request->findChild<QPlainTextEdit*>(QStringLiteral("P1"));
        box->setFocus();
        box->insertPlainText(U("ответ"));
        if (asked == 2) {
            // "Прервать": note 2 is not added.
            ui::DialogScript::answer(ui::msg::No);
            request->findChild<QPushButton*>(QStringLiteral("K2"))->click();
            return;
        }
        request->findChild<QPushButton*>(QStringLiteral("K1"))->click();
        QTimer::singleShot(10, answerNext);
    };
    QTimer::singleShot(10, answerNext);
    // click() returns only when the run ends, after the scheduled callbacks have answered every
    // request.
    run();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(windowHiddenWhileAsking);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(hiddenBefore->isVisible());
    const auto notes = added();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, U("ответ"));
    // Stopping the run leaves the counter in the description at "0".
    EXPECT_EQ(test::readProperty(file, QStringLiteral("Data1"), QStringLiteral("Description"))->section(kSep, 0, 0),
              QStringLiteral("0"));
    EXPECT_TRUE(shown().contains(U("Выполнено, но..|Во время выполнения были обнаружены ошибки!")));
}

TEST_F(GeneratorWindow, AKeyThatAcceptedARequestIsNotHeldInTheNext)
{
    // The accepting key comes up after its window has gone and every other window is hidden: its
    // release reaches no window. The next request must still take typed letters as text.
    open();
    fill(QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("<@>"), QStringLiteral("3"));
    TextRequestScript::setRefuseUnscripted(false);
    const struct
    {
        QString typed;
        Qt::Key accept;
        Qt::KeyboardModifiers modifiers;
    } answers[] = {{QStringLiteral("first"), Qt::Key_Escape, Qt::NoModifier},
                   {QStringLiteral("second"), Qt::Key_Return, Qt::ControlModifier},
                   {QStringLiteral("third"), Qt::Key_Escape, Qt::NoModifier}};
    int asked = 0;
    QStringList leftOpen; // what each window held once its text was typed, before its own key
    std::function<void()> answerNext = [&] {
        auto* request = qobject_cast<Frm7a*>(ui::FindForm(QStringLiteral("Frm7a")));
        // It also waits for the request to be the active window, so typed keys reach it.
        if (!request || !request->isVisible() || !request->isActiveWindow()) {
            QTimer::singleShot(10, answerNext);
            return;
        }
        const auto& a = answers[asked++];
        request->findChild<QCheckBox*>(QStringLiteral("F1"))->setChecked(false);
        auto* box = request->findChild<QPlainTextEdit*>(QStringLiteral("P1"));
        box->setFocus();
        QTest::keyClicks(box, a.typed);
        // Records the text while the window is still open, before its accepting key, to show that
        // the typed letters arrived.
        leftOpen << (request->isLoaded() && !request->isUnloading() ? ui::GetText(box) : QStringLiteral("closed"));
        // A press without a release, as when the window goes away under the held key.
        QTest::keyPress(box, a.accept, a.modifiers); // no release follows
        if (asked < 3)
            QTimer::singleShot(10, answerNext);
    };
    QTimer::singleShot(10, answerNext);
    run();
    ASSERT_EQ(asked, 3);
    EXPECT_EQ(leftOpen, QStringList({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    const auto notes = added();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].text, QStringLiteral("first"));
    EXPECT_EQ(notes[1].text, QStringLiteral("second"));
    EXPECT_EQ(notes[2].text, QStringLiteral("third"));
    // Shown again, the window gets the keyboard back: nothing stays held after the run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // After the run neither accepting key reads as held.
    EXPECT_FALSE(ui::IsKeyDown(ui::vk::Escape));
    EXPECT_FALSE(ui::IsKeyDown(ui::vk::Return));
}

TEST_F(GeneratorWindow, AnEndOfTheProgramDuringARequestStopsTheRunThenCloses)
{
    open();
    fill(QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("<@>"), QStringLiteral("3"));
    TextRequestScript::setRefuseUnscripted(false);
    int asked = 0;
    bool quit = false;
    std::function<void()> answerNext = [&] {
        auto* request = qobject_cast<Frm7a*>(ui::FindForm(QStringLiteral("Frm7a")));
        if (!request || !request->isVisible()) {
            QTimer::singleShot(10, answerNext);
            return;
        }
        // The first request is accepted, so one note is written.
        if (++asked == 1) {
            request->findChild<QPushButton*>(QStringLiteral("K1"))->click();
            QTimer::singleShot(10, answerNext);
            return;
        }
        // The session ends while the choice box is open over the second request.
        QTimer::singleShot(20, [&] { ui::RequestQuit([&] { quit = true; }); });
        // Reset so the question gets no scripted answer and stays open until quit arrives.
        ui::DialogScript::reset();
        request->findChild<QPushButton*>(QStringLiteral("K2"))->click();
    };
    QTimer::singleShot(10, answerNext);
    run();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(added().size(), 1u);
    // The run stops at the second note, the generator is shown again and no report is shown.
    EXPECT_TRUE(window->isVisible());
    // No report box waits, and the end comes from the event loop once the run is over.
    EXPECT_TRUE(shown().isEmpty()) << shown().join(u'\n').toStdString();
    EXPECT_FALSE(quit);
    // The quit callback runs only once the run has returned to the event loop.
    QTest::qWait(50);
    EXPECT_TRUE(quit);
}

TEST_F(GeneratorWindow, ALongRunShowsItsCountInAModalPopUpAndStopsOnlyWhenTheQuestionIsAnsweredYes)
{
    open();
    fill(QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("x"), QStringLiteral("2000000000"));
    QElapsedTimer clock;
    qint64 shownAfterMs = -1;
    bool modal = false;
    QStringList popUpTexts;
    QString popUpCaption;
    QPointer<QWidget> popUpSeen;
    // Polls every 20 ms. On the first sighting it records timing and modality and answers No to
    // the Esc question. On a later sighting it answers Yes and closes the pop-up.
    std::function<void()> watch = [&] {
        auto* popup = qobject_cast<ui::Frm0_PopUp*>(ui::FindForm(QStringLiteral("Frm0_PopUp")));
        if (!popup || !popup->isVisible()) {
            QTimer::singleShot(20, watch);
            return;
        }
        popUpTexts << ui::GetText(popup->textBox());
        popUpCaption = popup->windowTitle();
        if (shownAfterMs < 0) {
            popUpSeen = popup;
            shownAfterMs = clock.elapsed();
            modal = popup->isModal();
            // Esc asks; "Нет" goes on.
            ui::DialogScript::answer(ui::msg::No);
            QTest::keyClick(popup->textBox(), Qt::Key_Escape);
            // Checked again 300 ms later, so the count should have grown in between.
            QTimer::singleShot(300, watch);
            return;
        }
        // The close box asks too; "Да" stops.
        ui::DialogScript::answer(ui::msg::Yes);
        popup->close();
    };
    clock.start();
    QTimer::singleShot(20, watch);
    run();

    // The pop-up does not appear before Frm7::kPopUpAfterMs has passed since the run began.
    EXPECT_GE(shownAfterMs, Frm7::kPopUpAfterMs);
    EXPECT_TRUE(modal);
    ASSERT_EQ(popUpTexts.size(), 2);
    const QRegularExpression shape(
        U("^Пожалуйста подождите, происходит добавление заметок: (\\d+) из 2000000000\\.\r\nEsc - прервать "
          "добавление\\.$"));
    const QRegularExpressionMatch first = shape.match(popUpTexts[0]);
    const QRegularExpressionMatch second = shape.match(popUpTexts[1]);
    ASSERT_TRUE(first.hasMatch()) << popUpTexts[0].toStdString();
    ASSERT_TRUE(second.hasMatch()) << popUpTexts[1].toStdString();
    // The run went on after "Нет".
    EXPECT_LT(first.captured(1).toLongLong(), second.captured(1).toLongLong());
    EXPECT_TRUE(popUpCaption.endsWith(U(" из 2000000000]"))) << popUpCaption.toStdString();

    // Every note written stays, the note in hand is not added, the counter is left alone.
    const auto notes = added();
    // Notes are written as the count advances, so at least the number shown in the second text
    // exist.
    EXPECT_GE(qint64(notes.size()), second.captured(1).toLongLong());
    EXPECT_LT(notes.size(), 2000000000u);
    // Titles are numbered from 1 and padded to the ten digits of 2000000000; for 1234 notes the
    // last title is "0000001234".
    EXPECT_EQ(notes.back().title, QStringLiteral("%1").arg(notes.size(), 10, 10, QLatin1Char('0')));
    EXPECT_EQ(test::readProperty(file, QStringLiteral("Data1"), QStringLiteral("Description"))->section(kSep, 0, 0),
              QStringLiteral("0"));
    const QString question = U("Создать заготовки записей|Прервать добавление заметок?");
    EXPECT_EQ(shown(),
              QStringList({question, question, U("Выполнено, но..|Во время выполнения были обнаружены ошибки!")}));
    const ui::DialogCall& asked = ui::DialogScript::calls().front();
    EXPECT_EQ(asked.buttonSet, ui::msg::YesNo);
    EXPECT_EQ(asked.defaultIndex, 0);
    // A session end while the question is open counts as Yes, so the run stops.
    EXPECT_EQ(asked.sessionEndResult, ui::msg::Yes);
    // Gone before the report opens, which may take it for its parent.
    EXPECT_TRUE(popUpSeen.isNull());
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm0_PopUp")));
}

TEST_F(GeneratorWindow, AnEndOfTheProgramDuringALongRunStopsItAtTheNoteInHandThenCloses)
{
    open();
    fill(QStringLiteral("G"), QStringLiteral("<#>"), QStringLiteral("x"), QStringLiteral("2000000000"));
    bool quit = false;
    // Before the pop-up shows, and again once it is up.
    for (const int at : {300, 1500}) {
        quit = false;
        QTimer::singleShot(at, [&] { ui::RequestQuit([&] { quit = true; }); });
        run();
        // quit stays false right after the run and turns true only after the event loop runs.
        EXPECT_FALSE(quit) << at;
        EXPECT_LT(added().size(), 2000000000u);
        EXPECT_FALSE(added().empty());
        EXPECT_EQ(test::readProperty(file, QStringLiteral("Data1"), QStringLiteral("Description"))->section(kSep, 0, 0),
                  QStringLiteral("0"));
        // No report and no question waits.
        EXPECT_TRUE(shown().isEmpty()) << shown().join(u'\n').toStdString();
        EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm0_PopUp")));
        QTest::qWait(50);
        EXPECT_TRUE(quit) << at;
        // Removes the rows with id above 2 before the next pass.
        test::execSql(file, QStringLiteral("DELETE FROM Data1 WHERE id > 2"));
    }
}

// ---- The request window on its own -------------------------------------------------------------

class RequestWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        // Text already on the clipboard when the window loads; the watch must never take it.
        ui::SetClipboardText(QStringLiteral("already there"));
        // The second argument is the base folder: dropped files under it are written as relative
        // paths.
        window = new Frm7a(messages, QStringLiteral("/prog"));
        window->load();
        window->show();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
    }
    QPlainTextEdit* box() const { return window->findChild<QPlainTextEdit*>(QStringLiteral("P1")); }
    QCheckBox* watch() const { return window->findChild<QCheckBox*>(QStringLiteral("F1")); }
    QCheckBox* autoAccept() const { return window->findChild<QCheckBox*>(QStringLiteral("F2")); }
    QTimer* timer() const { return window->findChild<QTimer*>(QStringLiteral("Tim1")); }
    // Closing is counted from the moment unloading starts, not only once the window is fully
    // unloaded.
    bool closed() const { return !window->isLoaded() || window->isUnloading(); }

    qvl::tools::testing::FakeMessages messages;
    QPointer<Frm7a> window;
};

TEST_F(RequestWindow, WatchTakesNewlyCopiedTextOnceAndNeverTheTextPresentAtLoad)
{
    // Auto-accept can only be used while the watch is on.
    EXPECT_FALSE(autoAccept()->isEnabled());
    watch()->setChecked(true);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 750);
    EXPECT_TRUE(autoAccept()->isEnabled());
    EXPECT_EQ(ui::GetText(box()), QString());

    ui::SetClipboardText(QStringLiteral("abc"));
    // Timer tick called directly instead of waiting 750 ms; the new text goes in with the caret at
    // its end, 3.
    window->Tim1_Timer();
    EXPECT_EQ(ui::GetText(box()), QStringLiteral("abc"));
    EXPECT_EQ(ui::GetSelStart(box()), 3);
    box()->setPlainText(QStringLiteral("typed"));
    ui::SetClipboardText(QStringLiteral("abc"));
    // The same "abc" set again is not taken a second time, so the typed text stays.
    window->Tim1_Timer();
    EXPECT_EQ(ui::GetText(box()), QStringLiteral("typed"));

    autoAccept()->setChecked(true);
    watch()->setChecked(false);
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(autoAccept()->isEnabled());
    // Turning the watch off disables auto-accept but keeps its tick and the matching flags.
    EXPECT_TRUE(autoAccept()->isChecked());
    EXPECT_FALSE(window->bClpbrdCheck);
    EXPECT_TRUE(window->bAutoAcceptChngClpbrd);
}

TEST_F(RequestWindow, TheClipboardTextIsReadOnlyAfterTheClipboardSignalledAChange)
{
    watch()->setChecked(true);
    // Between changes the watch reads nothing: a text put there without the change signal is not
    // seen by any number of ticks.
    {
        // Blocks the clipboard's change signal while text is set, so the window gets no notice.
        const QSignalBlocker quiet(QGuiApplication::clipboard());
        ui::SetClipboardText(QStringLiteral("unannounced"));
    }
    window->Tim1_Timer();
    window->Tim1_Timer();
    EXPECT_EQ(ui::GetText(box()), QString());

    // A change while the watch is off is taken as soon as it is ticked again.
    watch()->setChecked(false);
    ui::SetClipboardText(QStringLiteral("copied while off"));
    EXPECT_EQ(ui::GetText(box()), QString());
    watch()->setChecked(true);
    // A change noticed while the watch was off is read as soon as the watch is turned back on,
    // without a tick.
    EXPECT_EQ(ui::GetText(box()), QStringLiteral("copied while off"));
}

TEST_F(RequestWindow, AutoAcceptClosesOnANewTextOnly)
{
    autoAccept()->setChecked(true);
    watch()->setChecked(true); // one look at once: the text of the load is not new
    EXPECT_FALSE(closed());
    ui::SetClipboardText(QStringLiteral("line 1\nline 2"));
    window->Tim1_Timer();
    EXPECT_TRUE(closed());
    // The accepted text has its LF breaks turned into \r\n.
    EXPECT_EQ(window->sResult, QStringLiteral("line 1\r\nline 2"));
    EXPECT_TRUE(window->bClpbrdCheck && window->bAutoAcceptChngClpbrd);

    // The next window sees that text at its load and does not take it again.
    QPointer<Frm7a> next = new Frm7a(messages, QStringLiteral("/prog"));
    next->load();
    // Set up with the watch and the second flag on; the clipboard still holds the text that closed
    // the first window.
    next->setUp({QStringLiteral("x"), QPoint(), true, true, QString(), 0});
    next->Tim1_Timer();
    // That text was present at this window's load, so the tick leaves the window open.
    EXPECT_TRUE(next->isLoaded() && !next->isUnloading());
    next->close();
}

TEST_F(RequestWindow, EscAndCtrlEnterAcceptTheTypedTextAndTheCloseBoxGivesNothing)
{
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Return, Qt::ControlModifier}};
    for (const auto& k : keys) {
        // The first key closed and deleted the window, and the QPointer became null, so a new
        // window is built.
        if (!window) {
            window = new Frm7a(messages, QStringLiteral("/prog"));
            window->load();
            window->show();
        }
        box()->setFocus();
        box()->setPlainText(U("текст"));
        // The caret is put at 4, and accepting returns it in lCaretSelection.
        ui::SelectRange(box(), 4, 0);
        QTest::keyClick(box(), k.key, k.modifiers);
        EXPECT_TRUE(closed());
        EXPECT_EQ(window->sResult, U("текст"));
        EXPECT_EQ(window->lCaretSelection, 4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A press and release sent at once can both be past when the press is handled: a key state
    // read then no longer shows the key, and the event's own key counts.
    struct StateAlreadyUp : QObject
    {
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Clears the key state when the press arrives, so the window cannot see the key as
            // down and must use the event's own key and modifiers.
            if (e->type() == QEvent::KeyPress)
                ui::ClearKeyState();
            return false;
        }
    } stateAlreadyUp;
    for (const auto& k : keys) {
        window = new Frm7a(messages, QStringLiteral("/prog"));
        window->load();
        window->show();
        box()->installEventFilter(&stateAlreadyUp); // runs before the window's own filter
        box()->setFocus();
        box()->setPlainText(QStringLiteral("at once"));
        QTest::keyClick(box(), k.key, k.modifiers);
        EXPECT_TRUE(closed()) << k.key;
        EXPECT_EQ(window->sResult, QStringLiteral("at once"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    window = new Frm7a(messages, QStringLiteral("/prog"));
    window->load();
    window->show();
    // Esc outside the box does nothing; plain Enter in the box is a line break.
    window->findChild<QPushButton*>(QStringLiteral("K2"))->setFocus();
    QTest::keyClick(window->findChild<QPushButton*>(QStringLiteral("K2")), Qt::Key_Escape);
    EXPECT_FALSE(closed());
    box()->setFocus();
    QTest::keyClicks(box(), QStringLiteral("a"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_FALSE(closed());
    // The position is set in twips; closing saves it while returning an empty result.
    ui::MoveOuterTwips(window, 1500, 3000);
    window->close();
    EXPECT_EQ(window->sResult, QString());
    EXPECT_EQ(QPoint(window->lLeftForm, window->lTopForm), QPoint(1500, 3000));
}

TEST_F(RequestWindow, NoMoreQuestionsOffersToGoOnQuietlyToStopOrToCancel)
{
    auto* k2 = window->findChild<QPushButton*>(QStringLiteral("K2"));
    box()->setPlainText(QStringLiteral("abc"));
    // Cancel keeps the window open with its text and no flag set.
    ui::DialogScript::answer(ui::msg::Cancel);
    k2->click();
    ASSERT_EQ(ui::DialogScript::calls().size(), 1);
    const ui::DialogCall& call = ui::DialogScript::calls().front();
    EXPECT_EQ(call.title, U("Запрос пользователю"));
    EXPECT_EQ(call.icon, ui::msg::Question);
    EXPECT_EQ(call.captions, QStringList({U("Без запроса"), U("Прервать"), U("Отменить")}));
    EXPECT_TRUE(call.text.startsWith(U("Вы отказались от вывода данного диалогового окна.\r\n\r\n")));
    for (const QString& line : call.text.split(QStringLiteral("\r\n")))
        EXPECT_LE(line.size(), 65) << line.toStdString();
    EXPECT_FALSE(closed());
    EXPECT_EQ(ui::GetText(box()), QStringLiteral("abc"));
    EXPECT_FALSE(window->bDntShowForm);

    // Yes closes the window with the typed text, sets the don't-show flag and does not stop the
    // run.
    ui::DialogScript::answer(ui::msg::Yes);
    k2->click();
    EXPECT_TRUE(closed());
    EXPECT_EQ(window->sResult, QStringLiteral("abc"));
    EXPECT_TRUE(window->bDntShowForm);
    EXPECT_FALSE(window->bDntAddNewRecords);

    QPointer<Frm7a> second = new Frm7a(messages, QStringLiteral("/prog"));
    second->load();
    ui::DialogScript::answer(ui::msg::No);
    // No sets both flags and closes the window.
    second->K2_Click();
    EXPECT_TRUE(second->bDntShowForm && second->bDntAddNewRecords);
    EXPECT_TRUE(!second->isLoaded() || second->isUnloading());
}

TEST_F(RequestWindow, DroppedFilesReplaceTheSelectionAsFileLinesInOneUndoStep)
{
    box()->setPlainText(QStringLiteral("keep [sel] end"));
    // Selects "[sel]" (5 characters starting at 5); the drop replaces it.
    ui::SelectRange(box(), 5, 5);
    auto* data = new QMimeData;
    data->setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/prog/docs/a.txt")), QUrl::fromLocalFile(U("/home/u/Отчёт.pdf"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box()->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box()->viewport(), &drop);
    EXPECT_EQ(ui::GetText(box()), U("keep <file>docs/a.txt</file>\r\n<file>/home/u/Отчёт.pdf</file> end"));
    // A single undo brings back the text from before the drop.
    box()->undo();
    EXPECT_EQ(ui::GetText(box()), QStringLiteral("keep [sel] end"));
    delete data;

    // Nothing usable: the selection stays, the reason is shown.
    auto* image = new QMimeData;
    image->setData(QStringLiteral("image/png"), QByteArray("x"));
    ui::SelectRange(box(), 5, 5);
    QDragEnterEvent enterOther(QPoint(5, 5), Qt::CopyAction, image, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box()->viewport(), &enterOther);
    QDropEvent other(QPointF(5, 5), Qt::CopyAction, image, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box()->viewport(), &other);
    EXPECT_EQ(ui::GetText(box()), QStringLiteral("keep [sel] end"));
    // Data with no files changes nothing, and the reason is shown once through the messages port.
    EXPECT_EQ(messages.shown.size(), 1u);
    delete image;
}

TEST(RequestPrompter, SetsTheWindowUpFromTheRequestAndReadsItBack)
{
    ui::ClearFormRegistry();
    TextRequestScript::reset();
    qvl::tools::testing::FakeMessages messages;
    Frm7aPrompter prompter(messages, QStringLiteral("/prog"));
    // Caption, position in twips, clipboard watch off, second flag off, initial text and caret 3.
    TextRequest request{U("2 (2/3) из 10. Запрос текста"), QPoint(1500, 3000), false, false, U("прежний"), 3};
    bool checked = false;
    // Runs while ask() waits in its modal loop: it checks the window built from the request, moves
    // the caret to 1, then accepts.
    QTimer::singleShot(20, [&] {
        auto* w = qobject_cast<Frm7a*>(ui::FindForm(QStringLiteral("Frm7a")));
        ASSERT_NE(w, nullptr);
        checked = true;
        EXPECT_EQ(w->windowTitle(), request.caption);
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const ui::TwipRect outer = ui::OuterRectTwips(w);
        EXPECT_EQ(QPoint(outer.left, outer.top), QPoint(1500, 3000));
        auto* box = w->findChild<QPlainTextEdit*>(QStringLiteral("P1"));
        EXPECT_EQ(ui::GetText(box), U("прежний"));
        EXPECT_EQ(ui::GetSelStart(box), 3);
        EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("F1"))->isChecked());
        ui::SelectRange(box, 1, 0);
        w->K1_Click();
    });
    // Returns after K1, with the text, the caret, the watch setting, no stop and the window's
    // position.
    const TextAnswer answer = prompter.ask(request);
    EXPECT_TRUE(checked);
    EXPECT_EQ(answer.result, U("прежний"));
    EXPECT_EQ(answer.caret, 1);
    EXPECT_FALSE(answer.watchClipboard);
    EXPECT_FALSE(answer.stopRun);
    EXPECT_EQ(answer.positionTwips, QPoint(1500, 3000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::ClearFormRegistry();
}

} // namespace
