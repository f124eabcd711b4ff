#include "platform/sys/program.h"

#include "platform/sys/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace qvl::sys {

namespace {

// Two levels, so that the version macros are expanded before they are turned into text; a single
// level would give the macro names themselves.
#define QVL_STR2(x) #x
#define QVL_STR(x) QVL_STR2(x)

const QString kProduct = QStringLiteral("Quorvel");

QString join(const QString& folder, const QString& name)
{
    // A slash is added only when the folder lacks one: both "/a/" and "/a" joined with "x" give
    // "/a/x".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool folderWritable(const QString& folder)
{
    // Write and search rights are both needed to create a file in a folder, so both are asked for
    // together.
    return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString chooseIn(const QString& folder, const QString& baseName, const QString& extension,
                 const std::function<bool(const QString&)>& exists)
{
    const QString byProgram = join(folder, baseName + u'.' + extension);
    const QString byProduct = join(folder, kProduct + u'.' + extension);
    // The program-named file wins when it exists or when the product-named one does not. For base
    // name "notes" and extension "ini", Quorvel.ini is taken only when notes.ini is missing and
    // Quorvel.ini exists.
    return exists(byProgram) || !exists(byProduct) ? byProgram : byProduct;
}

} // namespace

QString ProgramTitle()
{
    return kProduct;
}

QString ProgramVersionText()
{
    return QStringLiteral("ver.") +
           QStringLiteral(QVL_STR(QVL_VERSION_MAJOR) "." QVL_STR(QVL_VERSION_MINOR) "." QVL_STR(QVL_VERSION_PATCH));
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString ProgramBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString ProgramCommandLine()
{
    return QCoreApplication::arguments().mid(1).join(u' ');
}

QString GetProgramFilePath(const QString& extension, const ProgramPlace& place,
                           const std::function<bool(const QString&)>& exists)
{
    const QString inProgramFolder = chooseIn(place.folder, place.baseName, extension, exists);
    // A file already lying in the program folder is used even when that folder cannot be written.
    if (place.folderWritable || exists(inProgramFolder))
        return inProgramFolder;
    const QString& standIn =
        extension.compare(u"ini", Qt::CaseInsensitive) == 0 ? place.configFolder : place.dataFolder;
    return standIn.isEmpty() ? inProgramFolder : chooseIn(standIn, place.baseName, extension, exists);
}

QString GetProgramNamedFilePath(const QString& extension, const ProgramPlace& place)
{
    // With no file existing, the rule above gives the program's name in the right folder.
    return GetProgramFilePath(extension, place, [](const QString&) { return false; });
}

ProgramPlace CurrentProgramPlace()
{
    ProgramPlace place;
    place.folder = ProgramFolder();
    place.baseName = ProgramBaseName();
    place.folderWritable = folderWritable(place.folder);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!data.isEmpty())
        place.dataFolder = join(data, kProduct);
    if (!config.isEmpty())
        place.configFolder = join(config, kProduct);
    return place;
}

QString GetProgramFilePath(const QString& extension)
{
    const ProgramPlace place = CurrentProgramPlace();
    const QString path = GetProgramFilePath(extension, place, pathExists);
    const QString folder = QFileInfo(path).path();
    if (folder != place.folder)
        QDir().mkpath(folder); // the first write into the stand-in folder needs it
    return path;
}

QString MakeRelativeToProgramFolder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return path;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    // The prefix carries a trailing slash, so "/opt/app2/x" is not taken as lying inside
    // "/opt/app".
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QString MakeRelativeToProgramFolder(const QString& path)
{
    return MakeRelativeToProgramFolder(path, ProgramFolder());
}

} // namespace qvl::sys
