#pragma once

#include "tools/ports.h"
#include "tools/randomstring.h"

#include <QPoint>
#include <QString>
#include <QStringView>

#include <memory>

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

// Where the notes go. Each added note is written and committed at once, on its own.
class ITemplateNoteSink
{
public:
    virtual ~ITemplateNoteSink() = default;
    // Opens the connected database for the run; false on failure, with errorText set.
    virtual bool open() = 0;
    // Writes one note in a transaction of its own; false on failure, with errorText set.
    virtual bool add(const QString& group, const QString& title, const QString& text) = 0;
    // Adds n to the added-notes counter and stores the description record.
    virtual void countAdded(qint64 n) = 0;
    virtual void close() = 0;
    virtual QString errorText() const = 0;
};

struct TemplateRunPorts
{
    ITemplateNoteSink& sink;
    ITextPrompter& prompter;
    IFormsVisibility& windows;
    IMessages& messages;
    QPoint firstRequestTwips; // the generator window's left and top
    IRandomSource& random = SystemRandomSource();
};

// The title of the message that reports a database error of a run.
inline const QString kTemplateWriteErrorTitle = QStringLiteral("Добавление остановлено по ошибке:");

// CreateTemplateNotes: count notes (1 or more) in the group. In both templates "<#>" becomes the
// note's number, zero-padded to the digits of count; then the random tags are expanded; then each
// "<@>" of the text template (only the template's own, never one inside an answer or a generated
// string) is asked through the prompter. While the text template holds a "<@>" every window is
// hidden; they are shown again at the end whatever happens. A completed run adds count to the
// added-notes counter. A stop at a request ends the run without the current note; a database
// error ends it and is shown after the windows are back; either way the notes written before stay
// and the counter is unchanged. True only when every note was added with every tag expanded.
bool CreateTemplateNotes(const QString& group, const QString& titleTemplate, const QString& textTemplate, qint64 count,
                         TemplateRunPorts& ports);

// The sink of the program: the store's connected database, its schema names and its description
// record. The file stays open for the run; no transaction is open between two notes.
class StoreTemplateSink : public ITemplateNoteSink
{
public:
    explicit StoreTemplateSink(store::NoteStore& store);
    ~StoreTemplateSink() override;
    StoreTemplateSink(const StoreTemplateSink&) = delete;
    StoreTemplateSink& operator=(const StoreTemplateSink&) = delete;

    bool open() override;
    bool add(const QString& group, const QString& title, const QString& text) override;
    void countAdded(qint64 n) override;
    void close() override;
    QString errorText() const override { return m_error; }

private:
    struct Connection;
    store::NoteStore& m_store;
    std::unique_ptr<Connection> m_connection;
    QString m_error;
};

} // namespace qvl::tools
