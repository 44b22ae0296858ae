/*
 * Builds the print options dialog and keeps its printer label, file field and OK button in step
 * with the program's shared printer. Each edit of the file name and each run of the set-up ends in
 * setPrinterLabel and updateOK. RunPrinterSetup copies the file name from the field to the
 * printer, runs the dialog and copies the result back. Closing by either button passes through
 * done, which on OK asks about an existing file and records it for the task, and then stores the
 * method in status.ini.
 */
#include "colour_controls/CommonPrint_F.h"

#include "colour_controls/CommonDialogs.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/PrinterFile.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Items of the "Common" texts.
constexpr int CommonOK = 7;
constexpr int CommonCancel = 8;
constexpr int CommonPrintOptions = 96;
// What a window manager's title bar holds besides the title: the window's
// icon, its buttons and their margins.
constexpr int TitleBarButtons = 116;
constexpr int CommonPrinter = 97;
constexpr int CommonMethod = 98;
constexpr int CommonCopies = 99;
constexpr int CommonSetup = 100;
// The File menu's item, "Printer Setup...".
constexpr int CommonPrinterSetup = 80;

const QString PrinterSection = QStringLiteral("Printer");
const QString MethodKey = QStringLiteral("Method");

QString statusIni() { return UserDezudezFile(QStringLiteral("status.ini")); }

} // namespace

TCommonPrintForm::TCommonPrintForm(QWidget* owner, const QString& pdfTask)
    : QDialog(owner)
    , pdfTask_(pdfTask)
{
    setObjectName(QStringLiteral("CommonPrintForm"));
    ApplyProgramFont(this);
    // The default runs the dialog modally; btnSetupClick passes this member on, so a replacement
    // takes effect at the next click.
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
    setWindowTitle(CommonStrings.GetString(CommonPrintOptions));
    // Its controls alone would leave the title bar too narrow for the title
    // in a window manager's bold title font.
    setMinimumWidth(QFontMetrics(QFont(QStringLiteral("Sans"), 9, QFont::Bold)).horizontalAdvance(windowTitle())
        + TitleBarButtons);
    auto* grid = new QGridLayout(this);
    lbPrinter = new QLabel(this);
    lbPrinter->setObjectName(QStringLiteral("lbPrinter"));
    grid->addWidget(lbPrinter, 0, 0);
    btnSetup = new QPushButton(CommonStrings.GetString(CommonSetup), this);
    btnSetup->setObjectName(QStringLiteral("btnSetup"));
    grid->addWidget(btnSetup, 0, 1);
    PageEdit = new QSpinBox(this);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    PageEdit->setRange(1, 100);
    PageEdit->setValue(1);
    grid->addWidget(new QLabel(CommonStrings.GetString(CommonCopies), this), 1, 0);
    grid->addWidget(PageEdit, 1, 1);
    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    // Labels count from 1 but item indices from 0, so "Method - 1" is index 0, the value Method()
    // returns.
    for (int i = 1; i <= 2; ++i)
        cbMethod->addItem(CommonStrings.GetString(CommonMethod) + QStringLiteral(" - ") + QString::number(i));
    grid->addWidget(cbMethod, 2, 0, 1, 2);
    PdfFileEdit = NewPdfFileEdit(this, pdfTask_);
    grid->addWidget(PdfFileEdit, 3, 0, 1, 2);
    OKBtn = new QPushButton(CommonStrings.GetString(CommonOK), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(CommonStrings.GetString(CommonCancel), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(OKBtn, 4, 0);
    grid->addWidget(CancelBtn, 4, 1);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSetup, &QPushButton::clicked, this, [this] { btnSetupClick(); });
    connect(PdfFileEdit, &QLineEdit::textChanged, this, [this] {
        setPrinterLabel();
        updateOK();
    });
    // These run only after all the controls exist: updateOK uses OKBtn and PdfFileEdit without a
    // check, and FormCreate selects among the two items added above.
    setPrinterLabel();
    updateOK();
    FormCreate();
}

void TCommonPrintForm::FormCreate()
{
    const platform::TIniFile status(statusIni());
    // A stored 2 selects index 1, as any non-zero number does; the default of 0 selects the first
    // method.
    cbMethod->setCurrentIndex(status.ReadInteger(PrinterSection, MethodKey, 0) != 0 ? 1 : 0);
}

void TCommonPrintForm::FormClose()
{
    platform::TIniFile status(statusIni());
    status.WriteInteger(PrinterSection, MethodKey, cbMethod->currentIndex() == 1 ? 1 : 0);
    status.UpdateFile();
}

void TCommonPrintForm::setPrinterLabel()
{
    QString name = Printer().printerName();
    if (PrinterIsFile())
        name = PdfFileEdit ? PdfFileEdit->text().trimmed() : Printer().outputFileName();
    lbPrinter->setText(CommonStrings.GetString(CommonPrinter) + QStringLiteral(" : ") + name);
}

void ShowAsPrinterSetup(QPrintDialog& dialog)
{
    QString title = CommonStrings.GetString(CommonPrinterSetup);
    // Takes off every trailing dot: "Printer Setup..." becomes "Printer Setup".
    while (title.endsWith(u'.'))
        title.chop(1);
    dialog.setWindowTitle(title);
    // Either lookup can give null; the button then keeps the text it has.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(CommonStrings.GetString(CommonOK));
}

void RunPrinterSetup(QWidget* owner, const std::function<int(QDialog&)>& exec, QLineEdit* pdfFileEdit)
{
    // The set-up starts from the file the dialog names, not from the one
    // another task printed into.
    if (PrinterIsFile() && !pdfFileEdit->text().trimmed().isEmpty())
        Printer().setOutputFileName(pdfFileEdit->text().trimmed());
    QPrintDialog dialog(&Printer(), owner);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    ShowAsPrinterSetup(dialog);
    exec(dialog);
    // The result of exec is not looked at, so this also runs after a cancel. The set-up may have
    // switched between a real printer and a file, hence the new test of PrinterIsFile.
    if (PrinterIsFile() && !Printer().outputFileName().isEmpty())
        pdfFileEdit->setText(Printer().outputFileName());
    pdfFileEdit->setVisible(PrinterIsFile());
}

void TCommonPrintForm::btnSetupClick()
{
    RunPrinterSetup(this, ExecModal, PdfFileEdit);
    setPrinterLabel();
    updateOK();
}

int TCommonPrintForm::Copies() const
{
    return PageEdit->value();
}

int TCommonPrintForm::Method() const
{
    return cbMethod->currentIndex();
}

void TCommonPrintForm::updateOK()
{
    // A real printer needs no file name; a file printer needs one that is more than spaces.
    OKBtn->setEnabled(!PrinterIsFile() || !PdfFileEdit->text().trimmed().isEmpty());
}

void TCommonPrintForm::done(int result)
{
    if (result == QDialog::Accepted && PrinterIsFile()) {
        // A refused overwrite returns before QDialog::done, so the dialog stays open for another
        // name and nothing is stored.
        if (!MayReplaceFile(PdfFileEdit->text().trimmed()))
            return;
        SetTaskPdfFile(pdfTask_, PdfFileEdit->text().trimmed());
    }
    // Reached after a cancel as well, so the selected method is kept even when nothing is printed.
    FormClose();
    QDialog::done(result);
}
