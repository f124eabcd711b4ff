/*
 * Tests the dialog that edits a processing item's parameters. EditItemParameters asks through a
 * fake message host for each value the item's operation needs, stores the answers in the item's
 * params, and rewrites the item text with a bracketed suffix, calling a callback after every
 * change. The Edit helper runs one session with scripted answers and returns the final item, each
 * text the callback saw, and the recorded input requests. Several tests also run ProcessText on
 * the edited item to show that the stored values take effect.
 */
#include "support/fake_host.h"
#include "tools/processing.h"
#include "tools/processingparams.h"
#include "tools/textops.h"
#include "tools_fakes.h"

#include <gtest/gtest.h>

using namespace qvl::tools;
using qvl::tools::testing::U;

namespace {

using Answers = std::deque<std::optional<QString>>;

// Builds an item the way a fresh list entry looks: the operation's bare name as its text, checked,
// and the operation's default params.
ProcessingItem NewItem(TextOperation op)
{
    return {OperationName(op), true, DefaultOperationParams(op)};
}

struct Edited
{
    ProcessingItem item;
    std::vector<QString> shown; // the item text after every change, first the empty suffix
    // Each input request the fake recorded, in order, with its prompt, title and initial value.
    std::vector<qvl::test::FakeMessages::RecordedInput> asked;
};

// Answers are consumed front to back, and an empty optional plays a cancelled dialog. An empty
// Answers list leaves every value at its initial one, as the tests passing {} show.
Edited Edit(ProcessingItem item, Answers answers)
{
    qvl::test::FakeMessages messages;
    messages.inputAnswers = std::move(answers);
    Edited out;
    // The callback copies the text at each change, so shown holds every intermediate state, not
    // just the final one.
    EditItemParameters(item, messages, [&](const ProcessingItem& now) { out.shown.push_back(now.text); });
    // The item is taken by value and edited in place, so copying it after the call captures the
    // final state.
    out.item = item;
    out.asked = messages.inputs;
    return out;
}

// Both code-page steps show this same prompt; only the title tells "from" from "to".
const QString kCodePagePrompt = U("Введите ЦИФРОВОЕ значение кодовой страницы.\r\nНапример: 1251 (WIN), 866 (DOS), "
                                  "20866 (KOI8R), 21866 (KOI8U), 28595 (ISO_8859_5), 65001 (UTF8) или другую.");

// Answers 866 then 1251 give three texts: both brackets empty, then "from" filled, then both
// filled. Each step's initial value is the stored param for that step (1251 in both here), so the
// first answer does not carry into the second prompt. The titles add " (from)" and " (to)" to the
// name.
TEST(ProcessingParams, TheItemTextShowsTheAnswersAsTheyComeIn)
{
    const QString cp = OperationName(TextOperation::ChangeCodePage);
    const Edited e = Edit(NewItem(TextOperation::ChangeCodePage), {U("866"), U("1251")});
    EXPECT_EQ(e.shown, (std::vector<QString>{cp + U(" (from [] to [])"), cp + U(" (from [866] to [])"),
                                             cp + U(" (from [866] to [1251])")}));
    EXPECT_EQ(e.item.text, U("Изменить кодировку текста (from [866] to [1251])"));
    EXPECT_EQ(e.item.params, (QStringList{U("866"), U("1251")}));
    ASSERT_EQ(e.asked.size(), 2u);
    EXPECT_EQ(e.asked[0].prompt, kCodePagePrompt);
    EXPECT_EQ(e.asked[1].prompt, kCodePagePrompt);
    EXPECT_EQ(e.asked[0].title, cp + U(" (from)"));
    EXPECT_EQ(e.asked[1].title, cp + U(" (to)"));
    EXPECT_EQ(e.asked[0].initial, U("1251"));
    EXPECT_EQ(e.asked[1].initial, U("1251"));
    // Editing never touches the checked flag.
    EXPECT_TRUE(e.item.checked);
}

// Covers the four multi-step text operations. Unlike the code-page steps, the title here is the
// bare operation name. Each step's initial value is the default param at the same index.
TEST(ProcessingParams, EveryStepAsksWithItsPromptTitleAndCurrentValue)
{
    const struct
    {
        TextOperation op;
        std::vector<QString> prompts;
    } cases[] = {
        {TextOperation::ReplaceQuotePairs,
         {U("Задайте левый(ые) искомый(е) символы (искомая кавычка слева). Шаг 1 из 4."),
          U("Задайте правый(ые) искомый(е) символы (искомая кавычка справа). Шаг 2 из 4."),
          U("Задайте левый(ые) заменяемый(е) символы (заменяемая кавычка слева). Шаг 3 из 4."),
          U("Задайте правый(ые) заменяемый(е) символы (заменяемая кавычка справа). Шаг 4 из 4.")}},
        {TextOperation::ReplaceText,
         {U("Задайте искомый(е) символ(ы), которые должны быть заменены другим(и). Шаг 1 из 2."),
          U("Задайте заменяемый(е) символ(ы), которыми будут заменены предыдущие указанные символы. Шаг 2 из 2.")}},
        {TextOperation::KeepOnlyChars,
         {U("Укажите символы, которые должны остаться в тексте. Шаг 1 из 2."),
          U("Укажите символ или набор символов, который будет замещать КАЖДЫЙ из удаляемых символов "
            "(по-умолчанию пустая строка). Шаг 2 из 2.")}},
        {TextOperation::RemoveChars,
         {U("Укажите символы, которые должны быть удалены из текста. Шаг 1 из 2."),
          U("Укажите символ или набор символов, который будет замещать КАЖДЫЙ из удаляемых символов "
            "(по-умолчанию пустая строка). Шаг 2 из 2.")}},
    };
    for (const auto& c : cases) {
        const Edited e = Edit(NewItem(c.op), {});
        // The count must match before indexing asked below; the operation name is streamed so a
        // failure names the case.
        ASSERT_EQ(e.asked.size(), c.prompts.size()) << OperationName(c.op).toStdString();
        const QStringList defaults = DefaultOperationParams(c.op);
        for (size_t i = 0; i < c.prompts.size(); ++i) {
            EXPECT_EQ(e.asked[i].prompt, c.prompts[i]);
            EXPECT_EQ(e.asked[i].title, OperationName(c.op));
            EXPECT_EQ(e.asked[i].initial, defaults.at(qsizetype(i)));
        }
        // OK throughout keeps the values.
        EXPECT_EQ(e.item.params, defaults);
    }
}

// Pins the suffix format of each operation. Empty answers keep the defaults, so the default suffix
// shows. The bracket answers show values are put inside the brackets as written, with no escaping.
TEST(ProcessingParams, SuffixesOfTheFiveOperations)
{
    const struct
    {
        TextOperation op;
        QStringList answers;
        QString text;
    } cases[] = {
        {TextOperation::ReplaceQuotePairs, {}, U("Заменить одни парные кавычки на другие ([\"]..[\"] на [«]..[»])")},
        {TextOperation::ReplaceQuotePairs,
         {U("["), U("]"), U("[["), U("]]")},
         U("Заменить одни парные кавычки на другие ([[]..[]] на [[[]..[]]])")},
        {TextOperation::ReplaceText, {U("a"), U("b")}, U("Заменить один символ(ы) другим(и) ([a] заменить [b])")},
        {TextOperation::KeepOnlyChars, {}, U("Оставить только указанные символы ([asd] заменить [])")},
        {TextOperation::RemoveChars, {}, U("Очистить строку от указанных символов ([абв] заменить [])")},
    };
    for (const auto& c : cases) {
        Answers answers;
        // Converts the plain answers to non-cancelled optionals.
        for (const QString& a : c.answers)
            answers.push_back(a);
        EXPECT_EQ(Edit(NewItem(c.op), answers).item.text, c.text);
    }
}

// A cancel stores an empty string in that slot instead of keeping the old value, and the remaining
// steps still ask. With all four quotes empty, ProcessText leaves the text alone. With ReplaceText
// and an empty replacement, each match is deleted: "мой" becomes "м", "стройный" becomes "стрный",
// "бой" becomes "б".
TEST(ProcessingParams, CancelStoresEmptyAndTheLaterStepsStillRun)
{
    const Edited quotes =
        Edit(NewItem(TextOperation::ReplaceQuotePairs), {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(quotes.asked.size(), 4u);
    EXPECT_EQ(quotes.item.text, U("Заменить одни парные кавычки на другие ([]..[] на []..[])"));
    EXPECT_EQ(quotes.item.params, (QStringList{QString(), QString(), QString(), QString()}));
    const QString text = U("\"да\" и \"нет\"");
    EXPECT_EQ(ProcessText({quotes.item}, text).text, text);

    const Edited replace = Edit(NewItem(TextOperation::ReplaceText), {U("ой"), std::nullopt});
    EXPECT_EQ(replace.item.params, (QStringList{U("ой"), QString()}));
    EXPECT_EQ(ProcessText({replace.item}, U("мой стройный бой")).text, U("м стрный б"));

    const Edited first = Edit(NewItem(TextOperation::ReplaceText), {std::nullopt, U("x")});
    // Cancelling only the first step empties just the search value; the second step still stores
    // "x".
    EXPECT_EQ(first.item.text, U("Заменить один символ(ы) другим(и) ([] заменить [x])"));
}

// Code-page answers are stored as numbers. A cancel, a non-number, an empty string and 99999999999
// all store "0", blanks around a number are trimmed, and "-5" is kept as written.
TEST(ProcessingParams, ACodePageThatIsNoNumberStoresZero)
{
    const struct
    {
        Answers answers;
        QStringList params;
    } cases[] = {
        {{U("866"), std::nullopt}, {U("866"), U("0")}},   {{std::nullopt, U("1251")}, {U("0"), U("1251")}},
        {{U("DOS"), U(" 20866 ")}, {U("0"), U("20866")}}, {{U("99999999999"), U("")}, {U("0"), U("0")}},
        {{U("-5"), U("65001")}, {U("-5"), U("65001")}},
    };
    for (const auto& c : cases) {
        const Edited e = Edit(NewItem(TextOperation::ChangeCodePage), c.answers);
        EXPECT_EQ(e.item.params, c.params);
        // The text is built from the expected params, so the suffix always agrees with what was
        // stored.
        EXPECT_EQ(e.item.text,
                  U("Изменить кодировку текста (from [") + c.params[0] + U("] to [") + c.params[1] + U("])"));
    }
    // Passed over: the text stays.
    const Edited cancelled = Edit(NewItem(TextOperation::ChangeCodePage), {std::nullopt, std::nullopt});
    // With both values 0, ProcessText returns its input unchanged.
    EXPECT_EQ(cancelled.item.text, U("Изменить кодировку текста (from [0] to [0])"));
    EXPECT_EQ(ProcessText({cancelled.item}, U("текст")).text, U("текст"));
}

// Reopening a set item and answering OK at every step returns an identical item. Step 3 starts
// from the stored third value, not from the default.
TEST(ProcessingParams, ReopeningWithOkThroughoutLeavesTheItemAsItWas)
{
    const ProcessingItem set = Edit(NewItem(TextOperation::ReplaceQuotePairs), {U("'"), U("'"), U("„"), U("“")}).item;
    const Edited again = Edit(set, {});
    EXPECT_EQ(again.item, set);
    EXPECT_EQ(again.asked[2].initial, U("„"));
}

// Walks every TextOperation by index. Operations with empty default params return false, ask
// nothing and leave the item equal to a fresh one. The others return true and ask.
// OperationWithParametersOf matches the name only at the very start of the text and by exact case:
// a leading blank or a lower-case first letter gives nullopt.
TEST(ProcessingParams, OnlyTheFiveOperationsAskAndOnlyByTheStartOfTheText)
{
    for (int i = 0; i < kOperationCount; ++i) {
        const auto op = static_cast<TextOperation>(i);
        const bool hasParams = !DefaultOperationParams(op).isEmpty();
        ProcessingItem item = NewItem(op);
        qvl::test::FakeMessages messages;
        // The two-argument call, with no change callback.
        EXPECT_EQ(EditItemParameters(item, messages), hasParams) << i;
        EXPECT_EQ(messages.inputs.empty(), !hasParams) << i;
        if (!hasParams) {
            EXPECT_EQ(item, NewItem(op));
        }
    }
    EXPECT_EQ(OperationWithParametersOf(U("Изменить кодировку текста (from [1] to [2])")),
              TextOperation::ChangeCodePage);
    EXPECT_EQ(OperationWithParametersOf(U("изменить кодировку текста")), std::nullopt);
    EXPECT_EQ(OperationWithParametersOf(U(" Изменить кодировку текста")), std::nullopt);
}

// A saved item with fewer params than its operation needs is padded with empty strings to full
// length, and all four steps are still asked.
TEST(ProcessingParams, ASavedItemMissingValuesIsFilledUp)
{
    ProcessingItem item{OperationName(TextOperation::ReplaceQuotePairs), true, {U("<")}};
    const Edited e = Edit(item, {});
    EXPECT_EQ(e.item.params, (QStringList{U("<"), QString(), QString(), QString()}));
    EXPECT_EQ(e.asked.size(), 4u);
}

} // namespace
