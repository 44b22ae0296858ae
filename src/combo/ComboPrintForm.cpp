/*
 * Builds the colour-way print dialog and turns its controls into the print form, chip choice and
 * copy count that the caller reads after it closes. Whether the program prints to a file decides
 * what the printer label shows, whether OK is available and what OK does. Edits of the file name
 * and the printer set-up both lead to the same two refreshes, UpdatePrinterLabel and updateOK. The
 * caller must look at Accepted, which the OK handler sets, before using the choices.
 */
#include "combo/ComboPrintForm.h"

#include "colour_controls/CommonDialogs.h"
#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/PrinterFile.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/StringTable.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Items of the "ComboPrint" texts.
enum ComboPrintItem {
    cpCaption = 0,
    cpNoPrinter = 1,
    cpRealSize = 2,
    cpAllInPaper = 3,
    cpPage = 4,
    cpSetup = 5,
    cpOK = 6,
    cpCancel = 7,
    cpPrinter = 8,
    cpWithChip = 9,
    cpFitInPaper = 10,
    cpOnlyChips = 11,
    cpPrintForm = 12,
};

// One key serves both the file edit and the name stored on OK, so the two must stay the same.
const QString ColorWayPdfTask = QStringLiteral("ColorWay");

} // namespace

TComboPrintForm::TComboPrintForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ComboPrintForm"));
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("ComboPrint"));
    ApplyProgramFont(this);
    // A working default, so the set-up button functions when the caller installs no runner of its
    // own.
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
    setWindowTitle(texts.GetString(cpCaption));
    // The extra 26 is the row of the PDF file edit. The three buttons at the bottom are moved down
    // by the same amount, so change them together.
    setFixedSize(356, 218 + 26);
    PrintNameLabel = new QLabel(texts.GetString(cpNoPrinter), this);
    PrintNameLabel->setObjectName(QStringLiteral("PrintNameLabel"));
    PrintNameLabel->setGeometry(14, 11, 301, 22);
    GroupBox1 = new QGroupBox(texts.GetString(cpPrintForm), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(14, 44, 198, 107);
    const auto radio = [this](const QString& name, const QString& text, int top) {
        auto* b = new QRadioButton(text, GroupBox1);
        b->setObjectName(name);
        b->setGeometry(8, top, 186, 20);
        // The clicked signal comes from the user and not from setChecked, so checking RealSize
        // below does not run formClicked. The chip box simply starts enabled, which suits that
        // form.
        connect(b, &QRadioButton::clicked, this, [this] { formClicked(); });
        return b;
    };
    RealSize = radio(QStringLiteral("RealSize"), texts.GetString(cpRealSize), 17);
    FitInPaper = radio(QStringLiteral("FitInPaper"), texts.GetString(cpFitInPaper), 39);
    AllInPaper = radio(QStringLiteral("AllInPaper"), texts.GetString(cpAllInPaper), 61);
    OnlyColorchipPrint = radio(QStringLiteral("OnlyColorchipPrint"), texts.GetString(cpOnlyChips), 82);
    RealSize->setChecked(true);
    WithChipCheckBox = new QCheckBox(texts.GetString(cpWithChip), this);
    WithChipCheckBox->setObjectName(QStringLiteral("WithChipCheckBox"));
    WithChipCheckBox->setGeometry(219, 68, 113, 24);
    PageNumLabel = new QLabel(texts.GetString(cpPage) + QStringLiteral(" : "), this);
    PageNumLabel->setObjectName(QStringLiteral("PageNumLabel"));
    PageNumLabel->setGeometry(217, 102, 50, 21);
    SpinEditPage = new QSpinBox(this);
    SpinEditPage->setObjectName(QStringLiteral("SpinEditPage"));
    SpinEditPage->setGeometry(268, 102, 64, 21);
    // The range keeps Copies() between 1 and 100 without further checks by the caller.
    SpinEditPage->setRange(1, 100);
    SpinEditPage->setValue(1);
    PdfFileEdit = NewPdfFileEdit(this, ColorWayPdfTask);
    PdfFileEdit->setGeometry(14, 158, 328, 22);
    SetupBtn = new QPushButton(texts.GetString(cpSetup), this);
    SetupBtn->setObjectName(QStringLiteral("SetupBtn"));
    SetupBtn->setGeometry(12, 184 + 26, 75, 25);
    OKBtn = new QPushButton(texts.GetString(cpOK), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(174, 184 + 26, 75, 25);
    OKBtn->setDefault(true);
    CancleBtn = new QPushButton(texts.GetString(cpCancel), this);
    CancleBtn->setObjectName(QStringLiteral("CancleBtn"));
    CancleBtn->setGeometry(258, 184 + 26, 75, 25);
    // Must be set before the first UpdatePrinterLabel below, which builds the label from it.
    printerWord_ = texts.GetString(cpPrinter);
    connect(SetupBtn, &QPushButton::clicked, this, [this] { SetupBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // When the user declines to replace an existing file, the dialog stays open, Accepted
        // stays false and the name is not stored. A real printer skips these steps.
        if (PrinterIsFile()) {
            const QString pdf = PdfFileEdit->text().trimmed();
            if (!MayReplaceFiles({ pdf }))
                return;
            SetTaskPdfFile(ColorWayPdfTask, pdf);
        }
        Accepted = true;
        accept();
    });
    connect(CancleBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the edit has been filled, so the two calls below set the first state.
    connect(PdfFileEdit, &QLineEdit::textChanged, this, [this] {
        UpdatePrinterLabel();
        updateOK();
    });
    UpdatePrinterLabel();
    updateOK();
}

// The chips-only and all-in-one forms are tested first. Real size is what remains when none of the
// other three is checked.
TWayPrintForm TComboPrintForm::PrintForm() const
{
    if (OnlyColorchipPrint->isChecked())
        return TWayPrintForm::OnlyChips;
    if (AllInPaper->isChecked())
        return TWayPrintForm::AllInPaper;
    return FitInPaper->isChecked() ? TWayPrintForm::FitInPaper : TWayPrintForm::RealSize;
}

// Gives the tick even while the box is disabled: ticking it and then choosing chips only still
// returns true, so the print form must be considered first.
bool TComboPrintForm::WithChips() const
{
    return WithChipCheckBox->isChecked();
}

int TComboPrintForm::Copies() const
{
    return SpinEditPage->value();
}

void TComboPrintForm::UpdatePrinterLabel()
{
    const QString name = PrinterIsFile() ? PdfFileEdit->text().trimmed() : Printer().printerName();
    PrintNameLabel->setText(printerWord_ + QStringLiteral(" : ") + name);
}

void TComboPrintForm::SetupBtnClick()
{
    // The set-up's result is not used. The label and the OK button are refreshed in every case, as
    // the printer or the file name may differ afterwards.
    RunPrinterSetup(this, ExecModal, PdfFileEdit);
    UpdatePrinterLabel();
    updateOK();
}

void TComboPrintForm::formClicked()
{
    WithChipCheckBox->setEnabled(!OnlyColorchipPrint->isChecked());
}

void TComboPrintForm::updateOK()
{
    // A name of blanks counts as empty because it is trimmed, just as the OK handler trims it.
    OKBtn->setEnabled(!PrinterIsFile() || !PdfFileEdit->text().trimmed().isEmpty());
}
