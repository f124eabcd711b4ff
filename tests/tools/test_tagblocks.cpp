#include "tools/tagblocks.h"
#include "tools_fakes.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qvl::tools;
using namespace qvl::tools::testing;

namespace {

// A text case: the input, the tag name without brackets, and the expected output.
struct TagCase
{
    const char* input;
    const char* name;
    const char* expected;
};

// Only missing tags are added. A text already starting with <name> gets just the closing tag, and
// one ending with </name> gets just the opening. Outer spaces are skipped when looking but kept in
// the result, while a tab counts as content. An empty text or empty name returns the input, but a
// text of only blanks is wrapped.
TEST(TagBlocks, WrapTextInTag)
{
    const TagCase cases[] = {
        {"abc", "hide", "<hide>abc</hide>"},
        {" abc ", "hide", "<hide> abc </hide>"},
        {"<hide>abc", "hide", "<hide>abc</hide>"},
        {"abc</hide>", "hide", "<hide>abc</hide>"},
        {"<hide>abc</hide>", "hide", "<hide>abc</hide>"},
        {"  <hide>abc</hide>  ", "hide", "  <hide>abc</hide>  "},
        {"<HIDE>abc</HIDE>", "hide", "<hide><HIDE>abc</HIDE></hide>"},
        {"\t<hide>abc", "hide", "<hide>\t<hide>abc</hide>"}, // a tab is no blank
        {"Ответ:\r\n42", "cript", "<cript>Ответ:\r\n42</cript>"},
        {"<file>a</file>", "hide", "<hide><file>a</file></hide>"},
        {"  ", "hide", "<hide>  </hide>"},
        {"", "hide", ""},
        {"x", "", "x"},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(WrapTextInTag(U(c.input), U(c.name)), U(c.expected)) << c.input;
}

// Nested tags at both ends are stripped repeatedly, along with the spaces outside them, while
// spaces inside stay. Opening and closing tags are stripped independently. A closing tag is
// stripped only at the very end of the text, so trailing text or a CRLF after it keeps it.
TEST(TagBlocks, UnwrapTextTag)
{
    const TagCase cases[] = {
        {"<hide><hide>x</hide></hide>", "hide", "x"},
        {"  <hide><hide> x </hide></hide>  ", "hide", " x "},
        {"<file></file>", "file", ""},
        {"<file> calc </file>", "file", " calc "},
        {"x", "file", "x"},
        {"  x  ", "file", "  x  "}, // blanks go only with a tag
        {"<HIDE>x</HIDE>", "hide", "<HIDE>x</HIDE>"},
        {"<hide>x", "hide", "x"},
        {"x</hide>", "hide", "x"},
        {"<hide> x </hide> y", "hide", " x </hide> y"},
        {"<cript>шифр\r\n</cript>\r\n", "cript", "шифр\r\n</cript>\r\n"},
        {"<hide>", "hide", ""},
        {"<hide>x</hide>", "", "<hide>x</hide>"},
        {"", "hide", ""},
    };
    for (const TagCase& c : cases)
        EXPECT_EQ(UnwrapTextTag(U(c.input), U(c.name)), U(c.expected)) << c.input;
}

// Returns a fixed selection and records every replaceSelection call; replacing does not change the
// selection.
class FakeBox : public ISelectionBox
{
public:
    QString selectedText() const override { return selection; }
    void replaceSelection(const QString& text) override { replaced.push_back(text); }

    QString selection;
    std::vector<QString> replaced;
};

// With a selection, each call writes back once and shows nothing. With an empty selection nothing
// is written and each call shows a "no selected text" message, with a different title for wrap and
// for unwrap.
TEST(TagBlocks, SelectionVariantsWriteBackOnceOrExplain)
{
    FakeMessages messages;
    FakeBox box;
    box.selection = U(" ответ ");
    WrapSelectionInTag(&box, kTagHide, messages);
    UnwrapSelectionTag(&box, kTagHide, messages); // the fake keeps its selection
    box.selection = U("<cript>x</cript>");
    UnwrapSelectionTag(&box, kTagCript, messages);
    EXPECT_EQ(box.replaced, (std::vector<QString>{U("<hide> ответ </hide>"), U(" ответ "), U("x")}));
    EXPECT_TRUE(messages.shown.empty());

    box.selection.clear();
    box.replaced.clear();
    WrapSelectionInTag(&box, kTagFile, messages);
    UnwrapSelectionTag(&box, kTagCript, messages);
    EXPECT_TRUE(box.replaced.empty());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, U("Не обнаружен выделенный текст!"));
    EXPECT_EQ(messages.shown[0].title, U("Обернуть выделенный текст"));
    EXPECT_EQ(messages.shown[1].text, U("Не обнаружен выделенный текст!"));
    EXPECT_EQ(messages.shown[1].title, U("Ошибка :("));
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Exclamation);

