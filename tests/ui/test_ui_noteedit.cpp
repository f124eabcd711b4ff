#include "test_ui_fixture.h"

#include "ui/noteedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <vector>

using namespace qvl::ui;
using namespace qvl::ui::testing;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Letters and digits with no blank, as the template generator's <~(52,n)> makes them.
QString unbroken(int n)
{
    QString s(n, QChar(u'a'));
    for (int i = 0; i < n; ++i)
        s[i] = QLatin1Char("0123456789abcdefXYZ"[i % 19]);
    return s;
}

// Lines of short words, each line far wider than the box.
QString wordLines(int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("слово word ").repeated(60).trimmed();
    return out.join(CRLF);
}

TEST(LongUnbrokenRun, OnlyBlanksTabsAndLineBreaksEndARun)
{
    const struct
    {
        QString text;
        bool longRun;
    } cases[] = {
        {"", false},
        {"abcd", true},
        {"abc", false},
        {"ab cd", false},
        {"ab\tcd\r\nef\ngh\rij", false},
        {QString("ab") + QChar(QChar::ParagraphSeparator) + "cd" + QChar(QChar::LineSeparator) + "ef", false},
        // A no-break space and a hyphen join the run, as they join a word.
        {QString("ab") + QChar(0x00A0) + "cd", true},
        {"a-b-c", true},
        {"xy zzzz", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasLongUnbrokenRun(c.text, 4), c.longRun) << c.text.toStdString();
}

class NoteBoxTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        box = std::make_unique<NoteEdit>();
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->resize(300, 200);
        box->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        box.reset();
        UiTest::TearDown();
    }

    QTextBlock block(int n) const { return box->document()->findBlockByNumber(n); }

    std::unique_ptr<NoteEdit> box;
};

