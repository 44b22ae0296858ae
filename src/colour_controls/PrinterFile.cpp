/*
 * Points the program's printer at a PDF file and remembers the path in DezudezPrint.ini, once for
 * the printer as a whole and once for each print task. SetTaskPdfFile goes through SetPrinterFile,
 * so it writes both entries; RestorePrinterFile reads back the general one, while NewPdfFileEdit
 * fills a dialog's field from the entry of its own task.
 */
#include "colour_controls/PrinterFile.h"

#include "colour_controls/PrintBitmap.h"
#include "foundation/Configuration.h"
#include "foundation/StringTable.h"
#include "platform/IniFile.h"

#include <QLineEdit>
#include <QPrinter>

namespace {

const QString PrinterSection = QStringLiteral("Printer");
const QString PdfFileKey = QStringLiteral("PdfFile");
// Item of the "Common" texts.
constexpr int CommonPdfFile = 101;

QString settingsFile()
{
    return UserDezudezFile(QStringLiteral("DezudezPrint.ini"));
}

} // namespace

bool PrinterIsFile()
{
    return Printer().outputFormat() == QPrinter::PdfFormat;
}

void SetPrinterFile(const QString& path)
{
    QPrinter& printer = Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // An empty path is not stored, so the last real one stays in the settings for
    // RestorePrinterFile.
    if (path.isEmpty())
        return;
    platform::TIniFile ini(settingsFile());
    ini.WriteString(PrinterSection, PdfFileKey, path);
}

void RestorePrinterFile()
{
    QPrinter& printer = Printer();
    // A system printer, or a file name already set during this run, is left as it is.
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return;
    const platform::TIniFile ini(settingsFile());
    printer.setOutputFileName(ini.ReadString(PrinterSection, PdfFileKey, QString()));
}

QString TaskPdfFile(const QString& task)
{
    const platform::TIniFile ini(settingsFile());
    // Task entries extend the general key: a task named "Canvas" is kept under "PdfFile.Canvas".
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

QLineEdit* NewPdfFileEdit(QWidget* parent, const QString& task)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("PdfFileEdit"));
    edit->setPlaceholderText(CommonStrings.GetString(CommonPdfFile));
    edit->setText(PrinterIsFile() ? TaskPdfFile(task) : QString());
    edit->setVisible(PrinterIsFile());
    return edit;
}
