/*
 * Implements the text box operations by resolving each widget to a Box of plain edit, line edit
 * and combo box, then dispatching on whichever is set. Plain edits hold one paragraph separator
 * per line break, so positions are converted between document units and canonical CR LF units,
 * where block n starts n units later. The whole-text setters consult a replaceable connected
 * source and do nothing while it reports false. NoteEdit boxes are told about incoming text before
 * it is inserted, and about a whole replacement only after it. Change tracking lives in dynamic
 * properties on the box, or on its combo box.
 */
#include "ui/textbox.h"

#include "ui/core/textutil.h"

#include "ui/formlayout.h"
#include "ui/formregistry.h"
#include "ui/noteedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <limits>

namespace qvl::ui {

namespace {

// Property names: the first holds the changed flag, the second marks a box whose signal is already
// connected, so tracking is not connected twice.
constexpr const char* kChangedProperty = "qvlDataChanged";
constexpr const char* kTrackedProperty = "qvlDataChangedTracked";

std::function<bool()>& connectedSource()
{
    static std::function<bool()> source;
    return source;
}

bool isConnected()
{
    const auto& source = connectedSource();
    return source ? source() : true;
}

// The parts of a text box the operations work on.
struct Box
{
    QPlainTextEdit* plain = nullptr;
    QLineEdit* line = nullptr;  // also the line edit of an editable combo box
    QComboBox* combo = nullptr; // set for a combo box, editable or not

    bool valid() const { return plain || line || combo; }
};

// A line edit inside a spin box resolves to nothing, so spin boxes are no text boxes; one inside a
// combo box resolves to the combo, as the combo itself does. A non-editable combo has no line
// edit, so only combo is set.
Box resolve(const QWidget* widget)
{
    Box b;
    auto* w = const_cast<QWidget*>(widget);
    if (!w)
        return b;
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        b.plain = p;
        return b;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        b.combo = c;
        b.line = c->lineEdit();
        return b;
    }
    if (auto* l = qobject_cast<QLineEdit*>(w)) {
        if (auto* c = qobject_cast<QComboBox*>(l->parentWidget())) {
            b.combo = c;
            b.line = l;
        } else if (!qobject_cast<QAbstractSpinBox*>(l->parentWidget())) {
            b.line = l;
        }
    }
    return b;
}

int lineSelStart(const QLineEdit* l)
{
    // Without a selection QLineEdit reports -1 as its selection start, so the caret stands in for
    // it.
    return l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
}

// The canonical start and end of a plain text edit's selection.
std::pair<int, int> plainSelection(const QPlainTextEdit* e)
{
    const QTextCursor c = e->textCursor();
    const QTextDocument* doc = e->document();
    return {ToCanonicalPosition(doc, c.selectionStart()), ToCanonicalPosition(doc, c.selectionEnd())};
}

// Lets a note box choose its line breaking before the text is laid out.
void prepareForText(QPlainTextEdit* plain, const QString& text)
{
    if (auto* note = qobject_cast<NoteEdit*>(plain))
        note->prepareForText(text);
}

void wholeTextReplaced(QPlainTextEdit* plain)
{
    if (auto* note = qobject_cast<NoteEdit*>(plain))
        note->wholeTextReplaced();
}

} // namespace

QString ToCrLf(const QString& text)
{
    return ui::core::ToCrLf(text);
}

