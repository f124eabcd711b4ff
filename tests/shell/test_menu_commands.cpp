/*
 * Drives the main window's menu commands end to end against a freshly created default database,
 * through a fixture that records every message box and prompt and answers them from a queue filled
 * before each command runs. The tests check the exact boxes shown and the notes left in the file
 * for quick add from the clipboard, compaction, duplicate removal, select all, the colour and font
 * commands, save, search, Ctrl+P printing and the add-note window. Two sweeps walk the whole menu
 * tree. One requires every reachable command to show a box or a window, connected and
 * disconnected, and gathers controls a screen reader would find unnamed. The other opens windows
 * from each screen corner and keeps them on the screen.
 */
#include "shell/fontsettings.h"
#include "test_menu_fixture.h"

#include "shell/fontdialogs.h"
#include "shell/print.h"
#include "shell/windows/menutree.h"
#include "ui/core/textutil.h"
#include "ui/formlayout.h"
#include "ui/textbox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

using namespace qvl;
using qvl::ui::msg::No;
using qvl::ui::msg::Yes;

namespace {

// Title of the question shown when the clipboard is empty or repeats the last added text.
const QString kQuickAddTitle = QStringLiteral("Быстрое добавление из буфера обмена");

// The controls of a window that a screen reader would announce without a name, the window itself
// when it is not announced as a window, and the lines drawn between controls (bare frames) when they
// are not announced as separators.
QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(window);
    // The window itself must announce as a window or a dialog.
    if (!self || (self->role() != QAccessible::Window && self->role() != QAccessible::Dialog))
        unnamed.append(window->objectName() + QStringLiteral(" (not a window)"));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Comparing metaObject exactly matches plain QFrame only, not its subclasses such as
        // QLabel. Drawn lines are checked for the separator role and never for a name.
        if (w->metaObject() == &QFrame::staticMetaObject || qobject_cast<ui::SeparatorLine*>(w)) {
            QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(w);
            if (!a11y || a11y->role() != QAccessible::Separator)
                unnamed.append(window->objectName() + u'.' + w->objectName() + QStringLiteral(" (not a separator)"));
            continue;
        }
        // Only input-like controls and buttons need a name; labels and containers are skipped.
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractButton*>(w);
        // A combo box's own line edit and list are parts of the combo box.
        if (!control || !w->isVisibleTo(window) || qobject_cast<QComboBox*>(w->parentWidget()) ||
            (w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()->parentWidget())))
            continue;
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(w);
        // A name of spaces only counts as missing.
        if (!a11y || a11y->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(window->objectName() + u'.' + w->objectName());
    }
    return unnamed;
}

class MenuCommands : public test::AppTest
{
protected:
    // Each test starts connected to a new default database.
    void SetUp() override
    {
        AppTest::SetUp();
        createDefaultDb();
        start();
        ASSERT_TRUE(app->store().state().isConnected);
    }

    // Notes are read from the file, because quick add does not refill the list.
    std::vector<test::FixtureNote> quickAdded() const
    {
        std::vector<test::FixtureNote> found;
        for (const auto& n : test::readNotes(dbPath()))
            if (n.group == QStringLiteral("_Автоматическое добавление"))
                found.push_back(n);
        return found;
    }
};

