#pragma once

#include <QString>

#include <functional>

// The program's own folder, name, title and version, and its default files beside it.
namespace qvl::sys {

// The application title (default window caption, title of a message box given none).
QString ProgramTitle();

// "ver." + major.minor.patch of the build.
QString ProgramVersionText();

// The folder of the executable (no trailing "/").
QString ProgramFolder();

// The executable's file name without its extension.
QString ProgramBaseName();

// The arguments after the program name, joined by blanks: the program takes one argument, a path
// that may contain blanks.
QString ProgramCommandLine();

// Where the default files may lie.
struct ProgramPlace
{
    QString folder;             // the program's folder
    QString baseName;           // the program file's name without extension
    bool folderWritable = true; // whether new files can be made in folder
    QString dataFolder;         // stand-in folder for the database when folder cannot be written
    QString configFolder;       // stand-in folder for the settings file ("ini")
};

// The default file with this extension: named after the program file, or after the product when
// only that one exists. A program folder that cannot be written is replaced, for files that do
// not exist there, by the user's data folder (the config folder for "ini"), under the same rule.
QString GetProgramFilePath(const QString& extension, const ProgramPlace& place,
                           const std::function<bool(const QString&)>& exists);

// The same for the running program; the stand-in folder is created when it is chosen.
QString GetProgramFilePath(const QString& extension);

// The file named after the program file, never after the product: in the program folder, or in the
// stand-in folder when the program folder cannot be written.
QString GetProgramNamedFilePath(const QString& extension, const ProgramPlace& place);

// The running program's place (XDG data and config folders as stand-ins).
ProgramPlace CurrentProgramPlace();

// path relative to folder when it lies inside it (folder + "/" + rest gives rest), else unchanged.
QString MakeRelativeToProgramFolder(const QString& path, const QString& folder);
QString MakeRelativeToProgramFolder(const QString& path);

} // namespace qvl::sys
