/*
 * Tests the template tools: SumTerms adds up a mask's terms, ExpandGeneratorTags turns
 * "<~(mask,length)>" tags into random strings, and CreateTemplateNotes builds count notes from a
 * title and a text, filling "<#>" with the note's number and "<@>" with typed answers. The first
 * runs use fakes. The sink and the window fake append to one shared log, so the test can check the
 * order of open, hide, count, show and close as a single sequence. The prompter fails any question
 * asked while the windows are shown. The last runs write through StoreTemplateSink into a real
 * SQLite file set up by StoreFixture.
 */
#include "tools/templates.h"
#include "tools_fakes.h"

#include "platform/sys/codepage.h"
#include "store/store_fixture.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <sqlite3.h>

using namespace qvl::tools;
using qvl::tools::testing::FakeMessages;
using qvl::tools::testing::U;

namespace {

const QChar kSep = QChar(0x0407); // the description separator, "Ї"

// Plays back ASCII symbols (mask 8): each number falls in the middle of its symbol's share.
class SymbolSource : public IRandomSource
{
public:
    explicit SymbolSource(QString symbols) : symbols_(std::move(symbols)) {}
    // Maps each scripted character to its index i among the 32 symbols and returns (i + 0.5) / 32,
    // the middle of the i-th equal share of [0, 1). For example, "<" has index 17 and gives
    // 0.546875.
    double nextDouble() override
    {
        // An empty script throws, so a run that draws more numbers than the test scripted fails
        // loudly instead of drawing made-up symbols.
        if (symbols_.isEmpty())
            throw std::runtime_error("script ended");
        static const QString kSymbols = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
        const qsizetype i = kSymbols.indexOf(symbols_.front());
        // Each call consumes one character, so the script is read front to back in the order the
        // generator draws.
        symbols_.remove(0, 1);
        if (i < 0)
            throw std::runtime_error("not a symbol");
        return (double(i) + 0.5) / double(kSymbols.size());
    }

private:
    QString symbols_;
};

// An empty string passes for any allowed set, which the length-0 cases below rely on.
bool AllOf(const QString& s, const QString& allowed)
{
    for (QChar c : s)
        if (!allowed.contains(c))
            return false;
    return true;
}

const QString kDigits = QStringLiteral("0123456789");
const QString kCapitals = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Each term is rounded before it is added: "1.4+1.4" gives 1 + 1 = 2, not 3. Halves go to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. A term with no leading number, such as "x" or "abc",
// adds 0.
TEST(SumTerms, AddsTheLeadingNumbersOfTheTermsRoundingAfterEach)
{
    const struct
    {
        const char* mask;
        double sum;
    } cases[] = {{"6", 6},      {"2+4", 6}, {"64+1+2", 67}, {" 16 + 2 ", 18}, {"abc", 0},  {"4+x", 4},
                 {"16abc", 16}, {"2.5", 2}, {"3.5", 4},     {"1.4+1.4", 2},   {"-4+8", 4}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SumTerms(QString::fromUtf8(c.mask)), c.sum) << c.mask;
}

TEST(ExpandGeneratorTags, MalformedOrUnreadableTagsStayAsWrittenFromTheFirstFailureOn)
{
    // Two commas make no tag, wherever the second one stands.
    for (const char* text :
         {"a <~ b <~(4,3)>", "<~(4,3)", "<~(300,5)>", "<~(4,-1)>", "<~(4,abc)>", "<~(4,3,2)>", "<~(4,,3)>", "<~(4,3,)>",
          "<~(4, 3 , 2)>", "<~(4,3)x)>", "<~(0,5)>", "<~()>", "<~(4,inf)>"}) {
        const ExpandedText out = ExpandGeneratorTags(QString::fromUtf8(text));
        EXPECT_EQ(out.text, QString::fromUtf8(text));
        EXPECT_FALSE(out.ok) << text;
    }
    // The first tag expands to 2 digits, and the unclosed second one is kept from there on: 1 + 2
    // + 7 characters, with ok false.
    const ExpandedText partial = ExpandGeneratorTags(QStringLiteral("x<~(4,2)>y<~(9,1"));
    EXPECT_FALSE(partial.ok);
    ASSERT_EQ(partial.text.size(), 1 + 2 + 7);
    EXPECT_TRUE(AllOf(partial.text.mid(1, 2), kDigits));
    EXPECT_EQ(partial.text.mid(3), QStringLiteral("y<~(9,1"));
}

// Mask 6 is 4 + 2 and allows digits and a space; 16+2 allows capitals and a space. The length is
// rounded like a term, so 2.5 gives 2, 3.5 gives 4 and 1e1 gives 10. A zero length yields an empty
// string, even with mask 0.
TEST(ExpandGeneratorTags, GivesStringsOfTheMaskedClassesAndLengths)
{
    const struct
    {
        const char* text;
        int length;
        QString allowed;
    } cases[] = {{"<~(4,3)>", 3, kDigits},
                 {"<~( 4 , 3 )>", 3, kDigits},
                 {"<~(6,15)>", 15, kDigits + u' '},
                 {"<~(16+2,20)>", 20, kCapitals + u' '},
                 {"<~(004,007)>", 7, kDigits},
                 {"<~(4,2.5)>", 2, kDigits},
                 {"<~(4, 3.5 )>", 4, kDigits},
                 {"<~(4,1e1)>", 10, kDigits},
                 {"<~(4,0)>", 0, {}},
                 {"<~(0,0)>", 0, {}}};
    for (const auto& c : cases) {
        const ExpandedText out = ExpandGeneratorTags(QString::fromUtf8(c.text));
        EXPECT_TRUE(out.ok) << c.text;
        EXPECT_EQ(out.text.size(), c.length) << c.text;
        EXPECT_TRUE(AllOf(out.text, c.allowed)) << c.text;
    }
}

TEST(ExpandGeneratorTags, GeneratedTextNeverBecomesPartOfATag)
{
    // "<" generated in front of a literal "~(4,3)>", then "~" and "<" "~" inside a string.
    SymbolSource source(QStringLiteral("<~<~("));
    // The script gives "<" for the one-symbol tag, which then stands before the literal "~(4,3)>"
    // and is not read again as a tag. The four-symbol tag draws "~<~(" inside the brackets.
    const ExpandedText out = ExpandGeneratorTags(QStringLiteral("<~(8,1)>~(4,3)> [<~(8,4)>]"), source);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.text, QStringLiteral("<~(4,3)> [~<~(]"));
}

