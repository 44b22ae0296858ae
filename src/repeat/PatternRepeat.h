// The pattern repeat tool window (tool 25). Opening it takes the motif from
// the work-area selection of the active canvas; three functions then use it:
// REGULAR paints the motif as a wallpaper under the pen, Irregular scatters
// its colours, SPRAY places turned copies along a path or shape drawn on
// the canvas.
//
// Split by concern: PatternRepeat.cpp (construction, tool protocol,
// settings and units), PatternRepeatCanvas.cpp (the pen hooks, the path
// capture on the canvas and the placement of copies).
//
// While the tool is open the canvas hands every run of a pen stroke to
// PatternLineCallback and the pen window every crayon dab to
// PatternPenCallback; both are given back when the tool closes.
#pragma once

#include "foundation/StringTable.h"
#include "repeat/PatternDraw.h"
#include "repeat/PatternMotif.h"
#include "repeat/PatternPaint.h"
#include "repeat/PatternPlacement.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QRadioButton;
class QToolButton;
class TMainImageForm;

class TPatternRepeatForm : public QWidget {
    Q_OBJECT
public:
    // The largest count and spacing taken from the settings or typed: runs
    // stay short whatever the file holds.
    static constexpr int32_t MaxMotifCount = 9999;
    static constexpr int32_t MaxSpacingDots = 1000000;
    static constexpr int PreviewSide = 110;

    explicit TPatternRepeatForm(QWidget* owner = nullptr);
    ~TPatternRepeatForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void MainImageKeyDown(int key);
    void UnitChanged(int unit);
    // An item of the tool palette's popup: "subRegular", "subIrregular" or
    // "subImagespray/<shape>".
    void SubMode(const QString& path, int tag);
    // No motif could be taken (no selection): the tool closes again.
    bool StartFailed() const { return !Motif.Valid(); }

    // ---- handlers ----
    void FunctionClick();
    void subRegular1Click();
    void subIrregular1Click();
    void subImageSpray1Click(int tag);
    void rzckShapeChange();
    void rzckContinuousClick();
    void rzckCountClick();
    void rzckUnitClick();
    void rzbtnRunClick();
    void rzckComboDirectionChange();
    void EditDotChange();
    void EditCountChange();
    void EditKeyDown(int key);

    // ---- functions and settings ----
    void InitFunction();
    void ReleaseFunction();
    void ReadIni();
    void WriteIni();
    void ClearPointLists();
    void PreviewImageDraw();
    static QString IniFile();  // "Pattern.ini" in the user's settings folder

    // ---- hooks (PatternRepeatCanvas.cpp) ----
    static void PatternLineCallback(void* context, int32_t x, int32_t y, int32_t ignored, int32_t length);
    static void PatternPenCallback(void* context, int32_t x, int32_t y, uint32_t value, int32_t size);

    // ---- placement (PatternRepeatCanvas.cpp) ----
    void RunPlacement();
    int32_t UpdateSpacing(const std::vector<QPoint>& points);
    // One copy at (x, y) turned by angle; false ends the run.
    bool DrawImage(int32_t angle, int32_t x, int32_t y);

    // ---- state ----
    TStringTable StringTable;  // section "PatternRepeat"
    TPatternMotif Motif;
    TPatternSource Source;  // what the painters read for the current function
    std::vector<QPoint> StrokePoints;
    std::vector<TCurveSample> CurveSamples;
    uint8_t Shape = psFreeLine;
    QPoint ShapeStart;
    QPoint ShapeEnd;
    uint32_t SpacingUnit = 1;  // 0 cm, 1 dot, 2 inch
    int32_t SpacingDots = 80;
    int32_t AngleStep = 4;
    int32_t MotifCount = 3;
    uint8_t StopRequested = 0;
    uint8_t Position = ppCenter;
    uint8_t FunctionKind = pfRegular;
    bool Running = false;  // a placement run is under way

    // ---- controls (objectName = field name) ----
    QToolButton* rzRegular = nullptr;
    QToolButton* rzIrregular = nullptr;
    QToolButton* rzImgSpray = nullptr;
    QFrame* PanelRegular = nullptr;
    QLabel* lbDirection = nullptr;
    QComboBox* rzckComboDirection = nullptr;
    QToolButton* rzbtnSelectPos = nullptr;
    QFrame* PanelImg = nullptr;
    QLabel* lbShape = nullptr;
    QComboBox* rzckShape = nullptr;
    QComboBox* rzckPosition = nullptr;
    QCheckBox* rzckContinuous = nullptr;
    QToolButton* rzbtnRun = nullptr;
    QRadioButton* rzckCount = nullptr;
    QRadioButton* rzckUnit = nullptr;
    QLineEdit* EditDot = nullptr;
    QLineEdit* EditCount = nullptr;
    QLabel* PreviewImage = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* subRegular1 = nullptr;
    QAction* subIrregular1 = nullptr;
    QMenu* subImageSpray1 = nullptr;
    std::array<QAction*, PatternShapeCount> ShapeItems {};  // FreeLine1 .. Curve1, tags 0 .. 6

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    TMainImageForm* canvas() const;
    // The unit label and the spacing edit for the shape and unit.
    void showSpacing(int unit, bool roundUp);
    void installHooks();
    void removeHooks();
    void installCanvasMouse();
    void removeCanvasMouse();
    // What the painters touch on the active canvas; palette protect and
    // selection flags only where they apply.
    TPatternSurface surface(bool withSelection);
    void reportFailure(const char* method, int line);
    // Path capture (PatternRepeatCanvas.cpp).
    void canvasDown(Qt::MouseButton button, int x, int y);
    void canvasMove(int x, int y);
    void canvasUp(Qt::MouseButton button, int x, int y);
    void drawShapeTracker(bool show);
    void finishDrag();
    void buildCurveSamples(const std::vector<QPoint>& points, double minimumStep);

    QPointer<TMainImageForm> hooked_;  // the canvas whose pen hooks are ours
    QButtonGroup* functions_ = nullptr;
    std::array<uint8_t, 256> protected_ {};
    std::array<uint8_t, 256> protectedAlways_ {};
    std::array<uint8_t, 256> chosen_ {};
    bool dragging_ = false;
    QPoint dragStart_;
    QPoint dragEnd_;
    bool trackerShown_ = false;
    TPlacedMotif placed_;
};

extern TPatternRepeatForm* PatternRepeatForm;
