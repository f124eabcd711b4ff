#pragma once

#include "tools/ports.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// Running what a note names: a document, a folder, a program with its arguments or a web address.
// Nothing ever goes through a shell string: programs start with an argument list, everything else
// opens through the desktop's default handler.
namespace qvl::tools {

// What running needs from the system. The production one starts real processes; tests replace it
// so that nothing is ever started.
class ICommandSystem
{
public:
    virtual ~ICommandSystem() = default;
    virtual QProcessEnvironment environment() const = 0;
    // The program of that name on the PATH, "" when there is none.
    virtual QString findExecutable(const QString& name) const = 0;
    // Starts a program with its arguments and working folder ("" inherits ours); false when it did not start.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
    // Runs the desktop's opener (xdg-open) on one URL: its exit code, nothing while it is still running
    // after a short wait, -1 when it could not be started.
    virtual std::optional<int> runOpener(const QString& url) = 0;
};

// QProcess for programs and xdg-open, unless a test has put its own in place.
ICommandSystem& SystemCommands();
// Tests replace the system so that nothing real is ever started; nullptr brings back QProcess.
void SetCommandSystem(ICommandSystem* system);

// What the commands run against.
struct CommandContext
{
    ICommandSystem& system;
    IMessages& messages;
    bool connected = false;
    QString databasePath; // the connected database file
    QString programFolder;
};

// Result codes of an open request, as the messages know them; above 32 is success.
namespace opencode {
inline constexpr int Success = 33;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int BadProgram = 11;
inline constexpr int SharingViolation = 26;
inline constexpr int AssociationIncomplete = 27;
inline constexpr int NoAssociation = 31;
inline constexpr int MultiplePaths = -2;
} // namespace opencode

// The open request: a URL or "www." address, a folder or document through the desktop's handler;
// a program (an executable file with an ELF header or a "#!" line) with the parameters split like a
// command line (double quotes group, nothing is expanded); a bare name looked for on the PATH.
int ShellOpen(ICommandSystem& system, const QString& file, const QString& parameters = QString(),
              const QString& workingFolder = QString());

// %NAME% expansion. Ok: text is the expanded command. MultiplePaths: a value held ";". TooLong:
// the bound was hit (a value that brings back its own token); text is the command as expanded so far.
struct Expansion
{
    enum Status { Ok, MultiplePaths, TooLong } status = Ok;
    QString text;
};
inline constexpr int kMaxExpansionReplacements = 100;
inline constexpr int kMaxExpandedLength = 32767;
Expansion ExpandEnvironmentVariables(const QString& command, const QProcessEnvironment& environment);

// The value of a variable for %NAME%: the exact name, else the first name in sorted order equal
// ignoring letter case; TEMP and TMP fall back to the temporary folder. "" when unset.
QString EnvironmentValue(const QProcessEnvironment& environment, const QString& name);

// The program part of a split: the cleaning set removed ("/" stays), then blanks, double quotes and
// "%" trimmed from both ends until none is left there.
QString CleanProgramPart(const QString& program);

// The folder of the program part (with its "/") when both texts are non-empty and the program is an
// existing file named by a path; otherwise "".
QString GetExeWorkingFolder(const QString& program, const QString& arguments);

// The text of the error message for a code, "" for a code that gives none.
QString CommandErrorText(int code, const QString& expandedCommand);

// Expands, looks up and opens one command, showing only the last attempt's error.
void ExecuteCommand(const QString& command, CommandContext& context);

// The selection of the active text box (nothing for another control), outer <file> tags removed.
void ExecuteSelectedText(const std::optional<QString>& selection, CommandContext& context);

// Every closed <file> block of the note text, in text order; silent suppresses this procedure's own
// two messages only.
void ExecuteFileBlocks(const QString& noteText, bool silent, CommandContext& context);

} // namespace qvl::tools
