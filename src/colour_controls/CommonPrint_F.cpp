#include "colour_controls/CommonPrint_F.h"

#include "colour_controls/PrintBitmap.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

namespace {

bool printsToFile()
{
    return Printer().outputFormat() == QPrinter::PdfFormat;
}

} // namespace

TCommonPrintForm::TCommonPrintForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CommonPrintForm"));
    setWindowTitle(QStringLiteral("Combo Print Form"));
    auto* grid = new QGridLayout(this);
    PageEdit = new QSpinBox(this);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    PageEdit->setRange(1, 999);
    PageEdit->setValue(1);
    grid->addWidget(new QLabel(QStringLiteral("Copies"), this), 0, 0);
    grid->addWidget(PageEdit, 0, 1);
    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    cbMethod->addItems({ QStringLiteral("Method - 1"), QStringLiteral("Method - 2") });
    grid->addWidget(cbMethod, 1, 0, 1, 2);
    PdfFileEdit = new QLineEdit(this);
    PdfFileEdit->setObjectName(QStringLiteral("PdfFileEdit"));
    PdfFileEdit->setPlaceholderText(QStringLiteral("PDF file"));
    PdfFileEdit->setText(printsToFile() ? Printer().outputFileName() : QString());
    PdfFileEdit->setVisible(printsToFile());
    grid->addWidget(PdfFileEdit, 2, 0, 1, 2);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(OKBtn, 3, 0);
    grid->addWidget(CancelBtn, 3, 1);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(PdfFileEdit, &QLineEdit::textChanged, this, [this] { updateOK(); });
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
    OKBtn->setEnabled(!printsToFile() || !PdfFileEdit->text().trimmed().isEmpty());
}

void TCommonPrintForm::done(int result)
{
    if (result == QDialog::Accepted && printsToFile())
        Printer().setOutputFileName(PdfFileEdit->text().trimmed());
    QDialog::done(result);
}
