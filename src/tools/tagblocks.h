#pragma once

#include "tools/ports.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

class QMimeData;

// Tagged blocks in note text: <hide>..</hide>, <file>..</file>, <cript>..</cript>. Only the space
// counts as a blank; tabs and line breaks are ordinary characters.
namespace qvl::tools {

inline const QString kTagHide = QStringLiteral("hide");
inline const QString kTagFile = QStringLiteral("file");
inline const QString kTagCript = QStringLiteral("cript");

QString OpeningTag(const QString& name);
QString ClosingTag(const QString& name);

// Puts the opening tag in front unless the blank-trimmed text already begins with it, and the
// closing tag at the end unless it already ends with it (exact comparison). "" stays "", an
// empty name leaves the text as it is.
QString WrapTextInTag(const QString& text, const QString& name);

// Strips opening tags at the front and closing tags at the end (exact comparison), with the
// blanks before each tag found.
QString UnwrapTextTag(const QString& text, const QString& name);

// The box variants: silent without a box or a name; an empty selection gives a message.
void WrapSelectionInTag(ISelectionBox* box, const QString& name, IMessages& messages);
void UnwrapSelectionTag(ISelectionBox* box, const QString& name, IMessages& messages);

// One candidate of the block scan, in positions of the scanned text.
struct TaggedBlock
{
    qsizetype start = 0;         // the opening tag
    qsizetype contentStart = 0;  // just behind the opening tag
    qsizetype contentLength = 0; // never 0: empty candidates are skipped
    qsizetype end = 0;           // behind the closing tag, or at the next opening tag when open
    bool closed = false;         // false: an opening tag followed by another with no closing tag between

    bool operator==(const TaggedBlock&) const = default;
};

struct BlockScan
{
    bool hasOpeningTag = false;
    std::vector<TaggedBlock> blocks; // text order; an open candidate in the last piece is dropped
};

// The block scan shared by every command that works on whole blocks: tags found case-insensitively,
// a block ends at the first closing tag after its opening tag.
BlockScan ScanTaggedBlocks(const QString& text, const QString& name);

// Every closed, non-empty block replaced, left to right. Without `quiet`, an empty text and a
// text without an opening tag give their messages; neither changes the text.
QString ReplaceTaggedBlocks(const QString& text, const QString& name, const QString& replacement, bool quiet,
                            IMessages& messages);

// Every opening and closing tag of the name deleted, case-insensitively; the contents stay.
QString RemoveAllTags(const QString& text, const QString& name);

// The text to insert for a drop: plain text as it is (with CR LF breaks), or one <file> line per
// dropped local file, paths inside the program's folder made relative to it.
QString GetDroppedText(const QMimeData* data, IMessages& messages,
                       const QString& programFolder = QCoreApplication::applicationDirPath());

} // namespace qvl::tools