TEST_F(MenuCommands, QuickAddAsksOnlyWhenTheLastTextRepeatsOrNothingIsThere)
{
    // The first add of a text asks nothing. Its box gives the length in the locale's number
    // format, then a preview ending in "...".
    const QString a = QStringLiteral("Цитата дня:\r\nТерпение и труд всё перетрут.");
    ui::SetClipboardText(a);
    item("mnu2dbb")->trigger();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Быстрое добавление"));
    EXPECT_EQ(calls()[0].text, QStringLiteral("Успешно (") + QLocale().toString(qlonglong(a.size())) +
                                   QStringLiteral(" симв)!\r\n\r\nКОНТРОЛЬ:\r\n") + a + QStringLiteral("..."));
    ASSERT_EQ(quickAdded().size(), 1u);
    EXPECT_EQ(quickAdded()[0].text, a);
    EXPECT_EQ(quickAdded()[0].title, QStringLiteral("Заметка от 2024.03.05_07:08:09"));
    // The list is not refilled.
    EXPECT_EQ(rowOfTitle(QStringLiteral("Заметка от 2024.03.05_07:08:09")), -1);

    // The same text again: the question, No the default; No adds nothing.
    clearCalls();
    // Answers are queued before the command, for the box it will show.
    answer(No);
    item("mnu2dbb")->trigger();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, kQuickAddTitle);
    EXPECT_TRUE(
        calls()[0].text.startsWith(QStringLiteral("Подобная заметка недавно добавлялась.\r\nВсе равно добавляем?")));
    EXPECT_EQ(calls()[0].defaultIndex, 1);
    EXPECT_EQ(calls()[0].icon, ui::msg::Exclamation);
    EXPECT_EQ(quickAdded().size(), 1u);

    // B, then A again: no question.
    clearCalls();
    // Only the last added text is remembered. After B, A no longer matches, so both adds pass
    // without the question and three notes exist.
    ui::SetClipboardText(QStringLiteral("Другой текст"));
    item("mnu2dbb")->trigger();
    ui::SetClipboardText(a);
    item("mnu2dbb")->trigger();
    EXPECT_EQ(titlesShown(), QStringList({QStringLiteral("Быстрое добавление"), QStringLiteral("Быстрое добавление")}));
    EXPECT_EQ(quickAdded().size(), 3u);

    // An empty clipboard always asks; Yes adds a note without text.
    clearCalls();
    // The empty clipboard gives the question, then a second box for the note added without text.
    // The first stored counter reaches 4, one for each successful add.
    ui::SetClipboardText(QString());
    answer(Yes);
    item("mnu2dbb")->trigger();
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Буфер обмена пуст.\r\nВсе равно добавляем?"));
    EXPECT_EQ(calls()[1].text, QStringLiteral("Заметка без текста успешно добавлена!"));
    EXPECT_EQ(quickAdded().size(), 4u);
    EXPECT_EQ(storedCounters()[0], QStringLiteral("4"));
}

TEST_F(MenuCommands, QuickAddPreviewsTheFirst150Characters)
{
    QString text;
    // 200 Cyrillic letters cycling through 32 starting at 'а', so the start and the end differ.
    for (int i = 0; i < 200; ++i)
        text.append(QChar(u'а' + i % 32));
    ui::SetClipboardText(text);
    item("mnu2dbb")->trigger();
    clearCalls();
    answer(No);
    item("mnu2dbb")->trigger();
    ASSERT_EQ(calls().size(), 1);
    // The preview keeps the first 150 characters.
    EXPECT_TRUE(calls()[0].text.endsWith(QStringLiteral("КОНТРОЛЬ:\r\n") + text.left(150) + QStringLiteral("...")));
    // The signature is the first 25 characters, the last 25 and the length in decimal. Texts that
    // agree on these three count as a repeat.
    EXPECT_EQ(shell::Frm1::QuickAddSignature(text), text.left(25) + text.right(25) + QStringLiteral("200"));
}

TEST_F(MenuCommands, FailedQuickAddShowsNoSuccessAndKeepsTheSignature)
{
    const QString a = QStringLiteral("Заметка, которую не записать");
    ui::SetClipboardText(a);
    {
        // The lock holds the file only inside this block, so the add fails and the next add runs
        // unlocked.
        test::ExclusiveLock lock(dbPath());
        item("mnu2dbb")->trigger();
    }
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Добавление остановлено по ошибке:"));
    EXPECT_TRUE(quickAdded().empty());
    // The failed text was not remembered: adding it now asks nothing.
    clearCalls();
    item("mnu2dbb")->trigger();
    EXPECT_EQ(titlesShown(), QStringList({QStringLiteral("Быстрое добавление")}));
    EXPECT_EQ(quickAdded().size(), 1u);
}

