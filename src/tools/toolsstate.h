#pragma once

#include "tools/processingstate.h"

#include <QStringList>

#include <optional>

// The text tools' state for the whole run of the program, owned by the application and passed by
// reference, so every test can start from a fresh one.
namespace qvl::tools {

struct ToolsState
{
    // The text-processing window's state while it is closed; nothing before the first store or parse.
    std::optional<ProcessingState> vProcessingState;
    // The template generator's group, title template, text template and count as text of the last
    // run started; empty until the first.
    QStringList sLastTemplateValues;
};

} // namespace qvl::tools
