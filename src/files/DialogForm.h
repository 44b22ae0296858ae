// The shared small dialog form, with its JPEG panel: the compression kind
// ("Low (Lossless)", "Medium", "High") and the compression level 3 to 255,
// which only "Medium" and "High" use.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(QWidget* owner = nullptr);

    // Brings the JPEG panel to the front.
    void ShowJpegPanel();
    // Shown modally; the modal result (1 for OK).
    int ShowModal();

    QWidget* JpegPanel = nullptr;
    QLabel* lbComKind = nullptr;
    QComboBox* cbComKind = nullptr;
    QLabel* lbQFactor = nullptr;
    QSpinBox* spQFactor = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void cbComKindChange(int index);
};

// The kit's JPEG format and quality for a choice of the JPEG panel (kind 0
// Low, 1 Medium, 2 High).
struct TJpegChoice {
    int Format = 0;
    int Quality = 0;
};
TJpegChoice JpegChoiceFor(int kind, int level);
