// The print dialog of colour ways: the printer (Setup changes it), the print
// form (real size, fit in paper, all in one paper, only colour chips), a chip
// legend under each way, and the copies. While the program prints to PDF
// files, the file the pages go to. The dialog prints nothing itself.
#pragma once

#include "combo/ColorWayPrint.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TComboPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TComboPrintForm(QWidget* owner = nullptr);

    TWayPrintForm PrintForm() const;
    bool WithChips() const;
    int Copies() const;
    // The printer label: "Printer : " and the printer's (or PDF file's) name.
    void UpdatePrinterLabel();
    void SetupBtnClick();

    QLabel* PrintNameLabel = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RealSize = nullptr;
    QRadioButton* FitInPaper = nullptr;
    QRadioButton* AllInPaper = nullptr;
    QRadioButton* OnlyColorchipPrint = nullptr;
    QCheckBox* WithChipCheckBox = nullptr;
    QLabel* PageNumLabel = nullptr;
    QSpinBox* SpinEditPage = nullptr;
    QLineEdit* PdfFileEdit = nullptr;
    QPushButton* SetupBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancleBtn = nullptr;
    bool Accepted = false;
    // Runs the printer set-up; tests answer it here.
    std::function<int(QDialog&)> ExecModal;

protected:

private:
    void formClicked();
    void updateOK();

    QString printerWord_;
};
