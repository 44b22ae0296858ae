// The pen window: the pen kind, size, shape and pressure switch, the settings
// panel of each kind, the first and second colour of the colour spread and
// the brush line that draws the Draw tool's taper lines. It draws nothing on
// the canvas by itself; painting paths read its state.
//
// The window is collapsed to its top row or expanded to the settings panel of
// the current kind; every change of the kind runs InitType, which shows that
// panel and sets the window's height for it.
#pragma once

#include "foundation/StringTable.h"
#include "imaging/DocumentHost.h"
#include "pens/AirBrush.h"
#include "pens/BrushDabWriter.h"
#include "pens/BrushLine.h"
#include "pens/StrokeSpacing.h"
#include "pens/WaterMix.h"
#include "tools/ToolFamilyHooks.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LineItr;
class QImage;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TBrushStamps;
class TColorSelector;
class TPalette;
class TPenObject;
class TSarvikRandom;
class TShape;
class TTablet;

class TPenManagerForm : public QWidget, public IPenColours, public IPenWindowControls {
    Q_OBJECT
public:
    enum TPenKind : int8_t {
        pkNormal = 0, pkAirBrush = 1, pkCrayon = 2, pkWater = 3, pkScratch = 4, pkMask = 5, pkKasuri = 6,
        pkScratchItem = 7,
    };

    // tablet: the main window's pen tablet, or none.
    explicit TPenManagerForm(QWidget* owner = nullptr, TTablet* tablet = nullptr);
    ~TPenManagerForm() override;

    void InitType(QObject* sender);
    void CollapsePanels(QObject* sender, bool collapse);
    void ResetPen();
    void ChoiceColorChanged(int index) override;
    void SetPalette(TPalette* palette);
    void FormChange(TPalette* palette);
    void SetPenColor(int index) override;
    int GetPenSize() const override;
    void SetPenSize(int size) override;
    void ApplyFont();
    void ColorSelectOff();
    void RestoreFirstSecondColors(uint8_t first, uint8_t second, uint16_t count);
    void MakeSpreadColors();

