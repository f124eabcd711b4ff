#pragma once

#include "store/ports.h"

namespace qvl::shellutil {

// The store's message and input boxes, shown through the program's own dialogs.
class ShellMessages : public qvl::store::IMessages
{
public:
    qvl::store::MsgResult message(const QString& text, const QString& title, qvl::store::MsgIcon icon,
                                  qvl::store::MsgButtons buttons, qvl::store::MsgDefault def) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial,
                                    std::optional<QPoint> positionTwips) override;
    void doEvents() override;
};

} // namespace qvl::shellutil
