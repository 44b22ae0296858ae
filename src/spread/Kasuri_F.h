// The kasuri pen window: inside the pen window while pen kind 6 is chosen.
// It holds the counts (points per branch, branches, twigs), the apex
// distance, the crayon texture and the pen profile, owns the engine, takes
// the control points from canvas clicks (branch after branch; a press
// within 3 pixels of a point drags it), paints shape and points over the
// canvas and applies the shape to the layer on Apply (one history step).
//
// While it lives the tool palette's Draw, Pattern Repeat and Text buttons
// are disabled and the pen window's pressure option is off.
#pragma once

#include "foundation/StringTable.h"
#include "pens/PenHosts.h"
#include "spread/Kasuri.h"

#include <QCursor>
#include <QImage>
#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TKasuriSubForm;
class TMainImageForm;

class TKasuriForm : public TKasuriWindow {
    Q_OBJECT
public:
    static constexpr int PreviewWidth = 180;
    static constexpr int PreviewHeight = 41;

    explicit TKasuriForm(QWidget* owner = nullptr);
    ~TKasuriForm() override;

    // ---- called by the pen window ----
    void InitKasuri(int32_t points, int32_t branches) override { Init(points, branches); }
    void PenColorChanged() override { UpdateColor(); }
    void CloseSubWindow() override;
    void Init(int32_t points, int32_t branches);
    void UpdateColor();

    // ---- own operations ----
    void NewEngine(int32_t points, int32_t branches, int32_t twigs);
    bool CountsValid() const { return PointCount >= 3 && BranchCount >= 1 && TwigCount >= 1; }
    bool AllPlaced() const { return PointCount * BranchCount == PlacedCount; }
    void ApplyProfile();
    void ApplyShape();
    void RebuildShape(bool textured);
    void TwigsChanged();
    void DistanceChanged();
    void BuildTexture();
    void UpdateCrayonPreview();
    void DrawPenImage();
    void EnableCrayonControls(bool on);
    void EnableTwigControls(bool on);
    void EnableToolButtons(bool on);
    void CloseHook();

    // ---- handlers ----
    void rzsePointCountChange();
    void rzseBranchCountChange();
    void countKeyDown(bool points);
    void edTwigCountKeyDown();
    void edDistanceKeyDown();
    void rzcbCrayonClick();
    void rzseDensityChange();
    void tbrCrayonChange();
    void rzbtApplyPenClick();
    void rzbtCancelClick();
    void sbPreviewClick();
    void penImageMouseDown(int x, int y);
    void penImageMouseMove(int x, int y, int boundWidth, int boundHeight);
    void penImageMouseUp(int x, int y);

    // ---- the canvas ----
    void CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void CanvasMouseMove(int32_t x, int32_t y);
    void CanvasMouseUp(Qt::MouseButton button);
    void PaintShape(QPainter& painter);

    // ---- state ----
    std::unique_ptr<TKasuri> Engine;
    bool Dragging = false;
    bool ShowPoints = false;
    bool Plain = true;
    int32_t PointCount = 4;
    int32_t BranchCount = 1;
    int32_t TwigCount = 6;
    int32_t DistancePosition = 2;
    int32_t RowCount = 1;
    int32_t PlacedCount = 0;
    int SelectedProfilePoint = 0;
    std::array<QPointF, 4> Profile {};
    int32_t PenSize = 0;
    uint32_t PenColour = 0;  // COLORREF
    QImage CrayonPreview;
    QImage PenImage;
    TMainImageForm* Canvas = nullptr;
    bool EnginePresent = false;
    int LastCrayonPosition = 0;
    int32_t Density = 1;
    TKasuriSubForm* SubForm = nullptr;

    // ---- controls (objectName = field name) ----
    QLabel* lbPointCount = nullptr;
    QSpinBox* rzsePointCount = nullptr;
    QLabel* lbBranchCount = nullptr;
    QSpinBox* rzseBranchCount = nullptr;
    QLabel* lbTwigCount = nullptr;
    QLineEdit* edTwigCount = nullptr;
    QSlider* tbrTwigs = nullptr;
    QLabel* lbDistance = nullptr;
    QLineEdit* edDistance = nullptr;
    QSlider* trbDistance = nullptr;
    QCheckBox* rzcbCrayon = nullptr;
    QLabel* lbDensity = nullptr;
    QSpinBox* rzseDensity = nullptr;
    QGroupBox* RzGroupBox1 = nullptr;
    QPushButton* rzbtOK = nullptr;
    QPushButton* rzbtCancel = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QGroupBox* gbCrayon = nullptr;
    QLabel* penImage = nullptr;
    QToolButton* sbPreview = nullptr;
    QSlider* tbrCrayon = nullptr;
    QPushButton* rzbtApplyPen = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setCount(bool points, int value, bool spinStep);
    void repaintCanvas();
    void installCanvasHooks();
    void removeCanvasHooks();
    void syncSub();

    TStringTable Strings;  // section "Kasuri"
    int lastPointValue_ = 4;
    int lastBranchValue_ = 1;
    int dragPoint_ = -1;
    bool hooked_ = false;
    QCursor savedCursor_;  // the canvas's before the window set the default one
};

extern TKasuriForm* KasuriPenForm;
