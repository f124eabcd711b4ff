/*
 * Tests note printing. PrintCurrentNote counts the text or the selection, asks a scripted
 * question, takes a printer from the injected source and prints. LayoutForPrinting,
 * DrawPrintedPage and PrintText lay text out into pages and render it. The fixture supplies a PDF
 * printer that writes into a temporary folder and counts how often it is asked for. The results
 * are read back in three ways: the lines on each page from their layout geometry, the page count
 * from the bytes of the PDF, and the pixels of each drawn page against its lines laid out alone.
 */
#include "shell/print.h"

#include "ui/core/textutil.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>

using namespace qvl;
using ui::DialogScript;

namespace {

// The lines of a print layout as they fall on the pages.
QList<QStringList> PrintedPages(const QTextDocument& layout)
{
    QList<QStringList> pages;
    const double pageHeight = layout.pageSize().height();
    // A page height of zero or less would make the division below meaningless, so no pages are
    // reported.
    if (pageHeight <= 0)
        return pages;
    for (QTextBlock block = layout.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        const double top = layout.documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // The page is found from the line's absolute top: the block's top plus the line's
            // offset in the block, divided by the page height and floored. With a page height of
            // 1000, a block top of 950 and a line offset of 60, the result is floor(1010/1000) =
            // page 1. A line starting exactly at 1000 also goes to page 1.
            const auto page = static_cast<qsizetype>(std::floor((top + line.y()) / pageHeight));
            // Any skipped page is added as an empty list, so a page that no line starts on shows
            // up as an empty page.
            while (pages.size() <= page)
                pages.append(QStringList());
            // The slice keeps the space at which the line wrapped, so joining all the lines gives
            // the block's text back.
            pages[page].append(block.text().mid(line.textStart(), line.textLength()));
        }
    }
    return pages;
}

// Pages of a PDF file as the writer marks them.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    // Returns -1 for an unreadable file, which is distinct from a file with no pages.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    // The regex requires a character after "/Page" that is not "s", so the "/Pages" tree node is
    // not counted. The Latin-1 decoding maps each byte to one character.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(bytes).count(page));
}

// Builds "слово0 слово1 …" separated by single spaces; 3000 words fill several A4 pages.
QString longCyrillicText(int words)
{
    QStringList w;
    for (int i = 0; i < words; ++i)
        w.append(QStringLiteral("слово%1").arg(i));
    return w.join(QLatin1Char(' '));
}

class PrintNote : public ::testing::Test
{
protected:
    // Every test starts with an empty script, with questions that are not scripted being refused.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DialogScript::reset();
        DialogScript::setRefuseUnscripted(true);
        ui::SetConnectedSource([] { return true; });
        // The source counts each request. It returns an empty choice when no printer is
        // "installed", and otherwise a high-resolution PDF printer that writes to pdf().
        shell::SetPrinterSource([this] {
            ++printerAsked;
            if (!printerInstalled)
                return shell::PrinterChoice{};
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf());
            return shell::PrinterChoice{std::move(printer), QStringLiteral("Принтер в PDF")};
        });
        box.setFont([] {
            QFont f(QStringLiteral("MS Sans Serif"));
            f.setPointSizeF(9.75);
            return f;
        }());
    }
    // The global sources are cleared because the printer lambda captures this fixture, which does
    // not outlive the test.
    void TearDown() override
    {
        shell::SetPrinterSource({});
        ui::SetConnectedSource({});
        DialogScript::reset();
    }

    QString pdf() const { return dir.filePath(QStringLiteral("note.pdf")); }
    const QList<ui::DialogCall>& calls() const { return DialogScript::calls(); }

    QTemporaryDir dir;
    ui::NoteEdit box;
    bool printerInstalled = true;
    int printerAsked = 0;
};

TEST_F(PrintNote, AsksWithLengthPrinterAndRoundedSize)
{
    struct Case
    {
        double points;
        int printed;
    };
    // Halves go to the even neighbour.
    const Case cases[] = {{9.75, 10}, {13.5, 14}, {8.25, 8}, {12.5, 12}, {11.5, 12}};
    ui::SetLargeText(&box, QStringLiteral("Первая строка\r\nвторая"));
    for (const Case& c : cases) {
        QFont f = box.font();
        f.setPointSizeF(c.points);
        box.setFont(f);
        // The script is reset on each pass so that calls()[0] belongs to this pass; the refusal is
        // then set again.
        DialogScript::reset();
        DialogScript::setRefuseUnscripted(true);
        DialogScript::answer(ui::msg::No);
        shell::PrintCurrentNote(&box);
        ASSERT_EQ(calls().size(), 2) << c.points;
        EXPECT_EQ(calls()[0].text, ui::core::WordWrapText(QStringLiteral("Распечатать текст заметки (21 симв.)\r\n"
                                                                         "на принтер: \"Принтер в PDF\"\r\n"
                                                                         "с размером шрифта \"%1\"?")
                                                              .arg(c.printed),
                                                          65));
        EXPECT_EQ(calls()[0].title, shell::kPrintTitle);
        EXPECT_EQ(calls()[0].icon, ui::msg::Question);
        EXPECT_EQ(calls()[0].buttonSet, ui::msg::YesNo);
        // Answering No gives a second box reporting the cancel, and no PDF is written.
        EXPECT_EQ(calls()[1].text, QStringLiteral("Печать отменена"));
        EXPECT_FALSE(QFile::exists(pdf()));
    }
}

