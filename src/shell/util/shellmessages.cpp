/*
 * Passes the store's message, input and event-pump calls to the program's own boxes and Qt's event
 * loop.
 */
#include "shell/util/shellmessages.h"

#include "shell/util/msgbox.h"

#include <QCoreApplication>

namespace qvl::shellutil {

qvl::store::MsgResult ShellMessages::message(const QString& text, const QString& title, qvl::store::MsgIcon icon,
                                             qvl::store::MsgButtons buttons, qvl::store::MsgDefault def)
{
    // The three enums are OR'd into one style value and MsgBox's return is cast back to MsgResult,
    // so their values must match MsgBox's codes.
    const int style = static_cast<int>(icon) | static_cast<int>(buttons) | static_cast<int>(def);
    return static_cast<qvl::store::MsgResult>(MsgBox(text, style, title));
}

std::optional<QString> ShellMessages::inputBox(const QString& prompt, const QString& title, const QString& initial,
                                               std::optional<QPoint> positionTwips)
{
    return InputBox(prompt, title, initial, positionTwips);
}

void ShellMessages::doEvents()
{
    QCoreApplication::processEvents();
}

} // namespace qvl::shellutil
