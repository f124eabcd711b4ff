/*
 * Runs the commands a user keeps in notes or selects: %NAME% variables are expanded from the
 * environment, and the result is looked up as a path and then opened through ShellOpen. ShellOpen
 * starts ELF programs and #! scripts detached, hands other existing files and URLs to xdg-open,
 * and searches PATH for bare names. It answers with an opencode value that callers count as
 * success above 32. All process work goes through ICommandSystem: SystemCommands gives the
 * QProcess-based one unless SetCommandSystem installed another. Failures become a message box
 * through the context's IMessages.
 */
#include "tools/commands.h"

#include "platform/sys/files.h"
#include "tools/tagblocks.h"
#include "ui/core/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace qvl::tools {

namespace {

const QString kRunTitle = QStringLiteral("Выполнить команду");
const QString kErrorTitle = QStringLiteral("Ошибка :(");
// How long the desktop's opener may take to say whether it could open a thing.
constexpr int kOpenerWaitMs = 3000;

class ProcessCommands : public ICommandSystem
{
public:
    QProcessEnvironment environment() const override { return QProcessEnvironment::systemEnvironment(); }

    QString findExecutable(const QString& name) const override { return QStandardPaths::findExecutable(name); }

    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override
    {
        // The QProcess only carries the settings: startDetached runs the child apart from it, so
        // destroying it on return leaves the program running. An empty folder keeps the current
        // one.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        return process.startDetached();
    }

    std::optional<int> runOpener(const QString& url) override
    {
        // Answers -1 when xdg-open fails to start or crashes, its exit code after a normal exit,
        // and nothing when it is still running after kOpenerWaitMs.
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral("xdg-open"));
        process->setArguments({url});
        // The opener gets an empty standard input rather than the program's.
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted())
            return -1;
        if (!process->waitForFinished(kOpenerWaitMs)) {
            // Destroying a running QProcess kills it: a handler still running after the wait lives
            // on and releases itself once it finishes.
            QProcess* running = process.release();
            QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
            return std::nullopt;
        }
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }
};

bool startsWithCi(const QString& text, QStringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// A scheme of two or more characters, so that nothing like a drive letter counts.
bool hasUrlScheme(const QString& text)
{
    // For example "mailto:x" and "ftp:" match, while "c:/dir" does not, its scheme being one
    // letter.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(text).hasMatch();
}

// A file with the executable bit is run only when it really is a program: vfat and NTFS mounts mark
// every file executable.
bool isRunnableProgram(const QFileInfo& info)
{
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first four bytes decide: the ELF magic or a #! line. A file shorter than two bytes
    // never counts.
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f"
                                     "ELF") ||
           head.startsWith("#!");
}

// xdg-open's exit codes: 0 done, 2 no such file, 3 no tool for it, 4 the action failed.
int openerResult(std::optional<int> exitCode)
{
    // Exit 0 counts as success, and so does an opener that timed out. Any code not listed maps to
    // 0, which is not above 32 but has no text, so ExecuteCommand reports nothing: exit 1 goes 1 →
    // 0 → empty CommandErrorText → no box.
    if (!exitCode || *exitCode == 0)
        return opencode::Success;
    switch (*exitCode) {
    case 2:
        return opencode::FileNotFound;
    case 3:
    case 4:
    case -1:
        // -1 stands for an opener that did not start or crashed.
        return opencode::NoAssociation;
    default:
        return 0;
    }
}

int openUrl(ICommandSystem& system, const QUrl& url)
{
    // An address QUrl cannot parse encodes as "": the opener would be given nothing to open.
    const QString encoded = url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
    if (encoded.isEmpty())
        return opencode::FileNotFound;
    return openerResult(system.runOpener(encoded));
}

int startProgram(ICommandSystem& system, const QString& program, const QString& parameters, const QString& folder)
{
    // QProcess::splitCommand splits the parameters at blanks outside quotes, so a "b c" gives the
    // two arguments a and b c.
    return system.startDetached(program, QProcess::splitCommand(parameters), folder) ? opencode::Success
                                                                                     : opencode::BadProgram;
}

// The command as a path that exists as given, beside the database or in the program's folder (or a
// web address as typed): the path to open, nothing when none applies.
std::optional<QString> lookUp(const QString& command, const CommandContext& context)
{
    if (sys::pathExists(command) || startsWithCi(command, u"www.") || startsWithCi(command, u"http://"))
        return command;
    const QString& db = context.databasePath;
    const qsizetype slash = db.lastIndexOf(u'/');
    if (slash >= 0) {
        // With databasePath /data/notes.db and command a.txt this tries /data/a.txt.
        const QString beside = db.left(slash + 1) + command;
        if (sys::pathExists(beside))
            return beside;
    }
    if (!context.programFolder.isEmpty()) {
        const QString inProgramFolder = context.programFolder + u'/' + command;
        if (sys::pathExists(inProgramFolder))
            return inProgramFolder;
    }
    return std::nullopt;
}

// Codes that CommandErrorText has no text for show nothing.
void report(int code, const QString& command, IMessages& messages)
{
    const QString text = CommandErrorText(code, command);
    if (!text.isEmpty())
        messages.message(text, kErrorTitle, MsgIcon::Exclamation);
}

} // namespace

