// Long note texts and the timing helpers the note-box benchmarks share.
#pragma once

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <random>
#include <vector>

namespace qvl::bench::longtexts {

// A random string of digits and Latin letters, as the template generator's <~(52,n)> makes.
inline QString unbroken(std::mt19937& rng, int n)
{
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> pick(0, 61);
    QString s(n, QChar(u' '));
    for (int i = 0; i < n; ++i)
        s[i] = QLatin1Char(kChars[pick(rng)]);
    return s;
}

// Words and blanks in lines of about 70 characters with CR LF, cut to n characters.
inline QString ordinaryLines(std::mt19937& rng, int n)
{
    static const char* const kWords[] = {"alpha",  "river",  "stone",   "garden", "letter", "window", "market",
                                         "silver", "planet", "forest",  "река",   "камень", "сад",    "письмо",
                                         "окно",   "рынок",  "планета", "лес",    "число",  "зеркало"};
    std::uniform_int_distribution<int> pick(0, int(std::size(kWords)) - 1);
    QString s;
    s.reserve(n + 16);
    int column = 0;
    while (s.size() < n) {
        const QString word = QString::fromUtf8(kWords[pick(rng)]);
        s += word;
        column += int(word.size());
        if (column >= 70) {
            s += QStringLiteral("\r\n");
            column = 0;
        } else {
            s += u' ';
            ++column;
        }
    }
    s.truncate(n);
    return s;
}

// n characters as 1,000 lines without a blank.
inline QString thousandLines(std::mt19937& rng, int n)
{
    QString s;
    const int lineLength = n / 1000 - 2;
    for (int i = 0; i < 1000; ++i)
        s += unbroken(rng, lineLength) + QStringLiteral("\r\n");
    return s;
}

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Lets the box lay out and paints it, so that a timing includes what the user waits for.
inline void settle(QPlainTextEdit* box)
{
    QApplication::processEvents();
    box->viewport()->repaint();
}

} // namespace qvl::bench::longtexts
