/*
 * Answers what the print dialogs ask about the current printer: its name, the label to show with
 * it, and the PDF file to write. The label's fallback texts come from the program's string table
 * in the current language.
 */
#include "print/PrinterHost.h"

#include "foundation/Configuration.h"
#include "foundation/StringTable.h"

#include <QFileDialog>
#include <QPrinter>

namespace {

// Items of the print selection dialog's texts that name the printer.
constexpr int PrintTextNotAvailable = 7, PrintTextPdfFile = 27;

QString printText(int item)
{
    // The table is kept between calls and loaded again only when it is empty or the language has
    // changed, so a language switch shows at the next call.
    static TStringTable table;
    static QString language;
    if (table.Count() == 0 || language != LanguageName) {
        table = TStringTable();
        table.LoadStrings(BinFolder, LanguageName, QStringLiteral("TPrint"));
        language = LanguageName;
    }
    return table.GetString(item);
}

} // namespace

QString PrinterDisplayName()
{
    QPrinter& printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

QString PrinterLabelName(const QString& pdfFile, bool& ready)
{
    // An empty name means there is nowhere to print: a file printer without a chosen PDF file then
    // clears ready and gets the "not available" text.
    const QString name = PrinterIsFile() ? (pdfFile.isEmpty() ? QString() : printText(PrintTextPdfFile))
                                         : Printer().printerName();
    ready = !name.isEmpty();
    return ready ? name : printText(PrintTextNotAvailable);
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
