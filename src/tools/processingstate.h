#pragma once

#include "tools/ports.h"

#include <QString>

#include <optional>
#include <vector>

// The text-processing window's state while it is closed (vProcessingState) and its list's form in
// the settings file (key FunctionChangesUserText).
namespace qvl::tools {

// Row 0 of the saved state. Every field is text: the window stores numbers, a parsed value gives
// whatever the file held, and only the restore reads them as numbers.
struct ProcessingHeader
{
    QString comboText;  // P0
    QString inputText;  // P1
    QString outputText; // P2
    QString mode;       // GetSourceMode
    QString focusNote;  // F1, "0" or "1"
    QString closeAfter; // F2, "0" or "1"

    bool operator==(const ProcessingHeader&) const = default;
};

struct ProcessingState
{
    ProcessingHeader header;
    std::vector<ProcessingItem> items;

    bool operator==(const ProcessingState&) const = default;
};

// The header fields the restore applies: only those that are set and valid (F1 and F2 take 0 or
// 1; any whole number is a mode, and SetSourceMode copes with one outside 1-5).
struct ProcessingHeaderValues
{
    std::optional<QString> comboText;
    std::optional<QString> inputText;
    std::optional<QString> outputText;
    std::optional<int> mode;
    std::optional<bool> focusNote;
    std::optional<bool> closeAfter;
};
ProcessingHeaderValues ReadProcessingHeader(const ProcessingHeader& header);

// SerializeProcessingState: record 0 "mode{179}F1{179}F2", then {175} and one record per item:
// "text{191}True|False{191}params joined by {179}" ({175} = Ї, {191} = ї, {179} = і in cp1251).
// "" when there is no state. Separators, CR, LF and ESC inside a field are written as ESC and a
// letter, a character that cp1251 lacks as ESC "u" and the four hex digits of each UTF-16 unit,
// so every field comes back whole through the cp1251 file; a field without them is written as
// it is.
QString SerializeProcessingState(const std::optional<ProcessingState>& state);

// ParseProcessingState: "" leaves the state as it is; otherwise replaces it. A field without
// ESC reads as it stands, so values written without escapes keep their text.
void ParseProcessingState(std::optional<ProcessingState>& state, const QString& value);

} // namespace qvl::tools
