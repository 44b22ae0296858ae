// The program's one printer. Where the system has printers (CUPS) it is the
// chosen one; where it has none, pages go to a PDF file that the print
// dialog names. Every print job draws on it with QPainter.
#pragma once

#include "colour_controls/PrintBitmap.h"

#include <QString>

class QPrinter;

// What a job measures a page by: the printer's resolution and the printable
// area, in printer pixels.
struct TPrinterMetrics {
    int DpiX = 0;  // LOGPIXELSX
    int DpiY = 0;  // LOGPIXELSY
    int HorzRes = 0;  // printable width
    int VertRes = 0;  // printable height
};

TPrinterMetrics PrinterMetrics(const QPrinter& printer);
// True while the printer writes a PDF file rather than to a system printer.
bool PrinterIsFile();
// The name the printer label shows: the system printer's or the PDF file's.
QString PrinterDisplayName();
// Points the printer at a PDF file (no system printer needed).
void SetPrinterFile(const QString& path);
