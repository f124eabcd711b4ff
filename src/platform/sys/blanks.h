#pragma once

#include <QStringView>

namespace qvl::sys {

// Trims blanks (U+0020) only; tabs, line breaks and no-break spaces stay, as the program's
// texts expect. QString::trimmed() would take every kind of white space.
inline QStringView TrimBlanksView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.sliced(b, e - b);
}

} // namespace qvl::sys
