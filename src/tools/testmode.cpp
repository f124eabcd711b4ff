/*
 * Drives the test mode through the ITestModeHost window port: random jumps that avoid the latest
 * picks, the two-phase hybrid step, and the writing of five sample question notes. The caller
 * holds the RecentPicks memory and the phase byte and passes them to every call, so their values
 * carry over from one step to the next. Answers are masked with the tagged-block replacement and a
 * message port that shows nothing. The file blocks are run from the stored text, not from the
 * masked view.
 */
#include "tools/testmode.h"

#include "tools/tagblocks.h"
#include "ui/core/textutil.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qvl::tools {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The quiet block replacement shows nothing; it still wants a message box to hand.
class NoMessages : public IMessages
{
public:
    // Every box is answered Ok at once and every input box returns no text, so nothing is shown
    // during a quiet replacement.
    MsgResult message(const QString&, const QString&, MsgIcon, store::MsgButtons, store::MsgDefault) override
    {
        return MsgResult::Ok;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, std::optional<QPoint>) override
    {
        return std::nullopt;
    }
};

IMessages& quiet()
{
    // One shared instance, built on the first call; it holds no state, so every caller can use it.
    static NoMessages none;
    return none;
}

// Checks only the first howMany entries, newest first. The row is converted to float to match the
// stored values, so recent {3, 0, 0} with howMany 1 finds row 3 and not row 0.
bool isRecent(int row, const RecentPicks& recent, int howMany)
{
    for (int i = 0; i < howMany; ++i)
        if (recent[std::size_t(i)] == float(row))
            return true;
    return false;
}

struct SampleQuestion
{
    const char* answer;
    const char* question;
    std::initializer_list<const char*> options;
};

const SampleQuestion& sampleQuestion(int k)
{
    static const SampleQuestion questions[] = {
        {"3",
         "В комнате горело 50 свечек, 20 из них потушили. Сколько останется?",
         {"1) 50", "2) 30", "3) 20", "4) Нисколько"}},
        {"2",
         "Если ровно в полночь идет дождь, то можно ли считать, что через 72 часа будет солнечная погода?",
         {"1) Да", "2) Нет", "3) Да, но необходимо принимать во внимание прогноз погоды"}},
        {"4",
         "Когда черной кошке легче всего попасть в дом?",
         {"1) Днем", "2) Ночью", "3) Когда дома ни кого нет", "4) Когда открыты двери/ окна"}},
        {"3",
         "Какое колесо не крутится при правом повороте?",
         {"1) Левое переднее", "2) Правое переднее", "3) Запасное"}},
        {"6",
         "Как долго длилась \"столетняя война\"?",
         {"1) 89 лет", "2) 94 года", "3) 100 лет", "4) 101 год", "5) 110 лет", "6) 116 лет", "7) 120 лет", "8) 130 лет",
          "9) 150 лет", "10) 200 лет", "11) Еще не закончилась"}},
    };
    // k is clamped to 1..5 before indexing, so k = 0 gives the first question and k = 9 the fifth.
    return questions[std::clamp(k, 1, 5) - 1];
}

} // namespace

int PickRandomListIndex(int rowCount, RecentPicks& recent, IRandomSource& random)
{
    const int n = std::max(rowCount, 0);
    // The draw is floor(n × value), capped at n − 1, so a value of 1.0 still lands on the last
    // row. With n = 5 and 0.99 the row is floor(4.95) = 4; with no rows it is 0.
    const auto draw = [&] { return std::min(int(std::floor(double(n) * random.nextDouble())), std::max(n - 1, 0)); };
    int r = draw();
    // With one row or none there is no retry: row 0 would be the only possible draw, so a repeat
    // loop could never end.
    if (n >= 2 && n <= 4)
        while (isRecent(r, recent, 1))
            r = draw();
    else if (n >= 5)
        while (isRecent(r, recent, 3))
            r = draw();
    // The new pick goes first and the oldest drops out: {2, 5, 7} with pick 4 becomes {4, 2, 5}.
    recent = {float(r), recent[0], recent[1]};
    return r;
}

QString HideAnswers(const QString& text)
{
    const QString hidden = ReplaceTaggedBlocks(text, kTagHide, kHiddenTextMark, true, quiet());
    return ReplaceTaggedBlocks(hidden, kTagFile, QString(), true, quiet());
}

QString RevealAnswers(const QString& text)
{
    return ReplaceTaggedBlocks(RemoveAllTags(text, kTagHide), kTagFile, QString(), true, quiet());
}

