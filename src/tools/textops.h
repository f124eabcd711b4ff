#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The fifteen text-processing operations. Every operation takes the current text and gives the
// next one; all of them are linear in the length of the text. Comparisons are case-sensitive.
namespace qvl::tools {

enum class TextOperation : int {
    CollapseSpaces = 0,
    CollapseLineBreaks = 1,
    TrimLineSpaces = 2,
    RemoveLatinLetters = 3,
    RemoveRussianLetters = 4,
    FormatObjectName1C = 5,
    ToUpperCase = 6,
    ToLowerCase = 7,
    ChangeCodePage = 8,
    ReplaceDashes = 9,
    ReplaceQuotePairs = 10,
    ReplaceText = 11,
    KeepOnlyChars = 12,
    RemoveChars = 13,
    FixLineBreaks = 14,
};

inline constexpr int kOperationCount = 15;

// OperationNames: the fifteen names, index = operation number. The names are identifiers: list
// items and the saved list refer to the operations by them.
const QStringList& OperationNames();
QString OperationName(TextOperation op);

// The parameters a newly added item receives; empty for the operations without parameters.
// Code pages are given as decimal text.
QStringList DefaultOperationParams(TextOperation op);

// The operation a list item names: an item text that begins with the name of an operation with
// parameters is cut to that name, any other text must equal a name as a whole.
std::optional<TextOperation> OperationOfItemText(const QString& itemText);

// What applying one item did to the text.
enum class ApplyResult {
    Applied,
    PassedOver,          // a required parameter is empty, or a code page is 0
    UnsupportedCodePage, // the text is left as it was
};

// Applies one operation with its parameters; missing parameters count as empty (0 for a code
// page). On UnsupportedCodePage, badCodePage (when given) receives the code page refused.
ApplyResult ApplyOperation(TextOperation op, QString& text, const QStringList& params, int* badCodePage = nullptr);

// The length the text will have after ApplyOperation, counted without building it, so that a
// step that would make the text too long is refused before it takes the memory. Exact for the
// operations that can lengthen the text (8, 10 to 14); the others, and an item that is passed
// over or refused, give the text's own length, which their result never passes.
qint64 OperationResultLength(TextOperation op, const QString& text, const QStringList& params);

// The operations one by one.
QString CollapseSpaces(QString text);            // 0: runs of spaces become one space
QString CollapseLineBreaks(QString text);        // 1: runs of CR LF, then of CR, then of LF, become one
QString TrimLineSpaces(QString text);            // 2: spaces at both ends of every line go
QString RemoveLatinLetters(QString text);        // 3
QString RemoveRussianLetters(QString text);      // 4
QString FormatObjectName1C(const QString& text); // 5: "hello world_test" -> "HelloWorld_Test"
QString ToUpperChars(QString text);              // 6: one character to one, Cyrillic included
QString ToLowerChars(QString text);              // 7
QString ReplaceDashes(QString text);             // 9: spaced and line-opening dashes become en dashes
// 10: every pair of old delimiters replaced by the new ones; the enclosed text is not searched again.
QString ReplaceDelimitedPairs(const QString& oldOpen, const QString& oldClose, const QString& newOpen,
                              const QString& newClose, const QString& text);
// 11: every occurrence of find, left to right and not overlapping, in one pass.
QString ReplaceAllOccurrences(const QString& text, const QString& find, const QString& replacement);
// 12 and 13: FilterChars in keep and removal mode; an empty replacement drops the character.
QString KeepOnlyChars(QString text, const QString& chars, const QString& replacement);
QString RemoveListedChars(QString text, const QString& chars, const QString& replacement);
QString FixLineBreaks(const QString& text); // 14: every lone CR and lone LF becomes CR LF

} // namespace qvl::tools
