// The program's one printer. Where the system has printers (CUPS) it is the
// chosen one; where it has none, pages go to a PDF file that the print
// dialog names. Every print job draws on it with QPainter.
#pragma once

#include "colour_controls/PrintBitmap.h"
#include "colour_controls/PrinterFile.h"

#include <QString>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// The name the printer label shows: the system printer's or the PDF file's.
QString PrinterDisplayName();
// What a print dialog's label names after "Printer : ": the chosen system
// printer; while pages go to PDF files, "PDF file" once the dialog names one
// in pdfFile; else "Not Available". `ready` tells whether the dialog has
// somewhere to print.
QString PrinterLabelName(const QString& pdfFile, bool& ready);
// The PDF file a print dialog's Setup button names while the printer is a
// file: a save dialog run through execModal; empty when it is cancelled.
QString ChoosePdfFile(QWidget* parent, const std::function<int(QDialog&)>& execModal);
