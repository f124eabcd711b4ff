#include "ui/noteedit.h"

#include "ui/textbox.h"

namespace qvl::ui {

NoteEdit::NoteEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // The margins are the viewport's; the area they leave shows the text background.
    document()->setDocumentMargin(0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    TrackDataChanged(this);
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

} // namespace qvl::ui
