/*
 * Finds the remembered search text in the note box, ignoring letter case, and selects the match.
 * FindNextInNote reads the note's text and the remembered text from the shared ShellState. When it
 * is allowed to and nothing is remembered, it asks through AskSearchText. It then uses
 * FindNextMatch, which searches from just after the selection start and wraps once to the
 * beginning. HandleCtrlShiftF always prompts first, so the confirmed answer is already stored when
 * FindNextInNote reads it back.
 */
#include "shell/notesearch.h"

#include "shell/shellstate.h"
#include "ui/keystate.h"
#include "ui/textbox.h"
#include "ui/twips.h"

#include <QKeyEvent>
#include <QWidget>

namespace qvl::shell {

using store::MsgButtons;
using store::MsgIcon;

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка :-(");

} // namespace

int FindNextMatch(const QString& body, const QString& s, int selStart)
{
    // Starting one past the selection start skips the match that is already selected, so repeated
    // searches move on. With body "abcabc", s "abc" and selStart 0, the search starts at 1 and
    // finds 3. With selStart 3 it starts at 4, finds nothing and wraps to 0.
    const qsizetype from = qsizetype(selStart) + 1;
    // A start beyond the end of the text is not searched; the wrap from 0 still runs.
    qsizetype p = from <= body.size() ? body.indexOf(s, from, Qt::CaseInsensitive) : -1;
    if (p < 0)
        p = body.indexOf(s, 0, Qt::CaseInsensitive);
    return int(p);
}

std::optional<QString> AskSearchText(NoteSearchHost& host, const QString& preset)
{
    // An empty preset proposes the remembered text instead.
    const QString proposed = preset.isEmpty() ? host.shell.sLastSearchText : preset;
    std::optional<QPoint> at;
    if (host.window) {
        const ui::TwipRect outer = ui::OuterRectTwips(host.window);
        at = QPoint(outer.left, outer.top);
    }
    const std::optional<QString> answer = host.messages.inputBox(
        QStringLiteral("Введите текст для поиска.\r\n\r\n"
                       "Примечание: для поиска без запроса используйте сочетание клавиш Ctrl+F."),
        QStringLiteral("Поиск текста в заметке"), proposed, at);
    // Cancel leaves the remembered text as it was; a confirmed empty answer replaces it with "".
    if (answer)
        host.shell.sLastSearchText = *answer;
    return answer;
}

void FindNextInNote(NoteSearchHost& host, bool askIfNone)
{
    QString s = host.shell.sLastSearchText;
    const QString body = ui::GetText(host.noteBox);
    // With an empty note the error appears only when there is also nothing to search for;
    // otherwise the search ends silently.
    if (body.isEmpty()) {
        if (s.isEmpty())
            host.messages.message(QStringLiteral("Поиск не возможен!\r\n(негде искать)"), kErrorTitle);
        return;
    }
    if (s.isEmpty()) {
        if (!askIfNone) {
            host.messages.message(QStringLiteral("Поиск не возможен!\r\n(нечего искать)"), kErrorTitle);
            return;
        }
        const std::optional<QString> asked = AskSearchText(host, QString());
        if (!asked) {
            host.messages.message(QStringLiteral("Поиск отменен!"), QStringLiteral(":-("));
            return;
        }
        s = *asked;
    }
    const int p = FindNextMatch(body, s, ui::GetSelStart(host.noteBox));
    if (p < 0) {
        host.messages.message(QStringLiteral("Текст \"") + s + QStringLiteral("\" не найден!"),
                              QStringLiteral("Поиск текста"));
        return;
    }
    // The match is selected over the length of the searched text, and the focus then goes to the
    // note box.
    ui::SelectRange(host.noteBox, p, int(s.size()));
    if (host.noteBox)
        host.noteBox->setFocus(Qt::OtherFocusReason);
}

void HandleCtrlShiftF(NoteSearchHost& host, const QKeyEvent* event)
{
    using namespace ui;
    if (!(IsKeyHeld(event, vk::Control) && IsKeyHeld(event, vk::Shift) && IsKeyHeld(event, vk::F)))
        return;
    const std::optional<QString> t = AskSearchText(host, QString());
    // askIfNone is false because the answer has just been remembered, so FindNextInNote finds a
    // non-empty text to search for.
    if (t && !t->isEmpty())
        FindNextInNote(host, false);
}

} // namespace qvl::shell
