/*
 * Scripted fakes of the store's message, window and shell ports. Each call is recorded in a public
 * vector or counter, and answers come from queues a test fills in beforehand. A message box takes
 * the front of answers and otherwise falls back to the button its default points at. An input box
 * takes the front of inputAnswers and otherwise falls back to its initial text. The window fake
 * keeps the group text and its selection as plain fields, so reading the selection returns the
 * matching slice of that text.
 */
#include "support/fake_host.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace qvl::test {

using store::MsgButtons;
using store::MsgDefault;
using store::MsgResult;

namespace {

MsgResult defaultAnswer(MsgButtons buttons, MsgDefault def)
{
    // Maps the default to a zero-based button position: Third is 2, Second is 1, anything else is
    // 0.
    const int index = def == MsgDefault::Third ? 2 : def == MsgDefault::Second ? 1 : 0;
    auto pick = [index](std::initializer_list<MsgResult> order) {
        // The position is clamped to the last button, so Third on OkCancel (two buttons) picks
        // index 1, Cancel, instead of reading past the list.
        return *(order.begin() + std::min<std::size_t>(std::size_t(index), order.size() - 1));
    };
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
        return pick({MsgResult::Ok, MsgResult::Cancel});
    case MsgButtons::AbortRetryIgnore:
        return pick({MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore});
    case MsgButtons::YesNoCancel:
        return pick({MsgResult::Yes, MsgResult::No, MsgResult::Cancel});
    case MsgButtons::YesNo:
        return pick({MsgResult::Yes, MsgResult::No});
    case MsgButtons::RetryCancel:
        return pick({MsgResult::Retry, MsgResult::Cancel});
    }
    return MsgResult::Ok;
}

} // namespace

MsgResult FakeMessages::message(const QString& text, const QString& title, store::MsgIcon icon, MsgButtons buttons,
                                MsgDefault def)
{
    messages.push_back({text, title, icon, buttons, def});
    // std::exchange clears whileOpen before calling it, so the hook runs only once, and a message
    // box raised from inside the hook does not run it again.
    if (whileOpen)
        std::exchange(whileOpen, nullptr)();
    if (answers.empty())
        return defaultAnswer(buttons, def);
    const MsgResult answer = answers.front();
    answers.pop_front();
    return answer;
}

MsgResult FakeMessages::ask(const QString& text, const QString& title, store::MsgIcon icon, MsgButtons buttons,
                            MsgDefault def, MsgResult atSessionEnd)
{
    // While the session is ending, the question is still recorded, but whileOpen does not run and
    // no answer is taken from the queue.
    if (!sessionEnding)
        return message(text, title, icon, buttons, def);
    messages.push_back({text, title, icon, buttons, def});
    return atSessionEnd;
}

std::optional<QString> FakeMessages::inputBox(const QString& prompt, const QString& title, const QString& initial,
                                              std::optional<QPoint> positionTwips)
{
    inputs.push_back({prompt, title, initial, positionTwips});
    if (inputAnswers.empty())
        return initial;
    // Moved out as a QString: GCC 12 warns (wrongly) of an uninitialised optional copy.
    const bool cancelled = !inputAnswers.front().has_value();
    QString answer = cancelled ? QString() : std::move(*inputAnswers.front());
    inputAnswers.pop_front();
    if (cancelled)
        return std::nullopt;
    return answer;
}

store::TextSelection FakeMainWindow::groupSelection() const
{
    // QString::mid with start 2 and length 3 on "abcdef" gives "cde"; a start past the end gives
    // an empty text.
    return {group.mid(groupSelStart, groupSelLength), groupSelStart, groupSelLength};
}

void FakeMainWindow::setGroupSelection(int start, int length)
{
    groupSelStart = start;
    groupSelLength = length;
}

void FakeMainWindow::clearList()
{
    listItems.clear();
    // Counted apart from listItems, so a test can tell a clear from setListItems with an empty
    // list.
    ++listClears;
}

QString FakeShellServices::programFilePath(const QString& extension) const
{
    // A fixed product file name replaces baseName: folder "/p" and extension "ini" give "/p/" plus
    // that name plus ".ini".
    if (productFileExists)
        return folder + QStringLiteral("/Quorvel.") + extension;
    return folder + QLatin1Char('/') + baseName + QLatin1Char('.') + extension;
}

} // namespace qvl::test
