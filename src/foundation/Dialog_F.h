// The general dialog: four panels at the same place, of which the caller
// brings one to the front: JPEG compression, a name for a copied layer, the
// two layers of an exchange, and a one-line name input.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TDialogForm : public QDialog {
    Q_OBJECT
public:
    enum TDialogMode { dmNone, dmCopyName, dmExchange, dmNameInput };

    explicit TDialogForm(QWidget* owner = nullptr);
    ~TDialogForm() override;

    // Sets the highest layer number of the exchange; with mode 1 the name goes
    // into the copy-name edits.
    void SetExchangeRange(int32_t maximum, const QString& name, int32_t mode);
    void ShowNameInput(const QString& caption, const QString& label);
    // Brings the JPEG compression panel to the front.
    void ShowJpegPanel();

    QFrame* PanelJPEG = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lbQFactor = nullptr;
    QComboBox* cbComKind = nullptr;
    QSpinBox* spQFactor = nullptr;

    QFrame* PanelCopy = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditCopy = nullptr;
    QLineEdit* TntEditCopy = nullptr;  // the same edit as EditCopy

    QFrame* PanelExchange = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QSpinBox* spSrc = nullptr;
    QSpinBox* spDst = nullptr;

    QFrame* InputPanel = nullptr;
    QLabel* InputLabel = nullptr;
    QLineEdit* InputEdit = nullptr;

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    int32_t Mode = dmNone;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanels();
    void LoadTexts();
    void FormCreate();
    void FormShow();
    void cbComKindChange(int index);
};

// The dialog while it is shown.
extern TDialogForm* DialogForm;
