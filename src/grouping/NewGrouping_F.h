// The grouping workspace (tool 6, full-colour designs): a child of the frame
// over its client area that works on its own 24-bit copy of the design, or
// of the selected rectangle, in its own view, and never edits the design.
// The buttons of the functions whose work is not built yet stay disabled.
//
// Split by concern:
//   NewGrouping_F.cpp        life cycle, working bitmaps, close question
//   NewGroupingView.cpp      zoom, scroll bars, panning, Image / Original
//   NewGroupingPanels.cpp    the controls, their texts and layout, function modes
//   NewGroupingOverlay.cpp   the pick rectangle, shape frame, polygon and pen cursor painters
//   NewGroupingMouse.cpp     the view's press / move / release by mode, the keys
//   NewGroupingPick.cpp      colour picks at a point and over a rectangle
//   NewGroupingLists.cpp     swatches, list buttons, the last-used list files
//   NewGroupingRun.cpp       grouping, halftone, undo and redo, Finish
//   NewGroupingSelection.cpp the workspace selection: shapes, polygon, lasso
//   NewGroupingPen.cpp       the pen strokes of colour change and clean-up
//   NewGroupingPreview.cpp   the colour preview ("Color In Image")
//   NewGroupingFilter.cpp    the clean-up filter panel and its RUN buttons
//   NewGroupingFile.cpp      saving and opening grouping files (".ngf")
//   NewGroupingBlur.cpp      the blur and outline step
#pragma once

#include "foundation/StringTable.h"
#include "grouping/GroupingPen.h"
#include "tools/ToolForm.h"

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QDialog;
class QIODevice;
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
class NewGrouingUndo;
class TStatusBar;
class TSwatch;
class TSwatchBox;
class TStatusProgress;
class TUnionBitmap;
class VQImage;
class VQLayerImage;
class VQWorkArea;
namespace gdi {
class DeviceContext;
}

