#pragma once

#include "store/ports.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the text tools need from the windows. The windows implement these; tests replace them
// with fakes, so no text tool touches a widget.
namespace qvl::tools {

// The shell's one message box serves the tools as well.
using store::IMessages;
using store::MsgIcon;
using store::MsgResult;

// A plain text box seen through its selection (QPlainTextEdit or QLineEdit; the adapter is not
// made for a combo box). Texts are CR LF texts.
class ISelectionBox
{
public:
    virtual ~ISelectionBox() = default;
    // GetSelText: "" when nothing is selected.
    virtual QString selectedText() const = 0;
    // ReplaceSelection: one undoable edit, the inserted text selected, the box focused.
    virtual void replaceSelection(const QString& text) = 0;
};

// One row of the operation list L1 with its parameters (params). Code pages are kept as their
// decimal text, so items set in the window and items read from the settings look the same.
struct ProcessingItem
{
    QString text;
    bool checked = false;
    QStringList params;

    bool operator==(const ProcessingItem&) const = default;
};

// The text-processing window as the run sees it. Texts are CR LF texts.
class ITextProcessingHost
{
public:
    virtual ~ITextProcessingHost() = default;

    // The list L1 with its parameters, in list order.
    virtual std::vector<ProcessingItem> items() const = 0;
    // GetSourceMode: 1 to 5, 0 when no option button is on.
    virtual int sourceMode() const = 0;

    // Mode 1: the window's boxes P1 and P2.
    virtual QString inputText() const = 0;
    virtual void setOutputText(const QString& text) = 0;

    // Modes 2 and 3: the whole text of the note box P4 (written through SetLargeText).
    virtual QString noteText() const = 0;
    virtual void setNoteText(const QString& text) = 0;
    // Mode 4: the selection of P4 (GetSelText, ReplaceSelection).
    virtual QString noteSelectedText() const = 0;
    virtual void replaceNoteSelection(const QString& text) = 0;
    virtual void focusNote() = 0;

    // Mode 5: the clipboard's plain text, nothing when it offers no text (an image, a file list).
    virtual std::optional<QString> clipboardText() const = 0;
    // Empties the clipboard, then puts the text on it as plain text.
    virtual void setClipboardText(const QString& text) = 0;

    // F1 "Переводить фокус" and F2 "и закрыть".
    virtual bool focusNoteTicked() const = 0;
    virtual bool closeAfterRunTicked() const = 0;
    // Closes the window as the user would, which saves its state.
    virtual void closeWindow() = 0;

    // The window's menu mnu1 (and with it F4 "Выполнить").
    virtual void setMenuEnabled(bool enabled) = 0;
    virtual void repaint() = 0;
};

} // namespace qvl::tools
