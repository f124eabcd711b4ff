// Running commands: %NAME% expansion, the look-up order, the split into program and arguments,
// the open request and its messages. Nothing real is ever started: the system is a recording fake.
#include "commands_fakes.h"
#include "tools/commands.h"
#include "ui/core/textutil.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qvl::tools;
using namespace qvl::tools::testing;

namespace {

// The bad-command text. Messages for commands that open nothing start with it, then a blank line
// and the command in brackets.
const QString kBadCommand = U("Переданная команда ошибочна!");

// Each test gets a temporary root with db, prog and bin folders, and six scripts in bin, each
// listed under its name on the fake PATH.
class Commands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* sub : {"db", "prog", "bin"})
            QDir(root.path()).mkdir(QLatin1String(sub));
        // onPath points at real files, so code that checks whether a found program exists sees
        // one.
        for (const char* name : {"a", "b", "ab", "calc", "cmd", "true"})
            system.onPath.insert(QLatin1String(name), writeScript(bin(QLatin1String(name))));
    }

    QString at(const QString& rel) const { return root.filePath(rel); }
    QString bin(const QString& name) const { return at(QStringLiteral("bin/") + name); }

    // The context uses a database file inside db and the prog folder as the program folder; the
    // look-up test shows both searched after the command itself.
    CommandContext context(bool connected = true)
    {
        return CommandContext{system, messages, connected, at(QStringLiteral("db/заметки.qvl")),
                              at(QStringLiteral("prog"))};
    }
    void run(const QString& command, bool connected = true)
    {
        CommandContext c = context(connected);
        ExecuteCommand(command, c);
    }
    QStringList startedPrograms() const
    {
        QStringList names;
        for (const auto& s : system.started)
            names << QFileInfo(s.program).fileName();
        return names;
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const ShownMessage& m : messages.shown)
            texts << m.text;
        return texts;
    }
    // Clears only what was recorded; onPath, refusedPrograms, openerResults and env stay for the
    // next case.
    void reset()
    {
        system.started.clear();
        system.opened.clear();
        system.lookUps = 0;
        messages.shown.clear();
    }

    QTemporaryDir root;
    FakeCommandSystem system;
    FakeMessages messages;
};