    // Silent without a box or a name.
    messages.shown.clear();
    WrapSelectionInTag(nullptr, kTagHide, messages);
    box.selection = QStringLiteral("abc");
    WrapSelectionInTag(&box, QString(), messages);
    UnwrapSelectionTag(&box, QString(), messages);
    EXPECT_TRUE(box.replaced.empty());
    EXPECT_TRUE(messages.shown.empty());
}

// Opening and closing tags match in any case. A block records where its opening tag starts, where
// its content starts and how long it is, where it ends, and whether a closing tag ended it. An
// open candidate ends where the next opening tag begins (position 8 here). The closed block ends
// at 23, just past "</Hide>".
TEST(TagBlocks, ScanFindsClosedAndInnerOpenCandidates)
{
    //                       0         1         2         3
    //                       0123456789012345678901234567890123456
    const QString text = U("a<HIDE>x<hide>yz</Hide>b<hide></hide><hide>w");
    const BlockScan scan = ScanTaggedBlocks(text, kTagHide);
    EXPECT_TRUE(scan.hasOpeningTag);
    ASSERT_EQ(scan.blocks.size(), 2u);
    EXPECT_EQ(scan.blocks[0], (TaggedBlock{1, 7, 1, 8, false})); // open: "x" before the next opening tag
    EXPECT_EQ(scan.blocks[1], (TaggedBlock{8, 14, 2, 23, true}));
    EXPECT_EQ(text.mid(scan.blocks[1].contentStart, scan.blocks[1].contentLength), QStringLiteral("yz"));
    // The empty block and the unclosed last opening tag give nothing.

    EXPECT_FALSE(ScanTaggedBlocks(U("нет тегов </hide>"), kTagHide).hasOpeningTag);
    // Opening tags can be present with no usable block at all.
    const BlockScan none = ScanTaggedBlocks(U("x<hide></hide>y<hide>z"), kTagHide);
    EXPECT_TRUE(none.hasOpeningTag);
    EXPECT_TRUE(none.blocks.empty());
}

