#include "print/PrinterHost.h"

#include <QPrinter>
#include <QCoreApplication>
#include <QPrinterInfo>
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
        if (QPrinterInfo::availablePrinters().isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return *printer;
}

TPrinterMetrics PrinterMetrics(const QPrinter& printer)
{
    TPrinterMetrics m;
    m.DpiX = printer.logicalDpiX();
    m.DpiY = printer.logicalDpiY();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    m.HorzRes = page.width();
    m.VertRes = page.height();
    return m;
}

bool PrinterIsFile()
{
    return Printer().outputFormat() == QPrinter::PdfFormat;
}

QString PrinterDisplayName()
{
    QPrinter& printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

void SetPrinterFile(const QString& path)
{
    QPrinter& printer = Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}
