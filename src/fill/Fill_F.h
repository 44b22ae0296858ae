// The Fill tool window (tool 11): what a click on the canvas fills with and
// from which colours. The Single page fills from the clicked colour ("S to
// S", optionally every pixel of it: "All area"); the Multi page (8-bit
// canvases) first collects source colours in the selector, then fills from
// any of them ("M to S"). The settings persist in "Fill.ini" and the chosen
// colours in its section "Multi".
//
// The pattern modes fill with a pattern taken from the work area (8-bit
// canvases) or a captured piece (full colour), optionally stretched and
// turned, shown see-through over the canvas while the pointer moves; "M to
// M" gives each chosen colour a shifted copy in new palette entries.
//
// The pattern may also come from an item of the item library: while the tool
// is open, a double click on an item in the library window (Read mode) makes
// it the pattern. On an 8-bit canvas the item's colours join the canvas
// palette behind its use colour, so the item is refused when they do not fit.
//
// Split by concern: Fill_F.cpp (construction, protocol, modes, settings),
// FillFormPattern.cpp (the pattern, its preview, rotation and expansion),
// FillFormLibrary.cpp (the library item as the pattern),
// FillFormInput.cpp (the canvas mouse and the fill it writes).
//
// A click writes one history step; the region is found before the step is
// recorded, so a click that takes nothing leaves the history as it was.
#pragma once

