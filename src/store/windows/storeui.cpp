/*
 * Implements the store's message, input and pop-up ports on the program's own dialogs and forms.
 * Message calls fold their enums into the one style number MsgBox takes. The pop-up is looked up
 * by object name on each call, so each pop-up method does or returns nothing while no such form is
 * loaded.
 */
#include "store/windows/storeui.h"

#include "ui/form.h"
#include "ui/formregistry.h"
#include "ui/modal.h"
#include "ui/msgbox.h"
#include "ui/windowops.h"

namespace qvl::store {

using namespace qvl::ui;

MsgResult StoreMessages::message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                                 MsgDefault def)
{
    // The style is a bitwise OR, so icon, buttons and default must use separate bits; MsgBox's
    // return is read back as a MsgResult.
    const int style = static_cast<int>(icon) | static_cast<int>(buttons) | static_cast<int>(def);
    return static_cast<MsgResult>(MsgBox(text, style, title));
}

MsgResult StoreMessages::ask(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                             MsgDefault def, MsgResult atSessionEnd)
{
    // atSessionEnd is folded in as more style bits through msg::AtSessionEnd.
    const int style = static_cast<int>(icon) | static_cast<int>(buttons) | static_cast<int>(def) |
                      msg::AtSessionEnd(static_cast<int>(atSessionEnd));
    return static_cast<MsgResult>(MsgBox(text, style, title));
}

std::optional<QString> StoreMessages::inputBox(const QString& prompt, const QString& title, const QString& initial,
                                               std::optional<QPoint> positionTwips)
{
    return InputBox(prompt, title, initial, positionTwips);
}

void StoreMessages::doEvents()
{
    ProcessEventsHoldingForms();
}

std::optional<QString> StoreProgressPopup::find()
{
    // A tag is returned only when the found widget is a FormBase.
    if (FormBase* popup = AsForm(FindForm(QStringLiteral("Frm0_PopUp"))))
        return popup->tag();
    return std::nullopt;
}

void StoreProgressPopup::showAndRepaint()
{
    QWidget* popup = FindForm(QStringLiteral("Frm0_PopUp"));
    if (!popup)
        return;
    popup->show();
    popup->repaint();
    ProcessEventsHoldingForms(QEventLoop::ExcludeUserInputEvents);
}

void StoreProgressPopup::setCaption(const QString& caption)
{
    QWidget* popup = FindForm(QStringLiteral("Frm0_PopUp"));
    if (!popup)
        return;
    SetCaption(popup, caption);
    ProcessEventsHoldingForms(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qvl::store