TEST_F(PrintNote, SelectionAloneIsCountedAndPrinted)
{
    ui::SetLargeText(&box, QStringLiteral("Заметка о поездке в Казань"));
    // "Заметка о " is 10 characters long, so the selection starts at "поездке" and spans its 7
    // characters. The question therefore counts 7.
    ui::SelectRange(&box, 10, 7); // "поездке"
    DialogScript::answer(ui::msg::Yes);
    shell::PrintCurrentNote(&box);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_TRUE(calls()[0].text.startsWith(QStringLiteral("Распечатать текст заметки (7 симв.)")));
    EXPECT_EQ(pdfPageCount(pdf()), 1);
}

TEST_F(PrintNote, NothingToPrintOrNoPrinterPrintsNothing)
{
    // With an empty box, the error comes before any printer is requested (printerAsked stays 0),
    // and it has no icon.
    shell::PrintCurrentNote(&box);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Ошибка (не найден текст заметки)."));
    EXPECT_EQ(calls()[0].title, shell::kPrintTitle);
    EXPECT_EQ(calls()[0].icon, 0);
    EXPECT_EQ(printerAsked, 0);

    DialogScript::reset();
    DialogScript::setRefuseUnscripted(true);
    printerInstalled = false;
    ui::SetLargeText(&box, QStringLiteral("Текст"));
    shell::PrintCurrentNote(&box);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Ошибка (принтер не найден)."));
    EXPECT_EQ(calls()[0].title, shell::kPrintTitle);
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(PrintNote, FailedJobIsReported)
{
    shell::SetPrinterSource([this] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // The output file lies in a folder that does not exist, so the job fails after the
        // question is answered Yes. The failure is the second call.
        printer->setOutputFileName(dir.filePath(QStringLiteral("нет такой папки/note.pdf")));
        return shell::PrinterChoice{std::move(printer), QStringLiteral("PDF")};
    });
    ui::SetLargeText(&box, QStringLiteral("Текст"));
    DialogScript::answer(ui::msg::Yes);
    shell::PrintCurrentNote(&box);
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls()[1].text, QStringLiteral("Ошибка печати."));
    EXPECT_EQ(calls()[1].title, shell::kPrintTitle);
}