// ---- The run, on fakes ---------------------------------------------------------------------------

struct StoredNote
{
    QString group, title, text;
};

class FakeSink : public ITemplateNoteSink
{
public:
    bool open() override
    {
        log.push_back("open");
        return !failOpen;
    }
    // written counts only the notes of this batch stored before a failure. The whole batch is
    // recorded in batches even when it fails.
    bool write(const QString& group, std::span<const TemplateNote> batch, qint64& written) override
    {
        batches.push_back(batch.size());
        written = 0;
        for (const TemplateNote& note : batch) {
            // notes.size() + 1 is the run-wide ordinal of the note about to be stored. With
            // failAtNote 3, notes 1 and 2 are kept and the third write call that reaches it
            // returns false.
            if (failAtNote > 0 && int(notes.size()) + 1 == failAtNote)
                return false;
            notes.push_back({group, note.title, note.text});
            ++written;
        }
        return true;
    }
    void countAdded(qint64 n) override
    {
        log.push_back("count");
        counted.push_back(n);
    }
    void close() override { log.push_back("close"); }
    // A fixed text, so the tests can compare the error message the run shows word for word.
    QString errorText() const override { return QStringLiteral("#13: database or disk is full"); }

    bool failOpen = false;
    int failAtNote = 0;
    std::vector<StoredNote> notes;
    std::vector<qint64> counted;
    std::vector<std::size_t> batches; // the size of each write
    // The log is shared with FakeVisibility, so sink and window calls land in one ordered list.
    std::vector<std::string>& log;
    explicit FakeSink(std::vector<std::string>& l) : log(l) {}
};

class FakePrompter : public ITextPrompter
{
public:
    // Records every request and flags any question asked before hideAll. With no answer function
    // it returns a default TextAnswer.
    TextAnswer ask(const TextRequest& request) override
    {
        requests.push_back(request);
        if (!windowsHidden)
            ADD_FAILURE() << "asked while the windows are shown";
        TextAnswer a = answer ? answer(request, int(requests.size())) : TextAnswer{};
        return a;
    }
    // Gets the request and its 1-based ordinal across the whole run.
    std::function<TextAnswer(const TextRequest&, int)> answer;
    std::vector<TextRequest> requests;
    bool windowsHidden = false;
};

