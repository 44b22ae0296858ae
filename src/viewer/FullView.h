// The overview window: the whole design of the active document window
// reduced or enlarged to fit its picture, with the part the document window
// shows framed by an inverted rectangle (the view rectangle) that can be
// dragged to scroll. It also holds view settings the rest of the program
// reads: the zoom track bar, the grid settings with the snapping rule, the
// floating-image display mode with its overlap level, and the measuring
// buttons. One window for the whole run; it never owns the picture: the
// attached layered view keeps the overview bitmap and paints it into the
// picture on request.
//
// The view rectangle is drawn by inversion: ViewRectShown says whether it
// is on the picture and must be inverted away before it moves. Every paint
// of the picture ends in ImagePaintEnd, which draws it again.
//
// The class spans a few units by concern:
//   FullView.cpp          construction, texts, attaching a view, mouse, closing
//   FullViewRect.cpp      fitting, the view rectangle and dragging it
//   FullViewSettings.cpp  zoom track bar, grid and snapping, floating modes,
//                         measuring buttons
//   FullViewFloat.cpp     the active document's floating overlay
//   FullViewMeasure.cpp   measuring on the canvas
#pragma once

#include "foundation/StringTable.h"
#include "imaging/LumoraBitmap.h"
#include "imaging/TileRect.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class TNumEdit;
class TOverviewHook;
class TMainImageForm;
class TUnionBitmap;
class VQLayerImage;
class VQStretchImage;

// What the grid settings dialog shows and gives back.
struct TGridDialogRequest {
    int DPI = 160;
    uint32_t GridColor = 0;
    uint8_t GridUnit = 0;
    double GapX = 1.0;
    double GapY = 1.0;
    int LinesPerSection = 0;  // the view's grid mark
    uint32_t SectionColor = 0;  // the view's grid mark colour
    uint8_t UnitType = 0;  // the document's measuring unit
    double SectionNumber = 0;
};
enum class TGridDialogResult { Cancelled, Accepted, NotCreated };
// Shows the grid settings dialog of the preferences modally. Set at start-up
// by the folder that owns the dialog; without it the grid button does nothing.
using TGridDialogHandler = std::function<TGridDialogResult(TGridDialogRequest&)>;

class TFullViewForm : public QWidget {
    Q_OBJECT
public:
    // One step of the zoom track bar.
    struct TZoomStep {
        int ZoomIn;
        int ZoomOut;
        const char* Text;
        int Snap;  // SnapDistance at this zoom, in design pixels
    };
    static const std::array<TZoomStep, 17> ZoomTable;
    // The track bar position of a zoom pair, or -1 for a pair the table
    // does not hold.
    static int TrackPositionOf(int zoomIn, int zoomOut);
    // The fitting rule for a design of width x height in a picture of
    // panelWidth x panelHeight usable pixels: reduce by the smallest whole
    // factor that makes it fit, else enlarge by the largest that still
    // fits. A design or picture without a pixel gives 1:1.
    static void FitZoomFor(int width, int height, int panelWidth, int panelHeight, int& zoomIn, int& zoomOut);
    // Dragging along one axis: the position of the view's visible extent in
    // a design of size for a pointer at p on a picture of extent pixels, with
    // a 10-pixel dead zone at each end (reversed: the axis runs the other way).
    static int DragPosition(int p, int extent, int size, int visible, bool reversed);
    // A grid gap in design pixels: unit 1 inches, 2 centimetres, else pixels.
    static double GridGapPixels(uint8_t unit, double gap, int dpi);
    // One coordinate snapped to the grid of gap pixels within snapDistance.
    static int SnapCoordinate(int value, double gap, int snapDistance);
    // The overlap level 0 .. 63 of a percentage 0 .. 100.
    static uint8_t OverlapLevel(int percent);

    explicit TFullViewForm(QWidget* owner = nullptr);
    ~TFullViewForm() override;

