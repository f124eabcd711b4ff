#pragma once

#include "tools/ports.h"

#include <QString>

#include <optional>
#include <vector>

// A run of the text-processing list: every ticked item, in list order, on one source text, the
// result written back to where the text came from.
namespace qvl::tools {

// The source/target modes of the option buttons.
enum SourceMode : int {
    kModeWindow = 1,        // P1 -> P2
    kModeNoteWhole = 3,     // the whole text of P4 (2 reads and writes the same)
    kModeNoteSelection = 4, // the selection of P4
    kModeClipboard = 5,
};

// The longest text a run may make. Items that multiply the text (a 26-character replacement for
// every character, nine times over) would otherwise run until memory gives out and take the
// unsaved edits with them. A note of this length, at most 300 MB in UTF-8, still fits the
// database engine's limit of 1,000,000,000 bytes for one value.
inline constexpr qint64 kMaxProcessedLength = 100'000'000;

// The number of ticked items over the whole list.
int CountCheckedOperations(const std::vector<ProcessingItem>& items);

struct ProcessingOutcome
{
    QString text;
    // Set when an item asked for a code page that cannot be converted; the run then stops there.
    std::optional<int> unsupportedCodePage;
    // Set when an item would have made the text longer than the bound; the run stops before it.
    bool tooLong = false;
};

// The ticked items applied to the text in list order; items that name no operation, or lack a
// required parameter, are passed over. Each step is measured before it runs.
ProcessingOutcome ProcessText(const std::vector<ProcessingItem>& items, QString text,
                              qint64 maxLength = kMaxProcessedLength);

// The source text of the host's mode: "" for a mode outside 1 to 5, nothing when the clipboard
// offers no text. Clipboard text enters with CR LF line breaks.
std::optional<QString> ReadSourceText(ITextProcessingHost& host);

// Writes to the target of the host's mode, then focuses the note when F1 asks for it (modes 2-4).
// A mode outside 1 to 5 writes nothing.
void WriteResultText(ITextProcessingHost& host, const QString& text);

// RunProcessingList: K1 "Выполнить" and mnu1a.
void RunProcessingList(ITextProcessingHost& host, IMessages& messages);

} // namespace qvl::tools