class FakeVisibility : public IFormsVisibility
{
public:
    FakeVisibility(std::vector<std::string>& l, FakePrompter& p) : log(l), prompter(p) {}
    void hideAll() override
    {
        log.push_back("hide");
        prompter.windowsHidden = true;
    }
    void showAgain() override
    {
        log.push_back("show");
        prompter.windowsHidden = false;
    }
    std::vector<std::string>& log;
    FakePrompter& prompter;
};

// Digits, each after a pause, so that a run of a few notes spans several batches.
class SlowDigits : public IRandomSource
{
public:
    // Returns the same value on every call, so the strings are constant; the tests check only
    // counts and batch boundaries.
    double nextDouble() override
    {
        QThread::msleep(15);
        return 0.5;
    }
};

class FakeProgress : public ITemplateRunProgress
{
public:
    // Records (written, count) and returns false on the stopAtCall-th call. The call is pushed
    // before the check, so stopAtCall 0 never matches.
    bool carryOn(qint64 written, qint64 count) override
    {
        calls.push_back({written, count});
        return int(calls.size()) != stopAtCall;
    }
    int stopAtCall = 0; // 0: never
    std::vector<std::pair<qint64, qint64>> calls;
};

// Answers "A<note>.<k>", carrying the flags it was given.
TextAnswer Typed(const TextRequest& r, const QString& text)
{
    // Copies the request's clipboard, auto-accept and position flags, so the carried state comes
    // back unchanged unless the caller overrides it.
    TextAnswer a;
    a.result = text;
    a.watchClipboard = r.watchClipboard;
    a.autoAccept = r.autoAccept;
    a.positionTwips = r.positionTwips;
    return a;
}

class TemplateRun : public ::testing::Test
{
protected:
    bool run(const QString& title, const QString& text, qint64 count, const QString& group = U("Группа"))
    {
        // Every run starts at position (1500, 3000) and uses the fixture's fakes. The progress
        // fake is optional and added afterwards.
        TemplateRunPorts ports{sink, prompter, windows, messages, QPoint(1500, 3000), *random};
        ports.progress = progress;
        return CreateTemplateNotes(group, title, text, count, ports);
    }
    QStringList titles() const
    {
        QStringList t;
        for (const auto& n : sink.notes)
            t << n.title;
        return t;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& n : sink.notes)
            t << n.text;
        return t;
    }
    QStringList captions() const
    {
        QStringList c;
        for (const auto& r : prompter.requests)
            c << r.caption;
        return c;
    }

    std::vector<std::string> log;
    FakeSink sink{log};
    FakePrompter prompter;
    FakeVisibility windows{log, prompter};
    FakeMessages messages;
    // Tests that need predictable timing swap this pointer for SlowDigits before calling run.
    IRandomSource* random = &SystemRandomSource();
    ITemplateRunProgress* progress = nullptr;
};

// The pad width is the digit count of count: 9 gives "1", 10 gives "01" and 100 gives "001".
TEST_F(TemplateRun, NumbersArePaddedToTheDigitsOfTheCountAndComeBeforeTheRandomTags)
{
    const struct
    {
        qint64 count;
        const char* first;
        const char* last;
    } cases[] = {{3, "1", "3"}, {9, "1", "9"}, {10, "01", "10"}, {12, "01", "12"}, {100, "001", "100"}};
    for (const auto& c : cases) {
        sink.notes.clear();
        EXPECT_TRUE(run(U("Текст заголовка (<#>)"), QStringLiteral("<#>"), c.count));
        ASSERT_EQ(sink.notes.size(), std::size_t(c.count));
        EXPECT_EQ(titles().front(), U("Текст заголовка (") + QString::fromUtf8(c.first) + u')');
        EXPECT_EQ(titles().back(), U("Текст заголовка (") + QString::fromUtf8(c.last) + u')');
        EXPECT_EQ(texts().back(), QString::fromUtf8(c.last));
    }
    sink.notes.clear();
    // "<#>" is replaced before the tag is read, so note i gets a tag of length i: 1, 2 and 3
    // digits.
    EXPECT_TRUE(run(QStringLiteral("<~(4,<#>)>"), QString(), 3));
    ASSERT_EQ(sink.notes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(titles()[i].size(), i + 1);
        EXPECT_TRUE(AllOf(titles()[i], kDigits));
    }
    // No request in the text: nothing hidden, nothing asked; the counter gets the count.
    EXPECT_TRUE(prompter.requests.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "hide"), 0);
    EXPECT_EQ(sink.counted.back(), 3);
    EXPECT_EQ(sink.notes.front().group, U("Группа"));
}

