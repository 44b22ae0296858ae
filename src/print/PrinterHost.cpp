#include "print/PrinterHost.h"

#include <QPrinter>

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
