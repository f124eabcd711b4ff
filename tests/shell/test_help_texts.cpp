/*
 * Checks the help texts and the windows that show them. The free tests call the shell's line
 * builders directly, comparing their first or last lines and selected quoted lines with fixed
 * text, and compare the licence lines with the repository's LICENSE file. The HelpWindows fixture
 * starts the application and finds help windows by filtering the loaded forms down to Frm2a. Its
 * tests call the menu handlers and the search-line help entry point, then check the windows they
 * open, the text those windows show and the settings they record.
 */
#include "test_menu_fixture.h"

#include "ui/textbox.h"

#include "shell/help.h"
#include "ui/viewers.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include <functional>

using namespace qvl;

namespace {

// One help topic: a name printed when an assertion fails, and a callable that builds the topic's
// lines afresh on every call.
struct Topic
{
    const char* name;
    std::function<QStringList()> lines;
};

// The line builders that take a parameter are called with a fixed group label, and the search-line
// help appears twice, once for each value of its flag.
const Topic kTopics[] = {
    {"clipboard", [] { return shell::HelpClipboardAddLines(QStringLiteral("Группа")); }},
    {"about", [] { return shell::AboutLines(); }},
    {"faq", [] { return shell::FaqLines(); }},
    {"test mode", [] { return shell::HelpTestModeLines(); }},
    {"hybrid", [] { return shell::HelpHybridTestModeLines(); }},
    {"commands", [] { return shell::HelpCommandsLines(); }},
    {"search group", [] { return shell::HelpSearchLineLines(QStringLiteral("Группа:"), true); }},
    {"search filter", [] { return shell::HelpSearchLineLines(QStringLiteral("Группа:"), false); }},
};

TEST(HelpTexts, EveryTopicButTheLicenceEndsWithTheWish)
{
    // Each topic must end with an empty line followed by the closing wish, so the size check
    // guards the two-line slice taken below it.
    for (const Topic& t : kTopics) {
        const QStringList l = t.lines();
        ASSERT_GE(l.size(), 2) << t.name;
        EXPECT_EQ(l.mid(l.size() - 2), QStringList({QString(), QStringLiteral("Приятной работы!")})) << t.name;
    }
    // The licence text is the single exception and must not contain the wish anywhere.
    EXPECT_FALSE(shell::LicenceLines().contains(QStringLiteral("Приятной работы!")));
}

TEST(HelpTexts, QuickAddNamesTheGroupLabel)
{
    struct Case
    {
        QString master, labelSwitch;
        QString expected;
    };
    // The special label appears only when both the master and the label switch are exactly "True".
    // A false master, a false switch, or a lowercase "true" each fall back to the default group
    // word.
    const Case cases[] = {
        {QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("Раздел")},
        {QStringLiteral("False"), QStringLiteral("True"), QStringLiteral("Группа")},
        {QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("Группа")},
        {QStringLiteral("True"), QStringLiteral("true"), QStringLiteral("Группа")},
    };
    for (const Case& c : cases) {
        const QString label = shell::HelpGroupLabel(c.master, c.labelSwitch, QStringLiteral("Раздел"));
        EXPECT_TRUE(shell::HelpClipboardAddLines(label).contains(
            QStringLiteral("-> ") + c.expected +
            QStringLiteral(" будет определена как \"!Автоматическое добавление\";")))
            << c.master.toStdString() << c.labelSwitch.toStdString();
    }
    // With the default label, the clipboard help begins with its purpose and names both generated
    // parts of the note.
    const QStringList l = shell::HelpClipboardAddLines(QStringLiteral("Группа"));
    EXPECT_EQ(l[0], QStringLiteral("Добавление заметки из буфера обмена предназначено для возможности добавления "
                                   "заметки в базу практически в автоматическом режиме."));
    EXPECT_TRUE(l.contains(QStringLiteral("В этом режиме автоматически создается текст Группы и Заголовока заметки.")));
    EXPECT_TRUE(
        l.contains(QStringLiteral("-> Заголовок заметки будет определен как \"Заметка от <Текущя дата в формате "
                                  "ГГГГ.ММ.ДД_ЧЧ:ММ:СС>\".")));
}

TEST(HelpTexts, SearchLineHelpNamesTheField)
{
    // With the flag set, the field name is the label caption without its trailing colon ("Раздел:"
    // gives "Раздел"). With the flag cleared, the field is always named "Фильтр".
    EXPECT_EQ(shell::HelpSearchLineLines(QStringLiteral("Раздел:"), true).first(),
              QStringLiteral("Помощь по поисковой строке, поле \"Раздел\""));
    const QStringList filter = shell::HelpSearchLineLines(QStringLiteral("Раздел:"), false);
    EXPECT_EQ(filter.first(), QStringLiteral("Помощь по поисковой строке, поле \"Фильтр\""));
    EXPECT_TRUE(filter.contains(QStringLiteral(
        "-> Подстановочный символ ! должен стоять самым первым (и только первым) символом в строке поиска (поля "
        "\"Раздел\" или \"Фильтр\"). Этот символ означает ОТРИЦАНИЕ нахождения в результатах поиска указанной за ним "
        "поисковой строки;")));
}

TEST(HelpTexts, QuotedLinesKeepTheirWording)
{
    const QStringList about = shell::AboutLines();
    EXPECT_EQ(about[0], QString());
    EXPECT_TRUE(about.contains(QStringLiteral("-> Функция шифрования текста заметок (версия 1.0.4 от 28.09.2013);")));
    const QStringList faq = shell::FaqLines();
    // The same bullet line must appear exactly five times in the FAQ.
    EXPECT_EQ(faq.count(QStringLiteral("         • Заметка (заголовок, текст заметки)")), 5);
    EXPECT_TRUE(faq.contains(QStringLiteral("Подробнее об этих режимах вы можете прочитать в соотвествующих справочных "
                                            "разделах.")));
    const QStringList commands = shell::HelpCommandsLines();
    EXPECT_TRUE(commands.contains(QStringLiteral("В данной функции организован следующий приритет поиска:")));
    EXPECT_TRUE(commands.contains(QStringLiteral("Открыть Экран > Вкладка [Заставка]:\r\nRUNDLL32.EXE "
                                                 "SHELL32.DLL,Control_RunDLL desk.cpl,,1")));
    // The command lines are joined with no separator before searching, so a match still holds if
    // the command is split across adjacent list entries.
    EXPECT_TRUE(commands.join(QString()).contains(
        QStringLiteral("cmd /c start /low /D \"%SystemRoot%\\system32\\\" calc.exe")));
    const QStringList hybrid = shell::HelpHybridTestModeLines();
    EXPECT_TRUE(hybrid.contains(QStringLiteral("\t- Раскрывается текст, скрытый за фразой [Текст скрыт].")));
}

TEST(HelpTexts, LicenceIsTheProjectsOwn)
{
    // The repository's LICENSE (not found through __FILE__, which a compiler cache may make relative).
    const QString licencePath = QStringLiteral(QVL_SOURCE_DIR "/LICENSE");
    QFile file(licencePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << licencePath.toStdString();
    const QString licenceFile = QString::fromUtf8(file.readAll());
    const QStringList licence = shell::LicenceLines();
    EXPECT_TRUE(licenceFile.startsWith(QStringLiteral("MIT License")));
    EXPECT_EQ(licence.first(), QStringLiteral("Лицензия MIT"));
    // The same holders as the licenceFile.
    const QString copyright = licenceFile.split(QLatin1Char('\n')).at(2).trimmed();
    EXPECT_TRUE(copyright.startsWith(QStringLiteral("Copyright")));
    EXPECT_TRUE(licence.contains(copyright));
}

class HelpWindows : public test::AppTest
{
protected:
    void SetUp() override
    {
        // The application is started before every test, so each test begins with no help windows
        // open.
        AppTest::SetUp();
        start();
    }
    QList<ui::Frm2a*> helpWindows() const
    {
        QList<ui::Frm2a*> found;
        // Only the forms that cast to Frm2a are counted, and they keep the order LoadedForms
        // gives. The tests rely on the newest window coming last.
        for (QWidget* w : ui::LoadedForms())
            if (auto* h = qobject_cast<ui::Frm2a*>(w))
                found.append(h);
        return found;
    }
};

TEST_F(HelpWindows, MenuItemsOpenTheirTopics)
{
    struct Case
    {
        const char* item;
        QString caption;
        bool locked;
    };
    const Case cases[] = {
        {"mnu4b", QStringLiteral("О программе"), false},
        {"mnu4c", QStringLiteral("FAQ: Вопросы и ответы"), false},
        {"mnu4a", QStringLiteral("Лицензионное соглашение"), true},
        {"mnu2dba", QStringLiteral("Добавление из буфера обмена"), false},
        {"mnu6aa", QStringLiteral("Режим тестирования (случайный выбор заметки)"), false},
        {"mnu6ad", QStringLiteral("Гибридный режим тестирования"), false},
        {"mnu6ba", QStringLiteral("Передача команды системе на выполнение"), false},
    };
    // Each handler must open exactly one new window with its own caption. Only the licence
    // window's text box is read-only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const qsizetype before = helpWindows().size();
        // The handlers run whether or not their menus are shown.
        (frm1()->*shell::Frm1::menuHandlers().value(QString::fromLatin1(c.item) + QStringLiteral("_Click")))();
        const auto windows = helpWindows();
        ASSERT_EQ(windows.size(), before + 1);
        ui::Frm2a* w = windows.last();
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->textBox()->isReadOnly(), c.locked);
        EXPECT_FALSE(w->textBox()->toPlainText().isEmpty());
    }
    // Each call opens another window.
    frm1()->mnu4b_Click();
    // Seven windows from the loop plus this one: opening a topic that is already shown still adds
    // a window instead of reusing the old one.
    EXPECT_EQ(helpWindows().size(), 8);
}