TEST_F(MenuCommands, CompactionQuestionDefaultsByTheEstimate)
{
    using Q = shell::Frm1;
    // The threshold is 500000 bytes. Below it No (button 2) is the default; from it on, Yes
    // (button 1).
    EXPECT_EQ(Q::compactionQuestion(499999).defaultButton, ui::msg::DefaultButton2);
    EXPECT_EQ(Q::compactionQuestion(500000).defaultButton, ui::msg::DefaultButton1);
    EXPECT_EQ(Q::compactionQuestion(1234567).text, QStringLiteral("Предполагаемый выигрыш места составляет:\r\n") +
                                                       QLocale().toString(1234567) +
                                                       QStringLiteral(" байт. Выполнить сжатие?"));
    // With no estimate the text says so and No stays the default.
    const auto unknown = Q::compactionQuestion(std::nullopt);
    EXPECT_EQ(unknown.text, QStringLiteral("Предполагаемый выигрыш места оценить не удалось. Выполнить сжатие?"));
    EXPECT_EQ(unknown.defaultButton, ui::msg::DefaultButton2);
}

TEST_F(MenuCommands, CompactionAsksWithTheReclaimableSpaceAndRunsOnYesOnly)
{
    // A fresh file has no free pages: No is the default, and No cancels.
    answer(No);
    item("mnu1dd")->trigger();
    // With No answered to the YesNoCancel box, a second box reports the cancel and no "_compact"
    // file appears.
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Предполагаемый выигрыш места составляет:\r\n0 байт. Выполнить сжатие?"));
    EXPECT_EQ(calls()[0].title, QStringLiteral("Сжать и восстановить БД"));
    EXPECT_EQ(calls()[0].buttonSet, ui::msg::YesNoCancel);
    EXPECT_EQ(calls()[0].defaultIndex, 1);
    EXPECT_EQ(calls()[1].text, QStringLiteral("Сжатие отменено!"));
    EXPECT_EQ(calls()[1].title, QStringLiteral("Отмена"));
    EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral("_compact")));

    // A megabyte freed: Yes is the default, and Yes compacts.
    test::execSql(dbPath(), QStringLiteral("INSERT INTO Data1(ProgramLanguage,TitleFunction,TextFunction) "
                                           "VALUES('Архив','Большая',hex(randomblob(600000)))"));
    // 600000 random bytes stored as hex are over a megabyte of text; deleting them leaves free
    // pages above the threshold, so Yes becomes the default.
    test::execSql(dbPath(), QStringLiteral("DELETE FROM Data1 WHERE TitleFunction='Большая'"));
    clearCalls();
    answer(Yes);
    item("mnu1dd")->trigger();
    ASSERT_FALSE(calls().isEmpty());
    EXPECT_EQ(calls()[0].defaultIndex, 0);
    // After Yes the file with the "_compact" suffix is larger than the compacted database, and the
    // four notes and the connection survive.
    EXPECT_TRUE(QFileInfo::exists(dbPath() + QStringLiteral("_compact")));
    EXPECT_LT(QFileInfo(dbPath()).size(), QFileInfo(dbPath() + QStringLiteral("_compact")).size());
    EXPECT_TRUE(app->store().state().isConnected);
    EXPECT_EQ(test::readNotes(dbPath()).size(), 4u);
}

TEST_F(MenuCommands, DuplicateRemovalReportsEachOutcome)
{
    const QString title = QStringLiteral("Удалить дубликаты записей");
    // None there: said so, nothing asked.
    frm1()->mnu1df_Click();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Дубликатов записей не обнаружено!\r\nДанные не затронуты."));
    EXPECT_EQ(calls()[0].title, title);

    // An exact copy of "Покупки" in group, title and text makes one duplicate.
    test::execSql(dbPath(), QStringLiteral("INSERT INTO Data1(ProgramLanguage,TitleFunction,TextFunction) "
                                           "VALUES('Дом','Покупки','Хлеб, молоко')"));
    // Declined: nothing after the confirmation.
    clearCalls();
    answer(No);
    frm1()->mnu1df_Click();
    // Declining shows only the confirmation and leaves five notes.
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(test::readNotes(dbPath()).size(), 5u);

    // Confirmed: the list is refilled and the count shown.
    clearCalls();
    answer(Yes);
    frm1()->mnu1df_Click();
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls()[1].text, QStringLiteral("Успешно!\r\nУдалено 1 записей (дубликатов)."));
    EXPECT_EQ(calls()[1].title, title);
    EXPECT_EQ(test::readNotes(dbPath()).size(), 4u);
    EXPECT_EQ(listTitles().count(QStringLiteral("Покупки")), 1);

    // A file that cannot be read.
    clearCalls();
    // Pointing the connection at a file that does not exist makes the command fail with a bare
    // "Ошибка!" and the exclamation icon.
    app->store().state().connectedDbPath = path(QStringLiteral("нет.qvl"));
    frm1()->mnu1df_Click();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Ошибка!"));
    EXPECT_EQ(calls()[0].icon, ui::msg::Exclamation);
}

