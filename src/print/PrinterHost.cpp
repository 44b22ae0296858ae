#include "print/PrinterHost.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"

#include <QFileDialog>
#include <QPrinter>

namespace {

const QString PrinterSection = QStringLiteral("Printer");
const QString PdfFileKey = QStringLiteral("PdfFile");

QString settingsFile() { return UserDezudezFile(QStringLiteral("DezudezPrint.ini")); }

} // namespace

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
    if (path.isEmpty())
        return;
    platform::TIniFile ini(settingsFile());
    ini.WriteString(PrinterSection, PdfFileKey, path);
}

void RestorePrinterFile()
{
    QPrinter& printer = Printer();
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return;
    const platform::TIniFile ini(settingsFile());
    printer.setOutputFileName(ini.ReadString(PrinterSection, PdfFileKey, QString()));
}

QString TaskPdfFile(const QString& task)
{
    const platform::TIniFile ini(settingsFile());
    return ini.ReadString(PrinterSection, PdfFileKey + u'.' + task, QString());
}

void SetTaskPdfFile(const QString& task, const QString& path)
{
    SetPrinterFile(path);
    if (path.isEmpty())
        return;
    platform::TIniFile ini(settingsFile());
    ini.WriteString(PrinterSection, PdfFileKey + u'.' + task, path);
}

QString ChoosePdfFile(QWidget* parent, const std::function<int(QDialog&)>& execModal)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PdfFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The print dialog asks before it replaces the file, at OK.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().first();
    return QString();
}
