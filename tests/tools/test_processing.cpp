/*
 * Tests the text processing run against a fake window. RunProcessingList reads the source that
 * sourceMode picks, passes it through the ticked items via ProcessText, and writes the result
 * back, or shows a message when it refuses. FakeHost records every read in reads and every change
 * in log, so each test checks both which places were touched and in what order. Item builds a list
 * entry from an operation, using its default parameters unless some are given. The last tests call
 * ProcessText directly to pin the size bound that is measured before each step.
 */
#include "tools/processing.h"
#include "tools/textops.h"
#include "tools_fakes.h"

#include <gtest/gtest.h>

using namespace qvl::tools;
using namespace qvl::tools::testing;

namespace {

// The window as the run sees it; every call that changes something is logged in order.
class FakeHost : public ITextProcessingHost
{
public:
    std::vector<ProcessingItem> items() const override { return list; }
    int sourceMode() const override { return mode; }

    // Every read goes through read, so a test can prove that a refused run touched no source at
    // all.
    QString inputText() const override { return read("P1", input); }
    void setOutputText(const QString& text) override { write("P2", output = text); }
    QString noteText() const override { return read("P4", note); }
    void setNoteText(const QString& text) override { write("P4", note = text); }
    QString noteSelectedText() const override { return read("P4 selection", selection); }
    void replaceNoteSelection(const QString& text) override { write("P4 selection", selection = text); }
    void focusNote() override { log.push_back("focus P4"); }
    std::optional<QString> clipboardText() const override
    {
        reads.push_back("clipboard");
        return clipboard;
    }
    // Assigns the optional and then dereferences it, so after a write the clipboard always holds
    // text.
    void setClipboardText(const QString& text) override { write("clipboard", *(clipboard = text)); }
    bool focusNoteTicked() const override { return f1; }
    bool closeAfterRunTicked() const override { return f2; }
    void closeWindow() override { log.push_back("close"); }
    void setMenuEnabled(bool enabled) override { log.push_back(enabled ? "mnu1 on" : "mnu1 off"); }
    void repaint() override { log.push_back("repaint"); }

    std::vector<ProcessingItem> list;
    // Defaults to mode 1, where the result goes to P2.
    int mode = 1;
    bool f1 = false;
    bool f2 = false;
    QString input, output, note, selection;
    std::optional<QString> clipboard;

    std::vector<std::string> log;
    // Mutable because the const read methods append to it.
    mutable std::vector<std::string> reads;

private:
    QString read(const char* what, const QString& value) const
    {
        reads.push_back(what);
        return value;
    }
    // Logs only the place name; the caller's assignment has already stored the text.
    void write(const char* what, const QString&) { log.push_back(std::string("write ") + what); }
};

ProcessingItem Item(TextOperation op, bool checked = true, QStringList params = {})
{
    // An empty params list means the operation's defaults, so an item that needs no parameters at
    // all has to be built by hand, as the unknown-name item below is.
    return {OperationName(op), checked, params.isEmpty() ? DefaultOperationParams(op) : params};
}

using Log = std::vector<std::string>;

TEST(ProcessingRun, NoTickedItemExplainsAndReadsNothing)
{
    // Covers both an empty list and a list whose only item is unticked.
    for (const std::vector<ProcessingItem>& list :
         {std::vector<ProcessingItem>{}, {Item(TextOperation::CollapseSpaces, false)}}) {
        FakeHost host;
        host.list = list;
        host.input = QStringLiteral("a  b");
        FakeMessages messages;
        RunProcessingList(host, messages);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, U("Не выбраны условия обработки,\r\nкоманда отменена."));
        EXPECT_EQ(messages.shown[0].title, U("Обработка текста"));
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
        // The refusal comes before anything else, so no source is read and the menu is never
        // turned off.
        EXPECT_TRUE(host.reads.empty());
        EXPECT_TRUE(host.log.empty());
    }
}