#include "files/LibraryData.h"
#include "fill/FillPattern.h"
#include "foundation/StringTable.h"
#include "imaging/TileRect.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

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
class TStatusProgress;
class TUnionBitmap;
class VQBitmap;
class QTimer;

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
    void SetSingleToPattern(bool rotate);
    void SetMultiToPattern(bool rotate);
    void SetMultiToMulti();
    void rzbitbtnMultiMultiClick();
    void sbAutoRepClick();
    void DisablePatternModes();
    // The canvas's work area changed while the tool is open: the pattern
    // modes are offered while there is one to take a pattern from.
    void WorkAreaChanged();

    // ---- pattern (FillFormPattern.cpp) ----
    void rzbitbtnSinglePatternClick();
    void rzbitbtnMultiPatternClick();
    void rzcbRotateClick();
    // The pattern step from the work area (8-bit) or the capture list.
    bool RunPattern(bool rotate);
    void cbPatternChange(int index);
    void cbPatternDropDown();
    void PatternImageMouseDown(int x, int y);
    // Builds the turned pattern, its opaque pixels and the preview for a
    // turn of degrees (counter-clockwise); false and a message on failure.
    bool MakeFillImage(int degrees, TStatusProgress* progress = nullptr);
    // A turn of the pattern: under the hourglass, the bar over its rows.
    bool MakeRotationPreview(int degrees);
    void MakeExpandedPattern();
    void spDegChange(int value);
    void sbBeforeDegClick();
    void sbBeforeShapeClick();
    void sbExpClick();
    void spExpKeyDown();
    void cbRepeatTypeChange(int index);
    void spRangeChange(int value);
    void MouseStopTimer();
    // Shows the preview with its corner at (x, y).
    void CommonMouseMove(int32_t x, int32_t y);
    QPoint AnchoredTopLeft(int32_t x, int32_t y) const;
    void DrawRubberBand();

    // ---- library items (FillFormLibrary.cpp) ----
    // The library window's chosen item becomes the pattern; a damaged item,
    // one of the wrong depth or one whose colours do not fit is refused with
    // a message and changes nothing.
    void LoadLibraryItem();
    // The pattern step from the held library item or library pattern.
    bool RunPatternForLib(bool rotate);
    bool LibraryHeld() const { return LibraryItem != nullptr || !LibraryPattern.empty(); }

    // The settings file, in the tool settings folder.
    static QString SettingsFile();

    // ---- the canvas (FillFormInput.cpp) ----
    void CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void CanvasMouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y);
    void CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y);

    // Asks the palette to close the tool.
    std::function<void()> OnCloseRequest;
    // Where a test makes a click's write fail once its step is recorded:
    // true fails it, as a refused line access does.
    std::function<bool()> WriteFails;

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
    TileRect WorkRect;  // the work area at opening
    TileRect SavedShape;
    TileRect ExpandedRect;
    int AnchorType = AnchorCentre;
    int RepeatType = 0;
    int PatternIndex = 0;
    double RotationAngle = 0;  // radians, counter-clockwise
    int MouseStopState = 0;
    bool BeforeColor = false;
    // The source pixels (after expansion) and the turned pattern a click
    // places; FillImage and FillMask hold its see-through preview.
    std::vector<uint8_t> SourcePixels;
    FillPattern Pattern;
    int PatternDegrees = 0;
    std::unique_ptr<TUnionBitmap> FillImage;
    std::unique_ptr<TUnionBitmap> FillMask;
    // "M to M": room for the new entries, and the map the last click used.
    bool MultiRoom = true;
    // The item read from the library, until its pattern is made; on an 8-bit
    // canvas then the item's pixels in canvas indices (LibraryWidth x
    // LibraryHeight).
    std::unique_ptr<LibraryData::LibraryBitmapData> LibraryItem;
    std::vector<uint8_t> LibraryPattern;
    int32_t LibraryWidth = 0;
    int32_t LibraryHeight = 0;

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
    QLabel* ImageAir = nullptr;
    QSpinBox* spDensity = nullptr;
    QSpinBox* spNozzle = nullptr;
    QLabel* lDensity = nullptr;
    QLabel* lNozzle = nullptr;
    QToolButton* sbAutoRep = nullptr;
    QCheckBox* rzcbRotate = nullptr;
    QLabel* lbRotate = nullptr;
    QSpinBox* spDeg = nullptr;
    QToolButton* sbBeforeDeg = nullptr;
    QToolButton* sbExp = nullptr;
    QToolButton* sbBeforeShape = nullptr;
    QSpinBox* spExp = nullptr;
    QComboBox* cbRepeatType = nullptr;
    QLabel* ImageAutoRep = nullptr;
    // What was last typed into cbRepeatType, shown while no item is chosen.
    QString TypedRepeatText;
    QSpinBox* spRange = nullptr;
    QMenu* FillPopupMenu = nullptr;
    QFrame* PatternPanel = nullptr;
    QLabel* PatternImage = nullptr;
    QComboBox* cbPattern = nullptr;
    QFrame* MPatternPanel = nullptr;
    QLabel* MPatternImage = nullptr;
    QCheckBox* rzckMAllArea = nullptr;
    QLabel* lbRange = nullptr;
    QTimer* MouseStop = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void setClientHeight(int height);
    void showColour(QFrame* shape, uint32_t colour);
    // The palette window's choice as FillColor, shown in shape.
    void takeChoiceColour(QFrame* shape);
    void previewReset();
    void takeWorkAreaShape();
    void setMultiModeButtons(bool choosing);
    void loadSettings();
    void saveSettings();
    bool eightBit() const;
    TMainImageForm* canvas() const;
    void installCanvasInput();
    void removeCanvasInput();
    void buildPatternControls();
    void patternModeClick(bool multi);
    bool patternMode() const { return FillMode == fmPattern || FillMode == fmRotated; }
    void drawPatternPreview();
    void hideSubView();
    void reshapePattern(const TileRect& shape);
    void releaseSubView();
    void showPatternButtons();
    void removeToolCaptures();
    void fillAt(int32_t x, int32_t y);
    void bindLibrary();
    void unbindLibrary();
    void freeLibrary();
    void takeLibraryRect(int32_t width, int32_t height);
    bool libraryPixels();
    bool multiRoomNow() const;
    void prepareMultiMap(std::array<uint8_t, 256>& map);

    // The rotation by the mouse: press sets the centre, drag turns.
    bool rotating_ = false;
    bool turned_ = false;  // a turned pattern was made since opening
    bool subHeld_ = false;  // a pattern mode enabled the canvas's sub view
    QPoint rotationCentre_;
    QPoint lastPointer_;
    // The last fill's region, for "Before Color".
    std::unique_ptr<VQBitmap> lastRegion_;
    TileRect lastRect_;
    // The region before it, kept as the next click's marking: only its
    // marked part needs clearing then.
    std::unique_ptr<VQBitmap> spareRegion_;
    TileRect spareRect_;
    void keepRegion(std::unique_ptr<VQBitmap> marking, const TileRect& region);
    // The last palette click, for "Block Colors".
    int lastPaletteIndex_ = -1;
    // Captures this window put into the capture list, removed at close.
    std::vector<const void*> ownCaptures_;

    TStringTable Strings;  // section "Fill"
    TMainImageForm* inputCanvas_ = nullptr;
    bool initialised_ = false;
};

extern TFillForm* FillForm;
