/*
 * Small text helpers that treat only U+0020 as a blank and CR LF as the line break. The coded-set
 * and path filters all reduce to the core FilterChars with a mode and a character list, and
 * WordWrapText trims each line it cuts with TrimBlanks.
 */
#include "ui/core/textutil.h"

#include "platform/sys/blanks.h"
#include "platform/sys/codepage.h"

namespace qvl::ui::core {

QString FilterChars(const QString& text, FilterMode mode, const QString& chars, const QString& replacement)
{
    if (text.isEmpty())
        return {};
    if (mode == FilterMode::None)
        return text;
    const bool replaceListed = mode == FilterMode::Remove;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // One test serves both modes: Remove replaces listed characters, Keep unlisted ones; e.g.
        // Keep with "ab" and replacement "-" turns "abc" into "ab-".
        if (chars.contains(c) == replaceListed)
            out += replacement;
        else
            out += c;
    }
    return out;
}

QString FilterChars(const QString& text, const QString& set, const QString& replacement)
{
    if (text.isEmpty() || set.isEmpty())
        return {};
    FilterMode mode = FilterMode::None;
    // The code of set[0] picks the mode; e.g. a first character of code 1 followed by "xy" removes
    // x and y.
    switch (sys::ansiCode(set.at(0))) {
    case 0:
        mode = FilterMode::Keep;
        break;
    case 1:
        mode = FilterMode::Remove;
        break;
    default:
        break;
    }
    return FilterChars(text, mode, set.mid(1), replacement);
}

namespace {
const QString kPathChars = QStringLiteral("*?\"<>|");
}

QString FilterPathChars(const QString& text)
{
    return FilterChars(text, FilterMode::Remove, kPathChars, QString());
}

QString FilterCommandPathChars(const QString& text)
{
    QString chars = kPathChars;
    // Codes 0 and 1 are not added, so those characters pass through.
    for (char16_t code = 2; code <= 31; ++code)
        chars += QChar(code);
    return FilterChars(text, FilterMode::Remove, chars, QString());
}

QString TrimBlanks(const QString& text)
{
    const QStringView trimmed = sys::TrimBlanksView(text);
    // When nothing was trimmed, text itself is returned and no new string is built.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString WordWrapText(const QString& text, int width, bool hard)
{
    if (text.isEmpty())
        return {};
    if (width <= 0)
        return text;

    // One pass collapses every run of blanks, as replacing pairs until none are left does.
    QString rest;
    rest.reserve(text.size());
    for (const QChar c : text) {
        if (!(c == u' ' && rest.endsWith(u' ')))
            rest += c;
    }
    rest = TrimBlanks(rest);

    QString result;
    while (!rest.isEmpty()) {
        const qsizetype n = rest.size();
        QString line;
        // A CR standing within the width ends the line, even when its LF falls just beyond it.
        const qsizetype br = rest.indexOf(kCrLf);
        if (br >= 0 && br < width) {
            line = rest.left(br);
            rest = rest.mid(br + 2);
        } else {
            qsizetype p = n;
            if (n >= width) {
                // Cut after the last blank within width; e.g. width 10 on "aaaa bbbb cccc" finds
                // the blank at 9, giving the line "aaaa bbbb" and leaving "cccc".
                const qsizetype blank = QStringView(rest).left(width).lastIndexOf(u' ');
                if (blank >= 0) {
                    p = blank + 1;
                } else if (hard) {
                    p = width;
                } else {
                    const qsizetype next = rest.indexOf(u' ', width);
                    p = next >= 0 ? next + 1 : n;
                }
            }
            line = rest.left(p);
            rest = rest.mid(p);
        }
        result += TrimBlanks(line);
        result += kCrLf;
        rest = TrimBlanks(rest);
    }
    // Removes the CR LF added after the final line; on a text of blanks only the loop never runs
    // and the result stays "".
    result.chop(kCrLf.size());
    return result;
}

void AppendTextLine(QStringList& lines, const QString& text, bool blankBefore, bool blankAfter)
{
    if (blankBefore)
        lines.append(QString());
    lines.append(text);
    if (blankAfter)
        lines.append(QString());
}

QString ToCrLf(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // A CR directly followed by LF is one break, so the LF is skipped.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += kCrLf;
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace qvl::ui::core
