/*
 * Checks the text and path helpers with table-driven cases. It covers word wrapping at a width
 * with CRLF breaks, filtering characters against a set whose first character selects the mode,
 * blank trimming, line appending and CRLF conversion, and splitting paths into folder and file
 * name. Each row goes through the helper, and the streamed context names the row that failed.
 */
#include "ui/core/pathutil.h"
#include "ui/core/textutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvl::ui::core;

namespace {
const QString CRLF = QStringLiteral("\r\n");
// Builds a one-character string from a code point. The FilterChars tables put code(0) or code(1)
// in front of a set to choose how the rest of the set is used.
QString code(int c)
{
    return QString(QChar(c));
}
} // namespace

// With a width of 0 or less the text comes back untouched, runs of blanks included. Otherwise runs
// of blanks collapse to one space and the ends are trimmed. A word longer than the width stays
// whole unless hard is set; then it is cut into width-long pieces, so "aaaaaaaa" at 5 gives
// "aaaaa" and "aaa".
TEST(WordWrapText, CasesOfTheRule)
{
    const struct
    {
        QString text;
        int width;
        bool hard;
        QString expected;
    } cases[] = {
        {"ab cd", 6, false, "ab cd"},
        {"ab cd", 5, false, "ab" + CRLF + "cd"}, // a rest exactly width long is still cut
        {"aaaaaaaa bb", 5, false, "aaaaaaaa" + CRLF + "bb"},
        {"aaaaaaaa bb", 5, true, "aaaaa" + CRLF + "aaa" + CRLF + "bb"},
        {"aaaaaaaa", 5, false, "aaaaaaaa"},
        {"a   b", 10, false, "a b"},
        {"  a  b  ", 10, false, "a b"},
        {"a" + CRLF + CRLF + "b", 5, false, "a" + CRLF + CRLF + "b"},
        {"   ", 5, false, ""},
        {"", 5, false, ""},
        {"a   b", 0, false, "a   b"},
        {"a   b", -3, false, "a   b"},
        // A CR at the width ends the line, with its LF just beyond: no extra break.
        {"ab c" + CRLF + "d", 5, false, "ab c" + CRLF + "d"},
        // Blanks at the ends of lines given in the text go; tabs and lone LFs are ordinary.
        {"ab " + CRLF + " cd", 10, false, "ab" + CRLF + "cd"},
        {"a\tb\nc", 10, false, "a\tb\nc"},
        {"Настройки шрифтов и фона, сохраненые при отключении этой функции, будут восстановлены после "
         "перезапуска приложения.",
         65, false,
         "Настройки шрифтов и фона, сохраненые при отключении этой" + CRLF +
             "функции, будут восстановлены после перезапуска приложения."},
        {"Данные изменены. Сохраните изменения и попробуйте еще раз.", 35, false,
         "Данные изменены. Сохраните" + CRLF + "изменения и попробуйте еще раз."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordWrapText(c.text, c.width, c.hard), c.expected)
            << c.text.toStdString() << " @" << c.width << (c.hard ? " hard" : "");
    }
}

// For each width the text must wrap into several lines, and rejoining them with single spaces must
// give the text back. So wrapping only turned some single spaces into CRLF, and never cut or
// changed a word.
TEST(WordWrapText, LinesStayWithinTheWidth)
{
    const QString text = "Файл уже существует. Выберите другое имя файла или подтвердите, что его следует "
                         "перезаписать полностью, без возможности восстановления прежнего содержимого.";
    for (int width : {35, 45, 51, 58, 60, 65}) {
        const QStringList lines = WordWrapText(text, width).split(CRLF);
        EXPECT_GT(lines.size(), 1) << width;
        for (const QString& line : lines) {
            // Strictly less than the width: a line exactly width long is cut, as in the "ab cd" at
            // 5 row.
            EXPECT_LT(line.size(), width) << width << ": " << line.toStdString();
            EXPECT_FALSE(line.startsWith(' ') || line.endsWith(' '));
        }
        // The join check holds only because the text has single spaces and no line breaks of its
        // own.
        EXPECT_EQ(lines.join(' '), text) << width;
    }
}

