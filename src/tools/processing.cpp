/*
 * Runs the ticked items of the processing list over one text and writes the result back to where
 * the text came from. RunProcessingList reads the items and the source through the host and passes
 * them to ProcessText, which checks each operation's result length before applying it. It then
 * hands the text to WriteResultText. A stop for length or code page leaves the target untouched
 * and shows a message instead. The host's source mode decides both the read and the write, and
 * each step asks the host for it again.
 */
#include "tools/processing.h"

#include "tools/textops.h"

#include <algorithm>

namespace qvl::tools {
namespace {

const QString kRunTitle = QStringLiteral("Обработка текста");
// The bound the run refuses to pass, its digits in groups of three as the message shows them.
QString TooLongText()
{
    // Groups form from the right: 100000000 has 9 digits, so spaces go in at 6 and then at 3,
    // giving "100 000 000"; the loop stops before index 0, so no leading space appears.
    QString digits = QString::number(kMaxProcessedLength);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u' ');
    return QStringLiteral("Текст после обработки превысил бы %1 символов.\r\nКоманда отменена.").arg(digits);
}

bool IsNoteMode(int mode)
{
    // Modes 2 to 4 write into the note box, the only targets that F1 can focus.
    return mode >= 2 && mode <= 4;
}

} // namespace

int CountCheckedOperations(const std::vector<ProcessingItem>& items)
{
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.checked; }));
}

ProcessingOutcome ProcessText(const std::vector<ProcessingItem>& items, QString text, qint64 maxLength)
{
    ProcessingOutcome outcome;
    for (const ProcessingItem& item : items) {
        if (!item.checked)
            continue;
        const std::optional<TextOperation> op = OperationOfItemText(item.text);
        if (!op)
            continue;
        // Measured before applying, so an item that would pass the bound never builds the
        // oversized text; the outcome keeps the text as it stood before that item.
        if (OperationResultLength(*op, text, item.params) > maxLength) {
            outcome.tooLong = true;
            break;
        }
        int badCodePage = 0;
        // A failed conversion stops the run; items before it have already changed the text, but
        // the caller writes nothing in that case.
        if (ApplyOperation(*op, text, item.params, &badCodePage) == ApplyResult::UnsupportedCodePage) {
            outcome.unsupportedCodePage = badCodePage;
            break;
        }
    }
    outcome.text = std::move(text);
    return outcome;
}

std::optional<QString> ReadSourceText(ITextProcessingHost& host)
{
    switch (host.sourceMode()) {
    case 1:
        return host.inputText();
    case 2:
    case 3:
        return host.noteText();
    case 4:
        return host.noteSelectedText();
    case 5: {
        const std::optional<QString> text = host.clipboardText();
        if (!text)
            return std::nullopt;
        return FixLineBreaks(*text);
    }
    default:
        return QString();
    }
}

void WriteResultText(ITextProcessingHost& host, const QString& text)
{
    const int mode = host.sourceMode();
    switch (mode) {
    case 1:
        host.setOutputText(text);
        break;
    case 2:
    case 3:
        host.setNoteText(text);
        break;
    case 4:
        host.replaceNoteSelection(text);
        break;
    case 5:
        host.setClipboardText(text);
        break;
    default:
        return;
    }
    if (IsNoteMode(mode) && host.focusNoteTicked())
        host.focusNote();
}

void RunProcessingList(ITextProcessingHost& host, IMessages& messages)
{
    const std::vector<ProcessingItem> items = host.items();
    if (CountCheckedOperations(items) == 0) {
        messages.message(QStringLiteral("Не выбраны условия обработки,\r\nкоманда отменена."), kRunTitle,
                         MsgIcon::Exclamation);
        return;
    }
    const std::optional<QString> source = ReadSourceText(host);
    // The menu stays disabled while the items run; every path after this point enables it again
    // before returning.
    host.setMenuEnabled(false);
    host.repaint();
    if (source) {
        const ProcessingOutcome outcome = ProcessText(items, *source);
        if (outcome.unsupportedCodePage) {
            // The target keeps its text: a conversion that cannot be made must not wipe a note.
            host.setMenuEnabled(true);
            messages.message(QStringLiteral("Кодовая страница %1 не поддерживается.\r\nКоманда отменена.")
                                 .arg(*outcome.unsupportedCodePage),
                             kRunTitle, MsgIcon::Exclamation);
            return;
        }
        if (outcome.tooLong) {
            // As above: the target keeps its text.
            host.setMenuEnabled(true);
            messages.message(TooLongText(), kRunTitle, MsgIcon::Exclamation);
            return;
        }
        WriteResultText(host, outcome.text);
    }
    // A clipboard without text (an image, a file list) is left as it is.
    host.setMenuEnabled(true);
    // Mode 1 never closes the window, whatever F2 says; a clipboard without text still reaches
    // this close.
    if (host.closeAfterRunTicked() && host.sourceMode() != 1)
        host.closeWindow();
}

} // namespace qvl::tools
