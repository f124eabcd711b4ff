/*
 * Tests of the "Моя команда" button K3 and its recorder. While both switches hold kTrue, choosing
 * a menu item with Ctrl held stores a menu handler name in the settings, marks that item as the
 * only checked one and shows a confirmation instead of running the command. K3 then replays the
 * stored handler. It shows a help box naming the marked command when Ctrl is held, when nothing is
 * stored or when its switch is False. Recorder builds the default database, starts the program and
 * switches both settings on before each test; CaptionPath starts with no database and calls the
 * caption-path and marking functions directly.
 */
#include "test_menu_fixture.h"

#include "ui/textbox.h"

#include "shell/windows/menutree.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qvl;
using shell::GetMenuCaptionPath;

namespace {

const QString kRemembered = QStringLiteral("Запомнил!");
const QString kRecorderTitle = QStringLiteral("Кнопка \"Моя команда\"");

class Recorder : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createDefaultDb();
        start();
        // The replayed commands work on notes, so the start must have connected the default
        // database.
        ASSERT_TRUE(app->store().state().isConnected);
        enableButton();
    }

    void enableButton()
    {
        // Both switches must hold exactly kTrue: RecordsOnlyUnderItsConditions shows that a
        // hand-edited "true" leaves the recorder off.
        setSetting(shell::row::Master, shell::kTrue);
        setSetting(shell::row::MyCommand, shell::kTrue);
    }
    QPushButton* k3() const { return control<QPushButton>("K3"); }
    // Names of the checked main-menu items in tree order; after a mark the tests expect exactly
    // one.
    QStringList checkedItems() const
    {
        QStringList names;
        for (const auto& def : shell::mainMenuTree())
            if (item(def.name)->isChecked())
                names.append(QString::fromLatin1(def.name));
        return names;
    }
};

TEST_F(Recorder, CtrlClickRecordsInsteadOfRunningAndTheButtonReplays)
{
    clickRow(rowOfTitle(QStringLiteral("Покупки")));
    clearCalls();
    holdKeys({ui::vk::Control});
    item("mnu2fa")->trigger();
    // Released straight after the trigger, so the button click below replays the command rather
    // than being read as a Ctrl-click.
    releaseKeys();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, kRemembered);
    EXPECT_EQ(calls()[0].title, kRecorderTitle);
    EXPECT_EQ(calls()[0].icon, ui::msg::Information);
    EXPECT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu2fa_Click"));
    EXPECT_EQ(checkedItems(), QStringList{QStringLiteral("mnu2fa")});

    clearCalls();
    // The replay runs the delete command, which asks first; Cancel keeps the note, so the later
    // steps see the same list and data.
    ui::DialogScript::answer(ui::msg::Cancel);
    k3()->click();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Удаление заметки"));
    EXPECT_EQ(checkedItems(), QStringList{QStringLiteral("mnu2fa")});

    // Choosing the marked item from the menu keeps its mark.
    clearCalls();
    ui::DialogScript::answer(ui::msg::Cancel);
    item("mnu2fa")->trigger();
    EXPECT_EQ(checkedItems(), QStringList{QStringLiteral("mnu2fa")});
}

TEST_F(Recorder, CtrlCarriedByTheInputThatChoseTheCommandRecordsItWhenCtrlIsUpSince)
{
    clickRow(rowOfTitle(QStringLiteral("Покупки")));
    clearCalls();
    // The real key state, and a program busy for a moment: Ctrl is up when the command runs.
    ui::SetModifierQuery([] { return Qt::NoModifier; });
    QTest::keyPress(frm1(), Qt::Key_Control, Qt::ControlModifier);
    item("mnu2fa")->trigger();
    QTest::keyRelease(frm1(), Qt::Key_Control, Qt::NoModifier);
    ui::SetModifierQuery({});
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, kRemembered);
    EXPECT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu2fa_Click"));
}

TEST_F(Recorder, TheSessionEndWithCtrlHeldClosesInsteadOfRecording)
{
    clearCalls();
    holdKeys({ui::vk::Control});
    // Ctrl is held as the session ends, yet nothing is recorded or asked.
    app->endSession();
    releaseKeys();
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(setting(shell::row::MyCommandValue), QString());
    EXPECT_TRUE(!app->mainWindow() || app->mainWindow()->isUnloading());
}

