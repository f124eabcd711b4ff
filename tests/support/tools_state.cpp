#include "support/state_guard.h"

#include "tools/commands.h"
#include "tools/windows/Frm7a.h"

namespace qvl::test {

void AddToolsStateChecks()
{
    AddUiStateChecks();
    AddSharedStateCheck(
        [] {
            const int pending = tools::TextRequestScript::pendingAnswers();
            return pending > 0 ? QStringLiteral("%1 request-window answers").arg(pending) : QString();
        },
        [] { tools::TextRequestScript::reset(); });
    // No way to read it back: a test's own command system is put away after every test.
    AddSharedStateReset([] { tools::SetCommandSystem(nullptr); });
}

} // namespace qvl::test