// The halftone's spread of the last run, kept from one opening to the next.
extern float diffusionLossFactor;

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
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;

    // ---- life cycle ----
    bool initBitmaps();
    void placeBesideToolColumn(const QWidget& frame);
    // The status bar's size, resolution and zoom for a working image.
    void ShowSizeStatus(int32_t width, int32_t height);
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

    // ---- picking and colour lists ----
    bool PickColorAt(int x, int y);
    void FinishRectPick(int x, int y);
    // The mean colour of a rectangle of the view's bitmap; none, with the
    // memory message shown, when its lines cannot be read.
    std::optional<uint32_t> AverageRectColor(int x0, int y0, int x1, int y1);
    void AddRectColors(std::vector<uint32_t>& list, std::vector<QWidget*>& swatches, int x0, int y0, int x1, int y1);
    void RemoveRectColors(std::vector<uint32_t>& list, std::vector<QWidget*>& swatches, int x0, int y0, int x1, int y1);
    void RemoveColorAt(size_t i, std::vector<uint32_t>& list, std::vector<QWidget*>& swatches);
    // Grouping (mode 5, no duplicates, numbered) or halftone (mode 6) list.
    void AddPaletteColor(uint32_t c, std::vector<uint32_t>& list, std::vector<QWidget*>& labels,
        std::vector<QWidget*>& swatches);
    void CollectImageColors();
    void RecolorWorkArea();
    void AddColorSwatch(uint32_t c, std::vector<uint32_t>& list, std::vector<QWidget*>& swatches);
    void AddImageColor(uint32_t c);
    void ClearColorList(std::vector<uint32_t>& list, std::vector<QWidget*>& swatches);
    void LayoutSwatches(std::vector<QWidget*>& swatches, std::vector<QWidget*>* labels);
    void RestoreLastColors(const std::vector<uint32_t>& last);
    void sh0_testMouseUp(QWidget* shape);
    void LoadColorLists();
    void SaveColorLists();
    static QString ColorListPath(const QString& name);

    // ---- grouping, halftone, undo, finish ----
    void sbGroupingClick();
    void sbHalftoneClick();
    bool CheckGroupedImage();
    void UndoBtnClick();
    void RedoBtnClick();
    void BtnFinish256Click();
    void BtnFinishClick();
    void CommitPolygon();

    // ---- clean-up filters ----
    void EraseOrganizationBtnClick();
    void filterRunBtnClick();
    void RxSpinEdit1Change();
    void RxSpinEdit2Change();
    void PenSizeChange();

    // ---- grouping file and blur ----
    void SaveGroupingFile();
    void LoadGroupingFile();
    bool WriteGroupingData(QIODevice& file);
    bool ReadGroupingData(QIODevice& file);
    void ResetWorkState();
    void blurButtonClick();
    // Runs the workspace's modal dialogs (the frame's ExecModal when set).
    int ExecModal(QDialog& dialog);

    // ---- overlays ----
    void ShowPickRect(int x0, int y0, int x1, int y1, bool on);
    void PaintPickRect(VQImage* view, gdi::DeviceContext* dc);
    void PaintShapeFrame(VQImage* view, gdi::DeviceContext* dc);
    void PaintPolygon(VQImage* view, gdi::DeviceContext* dc);
    void PaintOverlay(gdi::DeviceContext* dc);

    // ---- workspace selection ----
    void EnterSelectionTool(uint8_t tool);
    void LeaveSelectionTool();
    void ShapeMouseDown(Qt::MouseButton button, int x, int y);
    void ShapeMouseMove(int x, int y);
    void PolygonMouseDown(Qt::MouseButton button, int x, int y);
    void PolygonMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void ApplySelection();
    void ClearSelection();
    void AddPolygonPoint(bool curve, QPoint point, QPoint control);
    void RemoveLastPolygonPoint();
    void UpdatePolygonButtons();
    void InvalidatePolygon(int state);
    void UpdateSelectionButtons();
    QString ShapeSizeText(int w, int h) const;
    void sbShapeClick(bool irregular);
    void sbShapeSquareClick(uint8_t kind);
    void sbFullBtnClick();
    void sbInvertBtnClick();
    void sbOffClick();
    void cancelButtonClick();
    void closeButtonClick();
    void sbIrreDeleteClick();
    void nooseBtnClick();
    bool lassoDown() const;
    // The lasso's closing release in the filter mode: the selection and the
    // clean-up of the pressed filter button inside it.
    void RunLassoCleanup();

    // ---- pen ----
    bool AllocSpanTable(int rows);
    void FreeSpanTable();
    void BeginPenStroke(int x, int y);
    void ContinuePenStroke(Qt::KeyboardModifiers shift, int x, int y);
    QRect PaintPenSegment();

    // ---- colour preview and pen cursor ----
    void ShowColorPreview(bool keepLists);
    void returnPreviewBtnClick();
    void ColorInImageShapeMouseUp(QWidget* shape);
    void ImagePaintCursor(gdi::DeviceContext* dc, int x, int y);
    // The pointer left the view: the pen's outline goes with it.
    void ImageMouseLeave();
    // Whether the mode paints the pen's outline in place of the pointer.
    bool penCursorShown() const;
    // The real working image, the one to save and to edit: the preview's
    // backup while the colour preview is on (the view then shows a whitened
    // copy), else the image the view shows.
    TUnionBitmap* WorkingImage() const;

    TStringTable stringTable;  // section "NewGrouping"
    QPoint wheelCursorPos;
    std::unique_ptr<TStatusProgress> progress;
    std::unique_ptr<TUnionBitmap> originalBitmap;
    std::unique_ptr<TUnionBitmap> imageBitmap;
    std::unique_ptr<TUnionBitmap> previewBackupBitmap;
    std::unique_ptr<TUnionBitmap> halftoneSourceBitmap;
    std::unique_ptr<NewGrouingUndo> undo;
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
    int restoredFilterCount = 0, restoredPenCount = 0, restoredIrregularCount = 0, restoredGroupingCount = 0;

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
    QRadioButton* sTargetBtn = nullptr;
    QRadioButton* mSourceBtn = nullptr;
    QRadioButton* mTargetBtn = nullptr;
    TSwatch* sSourceShape = nullptr;
    TSwatch* sTargetShape = nullptr;
    TSwatch* mTargetShape = nullptr;
    TSwatchBox* mSPenPanel = nullptr;
    QToolButton* penBlockBtn = nullptr;
    QToolButton* penInsertBtn = nullptr;
    QToolButton* pen_sTOsBtn = nullptr;
    QToolButton* pen_mTOsBtn = nullptr;
    QWidget* sSIrregularPanel = nullptr;
    QWidget* mSIrregularPanel = nullptr;
    QRadioButton* sSIrregularRadio = nullptr;
    QRadioButton* sTIrregularRadio = nullptr;
    QRadioButton* mSIrregularRadio = nullptr;
    QRadioButton* mTIrregularRadio = nullptr;
    TSwatch* sSIrregularShape = nullptr;
    TSwatch* sTIrregularShape = nullptr;
    TSwatch* mTIrregularShape = nullptr;
    TSwatchBox* singleIrregularPanel = nullptr;
    QToolButton* irregularBlockBtn = nullptr;
    QToolButton* irregularInsertBtn = nullptr;
    TSwatchBox* filterColorPanel = nullptr;
    QToolButton* filterColorBlockBtn = nullptr;
    QToolButton* filterColorInsertBtn = nullptr;
    QToolButton* irregular_sTOsBtn = nullptr;
    QToolButton* irregular_mTOsBtn = nullptr;
    QWidget* WorkAreaPanel = nullptr;
    QWidget* pnGrouping = nullptr;
    QPushButton* sbGrouping = nullptr;
    TSwatchBox* groupingColorBox = nullptr;
    QWidget* pnHalftone = nullptr;
    QPushButton* sbHalftone = nullptr;
    QSlider* tbDiffusionLoss = nullptr;
    QWidget* pnHalftonePalette = nullptr;
    TSwatchBox* HalftonePalette = nullptr;
    QWidget* ColorInImagePanel = nullptr;
    TSwatchBox* ColorInImagePalette = nullptr;
    QWidget* finishButtonPanel = nullptr;
    QPushButton* BtnFinish256 = nullptr;
    QPushButton* BtnFinish = nullptr;
    QToolButton* sbShape = nullptr;
    QToolButton* sbIrregular = nullptr;
    QToolButton* sbOff = nullptr;
    QToolButton* cancelButton = nullptr;
    QToolButton* sbFullBtn = nullptr;
    QToolButton* sbInvertBtn = nullptr;
    QRadioButton* rbSet = nullptr;
    QRadioButton* rbAddition = nullptr;
    QRadioButton* rbSubtraction = nullptr;
    QWidget* pnShape = nullptr;
    QLabel* lbShape = nullptr;
    QToolButton* sbShapeSquare = nullptr;
    QToolButton* sbShapeRectangle = nullptr;
    QToolButton* sbShapeCircle = nullptr;
    QToolButton* sbShapeEllipse = nullptr;
    QWidget* pnIrregular = nullptr;
    QToolButton* sbIrreDelete = nullptr;
    QToolButton* closeButton = nullptr;
    QCheckBox* cbIrreCurve = nullptr;
    QToolButton* returnPreviewBtn = nullptr;
    int selectionCount = 0;
    TPenSpans penSpans;
    PenSegment penSegment;
    bool penStroking = false;
    bool leftHeld = false;  // the left button is down over the view
    std::vector<uint8_t> previewSelection;  // one per imageColors entry, 1 = shown
    QTimer* Rgn = nullptr;
    QTimer* Timer1000 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildView();
    void buildRightColumn();
    void buildFilterPanel();
    void buildColorChangePanel();
    void buildWorkAreaPanel();
    void buildGroupingPanels();
    void buildBottomPanels();
    void wireFilterPanel();
    void pressFilterKind(QToolButton* down);
    void refuseFilterRun();
    void wireFileAndBlur();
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
    void pressPick(int x, int y);
    void rubberFollows(int x, int y);
    void endPick();
    void highlightImageColor(int x, int y);
    void beginPenStroke(int x, int y, int undoKind);
    void wireSelectionControls();
    // Whether the press began a lasso point or a pen stroke.
    bool filterMouseDown(int x, int y);
    // A left press that picks nothing: the status bar says how colours are
    // picked; the next press clears it.
    void showPickHint(bool shown);
    void filterMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void wirePreviewControls();
    void restorePreviewLook(bool imageShown);
    TPenWork penWork();
    bool leavePreviewAsked(int textItem);
    int applyHistoryStep(bool redo);
    // Shows the grouped tools with the image's colour list made again, or
    // the starting look with the list emptied.
    void showGroupedLook(bool grouped);
    static bool changesGroupedState(int kind);
    // Records a step of the workspace history before the change is made.
    void RecordStep(int kind, bool flag);
    void enableGroupedButtons(bool grouped);
    bool finishInto(int bitsPerPixel);
    void informNotBuilt();
    // A message box of the workspace's texts; the button pressed.
    int askInformation(int textItem, uint16_t buttons);
    std::vector<uint32_t>& sourceList();
    std::vector<QWidget*>& sourceSwatches();
    void fitBox(const std::vector<QWidget*>& swatches, int contentHeight);
    void showShapeSize(const QString& text, QPoint corner);
    void hideShapeSize();
    TSwatchBox* boxOf(const std::vector<QWidget*>& swatches) const;
    void failBitmaps();
    void showClock();
    void emptyLists();
    QPoint toBitmap(int x, int y) const;
    bool inside(QPoint p) const;

    QRect lastPickRect_;  // the rubber rectangle last shown, in view pixels
    std::vector<QAbstractButton*> functionButtons_;
    std::vector<bool> functionButtonsEnabled_;
    QLabel* shapeSizeLabel_ = nullptr;  // the shape's size beside its moving corner
};

extern TNewGroupingForm* NewGroupingForm;
