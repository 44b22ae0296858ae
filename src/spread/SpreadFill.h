// The Spread Fill window (tool 12): a grade of two to five palette colours
// with a number of steps between neighbours, linear or circular, and on
// full-colour canvases a single-colour wave. The window previews the grade
// and keeps its settings in "SpreadFill.ini"; a drag on the canvas paints
// the grade into the layer (one history step), t running along the drag.
//
// With "Select Color" (256 colours) only the selector's colours change:
// "Block Color" up makes the drag a rectangle with the grade across it,
// down gives every 4-connected block of a chosen colour the whole grade over
// its own box; "Insert Color" down sends palette picks to the selector.
#pragma once

#include "foundation/StringTable.h"
#include "imaging/TileRect.h"
#include "spread/SpreadGrade.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QSlider;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TMainImageForm;

class TSpreadFillForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 207;
    static constexpr int GradeHeight = 163;
    static constexpr int SingleHeight = 100;
    enum : int { dtLinear = 0, dtCirculate = 1, dtSingleLinear = 2, dtSingleCirculate = 3 };

    explicit TSpreadFillForm(QWidget* owner = nullptr);
    ~TSpreadFillForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void ChoiceColorChanged(int index);
    void MainImageKeyDown(int key);

    // ---- own operations ----
    bool View();
    bool SetDrawType(int drawType);
    bool GradeFits() const;
    void EndPendingFill();

    // ---- handlers ----
    void ImageViewClick();
    void rzmtbtLinearClick();
    void rzmtbtCirculateClick();
    void rzmtbtSingleLinearClick();
    void rzmtbtSingleCirculateClick();
    void rzcbSelectColorClick();
    void SpeedButtonNewClick();
    void SpeedButtonAllClick();
    void SpeedButtonOneClick();
    void SpeedButtonDeleteClick();
    void SpeedButtonBeforeClick();
    void TrackBarChange();
    void seGapChange();
    void ImageGrade2MouseDown(int x);
    void PopupGradePopup();
    void miDeleteClick();
    void miDeleteAllClick();

    // ---- the canvas ----
    void CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void CanvasMouseMove(int32_t x, int32_t y);
    void CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y);

    static QString SettingsFile();
    // The colour count n: the slider's maximum.
    int ColorCount() const { return Grade.Count; }

    std::function<void()> OnCloseRequest;

    // ---- state ----
    int DrawType = dtLinear;
    int PendingCount = 0;
    TileRect TrackerRect;
    bool TrackerShown = false;
    int ClickedSlot = 0;
    SpreadGrade Grade;
    std::vector<uint32_t> GradeTable;
    int32_t TrackerSegment[4] {};
    bool SelectColor = false;
    bool FullColor = false;
    bool Single = false;
    int SingleShape = 0;
    uint32_t SingleColor = 0;
    bool ZKey = false;

    // ---- controls (objectName = field name) ----
    QToolButton* rzmtbtLinear = nullptr;
    QToolButton* rzmtbtCirculate = nullptr;
    QToolButton* rzmtbtSingleLinear = nullptr;
    QToolButton* rzmtbtSingleCirculate = nullptr;
    QLabel* ImageView = nullptr;
    QToolButton* sbAutoRep = nullptr;
    QCheckBox* rzcbSelectColor = nullptr;
    QFrame* rzpn256 = nullptr;
    TColorSelector* ColorSelector = nullptr;
    QToolButton* SpeedButtonNew = nullptr;
    QToolButton* SpeedButtonAll = nullptr;
    QToolButton* SpeedButtonOne = nullptr;
    QToolButton* SpeedButtonDelete = nullptr;
    QToolButton* SpeedButtonBefore = nullptr;
    QFrame* rzpnFull = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* spEditWlength = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* spEditWheight = nullptr;
    QFrame* rzpnGrade = nullptr;
    QLabel* ImageGrade2 = nullptr;
    QSlider* TrackBar = nullptr;
    QSpinBox* seGap = nullptr;
    QMenu* PopupGrade = nullptr;
    QAction* miDelete = nullptr;
    QAction* miDeleteAll = nullptr;
    QAction* miReset = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void setClientHeight(int height);
    void loadSettings();
    void saveSettings();
    void endFillWithRefresh();
    void fillSingleView();
    void selectorEnabled(bool on);
    void setSlider(int maximum, int position);
    TMainImageForm* canvas() const;
    int useColor() const;
    void installCanvasInput();
    void updateAutoRep();
    void removeCanvasInput();
    void showTracker(int32_t x, int32_t y);
    void paintFill(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    TStringTable Strings;  // section "SpreadFill"
    TMainImageForm* inputCanvas_ = nullptr;
    bool dragging_ = false;
    int32_t pressX_ = 0, pressY_ = 0;
    int storedMax_ = 0;  // "Max" as the file held it at open
};

extern TSpreadFillForm* SpreadFillForm;
