/*
 * Builds the program's Russian help texts as lists of lines and shows each one in a new help
 * window. The functions that return lines only assemble text through AppendTextLine and the local
 * helpers, so they need no window, settings or database. Every Show function except
 * ShowHelpSearchLine first offers its handler name to the recorder, and only when the recorder did
 * not take the command does it build the lines and pass them to showHelpWindow. HelpGroupLabel and
 * the label lookup in ShowHelpSearchLine put the user's own name for the group field into the
 * texts. The cipher version text is shared by the About list and the FAQ answer on encryption.
 */
#include "shell/help.h"

#include "shell/appcontext.h"
#include "shell/recorder.h"
#include "shell/windows/Frm1.h"
#include "ui/core/textutil.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/viewers.h"

#include <QLabel>

namespace qvl::shell {

namespace {

using ui::core::AppendTextLine;

// Version text of the cipher, shown in two places: the About list and the FAQ answer on
// encryption. Changing it here changes both texts at once.
const QString kCipherVersion = QStringLiteral("1.0.4 от 28.09.2013");

// Wraps the text in straight double quotes. For example, quoted("Найти") gives "Найти" with its
// quotes, the same form in which button and field names appear throughout the help lines.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Ends every help list except the licence with the same closing line. It passes the same true flag
// that the paragraph openings in this file pass to AppendTextLine.
void appendClosing(QStringList& lines)
{
    AppendTextLine(lines, QStringLiteral("Приятной работы!"), true);
}

// Caption and command of an example, one line with a line break inside.
QString example(const QString& caption, const QString& command)
{
    // The CRLF keeps caption and command inside a single AppendTextLine entry. For example,
    // example("Запуск блокнота:", "notepad") gives the caption, then CRLF, then notepad, all as
    // one entry of the list.
    return caption + QStringLiteral("\r\n") + command;
}

// A new help window with the caption and the text; every call opens another one.
void showHelpWindow(const QString& caption, const QStringList& lines, bool locked = false)
{
    // The window is created without a parent and is not stored anywhere here, so each call opens a
    // separate window, and repeated clicks stack up several windows.
    auto* window = new ui::Frm2a;
    window->setWindowTitle(caption);
    window->load();
    // The help must show without a database too, so the text is set directly, not through
    // SetLargeText.
    window->textBox()->setPlainText(ui::ToLf(lines.join(QStringLiteral("\r\n"))));
    // Only ShowLicenceText passes locked as true. Every other caller keeps the default false, so
    // its text box stays editable.
    window->textBox()->setReadOnly(locked);
    window->show();
}

// Offers the command to the recorder; true when it was recorded and nothing is to be shown.
bool recorded(AppContext& app, const char* handlerName)
{
    // The handler name is converted as Latin-1, and every name passed in this file is plain ASCII.
    // A true result means the caller must return without opening a window.
    return RememberMyCommand(app, QString::fromLatin1(handlerName));
}

} // namespace

// Both switches must be exactly "True", and the comparison is case-sensitive, so "true", "False"
// or an empty value in either switch gives the default word. For example, ("True", "True",
// "Раздел") gives "Раздел", while ("True", "False", "Раздел") gives "Группа". An empty userLabel
// is returned as it is when both switches are "True".
QString HelpGroupLabel(const QString& masterSwitch, const QString& groupLabelSwitch, const QString& userLabel)
{
    if (masterSwitch == QLatin1String("True") && groupLabelSwitch == QLatin1String("True"))
        return userLabel;
    return QStringLiteral("Группа");
}

// The group label is inserted at the start of exactly one line, where it replaces the default word
// "Группа". The rest of the text is fixed. Each call builds a new list, so the label is never
// remembered between calls.
QStringList HelpClipboardAddLines(const QString& groupLabel)
{
    QStringList l;
    AppendTextLine(l, QStringLiteral("Добавление заметки из буфера обмена предназначено для возможности добавления "
                                     "заметки в базу практически в автоматическом режиме."));
    AppendTextLine(l,
                   QStringLiteral("Этот режим помогает собирать определенного рода информацию, чтобы позже обработать "
                                  "и рассортировать ее в этой программе."),
                   true);
    AppendTextLine(l, QStringLiteral("В этом режиме автоматически создается текст Группы и Заголовока заметки."), true);
    AppendTextLine(l, QStringLiteral("При этом:"), true);
    // The quoted text names the group that automatically added notes receive, as described to the
    // user. The label before it comes from the caller.
    AppendTextLine(l, QStringLiteral("-> ") + groupLabel + QStringLiteral(" будет определена как ") +
                          quoted(QStringLiteral("!Автоматическое добавление")) + QLatin1Char(';'));
    AppendTextLine(l, QStringLiteral("-> Заголовок заметки будет определен как ") +
                          quoted(QStringLiteral("Заметка от <Текущя дата в формате ГГГГ.ММ.ДД_ЧЧ:ММ:СС>")) +
                          QLatin1Char('.'));
    AppendTextLine(l, QStringLiteral("-> Текст заметки будет браться из буфера обмена Windows."));
    AppendTextLine(l,
                   QStringLiteral("Так заметки можно накапливать без лишних усилий, а распределить по группам позже; "
                                  "дата и время в заголовках сохраняют порядок, в котором заметки добавлялись."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("После процедур добавления необходимо обновить списки кнопкой ") +
                       quoted(QStringLiteral("Найти")) + QLatin1Char('.'),
                   true);
    appendClosing(l);
    return l;
}

// Unlike the other lists, this one does not end with appendClosing. Its last entry is the note
// that the English text in LICENSE is the binding one.
QStringList LicenceLines()
{
    // The Russian text of the program's licence (the MIT licence in the file LICENSE).
    QStringList l;
    AppendTextLine(l, QStringLiteral("Лицензия MIT"));
    AppendTextLine(l, QStringLiteral("Copyright (c) 2026 The Quorvel developers"), true);
    AppendTextLine(l,
                   QStringLiteral("Данная лицензия разрешает лицам, получившим копию данного программного "
                                  "обеспечения и сопутствующей документации (в дальнейшем именуемыми "
                                  "«Программное обеспечение»), безвозмездно использовать Программное обеспечение "
                                  "без ограничений, включая неограниченное право на использование, копирование, "
                                  "изменение, слияние, публикацию, распространение, сублицензирование и/или продажу "
                                  "копий Программного обеспечения, а также лицам, которым предоставляется данное "
                                  "Программное обеспечение, при соблюдении следующих условий:"),
                   true);
    AppendTextLine(l,
                   QStringLiteral("Указанное выше уведомление об авторском праве и данные условия должны быть "
                                  "включены во все копии или значимые части данного Программного обеспечения."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("ДАННОЕ ПРОГРАММНОЕ ОБЕСПЕЧЕНИЕ ПРЕДОСТАВЛЯЕТСЯ «КАК ЕСТЬ», БЕЗ КАКИХ-ЛИБО "
                                  "ГАРАНТИЙ, ЯВНО ВЫРАЖЕННЫХ ИЛИ ПОДРАЗУМЕВАЕМЫХ, ВКЛЮЧАЯ ГАРАНТИИ ТОВАРНОЙ "
                                  "ПРИГОДНОСТИ, СООТВЕТСТВИЯ ПО ЕГО КОНКРЕТНОМУ НАЗНАЧЕНИЮ И ОТСУТСТВИЯ НАРУШЕНИЙ, "
                                  "НО НЕ ОГРАНИЧИВАЯСЬ ИМИ. НИ В КАКОМ СЛУЧАЕ АВТОРЫ ИЛИ ПРАВООБЛАДАТЕЛИ НЕ НЕСУТ "
                                  "ОТВЕТСТВЕННОСТИ ПО КАКИМ-ЛИБО ИСКАМ, ЗА УЩЕРБ ИЛИ ПО ИНЫМ ТРЕБОВАНИЯМ, В ТОМ "
                                  "ЧИСЛЕ ПРИ ДЕЙСТВИИ КОНТРАКТА, ДЕЛИКТЕ ИЛИ ИНОЙ СИТУАЦИИ, ВОЗНИКШИМ ИЗ-ЗА "
                                  "ИСПОЛЬЗОВАНИЯ ПРОГРАММНОГО ОБЕСПЕЧЕНИЯ ИЛИ ИНЫХ ДЕЙСТВИЙ С ПРОГРАММНЫМ "
                                  "ОБЕСПЕЧЕНИЕМ."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("Это перевод лицензии MIT для удобства чтения; юридическую силу имеет английский "
                                  "текст лицензии в файле LICENSE."),
                   true);
    return l;
}

// The first entry is an empty string, so the About text begins with an empty line before the
// program's motto.
QStringList AboutLines()
{
    QStringList l;
    AppendTextLine(l, QString());
    AppendTextLine(l, QStringLiteral("Знание, записанное вовремя, всегда под рукой."));
    AppendTextLine(l,
                   QStringLiteral("Эта программа предназначена для удобного хранения доступных знаний, материалов "
                                  "или любой другой текстовой информации."),
                   true);
    AppendTextLine(l, QStringLiteral("В программе реализованы следующие функции и возможности:"), true);
    AppendTextLine(l, QStringLiteral("-> Все заметки хранятся в едином файле базы данных;"));
    AppendTextLine(l, QStringLiteral("-> Сама программа реализована в виде Portable-версии."));
    AppendTextLine(l, QStringLiteral("В расширенном режиме становятся доступны такие функции, как:"), true);
    // The cipher line takes its version from kCipherVersion. Because FaqLines uses the same
    // constant, both texts always name the same version.
    AppendTextLine(l, QStringLiteral("-> Функция шифрования текста заметок (версия ") + kCipherVersion +
                          QStringLiteral(");"));
    AppendTextLine(l, QStringLiteral("-> Функция тестирования;"));
    AppendTextLine(l, QStringLiteral("-> Функция передачи текста системе на выполнение;"));
    AppendTextLine(l, QStringLiteral("-> Функция обработки текста пользователя."));
    appendClosing(l);
    return l;
}

QStringList FaqLines()
{
    QStringList l;
    // One shared bullet line, indented with nine spaces against the four of the group bullets, so
    // that notes appear nested under their groups. It is appended twice under the first group and
    // three times under the second.
    const QString note = QStringLiteral("         • Заметка (заголовок, текст заметки)");
    AppendTextLine(l, QStringLiteral("FAQ: Вопросы и ответы"));
    AppendTextLine(l, QStringLiteral("Некоторые виды сокращений, присутствующие в тексте:"), true);
    AppendTextLine(l, QStringLiteral("FAQ (Frequently Asked Questions)- Часто задаваемые вопросы;"));
    AppendTextLine(l, QStringLiteral("Q (Question)- Вопрос;"));
    AppendTextLine(l, QStringLiteral("A (Answer)- Ответ;"));
    AppendTextLine(l, QStringLiteral("БД- база данных."));

    // Each question/answer pair starts with a question line passed with true. The answer lines and
    // the follow-up paragraphs after it are passed without the flag.
    AppendTextLine(l, QStringLiteral("-> Q: Для чего предназначена эта программа?"), true);
    AppendTextLine(l, QStringLiteral("-> A: Для хранения текстовой информации в одном месте: списков литературы для "
                                     "чтения, цитат, рецептов и т.п. Программисты могут хранить листинги программ и "
                                     "находить нужное вплоть до строки. Конфиденциальную информацию, например пароли, "
                                     "можно зашифровать, что удобнее и надежнее, чем хранить ее в документах "
                                     "текстового редактора или в текстовых файлах."));
    AppendTextLine(l, QStringLiteral("Так же в программе по-умолчанию отключен расширенный режим работы. Включить его "
                                     "можно в меню \"Настройки программы\", после чего в меню появятся "
                                     "дополнительные пункты."));

    AppendTextLine(l, QStringLiteral("-> Q: Где и как хранятся заметки?"), true);
    AppendTextLine(l, QStringLiteral("-> A: Заметки хранятся в виде текста в базе данных, которую создает сама "
                                     "программа, по-умолчанию в папке с программой. Путь к базе данных можно "
                                     "изменить в настройках программы. Кроме того, файл базы данных можно перетащить "
                                     "на файл программы перед ее запуском."));

    AppendTextLine(l, QStringLiteral("-> Q: Где хранятся настройки программы?"), true);
    AppendTextLine(l, QStringLiteral("-> A: В файле настроек, который программа создает в своей папке. Этот файл "
                                     "тоже можно перетащить на файл программы перед ее запуском."));

    AppendTextLine(l, QStringLiteral("-> Q: Расскажите о структуре хранения данных в БД?"), true);
    AppendTextLine(l, QStringLiteral("-> A: Структуру хранения данных можно представить так:"));
    AppendTextLine(l, QStringLiteral("    • Группа 1"));
    AppendTextLine(l, note);
    AppendTextLine(l, note);
    AppendTextLine(l, QStringLiteral("    • Группа 2"));
    AppendTextLine(l, note);
    AppendTextLine(l, note);
    AppendTextLine(l, note);
    AppendTextLine(l, QStringLiteral("Каждая заметка принадлежит ровно одной группе. Количество заметок в группе и "
                                     "количество групп в БД не ограничены."));

    AppendTextLine(l, QStringLiteral("-> Q: Расскажите про шифрование."), true);
    // Uses the same kCipherVersion as AboutLines, so a version change needs editing in one place
    // only.
    AppendTextLine(l, QStringLiteral("-> A: Функция шифрования (версия ") + kCipherVersion +
                          QStringLiteral(") доступна в расширенном режиме работы. Ключи шифрования нигде не "
                                         "хранятся: ни в БД, ни на компьютере."));
    AppendTextLine(l, QStringLiteral("Без ключа расшифровать текст невозможно: программа не хранит ничего, что "
                                     "помогло бы расшифровке, и не предлагает подбора ключа, поэтому сохранить ключ - "
                                     "задача пользователя. Длина шифруемого текста не ограничена, зашифрованный "
                                     "текст примерно на треть длиннее исходного."));

    AppendTextLine(l, QStringLiteral("-> Q: Как еще можно использовать шифрование?"), true);
    AppendTextLine(l, QStringLiteral("-> A: Зашифрованный текст или БД с зашифрованными заметками можно передать "
                                     "другому человеку, а ключ сообщить ему отдельно, при необходимости по частям и "
                                     "по разным каналам связи."));

    AppendTextLine(l, QStringLiteral("-> Q: Чем характерен зашифрованный текст?"), true);
    AppendTextLine(l, QStringLiteral("-> A: Зашифрованный текст характерен следующими признаками:"));
    AppendTextLine(l, QStringLiteral("- Включает в себя заглавные и строчные буквы латинского алфавита;"));
    AppendTextLine(l, QStringLiteral("- Включает в себя цифры;"));
    AppendTextLine(l, QStringLiteral("- Включает в себя пробел, знак плюс, перевод строки и знак равенства в конце "
                                     "блока."));
    AppendTextLine(l, QStringLiteral("Других символов в нем не встречается, поэтому такой текст можно хранить и в "
                                     "других приложениях."));

    AppendTextLine(l, QStringLiteral("-> Q: Каким еще функционалом оснащена данная программа?"), true);
    AppendTextLine(l, QStringLiteral("-> A: Режимом тестирования (для подготовки к тестам и экзаменам) и режимом "
                                     "передачи команды системе на выполнение (для запуска программ и открытия "
                                     "документов)."));
    AppendTextLine(l, QStringLiteral("Подробнее об этих режимах вы можете прочитать в соотвествующих справочных "
                                     "разделах."));
    appendClosing(l);
    return l;
}

QStringList HelpTestModeLines()
{
    QStringList l;
    AppendTextLine(l, QStringLiteral("Режим тестирования (случайный выбор заметки)."));
    // This paragraph passes two true flags to AppendTextLine, as the matching paragraph in
    // HelpHybridTestModeLines does. The other entries in these two lists pass at most one flag.
    AppendTextLine(l,
                   QStringLiteral("Этот режим выбирает случайную заметку среди тех, что отобраны полями поиска. Сам "
                                  "режим поиск не выполняет; о несохраненных изменениях текущей заметки программа "
                                  "сначала предупредит."),
                   true, true);
    AppendTextLine(l, QStringLiteral("Режим помогает подготовиться по какому-либо предмету. Для этого рекомендуется "
                                     "следующая структура заметок:"));
    AppendTextLine(l, QStringLiteral("- группы предназначаются для хранения Глав для тестирования."));
    AppendTextLine(l, QStringLiteral("  Если глав нет или глава одна, у всех вопросов указывается одна и та же глава; "
                                     "названия глав произвольны;"));
    AppendTextLine(l, QStringLiteral("- заголовки заметок предназначаются для хранения одинакового начального текста "
                                     "всех вопросов с нумерацией номера вопроса в главе."));
    appendClosing(l);
    return l;
}

QStringList HelpHybridTestModeLines()
{
    QStringList l;
    // Only the step items are indented with this tab. The step headings and the closing remark
    // start at the margin.
    const QString tab = QStringLiteral("\t");
    AppendTextLine(l, QStringLiteral("Гибридный режим тестирования."));
    AppendTextLine(l,
                   QStringLiteral("Данный режим предназначен для возможности тестирования с расширенными функциями."),
                   true, true);
    AppendTextLine(l, QStringLiteral("Такой режим включает в себя следующие шаги:"));
    AppendTextLine(l, QStringLiteral("-> ШАГ ПЕРВЫЙ (обязательный):"));
    // Each item of the first step is a separate entry prefixed by the tab, so a long item wraps
    // inside its own entry.
    AppendTextLine(l, tab + QStringLiteral("- Выбирается случайная заметка;"));
    AppendTextLine(l, tab + QStringLiteral("- Если есть ссылки на файлы, оформленные тегами <file>..</file>, то такие "
                                           "файлы открываются (это могут быть поясняющие выбранную заметку "
                                           "изображения или документы);"));
    AppendTextLine(l, tab + QStringLiteral("- Если есть текст, оформленный тегами <hide>..</hide>, то такой текст "
                                           "будет спрятан за фразой [Текст скрыт]."));
    AppendTextLine(l, QStringLiteral("-> ШАГ ВТОРОЙ (не обязательный, выполняется при наличии тегов "
                                     "<hide>..</hide>):"));
    AppendTextLine(l, tab + QStringLiteral("- Раскрывается текст, скрытый за фразой [Текст скрыт]."));
    AppendTextLine(l,
                   QStringLiteral("ОБРАТИТЕ ВНИМАНИЕ: Шаг второй может быть пропущен в случае отсутствия тегов "
                                  "<hide>..</hide>. В таком случае происходит передача команды на первый шаг "
                                  "следующего цикла."),
                   true);
    appendClosing(l);
    return l;
}

QStringList HelpCommandsLines()
{
    QStringList l;
    // The same address is used twice: once as a command on its own and once after a browser name.
    // Editing it here changes both examples.
    const QString site = QStringLiteral("https://ru.wikipedia.org");
    AppendTextLine(l, QStringLiteral("Передача команды системе на выполнение."));
    AppendTextLine(l,
                   QStringLiteral("Данный режим предназначен для запуска (открытия) файлов и любых команд, "
                                  "передаваемых системе на выполнение."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("Например, напишите в тексте заметки Calc, выделите это слово (без кавычек) и "
                                  "выполните одну команду: запустится калькулятор."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("Другой пример: в заметке записаны имена вспомогательных файлов, лежащих в папке "
                                  "программы (базы данных). Выделите одно из них и выполните команду: найденный файл "
                                  "будет запущен или открыт, каким бы он ни был (приложение, изображение, архив, "
                                  "документ)."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("Для нескольких таких файлов текст можно пометить тегами \"<file>\" и "
                                  "\"</file>\" и выполнить их все одной командой."),
                   true);
    // The CRLF inside this text splits one paragraph into two lines while it stays a single entry.
    AppendTextLine(l,
                   QStringLiteral("Приложение, которое открывает файл данного типа, система находит сама.\r\n"
                                  "Можно также указать программу в командной строке, и тогда указанный файл откроет "
                                  "именно она."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("Таким образом в тексте заметки можно хранить пути к файлам, в т.ч. в папке с базой "
                                  "данных и открывать их по желанию пользователя."),
                   true);
    AppendTextLine(l, QStringLiteral("В данной функции организован следующий приритет поиска:"), true);
    // The search order is given as a single line, with the places separated by semicolons.
    AppendTextLine(l, QStringLiteral("Директория с БД; Директория с программой; Системная директория Windows; "
                                     "Системные пути, зарегистрированные в системе; Папка %Temp%."));
    AppendTextLine(l,
                   QStringLiteral("Эта функция не загромождает интерфейс программы лишними кнопками, полями и "
                                  "списками."),
                   true);
    AppendTextLine(l, QStringLiteral("p.s. Не забывайте про горячие клавиши запуска этой функции."), true);
    AppendTextLine(l, QStringLiteral("pp.s. Здесь данная функция тоже работает ;). Попробуйте выделить команду и "
                                     "нажать Ctrl+F5."));
    AppendTextLine(l, QStringLiteral("_________"), true);
    AppendTextLine(l, QStringLiteral("Примеры:"));
    AppendTextLine(l, example(QStringLiteral("Запуск блокнота:"), QStringLiteral("notepad")), true);
    // Two examples are joined by CRLF into one entry, so they form one paragraph of the list
    // instead of two, unlike the other examples, which each make their own entry.
    AppendTextLine(l,
                   example(QStringLiteral("Запуск калькулятора:"), QStringLiteral("calc.exe")) +
                       QStringLiteral("\r\n") +
                       example(QStringLiteral("Запуск калькулятора (по указанному системному пути) с низким "
                                              "приоритетом через командную строку Windows:"),
                               QStringLiteral("cmd /c start /low /D \"%SystemRoot%\\system32\\\" calc.exe")),
                   true);
    AppendTextLine(l, example(QStringLiteral("Запуск Командной строки Windows:"), QStringLiteral("cmd")), true);
    AppendTextLine(l, example(QStringLiteral("Запуск Интернет-ресурса:"), site), true);
    AppendTextLine(
        l, example(QStringLiteral("Запуск Интернет в Internet Explorer:"), QStringLiteral("iexplore ") + site), true);
    AppendTextLine(l,
                   example(QStringLiteral("Открыть папку 'Подключение по локальной сети':"),
                           QStringLiteral("rundll32 shell32.dll,Control_RunDLL ncpa.cpl")),
                   true);
    AppendTextLine(
        l,
        example(QStringLiteral("Открыть диалог общих папок:"), QStringLiteral("rundll32.exe ntlanui.dll,ShareManage")),
        true);
    AppendTextLine(l,
                   example(QStringLiteral("Открыть Экран > Вкладка [Заставка]:"),
                           QStringLiteral("RUNDLL32.EXE SHELL32.DLL,Control_RunDLL desk.cpl,,1")),
                   true);
    appendClosing(l);
    return l;
}

// Drops the caption's last character before quoting it, which removes the trailing colon. For
// example, "Группа:" becomes "Группа" in quotes. An empty caption gives just a pair of quotes,
// because QString::left with a negative count returns the whole, empty string.
QStringList HelpSearchLineLines(const QString& groupLabelCaption, bool fromGroupLabel)
{
    const QString g = quoted(groupLabelCaption.left(groupLabelCaption.size() - 1));
    const QString f = quoted(QStringLiteral("Фильтр"));
    QStringList l;
    // Only this title line depends on fromGroupLabel. Every later line names both fields, g and f.
    AppendTextLine(l, QStringLiteral("Помощь по поисковой строке, поле ") + (fromGroupLabel ? g : f));
    AppendTextLine(l,
                   QStringLiteral("Тонкости: Все символы поля ") + g +
                       QStringLiteral(" попадают в поисковый запрос в том виде, как они написаны, а текст поля ") + f +
                       QStringLiteral(" автоматически обрамляется символами \"*\" с обеих сторон."),
                   true);
    AppendTextLine(l,
                   QStringLiteral("В полях ") + g + QStringLiteral(" и ") + f +
                       QStringLiteral(" можно использовать подстановочные символы '*' и '?', означающие любую "
                                      "последовательность символов и любой одиночный символ."),
                   true);
    AppendTextLine(l, QStringLiteral("Кроме того, предусмотрен подстановочный символ \"!\"."), true);
    AppendTextLine(l,
                   QStringLiteral("-> Подстановочный символ ! должен стоять самым первым (и только первым) символом в "
                                  "строке поиска (поля ") +
                       g + QStringLiteral(" или ") + f +
                       QStringLiteral("). Этот символ означает ОТРИЦАНИЕ нахождения в результатах поиска указанной за "
                                      "ним поисковой строки;"),
                   true);
    // The rules for * and ? each take two entries: the rule itself, passed with true, and the
    // quoting hint without the flag.
    AppendTextLine(l, QStringLiteral("-> Метасимвол символ * подразумевает пропуск нескольких символов."), true);
    AppendTextLine(l, QStringLiteral("Чтобы найти сам символ *, заключите его в двойные кавычки."));
    AppendTextLine(l, QStringLiteral("-> Метасимвол символ ? подразумевает пропуск одного символа."), true);
    AppendTextLine(l, QStringLiteral("Чтобы найти сам символ ?, заключите его в двойные кавычки."));
    appendClosing(l);
    return l;
}

// Settings 0, 3 and 13 are passed to HelpGroupLabel in that order, as the master switch, the group
// label switch and the user label. They are read only when the recorder did not take the command.
void ShowHelpClipboardAdd(AppContext& app)
{
    if (recorded(app, "mnu2dba_Click"))
        return;
    const QString label = HelpGroupLabel(app.settingValue(0), app.settingValue(3), app.settingValue(13));
    // The label is computed again on every call, so a change in the settings shows the next time
    // this help is opened.
    showHelpWindow(QStringLiteral("Добавление из буфера обмена"), HelpClipboardAddLines(label));
}

// Each Show function below uses its own handler name. When the recorder takes the command, no
// lines are built and no window opens.
void ShowLicenceText(AppContext& app)
{
    if (recorded(app, "mnu4a_Click"))
        return;
    // Passes locked as true, which makes the licence the only help text whose box is read-only.
    showHelpWindow(QStringLiteral("Лицензионное соглашение"), LicenceLines(), true);
}

void ShowAboutText(AppContext& app)
{
    if (recorded(app, "mnu4b_Click"))
        return;
    // Opens an editable window whose text starts with the empty line that AboutLines puts first.
    showHelpWindow(QStringLiteral("О программе"), AboutLines());
}

void ShowFaqText(AppContext& app)
{
    if (recorded(app, "mnu4c_Click"))
        return;
    // The caption here is the same text as the first line of FaqLines.
    showHelpWindow(QStringLiteral("FAQ: Вопросы и ответы"), FaqLines());
}

void ShowHelpTestMode(AppContext& app)
{
    if (recorded(app, "mnu6aa_Click"))
        return;
    // The window caption repeats the title line of HelpTestModeLines, minus its final period.
    showHelpWindow(QStringLiteral("Режим тестирования (случайный выбор заметки)"), HelpTestModeLines());
}

void ShowHelpHybridTestMode(AppContext& app)
{
    if (recorded(app, "mnu6ad_Click"))
        return;
    // As with the other help texts, every call opens a new window, even when one with this caption
    // is already open.
    showHelpWindow(QStringLiteral("Гибридный режим тестирования"), HelpHybridTestModeLines());
}

void ShowHelpCommands(AppContext& app)
{
    if (recorded(app, "mnu6ba_Click"))
        return;
    // The commands help invites the user to try a command inside the text. The window is editable
    // like the others, and only the licence window is locked.
    showHelpWindow(QStringLiteral("Передача команды системе на выполнение"), HelpCommandsLines());
}

// Unlike the other Show functions, this one does not consult the recorder, so every call opens a
// window.
void ShowHelpSearchLine(AppContext& app, const QString& labelName)
{
    // This default is used when there is no main window or the main window has no QLabel child
    // named P1c. Like the label's text, it keeps its colon, which HelpSearchLineLines drops.
    QString caption = QStringLiteral("Группа:");
    // findChild searches all descendants by default, so the label is found wherever it sits under
    // the main window. The first match by that name is used.
    if (Frm1* frm1 = app.mainWindow())
        if (const auto* label = frm1->findChild<QLabel*>(QStringLiteral("P1c")))
            caption = label->text();
    // fromGroupLabel is true only when labelName equals "P1c" exactly. Any other name gives a
    // title that names the filter field.
    showHelpWindow(QStringLiteral("Помощь по поисковой строке"),
                   HelpSearchLineLines(caption, labelName == QLatin1String("P1c")));
}

} // namespace qvl::shell
