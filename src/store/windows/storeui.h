#pragma once

#include "store/ports.h"

#include <optional>

namespace qvl::store {

// The store's message and input boxes, shown through the program's own dialogs.
class StoreMessages : public IMessages
{
public:
    MsgResult message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                      MsgDefault def) override;
    MsgResult ask(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons, MsgDefault def,
                  MsgResult atSessionEnd) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial,
                                    std::optional<QPoint> positionTwips) override;
    void doEvents() override;
};

// The store's view of the pop-up: the loaded "Frm0_PopUp", if any. Showing it and changing its
// caption let only paint events run, so that no click starts a command inside the list fill.
class StoreProgressPopup : public IProgressPopup
{
public:
    std::optional<QString> find() override;
    void showAndRepaint() override;
    void setCaption(const QString& caption) override;
};

} // namespace qvl::store
