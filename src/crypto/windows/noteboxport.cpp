/*
 * Adapts the commands' ports to real widgets. NoteBoxPort passes each read and write of the note
 * to the text-box layer, guarded by a QPointer, so a destroyed box reads as empty and ignores
 * writes. LoadedEncryptionWindow looks up the form named "Frm4" on every call instead of keeping a
 * pointer, so it always acts on whichever instance is loaded now.
 */
#include "crypto/windows/noteboxport.h"

#include "crypto/windows/Frm4.h"
#include "ui/formregistry.h"
#include "ui/textbox.h"
#include "ui/windowops.h"

namespace qvl::crypto {

NoteSelection NoteBoxPort::noteSelection() const
{
    if (!box_)
        return {};
    const ui::ControlSelection s = ui::GetControlSelection(box_);
    return {s.text, s.start, s.length};
}

QString NoteBoxPort::selectedText() const
{
    return box_ ? ui::GetSelText(box_) : QString();
}

void NoteBoxPort::replaceSelection(const QString& text)
{
    if (box_)
        ui::ReplaceSelection(box_, text);
}

void NoteBoxPort::replaceAllText(const QString& text)
{
    if (box_)
        ui::ReplaceAllText(box_, text);
}

void NoteBoxPort::setLargeText(const QString& text)
{
    if (box_)
        ui::SetLargeText(box_, text);
}

void NoteBoxPort::selectRange(int start, int length)
{
    if (box_)
        ui::SelectRange(box_, start, length);
}

void NoteBoxPort::selectAllText()
{
    if (box_)
        ui::SelectAllText(box_);
}

void NoteBoxPort::focus()
{
    if (!box_)
        return;
    ui::FocusForm(box_->window());
    box_->setFocus(Qt::OtherFocusReason);
}

bool LoadedEncryptionWindow::isLoaded() const
{
    return ui::IsFormLoaded(QStringLiteral("Frm4"));
}

void LoadedEncryptionWindow::lockElements(bool bLock)
{
    // When no Frm4 is loaded, or the form found is not a Frm4, the cast gives null and the lock
    // request is quietly dropped.
    if (auto* window = qobject_cast<Frm4*>(ui::FindForm(QStringLiteral("Frm4"))))
        window->LockElements(bLock);
}

} // namespace qvl::crypto
