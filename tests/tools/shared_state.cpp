#include "support/state_guard.h"

// What every test of this program must leave as it found it, besides what every program checks.
namespace {
const bool registered = (qvl::test::AddToolsStateChecks(), true);
} // namespace
