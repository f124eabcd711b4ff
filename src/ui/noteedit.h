#pragma once

#include <QPlainTextEdit>

namespace qvl::ui {

// The multi-line text box of the program (note text, viewers, pop-up, tool windows). It adds what
// QPlainTextEdit lacks: inner margins in pixels (viewport margins are protected) and the change
// flag DataChanged that the note editors use to detect unsaved edits.
class NoteEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit NoteEdit(QWidget* parent = nullptr);

    // Inner margins in pixels; a negative value keeps that side. The text is not set again, so
    // undo, selection, scroll position and DataChanged stay.
    void setTextMargins(int left, int right);
    int leftTextMargin() const { return left_; }
    int rightTextMargin() const { return right_; }

private:
    int left_ = 0;
    int right_ = 0;
};

} // namespace qvl::ui
