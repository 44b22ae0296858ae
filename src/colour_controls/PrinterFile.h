// The program's printer while it writes PDF files (no system printer): the
// file it writes, kept in the user's settings, and the PDF name field every
// print dialog shows then.
//
// Each print task (named by its dialog) keeps the file it wrote last, so a
// dialog offers its own task's file, never the one another task wrote last:
// printing would overwrite that one.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// True while the printer writes a PDF file rather than to a system printer.
bool PrinterIsFile();
// Points the printer at a PDF file (no system printer needed) and keeps the
// path in the user's settings for the next runs.
void SetPrinterFile(const QString& path);
// A PDF printer that names no file yet takes the one kept in the user's
// settings.
void RestorePrinterFile();
// The PDF file a print task wrote last; setting it also points the printer
// at it.
QString TaskPdfFile(const QString& task);
void SetTaskPdfFile(const QString& task, const QString& path);

// A print dialog's PDF name field, "PdfFileEdit": shown only while the
// printer writes files, holding the task's last file.
QLineEdit* NewPdfFileEdit(QWidget* parent, const QString& task);
