/*
 * Checks the text operations. A parameterized table runs each operation once through
 * ApplyOperation and compares the text, and checks OperationResultLength against the result.
 * Further tests cover items passed over for missing parameters, unsupported code pages, the
 * code-page table, item names and defaults, the order of a processing list and long inputs.
 * Literal search-and-replace loops serve as references. Random texts from a fixed seed must give
 * the same result from those loops and from the single-pass functions.
 */
#include "tools/codepageconv.h"
#include "tools/processing.h"
#include "tools/textops.h"
#include "tools_fakes.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qvl::tools;
using qvl::tools::testing::U;

namespace {

// op is the integer value of TextOperation. params are UTF-8 literals that become the parameter
// list. expected is the whole text after one application.
struct OpCase
{
    int op;
    std::vector<const char*> params;
    const char* input;
    const char* expected;
};

// Lets gtest name a failing row by its operation number and its input, with breaks and tabs
// escaped by the QString printer.
void PrintTo(const OpCase& c, std::ostream* os)
{
    *os << "op " << c.op << " on ";
    ::PrintTo(U(c.input), os);
}

class OperationTable : public ::testing::TestWithParam<OpCase>
{
};

TEST_P(OperationTable, GivesTheResult)
{
    const OpCase& c = GetParam();
    QStringList params;
    for (const char* p : c.params)
        params << U(p);
    QString text = U(c.input);
    // Counted before ApplyOperation, because ApplyOperation rewrites text in place.
    const qint64 counted = OperationResultLength(static_cast<TextOperation>(c.op), text, params);
    EXPECT_EQ(ApplyOperation(static_cast<TextOperation>(c.op), text, params), ApplyResult::Applied);
    EXPECT_EQ(text, U(c.expected));
    // Counted exactly where the text can grow; the others never pass the length they start with.
    if (c.op == 8 || c.op >= 10)
        EXPECT_EQ(counted, text.size());
    else
        EXPECT_EQ(counted, U(c.input).size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ops, OperationTable, ::testing::Values(
    OpCase{0, {}, "a    b", "a b"},
    OpCase{0, {}, "a \t b", "a \t b"},
    OpCase{0, {}, "  Привет   мир  ", " Привет мир "},
    OpCase{0, {}, "a\r\n  \r\nb", "a\r\n \r\nb"},

    OpCase{1, {}, "a\r\n\r\n\r\nb", "a\r\nb"},
    OpCase{1, {}, "a\n\n\nb", "a\nb"},
    OpCase{1, {}, "a\r\n\n\r\nb", "a\r\n\r\nb"}, // the LF loop forms a pair the first loop does not see again
    OpCase{1, {}, "a\r\r\rb\r\n\r\nв", "a\rb\r\nв"},

    OpCase{2, {}, " a \r\n  b\t ", "a\r\nb\t"},
    OpCase{2, {}, "\t a \t", "\t a \t"},
    OpCase{2, {}, "  один \r два  \n три ", "один\rдва\nтри"},
    OpCase{2, {}, " \r\n ", "\r\n"},

    OpCase{3, {}, "Jazz Джаз 42", " Джаз 42"},
    OpCase{4, {}, "Ёлка ёж tree", "  tree"},
    OpCase{4, {}, "Україна", "ї"}, // only the letters of the Russian alphabet go

    OpCase{5, {}, "hello world_test", "HelloWorld_Test"},
    OpCase{5, {}, "2 items", "2Items"},
    OpCase{5, {}, "sad dog", "SadDog"},
    OpCase{5, {}, "Отчёт (итог).xls v2", "ОтчётИтогXlsV2"},
    OpCase{5, {}, "ПРИВЕТ мир\r\nстрока\t2", "ПриветМирСтрока2"},
    OpCase{5, {}, "__a", "__A"},

    OpCase{6, {}, "Привет, world! ёж\r\n", "ПРИВЕТ, WORLD! ЁЖ\r\n"},
    OpCase{6, {}, "straße", "STRAßE"}, // one character to one
    OpCase{7, {}, "ПРИВЕТ World ЁЖ", "привет world ёж"},

    OpCase{8, {"866", "1251"}, "ЏаЁўҐв", "Привет"},
    OpCase{8, {"1251", "866"}, "Привет", "ЏаЁўҐв"},
    OpCase{8, {"20866", "1251"}, "рТЙЧЕФ", "Привет"},
    OpCase{8, {"1251", "20866"}, "Привет", "рТЙЧЕФ"},
    OpCase{8, {"65001", "1251"}, "РџСЂРёРІРµС‚", "Привет"},
    OpCase{8, {"1251", "65001"}, "Привет", "РџСЂРёРІРµС‚"},
    OpCase{8, {"1251", "1251"}, "Привет,\r\n\tмир! №1", "Привет,\r\n\tмир! №1"},
    OpCase{8, {"1251", "1252"}, "Привет", "000000"},
    OpCase{8, {"1251", "28595"}, "Привет", "їаШТХв"},
    OpCase{8, {"1251", "866"}, "a\r\n\tб", "a\r\n\tЎ"},
    OpCase{8, {" 866 ", "1251"}, "ЏаЁўҐв", "Привет"},
    OpCase{8, {"1251", "1251"}, "café", "caf?"},           // outside cp1251 before anything else
    OpCase{8, {"65001", "1251"}, "я", "0"},                // bad UTF-8 byte -> U+FFFD -> no cp1251 byte
    OpCase{8, {"65001", "1251"}, "рџ\xC2\x98Ђ", "0"},      // one character beyond the BMP, one "0"
    OpCase{8, {"65001", "1252"}, "рџ\xC2\x98Ђ!", "0!"},
    OpCase{8, {"65001", "1251"}, "", ""},
    OpCase{8, {"1251", "65000"}, "Привет", "+BB8EQAQ4BDIENQRC-"}, // a stateful encoding closes its sequence
    OpCase{8, {"65000", "1251"}, "+BB8EQAQ4BDIENQRC-", "Привет"},
    OpCase{8, {"1251", "54936"}, "Привет", "§±§в§Ъ§У§Ц§д"},

    OpCase{9, {}, "a - b", "a – b"},
    OpCase{9, {}, "a - - b", "a – - b"}, // one pass: the second hyphen lost its leading space
    OpCase{9, {}, "a — b и a \xC2\xAD b", "a – b и a – b"},
    OpCase{9, {}, "- Привет, - сказал он -", "– Привет, – сказал он –"},
    OpCase{9, {}, "- Привет\r\nответил он -", "– Привет\r\nответил он –"},
    OpCase{9, {}, "- a -\r\nb -", "– a –\r\nb -"},
    OpCase{9, {}, "- a -\nb -", "– a -\nb –"},
    OpCase{9, {}, "— Да\r\n\xC2\xAD нет", "– Да\r\n– нет"},
    OpCase{9, {}, "-a -", "-a -"},
    OpCase{9, {}, "x -\r\n- y", "x -\r\n– y"},

    OpCase{10, {"\"", "\"", "«", "»"}, "He said \"hi\" and \"bye\" and \"", "He said «hi» and «bye» and \""},
    OpCase{10, {"\"", "\"", "«", "»"}, "\"a \"b\" c\"", "«a »b« c»"},
    OpCase{10, {"(", ")", "[[", "]]"}, "(a)(b)", "[[a]][[b]]"},
    OpCase{10, {"(", ")", "", ""}, "x(a)y", "xay"},
    OpCase{10, {"<<", ">>", "«", "»"}, "<<a>> <<b", "«a» <<b"},
    OpCase{10, {"\"", "\"", "\"\"", "\"\""}, "\"a\" \"b\"", "\"\"a\"\" \"\"b\"\""},
    OpCase{10, {"(", ")", "<", ">"}, "(а\r\nб))", "<а\r\nб>)"},
    OpCase{10, {"\"", "\"", "«"}, "\"a\"", "«a"}, // a missing new closer counts as empty

    OpCase{11, {"a", "aa"}, "aba", "aabaa"},
    OpCase{11, {"aa", "b"}, "aaa", "ba"},
    OpCase{11, {"аб", ""}, "абабв", "в"},
    OpCase{11, {"\r\n", " "}, "a\r\nb\r\n", "a b "},
    OpCase{11, {"a"}, "banana", "bnn"}, // a missing replacement counts as empty

    OpCase{12, {"asd", ""}, "sad dog", "sadd"},
    OpCase{12, {"asd", "*"}, "sad dog", "sad*d**"},
    OpCase{12, {"аб\r\n", "."}, "абв\r\nгба", "аб.\r\n.ба"},
    OpCase{13, {"абв", ""}, "абвгд", "гд"},
    OpCase{13, {"абв", "-"}, "абвгд", "---гд"},
    OpCase{13, {"\t", "    "}, "a\tb", "a    b"},
    // A character outside the Basic Multilingual Plane is one character, in the text and in the list.
    OpCase{12, {"ab", "*"}, "a😁b", "a*b"},
    OpCase{12, {"a😁", ""}, "a😁b😀", "a😁"},
    OpCase{12, {"a😁", "--"}, "😀a😁", "--a😁"},
    OpCase{13, {"😁", ""}, "a😁b😀", "ab😀"},
    OpCase{13, {"😁", "."}, "😁x😀", ".x😀"},
    OpCase{13, {"x", "😀"}, "axb", "a😀b"},

    OpCase{14, {}, "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
    OpCase{14, {}, "a\n\rb", "a\r\n\r\nb"},
    OpCase{14, {}, "a\r", "a\r\n"},
    OpCase{14, {}, "\na", "\r\na"},
    OpCase{14, {}, "строка\r\n\r\nещё", "строка\r\n\r\nещё"}
));
// clang-format on

TEST(Operations, PassOverAnItemWithoutItsRequiredParameter)
{
    // Each case lacks something its operation needs: both code pages, a non-zero numeric page, a
    // second quote mark, an opener, search text or a character list. The item must be passed over
    // and the text left untouched.
    struct Case
    {
        TextOperation op;
        QStringList params;
    };
    const Case cases[] = {
        {TextOperation::ChangeCodePage, {}},
        {TextOperation::ChangeCodePage, {QStringLiteral("0"), QStringLiteral("1251")}},
        {TextOperation::ChangeCodePage, {QStringLiteral("1251"), QStringLiteral("abc")}},
        {TextOperation::ReplaceQuotePairs, {QStringLiteral("\"")}},
        {TextOperation::ReplaceQuotePairs, {QString(), QStringLiteral("\""), QStringLiteral("«"), QStringLiteral("»")}},
        {TextOperation::ReplaceText, {QString(), QStringLiteral("x")}},
        {TextOperation::KeepOnlyChars, {}},
        {TextOperation::RemoveChars, {QString(), QStringLiteral("-")}},
    };
    for (const Case& c : cases) {
        QString text = U("абв \"x\"");
        EXPECT_EQ(ApplyOperation(c.op, text, c.params), ApplyResult::PassedOver) << static_cast<int>(c.op);
        EXPECT_EQ(text, U("абв \"x\""));
    }
}

TEST(Operations, AnUnsupportedCodePageLeavesTheTextAndNamesThePage)
{
    // Each tuple holds from, to and the page expected back. Whichever side is unsupported is
    // reported through badCodePage. Unlike 0, the page -5 counts as given, and it is rejected as
    // unsupported.
    for (const auto& [from, to, bad] : {std::tuple{99999, 1251, 99999}, {1251, 12345, 12345}, {-5, 866, -5}}) {
        QString text = U("Привет");
        int badCodePage = 0;
        EXPECT_EQ(ApplyOperation(TextOperation::ChangeCodePage, text, {QString::number(from), QString::number(to)},
                                 &badCodePage),
                  ApplyResult::UnsupportedCodePage);
        EXPECT_EQ(badCodePage, bad);
        EXPECT_EQ(text, U("Привет"));
    }
}

TEST(CodePages, TheTableOfWindowsNumbers)
{
    for (const int cp : {437,   850,   852,   855,   866,   874,   932,   936,   949,   950,   1250,  1251,  1252,
                         1253,  1254,  1255,  1256,  1257,  1258,  20866, 21866, 28591, 28592, 28593, 28594, 28595,
                         28596, 28597, 28598, 28599, 28603, 28605, 65001, 20127, 10000, 10007, 54936, 65000})
        EXPECT_TRUE(IsSupportedCodePage(cp)) << cp;
    // Some rejected numbers sit right next to accepted ones, so matching by range would fail here.
    for (const int cp : {0, -1, 1, 1200, 1259, 28590, 28600, 28604, 99999})
        EXPECT_FALSE(IsSupportedCodePage(cp)) << cp;
    // The conversion itself also refuses a target outside the table and returns no text.
    EXPECT_EQ(ConvertCodePage(U("x"), 1251, 1200), std::nullopt);
}

TEST(Operations, EveryOperationGivesEmptyForEmpty)
{
    for (int op = 0; op < kOperationCount; ++op) {
        QString text;
        QStringList params = DefaultOperationParams(static_cast<TextOperation>(op));
        // The ReplaceText defaults are two empty strings, which would be passed over, so a real
        // pair makes the operation actually run on empty text.
        if (op == static_cast<int>(TextOperation::ReplaceText))
            params = {QStringLiteral("a"), QStringLiteral("b")};
        ApplyOperation(static_cast<TextOperation>(op), text, params);
        EXPECT_EQ(text, QString()) << "op " << op;
    }
}

TEST(Operations, ItemTextsNameTheirOperation)
{
    // A name must match exactly. A parameter suffix in parentheses is accepted only for operations
    // that take parameters, and a leading space or a different letter case rejects the text.
    const struct
    {
        const char* text;
        std::optional<TextOperation> op;
    } cases[] = {
        {"Заменить несколько пробелов на один", TextOperation::CollapseSpaces},
        {"Исправить все переводы строк на Windows-совместимые", TextOperation::FixLineBreaks},
        {"Изменить кодировку текста (from [866] to [1251])", TextOperation::ChangeCodePage},
        {"Заменить одни парные кавычки на другие ([\"]..[\"] на [«]..[»])", TextOperation::ReplaceQuotePairs},
        {"Заменить один символ(ы) другим(и) ([a] заменить [b])", TextOperation::ReplaceText},
        {"Оставить только указанные символы ([asd] заменить [])", TextOperation::KeepOnlyChars},
        {"Очистить строку от указанных символов", TextOperation::RemoveChars},
        {"Заменить несколько пробелов на один (x)", std::nullopt}, // no suffix without parameters
        {"заменить несколько пробелов на один", std::nullopt},     // names match exactly
        {" Изменить кодировку текста", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperationOfItemText(U(c.text)), c.op) << c.text;
    // The names list has one entry per operation, in enum order, and each entry maps back to its
    // own operation.
    ASSERT_EQ(OperationNames().size(), kOperationCount);
    for (int op = 0; op < kOperationCount; ++op)
        EXPECT_EQ(OperationOfItemText(OperationNames().at(op)), static_cast<TextOperation>(op));
}

TEST(Operations, DefaultsOfTheOperationsWithParameters)
{
    EXPECT_EQ(DefaultOperationParams(TextOperation::ChangeCodePage), QStringList({"1251", "1251"}));
    EXPECT_EQ(DefaultOperationParams(TextOperation::ReplaceQuotePairs), QStringList({"\"", "\"", U("«"), U("»")}));
    EXPECT_EQ(DefaultOperationParams(TextOperation::ReplaceText), QStringList({QString(), QString()}));
    EXPECT_EQ(DefaultOperationParams(TextOperation::KeepOnlyChars), QStringList({"asd", QString()}));
    EXPECT_EQ(DefaultOperationParams(TextOperation::RemoveChars), QStringList({U("абв"), QString()}));
    EXPECT_TRUE(DefaultOperationParams(TextOperation::CollapseSpaces).isEmpty());
}

TEST(Operations, OrderOfTheListChangesTheResult)
{
    // Each item uses its operation's default parameters, so KeepOnlyChars keeps only a, s and d.
    // Upper-casing first leaves nothing to keep, while keeping first gives "sadd" and then "SADD".
    const auto item = [](TextOperation op) {
        return ProcessingItem{OperationName(op), true, DefaultOperationParams(op)};
    };
    const struct
    {
        TextOperation first, second;
        const char* expected;
    } cases[] = {
        {TextOperation::ToUpperCase, TextOperation::KeepOnlyChars, ""},
        {TextOperation::KeepOnlyChars, TextOperation::ToUpperCase, "SADD"},
        {TextOperation::FormatObjectName1C, TextOperation::ToLowerCase, "saddog"},
        {TextOperation::ToLowerCase, TextOperation::FormatObjectName1C, "SadDog"},
    };
    for (const auto& c : cases) {
        const ProcessingOutcome out = ProcessText({item(c.first), item(c.second)}, QStringLiteral("sad dog"));
        EXPECT_EQ(out.text, U(c.expected));
        EXPECT_FALSE(out.unsupportedCodePage);
    }
}

// The loops written out literally (search, replace, again), to hold the single-pass forms against.
QString LiteralCollapse(QString s, const QString& pair, const QString& one)
{
    // Repeats until no pair is left, so four spaces become two and then one. This is the repeated
    // search that the single-pass forms must match.
    while (s.contains(pair))
        s.replace(pair, one);
    return s;
}

QString LiteralTrimAt(const QString& s, const QString& sep)
{
    // Splits at sep and strips only spaces from both ends of each piece; tabs stay.
    QStringList parts = s.split(sep);
    for (QString& p : parts) {
        while (p.startsWith(u' '))
            p.remove(0, 1);
        while (p.endsWith(u' '))
            p.chop(1);
    }
    return parts.join(sep);
}

QString LiteralPairs(const QString& o, const QString& c, const QString& no, const QString& nc, QString text)
{
    qsizetype start = 0;
    for (;;) {
        // After each replacement the search resumes just past the new closer, so replacement text
        // is never matched again. For "(a)(b)" with "[[" and "]]", start becomes 0 + 2 + 1 + 2 =
        // 5, the index of "(b)". An opener without a closer ends the scan.
        const qsizetype open = text.indexOf(o, start);
        if (open < 0)
            return text;
        const qsizetype close = text.indexOf(c, open + o.size());
        if (close < 0)
            return text;
        text =
            text.left(open) + no + text.mid(open + o.size(), close - open - o.size()) + nc + text.mid(close + c.size());
        start = open + no.size() + (close - open - o.size()) + nc.size();
    }
}

QString LiteralFixBreaks(const QString& s)
{
    // The first pass gives every CR an LF after it. The second gives every LF a CR before it. For
    // "a\n\rb" the first pass gives "a\n\r\nb" and the second "a\r\n\r\nb".
    QStringList parts = s.split(u'\r');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!parts[i].startsWith(u'\n'))
            parts[i].prepend(u'\n');
    }
    parts = parts.join(u'\r').split(u'\n');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (!parts[i].endsWith(u'\r'))
            parts[i].append(u'\r');
    }
    return parts.join(u'\n');
}

QString LiteralDashes(QString s)
{
    // Spaced hyphens, em dashes and soft hyphens become en dashes first. Then, for each separator
    // in turn, a part that starts with one of those dashes and a space gets an en dash there. A
    // closing dash gets one too: at the end of the same part, or failing that, at the end of the
    // next part. "\r\n" is tried first, so "- a -\nb -" is still one part there, and only its
    // first and last hyphens change.
    const QString dashes = U("-\u00AD—");
    const auto isTail = [&](const QString& t) { return t.size() == 2 && t[0] == u' ' && dashes.contains(t[1]); };
    s.replace(" - ", U(" – ")).replace(U(" — "), U(" – ")).replace(U(" \u00AD "), U(" – "));
    for (const QString sep : {"\r\n", "\r", "\n"}) {
        QStringList p = s.split(sep);
        for (qsizetype k = 0; k < p.size(); ++k) {
            const QString tail = p[k].right(2);
            const QString next = k + 1 < p.size() ? p[k + 1].right(2) : QString();
            if (p[k].size() < 2 || !dashes.contains(p[k][0]) || p[k][1] != u' ')
                continue;
            p[k].replace(0, 2, U("– "));
            if (isTail(tail))
                p[k].replace(p[k].size() - 2, 2, U(" –"));
            else if (isTail(next))
                p[k + 1].replace(p[k + 1].size() - 2, 2, U(" –"));
        }
        s = p.join(sep);
    }
    return s;
}

TEST(Operations, AgreeWithTheLiteralLoopsOnRandomTexts)
{
    // The alphabet holds doubled spaces, CR LF pairs, quotes, brackets and every kind of dash, so
    // runs and pairs form often.
    const QString alphabet = U("  \r\n\r\na\"()я--—\u00AD\t");
    // A fixed seed makes each failing text reproducible, and SCOPED_TRACE prints it.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        QString s;
        const int len = rng.bounded(40);
        for (int i = 0; i < len; ++i)
            s += alphabet.at(rng.bounded(int(alphabet.size())));
        SCOPED_TRACE(s.toStdString());

        EXPECT_EQ(CollapseSpaces(s), LiteralCollapse(s, "  ", " "));
        // Collapsing line breaks equals collapsing CR LF pairs first, then lone CRs, then lone
        // LFs.
        EXPECT_EQ(CollapseLineBreaks(s),
                  LiteralCollapse(LiteralCollapse(LiteralCollapse(s, "\r\n\r\n", "\r\n"), "\r\r", "\r"), "\n\n", "\n"));
        EXPECT_EQ(TrimLineSpaces(s), LiteralTrimAt(LiteralTrimAt(LiteralTrimAt(s, "\r\n"), "\r"), "\n"));
        EXPECT_EQ(ReplaceDelimitedPairs("\"", "\"", U("«"), U("»"), s), LiteralPairs("\"", "\"", U("«"), U("»"), s));
        EXPECT_EQ(ReplaceDelimitedPairs("(", ")", "((", "))", s), LiteralPairs("(", ")", "((", "))", s));
        // Qt's own replace is the reference here.
        EXPECT_EQ(ReplaceAllOccurrences(s, "a ", "a  a"), QString(s).replace("a ", "a  a"));
        EXPECT_EQ(FixLineBreaks(s), LiteralFixBreaks(s));
        EXPECT_EQ(ReplaceDashes(s), LiteralDashes(s));

        // These cases can lengthen or shorten the text: a doubled or empty quote, a break deleted,
        // a list character turned into two, a code page that widens the text. Each predicted
        // length must equal the real size.
        const struct
        {
            TextOperation op;
            QStringList params;
        } growing[] = {
            {TextOperation::ReplaceQuotePairs, {"(", ")", "((", "))"}},
            {TextOperation::ReplaceQuotePairs, {"\"", "\"", "", U("»»»")}},
            {TextOperation::ReplaceText, {"a ", "a  a"}},
            {TextOperation::ReplaceText, {"\r\n", ""}},
            {TextOperation::KeepOnlyChars, {U("я\r"), "--"}},
            {TextOperation::RemoveChars, {U("\"—"), "<>"}},
            {TextOperation::FixLineBreaks, {}},
            {TextOperation::ChangeCodePage, {"1251", "65001"}},
            {TextOperation::ChangeCodePage, {"1251", "65000"}},
        };
        for (const auto& g : growing) {
            QString after = s;
            ApplyOperation(g.op, after, g.params);
            EXPECT_EQ(OperationResultLength(g.op, s, g.params), after.size()) << static_cast<int>(g.op);
        }
    }
}