// Every way a text reaches the box: a long line with no blank makes it break lines anywhere and
// keep that line's glyphs; it still wraps, with no horizontal scrolling.
TEST_F(NoteBoxTest, AnUnbrokenLongLineBreaksAnywhereWhicheverWayItArrives)
{
    const QString run = unbroken(20000);
    const struct
    {
        const char* way;
        std::function<void(NoteEdit*, const QString&)> put;
    } ways[] = {
        {"SetLargeText", [](NoteEdit* b, const QString& t) { SetLargeText(b, t); }},
        {"ReplaceAllText", [](NoteEdit* b, const QString& t) { ReplaceAllText(b, t); }},
        {"ReplaceSelection", [](NoteEdit* b, const QString& t) {
             SelectAllText(b);
             ReplaceSelection(b, t);
         }},
        {"InsertTextAtCaret", [](NoteEdit* b, const QString& t) {
             b->setFocus();
             InsertTextAtCaret(t);
         }},
        {"paste", [](NoteEdit* b, const QString& t) {
             QGuiApplication::clipboard()->setText(t);
             b->paste();
         }},
        {"setPlainText", [](NoteEdit* b, const QString& t) { b->setPlainText(t); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        SetLargeText(box.get(), "first line" + CRLF);
        ASSERT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->moveCursor(QTextCursor::End);
        w.put(box.get(), run);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAnywhere);
        EXPECT_TRUE(box->breaksAnywhere());
        const QTextBlock line = box->document()->findBlock(box->document()->characterCount() - 2);
        ASSERT_GE(line.length(), run.size());
        EXPECT_TRUE(line.layout()->cacheEnabled());
        EXPECT_GT(line.layout()->lineCount(), 10);
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
        EXPECT_TRUE(GetText(box.get()).endsWith(run));
    }
}

// A note of words keeps breaking at word ends, also after a note with a long run was shown; a
// part replaced in the long note does not switch back while its long run is still there.
TEST_F(NoteBoxTest, WordsBreakAtWordEndsAgainOnceTheWholeTextIsReplaced)
{
    const QString words = wordLines(3);
    SetLargeText(box.get(), unbroken(5000) + CRLF + "x");
    ASSERT_TRUE(box->breaksAnywhere());
    SelectRange(box.get(), 5002, 1);
    ReplaceSelection(box.get(), "y");
    EXPECT_TRUE(box->breaksAnywhere());

    for (const auto& put : {std::function<void()>([&] { SetLargeText(box.get(), words); }),
                            std::function<void()>([&] { ReplaceAllText(box.get(), words); })}) {
        SetLargeText(box.get(), unbroken(5000));
        ASSERT_TRUE(box->breaksAnywhere());
        // Going back to word ends with the long run still in the box would lay it out again at
        // word ends, the very cost the breaking avoids: the switch comes after the text went.
        std::vector<QTextOption::WrapMode> modeWhenReplaced;
        const auto spy = QObject::connect(box->document(), &QTextDocument::contentsChange, box.get(),
                                          [&] { modeWhenReplaced.push_back(box->wordWrapMode()); });
        put();
        QObject::disconnect(spy);
        ASSERT_FALSE(modeWhenReplaced.empty());
        for (QTextOption::WrapMode mode : modeWhenReplaced)
            EXPECT_EQ(mode, QTextOption::WrapAnywhere);
        QCoreApplication::processEvents();
        EXPECT_FALSE(box->breaksAnywhere());
        EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Every wrapped line of a line of words ends at a blank (or at the line's end).
        const QTextBlock first = block(0);
        QTextLayout* layout = first.layout();
        ASSERT_GT(layout->lineCount(), 1);
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine l = layout->lineAt(i);
            EXPECT_EQ(first.text().at(l.textStart() + l.textLength() - 1), u' ') << "line " << i;
        }
    }
}

// The long line is still text as every other: positions count CR LF as two, an undo puts the
// earlier text back, a read-only box takes no paste, and no-break spaces survive.
TEST_F(NoteBoxTest, ALongLineKeepsPositionsUndoReadOnlyAndNoBreakSpaces)
{
    const QString run = unbroken(30000);
    const QString text = "a" + CRLF + run.left(15000) + QChar(0x00A0) + run.mid(15000) + CRLF + "z";
    SetLargeText(box.get(), text);
    EXPECT_EQ(GetText(box.get()), text);
    EXPECT_EQ(CanonicalLength(box.get()), text.size());

    SelectRange(box.get(), 15003, 1);
    EXPECT_EQ(GetSelText(box.get()), QString(QChar(0x00A0)));
    EXPECT_EQ(GetSelStart(box.get()), 15003);

    SelectRange(box.get(), 3, 30001);
    ReplaceSelection(box.get(), "short");
    EXPECT_EQ(GetText(box.get()), "a" + CRLF + "short" + CRLF + "z");
    box->undo();
    EXPECT_EQ(GetText(box.get()), text);

    box->setReadOnly(true);
    QGuiApplication::clipboard()->setText(unbroken(3000));
    box->moveCursor(QTextCursor::End);
    box->paste();
    EXPECT_EQ(GetText(box.get()), text);
}

// The whole text goes in as setPlainText puts it: history cleared, caret and view at the start,
// one text change.
TEST_F(NoteBoxTest, SetLargeTextClearsUndoAndStartsAtTheTopWithOneChange)
{
    SetLargeText(box.get(), wordLines(200));
    SelectRange(box.get(), 5000, 4);
    ReplaceSelection(box.get(), "edit");
    box->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    ASSERT_GT(box->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(box->document()->isUndoAvailable());

    int changes = 0;
    QObject::connect(box.get(), &QPlainTextEdit::textChanged, box.get(), [&] { ++changes; });
    const QString text = unbroken(30000) + CRLF + "second";
    SetLargeText(box.get(), text);
    QCoreApplication::processEvents();
    EXPECT_EQ(GetText(box.get()), text);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(box->document()->isUndoAvailable());
    EXPECT_FALSE(box->document()->isModified());
    EXPECT_EQ(GetSelStart(box.get()), 0);
    EXPECT_EQ(GetSelLength(box.get()), 0);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
}

} // namespace
