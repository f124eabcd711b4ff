/*
 * Tests how the processing state is kept as one settings string. The string holds a header of
 * mode, focus and close flags, then one record per item with its text, checked flag and params.
 * Three cp1251 letters, codes 175, 191 and 179, separate these parts. ParseProcessingState fills
 * an optional state from such a string and SerializeProcessingState writes it back. The tests
 * check byte-exact round trips, lenient reading of damaged values, and escaping that carries CR,
 * LF, ESC and characters outside cp1251 through a real ini file. ReadProcessingHeader turns the
 * header strings into typed values.
 */
#include "tools/processing.h"
#include "tools/processingstate.h"
#include "tools/textops.h"
#include "tools_fakes.h"

#include "platform/sys/codepage.h"
#include "platform/sys/profile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvl::tools;
using namespace qvl::tools::testing;

namespace {

// Writes the value the way the tests read: {175}, {191}, {179} for the three separators.
QString V(const char* spelled)
{
    QString s = U(spelled);
    s.replace(QStringLiteral("{175}"), qvl::sys::ansiChar(175));
    s.replace(QStringLiteral("{191}"), qvl::sys::ansiChar(191));
    s.replace(QStringLiteral("{179}"), qvl::sys::ansiChar(179));
    return s;
}

// Code 179 separates header fields and params, 175 starts each record, and 191 separates a
// record's fields. The first item has no params, so its last field is empty.
const char* const kTwoItemValue = "3{179}1{179}1{175}Заменить несколько пробелов на один{191}True{191}{175}"
                                  "Заменить один символ(ы) другим(и) ([a] заменить [b]){191}False{191}a{179}b";

TEST(ProcessingState, SeparatorsAreTheCp1251Letters)
{
    // The separators are ordinary letters, so data holding these letters must be escaped; the
    // separator counts in later tests check this.
    EXPECT_EQ(V("{175}{191}{179}"), U("Їїі"));
}

TEST(ProcessingState, ATwoItemValueReadsAndWritesBackByteExact)
{
    std::optional<ProcessingState> state;
    // Parse fills the optional passed by reference.
    ParseProcessingState(state, V(kTwoItemValue));
    ASSERT_TRUE(state);
    // The three text fields of the header come back empty because they are never stored.
    EXPECT_EQ(state->header, (ProcessingHeader{{}, {}, {}, "3", "1", "1"}));
    ASSERT_EQ(state->items.size(), 2u);
    EXPECT_EQ(state->items[0], (ProcessingItem{U("Заменить несколько пробелов на один"), true, {}}));
    EXPECT_EQ(state->items[1],
              (ProcessingItem{U("Заменить один символ(ы) другим(и) ([a] заменить [b])"), false, {"a", "b"}}));
    EXPECT_EQ(SerializeProcessingState(state), V(kTwoItemValue));
    // Code 175 is byte 0xAF in cp1251: one per record, two records.
    EXPECT_EQ(qvl::sys::toCp1251(V(kTwoItemValue)).count('\xAF'), 2);
}

TEST(ProcessingState, SerializeRecords)
{
    // A missing state serializes to an empty string.
    EXPECT_EQ(SerializeProcessingState(std::nullopt), QString());

    ProcessingState state;
    state.header = {U("Изменить кодировку текста"), U("вход"), U("выход"), "3", "1", "1"};
    EXPECT_EQ(SerializeProcessingState(state), V("3{179}1{179}1")); // the three texts are not stored

    // Changing these shows their places: mode is the first header field and closeAfter the third.
    state.header.mode = "5";
    state.header.closeAfter = "0";
    state.items = {
        {U("Изменить кодировку текста (from [866] to [1251])"), true, {"866", "1251"}},
        {U("Конвертирование в ЗАГЛАВНЫЕ символы"), false, {}},
        {U("Заменить один символ(ы) другим(и) ([] заменить [])"), true, {"", ""}},
    };
    const QString value = SerializeProcessingState(state);
    // A record without params ends with an empty field after 191; two empty params leave a lone
    // 179.
    EXPECT_EQ(value, V("5{179}1{179}0"
                       "{175}Изменить кодировку текста (from [866] to [1251]){191}True{191}866{179}1251"
                       "{175}Конвертирование в ЗАГЛАВНЫЕ символы{191}False{191}"
                       "{175}Заменить один символ(ы) другим(и) ([] заменить []){191}True{191}{179}"));
    EXPECT_EQ(value.count(qvl::sys::ansiChar(175)), 3);

    // After a restart the code pages are texts, and the run still converts with them.
    std::optional<ProcessingState> back;
    ParseProcessingState(back, value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items, state.items);
    // Params read back as strings still drive the 866-to-1251 conversion when the item runs.
    EXPECT_EQ(ProcessText({back->items[0]}, U("ЏаЁўҐв")).text, U("Привет"));
}

// Separator letters, CR/LF, quotes, ESC sequences and brackets in any field all survive. The value
// holds no raw CR or LF, and the separator counts equal the structural ones: three records with
// two 191 each.
TEST(ProcessingState, EveryFieldComesBackWhole)
{
    ProcessingState state;
    state.header = {{}, {}, {}, "4", "0", "1"};
    const QString nasty = U("Ї|ї|і|\r\n|\"кавычки\"|\x1B|\x1BR|[скобки]|end\r");
    state.items = {
        {U("Заменить один символ(ы) другим(и) ([і] заменить [ї])"), true, {U("і"), U("ї")}},
        {U("Очистить строку от указанных символов ([Ї\r\n] заменить [])"), false, {U("Ї\r\n"), QString()}},
        {U("Заменить одни парные кавычки на другие"), true, {nasty, U("\n"), U("\x1B"), U("«")}},
    };
    const QString value = SerializeProcessingState(state);
    EXPECT_FALSE(value.contains(u'\r'));
    EXPECT_FALSE(value.contains(u'\n'));
    EXPECT_EQ(value.count(qvl::sys::ansiChar(175)), 3);
    EXPECT_EQ(value.count(qvl::sys::ansiChar(191)), 6);

    // Through the cp1251 bytes of the settings file and back.
    std::optional<ProcessingState> back;
    // Encoding to cp1251 bytes and decoding again simulates the settings file.
    ParseProcessingState(back, qvl::sys::fromCp1251(qvl::sys::toCp1251(value)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items, state.items);
    EXPECT_EQ(back->header.mode, "4");
    EXPECT_EQ(SerializeProcessingState(back), value);
}

// Reading is lenient. Missing header fields stay empty. Any flag other than exactly "True"
// (including "true", "maybe" and a cut "Tr") reads as unchecked, and a record without a flag has
// no params. Adjacent param separators give an empty param. ESC "u" with four hex digits, in
// either case, decodes to that UTF-16 unit ("00e9" to é).
TEST(ProcessingState, OldAndDamagedValuesRead)
{
    const struct
    {
        const char* value;
        ProcessingState expected;
    } cases[] = {
        {"1{179}0", {{{}, {}, {}, "1", "0", {}}, {}}},
        {"9", {{{}, {}, {}, "9", {}, {}}, {}}},
        {"3{179}1{179}1{175}X{191}maybe", {{{}, {}, {}, "3", "1", "1"}, {{"X", false, {}}}}},
        {"3{179}1{179}1{175}X", {{{}, {}, {}, "3", "1", "1"}, {{"X", false, {}}}}},
        // A cut last record reads as far as it goes.
        {"3{179}1{179}1{175}A{191}True{191}{175}B{191}Tr",
         {{{}, {}, {}, "3", "1", "1"}, {{"A", true, {}}, {"B", false, {}}}}},
        {"3{179}1{179}1{175}A{191}true{191}x{179}{179}y",
         {{{}, {}, {}, "3", "1", "1"}, {{"A", false, {"x", "", "y"}}}}},
        // An ESC with a letter that means nothing stays as written, and so does an ESC "u" without
        // four hex digits after it.
        {"3{175}A\x1Bq{191}True{191}\x1B", {{{}, {}, {}, "3", {}, {}}, {{"A\x1Bq", true, {"\x1B"}}}}},
        {"3{175}A\x1Bu00e9\x1Bu12{191}True{191}\x1BuXYZ1{179}\x1Bu",
         {{{}, {}, {}, "3", {}, {}}, {{U("Aé\x1Bu12"), true, {"\x1BuXYZ1", "\x1Bu"}}}}},
    };
    for (const auto& c : cases) {
        std::optional<ProcessingState> state;
        ParseProcessingState(state, V(c.value));
        ASSERT_TRUE(state) << c.value;
        EXPECT_EQ(*state, c.expected) << c.value;
    }
}

// An empty value leaves the optional untouched whether it is empty or set, so an empty setting
// never clears a loaded state.
TEST(ProcessingState, EmptyValueLeavesTheStateAlone)
{
    std::optional<ProcessingState> none;
    ParseProcessingState(none, QString());
    EXPECT_FALSE(none);

    std::optional<ProcessingState> some = ProcessingState{{{}, {}, {}, "3", "1", "1"}, {{"X", true, {}}}};
    const auto before = some;
    ParseProcessingState(some, QString());
    EXPECT_EQ(some, before);
}

// The texts pass through as given, but an empty output text gives nullopt. Mode is trimmed and
// parsed as an integer, and 9 is not range-checked here. The flags accept "1" and "0" only; "2"
// and "да" give nullopt.
TEST(ProcessingState, HeaderFieldsTheRestoreApplies)
{
    const ProcessingHeaderValues full =
        ReadProcessingHeader({U("Изменить кодировку текста"), U("вход"), {}, " 4 ", "1", "0"});
    EXPECT_EQ(full.comboText, U("Изменить кодировку текста"));
    EXPECT_EQ(full.inputText, U("вход"));
    EXPECT_EQ(full.outputText, std::nullopt); // an empty P2 leaves the load's text
    EXPECT_EQ(full.mode, 4);
    EXPECT_EQ(full.focusNote, true);
    EXPECT_EQ(full.closeAfter, false);

    const ProcessingHeaderValues bad = ReadProcessingHeader({{}, {}, {}, "x", "2", "да"});
    EXPECT_EQ(bad.mode, std::nullopt);
    EXPECT_EQ(bad.focusNote, std::nullopt);
    EXPECT_EQ(bad.closeAfter, std::nullopt);
    EXPECT_EQ(ReadProcessingHeader({{}, {}, {}, "9", {}, {}}).mode, 9); // SetSourceMode copes with it
    EXPECT_EQ(ReadProcessingHeader({}).mode, std::nullopt);
}

// Characters cp1251 lacks are written as ESC "u" plus four hex digits per UTF-16 unit: é as 00E9,
// the emoji as its pair D83D DE00. ё exists in cp1251 and stays as it is. A lone surrogate half
// also survives the real ini write and read.
TEST(ProcessingState, CharactersTheCodePageLacksComeBackThroughTheSettingsFile)
{
    ProcessingState state;
    state.header = {{}, {}, {}, "3", "1", "0"};
    state.items = {
        {U("Заменить один символ(ы) другим(и) ([é] заменить [😀 и ё])"), true, {U("é"), U("😀 и ё")}},
        // Already in the data: ESC "u" and hex digits, and a lone half of a surrogate pair.
        {U("Оставить только указанные символы"), false, {U("\x1Bu00E9 \x1Bu"), QString(QChar(0xDC00))}},
        {U("Заменить несколько пробелов на один"), true, {}},
    };
    const QString value = SerializeProcessingState(state);
    EXPECT_TRUE(value.contains(U("\x1Bu00E9")));
    EXPECT_TRUE(value.contains(U("\x1BuD83D\x1BuDE00 и ё")));
    const QString esc(QChar(0x1B));
    EXPECT_TRUE(value.contains(esc + "Eu00E9 " + esc + "Eu")); // the ESC of the data escaped first

    // The temporary folder and its ini file are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("quorvel.ini"));
    const QString key = QStringLiteral("FunctionChangesUserText");
    ASSERT_EQ(qvl::sys::TryWriteProfileString(ini, QStringLiteral("Settings"), key, value),
              qvl::sys::ProfileWrite::Written);
    std::optional<ProcessingState> back;
    ParseProcessingState(back, qvl::sys::ReadProfileString(ini, QStringLiteral("Settings"), key));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items, state.items);
    EXPECT_EQ(back->header.mode, "3");
}

} // namespace