// With code(1) first, each character of the rest of the set is replaced by the replacement, which
// may be empty or several characters long. With code(0) first, only the set's characters stay and
// every other one is replaced. Any other first character leaves the text as it is.
TEST(FilterChars, ModeCodeInTheSet)
{
    const struct
    {
        QString text, set, replacement, expected;
    } cases[] = {
        {"a/b", code(1) + "/", "", "ab"},
        {"a/b", code(1) + "/", "-", "a-b"},
        {"a/b", code(1) + "/", "--", "a--b"},
        {"a1b", code(0) + "ab", " ", "a b"},
        {"a1b", "", " ", ""}, // an empty set gives nothing, even for a text
        {"", code(1) + "/", "", ""},
        {"a/b", code(2) + "/", "", "a/b"}, // any other code keeps the text
        {"a/b", "x/", "", "a/b"},
        {"aAb", code(1) + "a", "", "Ab"}, // case-sensitive
        {"Жук-1!", code(0) + "Жук1", " ", "Жук 1 "},
        {"ЖжZ", code(1) + "ж", "", "ЖZ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterChars(c.text, c.set, c.replacement), c.expected) << c.text.toStdString();

    // The overload with an explicit mode: None returns the text unchanged, while Keep with the set
    // "/" turns a and b each into "_".
    EXPECT_EQ(FilterChars("a/b", FilterMode::None, "/", ""), "a/b");
    EXPECT_EQ(FilterChars("a/b", FilterMode::Keep, "/", "_"), "_/_");
}

// The path filter drops * ? " < > | but keeps both slashes, and the Cyrillic folder name shows
// that letters outside ASCII pass through.
TEST(FilterChars, PathFilterKeepsTheSeparator)
{
    const QString dir = QDir::tempPath() + "/заметки";
    EXPECT_EQ(FilterPathChars(dir + "/u/\"n.qvl\""), dir + "/u/n.qvl");
    EXPECT_EQ(FilterPathChars("a*b?c\"d<e>f|g\\h/i"), "abcdefg\\h/i");
    EXPECT_EQ(FilterPathChars(""), "");

    // Codes 1 through 32, the last one being the space.
    QString controls;
    for (int c = 1; c <= 32; ++c)
        controls += QChar(c);
    // Codes 2 to 31 and the angle brackets are dropped, while code 1 and the space stay, giving
    // "x", code 1, a space and "y/z".
    EXPECT_EQ(FilterCommandPathChars("x" + controls + "<y>/z"), "x" + code(1) + " y/z");
}

// Only plain spaces are trimmed; tabs, CR, LF and the no-break space at the ends stay.
TEST(TextHelpers, TrimmingTouchesBlanksOnly)
{
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("\t a \r\n"), "\t a \r\n");
    EXPECT_EQ(TrimBlanks(" \u00A0a "), "\u00A0a");
    EXPECT_EQ(TrimBlanks("   "), "");
}

// The first flag adds an empty line before the text, the second adds one after it, and the default
// adds neither.
TEST(TextHelpers, AppendTextLine)
{
    QStringList lines;
    AppendTextLine(lines, "t", true, false);
    EXPECT_EQ(lines, QStringList({"", "t"}));
    AppendTextLine(lines, "t2", false, true);
    EXPECT_EQ(lines, QStringList({"", "t", "t2", ""}));
    AppendTextLine(lines, "t3");
    // The leading empty line gives a leading CRLF, and the empty line after "t2" doubles the break
    // before "t3".
    EXPECT_EQ(lines.join(CRLF), CRLF + "t" + CRLF + "t2" + CRLF + CRLF + "t3");
}

// A lone CR and a lone LF each become CRLF, and an existing CRLF stays one break. So "\n\r\r\n\r"
// gives four breaks: LF, CR, CRLF and CR. Other separators such as U+2028 pass unchanged.
TEST(TextHelpers, LineBreakConversions)
{
    EXPECT_EQ(ToCrLf("a\r\nb\rc\nd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(ToCrLf("\n\r\r\n\r"), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(ToCrLf("a\u2028b\u00A0"), "a\u2028b\u00A0");
}

// The file name is the part after the last "/", once the blanks around the path and one trailing
// slash are gone. The folder is cut off, up to and including its slash, only when the last part
// holds a dot. A dot in an earlier folder, as in "my.notes/x", does not count.
TEST(Paths, FileNameAndFolder)
{
    const QString d = QDir::tempPath();
    EXPECT_EQ(GetFileNameOfPath(d + "/notes/"), "notes");
    EXPECT_EQ(GetFileNameOfPath(d + "/notes/list.txt "), "list.txt");
    EXPECT_EQ(GetFileNameOfPath("list.txt"), "list.txt");
    EXPECT_EQ(GetFileNameOfPath(" /a\\b.qvl"), "a\\b.qvl"); // "\" is a file-name character here
    EXPECT_EQ(GetFileNameOfPath(""), "");

    EXPECT_EQ(GetFolderOfPath(d + "/notes/list.txt"), d + "/notes/");
    EXPECT_EQ(GetFolderOfPath(d + "/notes"), d + "/notes");
    EXPECT_EQ(GetFolderOfPath(d + "/my.notes/x"), d + "/my.notes/x");
    EXPECT_EQ(GetFolderOfPath("list.txt"), "");
    EXPECT_EQ(GetFolderOfPath("/заметки/база.qvl"), "/заметки/");
    EXPECT_EQ(GetFolderOfPath(""), "");
}

// Both a folder and a file count as existing; a missing name and the empty string do not.
TEST(Paths, PathExistsForFilesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("база.qvl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_TRUE(PathExists(dir.filePath("база.qvl")));
    EXPECT_FALSE(PathExists(dir.filePath("нет.qvl")));
    EXPECT_FALSE(PathExists(""));
}
