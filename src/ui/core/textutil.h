#pragma once

#include <QString>
#include <QStringList>

// Small text utilities every part of the shell shares. A blank is U+0020 only, a line break is
// CR LF; QString::trimmed() would also remove tabs and line breaks, so it is not used for these.
namespace qvl::ui::core {

inline constexpr QStringView kCrLf = u"\r\n";

// How FilterChars treats the listed characters.
enum class FilterMode {
    Remove, // listed characters are replaced (dropped when the replacement is empty)
    Keep,   // every character that is not listed is replaced (dropped when the replacement is empty)
    None,   // the text stays as it is
};

// Core form: filters text against the list of characters (case-sensitive). Empty text gives "".
QString FilterChars(const QString& text, FilterMode mode, const QString& chars, const QString& replacement);

// Set-with-code form: set[0] is the mode code (1 removes, 0 keeps only the listed characters, any
// other code keeps everything), the rest of set is the list. An empty text or set gives "". Build a
// set starting with code 0 as a QString with QChar(0); a C literal would end there.
QString FilterChars(const QString& text, const QString& set, const QString& replacement);

// Removes the characters that may not stand in a path: * ? " < > | ("/" is the separator and stays).
QString FilterPathChars(const QString& text);

// As FilterPathChars, and also removes the control characters with codes 2 to 31 (command texts).
QString FilterCommandPathChars(const QString& text);

// Blanks (U+0020 only) off both ends.
QString TrimBlanks(const QString& text);

// Breaks text into lines of fewer than width characters at blanks, after collapsing runs of
// blanks. Line breaks already in the text stay. A word longer than width stays whole on its own
// line, or is cut at width when hard is set. A width of 0 or less gives the text unchanged.
QString WordWrapText(const QString& text, int width, bool hard = false);

// Appends, in order: "" when blankBefore, text, "" when blankAfter.
void AppendTextLine(QStringList& lines, const QString& text, bool blankBefore = false, bool blankAfter = false);

// Every line break (CR LF, a lone CR, a lone LF) as CR LF: text entering from Linux sources.
QString ToCrLf(const QString& text);

} // namespace qvl::ui::core
