#include "ui/noteedit.h"

#include "ui/textbox.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace qvl::ui {

bool HasLongUnbrokenRun(QStringView text, qsizetype run)
{
    if (run <= 0)
        return true;
    if (text.size() < run)
        return false;
    qsizetype length = 0;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\r':
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            length = 0;
            break;
        default:
            if (++length >= run)
                return true;
        }
    }
    return false;
}

NoteEdit::NoteEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // The margins are the viewport's; the area they leave shows the text background.
    document()->setDocumentMargin(0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    TrackDataChanged(this);
    // The document reports a change before it lays the changed lines out, so a long line is
    // marked to keep its glyphs before its first layout.
    connect(document(), &QTextDocument::contentsChange, this, &NoteEdit::contentsChanged);
}

void NoteEdit::setTextMargins(int left, int right)
{
    if (left < 0 && right < 0)
        return;
    if (left >= 0)
        left_ = left;
    if (right >= 0)
        right_ = right;
    setViewportMargins(left_, 0, right_, 0);
}

void NoteEdit::prepareForText(QStringView text)
{
    if (!breakAnywhere_ && HasLongUnbrokenRun(text, kLongRun))
        setBreakAnywhere(true);
}

void NoteEdit::wholeTextReplaced()
{
    if (!breakAnywhere_)
        return;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.length() > kLongRun && HasLongUnbrokenRun(block.text(), kLongRun))
            return;
    }
    setBreakAnywhere(false);
}

void NoteEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText() && !isReadOnly())
        prepareForText(source->text());
    QPlainTextEdit::insertFromMimeData(source);
}

void NoteEdit::contentsChanged(int from, int /*removed*/, int added)
{
    QTextDocument* doc = document();
    const int end = from + added;
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= end; block = block.next()) {
        const int length = block.length();
        if (length >= kKeptLayoutLength)
            block.layout()->setCacheEnabled(true);
        // A long run that came in another way (typed, or set by code that did not prepare the
        // box): the line is laid out again, once, with the cheap breaking.
        if (!breakAnywhere_ && length > kLongRun && HasLongUnbrokenRun(block.text(), kLongRun))
            setBreakAnywhere(true);
    }
}

void NoteEdit::setBreakAnywhere(bool on)
{
    if (on == breakAnywhere_)
        return;
    breakAnywhere_ = on;
    setWordWrapMode(on ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace qvl::ui