// Only closed blocks are replaced, in any tag case and across CRLF; open candidates and stray
// closing tags stay. An empty replacement deletes the blocks.
TEST(TagBlocks, ReplaceTaggedBlocks)
{
    const struct
    {
        const char* input;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"a<hide>1</hide>b<HIDE>2</Hide>c", "[Текст скрыт]", "a[Текст скрыт]b[Текст скрыт]c"},
        {"<hide>a<hide>b</hide>", "[Текст скрыт]", "<hide>a[Текст скрыт]"},
        {"<hide>a<hide>a</hide>", "[Текст скрыт]", "<hide>a[Текст скрыт]"},
        {"</hide>a<hide>b</hide>c</hide>", "[Текст скрыт]", "</hide>a[Текст скрыт]c</hide>"},
        {"<hide>a</hide> <hide>a</hide>", "[Текст скрыт]", "[Текст скрыт] [Текст скрыт]"},
        {"x<hide></hide>y<hide>z", "", "x<hide></hide>y<hide>z"},
        {"Вопрос\r\n<hide>строка 1\r\nстрока 2</hide>\r\nдальше", "…", "Вопрос\r\n…\r\nдальше"},
        {"<hide>a</hide><hide>b</HIDE><hide>", "", "<hide>"},
        // A removal joins "<hide" and ">y</hide>": that new block is not the scan's and stays.
        {"<hide<hide>x</hide>>y</hide> <hide>y</hide>", "", "<hide>y</hide> "},
    };
    FakeMessages messages;
    for (const auto& c : cases) {
        // With the fourth argument false, errors are shown; the tests further down pass true to
        // keep them silent.
        EXPECT_EQ(ReplaceTaggedBlocks(U(c.input), kTagHide, U(c.replacement), false, messages), U(c.expected))
            << c.input;
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Text with no opening tag shows the "not found" error naming the tag, and an empty text shows the
// "empty text" error. The input is returned in both cases, and with true neither message appears.
TEST(TagBlocks, ReplaceTaggedBlocksMessages)
{
    FakeMessages messages;
    EXPECT_EQ(ReplaceTaggedBlocks(U("abc </hide>"), kTagHide, U("x"), false, messages), U("abc </hide>"));
    EXPECT_EQ(ReplaceTaggedBlocks(QString(), kTagFile, U("x"), false, messages), QString());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, U("Текст, обернутый тегами\r\n<hide> .. </hide> не обнаружен!"));
    EXPECT_EQ(messages.shown[0].title, U("Ошибка :("));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(messages.shown[1].text, U("Переданный текст пуст!"));
    EXPECT_EQ(messages.shown[1].title, U("Ошибка :("));

    messages.shown.clear();
    EXPECT_EQ(ReplaceTaggedBlocks(U("abc"), kTagHide, U("x"), true, messages), U("abc"));
    EXPECT_EQ(ReplaceTaggedBlocks(QString(), kTagHide, U("x"), true, messages), QString());
    EXPECT_TRUE(messages.shown.empty());
}

// 20000 closed blocks are replaced in one pass. The 50000 unclosed openings scan as open
// candidates, none of which is replaced, and no message shows because opening tags exist.
TEST(TagBlocks, LongTextsOfBlocksAndOfUnclosedTags)
{
    FakeMessages messages;
    const QString blocks = U("Вопрос <hide>ответ</hide>\r\n").repeated(20000);
    EXPECT_EQ(ReplaceTaggedBlocks(blocks, kTagHide, U("[Текст скрыт]"), false, messages),
              U("Вопрос [Текст скрыт]\r\n").repeated(20000));

    const QString unclosed = U("<hide>x ").repeated(50000);
    const BlockScan scan = ScanTaggedBlocks(unclosed, kTagHide);
    EXPECT_EQ(scan.blocks.size(), 49999u); // every open candidate but the last
    EXPECT_EQ(ReplaceTaggedBlocks(unclosed, kTagHide, U("-"), false, messages), unclosed);
    EXPECT_TRUE(messages.shown.empty());
}

// Every opening and closing tag of the name is removed in any case, stray ones too; other tags
// stay.
TEST(TagBlocks, RemoveAllTags)
{
    EXPECT_EQ(RemoveAllTags(U("<HIDE>а</Hide> <hide>б</hide></hide>в"), kTagHide), U("а бв"));
    EXPECT_EQ(RemoveAllTags(U("<file>a</file><hide>b</hide>"), kTagFile), U("a<hide>b</hide>"));
}

// Drops. The program folder is given, so nothing needs to exist on disk.
const QString kProgram = U("/opt/Квл");

// The program folder is passed in, so paths inside it become relative without touching the disk.
QString Drop(const QMimeData& data, FakeMessages& messages)
{
    return GetDroppedText(&data, messages, kProgram);
}

QList<QUrl> Files(std::initializer_list<const char*> paths)
{
    QList<QUrl> urls;
    for (const char* p : paths)
        urls << QUrl::fromLocalFile(U(p));
    return urls;
}

