// The "Enlarge Canvas" dialog: the design's size now and a new width and
// height in centimetres, inches or dots at the design's resolution. It only
// computes the new size in dots; the frame extends or cuts the canvas.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/StringTable.h"

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class TNumEdit;

class TEnlargeCanvasForm : public QDialog {
    Q_OBJECT
public:
    enum TUnitCode : uint8_t { unitDot = 0, unitInch = 1, unitCm = 2 };

    explicit TEnlargeCanvasForm(const CanvasSizeInfo& input, QWidget* parent = nullptr);

    void ShowValues();
    void edNSWidthChange();
    void edNSHeightChange();
    void rgUnitClick();

    CanvasSizeInfo InputSize;
    uint8_t Unit = unitCm;
    int32_t NewWidth = 0;
    int32_t NewHeight = 0;
    TStringTable StringTable;  // section "EnlargeCanvas"

    QGroupBox* GroupBox1 = nullptr;
    QLabel* lbCSWidth = nullptr;
    QLabel* lbCSHeight = nullptr;
    QGroupBox* gbNewSize = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TNumEdit* edNSWidth = nullptr;
    TNumEdit* edNSHeight = nullptr;
    QLabel* lbNSWidthUnit = nullptr;
    QLabel* lbNSHeightUnit = nullptr;
    QGroupBox* rgUnit = nullptr;
    QButtonGroup* rgUnitItems = nullptr;  // 0 "Cm", 1 "Inch", 2 "Dot"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetTexts();
    bool showing_ = false;
};