TEST_F(HelpWindows, WindowShowsTheLinesJoined)
{
    frm1()->mnu4c_Click();
    ASSERT_EQ(helpWindows().size(), 1);
    // The window text is the topic's lines joined with CR LF.
    EXPECT_EQ(ui::GetText(helpWindows()[0]->textBox()), shell::FaqLines().join(QStringLiteral("\r\n")));
}

TEST_F(HelpWindows, CtrlRecordsTheTopicAndOpensNothingButTheSearchHelpIsNeverRecorded)
{
    // With Master and MyCommand set and Control held, a menu click does not open its topic. It
    // stores the handler name in MyCommandValue and checks the menu item.
    setSetting(shell::row::Master, shell::kTrue);
    setSetting(shell::row::MyCommand, shell::kTrue);
    holdKeys({ui::vk::Control});
    frm1()->mnu4a_Click();
    EXPECT_TRUE(helpWindows().isEmpty());
    EXPECT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu4a_Click"));
    EXPECT_TRUE(item("mnu4a")->isChecked());

    // The recorded calls are cleared here so that only the search help's own calls are checked.
    clearCalls();
    shell::ShowHelpSearchLine(*app, QStringLiteral("P2c"));
    releaseKeys();
    // The search help ignores Control: it records no calls, opens its window and leaves the stored
    // command unchanged.
    EXPECT_TRUE(calls().isEmpty());
    ASSERT_EQ(helpWindows().size(), 1);
    EXPECT_EQ(helpWindows()[0]->windowTitle(), QStringLiteral("Помощь по поисковой строке"));
    EXPECT_EQ(setting(shell::row::MyCommandValue), QStringLiteral("mnu4a_Click"));
}

TEST_F(HelpWindows, SearchHelpTakesTheGroupLabelsCaption)
{
    // The caption of the label named in the second argument becomes the field name in the help's
    // first line.
    control<QLabel>("P1c")->setText(QStringLiteral("Раздел:"));
    shell::ShowHelpSearchLine(*app, QStringLiteral("P1c"));
    ASSERT_EQ(helpWindows().size(), 1);
    EXPECT_TRUE(helpWindows()[0]->textBox()->toPlainText().startsWith(
        QStringLiteral("Помощь по поисковой строке, поле \"Раздел\"\n")));
}

} // namespace
