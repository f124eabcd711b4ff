#include "tools/templates.h"

#include "platform/db/db.h"
#include "store/description.h"
#include "store/notestore.h"

#include <cmath>

namespace qvl::tools {

namespace {

const QString kTagOpen = QStringLiteral("<~");
const QString kTagClose = QStringLiteral(")>");

// The default rounding mode rounds halves to even.
double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

// A length: the whole text, blanks around it allowed, a finite number rounded half to even.
std::optional<qint64> ReadLength(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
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
    for (QStringView term : maskText.split(u'+'))
        sum = RoundHalfEven(sum + store::leadingNumber(term.trimmed()));
    return sum;
}

ExpandedText ExpandGeneratorTags(const QString& text, IRandomSource& random)
{
    ExpandedText out{text, true};
    QString& s = out.text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = s.indexOf(kTagOpen, from);
        if (start < 0)
            break;
        const qsizetype inner = start + kTagOpen.size() + 1;
        const qsizetype end = s.indexOf(kTagClose, start);
        if (s.mid(start + kTagOpen.size(), 1) != QStringLiteral("(") || end < inner) {
            out.ok = false;
            break;
        }
        const QList<QStringView> parts = QStringView(s).sliced(inner, end - inner).split(u',');
        if (parts.size() != 2) {
            out.ok = false;
            break;
        }
        const double mask = SumTerms(parts[0]);
        const std::optional<qint64> length = ReadLength(parts[1]);
        if (mask < 0 || mask > 255 || !length) {
            out.ok = false;
            break;
        }
        const std::optional<QString> generated = GenerateRandomString(*length, static_cast<int>(mask), random);
        if (!generated) {
            out.ok = false;
            break;
        }
        s.replace(start, end + kTagClose.size() - start, *generated);
        from = start + generated->size();
    }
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

    for (qint64 i = 1; i <= count && !stopped && !failed; ++i) {
        const QString number = QStringLiteral("%1").arg(i, int(digits), 10, QLatin1Char('0'));
        QString title = titleTemplate;
        title.replace(kNumberTag, number);
        QString text = textTemplate;
        text.replace(kNumberTag, number);
        text.replace(kRequestTag, QString(mark));

        const ExpandedText expandedTitle = ExpandGeneratorTags(title, ports.random);
        ExpandedText expandedText = ExpandGeneratorTags(text, ports.random);
        QString& body = expandedText.text;

        // Filled by position: the search goes on behind each answer.
        QString previousAnswer;
        qsizetype from = 0;
        for (int k = 1;; ++k) {
            const qsizetype at = body.indexOf(mark, from);
            if (at < 0)
                break;
            if (noMoreQuestions) {
                body.remove(at, 1);
                from = at;
                continue;
            }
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
        if (stopped)
            break;

        if (!ports.sink.add(group, expandedTitle.text, body)) {
            failed = true;
            break;
        }
        if (!expandedTitle.ok || !expandedText.ok)
            allExpanded = false;
    }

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

struct StoreTemplateSink::Connection
{
    db::Db file;
    db::Stmt insert;
};

StoreTemplateSink::StoreTemplateSink(store::NoteStore& store) : m_store(store) {}

StoreTemplateSink::~StoreTemplateSink() = default;

bool StoreTemplateSink::open()
{
    m_connection.reset();
    const store::TSchema& schema = m_store.state().schema;
    try {
        db::Db file = db::Db::openReadWrite(m_store.state().connectedDbPath);
        db::Stmt insert(file, QStringLiteral("INSERT INTO [%1]([%2],[%3],[%4]) VALUES(?1,?2,?3)")
                                  .arg(schema.tableName, schema.group(), schema.title(), schema.text()));
        m_connection.reset(new Connection{std::move(file), std::move(insert)});
    } catch (const db::StoreError& e) {
        m_error = e.text();
        return false;
    }
    return true;
}

bool StoreTemplateSink::add(const QString& group, const QString& title, const QString& text)
{
    if (!m_connection)
        return false;
    db::Stmt& insert = m_connection->insert;
    try {
        db::Transaction transaction(m_connection->file);
        insert.reset();
        insert.bind(1, group).bind(2, title).bind(3, text);
        insert.step();
        insert.reset();
        transaction.commit();
    } catch (const db::StoreError& e) {
        insert.reset();
        m_error = e.text();
        return false;
    }
    return true;
}

void StoreTemplateSink::countAdded(qint64 n)
{
    m_store.countChange(store::CounterAdded, double(n));
}

void StoreTemplateSink::close()
{
    m_connection.reset();
}

} // namespace qvl::tools
