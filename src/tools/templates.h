#pragma once

#include "tools/ports.h"
#include "tools/randomstring.h"

#include <QPoint>
#include <QString>
#include <QStringView>

#include <span>

namespace qvl::store {
class NoteStore;
}

// The note template generator: many notes at once from a title and a text template holding the
// note's number "<#>", random strings "<~(mask,length)>" and texts asked from the user "<@>".
namespace qvl::tools {

inline const QString kNumberTag = QStringLiteral("<#>");
inline const QString kRequestTag = QStringLiteral("<@>");
// The request window's own caption, the end of every request's caption.
inline const QString kRequestTextCaption = QStringLiteral("Запрос текста");

// SumTerms: the "+"-separated terms of a mask text, each trimmed and read as the number at its
// start (0 when it begins with none), the running sum rounded half to even after every term.
// A whole value; a double, so that absurd terms cannot overflow before the range check.
double SumTerms(QStringView maskText);

struct ExpandedText
{
    QString text;
    bool ok = true;
};

// ExpandGeneratorTags: every "<~(mask,length)>" replaced by a random string, left to right. The
// search goes on behind the inserted string, so generated text never becomes part of a tag. The
// first tag that is malformed, has an unreadable mask or length, a mask outside 0-255 or a length
// the generator refuses ends the expansion: it and every later tag stay as written, ok is false.
ExpandedText ExpandGeneratorTags(const QString& text, IRandomSource& random = SystemRandomSource());

// What one request window is set up with.
struct TextRequest
{
    QString caption;
    QPoint positionTwips; // the window's left and top
    bool watchClipboard = true;
    bool autoAccept = false;
    QString previousAnswer; // the same note's previous answer ("" at its first request)
    int caret = 0;          // where the caret goes in previousAnswer
};

// What the window gave back once it closed.
struct TextAnswer
{
    QString result; // "" when closed without accepting
    int caret = 0;
    bool watchClipboard = true;
    bool autoAccept = false;
    bool noMoreQuestions = false; // every later "<@>" of the run becomes ""
    bool stopRun = false;         // the current note is not added, the run ends
    QPoint positionTwips;
};

// The request-text window, shown modal once per "<@>".
class ITextPrompter
{
public:
    virtual ~ITextPrompter() = default;
    virtual TextAnswer ask(const TextRequest& request) = 0;
};

// Every loaded window of the program, hidden while texts are asked.
class IFormsVisibility
{
public:
    virtual ~IFormsVisibility() = default;
    virtual void hideAll() = 0;
    // Shows again what hideAll hid.
    virtual void showAgain() = 0;
};

// One note of a run, as it is written.
struct TemplateNote
{
    QString title;
    QString text;
};

// Where the notes go: in batches, each written in one transaction of its own.
class ITemplateNoteSink
{
public:
    virtual ~ITemplateNoteSink() = default;
    // Checks that the connected database opens for writing; false on failure, with errorText set.
    virtual bool open() = 0;
    // Writes the notes in their order in one transaction. written: how many of them the database
    // holds afterwards (on a failure those before the failing note that could be kept). False on
    // failure, with errorText set.
    virtual bool write(const QString& group, std::span<const TemplateNote> notes, qint64& written) = 0;
    // Adds n to the added-notes counter and stores the description record.
    virtual void countAdded(qint64 n) = 0;
    virtual void close() = 0;
    virtual QString errorText() const = 0;
};

// A run's batches last about this long.
inline constexpr int kTemplateSliceMs = 100;

// Called after each note of a run that was not asked for: lets the program answer (the caller
// decides how often), shows how far the run has come and says whether it goes on. Never called
// while a text is asked or a batch is being written.
class ITemplateRunProgress
{
public:
    virtual ~ITemplateRunProgress() = default;
    // written of count notes are in the database; false stops the run before its next note (the
    // notes made until then are still written).
    virtual bool carryOn(qint64 written, qint64 count) = 0;
};

// Runs straight through: for callers without windows.
class NoRunProgress : public ITemplateRunProgress
{
public:
    bool carryOn(qint64, qint64) override { return true; }
};

struct TemplateRunPorts
{
    ITemplateNoteSink& sink;
    ITextPrompter& prompter;
    IFormsVisibility& windows;
    IMessages& messages;
    QPoint firstRequestTwips; // the generator window's left and top
    IRandomSource& random = SystemRandomSource();
    ITemplateRunProgress* progress = nullptr; // none: the run goes straight through
};

// The title of the message that reports a database error of a run.
inline const QString kTemplateWriteErrorTitle = QStringLiteral("Добавление остановлено по ошибке:");

// CreateTemplateNotes: count notes (1 or more) in the group. In both templates "<#>" becomes the
// note's number, zero-padded to the digits of count; then the random tags are expanded; then each
// "<@>" of the text template (only the template's own, never one inside an answer or a generated
// string) is asked through the prompter. While the text template holds a "<@>" every window is
// hidden; they are shown again at the end whatever happens. Notes are written in batches of about
// kTemplateSliceMs, and a note that was asked for is written before the next request; no batch is
// open while a text is asked. After every note that was not asked for the progress port may stop
// the run. A
// completed run adds count to the added-notes counter. A stop (at a request or from the progress
// port) ends the run without the note in hand; a database error ends it and is shown after the
// windows are back; either way the notes written before stay and the counter is unchanged. True
// only when every note was added with every tag expanded.
bool CreateTemplateNotes(const QString& group, const QString& titleTemplate, const QString& textTemplate, qint64 count,
                         TemplateRunPorts& ports);

// The sink of the program: the store's connected database, its schema names and its description
// record. Each batch opens the file, writes in one transaction and closes it again.
class StoreTemplateSink : public ITemplateNoteSink
{
public:
    explicit StoreTemplateSink(store::NoteStore& store);

    bool open() override;
    bool write(const QString& group, std::span<const TemplateNote> notes, qint64& written) override;
    void countAdded(qint64 n) override;
    void close() override {}
    QString errorText() const override { return m_error; }

private:
    store::NoteStore& m_store;
    QString m_error;
};

} // namespace qvl::tools