TEST(CommandExpansion, TokensAreReplacedAndTheInsertedValueIsScannedAgain)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("TEMP"), QStringLiteral("tdir"));
    env.insert(QStringLiteral("C"), QStringLiteral("1"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("a;b"));
    env.insert(QStringLiteral("X"), QStringLiteral("p%"));
    env.insert(QStringLiteral("Y"), QStringLiteral("q"));
    env.insert(QStringLiteral("A"), QStringLiteral("%A%"));
    env.insert(QStringLiteral("GROW"), QStringLiteral("%GROW%%GROW%"));
    env.insert(QStringLiteral("ПАПКА"), U("Мои документы"));
    struct Case
    {
        const char* command;
        Expansion::Status status;
        const char* expanded;
    };
    // Traced: in "a%b%c%d%", B is unset so "%b" stays, "%c%" matches C and gives 1, and "d%" is
    // left. In "%X%%Y%", the percent that X inserts does not pair with Y's token. "% TEMP %" shows
    // spaces around a name ignored. A PATH value holding ';' gives MultiplePaths, and A, whose
    // value is its own token, gives TooLong, both with the text unchanged.
    const Case cases[] = {
        {"%NOSUCH%%TEMP%", Expansion::Ok, "%NOSUCH%tdir"},
        {"% TEMP %/x", Expansion::Ok, "tdir/x"},
        {"%temp% %TEMP%", Expansion::Ok, "tdir tdir"},
        {"a%b%c%d%", Expansion::Ok, "a%b1d%"},
        {"%X%%Y%", Expansion::Ok, "p%q"},
        {"100% sure", Expansion::Ok, "100% sure"},
        {"%%", Expansion::Ok, "%%"},
        {"%папка%/отчёт.txt", Expansion::Ok, "Мои документы/отчёт.txt"},
        {"%PATH%", Expansion::MultiplePaths, "%PATH%"},
        {"%A%", Expansion::TooLong, "%A%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Expansion e = ExpandEnvironmentVariables(U(c.command), env);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.text, U(c.expanded));
    }
    // A value that doubles itself stops at the bound instead of eating the memory.
    const Expansion grown = ExpandEnvironmentVariables(QStringLiteral("%GROW%"), env);
    // Doubling stops with TooLong, and the text kept is no longer than kMaxExpandedLength.
    EXPECT_EQ(grown.status, Expansion::TooLong);
    EXPECT_LE(grown.text.size(), kMaxExpandedLength);
}

TEST(CommandExpansion, AHundredVariablesAreReplacedAndTheHundredAndFirstIsRefused)
{
    // One replacement takes every token of its name, so the bound counts different names.
    QProcessEnvironment env;
    QString command;
    for (int i = 0; i <= 100; ++i) {
        env.insert(QStringLiteral("V%1").arg(i), QStringLiteral("1"));
        // Builds 101 tokens, %V0% to %V100%, each naming a different variable set to 1.
        command += QStringLiteral("%V%1%").arg(i);
    }
    const QString last = QStringLiteral("%V100%");
    // chopped drops the final six characters, "%V100%", leaving exactly 100 names.
    const Expansion hundred = ExpandEnvironmentVariables(command.chopped(last.size()), env);
    EXPECT_EQ(hundred.status, Expansion::Ok);
    EXPECT_EQ(hundred.text, QStringLiteral("1").repeated(100));
    const Expansion more = ExpandEnvironmentVariables(command, env);
    EXPECT_EQ(more.status, Expansion::TooLong);
    // The refused token stays, and the 100 replacements before it are kept.
    EXPECT_EQ(more.text, QStringLiteral("1").repeated(100) + last);
}

TEST(CommandExpansion, VariablesAreFoundIgnoringCaseInSortedOrderAndTempFallsBack)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("Foo"), QStringLiteral("second"));
    env.insert(QStringLiteral("FOO"), QStringLiteral("first"));
    env.insert(QStringLiteral("foo"), QStringLiteral("exact"));
    // An exact-case name wins. Otherwise the first match in sorted order is taken: "FOO" sorts
    // before "Foo" because uppercase letters come first, so "fOO" gives "first". tmp with neither
    // TEMP nor TMP set falls back to the Qt temporary folder, and an unset name gives an empty
    // string.
    EXPECT_EQ(EnvironmentValue(env, QStringLiteral("foo")), QStringLiteral("exact"));
    EXPECT_EQ(EnvironmentValue(env, QStringLiteral("fOO")), QStringLiteral("first"));
    EXPECT_EQ(EnvironmentValue(env, QStringLiteral("tmp")), QDir::tempPath());
    EXPECT_EQ(EnvironmentValue(env, QStringLiteral("WINDIR")), QString());
    // An unset variable's token stays.
    EXPECT_EQ(ExpandEnvironmentVariables(QStringLiteral("%windir%/notepad.exe"), env).text,
              QStringLiteral("%windir%/notepad.exe"));
}

