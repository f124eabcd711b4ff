#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

// Printing the note text on the default printer.
namespace qvl::shell {

// Where a print job goes: the printer, or none when no printer is configured, and the device name
// the question names.
struct PrinterChoice
{
    std::unique_ptr<QPrinter> printer;
    QString deviceName;
};
using PrinterSource = std::function<PrinterChoice()>;
// Tests print into a PDF file; an empty source brings back the system's default printer.
void SetPrinterSource(PrinterSource source);
PrinterChoice DefaultPrinter();

inline const QString kPrintTitle = QStringLiteral("Подсистема печати");

// The question before printing, word-wrapped.
QString PrintQuestionText(qsizetype length, const QString& deviceName, int fontSize);

// The text laid out for the device's pages: the default font at pointSize, wrapped to the page
// width and broken into pages. A device without margins gets 20 mm ones, so that no printer cuts
// the text at its edge.
std::unique_ptr<QTextDocument> LayoutForPrinting(QPagedPaintDevice& device, const QString& text, int pointSize);
// Draws one page of such a layout: the lines that lie on it, each whole, at their places below
// the painter's origin.
void DrawPrintedPage(QPainter& painter, const QTextDocument& layout, int page);
// Prints the text page by page; false when the job could not be started or finished.
bool PrintText(QPagedPaintDevice& device, const QString& text, int pointSize);

// The command: the selection of the note box, or its whole text, after the question.
void PrintCurrentNote(QWidget* noteBox);

} // namespace qvl::shell
