/*
 * A recording fake of the command system, plus helpers that write real files for it to find. A
 * test fills env, onPath, refusedPrograms and openerResults before a call, then reads started,
 * opened and lookUps to see what the code under test asked for. Nothing is ever run.
 */
#pragma once

#include "tools/commands.h"
#include "tools_fakes.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <deque>

namespace qvl::tools::testing {

// Records every start and every opener call instead of running anything.
class FakeCommandSystem : public ICommandSystem
{
public:
    QProcessEnvironment environment() const override { return env; }
    QString findExecutable(const QString& name) const override
    {
        // Counts every look-up, hit or miss; the counter is mutable because this method is const.
        // A name missing from onPath gives an empty path.
        ++lookUps;
        return onPath.value(name);
    }
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override
    {
        // Recorded before the refusal check, so a refused start still appears in started.
        started.push_back({program, arguments, workingFolder});
        return !refusedPrograms.contains(program);
    }
    std::optional<int> runOpener(const QString& url) override
    {
        opened.append(url);
        // Each call takes the next queued result, which may be nullopt. Once the queue is empty,
        // every call answers 0.
        if (openerResults.empty())
            return 0;
        const std::optional<int> r = openerResults.front();
        openerResults.pop_front();
        return r;
    }

    struct Start
    {
        QString program;
        QStringList arguments;
        QString folder;
    };

    QProcessEnvironment env;
    QHash<QString, QString> onPath; // name -> the program's path
    QSet<QString> refusedPrograms;
    std::deque<std::optional<int>> openerResults; // 0 when none is left
    std::vector<Start> started;
    QStringList opened;
    mutable int lookUps = 0;
};

// Writes a file, optionally executable.
inline QString writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    // Adds the owner's execute bits to whatever permissions the file already has.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

inline QString writeScript(const QString& path)
{
    // A shell script that exits 0, written executable, so it exists as a file the code under test
    // can find.
    return writeFile(path, "#!/bin/sh\nexit 0\n", true);
}

} // namespace qvl::tools::testing