TEST(DroppedText, TextEntersWithCrLfAndFilesAsFileLinesRelativeToTheProgramFolder)
{
    const struct
    {
        const char* what;
        QString text;
        QList<QUrl> urls;
        QString dropped;
    } cases[] = {
        {"plain text", U("строка\nдве\r\nтри\r"), {}, U("строка\r\nдве\r\nтри\r\n")},
        {"files: inside the program folder relative, any other path whole",
         {},
         Files({"/opt/Квл/docs/a.txt", "/home/u/b c.png", "/opt/Квлp/x", "/OPT/квл/y", "/opt/Квл"}),
         U("<file>docs/a.txt</file>\r\n<file>/home/u/b c.png</file>\r\n"
           "<file>/opt/Квлp/x</file>\r\n<file>/OPT/квл/y</file>\r\n<file>/opt/Квл</file>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMessages messages;
        QMimeData data;
        if (!c.text.isEmpty())
            data.setText(c.text);
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        EXPECT_EQ(Drop(data, messages), c.dropped);
        EXPECT_TRUE(messages.shown.empty());
    }
}

// Text that only lists the dropped files gives way to the files: encoded URLs, local paths or
// display strings, with LF or CRLF, with or without a final break, and an empty text too. The "#"
// and "%41" in a name come out literally.
TEST(DroppedText, TextThatIsOnlyTheFilesGivesWayToThem)
{
    const QList<QUrl> urls = Files({"/opt/Квл/Заметки/список дел.txt", "/tmp/a#b%41.txt"});
    QStringList encoded, paths, shown;
    for (const QUrl& u : urls) {
        encoded << QString::fromLatin1(u.toEncoded());
        paths << u.toLocalFile();
        shown << u.toDisplayString();
    }
    const QString expected = U("<file>Заметки/список дел.txt</file>\r\n<file>/tmp/a#b%41.txt</file>");
    for (const QString& text : {encoded.join(u'\n'), encoded.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                paths.join(u'\n') + u'\n', shown.join(u'\n'), QString()}) {
        FakeMessages messages;
        QMimeData data;
        data.setUrls(urls);
        data.setText(text);
        EXPECT_EQ(Drop(data, messages), expected) << text.toStdString();
        EXPECT_TRUE(messages.shown.empty());
    }
}

// Any other text wins and is inserted with CRLF breaks: a sentence naming the file, a list with an
// extra file, or a different path.
TEST(DroppedText, RealTextWinsOverFiles)
{
    const QList<QUrl> urls = Files({"/home/u/a.txt"});
    for (const char* text : {"Посмотри /home/u/a.txt", "/home/u/a.txt\n/home/u/other.txt", "/home/u/b.txt"}) {
        FakeMessages messages;
        QMimeData data;
        data.setUrls(urls);
        data.setText(U(text));
        EXPECT_EQ(Drop(data, messages), U(text).replace(u'\n', QStringLiteral("\r\n")));
    }
    // A link dragged from a browser: the URL is no local file, so its text is inserted.
    FakeMessages messages;
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.org/a"))});
    data.setText(QStringLiteral("https://example.org/a"));
    EXPECT_EQ(Drop(data, messages), QStringLiteral("https://example.org/a"));
}

// A path holding a file, hide or cript tag in any case, or a control character such as LF or tab,
// is skipped with one "not supported" message; the other files still go through. When every file
// is refused, the result is empty.
TEST(DroppedText, AFileNameHoldingATagOrAControlCharacterIsRefused)
{
    for (const char* bad :
         {"/tmp/x</file><file>evil", "/tmp/<HIDE>y", "/tmp/a</Cript>", "/tmp/line\nbreak", "/tmp/tab\there"}) {
        FakeMessages messages;
        QMimeData data;
        data.setUrls(Files({"/opt/Квл/ok.txt", bad}));
        EXPECT_EQ(Drop(data, messages), U("<file>ok.txt</file>")) << bad;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, U("Не поддерживается!"));
        EXPECT_EQ(messages.shown[0].title, U(":("));
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
    }
    FakeMessages messages;
    QMimeData data;
    data.setUrls(Files({"/tmp/<file>"}));
    EXPECT_EQ(Drop(data, messages), QString());
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Mime data with neither text nor URLs, and null data, each return an empty string and show "not
// supported".
TEST(DroppedText, NeitherTextNorFiles)
{
    FakeMessages messages;
    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    EXPECT_EQ(Drop(image, messages), QString());
    EXPECT_EQ(GetDroppedText(nullptr, messages, kProgram), QString());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, U("Не поддерживается!"));
    EXPECT_EQ(messages.shown[1].title, U(":("));
}

} // namespace