TEST(CommandSplit, TheProgramPartIsCleanedButKeepsItsSlashes)
{
    // Quotes, percent signs, wildcard and redirection characters, tabs and control characters go,
    // and so do the spaces around the part, while slashes and Cyrillic letters stay. The literal
    // is split after \x1f so that the 'c' is not read as part of the hex escape.
    const std::pair<const char*, const char*> cases[] = {
        {"\"/usr/bin/gedit\"", "/usr/bin/gedit"},
        {"%\" prog \"%", "prog"},
        {"a*b?c<d>e|f", "abcdef"},
        {"a\tb\x1f"
         "c",
         "abc"},
        {" \"%\" ", ""},
        {"docs/Отчёт", "docs/Отчёт"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CleanProgramPart(U(in)), U(out)) << in;
}

// The program's folder, with a trailing slash, is given only when arguments are present and the
// program is a path to an existing file. A bare name, a missing file or a folder gives an empty
// string.
TEST_F(Commands, WorkingFolderIsTheProgramsFolderOnlyWithArgumentsAndAPath)
{
    const QString prog = bin(QStringLiteral("calc"));
    EXPECT_EQ(GetExeWorkingFolder(prog, QStringLiteral("x")), at(QStringLiteral("bin/")));
    EXPECT_EQ(GetExeWorkingFolder(prog, QString()), QString());
    EXPECT_EQ(GetExeWorkingFolder(QStringLiteral("calc"), QStringLiteral("x")), QString());
    EXPECT_EQ(GetExeWorkingFolder(at(QStringLiteral("bin/nosuch")), QStringLiteral("x")), QString());
    EXPECT_EQ(GetExeWorkingFolder(at(QStringLiteral("bin")), QStringLiteral("x")), QString());
}

TEST_F(Commands, OpenRunsProgramsWithAnArgumentListAndHandsEverythingElseToTheDesktop)
{
    const QString folder = at(QStringLiteral("db"));
    const QString doc = writeFile(at(QStringLiteral("prog/Отчёт.txt")), "text", true); // executable bit, no program
    const QString dash = writeFile(at(QStringLiteral("prog/-n")), "x");
    const QString script = bin(QStringLiteral("calc"));

    EXPECT_EQ(ShellOpen(system, folder), opencode::Success);
    EXPECT_EQ(ShellOpen(system, doc, QStringLiteral("ignored")), opencode::Success);
    EXPECT_EQ(ShellOpen(system, dash), opencode::Success);
    EXPECT_EQ(ShellOpen(system, QStringLiteral("www.example.org")), opencode::Success);
    EXPECT_EQ(ShellOpen(system, QStringLiteral("mailto:a@b.c")), opencode::Success);
    EXPECT_EQ(system.opened, (QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded),
                                          QUrl::fromLocalFile(doc).toString(QUrl::FullyEncoded),
                                          QUrl::fromLocalFile(dash).toString(QUrl::FullyEncoded),
                                          QStringLiteral("http://www.example.org"), QStringLiteral("mailto:a@b.c")}));
    EXPECT_TRUE(system.started.empty());

    // Arguments split at spaces, with double quotes grouping "b c"; $(rm y) is kept as two plain
    // words. A bare name such as cmd is resolved through the PATH to bin/cmd.
    EXPECT_EQ(ShellOpen(system, script, QStringLiteral("a \"b c\" $(rm y)"), folder), opencode::Success);
    EXPECT_EQ(ShellOpen(system, QStringLiteral("cmd"), QStringLiteral("/c")), opencode::Success);
    ASSERT_EQ(system.started.size(), 2u);
    EXPECT_EQ(system.started[0].program, script);
    EXPECT_EQ(system.started[0].arguments, (QStringList{"a", "b c", "$(rm", "y)"}));
    EXPECT_EQ(system.started[0].folder, folder);
    EXPECT_EQ(system.started[1].program, bin(QStringLiteral("cmd")));
    EXPECT_EQ(system.started[1].arguments, QStringList{"/c"});

    // A refused start gives BadProgram. A bare unknown name, a missing file in an existing folder,
    // or an empty command gives FileNotFound. A missing folder gives PathNotFound.
    system.refusedPrograms.insert(script);
    EXPECT_EQ(ShellOpen(system, script), opencode::BadProgram);
    EXPECT_EQ(ShellOpen(system, QStringLiteral("nosuch")), opencode::FileNotFound);
    EXPECT_EQ(ShellOpen(system, at(QStringLiteral("bin/nosuch"))), opencode::FileNotFound);
    EXPECT_EQ(ShellOpen(system, at(QStringLiteral("nofolder/x"))), opencode::PathNotFound);
    EXPECT_EQ(ShellOpen(system, QString()), opencode::FileNotFound);
}

TEST_F(Commands, TheOpenersExitCodeBecomesTheResult)
{
    // The mapping under test: 0 or no exit code means success, 2 not found, and 3, 4 or -1 no
    // association. 1 gives a result of 0.
    const std::pair<std::optional<int>, int> cases[] = {
        {0, opencode::Success},
        {std::nullopt, opencode::Success},
        {2, opencode::FileNotFound},
        {3, opencode::NoAssociation},
        {4, opencode::NoAssociation},
        {-1, opencode::NoAssociation},
        {1, 0},
    };
    for (const auto& [exitCode, result] : cases) {
        // Exactly one result is queued per case, so each open sees only its own exit code.
        system.openerResults = {exitCode};
        EXPECT_EQ(ShellOpen(system, QStringLiteral("https://x")), result) << exitCode.value_or(999);
    }
}

