// The program's one printer. Where the system has printers (CUPS) it is the
// chosen one; where it has none, pages go to a PDF file that the print
// dialog names. Every print job draws on it with QPainter.
#pragma once

#include "colour_controls/PrintBitmap.h"

#include <QString>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// True while the printer writes a PDF file rather than to a system printer.
bool PrinterIsFile();
// The name the printer label shows: the system printer's or the PDF file's.
QString PrinterDisplayName();
// Points the printer at a PDF file (no system printer needed) and keeps the
// path in the user's settings for the next runs.
void SetPrinterFile(const QString& path);
// A PDF printer that names no file yet takes the one kept in the user's
// settings.
void RestorePrinterFile();
// The PDF file a print task (named by its dialog) wrote last, kept in the
// user's settings: each print dialog offers its own task's file, not the one
// another task wrote last. Setting it also points the printer at it.
QString TaskPdfFile(const QString& task);
void SetTaskPdfFile(const QString& task, const QString& path);

// The PDF file a print dialog's Setup button names while the printer is a
// file: a save dialog run through execModal; empty when it is cancelled.
QString ChoosePdfFile(QWidget* parent, const std::function<int(QDialog&)>& execModal);
