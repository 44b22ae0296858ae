#include "print/PrinterHost.h"

#include <QFileDialog>
#include <QPrinter>

QString PrinterDisplayName()
{
    QPrinter& printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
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
