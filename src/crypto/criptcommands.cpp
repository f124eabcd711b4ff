#include "crypto/criptcommands.h"

#include "crypto/clsCrypt.h"
#include "crypto/cryptstate.h"
#include "crypto/secure.h"
#include "tools/tagblocks.h"
#include "ui/core/textutil.h"

#include <vector>

namespace qvl::crypto {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDecryptTitle = QStringLiteral("Расшифровать");

// The cipher's failure box through the commands' own message port; remembers that it spoke, so
// that no second box follows for the same failure.
class FailureMessages final : public ICryptMessages
{
public:
    explicit FailureMessages(IMessages& messages) : messages_(messages) {}
    void showFailure(const QString& text, const QString& title) override
    {
        shown = true;
        messages_.message(text, title, MsgIcon::Exclamation);
    }
    bool shown = false;

private:
    IMessages& messages_;
};

// The window is locked for the cipher work and unlocked on every way out.
class WindowLock
{
public:
    WindowLock(IEncryptionWindow& window, bool loaded) : window_(window), locked_(loaded)
    {
        if (locked_)
            window_.lockElements(true);
    }
    ~WindowLock() { release(); }
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;
    void release()
    {
        if (!locked_)
            return;
        locked_ = false;
        window_.lockElements(false);
    }

private:
    IEncryptionWindow& window_;
    bool locked_;
};

// Plaintext and the key are dropped as soon as a command is done with them.
struct WipeOnExit
{
    std::vector<QString*> texts;
    ~WipeOnExit()
    {
        for (QString* t : texts)
            wipe(*t);
    }
};

// The cipher works in Windows-1251: a character outside it would come back as "?", and a key
// whose first or last character lies outside gives cipher text that never passes the key check.
bool cipherCanCarry(const QString& text, const QString& key)
{
    return fitsCipherCodePage(text) && !key.isEmpty() && fitsCipherCodePage(QString(key.front())) &&
           fitsCipherCodePage(QString(key.back()));
}

QString countText(int n)
{
    return QString::number(n);
}

} // namespace

QString CipherTextLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QChar::ParagraphSeparator, u'\n');
    return ui::core::ToCrLf(out);
}

CriptCommands::CriptCommands(CryptState& keys, INoteBox& note, IMessages& messages, IEncryptionWindow& window,
                             IRandomSource& random)
    : keys_(keys), note_(note), messages_(messages), window_(window), random_(random)
{
}

void CriptCommands::writeBack(const NoteSelection& selection, const QString& text)
{
    // Both ways are one undoable edit: a passage damaged by a decryption that still passed the key
    // check comes back with one Ctrl+Z.
    if (selection.length > 0)
        note_.replaceSelection(text);
    else
        note_.replaceAllText(text);
}

bool CriptCommands::EncryptNoteSelection(bool wholeIfNone, bool wrap)
{
    NoteSelection selection = note_.noteSelection();
    QString key = keys_.keyInForce();
    const bool windowLoaded = window_.isLoaded();
    QString text;
    QString s;
    WipeOnExit wiper{{&selection.text, &key, &text, &s}};
    if (selection.length == 0 && !wholeIfNone)
        return false;
    text = selection.length > 0 ? selection.selectedText() : selection.text;

    WindowLock lock(window_, windowLoaded);
    if (!cipherCanCarry(text, key)) {
        messages_.message(ui::core::WordWrapText(QStringLiteral("Текст или ключ содержит символы, которые невозможно "
                                                                "зашифровать (кодовая страница 1251). Шифрование "
                                                                "отменено."),
                                                 65),
                          QStringLiteral("Шифрование"), MsgIcon::Exclamation);
        return true;
    }
    FailureMessages failures(messages_);
    {
        clsCrypt crypt(failures, random_);
        crypt.SetActive(true);
        s = crypt.EncryptString(text, key, true);
    }
    // Tested before wrapping: the wrapped text is never empty. The class has shown the failure.
    if (s.isEmpty() && !text.isEmpty())
        return true;
    if (wrap)
        s = tools::OpeningTag(kCriptTag) + s + tools::ClosingTag(kCriptTag);
    writeBack(selection, s);
    return true;
}