TEST_F(Commands, AnAddressTheParserRejectsIsNotFoundAndTheOpenerNeverGetsAnEmptyArgument)
{
    struct Case
    {
        QString command;
        QStringList opened;
    };
    // Each rejected address shows the bad-command message with the command in brackets. The one
    // that parses reaches the opener percent-encoded, with no message.
    const Case cases[] = {
        // Rejected by QUrl: nothing to hand over, the "not found" message.
        {QStringLiteral("http://[::1"), {}},
        {QStringLiteral("lc://\"x"), {}},
        {QStringLiteral("www.[x"), {}},
        // Found by fuzzing; this Qt parses it, so it goes over encoded.
        {QString::fromLatin1("lc:\"//?:b\xFE%"), {QStringLiteral("lc:%22//?:b%C3%BE%25")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        reset();
        run(c.command);
        EXPECT_EQ(system.opened, c.opened);
        EXPECT_FALSE(system.opened.contains(QString()));
        EXPECT_TRUE(system.started.empty());
        if (c.opened.isEmpty())
            EXPECT_EQ(messageTexts(), QStringList{kBadCommand + U("\r\n\r\nКоманда: [") + c.command + U("].")});
        else
            EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(Commands, LookUpTriesTheCommandTheDatabaseFolderAndTheProgramFolderInTurn)
{
    // Both scripts exist, but the database folder's copy is found first. lookUps stays 0 because
    // the command resolved as a file before the PATH was asked.
    writeScript(at(QStringLiteral("db/prog")));
    writeScript(at(QStringLiteral("prog/prog"))); // loses to the database folder's
    writeFile(at(QStringLiteral("prog/doc.txt")), "x");

    run(QStringLiteral("prog"));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, at(QStringLiteral("db/prog")));
    EXPECT_EQ(system.lookUps, 0);

    reset();
    // Not in db, so the program folder's doc.txt is found and opened as a file URL.
    run(QStringLiteral("doc.txt"));
    EXPECT_EQ(system.opened,
              QStringList{QUrl::fromLocalFile(at(QStringLiteral("prog/doc.txt"))).toString(QUrl::FullyEncoded)});

    reset();
    run(QStringLiteral("http://x"));
    run(QStringLiteral("WWW.x.org"));
    run(QStringLiteral("https://y"));
    ASSERT_EQ(system.opened.size(), 3);
    EXPECT_EQ(system.opened[0], QStringLiteral("http://x"));
    EXPECT_EQ(system.opened[1].toLower(), QStringLiteral("http://www.x.org"));
    EXPECT_EQ(system.opened[2], QStringLiteral("https://y"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Commands, ACommandIsSplitAtEachSpaceFromTheRightUntilAProgramStarts)
{
    // The path holds a space, so the whole command is not a program. Words are dropped from the
    // right until the remaining text is the script, and the dropped words become its arguments,
    // with the working folder set to bin/.
    const QString prog = writeScript(at(QStringLiteral("bin/мой редактор")));
    run(prog + QStringLiteral(" a \"b c\""));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, prog);
    EXPECT_EQ(system.started[0].arguments, (QStringList{"a", "b c"}));
    EXPECT_EQ(system.started[0].folder, at(QStringLiteral("bin/")));

    reset();
    run(QStringLiteral("cmd /c start calc.exe"));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(startedPrograms(), QStringList{"cmd"});
    EXPECT_EQ(system.started[0].arguments, (QStringList{"/c", "start", "calc.exe"}));
    // "cmd /c start calc.exe", "cmd /c start" and "cmd /c" hold a "/": paths, not names for the PATH.
    EXPECT_EQ(system.lookUps, 1);

    // Shell syntax is nothing but text: no program "true;" exists, and the rest is never run.
    reset();
    run(QStringLiteral("true; touch marker"));
    EXPECT_TRUE(system.started.empty());
    EXPECT_EQ(messageTexts(), QStringList{kBadCommand + U("\r\n\r\nКоманда: [true; touch marker].")});

    reset();
    run(QStringLiteral("calc $(rm y)"));
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].arguments, (QStringList{"$(rm", "y)"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Commands, OnlyTheLastAttemptIsReported)
{
    // The leading space stays inside the brackets of the message.
    run(QStringLiteral(" foo"));
    EXPECT_EQ(messageTexts(), QStringList{kBadCommand + U("\r\n\r\nКоманда: [ foo].")});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, U("Ошибка :("));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);

    reset();
    run(QStringLiteral("nosuch"));
    // Each failed attempt shows no message; only the last one's result is reported.
    EXPECT_EQ(system.lookUps, 2); // the whole command as a program, then as the path to open
    EXPECT_EQ(messages.shown.size(), 1u);

    reset();
    // A missing folder reports the path-not-found text instead of the bad-command text.
    run(at(QStringLiteral("nofolder/x")));
    EXPECT_EQ(messageTexts(),
              QStringList{U("Указанный путь не найден.\r\n\r\nКоманда: [") + at(QStringLiteral("nofolder/x")) + "]."});

    reset();
    // Two 3s are queued so that every opener call the command makes answers "no association"; one
    // message is still shown.
    system.openerResults = {3, 3};
    run(QStringLiteral("https://x"));
    EXPECT_EQ(messageTexts(),
              QStringList{U("Нет программы, связанной с указанным типом файла.\r\n\r\nКоманда: [https://x].")});
}

TEST_F(Commands, ExpansionFailuresOpenNothing)
{
    system.env.insert(QStringLiteral("LIST"), QStringLiteral("a;b"));
    system.env.insert(QStringLiteral("SELF"), QStringLiteral("x%SELF%"));
    run(QStringLiteral("%LIST%"));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The multiple-paths text is word-wrapped at 43 columns and carries no command line.
    EXPECT_EQ(messages.shown[0].text,
              qvl::ui::core::WordWrapText(U("Обнаружено множество возвращаемых путей.\r\nВ целях предупреждения "
                                            "запуска нескольких файлов данная команда была отменена."),
                                          43));
    EXPECT_FALSE(messages.shown[0].text.contains(U("Команда")));

    reset();
    run(QStringLiteral("%SELF%"));
    ASSERT_EQ(messages.shown.size(), 1u);
    // A runaway expansion reports the bad-command message with the partly expanded text, and
    // nothing is looked up, started or opened.
    EXPECT_TRUE(messages.shown[0].text.startsWith(kBadCommand + U("\r\n\r\nКоманда: [x")));
    EXPECT_TRUE(system.started.empty());
    EXPECT_TRUE(system.opened.isEmpty());
    EXPECT_EQ(system.lookUps, 0);

    reset();
    // Without a connection nothing runs and nothing is reported.
    run(QStringLiteral("calc"), false);
    EXPECT_TRUE(system.started.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Commands, FileBlocksRunInTextOrderAndUnclosedTagsAreProse)
{
    struct Case
    {
        const char* note;
        QStringList started;
        int messages;
    };
    // Each closed block runs in text order, and a trailing opening tag with no close is prose.
    // With two openings before a close, only the text after the later one runs. Tags match
    // regardless of case, and a line break inside a block is removed, so "a\r\nb" runs "ab". An
    // empty or whitespace-only block runs nothing and shows nothing. A failing block shows one
    // message and the blocks after it still run.
    const Case cases[] = {
        {"<file>a</file> text <file>b", {"a"}, 0},
        {"<file>a <file>b</file>", {"b"}, 0},
        {"<FILE>a\r\nb</File>", {"ab"}, 0},
        {"<file>a</file><file>b</file> <file>a</file>", {"a", "b", "a"}, 0},
        {"<file>\t\r\n</file>", {}, 0},
        {"<file></file>", {}, 0},
        {"<file>nosuch</file> <file>b</file>", {"b"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        reset();
        CommandContext ctx = context();
        ExecuteFileBlocks(U(c.note), false, ctx);
        EXPECT_EQ(startedPrograms(), c.started);
        EXPECT_EQ(int(messages.shown.size()), c.messages);
    }
}

TEST_F(Commands, FileBlocksOwnMessagesAreSuppressedWhenSilent)
{
    const QString noBlock = U("Текст, обернутый тегами\r\n<file> .. </file> не обнаружен!");
    // Silent hides the block-level messages for an empty note and for a note with no complete
    // block, but the failing command's own message is always shown.
    for (bool silent : {false, true}) {
        reset();
        CommandContext ctx = context();
        ExecuteFileBlocks(QString(), silent, ctx);
        ExecuteFileBlocks(U("Просто текст </file>"), silent, ctx);
        ExecuteFileBlocks(U("<file>nosuch</file>"), silent, ctx); // the command's own message stays
        const QStringList expected = silent ? QStringList{kBadCommand + U("\r\n\r\nКоманда: [nosuch].")}
                                            : QStringList{U("Текст заметки не обнаружен!"), noBlock,
                                                          kBadCommand + U("\r\n\r\nКоманда: [nosuch].")};
        EXPECT_EQ(messageTexts(), expected) << silent;
        if (!silent) {
            EXPECT_EQ(messages.shown[0].title, U("Выполнить команду"));
            EXPECT_EQ(messages.shown[1].icon, MsgIcon::Exclamation);
        }
    }
    reset();
    CommandContext disconnected = context(false);
    // A disconnected context shows nothing, not even the empty-note message.
    ExecuteFileBlocks(QString(), false, disconnected);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Commands, SelectedTextRunsWithoutItsFileTags)
{
    CommandContext ctx = context();
    // The selection's file tags are stripped, and calc runs with no message.
    ExecuteSelectedText(U("<file>calc</file>"), ctx);
    EXPECT_EQ(startedPrograms(), QStringList{"calc"});
    EXPECT_TRUE(messages.shown.empty());

    // Tags around nothing, an empty string and no selection all give the same no-selection
    // message, and nothing starts.
    for (const std::optional<QString>& selection :
         {std::optional<QString>(U("<file></file>")), std::optional<QString>(QString()), std::optional<QString>()}) {
        reset();
        ExecuteSelectedText(selection, ctx);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, U("Не обнаружен выделенный текст!"));
        EXPECT_EQ(messages.shown[0].title, U("Выполнить команду"));
        EXPECT_TRUE(system.started.empty());
    }
    reset();
    CommandContext disconnected = context(false);
    ExecuteSelectedText(std::nullopt, disconnected);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