TEST_F(Recorder, RecordsOnlyUnderItsConditions)
{
    struct Case
    {
        const char* what;
        std::set<int> keys;
        QString master;
        QString button;
        bool recorded;
    };
    // Only the first row records. Ctrl together with any other key, such as the F shortcut, F12 or
    // Insert, does not record, and both switches must equal kTrue, so "true" typed by hand counts
    // as off. When nothing records, the about command runs instead.
    const Case cases[] = {
        {"Ctrl alone", {ui::vk::Control}, shell::kTrue, shell::kTrue, true},
        {"Ctrl+F (the shortcut)", {ui::vk::Control, ui::vk::F}, shell::kTrue, shell::kTrue, false},
        {"Ctrl+F12", {ui::vk::Control, ui::vk::F12}, shell::kTrue, shell::kTrue, false},
        {"Ctrl+Insert", {ui::vk::Control, ui::vk::Insert}, shell::kTrue, shell::kTrue, false},
        {"no Ctrl", {}, shell::kTrue, shell::kTrue, false},
        {"master off", {ui::vk::Control}, shell::kFalse, shell::kTrue, false},
        {"button off", {ui::vk::Control}, shell::kTrue, shell::kFalse, false},
        {"hand-edited switch", {ui::vk::Control}, shell::kTrue, QStringLiteral("true"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSetting(shell::row::Master, c.master);
        setSetting(shell::row::MyCommand, c.button);
        // Cleared each time, so a case cannot pass on an earlier case's record.
        setSetting(shell::row::MyCommandValue, QString());
        clearCalls();
        holdKeys(c.keys);
        // The about text: recorded, or shown.
        const int formsBefore = ui::LoadedFormCount();
        item("mnu4b")->trigger();
        releaseKeys();
        EXPECT_EQ(setting(shell::row::MyCommandValue), c.recorded ? QStringLiteral("mnu4b_Click") : QString());
        EXPECT_EQ(ui::LoadedFormCount(), formsBefore + (c.recorded ? 0 : 1));
        EXPECT_EQ(!calls().isEmpty() && calls()[0].text == kRemembered, c.recorded);
    }
}

TEST_F(Recorder, FindNextRecordsTheSearchCommandAndReplayRepeatsIt)
{
    clickRow(rowOfTitle(QStringLiteral("План на неделю")));
    app->shell().sLastSearchText = QStringLiteral("ник");
    holdKeys({ui::vk::Control});
    item("mnu2h")->trigger();
    releaseKeys();
    // Find next records the search command mnu2a rather than itself, and the mark goes on mnu2a.
    EXPECT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu2a_Click"));
    EXPECT_EQ(checkedItems(), QStringList{QStringLiteral("mnu2a")});

    auto* p4 = control<QPlainTextEdit>("P4");
    ui::SelectRange(p4, 0, 0);
    clearCalls();
    k3()->click();
    // Repeated without asking: "Понедельник" has "ник" at 8.
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(ui::GetSelStart(p4), 8);
    EXPECT_EQ(ui::GetSelLength(p4), 3);
}

TEST_F(Recorder, ButtonHelpNamesTheMarkedCommand)
{
    setSetting(shell::row::MyCommandValue, QStringLiteral("mnu2dbb_Click"));
    // Marked by hand, not recorded, so no confirmation box sits in calls() before the help.
    shell::MarkMyCommandMenu(*frm1(), QStringLiteral("mnu2dbb_Click"));
    holdKeys({ui::vk::Control});
    k3()->click();
    releaseKeys();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Переопределяемая кнопка \"Моя команда\""));
    EXPECT_EQ(calls()[0].icon, 0);
    const QString path = QStringLiteral("Правка -> Добавление новых заметок -> Быстрое добавление из буфера обмена -> "
                                        "ДОБАВИТЬ из буфера обмена!");
    EXPECT_EQ(calls()[0].text, shell::MyCommandHelpText(path));
    EXPECT_TRUE(calls()[0].text.contains(QStringLiteral("Нынче команда кнопки определена как:")));
    for (const QString& line : calls()[0].text.split(QStringLiteral("\r\n")))
        EXPECT_LT(line.size(), 66) << line.toStdString();

    // Nothing stored: the help ends saying so.
    clearCalls();
    setSetting(shell::row::MyCommandValue, QString());
    shell::MarkMyCommandMenu(*frm1(), QString());
    k3()->click();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_TRUE(calls()[0].text.endsWith(QStringLiteral("В настоящий момент команда для этой кнопки не определена.")));

    // The button switched off ("False" exactly): the help, although a command is stored.
    clearCalls();
    // A stored command does not matter while the switch is kFalse: the click shows only the help
    // box, and the about command does not run.
    setSetting(shell::row::MyCommand, shell::kFalse);
    setSetting(shell::row::MyCommandValue, QStringLiteral("mnu4b_Click"));
    k3()->click();
    EXPECT_EQ(titlesShown(), QStringList{QStringLiteral("Переопределяемая кнопка \"Моя команда\"")});
}

