/*
 * Registers the ui layer's checks with the guard: scripted message-box, input-box and file-dialog
 * answers not consumed, modal loops still open, forms still loaded and keys read as down, plus an
 * unconditional reset of the modifier query. Each check reports counts or names, and its restore
 * calls the ui layer's own reset functions.
 */
#include "support/state_guard.h"

#include "ui/filedialog.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/modal.h"
#include "ui/msgbox.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

namespace qvl::test {

void AddUiStateChecks()
{
    // One check covers three dialog states. Joining an empty list gives an empty string, which
    // means nothing was left. The restore runs both resets whichever part was found.
    AddSharedStateCheck(
        [] {
            QStringList left;
            if (ui::DialogScript::pendingAnswers() > 0)
                left << QStringLiteral("%1 message-box answers").arg(ui::DialogScript::pendingAnswers());
            if (ui::DialogScript::pendingInputAnswers() > 0)
                left << QStringLiteral("%1 input-box answers").arg(ui::DialogScript::pendingInputAnswers());
            if (ui::BoxesGiveSessionEndResults())
                left << QStringLiteral("message boxes answering as at the end of a session");
            return left.join(u',');
        },
        [] {
            ui::DialogScript::reset();
            ui::StopClosingModals();
        });
    AddSharedStateCheck(
        [] {
            const int pending = ui::FileDialogScript::pendingAnswers();
            return pending > 0 ? QStringLiteral("%1 file-dialog answers").arg(pending) : QString();
        },
        [] { ui::FileDialogScript::reset(); });
    AddSharedStateCheck(
        [] { return ui::ModalDepth() > 0 ? QStringLiteral("%1 modal loops open").arg(ui::ModalDepth()) : QString(); },
        [] { ui::CloseModalsOpenNow(); });
    AddSharedStateCheck(
        [] {
            QStringList names;
            for (QWidget* w : ui::LoadedForms())
                names << w->objectName();
            return names.isEmpty() ? QString() : QStringLiteral("windows loaded: ") + names.join(u',');
        },
        [] {
            // The forms are scheduled for deletion, the registry is cleared, and the posted
            // deferred deletes are then delivered at once. This destroys the widgets before the
            // next test rather than at a later event-loop pass.
            for (QWidget* w : ui::LoadedForms())
                w->deleteLater();
            ui::ClearFormRegistry();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    // Whatever holds a key down (a recorded press, a replaced modifier query), the next test would
    // see it held.
    AddSharedStateCheck(
        [] {
            QStringList down;
            // Scans codes 1 through 255; code 0 is not asked.
            for (int key = 1; key < 256; ++key)
                if (ui::IsKeyDown(key))
                    down << QString::number(key);
            return down.isEmpty() ? QString() : QStringLiteral("keys down (virtual-key codes) ") + down.join(u',');
        },
        [] {
            // The modifier query is cleared before the key state, since a replaced query can make
            // a key read as down.
            ui::SetModifierQuery({});
            ui::ClearKeyState();
        });
    // No way to read it back; a test that replaced it has its own query in force for the next.
    AddSharedStateReset([] { ui::SetModifierQuery({}); });
}

} // namespace qvl::test
