#pragma once

#include <QString>

// What the cipher needs from the windows: one way to show its failure message. The shell's
// message box implements it; tests record the calls.
namespace qvl::crypto {

class ICryptMessages
{
public:
    virtual ~ICryptMessages() = default;
    // A modal message box with the exclamation icon and an OK button.
    virtual void showFailure(const QString& text, const QString& title) = 0;
};

} // namespace qvl::crypto