TEST_F(TemplateRun, AsksOncePerTemplateRequestWithItsCaptionAndCarriedState)
{
    // Every answer returns a distinct caret, position and watch flag, so the test can see which of
    // them the next request inherits.
    prompter.answer = [](const TextRequest& r, int n) {
        TextAnswer a = Typed(r, QStringLiteral("A%1").arg(n));
        a.caret = n;
        a.positionTwips = QPoint(100 * n, 200 * n);
        a.watchClipboard = n % 2 == 0;
        return a;
    };
    EXPECT_TRUE(run(QStringLiteral("T<@>"), QStringLiteral("[<@>|<@>]"), 2));
    // With two requests in a note, the caption carries the note, "(k/n)" and the count. With one
    // request, as below, it has only the note and the count.
    EXPECT_EQ(captions(), QStringList({U("1 (1/2) из 2. Запрос текста"), U("1 (2/2) из 2. Запрос текста"),
                                       U("2 (1/2) из 2. Запрос текста"), U("2 (2/2) из 2. Запрос текста")}));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("[A1|A2]"), QStringLiteral("[A3|A4]")}));
    // The title's "<@>" is no request.
    EXPECT_EQ(titles(), QStringList({QStringLiteral("T<@>"), QStringLiteral("T<@>")}));
    const auto& r = prompter.requests;
    // The first request gets the ports' position, clipboard watching on, auto-accept off and caret
    // 0.
    EXPECT_EQ(r[0].positionTwips, QPoint(1500, 3000));
    EXPECT_TRUE(r[0].watchClipboard);
    EXPECT_FALSE(r[0].autoAccept);
    EXPECT_EQ(r[0].caret, 0);
    // Position, watch flag and caret carry over; the previous answer only within a note.
    EXPECT_EQ(r[1].positionTwips, QPoint(100, 200));
    EXPECT_FALSE(r[1].watchClipboard);
    EXPECT_EQ(r[1].caret, 1);
    EXPECT_EQ(r[1].previousAnswer, QStringLiteral("A1"));
    // The first request of note 2 has an empty previous answer, even though answer 2 came just
    // before it.
    EXPECT_EQ(r[2].previousAnswer, QString());
    EXPECT_EQ(r[2].caret, 2);
    EXPECT_EQ(r[3].previousAnswer, QStringLiteral("A3"));
    // One hide and show pair covers the whole run, and the counter is raised between them, before
    // the windows return.
    EXPECT_EQ(log, (std::vector<std::string>{"open", "hide", "count", "show", "close"}));

    prompter.requests.clear();
    run(QStringLiteral("T"), QStringLiteral("<@>"), 3);
    EXPECT_EQ(captions().front(), U("1 из 3. Запрос текста"));
    EXPECT_EQ(captions().back(), U("3 из 3. Запрос текста"));
}

TEST_F(TemplateRun, AnswersAndGeneratedStringsAreNeverScannedForRequests)
{
    prompter.answer = [](const TextRequest& r, int) { return Typed(r, QStringLiteral("a<@>b<~(4,3)>")); };
    EXPECT_TRUE(run(QStringLiteral("T"), QStringLiteral("<@>/<@>"), 1));
    EXPECT_EQ(prompter.requests.size(), 2u);
    // Answers are inserted as typed: neither "<@>" nor "<~(4,3)>" inside an answer is expanded or
    // asked.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("a<@>b<~(4,3)>/a<@>b<~(4,3)>")});
    // A private-use character of the template itself is no request either.
    prompter.requests.clear();
    sink.notes.clear();
    const QString pua = QString(QChar(0xE000));
    EXPECT_TRUE(run(QStringLiteral("T"), pua + QStringLiteral("<@>") + pua, 1));
    EXPECT_EQ(prompter.requests.size(), 1u);
    EXPECT_EQ(texts(), QStringList{pua + QStringLiteral("a<@>b<~(4,3)>") + pua});
}