TEST_F(MenuCommands, SelectAllByTheKindOfTheActiveControl)
{
    // Focus needs an active window, so the test waits for it.
    frm1()->show();
    frm1()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm1()));
    clickRow(rowOfTitle(QStringLiteral("План на неделю")));

    auto* p4 = control<QPlainTextEdit>("P4");
    p4->setFocus();
    item("mnu2g")->trigger();
    // In the text box the whole text is selected, CR LF included.
    EXPECT_EQ(ui::GetSelText(p4), QStringLiteral("Понедельник\r\nВторник"));

    auto* p1 = control<QComboBox>("P1");
    p1->setFocus();
    // The combo box's line edit is deselected first, so the check shows the command selected its
    // text.
    p1->lineEdit()->deselect();
    item("mnu2g")->trigger();
    EXPECT_EQ(p1->lineEdit()->selectedText(), p1->currentText());

    auto* list = control<ui::ListBox>("L1");
    const int row = list->currentIndex().row();
    list->setFocus();
    // p4's selection is emptied to show that, with the list focused, the command touches only the
    // list. The list keeps a single row, its current one.
    ui::SelectRange(p4, 0, 0);
    item("mnu2g")->trigger();
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(list->currentIndex().row(), row);
    EXPECT_EQ(ui::GetSelLength(p4), 0);
}

TEST_F(MenuCommands, FontCommandRefusesWithoutFocusAndBackgroundGoesToTheWindow)
{
    frm1()->show();
    // With no control focused the font command has no target and must refuse.
    if (QWidget* w = QApplication::focusWidget())
        w->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // Master and Fonts are switched on and the database menus enabled, so the item is reachable.
    setSetting(shell::row::Master, shell::kTrue);
    setSetting(shell::row::Fonts, shell::kTrue);
    frm1()->setDatabaseMenusEnabled(true);
    ASSERT_TRUE(item("mnu3c")->isEnabled());

    item("mnu3c")->trigger();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Не возможно установить шрифт (не выбран элемент)."));
    EXPECT_EQ(calls()[0].icon, ui::msg::Exclamation);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Ошибка"));

    const QColor chosen(0x20, 0x40, 0x60);
    // The hook answers in place of the colour dialog and is removed right after the command.
    shell::SetColorDialogHook([chosen](auto&) { return std::optional<QColor>(chosen); });
    item("mnu3d")->trigger();
    shell::SetColorDialogHook({});
    EXPECT_EQ(frm1()->backColor(), chosen);
    for (const char* name : {"F2", "F4", "Ver01"})
        EXPECT_EQ(shell::ResolvedBackColor(control(name)), chosen) << name;
    // The check boxes draw it too: their background is most of what they show.
    for (const char* name : {"F2", "F4"}) {
        // The grab renders each check box; more than half its pixels must be the chosen colour.
        const QImage drawn = control(name)->grab().toImage();
        int inColour = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                inColour += drawn.pixelColor(x, y) == chosen;
        EXPECT_GT(inColour, drawn.width() * drawn.height() / 2) << name;
    }
}

