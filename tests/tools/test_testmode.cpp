// The test mode: the random pick with its memory, the hybrid test's two phases, the sample notes.
#include "commands_fakes.h"
#include "tools/testmode.h"

#include <QDir>

#include <gtest/gtest.h>

#include <deque>
#include <set>

using namespace qvl::tools;
using namespace qvl::tools::testing;

namespace {

// Hands out the queued draws in order. Once the queue is empty it returns the fixed fallback, and
// used counts only the queued draws taken.
class ScriptedRandom : public IRandomSource
{
public:
    explicit ScriptedRandom(std::initializer_list<double> values = {}) : draws(values) {}
    double nextDouble() override
    {
        if (draws.empty())
            return fallback;
        const double v = draws.front();
        draws.pop_front();
        ++used;
        return v;
    }
    std::deque<double> draws;
    // Keeps steps that need no scripted draw working, as in the empty-note test, which scripts
    // none.
    double fallback = 0.5;
    int used = 0;
};

// A draw is scaled by the row count, so 0.9 of 2 rows lands on row 1, which is refused while it
// heads the memory; 0.2 then gives row 0. With 2 or 4 rows only the latest pick is refused, so 4
// rows accept row 0 although it is third in memory. With 5 rows all three remembered picks are
// refused, so {3,2,1} uses up 0.7, 0.5 and 0.3 before 0.05 gives 0. A new pick goes to the front
// of the memory and the oldest drops. Zero rows still take one draw and return 0.
TEST(RandomPick, RepeatsAreRefusedAsTheRowCountSays)
{
    struct Case
    {
        int rows;
        RecentPicks before;
        std::initializer_list<double> draws;
        int returned;
        RecentPicks after;
    };
    const Case cases[] = {
        {1, {0, 0, 0}, {0.9}, 0, {0, 0, 0}},       {2, {0, 0, 0}, {0.1, 0.7}, 1, {1, 0, 0}},
        {2, {1, 0, 0}, {0.9, 0.2}, 0, {0, 1, 0}},  {4, {2, 1, 0}, {0.05}, 0, {0, 2, 1}},
        {5, {0, 0, 0}, {0.05, 0.3}, 1, {1, 0, 0}}, {5, {3, 2, 1}, {0.7, 0.5, 0.3, 0.05}, 0, {0, 3, 2}},
        {0, {4, 5, 6}, {0.5}, 0, {0, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ScriptedRandom random(c.draws);
        RecentPicks recent = c.before;
        EXPECT_EQ(PickRandomListIndex(c.rows, recent, random), c.returned);
        EXPECT_EQ(recent, c.after);
        // Every scripted draw must be used, so a spare draw fails a case just as a missing one
        // would.
        EXPECT_TRUE(random.draws.empty());
    }
}

// With the real source only the rules can be checked. With 2 rows the picks alternate starting at
// row 1, because the memory starts as zeros. With 3 and 4 rows the previous pick is never
// repeated. With 5 and 9 rows any four picks in a row are distinct.
TEST(RandomPick, JumpsAfterAListQueryFollowTheRulesWithTheRealSource)
{
    RecentPicks recent{0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PickRandomListIndex(2, recent, SystemRandomSource()), i % 2 == 0 ? 1 : 0);

    for (int rows : {3, 4}) {
        recent = {0, 0, 0};
        int previous = 0;
        for (int i = 0; i < 200; ++i) {
            const int r = PickRandomListIndex(rows, recent, SystemRandomSource());
            ASSERT_NE(r, previous);
            ASSERT_LT(r, rows);
            previous = r;
        }
    }

    for (int rows : {5, 9}) {
        recent = {0, 0, 0};
        std::deque<int> last;
        for (int i = 0; i < 500; ++i) {
            const int r = PickRandomListIndex(rows, recent, SystemRandomSource());
            // The zero-filled memory counts as three picks of row 0, so the first three results
            // must avoid it.
            if (i < 3) {
                ASSERT_NE(r, 0);
            }
            last.push_back(r);
            if (last.size() > 4)
                last.pop_front();
            ASSERT_EQ(std::set<int>(last.begin(), last.end()).size(), last.size());
        }
    }
}

// Tags match in any letter case, and the file block is dropped from both texts. Hiding turns each
// closed, non-empty hide block into the placeholder and leaves an empty block and an unclosed tag
// as they stand. Revealing strips every hide tag and keeps the content.
TEST(HybridTexts, HideAndRevealTouchOnlyTheirBlocks)
{
    struct Case
    {
        const char* note;
        const char* hidden;
        const char* revealed;
    };
    const Case cases[] = {
        {"Правильный ответ: <hide>3</hide>\r\n<file>calc</file>", "Правильный ответ: [Текст скрыт]\r\n",
         "Правильный ответ: 3\r\n"},
        {"<HIDE>x</HIDE> и <Hide>y</hide>", "[Текст скрыт] и [Текст скрыт]", "x и y"},
        {"без блоков", "без блоков", "без блоков"},
        {"<hide></hide> <hide>открыт", "<hide></hide> <hide>открыт", " открыт"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(HideAnswers(U(c.note)), U(c.hidden));
        EXPECT_EQ(RevealAnswers(U(c.note)), U(c.revealed));
    }
}

// The main window reduced to a list of note texts, a selection and the text box.
class FakeTestHost : public ITestModeHost
{
public:
    bool isConnected() const override { return connected; }
    int listRowCount() const override { return int(notes.size()); }
    // A row out of range leaves the selection alone but still triggers a load.
    void selectAndLoadRow(int row) override
    {
        if (row >= 0 && row < int(notes.size()))
            selected = row;
        loadCurrentRow();
    }
    // Each load is logged so tests can check the order of steps. Loading the stored note clears
    // altered, so altered shows whether the text on screen came from test mode.
    void loadCurrentRow() override
    {
        events.push_back(QStringLiteral("load ") + QString::number(selected));
        if (selected >= 0) {
            shown = notes[std::size_t(selected)];
            altered = false;
        }
    }
    bool editorsChanged() const override { return changed; }
    QString shownText() const override { return shown; }
    void showAlteredText(const QString& text) override
    {
        shown = text;
        altered = true;
    }
    bool readOnly() const override { return readOnlyTicked; }
    void setReadOnly(bool on) override
    {
        events.push_back(QStringLiteral("read-only"));
        readOnlyTicked = on;
    }
    // A false saveAnswer stands for the user cancelling the save question.
    bool offerToSaveChanges() override
    {
        events.push_back(QStringLiteral("offer"));
        return saveAnswer;
    }
    void updateStatusLine() override { ++statusUpdates; }

    bool connected = true;
    std::vector<QString> notes;
    int selected = -1;
    QString shown;
    bool altered = false;
    bool changed = false;
    bool readOnlyTicked = false;
    bool saveAnswer = true;
    QStringList events;
    int statusUpdates = 0;
};

class HybridTest : public ::testing::Test
{
protected:
    // Builds a new context for each step from the fakes and the host's connection flag. The two
    // paths lead to nothing on disk.
    void step()
    {
        CommandContext context{system, messages, host.connected, QStringLiteral("/nonexistent/db/n.qvl"),
                               QStringLiteral("/nonexistent/prog")};
        HybridTestStep(host, phase, recent, random, context);
    }

    FakeTestHost host;
    FakeCommandSystem system;
    FakeMessages messages;
    ScriptedRandom random;
    RecentPicks recent{0, 0, 0};
    // Every test starts in phase 1.
    std::uint8_t phase = 1;
};

// A draw of 0.9 lands on row 1 of 2. The log shows the order kept: the save offer, then the
// read-only tick, then the load. The file named in the note is found on the fake path and started
// once. Phase 2 only offers, reloads the same row, shows the answer and returns to phase 1. The
// status line updates once per step.
TEST_F(HybridTest, PhaseOneRunsTheFilesAndHidesTheAnswerPhaseTwoRevealsIt)
{
    QTemporaryDir dir;
    system.onPath.insert(QStringLiteral("calc"), writeScript(dir.filePath(QStringLiteral("calc"))));
    host.notes = {U("Вопрос без ответа"), U("Правильный ответ: <hide>3</hide>\r\n<file>calc</file>")};
    random.draws = {0.9};

    step();
    EXPECT_EQ(host.selected, 1);
    EXPECT_EQ(host.events, (QStringList{"offer", "read-only", "load 1"}));
    EXPECT_TRUE(host.readOnlyTicked);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].program, dir.filePath(QStringLiteral("calc")));
    EXPECT_EQ(host.shown, U("Правильный ответ: [Текст скрыт]\r\n"));
    EXPECT_TRUE(host.altered);
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(recent, (RecentPicks{1, 0, 0}));

    host.events.clear();
    step();
    EXPECT_EQ(host.events, (QStringList{"offer", "load 1"}));
    EXPECT_EQ(host.shown, U("Правильный ответ: 3\r\n"));
    EXPECT_TRUE(host.altered);
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(system.started.size(), 1u); // the files open once, in phase 1
    EXPECT_EQ(host.statusUpdates, 2);
}

TEST_F(HybridTest, NothingToRevealJumpsOnAtOnce)
{
    host.notes = {U("Первая"), U("Вторая")};
    random.draws = {0.9, 0.1};
    step();
    EXPECT_EQ(host.selected, 1);
    EXPECT_FALSE(host.altered);
    EXPECT_EQ(phase, 2);

    step();
    EXPECT_EQ(host.selected, 0);
    EXPECT_EQ(host.shown, U("Первая"));
    EXPECT_EQ(phase, 2);
    EXPECT_TRUE(messages.shown.empty());
}

// No draws are scripted, so the single row comes from the fallback, and an empty note raises no
// message. When the save question is declined the step stops right after the offer: there is no
// read-only tick and no load, and the phase keeps its value.
TEST_F(HybridTest, AnEmptyNoteStillTogglesAndACancelledSaveQuestionStopsEverything)
{
    host.notes = {QString()};
    step();
    EXPECT_EQ(phase, 2);
    EXPECT_TRUE(messages.shown.empty());

    host.events.clear();
    host.readOnlyTicked = false;
    host.saveAnswer = false;
    step();
    EXPECT_EQ(host.events, QStringList{"offer"});
    EXPECT_FALSE(host.readOnlyTicked);
    EXPECT_EQ(phase, 2);
}

// The edited note goes through a reload ("load 0") and no offerToSaveChanges call is logged. Then
// 0.1 is refused as row 0 of 3, and 0.5 gives row 1. When the host is disconnected the jump does
// nothing.
TEST(RandomJump, AnEditIsOfferedThroughTheLoaderBeforeTheJump)
{
    FakeTestHost host;
    host.notes = {U("а"), U("б"), U("в")};
    host.selected = 0;
    ScriptedRandom random{0.1, 0.5};
    RecentPicks recent{0, 0, 0};
    host.changed = true;
    RandomJump(host, recent, random);
    EXPECT_EQ(host.events, (QStringList{"load 0", "load 1"}));
    EXPECT_EQ(host.statusUpdates, 1);

    host.events.clear();
    host.connected = false;
    RandomJump(host, recent, random);
    EXPECT_TRUE(host.events.isEmpty());
}

// Stores rows until the stored count equals failAt, then returns error 13 without storing. The
// default of -1 never matches.
class FakeRowWriter : public INoteRowWriter
{
public:
    std::optional<NoteWriteError> addNoteRow(const QString& group, const QString& title, const QString& text) override
    {
        if (int(rows.size()) == failAt)
            return NoteWriteError{13, U("Диск переполнен")};
        rows.push_back({group, title, text});
        return std::nullopt;
    }
    struct Row
    {
        QString group, title, text;
    };
    std::vector<Row> rows;
    int failAt = -1;
};

// Titles carry the given moment with unpadded parts and a running number, and sorting them must
// keep the insertion order. The refill callback runs once, after all five rows.
TEST(SampleNotes, FiveQuestionsInTheirGroupWithTitlesThatSortInOrder)
{
    FakeRowWriter writer;
    FakeMessages messages;
    int refills = 0;
    EXPECT_TRUE(AddSampleTestNotes(writer, messages, QDateTime(QDate(2024, 5, 7), QTime(9, 5, 3)), [&] { ++refills; }));
    EXPECT_EQ(refills, 1);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(writer.rows.size(), 5u);
    QStringList titles;
    for (const auto& row : writer.rows) {
        EXPECT_EQ(row.group, U("_Режим тестирования: тестовые записи"));
        titles << row.title;
    }
    EXPECT_EQ(titles[0], U("Вопрос от 2024-5-7_9:5:3 (1)"));
    QStringList sorted = titles;
    sorted.sort();
    EXPECT_EQ(sorted, titles);
    EXPECT_EQ(writer.rows[0].text, U("Правильный ответ: <hide>3</hide>\r\n\r\nВ комнате горело 50 свечек, 20 из них "
                                     "потушили. Сколько останется?\r\n1) 50\r\n2) 30\r\n3) 20\r\n4) Нисколько"));
    EXPECT_TRUE(writer.rows[1].text.endsWith(
        U("3) Да, но необходимо принимать во внимание прогноз погоды\r\n\r\n<file>Notepad</file>\r\n<hide>(в качестве "
          "иллюстрации к вопросу здесь указано приложение Notepad, вместе с тем это может быть любой файл(ы) "
          "(документ, изображение, интернет-ресурс...)</hide>")));
    EXPECT_TRUE(writer.rows[4].text.startsWith(
        U("Правильный ответ: <hide>6</hide>\r\n\r\nКак долго длилась \"столетняя война\"?\r\n1) 89 лет\r\n")));
    EXPECT_TRUE(writer.rows[4].text.endsWith(U("\r\n11) Еще не закончилась")));
    // Every sample hides its answer and nothing else stays visible of it.
    for (const auto& row : writer.rows)
        EXPECT_TRUE(HideAnswers(row.text).startsWith(U("Правильный ответ: [Текст скрыт]\r\n")));
}

// The third row fails, so two rows stay and no refill runs. One message shows the error as "#code:
// text", with no icon.
TEST(SampleNotes, ADatabaseErrorStopsTheAddingWithoutARefill)
{
    FakeRowWriter writer;
    writer.failAt = 2;
    FakeMessages messages;
    int refills = 0;
    EXPECT_FALSE(
        AddSampleTestNotes(writer, messages, QDateTime(QDate(2026, 12, 16), QTime(23, 59, 0)), [&] { ++refills; }));
    EXPECT_EQ(writer.rows.size(), 2u);
    EXPECT_EQ(writer.rows[1].title, U("Вопрос от 2026-12-16_23:59:0 (2)"));
    EXPECT_EQ(refills, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, U("#13: Диск переполнен"));
    EXPECT_EQ(messages.shown[0].title, U("Добавление остановлено по ошибке:"));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::None);
}

// Every line between CR LF breaks must stay under 65 characters.
TEST(SampleNotes, TheInstructionsAreWrappedAt65)
{
    const QString text = SampleTestNotesInstructions();
    EXPECT_TRUE(text.startsWith(U("Успешно добавлены 5 записей.\r\n\r\nТеперь для имитации режима тестирования "
                                  "необходимо:\r\n1) Выбрать группу \"_Режим тестирования: тестовые записи\"\r\n")));
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        EXPECT_LT(line.size(), 65) << line.toStdString();
    EXPECT_TRUE(text.contains(U("ГИБРИДНОГО")));
}

} // namespace
