// The selection tool: the state of one selection session and every step of
// it, from the stroke on the canvas to the merged piece of the work area.
// The tool window makes one and drives it; the image assemble tool drives
// one without a window, so every step that touches a control of the window
// is skipped while the global WindowForm does not exist.
//
// The work area lives in two places that change together on every path: the
// kit region of the view's current bitmap and the document's VQWorkArea.
// A finished gesture becomes a piece in SetBitmapRegion, which merges it by
// the chosen combine operation and takes the result into the work area.
//
// The units:
//   WorkAreaMenu.cpp         start, modes and kinds, keys, counter, closing
//   WorkAreaMenuWindow.cpp   the window's events, panels, captions, commands
//   WorkAreaMenuRegion.cpp   region building: SetBitmapRegion, fills, masks
//   WorkAreaMenuPolygon.cpp  overlays and polygon editing
//   WorkAreaMenuInput.cpp    the mouse on the canvas
//   WorkAreaCommands.cpp     Off, Full and clearing on the active document
#pragma once

#include "foundation/MessageCode.h"
#include "selection/PixelTests.h"
#include "selection/WorkAreaShapes.h"

#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QObject;
class TMainImageForm;
class TSarvikBitmap;
class TUnionBitmap;
class VQImage;
class VQLayerImage;
namespace gdi {
class DeviceContext;
}
using HDC = gdi::DeviceContext*;

// Selection modes and shape kinds.
enum TSelectionMode : uint8_t { smShape = 0, smIrregular = 1, smOutline = 2 };
enum TShapeKind : uint8_t {
    skSquare = 0,
    skRectangle = 1,
    skCircle = 2,
    skEllipse = 3,
    skSurfaceMulti = 4,  // the magic selection on a full-colour image
    skSurfaceSingle = 5,
    skBorder = 6,
};
// Stroke states besides 0 (none) and 1 (a shape or border stroke).
enum : int32_t { ssShapeLabel = 11, ssPolygon = 21, ssPolygonStraight = 22, ssPolygonCurve = 23 };

class TWorkAreaMenu {
public:
    TWorkAreaMenu();
    ~TWorkAreaMenu();
    TWorkAreaMenu(const TWorkAreaMenu&) = delete;
    TWorkAreaMenu& operator=(const TWorkAreaMenu&) = delete;

    // ---- start, modes, keys, closing (WorkAreaMenu.cpp) ----
    void Init();
    void EnterMode(int mode);
    void LeaveMode();
    // key: a Windows virtual-key code.
    void MainImageKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void CloseTool();
    void FinishAndSave();
    void NudgeWorkArea(int direction);
    void UpdateSelectionButtons();
    QString FormatAreaSize(int32_t dx, int32_t dy) const;
    void ShowAreaSize();
    void SquareClick(QAction* item);
    void RectangleClick(QAction* item);
    void CircleClick(QAction* item);
    void EllipseClick(QAction* item);
    void SurfaceMultiClick(QAction* item);
    void SurfaceSingleClick(QAction* item);
    void BorderClick(QAction* item);
    void RunRegionUndo();
    void ShowUndoPanel();
    void InvertRegionClick();
    void TransformRegionClick();
    void RunClick();
    // The piece counter after a merged piece or a nudge.
    void CountPiece();

    // ---- the window (WorkAreaMenuWindow.cpp) ----
    void AttachControls();
    void DetachControls();
    void UpdateShortcutCaptions();
    void ExecuteCommand(const QString& caption);
    void ShowChosenItem(QObject* sender);
    void UpdateOutlinePanel();
    void ShapeButtonClick();
    void IrregularButtonClick();
    void OutlineButtonClick();
    void CombineClick();
    void MagicTrackChange();
    void MagicSpinChange();
    void FullClick();
    void OffClick();
    void PositionClick();
    void NewColorsClick();
    void AllColorsClick();
    void OneColorClick();
    void DeleteColorClick();
    void PreviousColorsClick();
    void PopupShapeClick(QAction* item);
    void PopupIrregularClick();
    void PopupMultiClick(QAction* item);
    void PopupSingleClick(QAction* item);
    void PopupBorderClick(QAction* item);

    // ---- region building (WorkAreaMenuRegion.cpp) ----
    void SetBitmapRegion();