TEST(ProcessingRun, EachModeReadsAndWritesItsOwnPlace)
{
    // Each row gives the expected log. The menu is turned off and the window repainted first, then
    // the target is written. P4 is focused only when f1 is set and the target is P4 or its
    // selection. The menu is turned back on, and close comes last when f2 is set, except in mode
    // 1. Modes 0 and 9 write nothing but still close.
    const struct
    {
        int mode;
        bool f1;
        Log log;
    } cases[] = {
        {1, true, {"mnu1 off", "repaint", "write P2", "mnu1 on"}},
        {2, true, {"mnu1 off", "repaint", "write P4", "focus P4", "mnu1 on", "close"}},
        {3, false, {"mnu1 off", "repaint", "write P4", "mnu1 on", "close"}},
        {4, true, {"mnu1 off", "repaint", "write P4 selection", "focus P4", "mnu1 on", "close"}},
        {5, true, {"mnu1 off", "repaint", "write clipboard", "mnu1 on", "close"}},
        {0, true, {"mnu1 off", "repaint", "mnu1 on", "close"}},
        {9, true, {"mnu1 off", "repaint", "mnu1 on", "close"}},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.mode = c.mode;
        host.f1 = c.f1;
        host.f2 = true;
        // CollapseSpaces then ToUpperCase turns "окно  a" into "ОКНО A"; the other fields confirm
        // that only the chosen source changes.
        host.list = {Item(TextOperation::CollapseSpaces), Item(TextOperation::ToUpperCase)};
        host.input = U("окно  a");
        host.note = U("заметка  b");
        host.selection = U("выделено  c");
        host.clipboard = U("буфер  d");
        FakeMessages messages;
        RunProcessingList(host, messages);
        EXPECT_EQ(host.log, c.log) << "mode " << c.mode;
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(host.output, c.mode == 1 ? U("ОКНО A") : QString());
        EXPECT_EQ(host.note, c.mode == 2 || c.mode == 3 ? U("ЗАМЕТКА B") : U("заметка  b"));
        EXPECT_EQ(host.selection, c.mode == 4 ? U("ВЫДЕЛЕНО C") : U("выделено  c"));
        EXPECT_EQ(host.clipboard, c.mode == 5 ? U("БУФЕР D") : U("буфер  d"));
    }
}

