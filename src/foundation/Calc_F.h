// The pocket calculator that works on a text edit: it starts from the edit's
// number, writes its entry back into the edit after every key and closes
// after "=". Operations apply from left to right; division by zero gives 0.
#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

class TCalcForm : public QDialog {
    Q_OBJECT
public:
    enum TOperator { opNone, opAdd, opSubtract, opMultiply, opDivide };

    explicit TCalcForm(QWidget* owner = nullptr);
    // Selects the attached edit's text.
    ~TCalcForm() override;

    // Takes the edit's text as the entry and places the form just below the
    // edit; without an edit the form closes.
    void Attach(QLineEdit* edit);
    void UpdateDisplay();

    void DigitClick(int digit);
    void PointClick();
    void SignClick();
    void ClearClick();
    void BackClick();
    void OperatorClick(TOperator op);
    void EqualsClick();

    // The button with this caption ("7", "+/-", "=" ...).
    QPushButton* Button(const QString& caption) const;

    QString Accumulator = QStringLiteral("0");
    QString Entry = QStringLiteral("0");
    bool NewCalculation = true;
    bool NewEntry = true;
    TOperator PendingOperator = opNone;
    QPointer<QLineEdit> TargetEdit;

    // Longest entry typed digit by digit.
    static constexpr int MaxEntryLength = 10;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormKeyDown(QKeyEvent* event);
    void PlaceAgainstEdit();
    void Reset();
};

// The calculator while it is shown.
extern TCalcForm* CalcForm;
