#pragma once

#include "tools/ports.h"
#include "tools/textops.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The parameter dialogs of the five text operations that take parameters: the prompts and titles
// of their steps and the item text that shows the parameters after the operation's name.
namespace qvl::tools {

// The operation whose parameters an item text asks for: 8, 10, 11, 12 and 13 are tested in that
// order by the start of the text (case-sensitive); nothing for any other text.
std::optional<TextOperation> OperationWithParametersOf(const QString& itemText);

// One input box of the sequence.
struct ParameterStep
{
    QString prompt;
    QString title;
};
// The steps of an operation, in order; none for an operation without parameters.
std::vector<ParameterStep> ParameterSteps(TextOperation op);

// The text after the name, with the first `filled` parameters shown and the rest empty
// ("[" and "]" inside a parameter are shown as they are). Nothing for an operation without
// parameters.
QString ParameterSuffix(TextOperation op, const QStringList& params, int filled);

// What a step of operation 8 stores: a 32-bit whole number as decimal text; Cancel and any answer
// that is no such number give "0", which the run passes over (never the previous step's number).
QString CodePageAnswer(const std::optional<QString>& answer);

// EditOperationParameters for one item: the item text first becomes the name with the empty
// suffix, then every step asks with the current value as its default and stores the answer at
// once (Cancel stores ""; operation 8 a number); all steps run whatever the answers. After every
// change of the item, changed(item) lets the window show it. An item of an operation without
// parameters is left alone and asks nothing; false then.
bool EditItemParameters(ProcessingItem& item, IMessages& messages,
                        const std::function<void(const ProcessingItem&)>& changed = {});

} // namespace qvl::tools
