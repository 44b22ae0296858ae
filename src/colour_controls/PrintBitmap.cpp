#include "colour_controls/PrintBitmap.h"

#include "imaging/SarvikBitmap.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

} // namespace

QPrinter& Printer()
{
    std::unique_ptr<QPrinter>& printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Gone before the application object: the print engine needs it.
        qAddPostRoutine([] { printerSlot().reset(); });
        // Without a system printer, pages go to the PDF file the print
        // dialog names.
        if (QPrinterInfo::availablePrinters().isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return *printer;
}

int PrinterPageWidth(QPrinter& printer, int pixelsPerInch)
{
    const int dpi = std::max(1, printer.logicalDpiX());
    return int(int64_t(printer.width()) * pixelsPerInch / dpi);
}

int PrinterPageHeight(QPrinter& printer, int pixelsPerInch)
{
    const int dpi = std::max(1, printer.logicalDpiY());
    return int(int64_t(printer.height()) * pixelsPerInch / dpi);
}

bool PrintBitmap(TSarvikBitmap& page, const QString& title, int copies, int, int, int, int, int,
    double pixelsPerInch)
{
    kit::KitBitmap* bitmap = page.GetHandle();
    if (!bitmap || bitmap->bitsPerPixel != 24 || bitmap->width <= 0 || bitmap->height <= 0 || pixelsPerInch <= 0)
        return false;
    QPrinter& printer = Printer();
    printer.setDocName(title);
    printer.setCopyCount(std::max(1, copies));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scaleX = printer.logicalDpiX() / pixelsPerInch;
    const double scaleY = printer.logicalDpiY() / pixelsPerInch;
    const int slice = std::max(1, int(printer.height() / scaleY));
    const QImage whole(bitmap->pixels.data(), bitmap->width, bitmap->height, bitmap->bytesPerLine,
        QImage::Format_BGR888);
    bool first = true;
    for (int bottom = bitmap->height; bottom > 0; bottom -= slice) {
        const int top = std::max(0, bottom - slice);
        if (!first && !printer.newPage())
            return false;
        first = false;
        const QImage piece = whole.copy(0, top, bitmap->width, bottom - top);
        painter.drawImage(QRectF(0, 0, piece.width() * scaleX, piece.height() * scaleY), piece);
    }
    return painter.end();
}