void RandomJump(ITestModeHost& host, RecentPicks& recent, IRandomSource& random)
{
    if (!host.isConnected())
        return;
    // The loader on the current row asks about the edit before the list moves.
    if (host.editorsChanged())
        host.loadCurrentRow();
    host.selectAndLoadRow(PickRandomListIndex(host.listRowCount(), recent, random));
    host.updateStatusLine();
}

void HybridTestStep(ITestModeHost& host, std::uint8_t& phase, RecentPicks& recent, IRandomSource& random,
                    CommandContext& commands)
{
    // Once "Только чтение" is ticked the loader no longer asks, so an edit is offered now.
    if (!host.offerToSaveChanges())
        return;
    // Read-only is set again on every pass, since a phase 2 with nothing to reveal goes straight
    // on into a phase 1 jump.
    for (;;) {
        if (!host.readOnly())
            host.setReadOnly(true);
        if (phase == 1) {
            host.selectAndLoadRow(PickRandomListIndex(host.listRowCount(), recent, random));
            const QString text = host.shownText();
            // Masked before the blocks run: a block's error box must not show the answer behind it.
            const QString shown = HideAnswers(text);
            if (shown != text)
                host.showAlteredText(shown);
            // The unmasked text is passed, since HideAnswers blanks the very file blocks that are
            // to be run.
            ExecuteFileBlocks(text, true, commands);
            break;
        }
        // A phase other than 1 or 2 ends the step with nothing done and no status update.
        if (phase != 2)
            return;
        // Reloading puts the stored note back in place of the masked view from phase 1 before it
        // is read.
        host.loadCurrentRow();
        const QString text = host.shownText();
        const QString shown = RevealAnswers(text);
        if (shown != text) {
            host.showAlteredText(shown);
            break;
        }
        // Nothing to reveal: jump on at once.
        phase = 1;
    }
    // Reached only through a break: phase 1 becomes 2 and phase 2 becomes 1. A phase 2 with
    // nothing to reveal ends after its jump as 2.
    phase = phase == 1 ? 2 : 1;
    host.updateStatusLine();
}

QString SampleNoteStamp(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1-%2-%3_%4:%5:%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString SampleTestNoteText(int k)
{
    const SampleQuestion& q = sampleQuestion(k);
    QStringList lines;
    // The answer line comes first, with its value inside <hide> so the hybrid test masks it; then
    // a blank line, the question and one line per option.
    lines << QStringLiteral("Правильный ответ: <hide>") + QString::fromUtf8(q.answer) + QStringLiteral("</hide>")
          << QString() << QString::fromUtf8(q.question);
    for (const char* option : q.options)
        lines << QString::fromUtf8(option);
    if (k == 2)
        lines << QString() << QStringLiteral("<file>Notepad</file>")
              << QStringLiteral("<hide>(в качестве иллюстрации к вопросу здесь указано приложение Notepad, вместе с "
                                "тем это может быть любой файл(ы) (документ, изображение, интернет-ресурс...)</hide>");
    return lines.join(kCrLf);
}

QString SampleTestNoteTitle(const QString& stamp, int k)
{
    return QStringLiteral("Вопрос от ") + stamp + QStringLiteral(" (") + QString::number(k) + QStringLiteral(")");
}

QString SampleTestNotesInstructions()
{
    const QStringList lines = {
        QStringLiteral("Успешно добавлены 5 записей."),
        QString(),
        QStringLiteral("Теперь для имитации режима тестирования необходимо:"),
        QStringLiteral("1) Выбрать группу \"") + kSampleTestGroup + QStringLiteral("\""),
        QStringLiteral("2) Установить птицу \"только чтение\""),
        QStringLiteral("и вызвать команду тестирования (меню тестирования, команда ГИБРИДНОГО тестирования)."),
    };
    return ui::core::WordWrapText(lines.join(kCrLf), 65);
}

bool AddSampleTestNotes(INoteRowWriter& writer, IMessages& messages, const QDateTime& now,
                        const std::function<void()>& refillList)
{
    const QString stamp = SampleNoteStamp(now);
    // Each note goes through its own addNoteRow call. The first error is shown as "#number:
    // description" and ends the loop, so notes 1 to k − 1 stay written.
    for (int k = 1; k <= 5; ++k) {
        if (const std::optional<NoteWriteError> error =
                writer.addNoteRow(kSampleTestGroup, SampleTestNoteTitle(stamp, k), SampleTestNoteText(k))) {
            messages.message(QLatin1Char('#') + QString::number(error->number) + QStringLiteral(": ") +
                                 error->description,
                             QStringLiteral("Добавление остановлено по ошибке:"));
            return false;
        }
    }
    // An empty callback is skipped.
    if (refillList)
        refillList();
    return true;
}

} // namespace qvl::tools
