// In-note search: the match rule, the prompt and its messages, on a note text box of its own.
#include "shell/notesearch.h"
#include "shell/shellstate.h"
#include "support/fake_host.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::shell;

namespace {

// Each row gives a body, a search string, a caret and the expected index. Matching ignores letter
// case, Cyrillic included. It first looks from one past the caret, then once more from 0, and
// gives -1 when neither pass finds anything. With "aaaa"/"aa" and caret 2, the first pass starts
// at 3, where only one "a" is left, so the second pass returns 0. With "ab"/"b" and caret 5, past
// the end, the first pass finds nothing and the second gives 1.
TEST(FindNextMatch, FromJustAfterTheCaretThenOnceFromTheStart)
{
    const struct
    {
        const char16_t* body;
        const char16_t* s;
        int selStart;
        int expected;
    } cases[] = {
        {u"xxABC", u"abc", 0, 2}, {u"абв где", u"ГДЕ", 0, 4}, // Cyrillic letter case
        {u"abc", u"abc", 0, 0},                               // only before the start: found by the second pass
        {u"aaaa", u"aa", 0, 1},                               // overlapping matches, one after the other
        {u"aaaa", u"aa", 1, 2},   {u"aaaa", u"aa", 2, 0},
        {u"ab", u"x", 0, -1},     {u"ab", u"b", 5, 1}, // a caret past the end
        {u"", u"a", 0, -1},
    };
    // On failure the body and the search string are printed, so the failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(FindNextMatch(QString::fromUtf16(c.body), QString::fromUtf16(c.s), c.selStart), c.expected)
            << QString::fromUtf16(c.body).toStdString() << " / " << QString::fromUtf16(c.s).toStdString();
}

// Gives the search a note box of its own inside a plain window, with a fresh ShellState and fake
// messages that record each box and answer prompts from the inputAnswers queue.
class NoteSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::SetConnectedSource({});
        window.resize(300, 200);
        // The box is a child of the window, so the window deletes it; host.noteBox stays null
        // until a test sets it.
        box = new ui::NoteEdit(&window);
    }

    void setNote(const QString& text)
    {
        box->setPlainText(text);
        // The caret goes to 0, so the first search looks from position 1.
        ui::SelectRange(box, 0, 0);
    }

    // Joining title and text with '|' lets one list comparison check both parts of every box, in
    // order.
    QStringList shown() const
    {
        QStringList texts;
        for (const auto& m : messages.messages)
            texts << m.title + QLatin1Char('|') + m.text;
        return texts;
    }

    QWidget window;
    ui::NoteEdit* box = nullptr;
    ShellState shell;
    test::FakeMessages messages;
    // The host is built from members declared above it, so shell, messages and window must stay
    // declared before host.
    NoteSearchHost host{shell, messages, nullptr, &window};
};

// The first search looks from 1 and finds "ab" at 3; the next looks from 4 and finds 10; from 11
// nothing remains, so it wraps to 3. The wrap shows no box, and the uppercase "AB" still selects
// the note's lowercase text.
TEST_F(NoteSearch, RepeatedSearchesWalkTheMatchesAndWrapAround)
{
    host.noteBox = box;
    setNote(QStringLiteral("012ab56789ab"));
    shell.sLastSearchText = QStringLiteral("AB");
    QList<int> starts;
    for (int i = 0; i < 3; ++i) {
        FindNextInNote(host, false);
        starts << ui::GetSelStart(box);
        EXPECT_EQ(ui::GetSelText(box), QStringLiteral("ab"));
    }
    EXPECT_EQ(starts, (QList<int>{3, 10, 3}));
    EXPECT_TRUE(messages.messages.empty());
}

// The start counts each CR LF as two characters: 13 + 2, then 6 + 2, then "третья: " is 8, which
// gives 31.
TEST_F(NoteSearch, MatchOnTheThirdLineSelectsExactlyTheSearchedText)
{
    host.noteBox = box;
    setNote(QStringLiteral("первая строка\r\nвторая\r\nтретья: искомое слово"));
    shell.sLastSearchText = QStringLiteral("ИСКОМОЕ");
    FindNextInNote(host, false);
    EXPECT_EQ(ui::GetSelText(box), QStringLiteral("искомое"));
    EXPECT_EQ(ui::GetSelStart(box), 31);
}

