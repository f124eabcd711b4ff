#pragma once

#include "store/ports.h"

#include <QString>

#include <optional>

class QKeyEvent;
class QWidget;

// Searching the text of the loaded note for a piece of text, letter case ignored, from just after
// the caret and once more from the start. The last text searched for is remembered for the run.
namespace qvl::shell {

struct ShellState;

// The position of the next match of s in body, searching from selStart + 1 and then once from 0;
// -1 when there is none. Positions are those of the CR LF text.
int FindNextMatch(const QString& body, const QString& s, int selStart);

// What the search works on: the remembered text, the message boxes, the note's text box and the
// window whose corner the prompt opens at.
struct NoteSearchHost
{
    ShellState& shell;
    store::IMessages& messages;
    QWidget* noteBox = nullptr;
    QWidget* window = nullptr;
};

// The prompt: the proposed text is preset, or the remembered text when preset is "". Cancel gives
// nothing (which is not ""), and only a confirmed answer is remembered.
std::optional<QString> AskSearchText(NoteSearchHost& host, const QString& preset);
// Searches for the remembered text; with askIfNone it asks when nothing is remembered.
void FindNextInNote(NoteSearchHost& host, bool askIfNone);
// The Ctrl+Shift+F search: acts only while Ctrl, Shift and F are all held, as the key event that
// runs it shows them or as they are down now.
void HandleCtrlShiftF(NoteSearchHost& host, const QKeyEvent* event = nullptr);

} // namespace qvl::shell