    // ---- overlays and polygons (WorkAreaMenuPolygon.cpp) ----
    void PaintShapeOverlay(VQImage* sender, HDC dc);
    void PaintPolygonOverlay(VQImage* sender, HDC dc);
    // The overlay of the current mode: the shape being dragged or the
    // polygon being clicked; nothing in the other modes.
    void PaintModeOverlay(VQImage* sender, HDC dc);
    void DeletePoint();
    void ClosePolygon();
    void RepaintPolygon(int32_t editStep);
    void ClearPoints();
    void RemoveLastPoint();
    void UpdatePolygonButtons();
    // The area the last partial repaint of a polygon left to be redrawn.
    static QRect LastRepaintRect();

    // ---- the canvas mouse (WorkAreaMenuInput.cpp) ----
    // Binds the mouse of the active document to the tool (and lets go of the
    // one bound before); none lets go.
    void BindCanvas(TMainImageForm* canvas);
    TMainImageForm* BoundCanvas() const { return canvas_; }
    void CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void CanvasMouseMove(int32_t x, int32_t y);
    void CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y);
    void OutlineMouseDown(int32_t x, int32_t y);

    // ---- fields, in the order of the tool's record ----
    QObject* FrameWindow = nullptr;  // the frame, whose window traces the polygon path
    uint8_t SelectionMode = smShape;
    int32_t PieceCount = 0;
    uint8_t TrackerShown = 0;
    QRect TrackerRect;  // bitmap pixels
    int32_t PolygonEditStep = -1;
    QPoint StartPoint;
    QPoint EndPoint;
    std::unique_ptr<std::vector<TPolygonPoint>> PointList;  // made by Init
    uint32_t SeedColor = 0;
    int32_t StraightLine = 0;
    int32_t PointRemoved = 0;
    THLSBounds HLSBounds;
    TRGBBounds RGBBounds {};
    uint8_t SeedChosen = 0;
    int32_t StrokeState = 0;
    uint8_t MoveAllowed = 1;
    uint8_t HasPoints = 0;
    uint8_t ShapeKind = skSquare;

    // The file of the tool's settings: "window.ini" in the tool settings folder.
    static QString SettingsFile();
    // Largest piece counter before the notice.
    static constexpr int32_t PieceLimit = 999;
    // Makes the 1-bit mask row of a region build (width x 1); tests replace
    // it to make it fail. Returns false when the bitmap cannot be made.
    using TMaskMaker = bool (*)(TSarvikBitmap& mask, int32_t width, int32_t height);
    static TMaskMaker MakePieceMask;

private:
    void takeTrackerDown();
    // A Border stroke ends (released, or left for a surface kind): its
    // tracker goes and the work area may move again.
    void endBorderStroke();
    void setOutlineKind(uint8_t kind, QAction* item);
    void setShapeKind(uint8_t kind, QAction* item);
    void redrawOutline();
    void refreshMenus();
    // Region building (WorkAreaMenuRegion.cpp)
    void reportBuildFailure(TMessageCode code, int line);
    TMessageCode buildPolygon(int mode);
    TMessageCode buildSurface(TSarvikBitmap& mask, bool& stop);
    int combineMode() const;
    // Polygons (WorkAreaMenuPolygon.cpp)
    QRect polygonBounds() const;
    // Input (WorkAreaMenuInput.cpp)
    void commitPiece();
    void shapeClick();
    void shapeDrag(const QPoint& p);
    void polygonDown(const QPoint& p);
    void polygonMove(const QPoint& p);
    void polygonUp(const QPoint& p);
    void colourListClick(const QPoint& p);
    int pointAt(const QPoint& p) const;
    void appendPoint(const TPolygonPoint& point);

    TMainImageForm* canvas_ = nullptr;
    QMetaObject::Connection canvasGone_;
    std::vector<QMetaObject::Connection> wiring_;
    bool pressed_ = false;
    bool replaceNext_ = false;  // the piece being built replaces the work area
    int32_t movingPoint_ = -1;  // the polygon point being dragged
    bool tracing_ = false;  // a free-hand trace of straight points
    int32_t traced_ = 0;  // points the trace added while dragging
    QPoint curvePoint_;  // the new point of a curve being bent
};
