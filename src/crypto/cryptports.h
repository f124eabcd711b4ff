#pragma once

#include "tools/ports.h"

#include <QString>

// What the cipher and the cript block commands need from the windows. The shell's message box
// and the main window's note text box implement these; tests replace them with fakes.
namespace qvl::crypto {

using tools::IMessages;
using tools::MsgIcon;

class ICryptMessages
{
public:
    virtual ~ICryptMessages() = default;
    // A modal message box with the exclamation icon and an OK button.
    virtual void showFailure(const QString& text, const QString& title) = 0;
};

// The note text and its selection, in positions of the CR LF text (a CR LF counts 2).
struct NoteSelection
{
    QString text;
    int start = 0;
    int length = 0; // 0: nothing selected

    QString selectedText() const { return text.mid(start, length); }
};

// The main window's note text box P4. Texts are CR LF texts. The selection calls of
// tools::ISelectionBox serve the tag commands.
class INoteBox : public tools::ISelectionBox
{
public:
    // The box's text (CR LF) and its selection.
    virtual NoteSelection noteSelection() const = 0;
    // The whole text replaced as one undoable edit, the caret at the start; writes nothing while
    // no database is connected.
    virtual void replaceAllText(const QString& text) = 0;
    // SetLargeText: the whole text set anew (undo history gone); nothing while disconnected.
    virtual void setLargeText(const QString& text) = 0;
    virtual void selectRange(int start, int length) = 0;
    virtual void selectAllText() = 0;
    virtual void focus() = 0;
};

// The encryption window Frm4 as the commands see it: found by name among the loaded windows.
class IEncryptionWindow
{
public:
    virtual ~IEncryptionWindow() = default;
    virtual bool isLoaded() const = 0;
    // Frm4.LockElements: caption, key box and buttons follow a running command.
    virtual void lockElements(bool bLock) = 0;
};

} // namespace qvl::crypto