bool CriptCommands::DecryptNoteSelection(bool wholeIfNone)
{
    NoteSelection selection = note_.noteSelection();
    QString key = keys_.keyInForce();
    const bool windowLoaded = window_.isLoaded();
    QString text;
    QString s;
    WipeOnExit wiper{{&selection.text, &key, &text, &s}};
    if (selection.length == 0 && !wholeIfNone)
        return false;
    text = selection.length > 0 ? selection.selectedText() : selection.text;

    WindowLock lock(window_, windowLoaded);
    const QString body = CipherTextLineBreaks(tools::UnwrapTextTag(text, kCriptTag));
    FailureMessages failures(messages_);
    bool correctKey = false;
    {
        clsCrypt crypt(failures, random_);
        crypt.SetActive(true);
        s = crypt.DecryptString(body, key, true);
        correctKey = crypt.LastDecryptWithCorrectKey();
    }
    if (correctKey) {
        writeBack(selection, s);
        return true;
    }
    lock.release();
    // Without a word the user could not tell a wrong key from a click that did nothing.
    if (!body.isEmpty() && !failures.shown)
        messages_.message(ui::core::WordWrapText(QStringLiteral("Текст не расшифрован: установленный в настоящее время "
                                                                "ключ не подходит, или текст не является "
                                                                "зашифрованным. Текст заметки не изменен."),
                                                 65),
                          kDecryptTitle, MsgIcon::Exclamation);
    return true;
}

bool CriptCommands::DecryptAllCriptBlocks(bool quiet)
{
    NoteSelection selection = note_.noteSelection();
    QString& text = selection.text;
    QString key;
    QString out;
    WipeOnExit wiper{{&text, &key, &out}};
    if (text.isEmpty()) {
        if (!quiet)
            messages_.message(QStringLiteral("Текст заметки не обнаружен!"), kDecryptTitle, MsgIcon::Exclamation);
        return false;
    }
    const tools::BlockScan scan = tools::ScanTaggedBlocks(text, kCriptTag);
    if (!scan.hasOpeningTag) {
        if (!quiet)
            messages_.message(QStringLiteral("Текст, обернутый тегами") + kCrLf + tools::OpeningTag(kCriptTag) +
                                  QStringLiteral(" .. ") + tools::ClosingTag(kCriptTag) +
                                  QStringLiteral(" не обнаружен!"),
                              kDecryptTitle, MsgIcon::Exclamation);
        return false;
    }

    key = keys_.keyInForce();
    int decrypted = 0;
    int failed = 0;
    {
        WindowLock lock(window_, window_.isLoaded());
        FailureMessages failures(messages_);
        clsCrypt crypt(failures, random_);
        crypt.SetActive(true);
        // By the scan's positions: a search for the block in the text built so far could hit a
        // copy of it inside a plaintext just put in.
        const QStringView view(text);
        out.reserve(text.size());
        qsizetype pos = 0;
        for (const tools::TaggedBlock& block : scan.blocks) {
            // An opening tag followed by another one with no closing tag between is no block.
            if (!block.closed)
                continue;
            QString plain = crypt.DecryptString(
                CipherTextLineBreaks(text.sliced(block.contentStart, block.contentLength)), key, true);
            if (!crypt.LastDecryptWithCorrectKey()) {
                ++failed;
                wipe(plain);
                continue;
            }
            out += view.sliced(pos, block.start - pos);
            out += plain;
            wipe(plain);
            pos = block.end;
            ++decrypted;
        }
        out += view.sliced(pos);
    }
    note_.replaceAllText(out);

    if (failed == 0) {
        messages_.message(QStringLiteral("Все блоки (") + countText(decrypted) + QStringLiteral(") успешно расшифрованы!"),
                          QStringLiteral("Расшифровать все блоки"), MsgIcon::Information);
        return true;
    }
    const QString warning =
        QStringLiteral("Предупреждение:") + kCrLf + QStringLiteral("В ходе расшифровки для (") + countText(failed) +
        QStringLiteral(") блоков НЕ ПОДОШЕЛ установленный в настоящее время ключ. Во избежание порчи текста эти "
                       "блоки не были расшифрованы (оставлены в первоначальном состоянии).") +
        kCrLf + QStringLiteral("При необходимости их расшифровки необходимо установить корректный ключ и повторить команду.");
    const QString report = QStringLiteral("Статистика обработки:") + kCrLf + QStringLiteral("Обнаружено блоков:\t") +
                           countText(decrypted + failed) + kCrLf + QStringLiteral("Корректно расшифровано:\t") +
                           countText(decrypted) + kCrLf + QStringLiteral("НЕ расшифровано:\t\t") + countText(failed) +
                           kCrLf + kCrLf + ui::core::WordWrapText(warning, 65);
    messages_.message(report,
                      decrypted > 0 ? QStringLiteral("Успешно, с предупреждениями..") : QStringLiteral("Безуспешно.."),
                      MsgIcon::Exclamation);
    return true;
}

void CriptCommands::mnu6gd_Click(const RecorderOffer& rememberMyCommand)
{
    if (rememberMyCommand && rememberMyCommand(QStringLiteral("mnu6gd_Click")))
        return;
    tools::WrapSelectionInTag(&note_, kCriptTag, messages_);
}

void CriptCommands::mnu6ge_Click(const RecorderOffer& rememberMyCommand)
{
    if (rememberMyCommand && rememberMyCommand(QStringLiteral("mnu6ge_Click")))
        return;
    DecryptAllCriptBlocks(false);
}

} // namespace qvl::crypto