TEST(Operations, LongTexts)
{
    const qsizetype n = 200000;
    EXPECT_EQ(CollapseSpaces(QString(n, u' ')), QStringLiteral(" "));
    EXPECT_EQ(CollapseLineBreaks(QStringLiteral("\r\n").repeated(n)), QStringLiteral("\r\n"));
    EXPECT_EQ(FixLineBreaks(QString(n, u'\n')), QStringLiteral("\r\n").repeated(n));
    // An odd count of quotes pairs up n/2 times and leaves the last one unmatched.
    EXPECT_EQ(ReplaceDelimitedPairs("\"", "\"", U("«"), U("»"), QString(n + 1, u'"')), U("«»").repeated(n / 2) + u'"');

    const QString line = U("  - Строка с \"цитатой\" и   словами -  \r\n");
    const QString text = line.repeated(20000);
    const QString lines = TrimLineSpaces(text);
    EXPECT_EQ(lines, U("- Строка с \"цитатой\" и   словами -\r\n").repeated(20000));
    EXPECT_EQ(ReplaceDashes(lines), U("– Строка с \"цитатой\" и   словами –\r\n").repeated(20000));
    EXPECT_EQ(ReplaceAllOccurrences(text, U("Строка"), U("Line")).count(U("Line")), 20000);
    // Each line loses five characters: two hyphens, two quotes and one capital С.
    EXPECT_EQ(RemoveListedChars(text, U("С\"-"), QString()).size(), text.size() - 5 * 20000);
}

} // namespace
