/*
 * Shared test helpers. A gtest printer shows a QString in quotes with CR, LF and tab escaped. U
 * turns UTF-8 literals into QString. FakeMessages records each message with its title and icon and
 * always answers Ok, and its input box always gives no input.
 */
#pragma once

#include "tools/ports.h"

#include <QString>

#include <ostream>
#include <vector>

// Readable failures: QString with its line breaks and tabs spelled out.
inline void PrintTo(const QString& s, std::ostream* os)
{
    QString shown = s;
    shown.replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
    *os << '"' << shown.toStdString() << '"';
}

namespace qvl::tools::testing {

inline QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct ShownMessage
{
    QString text;
    QString title;
    MsgIcon icon;
};

class FakeMessages : public IMessages
{
public:
    MsgResult message(const QString& text, const QString& title, MsgIcon icon, store::MsgButtons,
                      store::MsgDefault) override
    {
        shown.push_back({text, title, icon});
        return MsgResult::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, std::optional<QPoint>) override
    {
        return std::nullopt;
    }

    std::vector<ShownMessage> shown;
};

} // namespace qvl::tools::testing
