#pragma once

#include <QString>

// The names of the account the program runs under, for the "pc [...], user [...]" stamp.
namespace qvl::sys {

// The login name of the effective user (passwd entry, else $USER, else $LOGNAME); "" when none
// can be read or when it is longer than 99 characters, the most the stamp ever held.
QString currentUserName();

// The host name, which stands for the account's domain (a Linux login has none); trimmed of
// blanks, "" when it cannot be read.
QString currentHostName();

// The choice behind currentUserName, given the candidates in order of preference.
QString pickUserName(const QString& passwdName, const QString& envUser, const QString& envLogname);

} // namespace qvl::sys
