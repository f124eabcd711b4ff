#pragma once

#include "tools/processingstate.h"

#include <optional>

// The text tools' state for the whole run of the program, owned by the application and passed by
// reference, so every test can start from a fresh one.
namespace qvl::tools {

struct ToolsState
{
    // The text-processing window's state while it is closed; nothing before the first store or parse.
    std::optional<ProcessingState> vProcessingState;
};

} // namespace qvl::tools
