#include "tools/templates.h"

#include "platform/db/db.h"
#include "store/description.h"
#include "store/noterows.h"
#include "store/notestore.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qvl::tools {

namespace {

const QString kTagOpen = QStringLiteral("<~");
const QString kTagClose = QStringLiteral(")>");

// The default rounding mode rounds halves to even.
double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

// A number written in plain digits, as nearly every tag writes its numbers: read without the
// general number readers, which cost more than the rest of a tag's expansion.
std::optional<qint64> PlainDigits(QStringView text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A length: the whole text, blanks around it allowed, a finite number rounded half to even.
std::optional<qint64> ReadLength(QStringView text)
{
    text = text.trimmed();
    if (const std::optional<qint64> digits = PlainDigits(text))
        return digits;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double whole = RoundHalfEven(value);
    // Beyond what the generator makes anyway; keeps the conversion defined.
    if (std::fabs(whole) > 1e15)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

// The template's own "<@>" are held as a character the template lacks and no generated string can
// hold (the random strings are single-byte code page characters), so that an answer or a random
// string that happens to spell "<@>" is never asked for.
QChar RequestMark(const QString& textTemplate)
{
    for (char16_t c = 0xE000; c < 0xF8FF; ++c)
        if (!textTemplate.contains(QChar(c)))
            return QChar(c);
    return QChar(0xF8FF);
}

} // namespace

double SumTerms(QStringView maskText)
{
    double sum = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype plus = maskText.indexOf(u'+', from);
        const QStringView term = maskText.sliced(from, (plus < 0 ? maskText.size() : plus) - from).trimmed();
        const std::optional<qint64> digits = PlainDigits(term);
        sum = RoundHalfEven(sum + (digits ? double(*digits) : store::leadingNumber(term)));
        if (plus < 0)
            return sum;
        from = plus + 1;
    }
}

ExpandedText ExpandGeneratorTags(const QString& text, IRandomSource& random)
{
    // Built in one pass: the text after a tag is copied once, never moved for each tag.
    ExpandedText out;
    QString& result = out.text;
    const QStringView s(text);
    qsizetype copied = 0; // text before this has been taken into the result
    for (;;) {
        const qsizetype start = s.indexOf(kTagOpen, copied);
        if (start < 0)
            break;
        const qsizetype inner = start + kTagOpen.size() + 1;
        const qsizetype end = s.indexOf(kTagClose, start);
        if (s.mid(start + kTagOpen.size(), 1) != u"(" || end < inner) {
            out.ok = false;
            break;
        }
        // Exactly two parts: one comma.
        const QStringView inside = s.sliced(inner, end - inner);
        const qsizetype comma = inside.indexOf(u',');
        if (comma < 0 || inside.indexOf(u',', comma + 1) >= 0) {
            out.ok = false;
            break;
        }
        const double mask = SumTerms(inside.first(comma));
        const std::optional<qint64> length = ReadLength(inside.sliced(comma + 1));
        if (mask < 0 || mask > 255 || !length) {
            out.ok = false;
            break;
        }
        if (result.isEmpty())
            result.reserve(text.size() + std::clamp(*length, qint64(0), kMaxRandomStringLength));
        result += s.sliced(copied, start - copied);
        copied = start;
        if (!AppendRandomString(result, *length, static_cast<int>(mask), random)) {
            out.ok = false;
            break;
        }
        // The search goes on behind the tag in the template: generated text is never scanned.
        copied = end + kTagClose.size();
    }
    if (copied == 0)
        result = text; // shares the template's data when nothing was expanded
    else
        result += s.sliced(copied);
    return out;
}

bool CreateTemplateNotes(const QString& group, const QString& titleTemplate, const QString& textTemplate, qint64 count,
                         TemplateRunPorts& ports)
{
    if (!ports.sink.open()) {
        ports.messages.message(ports.sink.errorText(), kTemplateWriteErrorTitle);
        return false;
    }

    const qsizetype requests = textTemplate.count(kRequestTag);
    const bool hidden = requests > 0;
    if (hidden)
        ports.windows.hideAll();

    NoRunProgress straight;
    ITemplateRunProgress& progress = ports.progress ? *ports.progress : straight;

    // Carried from one request window to the next.
    QPoint position = ports.firstRequestTwips;
    bool watchClipboard = true;
    bool autoAccept = false;
    int caret = 0;
    bool noMoreQuestions = false;

    const QChar mark = RequestMark(textTemplate);
    const qsizetype digits = QString::number(count).size();
    bool allExpanded = true;
    bool stopped = false;
    bool failed = false;

    // The notes made since the last write, and how many the database holds.
    std::vector<TemplateNote> batch;
    qint64 written = 0;
    QElapsedTimer slice;
    slice.start();
    const auto writeBatch = [&] {
        if (batch.empty())
            return true;
        qint64 n = 0;
        const bool ok = ports.sink.write(group, batch, n);
        written += n;
        batch.clear();
        failed = !ok;
        return ok;
    };

    const QString templateText = QString(textTemplate).replace(kRequestTag, QString(mark));
    // Looked for once: a run makes up to millions of notes from the same two templates.
    const bool numberedTitle = titleTemplate.contains(kNumberTag);
    const bool numberedText = templateText.contains(kNumberTag);
    for (qint64 i = 1; i <= count && !stopped && !failed; ++i) {
        QString title = titleTemplate;
        QString text = templateText;
        if (numberedTitle || numberedText) {
            const QString number = QStringLiteral("%1").arg(i, int(digits), 10, QLatin1Char('0'));
            if (numberedTitle)
                title.replace(kNumberTag, number);
            if (numberedText)
                text.replace(kNumberTag, number);
        }

        const ExpandedText expandedTitle = ExpandGeneratorTags(title, ports.random);
        ExpandedText expandedText = ExpandGeneratorTags(text, ports.random);
        QString& body = expandedText.text;

        // Filled by position: the search goes on behind each answer.
        QString previousAnswer;
        qsizetype from = 0;
        bool asked = false;
        for (int k = 1; requests > 0; ++k) {
            const qsizetype at = body.indexOf(mark, from);
            if (at < 0)
                break;
            if (noMoreQuestions) {
                body.remove(at, 1);
                from = at;
                continue;
            }
            // Nothing waits unwritten while the user is asked.
            if (!writeBatch())
                break;
            TextRequest request;
            request.caption =
                QString::number(i) + (requests > 1 ? QStringLiteral(" (%1/%2)").arg(k).arg(requests) : QString()) +
                QStringLiteral(" из ") + QString::number(count) + QStringLiteral(". ") + kRequestTextCaption;
            request.positionTwips = position;
            request.watchClipboard = watchClipboard;
            request.autoAccept = autoAccept;
            request.previousAnswer = previousAnswer;
            request.caret = caret;
            const TextAnswer answer = ports.prompter.ask(request);
            asked = true;
            position = answer.positionTwips;
            if (answer.stopRun) {
                stopped = true;
                break;
            }
            caret = answer.caret;
            watchClipboard = answer.watchClipboard;
            autoAccept = answer.autoAccept;
            noMoreQuestions = answer.noMoreQuestions;
            previousAnswer = answer.result;
            body.replace(at, 1, answer.result);
            from = at + answer.result.size();
        }
        if (stopped || failed)
            break;

        batch.push_back({expandedTitle.text, std::move(body)});
        if (!expandedTitle.ok || !expandedText.ok)
            allExpanded = false;
        // A typed answer is written at once; generated notes when their batch has lasted long enough.
        if (asked) {
            if (!writeBatch())
                break;
            slice.restart();
        } else {
            if (slice.hasExpired(kTemplateSliceMs)) {
                if (!writeBatch())
                    break;
                slice.restart();
            }
            // A stop keeps the notes made so far: they are written before the run ends.
            if (i < count && !progress.carryOn(written, count)) {
                stopped = true;
                writeBatch();
            }
        }
    }
    if (!stopped && !failed)
        writeBatch();

    if (!stopped && !failed)
        ports.sink.countAdded(count);
    if (hidden)
        ports.windows.showAgain();
    ports.sink.close();
    if (failed)
        ports.messages.message(ports.sink.errorText(), kTemplateWriteErrorTitle);
    return allExpanded && !stopped && !failed;
}

// ---- The store's database ----------------------------------------------------------------------

StoreTemplateSink::StoreTemplateSink(store::NoteStore& store) : m_store(store) {}

bool StoreTemplateSink::open()
{
    if (const std::optional<db::StoreError> failure = m_store.openForWriting()) {
        m_error = failure->text();
        return false;
    }
    return true;
}

bool StoreTemplateSink::write(const QString& group, std::span<const TemplateNote> notes, qint64& written)
{
    std::vector<store::NoteFields> rows;
    rows.reserve(notes.size());
    for (const TemplateNote& note : notes)
        rows.push_back({group, note.title, note.text});
    if (const std::optional<db::StoreError> failure = store::InsertNoteRows(m_store.state(), rows, written)) {
        m_error = failure->text();
        return false;
    }
    return true;
}

void StoreTemplateSink::countAdded(qint64 n)
{
    m_store.countChange(store::CounterAdded, double(n));
}

} // namespace qvl::tools
