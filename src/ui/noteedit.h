#pragma once

#include <QPlainTextEdit>
#include <QStringView>

namespace qvl::ui {

// True when the text has a run of at least `run` characters with no blank, tab or line break in
// it: a "word" longer than any line of a box, which can only be broken inside.
bool HasLongUnbrokenRun(QStringView text, qsizetype run);

// The multi-line text box of the program (note text, viewers, pop-up, tool windows). It adds what
// QPlainTextEdit lacks: inner margins in pixels (viewport margins are protected).
//
// It also keeps very long lines cheap. The box wraps at word ends, and breaks a word only where
// it is wider than a line; Qt finds that out by measuring the rest of the word again for every
// line it makes of it, which grows with the square of the word's length (a million characters
// without a blank took over a minute). A box whose text holds such a run breaks its lines
// anywhere instead, which looks the same for the run and costs one pass. Long lines also keep
// their shaped glyphs, so that the caret, a repaint or a click does not shape the whole line again.
class NoteEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    // A run of this many characters without a blank makes the box break lines anywhere.
    static constexpr qsizetype kLongRun = 1000;
    // Lines of this many characters or more keep their shaped glyphs.
    static constexpr int kKeptLayoutLength = 4096;

    explicit NoteEdit(QWidget* parent = nullptr);

    // Inner margins in pixels; a negative value keeps that side. The text is not set again, so
    // undo, selection and scroll position stay.
    void setTextMargins(int left, int right);
    int leftTextMargin() const { return left_; }
    int rightTextMargin() const { return right_; }

    // Called before text enters the box, so that a long run in it is laid out once, already
    // with the breaking it needs.
    void prepareForText(QStringView text);
    // Called after the whole text was replaced: a box that broke lines anywhere for the text
    // before goes back to word ends when the new text allows it. Never before: the old text
    // would be laid out again at word ends first.
    void wholeTextReplaced();
    // Lines are broken anywhere (a long run was seen), not only at word ends.
    bool breaksAnywhere() const { return breakAnywhere_; }

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    void contentsChanged(int from, int removed, int added);
    void setBreakAnywhere(bool on);

    int left_ = 0;
    int right_ = 0;
    bool breakAnywhere_ = false;
};

} // namespace qvl::ui
