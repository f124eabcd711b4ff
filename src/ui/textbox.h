#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QComboBox;
class QWidget;

// Text box operations in the program's coordinates. Note texts and all text logic keep CR LF;
// Qt's editors hold one block separator per line break. Every position and length here counts a
// CR LF as 2, in UTF-16 code units of the CR LF text. Text is read through toRawText(), never
// toPlainText(), which would turn no-break spaces into blanks and U+2028 into a line break.
//
// "Text box" means a QPlainTextEdit (NoteEdit for margins), a QLineEdit or the line edit of an
// editable QComboBox; the functions do nothing on any other widget.
namespace qvl::ui {

// Line breaks.
QString ToCrLf(const QString& text); // CR LF, lone CR and lone LF each become CR LF
QString ToLf(const QString& text);   // CR LF and lone CR become LF

// Plain text edits.
QString CanonicalText(const QPlainTextEdit* edit); // the text with CR LF
int CanonicalLength(const QPlainTextEdit* edit);   // its length, without building it
int ToCanonicalPosition(const QTextDocument* doc, int documentPosition);
// A position between CR and LF lands at the end of that line; one inside a surrogate pair at the
// pair's start; positions are clamped to the text.
int ToDocumentPosition(const QTextDocument* doc, int canonicalPosition);

// The whole text of a text box (CR LF), "" for any other widget.
QString GetText(const QWidget* box);

// Where the connected flag comes from (the store's StoreState::isConnected). Until set: connected.
void SetConnectedSource(std::function<bool()> isConnected);

// Sets the whole text; does nothing at all while no database is connected.
void SetLargeText(QWidget* box, const QString& text);
void SelectAllText(QWidget* box);
// The selection start (the caret without a selection), -1 for no text box.
int GetSelStart(const QWidget* box);
// The selection length, 0 for no text box.
int GetSelLength(const QWidget* box);
// Selects start .. start + length (anchor at start) and scrolls it into view; no focus change.
void SelectRange(QWidget* box, int start, int length);
QString GetSelText(const QWidget* box);
// Replaces the selection as one undoable edit, selects the inserted text, focuses the box.
void ReplaceSelection(QWidget* box, const QString& text);
// Replaces the whole text as one undoable edit and puts the caret at the start, no focus change;
// does nothing at all while no database is connected (as SetLargeText, but undoable).
void ReplaceAllText(QWidget* box, const QString& text);
// Inner margins in pixels, text boxes only (NoteEdit, QLineEdit; never a combo or list box).
// A negative value keeps that side. refresh is accepted for the callers' sake: Qt lays the text
// out again by itself, and setting it again would lose undo and the scroll position.
void SetTextMargins(QWidget* box, int left, int right, bool refresh = false);
// Steps the font through 8.25, 9.75, 12, 13.5, 18, 24 pt ("up"/"down", any letter case); a size
// outside the table stays. Margins are set to 3/3 again afterwards.
void StepFontSize(QWidget* control, const QString& direction);
// Inserts at the selection start of the focused text or combo box without replacing the
// selection; the caret ends after the text; undoable; no focus change.
void InsertTextAtCaret(const QString& text);

// DataChanged for any text box: set on every text change, cleared only explicitly. NoteEdit
// tracks itself; call TrackDataChanged once for a QLineEdit or QComboBox.
void TrackDataChanged(QWidget* box);
bool DataChanged(const QWidget* box);
void SetDataChanged(QWidget* box, bool changed);

// Gets a line edit (or an editable combo box) ready for note data: QLineEdit cuts text beyond its
// maxLength (32767), which would cut a long title that is then saved. Also tracks DataChanged.
void PrepareLineBox(QWidget* box);

// A new editable combo box for a group name: typing neither adds items nor completes the text
// into another group (which could change its letter case); prepared as PrepareLineBox does.
QComboBox* NewGroupBox(const QString& objectName, QWidget* parent);

// The selection of a text or combo box: its text (CR LF), start and length.
struct ControlSelection
{
    QString text;
    int start = 0;
    int length = 0;
    bool valid = false; // false: no text or combo box (empty, at 0)
};

ControlSelection GetControlSelection(const QWidget* box);

// The clipboard's plain text with CR LF line breaks.
QString ClipboardText();
// Puts text on the clipboard with LF line breaks, as Linux programs expect.
void SetClipboardText(const QString& text);

} // namespace qvl::ui