TEST_F(TemplateRun, StopEndsTheRunWithoutTheCurrentNoteAndLeavesTheCounter)
{
    prompter.answer = [](const TextRequest& r, int n) {
        TextAnswer a = Typed(r, QStringLiteral("x"));
        a.stopRun = n == 3;
        a.noMoreQuestions = n == 3;
        return a;
    };
    // The third answer stops the run, so note 3 is dropped and run returns false. No count is
    // added.
    EXPECT_FALSE(run(QStringLiteral("<#>"), QStringLiteral("<@>"), 5));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // Each answered note was written before the next request.
    EXPECT_EQ(sink.batches, (std::vector<std::size_t>{1, 1}));
    EXPECT_TRUE(sink.counted.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"open", "hide", "show", "close"}));
}

TEST_F(TemplateRun, WritesInTimedBatchesAndAStopKeepsTheNotesMadeWithoutTheCount)
{
    SlowDigits slow;
    FakeProgress look;
    random = &slow;
    progress = &look;

    // Straight through: several batches; the progress is consulted after every note but the
    // last, and hears of the notes once their batch is written.
    EXPECT_TRUE(run(QStringLiteral("<~(4,1)>"), QStringLiteral("<#>"), 30));
    EXPECT_EQ(sink.notes.size(), 30u);
    EXPECT_EQ(texts().front(), QStringLiteral("01"));
    EXPECT_EQ(texts().back(), QStringLiteral("30"));
    ASSERT_GE(sink.batches.size(), 3u);
    // 30 notes give 29 looks, because no look follows the last note.
    ASSERT_EQ(look.calls.size(), 29u);
    std::set<qint64> heard;
    for (std::size_t k = 0; k < look.calls.size(); ++k) {
        EXPECT_EQ(look.calls[k].second, 30);
        EXPECT_LE(look.calls[k].first, qint64(k + 1));
        heard.insert(look.calls[k].first);
    }
    // Progress hears 0 and then the running total after each batch but the last. For batches {10,
    // 10, 10} it hears {0, 10, 20}.
    std::set<qint64> written{0};
    std::size_t sum = 0;
    for (std::size_t k = 0; k + 1 < sink.batches.size(); ++k)
        written.insert(qint64(sum += sink.batches[k]));
    EXPECT_EQ(heard, written);
    EXPECT_EQ(sink.counted, std::vector<qint64>{30});

    // Stopped after note 12: the notes made are written, nothing more is made or counted.
    sink.notes.clear();
    sink.counted.clear();
    look.calls.clear();
    // The 12th look returns false after note 12, so those 12 notes are written, run returns false,
    // and nothing is counted.
    look.stopAtCall = 12;
    EXPECT_FALSE(run(QStringLiteral("<~(4,1)>"), QStringLiteral("<#>"), 30));
    EXPECT_EQ(sink.notes.size(), 12u);
    EXPECT_EQ(texts().back(), QStringLiteral("12"));
    EXPECT_EQ(look.calls.size(), 12u);
    EXPECT_TRUE(sink.counted.empty());

    // "Без запроса" goes back to timed batches for the rest of the run; an asked note is never
    // followed by a look at the progress, whose pop-up would stand over the request windows.
    sink.notes.clear();
    sink.batches.clear();
    look.calls.clear();
    look.stopAtCall = 0;
    prompter.answer = [](const TextRequest& r, int) {
        TextAnswer a = Typed(r, QStringLiteral("a"));
        a.noMoreQuestions = true;
        return a;
    };
    // The single answer ends the questions. Note 1 is written alone as a batch of 1, and notes 2
    // to 30 get empty text.
    EXPECT_TRUE(run(QStringLiteral("<~(4,1)>"), QStringLiteral("<@>"), 30));
    EXPECT_EQ(prompter.requests.size(), 1u);
    ASSERT_EQ(sink.notes.size(), 30u);
    EXPECT_EQ(sink.notes[0].text, QStringLiteral("a"));
    EXPECT_EQ(sink.notes[1].text, QString());
    ASSERT_GE(sink.batches.size(), 3u);
    EXPECT_EQ(sink.batches.front(), 1u);
    // 28 looks: none after the asked note 1 and none after note 30.
    EXPECT_EQ(look.calls.size(), 28u);
}

TEST_F(TemplateRun, NoMoreQuestionsKeepsThatAnswerAndEmptiesEveryLaterRequest)
{
    // Ordinal 3 is the first request of note 2. Its answer "a3" is kept, and every later request
    // yields an empty string.
    prompter.answer = [](const TextRequest& r, int n) {
        TextAnswer a = Typed(r, QStringLiteral("a%1").arg(n));
        a.noMoreQuestions = n == 3; // note 2, request 1
        return a;
    };
    EXPECT_TRUE(run(QStringLiteral("<#>"), QStringLiteral("<@>-<@>"), 3));
    EXPECT_EQ(prompter.requests.size(), 3u);
    EXPECT_EQ(texts(), QStringList({QStringLiteral("a1-a2"), QStringLiteral("a3-"), QStringLiteral("-")}));
    EXPECT_EQ(sink.counted, std::vector<qint64>{3});
}