    // ---- attaching a view (FullView.cpp) ------------------------------------------
    // Only while the window is visible: measuring off, dragging ended, the
    // view (or none) attached and painted into the picture.
    void SetImage(VQLayerImage* view);
    // The same, keeping the measuring state.
    void ChangeImage(VQLayerImage* view);
    VQLayerImage* AttachedView() const;
    // The picture paints the view's overview, or nothing without a view;
    // the attached view stays as it is.
    void SetPicturePaint(VQLayerImage* view);
    void ApplyFont();
    void FormPaint();
    void FormResize();
    void FormClose();

    // ---- the view rectangle (FullViewRect.cpp) --------------------------------------
    // The zoom pair at which the view's design fits the picture.
    void GetFitZoom(VQLayerImage* view, int& zoomIn, int& zoomOut);
    void FitOverview();
    void XorViewRect(const TileRect& rect);
    void DrawViewRect();
    void SetViewLeft(int x);
    void SetViewTop(int y);
    void CanvasResized();
    // x, y in picture pixels.
    void TrackViewRect(int x, int y);
    // The view's OnFullViewRectPaint: a part of the overview bitmap changed.
    void FullViewRectPaint(HDC dc, int px, int py, int vw, int vh);
    void ImagePaintEnd();
    void ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    // ---- settings (FullViewSettings.cpp) -----------------------------------------------
    void TrackBarChange();
    void SyncZoom();
    void UnitChanged();
    void ApplyGrid();
    void sbGridClick();
    void sbGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    // Only while the active document's snap button is down.
    QPoint SnapToGrid(int x, int y);
    void sbSOffClick(QToolButton* button);
    void tbOverlapChange();
    void eOverlapChange();
    void eOverlapKeyDown(int key);
    void eOverlapMouseDown();
    void itemOBLIQUEClick(QAction* item);
    void itemANGLEVIEWClick(QAction* item);
    void rzmenuBtnRulerClick();
    void rzmenuBtnAngleClick();
    void rzmenuBtnRulerMouseDown();
    void rzmenuBtnAngleMouseDown();
    void MeasureOff();
    void ClearMeasure();
    void HideMeasureLabel();

    // ---- measuring on the canvas (FullViewMeasure.cpp) ---------------------------------
    // The canvas's mouse in design pixels (kind 0 press, 1 move, 2 release);
    // true when measuring took it.
    bool MeasureMouse(TMainImageForm* form, int kind, Qt::MouseButton button, const QPoint& point);
    // The measuring line over that window's design; false when none.
    bool MeasureLine(const TMainImageForm* form, QPoint& from, QPoint& to) const;
    // What the measuring text says for the line in the current mode.
    QString MeasureText() const;
    // Direction of a line in design pixels: degrees counterclockwise from
    // a level line pointing right, in (-180, 180]; 0 for a point.
    static double MeasureAngle(const QPoint& from, const QPoint& to);
    // The turn, counterclockwise positive, that lays a line of that
    // direction level or upright, whichever is nearer: -45 .. 45.
    static double LevellingTurn(double angle);

    // ---- the floating overlay (FullViewFloat.cpp) --------------------------------------
    // Builds the active document's floating overlay for the piece `source`
    // lying at `rect`: the canvas under the rectangle with the piece over it
    // where `mask` is black (0), or the piece alone without a mask. In place,
    // source and mask are canvas-sized and read at the rectangle; otherwise
    // they are the rectangle's size. Flip shows the piece upside down, mirror
    // (without flip) left-right reversed. FloatRect keeps `rect`; with the
    // mirrored view on, the overlay covers the rectangle's mirrored
    // counterpart. The background composite under it goes to FloatMask when
    // the current layer has a mask. A rectangle without pixels gets none.
    void SetFloatingImage(TUnionBitmap& source, uint8_t colour, TileRect rect, bool inPlace, TUnionBitmap* mask,
        bool flip, bool mirror);
    // Frees the active document's floating overlay.
    void ClearFloatingImage();