TEST_F(Recorder, ReplaysOnlyTheMenuCommands)
{
    struct Case
    {
        QString stored;
        bool runs; // the about window opens
    };
    // Matching ignores case but needs the item name followed by exactly _Click; any other name,
    // even a real slot of the window, runs nothing.
    const Case cases[] = {
        {QStringLiteral("mnu4b_Click"), true},  {QStringLiteral("MNU4B_CLICK"), true}, // written by hand
        {QStringLiteral("deleteLater"), false}, {QStringLiteral("close"), false},
        {QStringLiteral("mnu4b"), false},       {QStringLiteral("mnu4b_Click()"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        setSetting(shell::row::MyCommandValue, c.stored);
        const int formsBefore = ui::LoadedFormCount();
        k3()->click();
        // Flushing deferred deletes here means a replay of deleteLater or close on the main window
        // would show in the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_NE(frm1(), nullptr);
        EXPECT_TRUE(frm1()->isVisible());
        EXPECT_EQ(ui::LoadedFormCount(), formsBefore + (c.runs ? 1 : 0));
        if (c.runs) {
            EXPECT_EQ(checkedItems(), QStringList{QStringLiteral("mnu4b")});
        }
    }
}

TEST_F(Recorder, HandEditedSwitchNeitherRecordsNorShowsTheHelpButReplays)
{
    setSetting(shell::row::MyCommand, QStringLiteral("1"));
    setSetting(shell::row::MyCommandValue, QStringLiteral("mnu4c_Click"));
    // With MyCommand set to "1", the click replays the FAQ without a help box, and the Ctrl-chosen
    // item below leaves the stored command as it was.
    k3()->click();
    EXPECT_TRUE(calls().isEmpty());
    ASSERT_NE(ui::FindForm(QStringLiteral("Frm2a")), nullptr);
    EXPECT_EQ(ui::FindForm(QStringLiteral("Frm2a"))->windowTitle(), QStringLiteral("FAQ: Вопросы и ответы"));
    holdKeys({ui::vk::Control});
    item("mnu4b")->trigger();
    releaseKeys();
    EXPECT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu4c_Click"));
}

TEST_F(Recorder, PrintIsReachableThroughTheButtonWhileItsItemIsHidden)
{
    // The print item is hidden, yet the replay reaches its handler: its error box about a missing
    // note text is the one call.
    EXPECT_FALSE(item("mnu1j")->isVisible());
    setSetting(shell::row::MyCommandValue, QStringLiteral("mnu1j_Click"));
    k3()->click();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Ошибка (не найден текст заметки)."));
}

TEST_F(Recorder, RecordedCommandSurvivesARestart)
{
    // The settings file lets the button keep its command.
    QFile ini(path(QStringLiteral("quorvel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreRemappingButton=True\r\n");
    ini.close();
    // The ini is written while the first run is up; stopping and starting makes the program read
    // it.
    stop();
    start();
    ASSERT_EQ(setting(shell::row::MyCommand), shell::kTrue);
    EXPECT_TRUE(k3()->isVisibleTo(frm1()));

    holdKeys({ui::vk::Control});
    item("mnu4c")->trigger();
    releaseKeys();
    ASSERT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu4c_Click"));
    // This stop writes the recorded command to the file; the next start must read it back and mark
    // its item.
    stop();

    start();
    EXPECT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu4c_Click"));
    EXPECT_EQ(checkedItems(), QStringList{QStringLiteral("mnu4c")});
    k3()->click();
    QWidget* faq = ui::FindForm(QStringLiteral("Frm2a"));
    ASSERT_NE(faq, nullptr);
    EXPECT_EQ(faq->windowTitle(), QStringLiteral("FAQ: Вопросы и ответы"));
}

class CaptionPath : public test::AppTest
{
protected:
    // Starts with no database; these tests only read and mark menu items.
    void SetUp() override
    {
        AppTest::SetUp();
        start();
    }
};

TEST_F(CaptionPath, FollowsTheNamesFromTheMenuBarDown)
{
    const QString sep = QStringLiteral(" -> ");
    struct Case
    {
        QString name;
        bool full;
        QString expected;
    };
    // A full path joins the captions from the menu bar down with sep, and a short one is the
    // item's own caption. A menu of the bar is its own path, and an unknown name gives an empty
    // string.
    const Case cases[] = {
        {QStringLiteral("mnu2dbb"), true,
         QStringLiteral("Правка -> Добавление новых заметок -> Быстрое добавление из буфера обмена -> ДОБАВИТЬ из "
                        "буфера обмена!")},
        {QStringLiteral("mnu2fa"), true, QStringLiteral("Правка -> Удаление заметки -> Удалить/ восстановить заметку")},
        {QStringLiteral("mnu6bb"), true,
         QStringLiteral("Инструменты -> Передача команды системе на выполнение -> ВЫПОЛНИТЬ ОДНУ КОМАНДУ (выделенный "
                        "текст заметки)")},
        {QStringLiteral("mnu4"), true, QStringLiteral("Помощь")},
        {QStringLiteral("mnu2fa"), false, QStringLiteral("Удалить/ восстановить заметку")},
        {QStringLiteral("nothing"), true, QString()},
        {QStringLiteral("nothing"), false, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMenuCaptionPath(*frm1(), c.name, sep, c.full), c.expected) << c.name.toStdString();

    // No name: the checked item, or nothing.
    EXPECT_EQ(GetMenuCaptionPath(*frm1(), QString(), sep, true), QString());
    shell::MarkMyCommandMenu(*frm1(), QStringLiteral("mnu3b_Click"));
    EXPECT_EQ(GetMenuCaptionPath(*frm1(), QString(), sep, true),
              QStringLiteral("Вид -> Обрезать размеры согласно размерам экрана"));
    EXPECT_EQ(GetMenuCaptionPath(*frm1(), QString(), sep, false),
              QStringLiteral("Обрезать размеры согласно размерам экрана"));
    EXPECT_EQ(GetMenuCaptionPath(*frm1(), item("mnu1a"), sep, true),
              QStringLiteral("Файл -> Открыть/ Создать новую БД"));
}

TEST_F(CaptionPath, MarkChecksExactlyOneItem)
{
    // Marking a second item leaves only it checked and only it checkable, so marking takes both
    // the mark and checkability off the previous item.
    shell::MarkMyCommandMenu(*frm1(), QStringLiteral("mnu2fa_Click"));
    shell::MarkMyCommandMenu(*frm1(), QStringLiteral("mnu6ab_Click"));
    int checked = 0;
    for (const auto& def : shell::mainMenuTree()) {
        checked += item(def.name)->isChecked();
        EXPECT_EQ(item(def.name)->isCheckable(), QByteArray(def.name) == "mnu6ab") << def.name;
    }
    EXPECT_EQ(checked, 1);
    // Menus of the menu bar and unknown names take no mark.
    for (const char* name : {"mnu2_Click", "unknown_Click", ""}) {
        // Each of these also clears the existing mark: the mnu6ab mark is already gone after the
        // first of them.
        shell::MarkMyCommandMenu(*frm1(), QString::fromLatin1(name));
        for (const auto& def : shell::mainMenuTree())
            EXPECT_FALSE(item(def.name)->isChecked()) << name << " " << def.name;
    }
    // MenuItemOfHandler cuts only a trailing _Click, keeping inner underscores, and returns other
    // names unchanged.
    EXPECT_EQ(shell::MenuItemOfHandler(QStringLiteral("mnu2fa_Click")), QStringLiteral("mnu2fa"));
    EXPECT_EQ(shell::MenuItemOfHandler(QStringLiteral("a_b_Click")), QStringLiteral("a_b"));
    EXPECT_EQ(shell::MenuItemOfHandler(QStringLiteral("mnu2fa")), QStringLiteral("mnu2fa"));
}

} // namespace
