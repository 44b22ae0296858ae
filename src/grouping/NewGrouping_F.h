// The grouping workspace (tool 6, full-colour designs): a child of the frame
// over its client area that works on its own 24-bit copy of the design, or
// of the selected rectangle, in its own view, and never edits the design.
// This unit holds its shell: the working bitmaps, the zoom ladder with its
// track bar, text and scroll bars, Ctrl-drag panning, the Image / Original
// switch, the function modes with their panels, the drag overlays, the
// status bar and the close question. The buttons of the functions whose
// work is not built yet stay disabled.
//
// Split by concern:
//   NewGrouping_F.cpp        life cycle, working bitmaps, close question
//   NewGroupingView.cpp      zoom, scroll bars, panning, Image / Original, mouse
//   NewGroupingPanels.cpp    the controls, their texts and layout, function modes
//   NewGroupingOverlay.cpp   the pick rectangle, shape frame and polygon painters
#pragma once

#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TStatusBar;
class TStatusProgress;
class TUnionBitmap;
class VQImage;
class VQLayerImage;
class VQWorkArea;
namespace gdi {
class DeviceContext;
}

// A test can make the working bitmaps fail, as memory would.
extern std::function<bool()> NewGroupingBitmapsFail;

// The current and the previous function mode.
struct FunctionModeState {
    uint8_t Mode = 0;
    uint8_t Previous = 0;
    void Reset() { Mode = Previous = 1; }
    void SetMode(uint8_t mode)
    {
        Mode = mode;
        Previous = mode;
    }
    uint8_t GetMode() const { return Mode; }
};

// One point of the workspace polygon: a straight corner, or the end of a
// curve pulled towards Control.
struct TPolygonPoint {
    bool Curve = false;
    QPoint Point;
    QPoint Control;
};

class TNewGroupingForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    enum : uint8_t { fmNone = 0, fmOpened = 1, fmFilter = 2, fmColorChange = 3, fmWorkArea = 4, fmGrouping = 5,
        fmHalftone = 6, fmUndo = 7, fmRedo = 8 };
    enum : uint8_t { skSquare = 0, skRectangle = 1, skCircle = 2, skEllipse = 3 };

    explicit TNewGroupingForm(QWidget* owner = nullptr);
    ~TNewGroupingForm() override;

    // ---- tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int flag = 0) override;
    bool CloseTool(bool ask) override;
    void MainImageMouseWheel(Qt::KeyboardModifiers shift, int delta) override;
    void ExecuteCommand(const QString& name) override;
    bool TakesCommand(const QString& name) override;

    // ---- life cycle ----
    bool initBitmaps();
    void FreeBitmaps();
    bool FormCloseQuery();

    // ---- view and zoom ----
    void ApplyZoom(int zoomIn, int zoomOut, const QPoint* screenPoint = nullptr);
    void ZoomAtCursor(int code);
    void UpdateZoomText();
    void UpdateScrollRanges();
    void SyncZoomTrackBar();
    void ZoomTrackBarChange();
    void RadioImageClick();
    void RadioOriginalClick();
    void SwitchImageView();

    // ---- function modes ----
    void ResetFunctionMode() { functionMode.Reset(); }
    void LeaveFunctionMode();
    void fileteringButtonClick();
    void colorChangeBtnClick();
    void workAreaBitBtnClick();
    void sbInitGroupingClick();
    void sbInitHalftoneClick();
    void ToggleFilterPanel();
    void ToggleColorChangePanel();
    void ToggleWorkAreaPanel();
    void ToggleGroupingPanel();
    void ToggleHalftonePanel();
    void ShowPenTab();
    void LayoutPenTab();
    void ShowIrregularTab();
    void LayoutIrregularTab();
    void filterBigScaleBtnClick();
    void ClearPolygon() { polygonPoints.clear(); }

    // ---- overlays ----
    void ShowPickRect(int x0, int y0, int x1, int y1, bool on);
    void PaintPickRect(VQImage* view, gdi::DeviceContext* dc);
    void PaintShapeFrame(VQImage* view, gdi::DeviceContext* dc);
    void PaintPolygon(VQImage* view, gdi::DeviceContext* dc);
    void PaintOverlay(gdi::DeviceContext* dc);

    TStringTable stringTable;  // section "NewGrouping"
    QPoint wheelCursorPos;
    std::unique_ptr<TStatusProgress> progress;
    std::unique_ptr<TUnionBitmap> originalBitmap;
    std::unique_ptr<TUnionBitmap> imageBitmap;
    std::unique_ptr<TUnionBitmap> previewBackupBitmap;
    std::unique_ptr<TUnionBitmap> halftoneSourceBitmap;
    bool panning = false;
    bool colorPreviewOn = false;
    bool halftoneSourceReady = false;
    bool canClose = false;
    QPoint panStart, panEnd;
    FunctionModeState functionMode;
    uint8_t savedFunctionMode = 0;
    // The colour lists (0x00BBGGRR) and the swatches that show them.
    std::vector<uint32_t> filterColors, penSourceColors, irregularSourceColors, groupingColors, halftoneColors;
    std::vector<QWidget*> filterColorShapes, penSourceShapes, irregularSourceShapes, groupingColorShapes,
        groupingColorLabels, halftoneColorShapes;
    std::vector<uint32_t> lastFilterColors, lastPenColors, lastIrregularColors, lastGroupingColors;
    std::vector<uint32_t> imageColors;
    std::vector<QWidget*> imageColorShapes, imageColorFrames;
    uint32_t sourceColor = 0, targetColor = 0;
    int orthoNextSegment = 0;
    int pointDeleted = 0;
    int polygonRubberState = -1;
    QRect dragRect;  // the two drag corners as topLeft and bottomRight, unordered
    std::vector<TPolygonPoint> polygonPoints;
    std::unique_ptr<VQWorkArea> workArea;
    bool overlaySuppressed = false;
    QPoint cursorViewPos;
    bool targetPicked = false;
    bool pickStarted = false;
    bool groupingDone = false;
    bool redoWasEnabled = false;
    bool undoWasEnabled = false;
    uint8_t selectionTool = 0;
    uint8_t shapeKind = skSquare;
    int openCount = 0;
    QRect pickRect { QPoint(-1, -1), QPoint(-1, -1) };  // corners as topLeft and bottomRight
    QRect rubberViewRect;
    bool pointerOutside = true;
    bool ready = false;
    int selectionDrawState = 0;

    QWidget* pnImage = nullptr;
    VQLayerImage* Image = nullptr;
    QScrollBar* sbHorz = nullptr;
    QScrollBar* sbVert = nullptr;
    TStatusBar* gbStatusBar = nullptr;
    QGroupBox* gbZoom = nullptr;
    QLineEdit* ZoomEdit = nullptr;
    QSlider* ZoomTrackBar = nullptr;
    QGroupBox* gbImageSelect = nullptr;
    QRadioButton* RadioImage = nullptr;
    QRadioButton* RadioOriginal = nullptr;
    QGroupBox* gbFunction = nullptr;
    QToolButton* blurButton = nullptr;
    QToolButton* fileteringButton = nullptr;
    QToolButton* colorChangeBtn = nullptr;
    QToolButton* workAreaBitBtn = nullptr;
    QToolButton* sbInitGrouping = nullptr;
    QToolButton* sbInitHalftone = nullptr;
    QToolButton* UndoBtn = nullptr;
    QToolButton* RedoBtn = nullptr;
    QPushButton* sbExit = nullptr;
    QWidget* filterPanel = nullptr;
    QWidget* subFilterPanel = nullptr;
    QWidget* EraseOrganizationPanel = nullptr;
    QLabel* SizeLabel = nullptr;
    QSpinBox* RxSpinEdit1 = nullptr;
    QSpinBox* RxSpinEdit2 = nullptr;
    QToolButton* nooseBtn = nullptr;
    QToolButton* nooseBtn1 = nullptr;
    QToolButton* filterBigScaleBtn = nullptr;
    QToolButton* EraseOutLineBtn = nullptr;
    QToolButton* EraseOrganizationBtn = nullptr;
    QToolButton* UsingPenRemoveBtn = nullptr;
    QTabWidget* ColorChangeControl = nullptr;
    QWidget* PenTabSheet = nullptr;
    QWidget* IrregularTabSheet = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* PenSize = nullptr;
    QWidget* singleColorPanel = nullptr;
    QWidget* multiColorPanel = nullptr;
    QRadioButton* sSourceBtn = nullptr;
    QRadioButton* mSourceBtn = nullptr;
    QToolButton* pen_sTOsBtn = nullptr;
    QToolButton* pen_mTOsBtn = nullptr;
    QWidget* sSIrregularPanel = nullptr;
    QWidget* mSIrregularPanel = nullptr;
    QRadioButton* sSIrregularRadio = nullptr;
    QRadioButton* mSIrregularRadio = nullptr;
    QToolButton* irregular_sTOsBtn = nullptr;
    QToolButton* irregular_mTOsBtn = nullptr;
    QWidget* WorkAreaPanel = nullptr;
    QWidget* pnGrouping = nullptr;
    QPushButton* sbGrouping = nullptr;
    QWidget* pnHalftone = nullptr;
    QPushButton* sbHalftone = nullptr;
    QSlider* tbDiffusionLoss = nullptr;
    QWidget* pnHalftonePalette = nullptr;
    QWidget* ColorInImagePanel = nullptr;
    QWidget* finishButtonPanel = nullptr;
    QTimer* Rgn = nullptr;
    QTimer* Timer1000 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void buildView();
    void buildRightColumn();
    void buildFilterPanel();
    void buildColorChangePanel();
    void buildWorkAreaPanel();
    void buildGroupingPanels();
    void buildBottomPanels();
    void setTexts();
    void layoutControls();
    void enterFunctionMode(uint8_t mode);
    void showModePanel(uint8_t mode);
    void hidePanels();
    void dropPick();
    void emptyPolygon();
    void imageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void imageMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void imageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void imagePositionChange();
    void failBitmaps();
    void showClock();
    void emptyLists();
    QPoint toBitmap(int x, int y) const;
    bool inside(QPoint p) const;

    QRect lastPickRect_;  // the rubber rectangle last shown, in view pixels
    std::vector<QAbstractButton*> functionButtons_;
    std::vector<bool> functionButtonsEnabled_;
};

extern TNewGroupingForm* NewGroupingForm;