    // ---- controls ---------------------------------------------------------------------------
    QFrame* Panel = nullptr;
    VQStretchImage* Image = nullptr;
    QSlider* TrackBar = nullptr;
    QLabel* LabelZoom = nullptr;
    QToolButton* sbGrid = nullptr;
    QLabel* stGridX = nullptr;
    QLabel* stGridY = nullptr;
    QToolButton* sbSOff = nullptr;
    QToolButton* sbSNormal = nullptr;
    QToolButton* sbSGauze = nullptr;
    QToolButton* sbSOverlap = nullptr;
    QSlider* tbOverlap = nullptr;
    TNumEdit* eOverlap = nullptr;
    QToolButton* rzmenuBtnRuler = nullptr;
    QToolButton* rzmenuBtnAngle = nullptr;
    QMenu* RulerPopupMenu = nullptr;
    QMenu* AnglePopupMenu = nullptr;
    QAction* itemOBLIQUE = nullptr;
    QAction* itemHORIZONTAL = nullptr;
    QAction* itemVERTICAL = nullptr;
    QAction* itemROff = nullptr;
    QAction* itemROffImg = nullptr;
    QAction* itemANGLEVIEW = nullptr;
    QAction* itemANGLEROTATE = nullptr;
    QAction* itemAOff = nullptr;
    QAction* itemAOffImg = nullptr;

    // ---- fields, in the order of the data model ---------------------------------------
    int ViewRectWidth = 0;
    int ViewRectHeight = 0;
    bool FitEnlarge = false;
    int FitFactor = 1;
    bool Dragging = false;
    bool ViewRectShown = false;
    TileRect ViewRect;  // picture pixels
    uint32_t GridColor = 0;
    uint8_t GridUnit = 0;
    double GapX = 1.0;
    double GapY = 1.0;
    int LinesPerSection = 0;
    uint32_t SectionColor = 0;
    int SectionNumber = 0;
    uint8_t OverlapValue = 32;
    // 0 off, 1 normal, 2 gauze, 3 overlap.
    uint8_t FloatingShowMode = 0;
    // 0 off, 1 horizontal ruler, 2 vertical ruler, 3 oblique ruler, 4 angle
    // view, 5 angle rotate.
    uint8_t MeasureMode = 0;
    int SnapDistance = 9;
    // Called after the display mode changed / after the window hid itself.
    std::function<void(QObject* sender)> OnFloatingModeChange;
    std::function<void(QObject* sender)> OnClose;
    TStringTable StringTable;  // section "FullView"
    // A measuring line or text is shown over the canvas.
    bool MeasureLineShown = false;
    bool MeasureTextShown = false;

    static TGridDialogHandler GridDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void LoadTexts();
    void attach(VQLayerImage* view);
    void installPicture(VQLayerImage* view);
    // Design size of the attached view's current bitmap; false without one.
    bool designSize(int& width, int& height) const;
    bool bottomUp() const;
    int scale(int v) const;
    // ViewRectWidth and ViewRectHeight from the view's zoom and size.
    void measureViewRect();
    void setButtonGlyph(QToolButton* button, QAction* item);
    void overlapChanged(int percent);
    void playGridMovie();
    static QPoint clampToDesign(const TMainImageForm* form, const QPoint& point);
    // The text beside the line's end, and the line repainted.
    void showMeasure();

    // The attached view, and the view whose OnFullViewRectPaint is ours;
    // both forget a view that goes.
    QPointer<VQLayerImage> view_;
    QPointer<VQLayerImage> rectPaintView_;
    // How the document windows reach this window (OverviewHook).
    std::unique_ptr<TOverviewHook> link_;
    // The measuring line: its window, its ends in design pixels, and whether
    // the button that draws it is still down.
    QPointer<TMainImageForm> measureForm_;
    QPoint measureStart_;
    QPoint measureEnd_;
    bool measureDragging_ = false;
};

// The overview window while it exists.
extern TFullViewForm* FullViewForm;