TEST_F(PrintNote, LongTextIsWrappedToThePageAndBrokenIntoPages)
{
    const QString text = longCyrillicText(3000) + QStringLiteral("\r\nПоследняя строка");
    QPdfWriter writer(dir.filePath(QStringLiteral("layout.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With zero margins on the writer, LayoutForPrinting puts in 20 mm on every side, as checked
    // below.
    writer.setPageMargins(QMarginsF());
    const auto layout = shell::LayoutForPrinting(writer, text, 10);
    EXPECT_EQ(layout->defaultFont().pointSize(), 10);
    // No margins of its own: 20 mm all round.
    EXPECT_NEAR(writer.pageLayout().margins(QPageLayout::Millimeter).left(), 20, 0.01);

    const QList<QStringList> pages = PrintedPages(*layout);
    ASSERT_GE(pages.size(), 2);
    QString joined;
    int lines = 0;
    for (const QStringList& page : pages) {
        EXPECT_FALSE(page.isEmpty());
        for (const QString& line : page) {
            joined += line;
            ++lines;
        }
    }
    // More than 100 lines shows that the words were wrapped to the page rather than left as one
    // long line.
    EXPECT_GT(lines, 100);
    // Every character is on some page, in order; only the line breaks are gone.
    EXPECT_EQ(joined, QString(text).remove(QStringLiteral("\r\n")));
    // No line is wider than the page body.
    const double width = layout->pageSize().width();
    for (QTextBlock b = layout->begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i)
            EXPECT_LE(b.layout()->lineAt(i).naturalTextWidth(), width + 0.5);

    ASSERT_TRUE(shell::PrintText(writer, text, 10));
    // The PDF that is actually printed has as many page objects as the layout has pages by
    // geometry.
    EXPECT_EQ(pdfPageCount(dir.filePath(QStringLiteral("layout.pdf"))), int(pages.size()));
}

// What a page of the printout shows, with the paper's margins around the text body: the margins
// show whatever of the page's own lines reaches past the body.
QImage pageImage(const QTextDocument& layout, const QMarginsF& marginsPx, const std::function<void(QPainter&)>& draw)
{
    const QSizeF body = layout.pageSize();
    // The image is the page body plus the margins, rounded up. The painter is shifted by the left
    // and top margins, so the body starts at its origin, and anything drawn above or to the left
    // of the body lands in the margin and is seen.
    QImage image(int(std::ceil(body.width() + marginsPx.left() + marginsPx.right())),
                 int(std::ceil(body.height() + marginsPx.top() + marginsPx.bottom())), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(marginsPx.left(), marginsPx.top());
    draw(painter);
    return image;
}

// Each printed page against the lines it should hold printed by themselves, on a page of the
// same size with nothing to cut them off.
void expectEachPageShowsJust(QPdfWriter& writer, const QTextDocument& layout, const QList<QStringList>& pages,
                             int pointSize)
{
    // The margins are in pixels at the writer's resolution.
    const QMarginsF margins = writer.pageLayout().marginsPixels(writer.resolution());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const QImage printed =
            pageImage(layout, margins, [&](QPainter& painter) { shell::DrawPrintedPage(painter, layout, int(p)); });
        // The expected page lays out only that page's lines, joined with "\r\n", on a body of the
        // same size. It must fit on a single page, so nothing is cut from it.
        const auto alone = shell::LayoutForPrinting(writer, pages[p].join(QStringLiteral("\r\n")), pointSize);
        alone->setPageSize(layout.pageSize());
        ASSERT_EQ(alone->pageCount(), 1);
        const QImage expected = pageImage(*alone, margins, [&](QPainter& painter) {
            // The whole document is drawn in black text with no clip, so the marks above the first
            // line stay visible.
            QAbstractTextDocumentLayout::PaintContext whole;
            whole.palette.setColor(QPalette::Text, Qt::black);
            alone->documentLayout()->draw(&painter, whole);
        });
        // Equal images mean that the printed page shows no ink from the page before or after, and
        // lacks none of its own lines.
        EXPECT_TRUE(printed == expected);
    }
}

// Stress marks over capitals reach above their line's box: a page must show its first line's
// marks, and the foot of the page before must not show them.
TEST_F(PrintNote, EveryPageShowsItsOwnLinesWholeAndNothingOfTheNext)
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(QStringLiteral("А\u0301НДРЕЙ И\u0301ЗБА Ё\u0301ЛКА %1").arg(i));
    QPdfWriter writer(dir.filePath(QStringLiteral("accents.pdf")));
    writer.setResolution(150);
    // A 90×60 mm page with 8 mm margins at 150 dpi holds few lines, so 60 lines run to at least
    // three pages.
    writer.setPageSize(QPageSize(QSizeF(90, 60), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter);
    const auto layout = shell::LayoutForPrinting(writer, lines.join(QStringLiteral("\r\n")), 12);
    // The device's own margins are kept.
    EXPECT_NEAR(writer.pageLayout().margins(QPageLayout::Millimeter).top(), 8, 0.01);

    const QList<QStringList> pages = PrintedPages(*layout);
    ASSERT_GE(pages.size(), 3);
    expectEachPageShowsJust(writer, *layout, pages, 12);
}

// A page body that holds its lines exactly: the last line's foot is the page's foot, and it is
// still that page's line, not the next one's.
TEST_F(PrintNote, ALineEndingAtThePagesFootIsPrintedOnThatPage)
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines.append(QStringLiteral("Строка номер %1").arg(i));
    QPdfWriter writer(dir.filePath(QStringLiteral("exact.pdf")));
    writer.setResolution(150);
    writer.setPageSize(QPageSize(QPageSize::A5));
    const auto layout = shell::LayoutForPrinting(writer, lines.join(QStringLiteral("\r\n")), 12);
    const double lineHeight = layout->begin().layout()->lineAt(0).height();
    ASSERT_GT(lineHeight, 0);
    const int perPage = 5;
    // The body is exactly 5 line heights tall, so the 12 lines fall 5, 5 and 2 to a page, which
    // makes 3 pages. lines.mid(10, 5) yields the last 2 lines.
    layout->setPageSize(QSizeF(layout->pageSize().width(), perPage * lineHeight));
    ASSERT_EQ(layout->pageCount(), 3);
    QList<QStringList> pages;
    for (int p = 0; p < 3; ++p)
        pages.append(lines.mid(p * perPage, perPage));
    expectEachPageShowsJust(writer, *layout, pages, 12);
}

TEST_F(PrintNote, QuestionTextIsWrappedAt65)
{
    // A name of 70 characters is longer than the 65-column wrap. The test checks that it still
    // appears whole between its quotes, after a first line that carries the count.
    const QString name(70, QLatin1Char('x'));
    const QString q = shell::PrintQuestionText(12345, name, 10);
    EXPECT_TRUE(q.startsWith(QStringLiteral("Распечатать текст заметки (12345 симв.)\r\n")));
    EXPECT_TRUE(q.contains(QLatin1Char('"') + name + QLatin1Char('"')));
}

} // namespace
