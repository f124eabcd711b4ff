#pragma once

#include "tools/commands.h"
#include "tools/ports.h"
#include "tools/randomstring.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The test mode: random jumps through the listed notes and the hybrid test, which hides the
// answers of a note (its <hide> blocks) and reveals them on the next step.
namespace qvl::tools {

inline const QString kHiddenTextMark = QStringLiteral("[Текст скрыт]");
inline const QString kSampleTestGroup = QStringLiteral("_Режим тестирования: тестовые записи");

// The last three rows picked at random, newest first; every list query puts back 0, 0, 0.
using RecentPicks = std::array<float, 3>;

// A row of rowCount: the draws repeat while the row is the newest pick (2 to 4 rows) or any of the
// three recent ones (5 rows or more). The memory is shifted whatever rowCount is.
int PickRandomListIndex(int rowCount, RecentPicks& recent, IRandomSource& random);

// Phase 1 shows: <hide> blocks as "[Текст скрыт]", then <file> blocks blanked.
QString HideAnswers(const QString& text);
// Phase 2 shows: every <hide> tag removed (contents stay), then <file> blocks blanked.
QString RevealAnswers(const QString& text);

// The main window as the test mode sees it.
class ITestModeHost
{
public:
    virtual ~ITestModeHost() = default;
    virtual bool isConnected() const = 0;
    // Rows of the result table (the listed notes).
    virtual int listRowCount() const = 0;
    // Selects the row in the list (nothing for a row out of range) and runs the note loader.
    virtual void selectAndLoadRow(int row) = 0;
    // The note loader on the row selected now.
    virtual void loadCurrentRow() = 0;
    // The title or the text box reports an edit.
    virtual bool editorsChanged() const = 0;
    // The note text as the text box shows it.
    virtual QString shownText() const = 0;
    // Shows an altered view of the loaded note; it is never taken for the note's text by a save.
    virtual void showAlteredText(const QString& text) = 0;
    virtual bool readOnly() const = 0;
    virtual void setReadOnly(bool on) = 0;
    // The loader's save question for an unsaved change, when there is one: false when the user
    // cancelled or the save failed.
    virtual bool offerToSaveChanges() = 0;
    virtual void updateStatusLine() = 0;
};

// Ctrl+G: a random note of the list, an edit asked about first.
void RandomJump(ITestModeHost& host, RecentPicks& recent, IRandomSource& random);

// One step of the hybrid test. phase 1 jumps, hides the answers, then runs the stored text's <file> blocks;
// phase 2 reveals them, or jumps at once when there is nothing to reveal.
void HybridTestStep(ITestModeHost& host, std::uint8_t& phase, RecentPicks& recent, IRandomSource& random,
                    CommandContext& commands);

// A note row written at once, each in its own transaction; its error when it failed.
struct NoteWriteError
{
    int number = 0;
    QString description;
};
class INoteRowWriter
{
public:
    virtual ~INoteRowWriter() = default;
    virtual std::optional<NoteWriteError> addNoteRow(const QString& group, const QString& title,
                                                     const QString& text) = 0;
};

// "2024-5-7_9:5:3": no leading zeros.
QString SampleNoteStamp(const QDateTime& now);
// The k-th sample note's text (k = 1 to 5), lines joined by CR LF.
QString SampleTestNoteText(int k);
QString SampleTestNoteTitle(const QString& stamp, int k);
// The message after the samples were added (already wrapped).
QString SampleTestNotesInstructions();

// Writes the five sample notes, then refills the list. A database error is shown and stops the
// adding (rows written before it stay, no refill). True only when all five were written.
bool AddSampleTestNotes(INoteRowWriter& writer, IMessages& messages, const QDateTime& now,
                        const std::function<void()>& refillList);

} // namespace qvl::tools
