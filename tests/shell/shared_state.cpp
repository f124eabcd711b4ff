#include "shell/fontdialogs.h"
#include "shell/print.h"
#include "support/state_guard.h"

// What every test of this program must leave as it found it, besides what every program checks.
namespace {
const bool registered = [] {
    qvl::test::AddToolsStateChecks();
    // Seams with no way to read them back: put away after every test.
    qvl::test::AddSharedStateReset([] {
        qvl::shell::SetPrinterSource({});
        qvl::shell::SetFontDialogHook({});
        qvl::shell::SetColorDialogHook({});
    });
    return true;
}();
} // namespace