    // One segment of a taper line from (x1, y1) to (x2, y2) of a stroke whose
    // size runs from startSize to endSize, covering positions t1..t2 of it.
    void DrawBrushLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double startSize, double endSize, double t1,
        double t2, uint8_t index);
    void DrawBrushSegment(int32_t endSize, uint32_t endValue);
    static void DrawBrushDab(void* context, int32_t x, int32_t y, uint32_t value, int32_t size);
    // A piece of a canvas stroke stepped into dabs of the pen's size for the
    // dab callback; the first piece of a stroke lays one dab at its point.
    void DabStroke(const QPoint& from, const QPoint& to, bool first);
    int32_t set_brush_spread_pen(int32_t x, int32_t y, uint32_t value, int32_t size);
    int32_t set_crayon_brush_spread_pen(int32_t x, int32_t y, uint32_t value, int32_t size);
    void set_brush_mask_pen(int32_t x, int32_t y, int32_t size);

    // The pen help movie of a pen button (right click with Shift).
    void PlayHelpMovie(int tag);

    // Set by the pen and navigator tab host while the window is docked in
    // it: the host follows the window's client height.
    std::function<void(int)> FitHost;

    // The name of the settings file: "Pen.Ini" in the user's settings folder.
    static QString PenIniFile();
    static QString PenIniFileToRead();

    // ---- state ----
    int8_t PenKind = pkNormal;
    uint8_t Expanded = 0;
    int32_t CollapsedHeight = 0;
    uint8_t PaintSegments = 1;
    std::unique_ptr<TPenObject> Pen;
    std::unique_ptr<TSarvikRandom> Random;
    std::unique_ptr<TBrushStamps> BrushStamps;
    std::unique_ptr<LineItr> LineIterator;
    TDabCallback DabCallback = nullptr;
    void* DabCallbackData = nullptr;
    TBrushSegment Segment;  // the current segment of the brush line

    int8_t WorkAreaMode = 0;
    uint8_t AirSingleColor = 1;
    int32_t MaxAirColor = 1;  // of the design whose palette is airPalette_
    AirColorList AirColors;
    std::array<int32_t, 19> BarEdges {};
    int32_t BarClickX = 0;
    int32_t BarBoundary = 0;
    int32_t BarPosition = 0;
    // The pattern picture: its pixels as the design holds them (palette
    // indices, or colours 0x00BBGGRR), row after row.
    std::vector<uint32_t> AirPattern;
    int32_t AirPatternWidth = 0;
    int32_t AirPatternHeight = 0;

    uint8_t FirstColor = 0;
    uint8_t SecondColor = 0;
    uint8_t NextShape = 0;
    int32_t Grade = 2;
    int32_t GradeMax = 70;
    uint8_t ColorSpread = 0;
    uint8_t SpreadMade = 0;
    int32_t SpreadRedrawnOn = 0;
    int32_t SpreadRedrawnOff = 0;

    int32_t ColorSelectMode = 0;
    int32_t CrayonDensity = 3;
    int32_t WaterMode = 0;
    // Colour and effect share of the water functions Simple, Spatter, Pure
    // and Diffuse.
    std::array<double, 4> WaterColor { 0.14, 0.93, 0.66, 0.30 };
    std::array<double, 4> WaterEffect { 0.90, 0.00, 0.93, 0.08 };
    int32_t KasuriPoints = 4;
    int32_t KasuriBranches = 1;
    TStringTable Strings;  // section "PenManager"

    // IPenColours: what the image history records and restores of the pen.
    bool PaintsTwoColours() const override { return ColorSpread != 0; }
    uint8_t FirstPenColour() const override { return FirstColor; }
    uint8_t SecondPenColour() const override { return SecondColor; }
    void RestorePenColours(uint8_t first, uint8_t second, uint16_t useColor) override
    {
        RestoreFirstSecondColors(first, second, useColor);
    }

    // IPenWindowControls: what the tool palette drives of the pen window
    // (with ChoiceColorChanged, SetPenColor, the pen size and the kind
    // buttons' group).
    QCheckBox* PressureSwitch() const override;
    void ResetToNormalPen() override;
    void LockForVector(bool lock) override;

    // ---- controls, named as the pen window names them ----
    QFrame* MainPanel = nullptr;
    QToolButton* sbNormal = nullptr;
    QToolButton* sbAirBrush = nullptr;
    QToolButton* sbCrayon = nullptr;
    QToolButton* sbWater = nullptr;
    QToolButton* sbScratch = nullptr;
    QToolButton* sbMask = nullptr;
    QButtonGroup* PenButtons = nullptr;
    QMenu* PopupPen = nullptr;
    QAction* subScratchItem = nullptr;
    QAction* subKasuriItem = nullptr;
    int PopupPenTag = 0;  // the last item chosen from PopupPen
    int ScratchGlyph = 0;  // the image of sbScratch: 0 scratch, 1 kasuri
    QSpinBox* rzsePenSize = nullptr;
    QSlider* tbDiameter = nullptr;
    QLabel* lbDiameter = nullptr;
    QLabel* lbPx = nullptr;
    QFrame* PenWidthPanel = nullptr;
    TShape* PenShape = nullptr;
    QCheckBox* rzcbPressure = nullptr;
    QLabel* imgPressure = nullptr;
    QToolButton* sbBtnUp = nullptr;
    int BtnUpGlyph = 0;  // 0 collapsed, 1 expanded

    QFrame* EtcPanel = nullptr;
    QFrame* pnSpread = nullptr;
    QCheckBox* rzckColorSpread = nullptr;
    QLabel* imgSpread = nullptr;
    QLabel* lGrade = nullptr;
    QLineEdit* numedEGrade = nullptr;
    TShape* shFirst = nullptr;
    TShape* shSecond = nullptr;
    QFrame* ColorPanel = nullptr;
    QCheckBox* rzckColorSelect = nullptr;
    QFrame* pnSelector = nullptr;
    TColorSelector* Selector = nullptr;
    QToolButton* sbNew = nullptr;
    QToolButton* sbAll = nullptr;
    QToolButton* sbBlock = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbBefore = nullptr;
    QFrame* DensPanel = nullptr;
    QLabel* lDensity = nullptr;
    QSpinBox* seDensity = nullptr;
    QFrame* ScrapePanel = nullptr;
    QLabel* lBristles = nullptr;
    QSpinBox* seBristles = nullptr;
    QLabel* lScale = nullptr;
    QLineEdit* numedEScale = nullptr;
    QFrame* WaterPanel = nullptr;
    QToolButton* sbWSimple = nullptr;
    QToolButton* sbWSpatter = nullptr;
    QToolButton* sbWPure = nullptr;
    QToolButton* sbWDiffuse = nullptr;
    QToolButton* BtnAvg = nullptr;
    QLabel* lbColor = nullptr;
    QLineEdit* rznumedColor = nullptr;
    QToolButton* rzmtbColor = nullptr;
    QLabel* lbEffect = nullptr;
    QLineEdit* rznumedEffect = nullptr;
    QToolButton* rzmtbEffect = nullptr;
    QFrame* rzpnColor = nullptr;
    QSlider* trbColor = nullptr;
    QFrame* rzpnEffect = nullptr;
    QSlider* trbEffect = nullptr;
    QLabel* lbDensity = nullptr;
    QSpinBox* spEditDensity = nullptr;
    QFrame* AirBrushPanel = nullptr;
    QSpinBox* seSpraySize = nullptr;
    QLabel* imgSingle = nullptr;  // the pictures of the three colour modes
    QLabel* imgMulti = nullptr;
    QLabel* imgPattern = nullptr;
    QRadioButton* rbSingle = nullptr;
    QRadioButton* rbMulti = nullptr;
    QRadioButton* rbPattern = nullptr;
    QLabel* Image1 = nullptr;  // the pattern picture
    QLabel* Image3 = nullptr;  // the spray preview, over Image1
    QLabel* Image2 = nullptr;  // the colour bar
    QMenu* PopupMenu1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* DeleteAll = nullptr;
    QAction* Reset = nullptr;
    QSlider* tbColorBar = nullptr;
    QLabel* lbDensity2 = nullptr;
    QSpinBox* rzspedSprayDensity = nullptr;
    QSlider* tbSprayDensity = nullptr;
    QLabel* lbConcentration = nullptr;
    QSpinBox* rzspedConcentration = nullptr;
    QSlider* tbConcentration = nullptr;
    QLabel* lbIrregularity = nullptr;
    QSpinBox* rzspedIrregularity = nullptr;
    QSlider* tbIrregularity = nullptr;
    QLabel* lbDropSize = nullptr;
    QSpinBox* rzspedDropSize = nullptr;
    QSlider* tbDropSize = nullptr;
    QFrame* MaskPanel = nullptr;
    QCheckBox* rzckDelete = nullptr;
    QRadioButton* rzrbDraw = nullptr;
    QRadioButton* rzrbFill = nullptr;  // a mask stroke also fills its closed outline
    QPushButton* rzbitbtnReverse = nullptr;
    QPushButton* rzbitbtnDelAll = nullptr;

    // ---- handlers ----
    void PenSelectClick(QObject* sender);
    void sbScratchClick();
    void subScratchItemClick();
    void subKasuriItemClick();
    void sbBtnUpClick();
    void rzsePenSizeChange(QObject* sender);
    void tbDiameterChange();
    void PenWidthPanelClick();
    void rzcbPressureClick();
    void rzckColorSelectClick();
    void sbNewClick(QObject* sender);
    void sbBeforeClick();
    void seDensityChange();
    void seSpraySizeChange();
    // ---- the water and mask panels (PenManagerWater.cpp) ----
    void WaterFuctionClick(QObject* sender);
    void BtnAvgClick();
    void trbColorChange();
    void trbEffectChange();
    void spEditDensityChange();
    void rzmtbColorClick();
    void rzmtbEffectClick();
    void WaterPanelClick();
    void rzckDeleteClick();
    void rzbitbtnReverseClick();
    void rzbitbtnDelAllClick();
    // The water settings the canvas mixes with.
    WaterSettings CurrentWaterSettings() const;
    // Mixes under the pen along a canvas stroke piece, dab by dab, the dabs
    // spaced by distance so that the mouse's speed does not change the mix.
    void WaterStroke(const QPoint& from, const QPoint& to, bool first);
    // The mask pen's stroke, followed for "Fill": its points, then the
    // closed outline filled at its end.
    void MaskStrokePoint(const QPoint& point, bool first);
    void MaskStrokeEnd();
    // ---- the airbrush (PenManagerAirBrush.cpp) ----
    void AddAirBrushColor(int index);
    void BalanceColorShares(int k, bool removal);
    void DeleteColorEntry(int i);
    int ColorEntryAt(int x) const;
    void DrawAirBrushPreview();
    void DrawColorBar();
    void DrawColorBarMarker(QImage& bar);
    void WorkAreaChange();
    // The AirBrush, Crayon, Water, Scratch and Mask buttons as one group
    // (off while a bitmap reflection runs); the water pen stays a
    // full-colour pen.
    void SetKindButtonsEnabled(bool enabled) override;
    bool KindButtonsEnabled() const override { return kindButtonsEnabled_; }
    void rbSingleClick();
    void Image2MouseDown(Qt::MouseButton button, int x);
    void tbColorBarChange();
    void Delete1Click();
    void DeleteAllClick();
    void ResetClick();
    void SprayEditChange(QSpinBox* edit);
    // The spray model the panel shows (density, concentration, irregularity,
    // drop size).
    SprayModel AirSprayModel() const;
    // Sprays along a canvas stroke from `from` to `to` (the first piece of a
    // stroke: the point itself), a dab every quarter spray size.
    void AirBrushStroke(const QPoint& from, const QPoint& to, bool first);
    void rzckColorSpreadClick();
    void ShapeMouseDown(QObject* sender);
    void numedEGradeChange();
    void EditKeyDown(int key);
    void sbNormalMouseDown(QAbstractButton* button, Qt::MouseButton mouse, Qt::KeyboardModifiers shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool pickToSelector(int index);
    void buildControls();
    void setTexts();
    void setClientHeight(int height);
    int expandedHeight(int kind) const;
    void closeKasuri();
    void openKasuri();
    void updatePenOptions();
    void updateGradeRange();
    void drawToolRedraw();
    void setPenShapeGeometry(int size);
    void choiceColour(int index);
    void setSwatchFrames();
    void followSpreadEnds(const TPalette& palette);
    uint32_t paletteColour(int index) const;
    // MaxAirColor counts for one design: another design's palette starts it
    // again at 1.
    void followAirDesign();
    const TPalette* airPalette_ = nullptr;
    TPalette* canvasPalette() const;
    TPalette* paletteWindowPalette() const;
    int paletteWindowIndex() const;
    int canvasDepth() const;
    LineItr* makeIterator();
    // The dabs of one segment of the brush line go through one writer,
    // begun here for the normal, crayon and mask pens.
    void beginSegmentDabs();
    // The water pen's runs, mixed into the image from the pixels before.
    struct WaterRun {
        int32_t X, Y, Length;
    };
    void mixRuns(TUnionBitmap& image, TUnionBitmap* viewMask, const WaterRows& before, const WaterSettings& settings,
        const std::vector<WaterRun>& runs);
    void fillChosenColours();
    void reportNoMemory(const char* method, int line);
    void buildAirBrushPanel();
    void buildWaterAndMaskPanels();
    void setWaterAndMaskTexts();
    void layoutWaterButtons();
    void setAirBrushTexts();
    void enterAirBrush();
    bool buildAirPattern();
    uint32_t airColourValue(int index) const;
    void airDab(int32_t cx, int32_t cy);
    void waterDab(int32_t x, int32_t y);

    std::array<uint8_t, 256> chosenColours_ {};
    bool chosenValid_ = false;
    int lastPick_ = -1;  // the palette index picked before, for "Block Colors"
    TBrushDabWriter segmentDabs_;
    bool kindButtonsEnabled_ = true;
    bool vectorLock_ = false;
    bool foldedForVector_ = false;
    std::vector<bool> lockedEnabled_;
    bool inSizeChange_ = false;
    bool inBarChange_ = false;
    TStrokeSpacing airSpacing_;
    TStrokeSpacing waterSpacing_;
    std::vector<QPoint> maskStroke_;
};

// The pen window, made by the main window at start-up; none before.
extern TPenManagerForm* PenManagerForm;
