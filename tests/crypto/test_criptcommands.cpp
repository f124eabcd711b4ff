/*
 * Runs CriptCommands against an in-memory note box, a window that logs lock calls and recorded
 * messages, then reads back note.text, note.writes, window.locks and messages.messages after each
 * command. It covers encrypting and decrypting the whole note or a selection, decrypting every
 * <cript> block at once, refusing characters outside code page 1251, the menu handlers' offer to
 * the recorder, and length prompting in AskAndGenerateKey. The fixture starts CryptState with one
 * default key and builds CriptCommands over its own note, messages and window. Cipher blocks used
 * as input come from running the encrypt command on a scratch note, so no test holds literal
 * cipher text.
 */
#include "crypto/criptcommands.h"
#include "crypto/cryptstate.h"
#include "crypto/keygeneration.h"
#include "support/fake_host.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

// PrintTo sits in Qt's namespace so GoogleTest finds it by argument-dependent lookup when a
// QString appears in a failed assertion; without it, GoogleTest prints the object as raw bytes.
QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qvl::crypto {
namespace {

using test::FakeMessages;

// A second key for blocks that the fixture's default key cannot open.
const QString kOtherKey = QStringLiteral("Другой ключ");
// Cyrillic, CR LF, tabs and enough text for several radix-64 lines.
const QString kPlain = QStringLiteral("Пароль от почты:\tqwerty-ЁЖ\r\n\r\nВторая строка\t\tс табуляцией; и длинная, "
                                      "чтобы шифр занял больше одной строки в 76 символов.\r\n");

// The note box P4: text and selection in CR LF positions, with every write recorded.
class FakeNoteBox final : public INoteBox
{
public:
    NoteSelection noteSelection() const override { return {text, start, length}; }
    QString selectedText() const override { return text.mid(start, length); }
    // The selection then covers the inserted text from the same start, which is how tests read a
    // new cript block back with selectedText.
    void replaceSelection(const QString& s) override
    {
        writes.push_back(QStringLiteral("replaceSelection"));
        text.replace(start, length, s);
        length = int(s.size());
    }
    // The write is recorded even while disconnected, so a test can see the attempt although text
    // stays as it was; a connected write also collapses the selection to 0, 0.
    void replaceAllText(const QString& s) override
    {
        writes.push_back(QStringLiteral("replaceAllText"));
        if (!connected)
            return;
        text = s;
        start = length = 0;
    }
    // Unlike replaceAllText, this leaves the selection as it was.
    void setLargeText(const QString& s) override
    {
        writes.push_back(QStringLiteral("setLargeText"));
        if (connected)
            text = s;
    }
    void selectRange(int s, int l) override
    {
        start = s;
        length = l;
    }
    void selectAllText() override
    {
        start = 0;
        length = int(text.size());
    }
    void focus() override {}

    // Selects the first occurrence of part. ASSERT_GE in a void helper returns only from the
    // helper, so a missing part fails the test while the caller carries on.
    void select(const QString& part)
    {
        start = int(text.indexOf(part));
        ASSERT_GE(start, 0);
        length = int(part.size());
    }

    QString text;
    int start = 0;
    int length = 0;
    // When false, replaceAllText and setLargeText record their call but keep the text.
    bool connected = true;
    // Names of the write methods in call order; selection changes are not recorded.
    std::vector<QString> writes;
};

// Frm4 as the commands see it; the log shows the order of locks, writes and messages.
class FakeWindow final : public IEncryptionWindow
{
public:
    bool isLoaded() const override { return loaded; }
    // Each call is appended, so one command run shows up as true followed by false.
    void lockElements(bool bLock) override { locks.push_back(bLock); }
    // When false, the commands make no lockElements calls, as the connection test checks.
    bool loaded = true;
    std::vector<bool> locks;
};

class CriptCommandsTest : public ::testing::Test
{
protected:
    // The same key name is passed to block(), so blocks made there decrypt under the fixture's
    // keys.
    CriptCommandsTest() { keys.startUp(QStringLiteral("Вход3")); }

    // A cript block of the text under the key, made by the command itself on a scratch note.
    QString block(const QString& plain, const QString& key)
    {
        // A fresh CryptState started with key makes key the one in force for this scratch run
        // only, leaving the fixture's state alone.
        CryptState k;
        k.startUp(key);
        FakeNoteBox scratch;
        scratch.text = plain;
        FakeMessages m;
        FakeWindow w;
        // Whole note (true, true) on the scratch box, so scratch.text becomes the tagged block;
        // the expectations below catch a refusal message.
        EXPECT_TRUE(CriptCommands(k, scratch, m, w).EncryptNoteSelection(true, true));
        EXPECT_TRUE(m.messages.empty());
        return scratch.text;
    }

    // Message texts in call order, for comparison as one QStringList.
    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : messages.messages)
            out << m.text;
        return out;
    }

    CryptState keys;
    FakeNoteBox note;
    FakeMessages messages;
    FakeWindow window;
    // Declared last because members are initialised in declaration order, so the four objects
    // passed to CriptCommands already exist.
    CriptCommands commands{keys, note, messages, window};
};

