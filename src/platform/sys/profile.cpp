#include "platform/sys/profile.h"

#include "platform/sys/codepage.h"
#include "platform/sys/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace qvl::sys {

namespace {

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanksAndTabs(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlankOrTab(s[b]))
        ++b;
    while (e > b && isBlankOrTab(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file: its text and its own terminator ("\r\n", "\r", "\n" or none at the end).
struct Line
{
    QString text;
    QString eol;
};

std::vector<Line> splitLines(const QString& content)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && content[i] != u'\r' && content[i] != u'\n')
            ++i;
        Line line{content.mid(start, i - start), QString()};
        if (i < n) {
            const bool crlf = content[i] == u'\r' && i + 1 < n && content[i + 1] == u'\n';
            line.eol = content.mid(i, crlf ? 2 : 1);
            i += crlf ? 2 : 1;
        }
        lines.push_back(std::move(line));
        start = i;
    }
    return lines;
}

// The section name of a header line "[name]", nothing for any other line.
std::optional<QStringView> sectionOf(const Line& line)
{
    const QStringView t = trimBlanksAndTabs(line.text);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimBlanksAndTabs(t.mid(1, close - 1));
}

bool isKeyLine(const Line& line, QStringView key)
{
    const qsizetype eq = line.text.indexOf(u'=');
    return eq >= 0 && sameName(trimBlanksAndTabs(QStringView(line.text).left(eq)), key);
}

bool isBlankLine(const Line& line)
{
    return trimBlanksAndTabs(line.text).isEmpty();
}

// Where a section and a key stand among the lines.
struct Location
{
    std::optional<size_t> header; // the first matching section header
    size_t sectionEnd = 0;        // one past the section's last line that is not blank
    std::optional<size_t> keyLine;
};

Location locate(const std::vector<Line>& lines, QStringView section, QStringView key)
{
    Location loc;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!loc.header) {
            if (name && sameName(*name, section)) {
                loc.header = i;
                loc.sectionEnd = i + 1;
            }
            continue;
        }
        if (name)
            break;
        if (!loc.keyLine && isKeyLine(lines[i], key))
            loc.keyLine = i;
        if (!isBlankLine(lines[i]))
            loc.sectionEnd = i + 1;
    }
    return loc;
}

enum class Content { Missing, Unreadable, Read };

// A file that starts with a UTF-8 byte-order mark (written by an editor) keeps it: the mark is
// not part of the first line, and a rewrite puts it back.
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

Content readFile(const QString& file, QString& content, bool* byteOrderMark = nullptr)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return Content::Missing;
    // Only a plain file (or a link to one) is read: the open or the read of a named pipe would
    // wait for good, and a folder or a device is no settings file. Anything else counts as
    // unreadable, so it is never written over either.
    if (!S_ISREG(st.st_mode))
        return Content::Unreadable;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Content::Unreadable;
    // Checked again on what was opened: whatever was put under the name meanwhile is not read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Content::Unreadable;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Content::Unreadable;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError)
        return Content::Unreadable;
    const bool mark = bytes.startsWith(kByteOrderMark);
    if (mark)
        bytes.remove(0, kByteOrderMark.size());
    if (byteOrderMark)
        *byteOrderMark = mark;
    content = fromCp1251(bytes);
    return Content::Read;
}

// A settings file in a folder we may not create files in can still be rewritten in place: the
// file the replacement would have gone to (it follows links), when its folder takes no new file.
bool rewriteWhereNoFileCanBeMade(const QString& file, const QByteArray& bytes)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).path());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return false; // a new file could be made there: the replacement failed for another cause
    return rewriteInPlace(target, bytes);
}

bool writeFile(const QString& file, const std::vector<Line>& lines, bool byteOrderMark)
{
    QString content;
    for (const Line& line : lines)
        content += line.text + line.eol;
    const QByteArray bytes = (byteOrderMark ? kByteOrderMark : QByteArray()) + toCp1251(content);
    QSaveFile out(file);
    // Unbuffered: a buffered write fails only in the flush at commit, which does not check it, and
    // a file cut short by a full disk or a size limit would then replace the whole one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return rewriteWhereNoFileCanBeMade(file, bytes);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

bool inCodePage(QStringView text)
{
    for (const QChar c : text) {
        bool ok = false;
        charToCp1251(c, &ok);
        if (!ok)
            return false;
    }
    return true;
}

bool encodable(QStringView text)
{
    return !hasLineBreak(text) && inCodePage(text);
}

// The text to store so that reading it back (trim, then one pair of quotes off) gives value.
QString storedForm(const QString& value)
{
    const bool edgeBlank = !value.isEmpty() && (isBlankOrTab(value.front()) || isBlankOrTab(value.back()));
    const bool quoted =
        value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.front() == value.back();
    return edgeBlank || quoted ? u'"' + value + u'"' : value;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString ReadProfileString(const QString& file, const QString& section, const QString& key, const QString& defaultValue)
{
    QString fallback = defaultValue;
    while (fallback.endsWith(u' '))
        fallback.chop(1);
    const QStringView sec = trimBlanksAndTabs(section);
    const QStringView k = trimBlanksAndTabs(key);
    QString content;
    if (file.isEmpty() || sec.isEmpty() || k.isEmpty() || readFile(file, content) != Content::Read)
        return fallback;

    const std::vector<Line> lines = splitLines(content);
    const Location loc = locate(lines, sec, k);
    if (!loc.keyLine)
        return fallback;
    const QString& text = lines[*loc.keyLine].text;
    QStringView value = trimBlanksAndTabs(QStringView(text).mid(text.indexOf(u'=') + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.front() == value.back())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

ProfileWrite TryWriteProfileString(const QString& file, const QString& section, const QString& key,
                                   const QString& value)
{
    const QString sec = trimBlanksAndTabs(section).toString();
    const QString k = trimBlanksAndTabs(key).toString();
    if (file.isEmpty() || sec.isEmpty() || k.isEmpty() || !encodable(sec) || !encodable(k) || k.contains(u'=') ||
        k.startsWith(u'[') || sec.contains(u']'))
        return ProfileWrite::BadName;
    if (hasLineBreak(value))
        return ProfileWrite::LineBreakInValue;
    if (!inCodePage(value))
        return ProfileWrite::NotInCodePage;

    QString content;
    bool byteOrderMark = false;
    if (readFile(file, content, &byteOrderMark) == Content::Unreadable)
        return ProfileWrite::Unreadable; // never replace a file we could not read
    std::vector<Line> lines = splitLines(content);
    const Location loc = locate(lines, sec, k);
    const QString stored = storedForm(value);

    if (loc.keyLine) {
        QString& text = lines[*loc.keyLine].text;
        text = text.left(text.indexOf(u'=') + 1) + stored;
    } else {
        size_t at = loc.header ? loc.sectionEnd : lines.size();
        if (at > 0 && lines[at - 1].eol.isEmpty())
            lines[at - 1].eol = kCrLf;
        std::vector<Line> added;
        if (!loc.header)
            added.push_back({u'[' + sec + u']', kCrLf});
        added.push_back({k + u'=' + stored, kCrLf});
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }
    return writeFile(file, lines, byteOrderMark) ? ProfileWrite::Written : ProfileWrite::NotWritable;
}

bool WriteProfileString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    return TryWriteProfileString(file, section, key, value) == ProfileWrite::Written;
}

} // namespace qvl::sys
