// The jacquard print dialog: print method, copies, and either a repeat print
// (zoom and tiles across and down) or a jacquard sheet; while the program
// prints to PDF files, the file the pages go to.
#pragma once

#include "foundation/StringTable.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TJacPrtForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxZoom = 100000000;

    explicit TJacPrtForm(QWidget* owner);

    // The zoom in percent: blank is 100; at least 1.
    int Zoom() const;
    // "Yes": the jacquard sheet; "No": the repeat print.
    bool SheetChosen() const;
    void MethodComboBoxChange();
    void SetupButtonClick();
    void done(int result) override;

    std::function<int(QDialog&)> ExecModal;

    QLabel* lbPrinter = nullptr;
    QComboBox* cbMethod = nullptr;
    QSpinBox* PageEdit = nullptr;
    QComboBox* MethodComboBox = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditZoom = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* RepeatXEdit = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* RepeatYEdit = nullptr;
    // The PDF file, shown while the printer writes files; the jacquard
    // print's own last file at first.
    QLineEdit* PdfFileEdit = nullptr;
    QPushButton* SetupButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPrinter();
    TStringTable strings_;
};