TEST_F(CriptCommandsTest, WholeNoteRoundTripIsByteForByteAndUndoable)
{
    note.text = kPlain;
    ASSERT_TRUE(commands.EncryptNoteSelection(true, true));
    EXPECT_TRUE(note.text.startsWith(QStringLiteral("<cript>")));
    EXPECT_TRUE(note.text.endsWith(QStringLiteral("</cript>")));
    EXPECT_FALSE(note.text.contains(QStringLiteral("Пароль")));
    // Several lines of 76, broken with CR LF only.
    const QString body = note.text.mid(7, note.text.size() - 15);
    EXPECT_GE(body.count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(body.split(QStringLiteral("\r\n")).first().size(), 76);
    // The body may hold letters, digits, space, + and = and CR LF, and nothing else.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[ a-zA-Z0-9+=\r\n]+$")).match(body).hasMatch());

    ASSERT_TRUE(commands.DecryptNoteSelection(true));
    EXPECT_EQ(note.text, kPlain);
    // One undoable edit each; the commands never reset the undo history and save nothing.
    EXPECT_EQ(note.writes, (std::vector<QString>{"replaceAllText", "replaceAllText"}));
    // Two runs, each locking the window before its work and unlocking it after.
    EXPECT_EQ(window.locks, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CriptCommandsTest, EmptyNoteAndNothingSelected)
{
    // An empty note still encrypts, giving the tags with nothing between them.
    EXPECT_TRUE(commands.EncryptNoteSelection(true, true));
    EXPECT_EQ(note.text, QStringLiteral("<cript></cript>"));

    note.text = QStringLiteral("текст");
    note.writes.clear();
    window.locks.clear();
    // The first run left the selection at 0, 0, so with the selection flag false both commands
    // find nothing to work on, return false, and neither lock nor write.
    EXPECT_FALSE(commands.EncryptNoteSelection(false, true));
    EXPECT_FALSE(commands.DecryptNoteSelection(false));
    EXPECT_EQ(note.text, QStringLiteral("текст"));
    EXPECT_TRUE(note.writes.empty());
    EXPECT_TRUE(window.locks.empty());
}

TEST_F(CriptCommandsTest, SelectionRoundTripAndWrongKey)
{
    note.text = QStringLiteral("до\r\nсекрет: 12345\r\nпосле");
    note.select(QStringLiteral("секрет: 12345"));
    ASSERT_TRUE(commands.EncryptNoteSelection(false, true));
    // replaceSelection set the length to the block's size, so the selection is exactly the new
    // block.
    const QString cript = note.selectedText(); // the new block is selected
    EXPECT_TRUE(cript.startsWith(QStringLiteral("<cript>")) && cript.endsWith(QStringLiteral("</cript>")));
    EXPECT_TRUE(note.text.startsWith(QStringLiteral("до\r\n")) && note.text.endsWith(QStringLiteral("\r\nпосле")));

    // Under another key: nothing changes, and the user is told.
    keys.setCurrentKey(kOtherKey);
    const QString encrypted = note.text;
    // A failed decryption still returns true, since the command ran and reported.
    EXPECT_TRUE(commands.DecryptNoteSelection(false));
    EXPECT_EQ(note.text, encrypted);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Текст не расшифрован")));
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Расшифровать"));
    EXPECT_EQ(window.locks, (std::vector<bool>{true, false, true, false}));

    // An empty current key means the default key, which encrypted it.
    keys.setCurrentKey(QString());
    EXPECT_TRUE(commands.DecryptNoteSelection(false));
    EXPECT_EQ(note.text, QStringLiteral("до\r\nсекрет: 12345\r\nпосле"));
    EXPECT_EQ(note.selectedText(), QStringLiteral("секрет: 12345"));
    // Both the encryption and the decryption went through replaceSelection, leaving the text
    // around the selection untouched.
    EXPECT_EQ(note.writes, (std::vector<QString>{"replaceSelection", "replaceSelection"}));
}

TEST_F(CriptCommandsTest, CipherTextWithTheEditorsLineBreaksDecrypts)
{
    note.text = kPlain;
    ASSERT_TRUE(commands.EncryptNoteSelection(true, false));
    const QString cipher = note.text;
    ASSERT_TRUE(cipher.contains(QStringLiteral("\r\n")));
    // Each pass starts from the original cipher text and swaps its CR LF for LF, CR or the Unicode
    // paragraph separator; every variant must decrypt to kPlain.
    for (const QString& lineBreak : {QStringLiteral("\n"), QStringLiteral("\r"), QString(QChar::ParagraphSeparator)}) {
        note.text = QString(cipher).replace(QStringLiteral("\r\n"), lineBreak);
        EXPECT_TRUE(commands.DecryptNoteSelection(true));
        EXPECT_EQ(note.text, kPlain);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CriptCommandsTest, DecryptAllMendsTheEditorsLineBreaksInEveryBlock)
{
    const QString first = block(kPlain, QStringLiteral("Вход3"));
    const QString second = block(QStringLiteral("второй блок"), QStringLiteral("Вход3"));
    ASSERT_TRUE(first.contains(QStringLiteral("\r\n")));
    for (const QString& lineBreak : {QStringLiteral("\n"), QStringLiteral("\r"), QString(QChar::ParagraphSeparator)}) {
        // Traces the code unit of the break in use: 10, 13 or 8233.
        SCOPED_TRACE(int(lineBreak.front().unicode()));
        // Only the cipher text's own line breaks change; the note's around the blocks stay CR LF.
        note.text = QString(first).replace(QStringLiteral("\r\n"), lineBreak) + QStringLiteral("\r\nи\r\n") + second;
        messages.messages.clear();
        EXPECT_TRUE(commands.DecryptAllCriptBlocks(false));
        // The first block comes back with its CR LF plaintext, and the text between the blocks
        // keeps its CR LF.
        EXPECT_EQ(note.text, kPlain + QStringLiteral("\r\nи\r\nвторой блок"));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, QStringLiteral("Все блоки (2) успешно расшифрованы!"));
    }
}

TEST_F(CriptCommandsTest, WhatTheCodePageCannotCarryIsRefused)
{
    struct Case
    {
        QString text;
        QString key;
        bool refused;
    };
    // Characters outside code page 1251 in the text or in the key make the command refuse.
    const Case cases[] = {
        {QStringLiteral("café"), QStringLiteral("Вход3"), true},
        {QStringLiteral("smile 😀"), QStringLiteral("Вход3"), true},
        {QStringLiteral("漢字"), QStringLiteral("Вход3"), true},
        {QStringLiteral("текст"), QStringLiteral("éключ"), true},
        {QStringLiteral("текст"), QStringLiteral("ключ😀"), true},
        // Only the key check characters have to survive the code page.
        {QStringLiteral("текст"), QStringLiteral("кл漢юч"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.key.toStdString());
        keys.setCurrentKey(c.key);
        note.text = c.text;
        note.writes.clear();
        messages.messages.clear();
        window.locks.clear();
        // The refused case also locks once and unlocks once.
        EXPECT_TRUE(commands.EncryptNoteSelection(true, true)); // a refusal is a run too
        EXPECT_EQ(window.locks, (std::vector<bool>{true, false}));
        if (c.refused) {
            EXPECT_EQ(note.text, c.text);
            EXPECT_TRUE(note.writes.empty());
            ASSERT_EQ(messages.messages.size(), 1u);
            // simplified() folds the message's line breaks and runs of spaces into single spaces
            // before the compare.
            EXPECT_EQ(messages.messages[0].text.simplified(),
                      QStringLiteral("Текст или ключ содержит символы, которые невозможно зашифровать (кодовая "
                                     "страница 1251). Шифрование отменено."));
            EXPECT_EQ(messages.messages[0].title, QStringLiteral("Шифрование"));
            EXPECT_EQ(messages.messages[0].icon, MsgIcon::Exclamation);
        } else {
            EXPECT_TRUE(messages.messages.empty());
            // The accepted case must also round-trip.
            EXPECT_TRUE(commands.DecryptNoteSelection(true));
            EXPECT_EQ(note.text, c.text);
        }
    }
}

TEST_F(CriptCommandsTest, ACipherFailureIsShownOnceAndChangesNothing)
{
    // Nothing left once the "=" are gone: the class reports it.
    note.text = QStringLiteral("<cript>====</cript>");
    // Returns true because the command ran; the note is untouched and one message is shown.
    EXPECT_TRUE(commands.DecryptNoteSelection(true));
    EXPECT_EQ(note.text, QStringLiteral("<cript>====</cript>"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Остановлено по ошибке:"));
    EXPECT_TRUE(note.writes.empty());
    EXPECT_EQ(window.locks, (std::vector<bool>{true, false}));
}

TEST_F(CriptCommandsTest, DecryptAllReportsBlocksOfOtherKeys)
{
    const QString a = block(QStringLiteral("первый"), QStringLiteral("Вход3"));
    const QString b = block(QStringLiteral("чужой"), kOtherKey);
    QString c = block(QStringLiteral("третий\r\nблок"), QStringLiteral("Вход3"));
    // Tags in other letter cases are found and replaced with the body.
    c.replace(QStringLiteral("<cript>"), QStringLiteral("<CRIPT>")).replace(QStringLiteral("</cript>"), QStringLiteral("</Cript>"));
    note.text = QStringLiteral("A: ") + a + QStringLiteral("\r\nB: ") + b + QStringLiteral("\r\nC: ") + c;
    // The selection has no effect on DecryptAllCriptBlocks, which reads the whole note.
    note.select(QStringLiteral("A: ")); // whatever is selected

    EXPECT_TRUE(commands.DecryptAllCriptBlocks(false));
    // Blocks a and c are replaced by their plaintext and b stays as it was, all in one write.
    EXPECT_EQ(note.text, QStringLiteral("A: первый\r\nB: ") + b + QStringLiteral("\r\nC: третий\r\nблок"));
    EXPECT_EQ(note.writes, (std::vector<QString>{"replaceAllText"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Успешно, с предупреждениями.."));
    EXPECT_EQ(messages.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Статистика обработки:\r\n"
                             "Обнаружено блоков:\t3\r\n"
                             "Корректно расшифровано:\t2\r\n"
                             "НЕ расшифровано:\t\t1\r\n\r\n"
                             "Предупреждение:\r\n"
                             "В ходе расшифровки для (1) блоков НЕ ПОДОШЕЛ установленный в\r\n"
                             "настоящее время ключ. Во избежание порчи текста эти блоки не\r\n"
                             "были расшифрованы (оставлены в первоначальном состоянии).\r\n"
                             "При необходимости их расшифровки необходимо установить\r\n"
                             "корректный ключ и повторить команду."));
    EXPECT_EQ(window.locks, (std::vector<bool>{true, false}));

    // Nothing decrypted at all.
    messages.messages.clear();
    // After the first run only b is still a block, so a third key finds one block and opens none.
    keys.setCurrentKey(QStringLiteral("третий ключ"));
    EXPECT_TRUE(commands.DecryptAllCriptBlocks(false));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Безуспешно.."));
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Обнаружено блоков:\t1\r\n")));
}

TEST_F(CriptCommandsTest, DecryptAllCases)
{
    const QString x = block(QStringLiteral("икс"), QStringLiteral("Вход3"));
    // The body of x without its tags, used to build an opening tag that has no closing tag.
    const QString xBody = x.mid(7, x.size() - 15);
    struct Case
    {
        QString note;
        bool result;
        QString expected;
        QString message;
        QString title;
    };
    const QString none = QStringLiteral("Текст, обернутый тегами\r\n<cript> .. </cript> не обнаружен!");
    // An empty note or a note with no tags returns false. An unclosed opening tag or an empty
    // block counts as zero blocks but still returns true.
    const Case cases[] = {
        {QString(), false, QString(), QStringLiteral("Текст заметки не обнаружен!"), QStringLiteral("Расшифровать")},
        {QStringLiteral("без блоков"), false, QStringLiteral("без блоков"), none, QStringLiteral("Расшифровать")},
        {QStringLiteral("a <cript>") + xBody, true, QStringLiteral("a <cript>") + xBody,
         QStringLiteral("Все блоки (0) успешно расшифрованы!"), QStringLiteral("Расшифровать все блоки")},
        {QStringLiteral("a <cript></cript> b"), true, QStringLiteral("a <cript></cript> b"),
         QStringLiteral("Все блоки (0) успешно расшифрованы!"), QStringLiteral("Расшифровать все блоки")},
        {x + QStringLiteral(" = ") + x, true, QStringLiteral("икс = икс"),
         QStringLiteral("Все блоки (2) успешно расшифрованы!"), QStringLiteral("Расшифровать все блоки")},
        // An opening tag followed by another one is no block, even when what lies between them
        // would decrypt: only the closed block counts.
        {QStringLiteral("<cript>") + xBody + x, true, QStringLiteral("<cript>") + xBody + QStringLiteral("икс"),
         QStringLiteral("Все блоки (1) успешно расшифрованы!"), QStringLiteral("Расшифровать все блоки")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.left(40).toStdString());
        note.text = c.note;
        messages.messages.clear();
        EXPECT_EQ(commands.DecryptAllCriptBlocks(false), c.result);
        EXPECT_EQ(note.text, c.expected);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(messages.messages[0].title, c.title);
        EXPECT_EQ(messages.messages[0].icon, c.result ? MsgIcon::Information : MsgIcon::Exclamation);

        messages.messages.clear();
        note.text = c.note;
        // With the argument true, the cases that return false show no message, while the others
        // still report their summary.
        commands.DecryptAllCriptBlocks(true);
        EXPECT_EQ(messages.messages.empty(), !c.result);
    }
}

TEST_F(CriptCommandsTest, DecryptAllReplacesByPosition)
{
    // The first block's plaintext holds a copy of the second block: a search for the second block
    // in the text built so far would find the copy.
    const QString second = block(QStringLiteral("второй"), QStringLiteral("Вход3"));
    const QString first = block(QStringLiteral("копия: ") + second, QStringLiteral("Вход3"));
    note.text = first + QStringLiteral(" | ") + second;
    EXPECT_TRUE(commands.DecryptAllCriptBlocks(true));
    EXPECT_EQ(note.text, QStringLiteral("копия: ") + second + QStringLiteral(" | второй"));
}

TEST_F(CriptCommandsTest, DamagedCipherTextNeverCostsThePassage)
{
    const QString original = block(kPlain, QStringLiteral("Вход3"));
    // One character changed in every place of the cipher text: the block is refused and stays,
    // or it is replaced by one undoable edit, never by a reset of the text.
    int refused = 0;
    // Starts after "<cript>", stops before "</cript>", and steps by 5 to sample positions across
    // the body.
    for (qsizetype i = 7; i < original.size() - 8; i += 5) {
        // Line breaks and padding are skipped, so each change hits a cipher character.
        if (original[i] == u'\r' || original[i] == u'\n' || original[i] == u'=')
            continue;
        QString damaged = original;
        // Swaps to 'a', or to 'b' when the character already is 'a', so the text always changes.
        damaged[i] = damaged[i] == u'a' ? u'b' : u'a';
        note.text = damaged;
        note.writes.clear();
        commands.DecryptAllCriptBlocks(true);
        // Refused or not, each run makes exactly one replaceAllText write.
        EXPECT_EQ(note.writes, (std::vector<QString>{"replaceAllText"}));
        if (note.text == damaged)
            ++refused;
    }
    EXPECT_GT(refused, 0);

    // The last group holds the padding and the last key check character: damage there is refused.
    QString tail = original;
    // Three characters before the closing tag lies inside the last group.
    const qsizetype at = tail.lastIndexOf(QStringLiteral("</cript>")) - 3;
    tail[at] = tail[at] == u'a' ? u'b' : u'a';
    note.text = tail;
    commands.DecryptAllCriptBlocks(true);
    EXPECT_EQ(note.text, tail);
}

TEST_F(CriptCommandsTest, WrittenBackOnlyWhileConnectedAndLockedOnlyWhenTheWindowIsOpen)
{
    window.loaded = false;
    note.connected = false;
    note.text = kPlain;
    // The command returns true, but the disconnected note keeps its text and the unloaded window
    // gets no lock calls.
    EXPECT_TRUE(commands.EncryptNoteSelection(true, true));
    EXPECT_EQ(note.text, kPlain);
    EXPECT_TRUE(window.locks.empty());
}

TEST_F(CriptCommandsTest, MenuHandlersOfferThemselvesToTheRecorderFirst)
{
    note.text = QStringLiteral("a секрет b");
    note.select(QStringLiteral("секрет"));
    std::vector<QString> offered;
    bool take = true;
    // The recorder logs each handler's name and returns take; while take is true, the handlers do
    // nothing further.
    const RecorderOffer recorder = [&](const QString& name) {
        offered.push_back(name);
        return take;
    };
    commands.mnu6gd_Click(recorder);
    commands.mnu6ge_Click(recorder);
    EXPECT_EQ(offered, (std::vector<QString>{"mnu6gd_Click", "mnu6ge_Click"}));
    EXPECT_EQ(note.text, QStringLiteral("a секрет b"));
    EXPECT_TRUE(messages.messages.empty());

    take = false;
    commands.mnu6gd_Click(recorder); // wraps without encrypting
    EXPECT_EQ(note.text, QStringLiteral("a <cript>секрет</cript> b"));
    // An empty selection makes the wrap handler report instead of wrapping.
    note.length = 0;
    commands.mnu6gd_Click(recorder);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Не обнаружен выделенный текст!")});
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Обернуть выделенный текст"));
    // Plain text in tags is no cipher text under any key: reported, left as it is.
    commands.mnu6ge_Click(recorder);
    EXPECT_EQ(note.text, QStringLiteral("a <cript>секрет</cript> b"));
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].title, QStringLiteral("Безуспешно.."));
}

// Hands out fixed fractions.
class FixedDoubles final : public tools::IRandomSource
{
public:
    // Returns 0, 1/97, … 96/97 in turn and then repeats, so it never returns 1.0.
    double nextDouble() override { return (n++ % 97) / 97.0; }
    int n = 0;
};

TEST(KeyGeneration, AsksUntilTheLengthFitsAndRemembersIt)
{
    FakeMessages messages;
    FixedDoubles random;
    // Starts at kFirstKeyLength, shown as the first prompt's initial value "25".
    int last = kFirstKeyLength;
    const QString prompt = QStringLiteral("Введите длину генерируемого ключа (от 1 до 10000 символов).\r\n\r\n"
                                          "Если сгенерированный ключ Вас устроит- не забудьте его ПРИНЯТЬ (кнопка "
                                          "Установить).");
    // "0" and "10001" are out of range and the empty answer is rejected; "2.5" is accepted as
    // length 2.
    messages.inputAnswers = {QStringLiteral("0"), QStringLiteral("10001"), QString(), QStringLiteral("2.5")};
    const std::optional<QString> key = AskAndGenerateKey(messages, last, random);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 2);
    EXPECT_EQ(last, 2);
    ASSERT_EQ(messages.inputs.size(), 4u);
    EXPECT_EQ(messages.inputs[0].prompt, prompt);
    EXPECT_EQ(messages.inputs[0].title, QStringLiteral("Генерация нового ключа"));
    EXPECT_EQ(messages.inputs[0].initial, QStringLiteral("25"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(messages.inputs[i].prompt, QStringLiteral("Ввод ошибочен!\r\n\r\n") + prompt);

    messages.inputs.clear();
    // Each call takes one answer here: "10000" gives 10000, then "3,5" gives 3, then "3.5 символа"
    // gives 4.
    messages.inputAnswers = {QStringLiteral("10000"), QStringLiteral("3,5"), QStringLiteral("3.5 символа")};
    const std::optional<QString> longest = AskAndGenerateKey(messages, last, random);
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->size(), 10000);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Za-z]+$")).match(*longest).hasMatch());
    EXPECT_EQ(messages.inputs[0].initial, QStringLiteral("2")); // the last accepted length
    EXPECT_EQ(AskAndGenerateKey(messages, last, random)->size(), 3);
    EXPECT_EQ(AskAndGenerateKey(messages, last, random)->size(), 4); // halves to even

    // A cancelled prompt returns no key and keeps the last accepted length at 4.
    messages.inputAnswers = {std::nullopt};
    EXPECT_FALSE(AskAndGenerateKey(messages, last, random));
    EXPECT_EQ(last, 4);
}

TEST(KeyGeneration, KeyBoxComparesWithTheKeyInForce)
{
    CryptState keys;
    keys.startUp(QStringLiteral("Вход3"));
    // With no current key, the default key is the one in force.
    keys.setCurrentKey(QString());
    EXPECT_TRUE(ShowsKeyInForce(QStringLiteral("Вход3"), keys));
    EXPECT_FALSE(ShowsKeyInForce(QStringLiteral("Вход"), keys));
    keys.setCurrentKey(QStringLiteral("abc"));
    EXPECT_TRUE(ShowsKeyInForce(QStringLiteral("abc"), keys));
    EXPECT_FALSE(ShowsKeyInForce(QStringLiteral("Вход3"), keys));
}

} // namespace
} // namespace qvl::crypto
