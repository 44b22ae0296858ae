// The Fill tool window (tool 11): what a click on the canvas fills with and
// from which colours. The Single page fills from the clicked colour ("S to
// S", optionally every pixel of it: "All area"); the Multi page (8-bit
// canvases) first collects source colours in the selector, then fills from
// any of them ("M to S"). The settings persist in "Fill.ini" and the chosen
// colours in its section "Multi".
//
// Split by concern: Fill_F.cpp (construction, protocol, modes, settings),
// FillFormInput.cpp (the canvas click and the fill it writes).
//
// A click writes one history step; the region is found before the step is
// recorded, so a click that takes nothing leaves the history as it was.
#pragma once

#include "foundation/StringTable.h"
#include "imaging/TileRect.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TColorSelector;
class TMainImageForm;

class TFillForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 332;
    static constexpr int ColourModeHeight = 200;
    static constexpr int PatternModeHeight = 270;
    // FillMode values.
    enum : int { fmChoosing = 0, fmSingle = 1, fmPattern = 2, fmRotated = 3, fmMulti = 4 };

    explicit TFillForm(QWidget* owner = nullptr);
    ~TFillForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void ChoiceColorChanged(int index);
    void MainImagePaint();
    void ExecuteCommand(const QString& caption);

    // ---- modes ----
    void SetSingleToSingle();
    void SetMultiToSingle();
    void rzpgctrlFillChange(int page);
    void rzbitbtnSingleSingleClick();
    void rzbitbtnMultiSingleClick();
    void rzcbSelectColorClick();
    void sbMultiClick(QToolButton* sender);
    void sbBeforeClick();
    void rzcbAirClick();
    void StoS1Click(int tag);
    void FillPopupMenuPopup();

    // The settings file, in the tool settings folder.
    static QString SettingsFile();

    // ---- the canvas (FillFormInput.cpp) ----
    void CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y);

    // Asks the palette to close the tool.
    std::function<void()> OnCloseRequest;

    // ---- state ----
    int FillMode = fmSingle;
    bool MultiPage = false;
    // Palette index on an 8-bit canvas, COLORREF on a full-colour canvas.
    uint32_t FillColor = 0;
    bool AirBrush = false;
    uint8_t Density = 3;
    uint8_t Nozzle = 1;
    int BeforeDegrees = 0;
    bool Expansion = false;
    TileRect PatternRect;
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;

    // ---- controls (objectName = field name) ----
    QTabWidget* rzpgctrlFill = nullptr;
    QWidget* TabSheetSingle = nullptr;
    QWidget* TabSheetMulti = nullptr;
    QToolButton* rzbitbtnSingleSingle = nullptr;
    QToolButton* rzbitbtnSinglePattern = nullptr;
    QFrame* SSPanel = nullptr;
    QFrame* SSColor = nullptr;
    QCheckBox* rzckAllArea = nullptr;
    QFrame* TSPanel = nullptr;
    QFrame* TSColor = nullptr;
    QToolButton* rzbitbtnMultiSingle = nullptr;
    QToolButton* rzbitbtnMultiPattern = nullptr;
    QToolButton* rzbitbtnMultiMulti = nullptr;
    QCheckBox* rzcbSelectColor = nullptr;
    TColorSelector* Selector = nullptr;
    QToolButton* sbNew = nullptr;
    QToolButton* sbAll = nullptr;
    QToolButton* sbBlock = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbBefore = nullptr;
    QFrame* MultiPanel = nullptr;
    QFrame* TMColor = nullptr;
    QCheckBox* rzcbAir = nullptr;
    QSpinBox* spDensity = nullptr;
    QSpinBox* spNozzle = nullptr;
    QLabel* lDensity = nullptr;
    QLabel* lNozzle = nullptr;
    QToolButton* sbAutoRep = nullptr;
    QCheckBox* rzcbRotate = nullptr;
    QSpinBox* spDeg = nullptr;
    QToolButton* sbBeforeDeg = nullptr;
    QToolButton* sbExp = nullptr;
    QToolButton* sbBeforeShape = nullptr;
    QSpinBox* spExp = nullptr;
    QComboBox* cbRepeatType = nullptr;
    QSpinBox* spRange = nullptr;
    QMenu* FillPopupMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void setClientHeight(int height);
    void showColour(QFrame* shape, uint32_t colour);
    // The palette window's choice as FillColor, shown in shape.
    void takeChoiceColour(QFrame* shape);
    void previewReset();
    void setMultiModeButtons(bool choosing);
    void loadSettings();
    void saveSettings();
    bool eightBit() const;
    TMainImageForm* canvas() const;
    void installCanvasInput();
    void removeCanvasInput();

    TStringTable Strings;  // section "Fill"
    TMainImageForm* inputCanvas_ = nullptr;
    bool initialised_ = false;
};

extern TFillForm* FillForm;