static ICommandSystem*& commandSystemOverride()
{
    // A null here means no override, so SetCommandSystem(nullptr) brings back the default.
    static ICommandSystem* system = nullptr;
    return system;
}

ICommandSystem& SystemCommands()
{
    // The default object is built on the first call even when an override is set.
    static ProcessCommands commands;
    if (ICommandSystem* system = commandSystemOverride())
        return *system;
    return commands;
}

void SetCommandSystem(ICommandSystem* system)
{
    commandSystemOverride() = system;
}

int ShellOpen(ICommandSystem& system, const QString& file, const QString& parameters, const QString& workingFolder)
{
    if (file.isEmpty())
        return opencode::FileNotFound;
    const QFileInfo info(file);
    if (info.exists()) {
        if (isRunnableProgram(info))
            return startProgram(system, info.absoluteFilePath(), parameters, workingFolder);
        return openUrl(system, QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    if (startsWithCi(file, u"www."))
        return openUrl(system, QUrl::fromUserInput(file));
    if (hasUrlScheme(file))
        return openUrl(system, QUrl(file));
    // A name without a slash is searched through the command system's findExecutable; the hit must
    // be a regular file.
    if (!file.contains(u'/')) {
        const QString found = system.findExecutable(file);
        if (found.isEmpty() || !QFileInfo(found).isFile())
            return opencode::FileNotFound;
        return startProgram(system, found, parameters, workingFolder);
    }
    // A missing path is told apart by its folder: /no/such/dir/a.txt gives PathNotFound, while
    // /tmp/none.txt with /tmp present gives FileNotFound.
    return info.absoluteDir().exists() ? opencode::FileNotFound : opencode::PathNotFound;
}

QString EnvironmentValue(const QProcessEnvironment& environment, const QString& name)
{
    // An exact name wins. Failing that, the first key in sorted order that equals the name
    // ignoring case is used, so PATH beats Path when both exist.
    if (environment.contains(name))
        return environment.value(name);
    QStringList names = environment.keys();
    std::sort(names.begin(), names.end());
    for (const QString& candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return environment.value(candidate);
    // TEMP and TMP fall back to QDir::tempPath when the environment lacks them.
    if (name.compare(u"TEMP", Qt::CaseInsensitive) == 0 || name.compare(u"TMP", Qt::CaseInsensitive) == 0)
        return QDir::tempPath();
    return {};
}

Expansion ExpandEnvironmentVariables(const QString& command, const QProcessEnvironment& environment)
{
    QString text = command;
    qsizetype start = 0;
    int replacements = 0;
    for (;;) {
        const qsizetype first = text.indexOf(u'%', start);
        if (first < 0)
            break;
        const qsizetype second = text.indexOf(u'%', first + 1);
        if (second < 0)
            break;
        const QString name = ui::core::TrimBlanks(text.mid(first + 1, second - first - 1));
        const QString value = name.isEmpty() ? QString() : EnvironmentValue(environment, name);
        // An unknown or empty name moves the search on by one character, so its closing % may open
        // the next pair. In "50% of %HOME%" the pair around " of " fails, and the search from
        // index 3 finds %HOME%.
        if (value.isEmpty()) {
            start = first + 1;
            continue;
        }
        // A value holding ; is a path list and stops the expansion.
        if (value.contains(u';'))
            return {Expansion::MultiplePaths, text};
        // A value bringing back its own token would be expanded for ever.
        if (++replacements > kMaxExpansionReplacements)
            return {Expansion::TooLong, text};
        QString expanded = text;
        // Every copy of the token, in any case, is replaced at once. The search then resumes from
        // the same start in the new text, so a value that itself holds % is scanned again.
        expanded.replace(text.mid(first, second - first + 1), value, Qt::CaseInsensitive);
        // On overflow the text before this replacement is returned with TooLong.
        if (expanded.size() > kMaxExpandedLength)
            return {Expansion::TooLong, text};
        text = expanded;
        start = text.indexOf(u'%', start);
        if (start < 0)
            break;
    }
    return {Expansion::Ok, text};
}

QString CleanProgramPart(const QString& program)
{
    QString text = ui::core::FilterCommandPathChars(program);
    const auto trimmable = [](QChar c) { return c == u' ' || c == u'"' || c == u'%'; };
    qsizetype from = 0;
    qsizetype to = text.size();
    // Spaces, quotes and percent signs are cut from both ends of what FilterCommandPathChars
    // keeps, none from the middle.
    while (from < to && trimmable(text[from]))
        ++from;
    while (to > from && trimmable(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QString GetExeWorkingFolder(const QString& program, const QString& arguments)
{
    // For example, /opt/tool/run with arguments -x gives /opt/tool/. Without arguments, without a
    // slash or with no such file the result is empty, and the started program keeps the current
    // folder.
    if (program.isEmpty() || arguments.isEmpty())
        return {};
    const qsizetype slash = program.lastIndexOf(u'/');
    if (slash < 0 || !QFileInfo(program).isFile())
        return {};
    return program.left(slash + 1);
}

QString CommandErrorText(int code, const QString& expandedCommand)
{
    QString text;
    switch (code) {
    case opencode::FileNotFound:
        text = QStringLiteral("Переданная команда ошибочна!");
        break;
    case opencode::PathNotFound:
        text = QStringLiteral("Указанный путь не найден.");
        break;
    case opencode::BadProgram:
        text = QStringLiteral("Некорректный EXE файл.");
        break;
    case opencode::SharingViolation:
        text = QStringLiteral("Произошла ошибка совместного доступа!");
        break;
    case opencode::AssociationIncomplete:
        text = QStringLiteral("Ассоциация имени файла является или неполной или недействительной.");
        break;
    case opencode::NoAssociation:
        text = QStringLiteral("Нет программы, связанной с указанным типом файла.");
        break;
    case opencode::MultiplePaths:
        // This text is wrapped at 43 and carries no command, which ExecuteCommand passes empty
        // anyway.
        return ui::core::WordWrapText(QStringLiteral("Обнаружено множество возвращаемых путей.\r\n"
                                                     "В целях предупреждения запуска нескольких файлов данная "
                                                     "команда была отменена."),
                                      43);
    default:
        return {};
    }
    // The other texts end with the command in brackets after a blank line.
    return text + QStringLiteral("\r\n\r\nКоманда: [") + expandedCommand + QStringLiteral("].");
}

void ExecuteCommand(const QString& command, CommandContext& context)
{
    // Nothing runs while the context is not connected or the command is empty.
    if (!context.connected || command.isEmpty())
        return;
    ICommandSystem& system = context.system;
    const Expansion expansion = ExpandEnvironmentVariables(command, system.environment());
    if (expansion.status == Expansion::MultiplePaths) {
        report(opencode::MultiplePaths, QString(), context.messages);
        return;
    }
    if (expansion.status == Expansion::TooLong) {
        // An expansion cut short is reported as FileNotFound, with the text as far as the
        // expansion got.
        report(opencode::FileNotFound, expansion.text, context.messages);
        return;
    }
    const QString& expanded = expansion.text;

    // A path that lookUp finds is opened whole, with no arguments split off.
    std::optional<QString> path = lookUp(expanded, context);
    if (!path) {
        if (ShellOpen(system, expanded) > 32)
            return;
        // Program and arguments, trying each space from the right.
        for (qsizetype space = expanded.lastIndexOf(u' '); space >= 0;
             space = space > 0 ? expanded.lastIndexOf(u' ', space - 1) : -1) {
            // For "/opt/my app/run -x" this tries "/opt/my app/run" with -x, then "/opt/my" with
            // "app/run -x". The first success stops the loop, and a space at index 0 leaves an
            // empty program that is skipped.
            const QString program = CleanProgramPart(expanded.left(space));
            const QString arguments = expanded.mid(space + 1);
            if (program.isEmpty())
                continue;
            if (ShellOpen(system, program, arguments, GetExeWorkingFolder(program, arguments)) > 32)
                return;
        }
        // When no split succeeds, the whole text is opened once more below, and that attempt's
        // code is what gets reported.
        path = expanded;
    }
    const int code = ShellOpen(system, *path);
    if (code <= 32)
        report(code, expanded, context.messages);
}

void ExecuteSelectedText(const std::optional<QString>& selection, CommandContext& context)
{
    if (!context.connected)
        return;
    // A missing selection is treated as empty text; a selection first passes through UnwrapTextTag
    // with the file tag.
    const QString text = selection ? UnwrapTextTag(*selection, kTagFile) : QString();
    if (text.isEmpty()) {
        context.messages.message(QStringLiteral("Не обнаружен выделенный текст!"), kRunTitle, MsgIcon::Exclamation);
        return;
    }
    ExecuteCommand(text, context);
}

void ExecuteFileBlocks(const QString& noteText, bool silent, CommandContext& context)
{
    if (!context.connected)
        return;
    if (noteText.isEmpty()) {
        if (!silent)
            context.messages.message(QStringLiteral("Текст заметки не обнаружен!"), kRunTitle, MsgIcon::Exclamation);
        return;
    }
    // The messages about missing text or tags are shown only when silent is false.
    const BlockScan scan = ScanTaggedBlocks(noteText, kTagFile);
    if (!scan.hasOpeningTag) {
        if (!silent)
            context.messages.message(QStringLiteral("Текст, обернутый тегами\r\n<file> .. </file> не обнаружен!"),
                                     kRunTitle, MsgIcon::Exclamation);
        return;
    }
    for (const TaggedBlock& block : scan.blocks) {
        // Text after an unclosed tag is prose: splitting it at its blanks would try ever shorter
        // beginnings of it as programs.
        if (!block.closed)
            continue;
        QString content = noteText.mid(block.contentStart, block.contentLength);
        // Codes up to 13, among them tab, line feed and carriage return, are deleted rather than
        // replaced, so "/opt/app\r\n-x" becomes "/opt/app-x".
        content.removeIf([](QChar c) { return c.unicode() <= 13; });
        if (!content.isEmpty())
            ExecuteCommand(content, context);
    }
}

} // namespace qvl::tools