TEST_F(TemplateRun, ClosedWithoutAnswerPutsNothingAndAFailedTagStillAddsTheNote)
{
    prompter.answer = [](const TextRequest& r, int) { return Typed(r, QString()); };
    // The title's mask "x" fails, so the tag stays literal. Empty answers insert nothing. run
    // returns false, yet both notes are stored and counted.
    EXPECT_FALSE(run(QStringLiteral("<~(4,x)>"), QStringLiteral("(<@>)"), 2));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("()"), QStringLiteral("()")}));
    EXPECT_EQ(titles().front(), QStringLiteral("<~(4,x)>"));
    // The notes are complete, so they are counted.
    EXPECT_EQ(sink.counted, std::vector<qint64>{2});
}

TEST_F(TemplateRun, DatabaseErrorKeepsTheEarlierNotesShowsTheWindowsThenTheError)
{
    // The third note's write fails, so the notes before it remain, the counter is untouched, and
    // the windows come back before close.
    sink.failAtNote = 3;
    prompter.answer = [](const TextRequest& r, int) { return Typed(r, QStringLiteral("x")); };
    EXPECT_FALSE(run(QStringLiteral("<#>"), QStringLiteral("<@>"), 5));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(sink.counted.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"open", "hide", "show", "close"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("#13: database or disk is full"));
    EXPECT_EQ(messages.shown[0].title, U("Добавление остановлено по ошибке:"));

    // A file that does not open: nothing hidden, nothing asked.
    log.clear();
    sink.notes.clear();
    // When open fails, the log holds only "open": no hide, no question and no close. The error is
    // still shown, making two messages in all.
    sink.failOpen = true;
    prompter.requests.clear();
    EXPECT_FALSE(run(QStringLiteral("<#>"), QStringLiteral("<@>"), 5));
    EXPECT_TRUE(prompter.requests.empty());
    EXPECT_EQ(log, std::vector<std::string>{"open"});
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(TemplateRun, ABatchThatFailsToWriteStopsTheRunBeforeTheNextQuestion)
{
    // The request sits in a random tag's mask, which reads as the note's number: up to note 255 the
    // tag is expanded, request and all, so those notes wait in one batch; note 256's mask is out of
    // range, its tag stays and asks. The batch is written before that question, and it fails.
    sink.failAtNote = 3;
    prompter.answer = [](const TextRequest& r, int) { return Typed(r, QStringLiteral("x")); };
    // With count 256 the number pads to three digits, so note 1's mask reads "001+<@>". Notes 1
    // and 2 expand to masks 1 and 2 with length 1.
    EXPECT_FALSE(run(QStringLiteral("<#>"), QStringLiteral("<~(<#>+<@>,1)>"), 256));
    // The caption is streamed only when the expectation fails, and then requests is not empty.
    EXPECT_TRUE(prompter.requests.empty()) << prompter.requests.front().caption.toStdString();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("001"), QStringLiteral("002")}));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("\n"), QStringLiteral(" ")})); // masks 1 and 2
    EXPECT_TRUE(sink.counted.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"open", "hide", "show", "close"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("#13: database or disk is full"));
}

// ---- The run on the store's database ---------------------------------------------------------------

class TemplateStoreRun : public qvl::test::StoreFixture
{
protected:
    // The file is seeded with one note. Its Description starts with the counter "10\t(x)",
    // followed by fields separated by kSep.
    void SetUp() override
    {
        file = path(QStringLiteral("notes.qvl"));
        store.buildPcUserStamp();
        connect(file, {{U("Дом"), U("Покупки"), U("Хлеб")}},
                qvl::test::NoteDbOptions::withDescription(QStringLiteral("10\t(x)") + kSep + QStringLiteral("0") +
                                                          kSep + QStringLiteral("0") + kSep + U("Мои")));
    }
    bool run(const QString& title, const QString& text, qint64 count)
    {
        StoreTemplateSink sink(store);
        // No random source or progress is passed here, so the run takes the defaults
        // TemplateRunPorts provides.
        TemplateRunPorts ports{sink, prompter, windows, messages, QPoint()};
        return CreateTemplateNotes(U("_Test_generators_record"), title, text, count, ports);
    }
    // Reads the counter as the part of Data1's Description before the first kSep.
    QString addedCounter() const
    {
        return qvl::test::readProperty(file, QStringLiteral("Data1"), QStringLiteral("Description"))
            .value_or(QString())
            .section(kSep, 0, 0);
    }

