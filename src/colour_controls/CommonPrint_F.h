// The print options dialog of the library and separation prints: the number
// of copies, the print method and, while the program prints to PDF files
// (no system printer), the file the pages go to. OK sets the printer's file.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TCommonPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TCommonPrintForm(QWidget* owner = nullptr);

    int Copies() const;
    // 0 "Method - 1", 1 "Method - 2".
    int Method() const;

    QSpinBox* PageEdit = nullptr;  // copies
    QComboBox* cbMethod = nullptr;
    QLineEdit* PdfFileEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void done(int result) override;

private:
    void updateOK();
};
