/*
 * Prints the note's selection or its whole text. PrintCurrentNote picks the text and takes the
 * font size from the note box. It gets a printer from the replaceable PrinterSource, or the
 * default printer, asks for confirmation and then calls PrintText. PrintText lays the text out
 * once with LayoutForPrinting, which measures fonts at the device's resolution and cuts pages to
 * its printable rectangle. It then calls DrawPrintedPage for each page, starting a new device page
 * before every page after the first. DrawPrintedPage shifts the layout up by the page's offset and
 * draws only the lines whose middle falls on that page.
 */
#include "shell/print.h"

#include "ui/core/textutil.h"
#include "ui/msgbox.h"
#include "ui/textbox.h"
#include "ui/twips.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qvl::shell {

namespace {

PrinterSource& printerSource()
{
    // A function-local static lives for the whole run and starts empty, so DefaultPrinter is used
    // until a source is set.
    static PrinterSource source;
    return source;
}

QRectF bodyRect(const QPagedPaintDevice& device)
{
    // The printable rectangle in device pixels, so the layout's page size is in the same units the
    // painter draws in.
    return QRectF(device.pageLayout().paintRectPixels(device.logicalDpiX()));
}

} // namespace

void SetPrinterSource(PrinterSource source)
{
    printerSource() = std::move(source);
}

PrinterChoice DefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer the choice keeps a null printer, which PrintCurrentNote reports as
    // "printer not found".
    if (info.isNull())
        return {};
    PrinterChoice choice;
    choice.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    choice.deviceName = info.printerName();
    return choice;
}

QString PrintQuestionText(qsizetype length, const QString& deviceName, int fontSize)
{
    const QString text = QStringLiteral("Распечатать текст заметки (") + QString::number(length) +
                         QStringLiteral(" симв.)\r\nна принтер: \"") + deviceName +
                         QStringLiteral("\"\r\nс размером шрифта \"") + QString::number(fontSize) +
                         QStringLiteral("\"?");
    return ui::core::WordWrapText(text, 65);
}

std::unique_ptr<QTextDocument> LayoutForPrinting(QPagedPaintDevice& device, const QString& text, int pointSize)
{
    const QMarginsF margins = device.pageLayout().margins(QPageLayout::Millimeter);
    // A null QMarginsF means all four margins are zero. The margins must be set before bodyRect is
    // read below, so that the page size leaves room for them.
    if (margins.isNull())
        device.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);

    auto doc = std::make_unique<QTextDocument>();
    // Fonts are measured at the device's resolution, so a point is a point on paper.
    doc->documentLayout()->setPaintDevice(&device);
    QFont font = doc->defaultFont();
    // The size is clamped to at least 1 because a font point size must be positive.
    font.setPointSize(std::max(1, pointSize));
    doc->setDefaultFont(font);
    // With no document margin the text starts at the printable rectangle's corner; the page
    // margins already give the border.
    doc->setDocumentMargin(0);
    doc->setPlainText(ui::ToLf(text));
    // Setting the page size makes the document break into pages of the printable height.
    doc->setPageSize(bodyRect(device).size());
    return doc;
}

void DrawPrintedPage(QPainter& painter, const QTextDocument& layout, int page)
{
    const double pageHeight = layout.pageSize().height();
    // This is the page's top in layout coordinates; with a page height of 1000, page 2 starts at
    // 2000.
    const double pageTop = page * pageHeight;
    const QAbstractTextDocumentLayout* lines = layout.documentLayout();
    // A line lies on the page its middle lies on: the layout moves a line that would not fit to
    // the next page, so no line reaches across a page's edge.
    const auto pageOf = [&](const QTextBlock& block, const QTextLine& line) {
        const double middle = lines->blockBoundingRect(block).top() + line.y() + line.height() / 2;
        // For example, a line whose middle lies at 2450 with a page height of 1000 belongs to page
        // 2.
        return int(std::floor(middle / pageHeight));
    };
    // The first block that ends below the page's top; blocks stand in order down the layout.
    int first = 0;
    // Binary search over the blocks. When every block ends above the page's top, first stops at
    // the last block.
    for (int last = layout.blockCount() - 1; first < last;) {
        const int mid = first + (last - first) / 2;
        if (lines->blockBoundingRect(layout.findBlockByNumber(mid)).bottom() <= pageTop)
            first = mid + 1;
        else
            last = mid;
    }
    painter.save();
    painter.setPen(Qt::black);
    // No clip: accents above capitals and descenders reach past a line's box, and a clip at the
    // page's edge would cut them off here and print the cut strip on the neighbouring page.
    for (QTextBlock block = layout.findBlockByNumber(first); block.isValid(); block = block.next()) {
        const QTextLayout* blockLines = block.layout();
        // The block is shifted up by the page's top, so lines on this page land between 0 and
        // pageHeight on the painter.
        const QPointF origin = lines->blockBoundingRect(block).topLeft() - QPointF(0, pageTop);
        bool below = false;
        for (int i = 0; i < blockLines->lineCount(); ++i) {
            const QTextLine line = blockLines->lineAt(i);
            const int linePage = pageOf(block, line);
            if (linePage == page)
                line.draw(&painter, origin);
            // After the loop this holds the block's last line. Once that line lies on a later
            // page, every following block does too, and drawing stops.
            below = linePage > page;
        }
        if (below)
            break;
    }
    painter.restore();
}

bool PrintText(QPagedPaintDevice& device, const QString& text, int pointSize)
{
    const std::unique_ptr<QTextDocument> doc = LayoutForPrinting(device, text, pointSize);
    QPainter painter;
    // If the device cannot be opened, nothing is printed.
    if (!painter.begin(&device))
        return false;
    const int pageCount = doc->pageCount();
    for (int i = 0; i < pageCount; ++i) {
        // Each page after the first needs a new device page. On failure the painter is ended
        // before returning.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        DrawPrintedPage(painter, *doc, i);
    }
    // end() reports whether the job could be finished.
    return painter.end();
}

void PrintCurrentNote(QWidget* noteBox)
{
    // The selection is printed when there is one; otherwise the whole text is.
    QString text = ui::GetSelText(noteBox);
    if (text.isEmpty())
        text = ui::GetText(noteBox);
    if (text.isEmpty()) {
        ui::MsgBox(QStringLiteral("Ошибка (не найден текст заметки)."), ui::msg::OkOnly, kPrintTitle);
        return;
    }

    const QFont font = noteBox->font();
    // pointSizeF is not positive for a font set in pixels, so the size is then taken from the
    // resolved font.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    // The same whole size is named in the question and used for printing.
    const int size = ui::RoundHalfEven(points);

    // A set source, such as a test's PDF printer, wins over the system default.
    PrinterChoice choice = printerSource() ? printerSource()() : DefaultPrinter();
    if (!choice.printer) {
        ui::MsgBox(QStringLiteral("Ошибка (принтер не найден)."), ui::msg::OkOnly, kPrintTitle);
        return;
    }

    const int answer = ui::MsgBox(PrintQuestionText(text.size(), choice.deviceName, size),
                                  ui::msg::YesNo | ui::msg::Question | ui::msg::AtSessionEnd(ui::msg::No), kPrintTitle);
    if (answer != ui::msg::Yes) {
        // Any answer other than Yes counts as cancelled.
        ui::MsgBox(QStringLiteral("Печать отменена"), ui::msg::OkOnly, QString());
        return;
    }
    if (!PrintText(*choice.printer, text, size))
        ui::MsgBox(QStringLiteral("Ошибка печати."), ui::msg::OkOnly, kPrintTitle);
}

} // namespace qvl::shell