TEST_F(MenuCommands, SaveCommandDoesNothingWhileItsItemIsDisabled)
{
    clickRow(rowOfTitle(QStringLiteral("Покупки")));
    control<QPlainTextEdit>("P4")->setPlainText(QStringLiteral("Хлеб"));
    item("mnu2c")->setEnabled(false);
    clearCalls();
    // The handler is called directly while its item is disabled, and must show nothing and write
    // nothing. Index 2 in the file is "Покупки".
    frm1()->mnu2c_Click();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(test::readNotes(dbPath())[2].text, QStringLiteral("Хлеб, молоко"));

    item("mnu2c")->setEnabled(true);
    item("mnu2c")->trigger();
    EXPECT_EQ(test::readNotes(dbPath())[2].text, QStringLiteral("Хлеб"));
}

TEST_F(MenuCommands, SearchCommandsRefuseAnEmptyNoteAndRepeatFromTheShortcut)
{
    // With no note selected both search items refuse, as the empty note has nothing to search.
    for (const char* name : {"mnu2a", "mnu2h"}) {
        clearCalls();
        item(name)->trigger();
        ASSERT_EQ(calls().size(), 1) << name;
        EXPECT_EQ(calls()[0].text, QStringLiteral("Поиск не возможен!\r\n(негде искать)"));
        EXPECT_EQ(calls()[0].title, QStringLiteral("Ошибка :-("));
    }

    clickRow(rowOfTitle(QStringLiteral("План на неделю")));
    auto* p4 = control<QPlainTextEdit>("P4");
    // A click on the item asks.
    clearCalls();
    // The lowercase answer still selects "Вторник", since matching ignores case.
    ui::DialogScript::answerInput(QStringLiteral("вторник"));
    item("mnu2a")->trigger();
    ASSERT_FALSE(calls().isEmpty());
    EXPECT_EQ(calls()[0].kind, ui::DialogCall::Kind::Input);
    EXPECT_EQ(ui::GetSelText(p4), QStringLiteral("Вторник"));
    // Ctrl+F (both keys down) repeats without asking.
    ui::SelectRange(p4, 0, 0);
    clearCalls();
    // With Ctrl and F held, the trigger counts as the shortcut. It repeats the remembered search
    // from caret 0 and finds it after "Понедельник\r\n", 11 + 2 = 13.
    holdKeys({ui::vk::Control, ui::vk::F});
    item("mnu2a")->trigger();
    releaseKeys();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(ui::GetSelStart(p4), 13);
}

// Ctrl+P reaches the print command from wherever the focus is in the main window, while the item
// itself stays out of the menu; a disabled item keeps the key from printing.
TEST_F(MenuCommands, CtrlPPrintsWhileTheItemStaysHidden)
{
    const QString pdf = path(QStringLiteral("printed.pdf"));
    // Each print goes to a PDF file in the test folder, so a print leaves a file to check.
    shell::SetPrinterSource([&pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return shell::PrinterChoice{std::move(printer), QStringLiteral("PDF")};
    });
    frm1()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm1()));
    clickRow(rowOfTitle(QStringLiteral("План на неделю")));
    // Each press queues Yes for the print confirmation before the key is sent.
    const auto pressCtrlP = [this](const char* focus) {
        QWidget* target = control(focus);
        target->setFocus();
        clearCalls();
        answer(Yes);
        QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
    };
    for (const char* focus : {"P4", "L1", "P3"}) {
        SCOPED_TRACE(focus);
        QFile::remove(pdf);
        pressCtrlP(focus);
        ASSERT_EQ(calls().size(), 1);
        EXPECT_EQ(calls()[0].title, shell::kPrintTitle);
        // "Понедельник\r\nВторник" is 11 + 2 + 7 = 20 characters, with CR LF counted as two.
        EXPECT_TRUE(calls()[0].text.startsWith(QStringLiteral("Распечатать текст заметки (20 симв.)")));
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    }
    // The item stays hidden while its key prints.
    EXPECT_FALSE(item("mnu1j")->isVisible());

    // Without a database the item is disabled, and so is its key.
    app->store().disconnectDatabase(false);
    frm1()->setDatabaseMenusEnabled(false);
    QFile::remove(pdf);
    pressCtrlP("P4");
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    // Nothing takes the key then: it reaches the window as any other key does.
    struct KeyPressSpy : QObject
    {
        // Counts Ctrl+P presses that reach the main window. Returning false lets each one go on as
        // usual.
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_P;
            return false;
        }
    } spy;
    frm1()->installEventFilter(&spy);
    QTest::keyClick(frm1(), Qt::Key_P, Qt::ControlModifier);
    frm1()->removeEventFilter(&spy);
    // The toolkit takes the last key's modifiers for the keyboard's: a plain key leaves Ctrl up.
    QTest::keyClick(frm1(), Qt::Key_Shift);
    // One press reaching the window means no shortcut consumed the key.
    EXPECT_EQ(spy.presses, 1) << "Ctrl+P was taken with no database";
    shell::SetPrinterSource({});
}

