// The print options dialog of the library, separation and combo prints: the
// current printer (Setup changes it), the number of copies and the print
// method; while the program prints to PDF files (no system printer), the
// file the pages go to: the one the caller's print task (pdfTask) wrote last
// at first. The callers read the copies and method after OK and
// print; the dialog prints nothing.
//
// The method is kept in "status.ini" beside the print dialog's, which stores
// 0, 1 or 2 there: any stored method above 0 opens this dialog on its second
// method, and closing writes 0 or 1 back.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrintDialog;
class QPushButton;
class QSpinBox;

// Runs the printer set-up on the program's printer through exec. While the
// printer writes PDF files, the file it names goes into pdfFileEdit, which
// shows only then.
void RunPrinterSetup(QWidget* owner, const std::function<int(QDialog&)>& exec, QLineEdit* pdfFileEdit);
// The toolkit's print dialog as the printer set-up, which only chooses the
// printer: titled as the set-up, its button OK rather than Print.
void ShowAsPrinterSetup(QPrintDialog& dialog);

class TCommonPrintForm : public QDialog {
    Q_OBJECT
public:
    TCommonPrintForm(QWidget* owner, const QString& pdfTask);

    int Copies() const;
    // 0 "Method - 1", 1 "Method - 2".
    int Method() const;
    void btnSetupClick();

    QLabel* lbPrinter = nullptr;
    QSpinBox* PageEdit = nullptr;  // copies, 1..100
    QComboBox* cbMethod = nullptr;
    QPushButton* btnSetup = nullptr;
    QLineEdit* PdfFileEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Runs the printer set-up; tests answer it here.
    std::function<int(QDialog&)> ExecModal;

    void done(int result) override;

protected:

private:
    void FormCreate();
    void FormClose();
    void setPrinterLabel();
    void updateOK();
    QString pdfTask_;
};
