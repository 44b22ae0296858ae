#include "print/PrinterHost.h"

#include <QPrinter>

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
