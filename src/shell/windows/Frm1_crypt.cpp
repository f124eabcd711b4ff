// The main window's encryption commands: the window Frm4 and the two cript block commands, on the
// note box P4.
#include "crypto/criptcommands.h"
#include "crypto/windows/Frm4.h"
#include "crypto/windows/noteboxport.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "ui/noteedit.h"

namespace qvl::shell {

void Frm1::mnu6ga_Click()
{
    if (offerToRecorder("mnu6ga_Click"))
        return;
    crypto::Frm4::showEncryptionWindow(m_app.keys(), m_app.messages(), P4, this);
}

void Frm1::mnu6gd_Click()
{
    crypto::NoteBoxPort note(P4);
    crypto::LoadedEncryptionWindow window;
    crypto::CriptCommands(m_app.keys(), note, m_app.messages(), window).mnu6gd_Click([this](const QString& name) {
        return offerToRecorder(name.toLatin1().constData());
    });
}

void Frm1::mnu6ge_Click()
{
    crypto::NoteBoxPort note(P4);
    crypto::LoadedEncryptionWindow window;
    crypto::CriptCommands(m_app.keys(), note, m_app.messages(), window).mnu6ge_Click([this](const QString& name) {
        return offerToRecorder(name.toLatin1().constData());
    });
}

} // namespace qvl::shell