TEST(ProcessingRun, EveryItemPassedOverWritesTheSourceBack)
{
    // Each of these items is skipped without a message: an empty find text, code page 0, an
    // unticked item and a name that matches no operation.
    const std::vector<ProcessingItem> list = {
        Item(TextOperation::ReplaceText),                        // empty text to find
        Item(TextOperation::ChangeCodePage, true, {"0", "866"}), // code page 0
        Item(TextOperation::CollapseSpaces, false),              // unticked
        {QStringLiteral("Нет такой операции"), true, {}},
    };
    FakeMessages messages;
    FakeHost window;
    window.list = list;
    window.input = U("как  есть\r\n");
    RunProcessingList(window, messages);
    // A run that applies nothing still writes its result, and the trailing CRLF of window text
    // comes through unchanged.
    EXPECT_EQ(window.output, window.input);

    FakeHost clip;
    clip.mode = 5;
    clip.list = list;
    clip.clipboard = U("буфер  как есть");
    RunProcessingList(clip, messages);
    // The clipboard is written back even though its text is unchanged; f2 is false, so there is no
    // close.
    EXPECT_EQ(clip.log, (Log{"mnu1 off", "repaint", "write clipboard", "mnu1 on"}));
    EXPECT_EQ(clip.clipboard, U("буфер  как есть"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ProcessingRun, ClipboardTextEntersWithCrLfAndAClipboardWithoutTextStaysUntouched)
{
    FakeMessages messages;
    FakeHost host;
    host.mode = 5;
    host.f2 = true;
    host.list = {Item(TextOperation::TrimLineSpaces)};
    // The lone LF becomes CRLF on entry, so trimming each line gives "один\r\nдва".
    host.clipboard = U(" один \n два ");
    RunProcessingList(host, messages);
    EXPECT_EQ(host.clipboard, U("один\r\nдва"));

    FakeHost image;
    image.mode = 5;
    image.list = host.list;
    // With clipboard left as nullopt, clipboardText returns no text, so the run writes nothing
    // back and the clipboard stays nullopt.
    RunProcessingList(image, messages);
    EXPECT_EQ(image.log, (Log{"mnu1 off", "repaint", "mnu1 on"}));
    EXPECT_EQ(image.clipboard, std::nullopt);
}

TEST(ProcessingRun, EmptySelectionInsertsNothingAtTheCaret)
{
    FakeMessages messages;
    FakeHost host;
    host.mode = 4;
    host.list = {Item(TextOperation::FormatObjectName1C), Item(TextOperation::ReplaceDashes)};
    RunProcessingList(host, messages);
    // An empty selection is still written back, which replaces nothing with nothing at the caret.
    EXPECT_EQ(host.log, (Log{"mnu1 off", "repaint", "write P4 selection", "mnu1 on"}));
    EXPECT_EQ(host.selection, QString());
}

TEST(ProcessingRun, UnsupportedCodePageLeavesTheTargetAndStays)
{
    FakeMessages messages;
    FakeHost host;
    host.mode = 3;
    host.f1 = true;
    host.f2 = true;
    host.note = U("Привет  мир");
    // CollapseSpaces alone would succeed, but the unsupported page 99999 cancels the whole run.
    // Nothing is written, and there is neither focus nor close even though f1 and f2 are set.
    host.list = {Item(TextOperation::CollapseSpaces), Item(TextOperation::ChangeCodePage, true, {"99999", "1251"})};
    RunProcessingList(host, messages);
    EXPECT_EQ(host.note, U("Привет  мир"));
    EXPECT_EQ(host.log, (Log{"mnu1 off", "repaint", "mnu1 on"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, U("Кодовая страница 99999 не поддерживается.\r\nКоманда отменена."));
    EXPECT_EQ(messages.shown[0].title, U("Обработка текста"));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
}

TEST(ProcessingRun, ItemsRunInListOrderAsOftenAsTheyStand)
{
    const std::vector<ProcessingItem> list = {
        {U("Заменить один символ(ы) другим(и) ([a] заменить [aa])"), true, {"a", "aa"}},
        {U("Заменить один символ(ы) другим(и) ([a] заменить [aa])"), true, {"a", "aa"}},
        {U("Изменить кодировку текста (from [1251] to [866])"), true, {"1251", "866"}},
        {U("Изменить кодировку текста (from [866] to [1251])"), true, {"866", "1251"}},
        Item(TextOperation::ToUpperCase, false),
    };
    // Only the four ticked items are counted.
    EXPECT_EQ(CountCheckedOperations(list), 4);
    // Each "a" doubles twice, giving "aaaa", then converting 1251 to 866 and back leaves "Привет"
    // as it was. The unticked ToUpperCase is skipped, and an item listed twice runs twice.
    const ProcessingOutcome out = ProcessText(list, U("a Привет"));
    EXPECT_EQ(out.text, U("aaaa Привет"));
    EXPECT_FALSE(out.unsupportedCodePage);
}

// Nine items, each putting 26 or 9 characters in place of every character but "x", "y" and "z":
// every step multiplies the text, and the ninth would pass any memory.
std::vector<ProcessingItem> GrowingList()
{
    std::vector<ProcessingItem> list;
    // The input holds no x, y or z, so even steps multiply the length by 26 and odd steps by 9.
    for (int i = 0; i < 9; ++i) {
        const QString replacement =
            i % 2 == 0 ? QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") : QStringLiteral("123456789");
        list.push_back({OperationName(TextOperation::KeepOnlyChars) + QStringLiteral(" ([xyz] заменить [") +
                            replacement + QStringLiteral("])"),
                        true,
                        {QStringLiteral("xyz"), replacement}});
    }
    return list;
}

TEST(ProcessingRun, ARunThatWouldPassTheBoundStopsAndLeavesTheTarget)
{
    // The refusal behaves the same whichever place is the source.
    for (const int mode : {1, 3, 4, 5}) {
        FakeMessages messages;
        FakeHost host;
        host.mode = mode;
        host.f1 = true;
        host.f2 = true;
        host.list = GrowingList();
        host.input = host.note = host.selection = U("Привет, мир");
        host.clipboard = host.input;
        RunProcessingList(host, messages);
        // A refused run writes nothing, and it neither focuses nor closes despite f1 and f2.
        EXPECT_EQ(host.log, (Log{"mnu1 off", "repaint", "mnu1 on"})) << "mode " << mode;
        EXPECT_EQ(host.output, QString());
        EXPECT_EQ(host.note, U("Привет, мир"));
        EXPECT_EQ(host.selection, U("Привет, мир"));
        EXPECT_EQ(host.clipboard, U("Привет, мир"));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  U("Текст после обработки превысил бы 100 000 000 символов.\r\nКоманда отменена."));
        EXPECT_EQ(messages.shown[0].title, U("Обработка текста"));
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
    }
}

TEST(ProcessingRun, TheBoundIsAHundredMillionCharactersAndTheMessageNamesIt)
{
    // Every "a" becomes 10 000 characters, the "x" stays: 10 000 of them and an "x" give one
    // character more than the bound.
    const QString replacement(10'000, u'b');
    const std::vector<ProcessingItem> list = {
        {OperationName(TextOperation::KeepOnlyChars) + QStringLiteral(" ([x] заменить [b…])"),
         true,
         {QStringLiteral("x"), replacement}}};
    const struct
    {
        QString input;
        bool refused;
    } cases[] = {{QString(10'000, u'a'), false}, {QString(10'000, u'a') + u'x', true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        FakeMessages messages;
        FakeHost host;
        host.list = list;
        host.input = c.input;
        RunProcessingList(host, messages);
        if (c.refused) {
            EXPECT_TRUE(host.output.isEmpty());
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text,
                      U("Текст после обработки превысил бы 100 000 000 символов.\r\nКоманда отменена."));
        } else {
            EXPECT_EQ(host.output.size(), 100'000'000);
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

TEST(ProcessingRun, AStepIsMeasuredBeforeItRuns)
{
    // 11 characters become 286, 2 574, 66 924, 602 316, 15 660 216, then 140 941 944: the sixth
    // step is the one refused.
    const ProcessingOutcome grown = ProcessText(GrowingList(), U("Привет, мир"));
    // tooLong comes with the text as it stood before the refused step, which is why the size is
    // the fifth step's 15 660 216.
    EXPECT_TRUE(grown.tooLong);
    EXPECT_EQ(grown.text.size(), 15'660'216);

    // A result of exactly the bound is made; one character more is not.
    const std::vector<ProcessingItem> doubling = {
        {U("Заменить один символ(ы) другим(и) ([a] заменить [aa])"), true, {"a", "aa"}}};
    // The third argument sets the bound; doubling "aaa" gives 6 characters, which equals the bound
    // of 6 and is accepted.
    EXPECT_EQ(ProcessText(doubling, QStringLiteral("aaa"), 6).text, QStringLiteral("aaaaaa"));
    EXPECT_FALSE(ProcessText(doubling, QStringLiteral("aaa"), 6).tooLong);
    EXPECT_TRUE(ProcessText(doubling, QStringLiteral("aaa"), 5).tooLong);
    // A code page conversion that doubles every Cyrillic letter counts as growth too.
    const std::vector<ProcessingItem> toUtf8 = {
        {U("Изменить кодировку текста (from [1251] to [65001])"), true, {"1251", "65001"}}};
    // Converting "Привет" yields 12 characters from 6 letters, so a bound of 11 is refused and a
    // bound of 12 is met exactly.
    EXPECT_TRUE(ProcessText(toUtf8, U("Привет"), 11).tooLong);
    EXPECT_EQ(ProcessText(toUtf8, U("Привет"), 12).text, U("РџСЂРёРІРµС‚"));
}

} // namespace
