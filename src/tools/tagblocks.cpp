/*
 * Builds and strips tags of a name around text or a selection, finds tagged blocks by position,
 * replaces or deletes them, and turns a drop into text to insert. OpeningTag and ClosingTag make
 * the tag strings every function compares against. FindTag drives ScanTaggedBlocks, and
 * ReplaceTaggedBlocks edits the original text at the positions the scan returns. Wrapping and
 * unwrapping compare tags exactly, while scanning and removal ignore case. GetDroppedText uses
 * TextIsOnlyTheseFiles to choose between the dropped text and the dropped files, and
 * IsDroppableFileName to filter the files.
 */
#include "tools/tagblocks.h"

#include "platform/sys/blanks.h"

#include "tools/textops.h"

#include <QMimeData>
#include <QStringView>
#include <QUrl>

namespace qvl::tools {
namespace {

const QString kErrorTitle = QStringLiteral("Ошибка :(");
const QString kNoSelection = QStringLiteral("Не обнаружен выделенный текст!");
const QString kNotSupported = QStringLiteral("Не поддерживается!");


// A tag, case-insensitively. Every tag begins with "<", so the fast search for that one character
// leads, and only its hits are compared.
qsizetype FindTag(QStringView text, QStringView tag, qsizetype from)
{
    for (;;) {
        const qsizetype at = text.indexOf(u'<', from);
        if (at < 0 || text.size() - at < tag.size())
            return -1;
        if (text.sliced(at, tag.size()).compare(tag, Qt::CaseInsensitive) == 0)
            return at;
        // The search resumes one past this "<", so a rejected "<" is not found again but a tag
        // starting right after it still is.
        from = at + 1;
    }
}

// A file name that holds a tag would turn into more than one block, or into a command, when the
// note's <file> blocks are run; control characters would break the line.
bool IsDroppableFileName(const QString& path)
{
    // Tab, CR and LF are below 32 too, so any of them refuses the name.
    for (const QChar c : path) {
        if (c.unicode() < 32)
            return false;
    }
    // Both tag forms of all three block names are checked case-insensitively, the same way the
    // scan finds them.
    for (const QString& name : {kTagFile, kTagHide, kTagCript}) {
        if (path.contains(OpeningTag(name), Qt::CaseInsensitive) ||
            path.contains(ClosingTag(name), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Linux file managers offer the dropped files' URLs or paths as plain text beside the URL list.
// Such text says nothing of its own, so the files win over it.
bool TextIsOnlyTheseFiles(const QString& text, const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            return false;
    }
    QStringList lines;
    // CR LF lines lose their CR and blank lines are skipped, so a trailing line break adds no
    // line.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    // Text made only of line breaks counts as saying nothing.
    if (lines.isEmpty())
        return true;
    if (lines.size() != urls.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QUrl& url = urls.at(i);
        // Lines pair with URLs by index, and a line may give either the local path or the URL
        // itself.
        if (lines.at(i) != url.toLocalFile() && QUrl(lines.at(i), QUrl::TolerantMode) != url)
            return false;
    }
    return true;
}

} // namespace

QString OpeningTag(const QString& name)
{
    return u'<' + name + u'>';
}

QString ClosingTag(const QString& name)
{
    return QStringLiteral("</") + name + u'>';
}

QString WrapTextInTag(const QString& text, const QString& name)
{
    if (text.isEmpty() || name.isEmpty())
        return text;
    const QString open = OpeningTag(name);
    const QString close = ClosingTag(name);
    // The trim is used only for the two tests; the untrimmed text is what goes between the tags,
    // so "  <hide>a" becomes "  <hide>a</hide>".
    const QStringView trimmed = sys::TrimBlanksView(text);
    QString out;
    out.reserve(text.size() + open.size() + close.size());
    if (!trimmed.startsWith(open))
        out += open;
    out += text;
    if (!trimmed.endsWith(close))
        out += close;
    return out;
}

QString UnwrapTextTag(const QString& text, const QString& name)
{
    if (text.isEmpty() || name.isEmpty())
        return text;
    const QString open = OpeningTag(name);
    const QString close = ClosingTag(name);
    const QStringView view(text);
    // b and e shrink the kept window from both ends, once per tag peeled. For "
    // <hide><hide>x</hide> ", b becomes 8 and then 14, e becomes 15, and the result is "x".
    qsizetype b = 0;
    qsizetype e = text.size();
    for (;;) {
        qsizetype p = b;
        while (p < e && view[p] == u' ')
            ++p;
        if (!view.sliced(p, e - p).startsWith(open))
            break;
        b = p + open.size();
    }
    for (;;) {
        qsizetype p = e;
        // Stopping at b keeps the closing search out of opening tags already stripped:
        // "<hide></hide>" gives b = e = 6 and so "".
        while (p > b && view[p - 1] == u' ')
            --p;
        if (!view.sliced(b, p - b).endsWith(close))
            break;
        e = p - close.size();
    }
    return text.sliced(b, e - b);
}

void WrapSelectionInTag(ISelectionBox* box, const QString& name, IMessages& messages)
{
    if (!box || name.isEmpty())
        return;
    const QString selection = box->selectedText();
    if (selection.isEmpty()) {
        messages.message(kNoSelection, QStringLiteral("Обернуть выделенный текст"), MsgIcon::Exclamation);
        return;
    }
    box->replaceSelection(WrapTextInTag(selection, name));
}

void UnwrapSelectionTag(ISelectionBox* box, const QString& name, IMessages& messages)
{
    if (!box || name.isEmpty())
        return;
    const QString selection = box->selectedText();
    if (selection.isEmpty()) {
        messages.message(kNoSelection, kErrorTitle, MsgIcon::Exclamation);
        return;
    }
    box->replaceSelection(UnwrapTextTag(selection, name));
}

BlockScan ScanTaggedBlocks(const QString& text, const QString& name)
{
    BlockScan scan;
    if (name.isEmpty())
        return scan;
    const QString open = OpeningTag(name);
    const QString close = ClosingTag(name);
    const QStringView view(text);
    qsizetype start = FindTag(view, open, 0);
    // This is set from the first find even when no block is kept; ReplaceTaggedBlocks uses it to
    // choose its message.
    scan.hasOpeningTag = start >= 0;
    while (start >= 0) {
        const qsizetype contentStart = start + open.size();
        const qsizetype next = FindTag(view, open, contentStart);
        // Each piece runs from one opening tag to the next, or to the end of the text.
        const qsizetype pieceEnd = next < 0 ? text.size() : next;
        // Only within the piece, so a text of many unclosed tags stays linear.
        const qsizetype closeIn = FindTag(view.sliced(contentStart, pieceEnd - contentStart), close, 0);
        const qsizetype closeAt = closeIn < 0 ? -1 : contentStart + closeIn;
        TaggedBlock block;
        block.start = start;
        block.contentStart = contentStart;
        if (closeAt >= 0) {
            block.closed = true;
            block.contentLength = closeAt - contentStart;
            block.end = closeAt + close.size();
        } else {
            block.contentLength = pieceEnd - contentStart;
            block.end = pieceEnd;
        }
        // An opening tag with no closing tag anywhere after it is ordinary text.
        const bool openInLastPiece = !block.closed && next < 0;
        // For "<hide>a<hide>b</hide>", the unclosed "a" is kept because another opening tag
        // follows it, and "b" is kept as closed. For "<hide><hide>x", the empty first piece and
        // the unclosed last piece are both dropped.
        if (block.contentLength > 0 && !openInLastPiece)
            scan.blocks.push_back(block);
        start = next;
    }
    return scan;
}

QString ReplaceTaggedBlocks(const QString& text, const QString& name, const QString& replacement, bool quiet,
                            IMessages& messages)
{
    if (text.isEmpty()) {
        if (!quiet)
            messages.message(QStringLiteral("Переданный текст пуст!"), kErrorTitle, MsgIcon::Exclamation);
        return text;
    }
    const BlockScan scan = ScanTaggedBlocks(text, name);
    if (!scan.hasOpeningTag) {
        if (!quiet)
            messages.message(QStringLiteral("Текст, обернутый тегами\r\n") + OpeningTag(name) + QStringLiteral(" .. ") +
                                 ClosingTag(name) + QStringLiteral(" не обнаружен!"),
                             kErrorTitle, MsgIcon::Exclamation);
        return text;
    }
    // By the scan's positions: a search in the changed text could hit a block that a replacement
    // has just formed from the text around it.
    const QStringView view(text);
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    for (const TaggedBlock& block : scan.blocks) {
        // An open candidate stays in the copied span, so its tag and content come through
        // unchanged.
        if (!block.closed)
            continue;
        out += view.sliced(pos, block.start - pos);
        out += replacement;
        pos = block.end;
    }
    out += view.sliced(pos);
    return out;
}

QString RemoveAllTags(const QString& text, const QString& name)
{
    if (name.isEmpty())
        return text;
    QString out = text;
    // This removal is case-insensitive, unlike WrapTextInTag and UnwrapTextTag.
    out.remove(OpeningTag(name), Qt::CaseInsensitive);
    out.remove(ClosingTag(name), Qt::CaseInsensitive);
    return out;
}

QString GetDroppedText(const QMimeData* data, IMessages& messages, const QString& programFolder)
{
    if (data) {
        const QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
        const bool hasText = data->hasText();
        const QString text = hasText ? data->text() : QString();
        // The text wins unless it only lists the dropped files.
        if (hasText && !TextIsOnlyTheseFiles(text, urls))
            return FixLineBreaks(text);

        // The trailing slash keeps "/opt/qvl2/a" from matching a folder of "/opt/qvl", while
        // "/opt/qvl/notes/a.txt" becomes "notes/a.txt".
        const QString prefix = programFolder.endsWith(u'/') ? programFolder : programFolder + u'/';
        QStringList lines;
        bool refused = false;
        for (const QUrl& url : urls) {
            if (!url.isLocalFile())
                continue;
            QString path = url.toLocalFile();
            if (path.isEmpty())
                continue;
            if (!IsDroppableFileName(path)) {
                refused = true;
                continue;
            }
            // Without this check an empty folder would give the prefix "/" and strip the root from
            // every path.
            if (!programFolder.isEmpty() && path.startsWith(prefix))
                path = path.sliced(prefix.size());
            lines << WrapTextInTag(path, kTagFile);
        }
        if (refused)
            messages.message(kNotSupported, QStringLiteral(":("), MsgIcon::Exclamation);
        // When every file was refused, "" is returned here, so the message is shown only once.
        if (!lines.isEmpty() || refused)
            return lines.join(QStringLiteral("\r\n"));
    }
    // Reached without data, or when there is no text and no usable local file.
    messages.message(kNotSupported, QStringLiteral(":("), MsgIcon::Exclamation);
    return {};
}

} // namespace qvl::tools
