/*
 * Gives the login name of the effective user and the host name. currentUserName passes the passwd
 * entry's name and the USER and LOGNAME environment values to pickUserName, which takes the first
 * non-empty one in that order.
 */
#include "platform/sys/account.h"
#include "platform/sys/blanks.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace qvl::sys {

namespace {

// A first non-empty candidate longer than this gives an empty name, and the later candidates are
// not tried: a 100-character passwd name gives "" even when USER is short.
constexpr qsizetype kMaxUserName = 99;

QString passwdName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system sets no limit; 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, no entry or an entry without a name all give "", so pickUserName moves on
    // to the environment values.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}


} // namespace

QString pickUserName(const QString& passwdName, const QString& envUser, const QString& envLogname)
{
    for (const QString* name : {&passwdName, &envUser, &envLogname}) {
        if (!name->isEmpty())
            return name->size() > kMaxUserName ? QString() : *name;
    }
    return {};
}

QString currentUserName()
{
    return pickUserName(passwdName(), qEnvironmentVariable("USER"), qEnvironmentVariable("LOGNAME"));
}

QString currentHostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is passed, so the zeroed last byte always ends the text, even
    // if the name was cut short.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    const QString host = QString::fromLocal8Bit(name);
    return TrimBlanksView(host).toString();
}

} // namespace qvl::sys
