// The "Resize Canvas" dialog: the design's size and resolution now, and a new
// width, height and resolution typed in centimetres, inches or dots. It only
// computes the new size in dots; the frame scales the design.
//
// Writing a size edit runs its change handler; with "constrain proportions"
// on, a typed width writes the height edit (and the other way round), and
// that second change must not write back, so only a change that follows a
// key press in an edit ("typed") makes the proportional update.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/StringTable.h"

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TNumEdit;

class TResizeCanvasForm : public QDialog {
    Q_OBJECT
public:
    enum TUnitCode : uint8_t { unitDot = 0, unitInch = 1, unitCm = 2 };
    // The resolutions the dialog accepts, dots per inch.
    static constexpr int MinResolution = 50;
    static constexpr int MaxResolution = 1000;

    // input: the design's size record (resolution, width and height in dots).
    explicit TResizeCanvasForm(const CanvasSizeInfo& input, QWidget* parent = nullptr);

    void ShowValues();
    void edNSWidthChange();
    void edNSHeightChange();
    void edNSResolutionExit();
    void rgUnitClick();

    CanvasSizeInfo InputSize;
    int32_t ReferenceWidth = 0;
    int32_t ReferenceHeight = 0;
    uint8_t Unit = unitCm;
    uint16_t NewDPI = 0;
    int32_t NewWidth = 0;
    int32_t NewHeight = 0;
    bool Typed = false;
    TStringTable StringTable;  // section "ResizeCanvas"

    QGroupBox* GroupBox1 = nullptr;
    QLabel* lbCSWidth = nullptr;
    QLabel* lbCSHeight = nullptr;
    QLabel* lbCSResolution = nullptr;
    QGroupBox* gbNewSize = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TNumEdit* edNSWidth = nullptr;
    TNumEdit* edNSHeight = nullptr;
    TNumEdit* edNSResolution = nullptr;
    QLabel* lbNSWidthUnit = nullptr;
    QLabel* lbNSHeightUnit = nullptr;
    QLabel* lbNSResolutionUnit = nullptr;
    QGroupBox* rgUnit = nullptr;
    QButtonGroup* rgUnitItems = nullptr;  // 0 "Cm", 1 "Inch", 2 "Dot"
    QCheckBox* proportion = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetTexts();
    void FormActivate();
    int32_t DotsOf(double value) const;
    void SizeChanged(TNumEdit* edit, TNumEdit* other, int32_t& result, int32_t refThis, int32_t refOther);
    bool showing_ = false;
};

// A typed size in dots at a resolution: inches and centimetres rounded to the
// nearest dot, dots truncated. Shared by the resize and enlarge dialogs.
int32_t TypedSizeToDots(double value, int unit, int dpi);