// Five searches give four boxes. An empty note with prompting shows "негде искать". An empty note
// with a remembered text shows nothing. A note with no remembered text shows "нечего искать". A
// cancelled prompt shows "отменен". A miss shows "не найден" with the search text quoted exactly
// as given, markup and all.
TEST_F(NoteSearch, MessagesForNothingToSearchInNothingToSearchForAndNotFound)
{
    host.noteBox = box;
    setNote(QString());
    FindNextInNote(host, true);
    // With a remembered text an empty note shows nothing.
    shell.sLastSearchText = QStringLiteral("x");
    FindNextInNote(host, true);
    setNote(QStringLiteral("abc def"));
    shell.sLastSearchText.clear();
    FindNextInNote(host, false);
    messages.inputAnswers.push_back(std::nullopt);
    FindNextInNote(host, true);
    // Start 4 and length 3 select "def", which the failed search must leave in place.
    ui::SelectRange(box, 4, 3);
    shell.sLastSearchText = QStringLiteral("<b>нет</b>");
    FindNextInNote(host, false);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ошибка :-(|Поиск не возможен!\r\n(негде искать)"),
                                    QStringLiteral("Ошибка :-(|Поиск не возможен!\r\n(нечего искать)"),
                                    QStringLiteral(":-(|Поиск отменен!"),
                                    QStringLiteral("Поиск текста|Текст \"<b>нет</b>\" не найден!")}));
    for (const auto& m : messages.messages) {
        EXPECT_EQ(m.icon, store::MsgIcon::None);
        EXPECT_EQ(m.buttons, store::MsgButtons::Ok);
    }
    // Not found leaves the selection as it was.
    EXPECT_EQ(ui::GetSelText(box), QStringLiteral("def"));
}

// A cancelled prompt (nullopt) returns nullopt and keeps the remembered text. A confirmed empty
// answer is returned and remembered too, wiping "прежний". The prompt proposes the remembered text
// when the argument is empty, and the argument otherwise. No note box is needed here.
TEST_F(NoteSearch, PromptProposesTheRememberedTextAndOnlyAConfirmedAnswerIsRemembered)
{
    shell.sLastSearchText = QStringLiteral("прежний");
    messages.inputAnswers.push_back(std::nullopt);
    EXPECT_EQ(AskSearchText(host, QString()), std::nullopt);
    EXPECT_EQ(shell.sLastSearchText, QStringLiteral("прежний"));
    messages.inputAnswers.push_back(QString());
    EXPECT_EQ(AskSearchText(host, QStringLiteral("задан")), QString());
    EXPECT_EQ(shell.sLastSearchText, QString());
    ASSERT_EQ(messages.inputs.size(), 2u);
    EXPECT_EQ(messages.inputs[0].prompt,
              QStringLiteral("Введите текст для поиска.\r\n\r\nПримечание: для поиска без запроса используйте "
                             "сочетание клавиш Ctrl+F."));
    EXPECT_EQ(messages.inputs[0].title, QStringLiteral("Поиск текста в заметке"));
    EXPECT_EQ(messages.inputs[0].initial, QStringLiteral("прежний"));
    EXPECT_EQ(messages.inputs[1].initial, QStringLiteral("задан"));
}

// The window is shown so the note can take focus. focusWidget records the box even when the window
// is not active, and hasFocus alone would need an active window.
TEST_F(NoteSearch, AskedTextIsSearchedAndFocusGoesToTheNote)
{
    host.noteBox = box;
    window.show();
    setNote(QStringLiteral("один два"));
    messages.inputAnswers.push_back(QStringLiteral("ДВА"));
    FindNextInNote(host, true);
    EXPECT_EQ(shell.sLastSearchText, QStringLiteral("ДВА"));
    EXPECT_EQ(ui::GetSelText(box), QStringLiteral("два"));
    EXPECT_TRUE(box->hasFocus() || window.focusWidget() == box);
}

} // namespace
