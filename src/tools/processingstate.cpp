/*
 * Turns the processing window's state into one settings string and back. Serialize writes record 0
 * with the mode and the two tick values, then one record per item, passing every text field
 * through Escape. Parse splits at the raw separators, then Unescape restores each field.
 * ReadProcessingHeader turns the text header into the typed values the restore applies. Only mode,
 * F1 and F2 of the header go into the string, so a parsed state leaves comboText, inputText and
 * outputText empty, and ReadProcessingHeader reports them as unset.
 */
#include "tools/processingstate.h"

#include "platform/sys/codepage.h"

#include <array>

namespace qvl::tools {
namespace {

QChar RecordSep()
{
    return sys::ansiChar(175);
}
QChar FieldSep()
{
    return sys::ansiChar(191);
}
QChar ValueSep()
{
    return sys::ansiChar(179);
}

constexpr char16_t kEsc = u'\x1B';

// The letters after ESC, paired with what they stand for.
struct EscapePair
{
    char16_t letter;
    QChar ch;
};

// ESC itself is in the table as "E", so a literal ESC in a field is never read back as the start
// of an escape.
std::array<EscapePair, 6> Escapes()
{
    return {{{u'R', RecordSep()},
             {u'F', FieldSep()},
             {u'V', ValueSep()},
             {u'r', QChar(u'\r')},
             {u'n', QChar(u'\n')},
             {u'E', QChar(kEsc)}}};
}

// A character the cp1251 settings file cannot hold goes as ESC "u" and the four hex digits of
// its UTF-16 unit (two of them for a character beyond the BMP): without it the file refuses the
// whole list for one "é".
constexpr char16_t kUnitLetter = u'u';

bool InCodePage(QChar c)
{
    bool ok = false;
    sys::charToCp1251(c, &ok);
    return ok;
}

QString Escape(const QString& field)
{
    const auto escapes = Escapes();
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        bool done = false;
        // The table is checked before the code page, so CR and LF become escapes whether or not
        // the code page holds them.
        for (const EscapePair& e : escapes) {
            if (c == e.ch) {
                out += QChar(kEsc);
                out += QChar(e.letter);
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (InCodePage(c)) {
            out += c;
        } else {
            out += QChar(kEsc);
            out += QChar(kUnitLetter);
            // One UTF-16 unit always fits in four hex digits: U+4E2D gives ESC "u4E2D", and a
            // character beyond the BMP becomes two such escapes, one per surrogate.
            out += QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper();
        }
    }
    return out;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The UTF-16 unit of ESC "u" and four hex digits at i, if that is what stands there.
std::optional<QChar> UnitAt(const QString& field, qsizetype i)
{
    // Needs ESC, "u" and four digits, six units from i; a shorter tail fails, and the ESC is then
    // copied as it stands.
    if (i + 6 > field.size() || field.at(i + 1) != kUnitLetter)
        return std::nullopt;
    char16_t unit = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const int digit = HexDigit(field.at(k));
        if (digit < 0)
            return std::nullopt;
        unit = char16_t(unit * 16 + digit);
    }
    return QChar(unit);
}

// An ESC followed by no known letter, or by "u" without four hex digits, stays as it stands.
QString Unescape(const QString& field)
{
    // Fields without ESC come back unchanged.
    if (!field.contains(QChar(kEsc)))
        return field;
    const auto escapes = Escapes();
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // An ESC in the last position has no letter after it and is copied as it stands.
        if (c == kEsc && i + 1 < field.size()) {
            const QChar letter = field.at(i + 1);
            bool done = false;
            for (const EscapePair& e : escapes) {
                if (letter == e.letter) {
                    out += e.ch;
                    done = true;
                    break;
                }
            }
            if (done) {
                // Skips the letter; with the loop's own step the escape takes two units.
                ++i;
                continue;
            }
            if (const std::optional<QChar> unit = UnitAt(field, i)) {
                out += *unit;
                // Skips "u" and the four digits, six units in all with the loop's step.
                i += 5;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString FieldAt(const QStringList& fields, qsizetype i)
{
    return i < fields.size() ? Unescape(fields.at(i)) : QString();
}

std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> CheckValue(const QString& text)
{
    const std::optional<int> value = WholeNumber(text);
    // A missing or non-numeric value compares unequal to both, so only "0" and "1" (blanks
    // allowed) give a value; "2" gives none.
    if (value == 0 || value == 1)
        return *value == 1;
    return std::nullopt;
}

std::optional<QString> NonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ProcessingHeaderValues ReadProcessingHeader(const ProcessingHeader& header)
{
    ProcessingHeaderValues values;
    values.comboText = NonEmpty(header.comboText);
    values.inputText = NonEmpty(header.inputText);
    values.outputText = NonEmpty(header.outputText);
    // An empty mode stays unset.
    if (!header.mode.isEmpty())
        values.mode = WholeNumber(header.mode);
    values.focusNote = CheckValue(header.focusNote);
    values.closeAfter = CheckValue(header.closeAfter);
    return values;
}

QString SerializeProcessingState(const std::optional<ProcessingState>& state)
{
    if (!state)
        return {};
    QString out = Escape(state->header.mode) + ValueSep() + Escape(state->header.focusNote) + ValueSep() +
                  Escape(state->header.closeAfter);
    for (const ProcessingItem& item : state->items) {
        out += RecordSep();
        out += Escape(item.text);
        out += FieldSep();
        // Parse takes only an exact "True" as ticked; anything else reads as unticked.
        out += item.checked ? QStringLiteral("True") : QStringLiteral("False");
        out += FieldSep();
        // An item without parameters still ends with a field separator and an empty field; parse
        // reads that empty field as no parameters, so a list holding one empty parameter also
        // reads back as none.
        for (qsizetype i = 0; i < item.params.size(); ++i) {
            if (i > 0)
                out += ValueSep();
            out += Escape(item.params.at(i));
        }
    }
    return out;
}

void ParseProcessingState(std::optional<ProcessingState>& state, const QString& value)
{
    if (value.isEmpty())
        return;
    // Split at the raw separators first: an escaped one is no separator.
    const QStringList records = value.split(RecordSep());
    ProcessingState parsed;
    // A non-empty value always splits into at least one record, so records.at(0) exists; missing
    // header fields read as "" through FieldAt.
    const QStringList header = records.at(0).split(ValueSep());
    parsed.header.mode = FieldAt(header, 0);
    parsed.header.focusNote = FieldAt(header, 1);
    parsed.header.closeAfter = FieldAt(header, 2);
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList fields = records.at(r).split(FieldSep());
        ProcessingItem item;
        item.text = FieldAt(fields, 0);
        item.checked = fields.size() > 1 && fields.at(1) == QStringLiteral("True");
        // Parameters are split at the raw value separator first and unescaped one by one, for the
        // same reason as the records.
        if (fields.size() > 2 && !fields.at(2).isEmpty()) {
            for (const QString& p : fields.at(2).split(ValueSep()))
                item.params << Unescape(p);
        }
        parsed.items.push_back(std::move(item));
    }
    state = std::move(parsed);
}

} // namespace qvl::tools