QString ToLf(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString CanonicalText(const QPlainTextEdit* edit)
{
    if (!edit)
        return {};
    // toRawText keeps the paragraph separator between blocks and each one becomes CR LF: blocks
    // "ab" and "c" give "ab\r\nc".
    QString raw = edit->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return raw;
}

int CanonicalLength(const QPlainTextEdit* edit)
{
    if (!edit)
        return 0;
    const QTextDocument* doc = edit->document();
    // characterCount counts each block's separator plus a final one: for "ab" and "c" it is 5;
    // minus 1 gives 4 document characters, plus one extra unit per break gives 5, the length of
    // "ab\r\nc".
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

int ToCanonicalPosition(const QTextDocument* doc, int documentPosition)
{
    if (!doc)
        return 0;
    // Each earlier block adds one unit for the LF of its CR LF: position 3, the start of "c", is
    // in block 1 and maps to 4.
    const int p = std::clamp(documentPosition, 0, std::max(0, doc->characterCount() - 1));
    return p + doc->findBlock(p).blockNumber();
}

int ToDocumentPosition(const QTextDocument* doc, int canonicalPosition)
{
    if (!doc || canonicalPosition <= 0)
        return 0;
    // The last block whose canonical start (position + block number) is not beyond the position.
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        // mid rounds up, so setting lo = mid always moves lo forward and the loop ends.
        const int mid = lo + (hi - lo + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= canonicalPosition)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const int canonicalStart = block.position() + lo;
    // Offsets past the block's text, such as the LF of a CR LF, are cut to the block's end:
    // canonical 3 in "ab\r\nc" lands in block 0 at 2, the end of "ab".
    int pos = block.position() + std::min(canonicalPosition - canonicalStart, block.length() - 1);
    if (pos > block.position() && doc->characterAt(pos).isLowSurrogate() && doc->characterAt(pos - 1).isHighSurrogate())
        --pos;
    return pos;
}

QString GetText(const QWidget* box)
{
    const Box b = resolve(box);
    if (b.plain)
        return CanonicalText(b.plain);
    // The combo is read before its line edit through currentText, which also covers a non-editable
    // combo that has no line edit.
    if (b.combo)
        return b.combo->currentText();
    if (b.line)
        return b.line->text();
    return {};
}

void SetConnectedSource(std::function<bool()> source)
{
    connectedSource() = std::move(source);
}

void SetLargeText(QWidget* box, const QString& text)
{
    if (!isConnected())
        return;
    const Box b = resolve(box);
    if (b.plain) {
        prepareForText(b.plain, text);
        b.plain->setPlainText(text);
        wholeTextReplaced(b.plain);
    }
    else if (b.combo)
        b.combo->setEditText(text);
    else if (b.line)
        b.line->setText(text);
}

void SelectAllText(QWidget* box)
{
    const Box b = resolve(box);
    if (b.plain)
        b.plain->selectAll();
    else if (b.line)
        b.line->selectAll();
}

int GetSelStart(const QWidget* box)
{
    const Box b = resolve(box);
    if (b.plain)
        return plainSelection(b.plain).first;
    if (b.line)
        return lineSelStart(b.line);
    // A non-editable combo box has no caret; it gives 0, not the -1 of a widget that is no text
    // box.
    if (b.combo)
        return 0;
    return -1;
}

int GetSelLength(const QWidget* box)
{
    const Box b = resolve(box);
    if (b.plain) {
        const auto [s, e] = plainSelection(b.plain);
        return e - s;
    }
    if (b.line)
        return static_cast<int>(b.line->selectedText().size());
    return 0;
}

void SelectRange(QWidget* box, int start, int length)
{
    const Box b = resolve(box);
    if (b.plain) {
        const int total = CanonicalLength(b.plain);
        // The end is summed in 64 bits so a huge length cannot overflow int; both ends are clamped
        // to the canonical length before conversion to document positions.
        const qint64 end64 = static_cast<qint64>(start) + length;
        const int anchor = std::clamp(start, 0, total);
        const int end = static_cast<int>(std::clamp<qint64>(end64, 0, total));
        const QTextDocument* doc = b.plain->document();
        QTextCursor c = b.plain->textCursor();
        c.setPosition(ToDocumentPosition(doc, anchor));
        c.setPosition(ToDocumentPosition(doc, end), QTextCursor::KeepAnchor);
        b.plain->setTextCursor(c);
        b.plain->ensureCursorVisible();
    } else if (b.line) {
        const int total = static_cast<int>(b.line->text().size());
        const int anchor = std::clamp(start, 0, total);
        const int end = static_cast<int>(std::clamp<qint64>(static_cast<qint64>(start) + length, 0, total));
        b.line->setSelection(anchor, end - anchor);
    }
}

QString GetSelText(const QWidget* box)
{
    const Box b = resolve(box);
    if (b.plain) {
        const auto [s, e] = plainSelection(b.plain);
        // The selection bounds are canonical, so they index the CR LF text directly.
        return CanonicalText(b.plain).mid(s, e - s);
    }
    if (b.line)
        return b.line->selectedText();
    return {};
}

void ReplaceSelection(QWidget* box, const QString& text)
{
    const Box b = resolve(box);
    if (b.plain) {
        prepareForText(b.plain, text);
        QTextCursor c = b.plain->textCursor();
        // The start is read in document units before the insertion replaces the selection.
        const int start = c.selectionStart();
        c.beginEditBlock();
        c.insertText(text);
        c.endEditBlock();
        // Selected in document units: lone LFs in the text grow when read back as CR LF.
        const int end = c.position();
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        b.plain->setTextCursor(c);
        b.plain->ensureCursorVisible();
        b.plain->setFocus(Qt::OtherFocusReason);
    } else if (b.line) {
        const int start = lineSelStart(b.line);
        b.line->insert(text);
        const int end = b.line->cursorPosition();
        b.line->setSelection(start, end - start);
        // When the line edit belongs to a combo box, the combo takes the focus.
        if (b.combo)
            b.combo->setFocus(Qt::OtherFocusReason);
        else
            b.line->setFocus(Qt::OtherFocusReason);
    }
}

void ReplaceAllText(QWidget* box, const QString& text)
{
    if (!isConnected())
        return;
    const Box b = resolve(box);
    if (b.plain) {
        prepareForText(b.plain, text);
        // A fresh cursor selects the whole document regardless of the user's selection; the edit
        // block makes the replacement one undo step.
        QTextCursor c(b.plain->document());
        c.beginEditBlock();
        c.select(QTextCursor::Document);
        c.insertText(text);
        c.endEditBlock();
        // Only after the insertion: the box checks the new text, which must already be in the
        // document.
        wholeTextReplaced(b.plain);
        c.setPosition(0);
        b.plain->setTextCursor(c);
        b.plain->ensureCursorVisible();
    } else if (b.line) {
        // Selecting all and inserting keeps the line edit's undo history, where setText would
        // clear it. A non-editable combo has no line edit and is left as it is.
        b.line->selectAll();
        b.line->insert(text);
        b.line->setCursorPosition(0);
    }
}

void SetTextMargins(QWidget* box, int left, int right, bool /*refresh*/)
{
    if (!box || (left < 0 && right < 0))
        return;
    // NoteEdit is checked first because it is also a QPlainTextEdit; any other plain edit gets no
    // margins.
    if (auto* note = qobject_cast<NoteEdit*>(box)) {
        note->setTextMargins(left, right);
        return;
    }
    const Box b = resolve(box);
    // A combo box's line edit is excluded, so combo boxes keep their margins.
    if (b.line && !b.combo) {
        QMargins m = b.line->textMargins();
        if (left >= 0)
            m.setLeft(left);
        if (right >= 0)
            m.setRight(right);
        b.line->setTextMargins(m);
    }
}

void StepFontSize(QWidget* control, const QString& direction)
{
    if (!control)
        return;
    const QString dir = direction.toLower();
    const bool up = dir == QStringLiteral("up");
    if (!up && dir != QStringLiteral("down"))
        return;
    // Only an exact match with a table entry steps: 12 up gives 13.5, 24 up and 8.25 down stay,
    // and 11 matches nothing and stays.
    static constexpr std::array<double, 6> sizes{8.25, 9.75, 12, 13.5, 18, 24};
    QFont font = control->font();
    const double current = font.pointSizeF();
    for (size_t k = 0; k < sizes.size(); ++k) {
        if (current != sizes[k])
            continue;
        if ((!up && k == 0) || (up && k == sizes.size() - 1))
            return;
        font.setPointSizeF(up ? sizes[k + 1] : sizes[k - 1]);
        control->setFont(font);
        // The new font size is followed by the standard 3-pixel margins on both sides.
        SetTextMargins(control, 3, 3, true);
        return;
    }
}

void InsertTextAtCaret(const QString& text)
{
    const Box b = resolve(QApplication::focusWidget());
    if (b.plain) {
        prepareForText(b.plain, text);
        QTextCursor c = b.plain->textCursor();
        // Collapsing the selection to its start makes insertText add the text there without
        // removing the selected text.
        c.setPosition(c.selectionStart());
        c.insertText(text);
        b.plain->setTextCursor(c);
    } else if (b.line) {
        // Moving the caret to the selection start drops the selection, so insert adds the text
        // without replacing it.
        b.line->setCursorPosition(lineSelStart(b.line));
        b.line->insert(text);
    }
}

void TrackDataChanged(QWidget* box)
{
    if (!box || box->property(kTrackedProperty).toBool())
        return;
    const Box b = resolve(box);
    // For a combo box the flags live on the combo itself, so asking through the combo or its line
    // edit gives the same answer.
    QWidget* owner = b.combo ? static_cast<QWidget*>(b.combo) : box;
    auto mark = [owner] { owner->setProperty(kChangedProperty, true); };
    if (b.plain)
        QObject::connect(b.plain, &QPlainTextEdit::textChanged, owner, mark);
    else if (b.combo)
        QObject::connect(b.combo, &QComboBox::editTextChanged, owner, mark);
    else if (b.line)
        QObject::connect(b.line, &QLineEdit::textChanged, owner, mark);
    else
        return;
    owner->setProperty(kTrackedProperty, true);
    // An existing changed flag is kept; only a box never marked starts out as unchanged.
    if (!owner->property(kChangedProperty).isValid())
        owner->setProperty(kChangedProperty, false);
}

bool DataChanged(const QWidget* box)
{
    const Box b = resolve(box);
    const QWidget* owner = b.combo ? static_cast<const QWidget*>(b.combo) : box;
    return owner && owner->property(kChangedProperty).toBool();
}

void SetDataChanged(QWidget* box, bool changed)
{
    const Box b = resolve(box);
    QWidget* owner = b.combo ? static_cast<QWidget*>(b.combo) : box;
    if (owner)
        owner->setProperty(kChangedProperty, changed);
}

void PrepareLineBox(QWidget* box)
{
    const Box b = resolve(box);
    if (b.line)
        b.line->setMaxLength(std::numeric_limits<int>::max());
    TrackDataChanged(box);
}

QComboBox* NewGroupBox(const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    PrepareLineBox(box);
    // Read by its label, not by the group it shows.
    NameComboBox(box);
    return box;
}

ControlSelection GetControlSelection(const QWidget* box)
{
    const Box b = resolve(box);
    ControlSelection s;
    if (!b.valid())
        return s;
    s.valid = true;
    s.text = GetText(box);
    // A non-editable combo box keeps start and length at 0.
    if (b.plain || b.line) {
        // The resolved widget is passed, so for an editable combo its line edit gives the
        // selection.
        s.start = GetSelStart(b.plain ? static_cast<const QWidget*>(b.plain) : b.line);
        s.length = GetSelLength(b.plain ? static_cast<const QWidget*>(b.plain) : b.line);
    }
    return s;
}

QString ClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Clipboard text is turned into CR LF on the way in; SetClipboardText turns it back into LF on
    // the way out.
    return clipboard ? ToCrLf(clipboard->text()) : QString();
}

void SetClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(ToLf(text));
}

} // namespace qvl::ui