    QString file;
    std::vector<std::string> log;
    FakePrompter prompter;
    FakeVisibility windows{log, prompter};
    FakeMessages messages;
};

TEST_F(TemplateStoreRun, DefaultTemplatesLandInTheGroupNumberedWithTheCounterRaised)
{
    const QString text = U("Текст заметки #: <~(6,15)> + стандартный текст после\r\n"
                           "Вторая строка: <~(16+2,20)> + стандартный текст после2\r\n"
                           "3стр: <~(4,3)> q <~(4,3)> q <~(4,3)>");
    ASSERT_TRUE(run(U("Текст заголовка (<#>)"), text, 12));
    const auto notes = qvl::test::readNotes(file);
    // The seed note plus 12 new ones make 13 rows, and index 0 is the seed.
    ASSERT_EQ(notes.size(), 13u);
    const QRegularExpression shape(U("^Текст заметки #: [0-9 ]{15} \\+ стандартный текст после\r\n"
                                     "Вторая строка: [A-Z ]{20} \\+ стандартный текст после2\r\n"
                                     "3стр: [0-9]{3} q [0-9]{3} q [0-9]{3}$"));
    for (int i = 1; i <= 12; ++i) {
        const auto& n = notes[std::size_t(i)];
        EXPECT_EQ(n.group, U("_Test_generators_record"));
        EXPECT_EQ(n.title, U("Текст заголовка (%1)").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(shape.match(n.text).hasMatch()) << n.text.toStdString();
    }
    // The counter rises from 10 by the 12 notes to 22, stamped from buildPcUserStamp.
    EXPECT_EQ(addedCounter(), U("22\t(03.11.2013_14:05:09, pc [h], user [u])"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TemplateStoreRun, NoTransactionIsOpenWhileATextIsAskedAndAStopKeepsTheEarlierNotes)
{
    // During each question, a second connection opens the file and takes a write lock with BEGIN
    // IMMEDIATE. That succeeds only if the run holds no transaction while it waits.
    prompter.answer = [this](const TextRequest& r, int n) {
        // A second program could write now: the file is not locked.
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        TextAnswer a = Typed(r, U("ответ %1").arg(n));
        a.stopRun = n == 3;
        return a;
    };
    // The stop on the third answer leaves the seed and run notes 1 and 2, and keeps the counter at
    // 10.
    EXPECT_FALSE(run(QStringLiteral("<#>"), QStringLiteral("<@>"), 5));
    const auto notes = qvl::test::readNotes(file);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[2].text, U("ответ 2"));
    EXPECT_EQ(addedCounter(), QStringLiteral("10\t(x)"));
}

TEST_F(TemplateStoreRun, AWriteThatFailsPartWayKeepsTheNotesBeforeItAndTheCounter)
{
    // The file fills up at the fourth note: notes 1 and 2 of the run go in, note 3 fails.
    qvl::test::execSql(file, QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON Data1 WHEN (SELECT count(*) FROM "
                                            "Data1) >= 3 BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    prompter.answer = [](const TextRequest& r, int) { return Typed(r, QStringLiteral("x")); };
    const struct
    {
        const char* what;
        QString text;
        std::vector<std::string> log;
    } cases[] = {{"each answered note written alone", QStringLiteral("<@>"), {"hide", "show"}},
                 {"the notes of one batch", QStringLiteral("<#>"), {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting back to the seed note resets the table, so each case meets the trigger at the
        // same run note.
        qvl::test::execSql(file, QStringLiteral("DELETE FROM Data1 WHERE id > 1"));
        log.clear();
        messages.shown.clear();
        EXPECT_FALSE(run(QStringLiteral("<#>"), c.text, 5));
        const auto notes = qvl::test::readNotes(file);
        ASSERT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[2].title, QStringLiteral("2"));
        EXPECT_EQ(addedCounter(), QStringLiteral("10\t(x)"));
        EXPECT_EQ(log, c.log);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("database or disk is full")))
            << messages.shown[0].text.toStdString();
    }
}

} // namespace
