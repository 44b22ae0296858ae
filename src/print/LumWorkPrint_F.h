// The order-sheet editor's print dialog: the printer (Setup changes it), how
// many copies, whether the sheet is centred on the page and the language its
// fields print in, and which of the pages the sheet takes print.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TLumWorkPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TLumWorkPrintForm(QWidget* owner = nullptr);

    // Called by the editor before showing: the spin edits start disabled.
    void Prepare();
    void rbWholeClick();
    void rbPartClick();
    void rbOneClick();
    void rbManyClick();
    void btSetupClick();

    // 1 for "One time", else the "Many Times" count.
    int Copies() const;
    bool Centred() const;
    // The pages to print, counted from 1: all for "Whole", From to To for "Part".
    int FirstPage() const;
    int LastPage() const;
    // 0 Korean, 1 English, 2 Indonesia, 3 Chinese, 4 Japanese.
    int Language() const;

    QLabel* lbPrinter = nullptr;
    QPushButton* btSetup = nullptr;
    QLineEdit* PdfFileEdit = nullptr;  // the PDF file, while there is no system printer
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    QGroupBox* gbRange = nullptr;
    QRadioButton* rbWhole = nullptr;
    QRadioButton* rbPart = nullptr;
    QSpinBox* seFrom = nullptr;
    QSpinBox* seTo = nullptr;
    QGroupBox* gbCount = nullptr;
    QRadioButton* rbOne = nullptr;
    QRadioButton* rbMany = nullptr;
    QSpinBox* seMany = nullptr;
    QGroupBox* gbMethod = nullptr;
    QCheckBox* cbCenter = nullptr;
    QGroupBox* rgLanguage = nullptr;
    QRadioButton* Languages[5] {};
    // Runs the printer set-up; tests answer it here.
    std::function<int(QDialog&)> ExecModal;

    void done(int result) override;

protected:

private:
    void buildControls();
    void FormCreate();
    void updateOk();
};