TEST_F(MenuCommands, AddNoteCommandKeepsOneWindow)
{
    // The second trigger restores the same minimised window rather than opening another, so
    // exactly one form named Frm1a is loaded.
    item("mnu2da")->trigger();
    QWidget* first = ui::FindForm(QStringLiteral("Frm1a"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Добавление новой записи"));
    first->showMinimized();
    item("mnu2da")->trigger();
    EXPECT_EQ(ui::FindForm(QStringLiteral("Frm1a")), first);
    EXPECT_FALSE(first->isMinimized());
    int count = 0;
    for (QWidget* w : ui::LoadedForms())
        count += w->objectName() == QStringLiteral("Frm1a");
    EXPECT_EQ(count, 1);
}

TEST_F(MenuCommands, ExitClosesTheProgram)
{
    // Exit leaves no form loaded.
    item("mnu1f")->trigger();
    EXPECT_EQ(ui::LoadedFormCount(), 0);
}

// Every enabled command answers with a box, a window or a visible change, connected and not.
TEST_F(MenuCommands, EveryEnabledCommandDoesSomething)
{
    // Extended menus and the Master and Fonts settings are turned on, so more items are reachable.
    // The dialog hooks return nothing, as a cancelled dialog would.
    frm1()->SetExtendedMenusVisible(true);
    setSetting(shell::row::Master, shell::kTrue);
    setSetting(shell::row::Fonts, shell::kTrue);
    shell::SetColorDialogHook([](auto&) { return std::optional<QColor>(); });
    shell::SetFontDialogHook([](const shell::FontChoice&) { return std::optional<shell::FontChoice>(); });
    // Commands whose whole effect is on the window or the focus.
    // The information report opens its viewer through the shell services, which are faked here.
    // The random jump, the hybrid step and removing tags that are not there change only the editors.
    const QSet<QString> quiet = {QStringLiteral("mnu1f"),  QStringLiteral("mnu2g"),  QStringLiteral("mnu3a"),
                                 QStringLiteral("mnu3d"),  QStringLiteral("mnu2fb"), QStringLiteral("mnu1da"),
                                 QStringLiteral("mnu6ab"), QStringLiteral("mnu6ae"), QStringLiteral("mnu6ag"),
                                 QStringLiteral("mnu6be")};
    // Top-level items have an empty parent, which ends the walk in reachable().
    QHash<QString, QString> parentOf;
    for (const auto& def : shell::mainMenuTree())
        parentOf.insert(QString::fromLatin1(def.name), QString::fromLatin1(def.parent));
    // Visible and enabled, and so is every menu above it.
    const auto reachable = [&](const QString& name) {
        for (QString n = name; !n.isEmpty(); n = parentOf.value(n)) {
            const QAction* a = frm1()->menuItem(n);
            if (!a->isVisible() || !a->isEnabled())
                return false;
        }
        return true;
    };
    // An empty clipboard, so that the quick add always gives the same answer.
    QGuiApplication::clipboard()->clear();
    // What each command showed: the windows it opened (by name) or the title of its first box.
    QMap<QString, QString> effects;
    // The main window's own unnamed controls are collected first; each window a command opens adds
    // its own.
    QStringList unnamed = unnamedControls(frm1());
    // The connected pass runs first; the database is disconnected once, before the second pass.
    for (bool connected : {true, false}) {
        if (!connected)
            app->store().disconnectDatabase(false);
        frm1()->setDatabaseMenusEnabled(connected);
        for (const auto& def : shell::mainMenuTree()) {
            const QString name = QString::fromLatin1(def.name);
            QAction* action = item(def.name);
            // Items without a click handler are skipped, as are the quiet ones and any item that
            // is hidden, disabled or under such a menu.
            if (!shell::Frm1::menuHandlers().contains(name + QStringLiteral("_Click")) || quiet.contains(name) ||
                !reachable(name))
                continue;
            clearCalls();
            // The forms loaded before the trigger are kept, so new windows can be told apart.
            const QList<QWidget*> before = ui::LoadedForms();
            action->trigger();
            QStringList opened;
            for (QWidget* w : ui::LoadedForms())
                if (!before.contains(w)) {
                    opened.append(w->objectName() + QStringLiteral(" \"") + w->windowTitle() + u'"');
                    unnamed += unnamedControls(w);
                }
            // An opened window takes precedence over a box, and only the title of the first box is
            // recorded.
            QString effect = opened.isEmpty() ? QString() : QStringLiteral("window ") + opened.join(u',');
            if (effect.isEmpty() && !calls().isEmpty())
                effect = QStringLiteral("box ") + calls().first().title;
            effects.insert(name + (connected ? QString() : QStringLiteral(" (disconnected)")), effect);
            // New windows are closed and their deferred deletes flushed, so each command starts
            // with the main window alone.
            for (QWidget* w : ui::LoadedForms())
                if (w != frm1())
                    w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    shell::SetColorDialogHook({});
    shell::SetFontDialogHook({});
    // Connected, every command but the quiet ones; disconnected, only those that need no database.
    const QMap<QString, QString> expected = {
        {"mnu1a", "window Frm1b \"Форма открытия/ создания новой БД\""},
        {"mnu1a (disconnected)", "window Frm1b \"Форма открытия/ создания новой БД\""},
        {"mnu1db", "box Пользовательское название БД"},
        {"mnu1dc", "box Изменение статистики: ДОБАВЛЕНО"},
        {"mnu1dd", "box Сжать и восстановить БД"},
        {"mnu1de", "window Frm1c \"Слияние баз данных\""},
        {"mnu1df", "box Удалить дубликаты записей"},
        {"mnu2a", "box Ошибка :-("},
        {"mnu2bb", "window Frm3 \"Переименовать/ удалить группу\""},
        {"mnu2bc", "window Frm3 \"Переименовать/ удалить группу\""},
        {"mnu2c", "box Внимание"},
        {"mnu2da", "window Frm1a \"Добавление новой записи\""},
        {"mnu2dba", "window Frm2a \"Добавление из буфера обмена\""},
        {"mnu2dbb", "box Быстрое добавление из буфера обмена"},
        {"mnu2dc", "window Frm7 \"Создать заготовки записей\""},
        {"mnu2fa", "box Ошибка"},
        {"mnu2h", "box Ошибка :-("},
        {"mnu2h (disconnected)", "box Ошибка :-("},
        {"mnu3b", "box :-)"},
        {"mnu3b (disconnected)", "box :-)"},
        {"mnu3c", "box Ошибка"},
        {"mnu4a", "window Frm2a \"Лицензионное соглашение\""},
        {"mnu4a (disconnected)", "window Frm2a \"Лицензионное соглашение\""},
        {"mnu4b", "window Frm2a \"О программе\""},
        {"mnu4b (disconnected)", "window Frm2a \"О программе\""},
        {"mnu4c", "window Frm2a \"FAQ: Вопросы и ответы\""},
        {"mnu4c (disconnected)", "window Frm2a \"FAQ: Вопросы и ответы\""},
        {"mnu6aa", "window Frm2a \"Режим тестирования (случайный выбор заметки)\""},
        {"mnu6ad", "window Frm2a \"Гибридный режим тестирования\""},
        {"mnu6af", "box Обернуть выделенный текст"},
        {"mnu6ah", "box Успешно"},
        {"mnu6ba", "window Frm2a \"Передача команды системе на выполнение\""},
        {"mnu6bb", "box Выполнить команду"},
        {"mnu6bc", "box Выполнить команду"},
        {"mnu6bd", "box Обернуть выделенный текст"},
        {"mnu6e", "window Frm5 \"Обработка текста\""},
        {"mnu6e (disconnected)", "window Frm5 \"Обработка текста\""},
        {"mnu6f", "window Frm9 \"Настройки программы\""},
        {"mnu6f (disconnected)", "window Frm9 \"Настройки программы\""},
        {"mnu6ga", "window Frm4 \"Шифрование\""},
        {"mnu6gd", "box Обернуть выделенный текст"},
        {"mnu6ge", "box Расшифровать"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(effects.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    // Equal key sets also fail a command that ran but showed nothing, since it was stored with an
    // empty effect.
    EXPECT_EQ(effects.keys(), expected.keys());
    // A control seen in several windows is reported once.
    unnamed.removeDuplicates();
    EXPECT_TRUE(unnamed.isEmpty()) << "no name for a screen reader: " << unnamed.join(u' ').toStdString();
}

// Wherever the main window stands, the windows it opens lie wholly on the screen.
TEST_F(MenuCommands, WindowsOpenedFromTheMainWindowAtEachCornerLieOnTheScreen)
{
    frm1()->SetExtendedMenusVisible(true);
    setSetting(shell::row::Master, shell::kTrue);
    QGuiApplication::clipboard()->clear();
    frm1()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm1()));
    // The window is made at least 300 by 200 and no smaller than its minimum before it is moved
    // around.
    frm1()->resize(frm1()->minimumSize().expandedTo(QSize(300, 200)));
    const QRect work = frm1()->screen()->availableGeometry();
    const QSize size = frm1()->frameGeometry().size();
    const struct
    {
        const char* corner;
        QPoint at;
    } corners[] = {
        {"top left", work.topLeft()},
        {"top right", {work.right() + 1 - size.width(), work.top()}},
        {"bottom left", {work.left(), work.bottom() + 1 - size.height()}},
        {"bottom right", work.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height())},
    };
    const char* commands[] = {"mnu1a", "mnu1de", "mnu2bb", "mnu2dba", "mnu2dc", "mnu4a",
                              "mnu4b", "mnu6aa", "mnu6e",  "mnu6f",   "mnu6ga"};
    for (const auto& c : corners) {
        frm1()->move(c.at);
        QCoreApplication::processEvents();
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(c.corner) + ", " + command);
            clearCalls();
            const QList<QWidget*> before = ui::LoadedForms();
            item(command)->trigger();
            int opened = 0;
            for (QWidget* w : ui::LoadedForms()) {
                if (before.contains(w))
                    continue;
                ++opened;
                w->show();
                QCoreApplication::processEvents();
                const QRect outer = w->frameGeometry();
                // A window larger than the work area need only have its top-left corner on the
                // screen.
                if (outer.width() <= work.width() && outer.height() <= work.height())
                    EXPECT_TRUE(work.contains(outer)) << w->objectName().toStdString();
                else
                    EXPECT_TRUE(work.contains(outer.topLeft())) << w->objectName().toStdString();
            }
            // Each listed command must open at least one window.
            EXPECT_GT(opened, 0);
            for (QWidget* w : ui::LoadedForms())
                if (w != frm1())
                    w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(MenuCommands, EveryCommandIsEnabledInTheBuiltWindow)
{
    // With the database connected, the extended items shown and the font menus switched on, every
    // command of the menus can be chosen.
    setSetting(shell::row::Master, shell::kTrue);
    setSetting(shell::row::Fonts, shell::kTrue);
    frm1()->SetExtendedMenusVisible(true);
    frm1()->setDatabaseMenusEnabled(true);
    // Items without a click handler are menus, not commands, and are skipped.
    for (const auto& def : shell::mainMenuTree()) {
        const QString name = QString::fromLatin1(def.name);
        // Hidden items (printing) follow rules of their own.
        if (!shell::Frm1::menuHandlers().contains(name + QStringLiteral("_Click")) || def.hidden)
            continue;
        const QAction* action = item(def.name);
        ASSERT_NE(action, nullptr) << def.name;
        EXPECT_TRUE(action->isEnabled()) << def.name;
    }
}

} // namespace
