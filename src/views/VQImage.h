// The base of every image view: a bitmap shown at a zoom given as a pair of
// whole numbers (ZoomIn / ZoomOut screen pixels per bitmap pixel), scrolled
// to a position, with grid settings, a mask overlay, a sub view and the
// paint events through which other parts draw their overlays. It paints
// nothing itself; descendants draw into the control's back buffer, which
// paintEvent puts on the screen.
//
// Coordinates: control = (bitmap - position) x ZoomIn / ZoomOut and bitmap =
// control x ZoomOut / ZoomIn + position, whole-number division cutting toward
// zero. Rectangles in bitmap pixels are QRects whose right edge is
// x() + width() (exclusive), as Windows rectangles are.
//
// Ownership: the view owns Mask, SubBitmap, SubMask and BackBitmap; Bitmap
// belongs to whoever set it.
#pragma once

#include "imaging/UnionBitmap.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class VQImage;

using TNotifyEvent = std::function<void(VQImage* sender)>;
// (Sender, button, keyboard modifiers, x, y): a press or release on the view.
using TImageMouseEvent =
    std::function<void(VQImage* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
// (Sender, keyboard modifiers, x, y): the pointer moved over the view.
using TImageMouseMoveEvent = std::function<void(VQImage* sender, Qt::KeyboardModifiers shift, int x, int y)>;
using TPaintDCEvent = std::function<void(VQImage* sender, HDC dc)>;
using TPaintCursorEvent = std::function<void(VQImage* sender, HDC dc, int x, int y)>;
// (dcMemV, px, py, vw, vh): a drawing over a part of the view.
using TAreaPaintEvent = std::function<void(HDC dc, int px, int py, int vw, int vh)>;
using TReflectionPaintEvent = std::function<void(
    const QRect& rtReflectionRange, TSarvikBitmap* screenBitmap, int nPositionX, int nPositionY, double dZoom)>;
using TReflectionRectPaintEvent = std::function<void(const QRect& rtReflectionRange, HDC dcViewRect,
    int nViewWidth, int nViewHeight, int nViewBitsPerPixel, double dZoom, const QRect& rtRealRect, bool bShowOnly)>;
using TReflectionGridPaintEvent = std::function<void(
    HDC dcSrc, const QRect& rtReflectionRange, int nPositionX, int nPositionY, double dZoom)>;

class VQImage : public QWidget {
    Q_OBJECT
public:
    explicit VQImage(QWidget* parent = nullptr);
    ~VQImage() override;

    // Draws the control into its back buffer; nothing here.
    virtual void Paint();
    // Marks the whole control for a Paint at the next paint event. Code that
    // changed what a view shows invalidates it this way: a plain update()
    // may be taken for the screen showing a rectangle drawn straight into
    // the buffer.
    void Invalidate();
    // Asked after a scroll or zoom change: true when the view must repaint
    // and OnPositionChange fire.
    virtual bool PositionChange();
    // Called by bitmaps of the view that change.
    virtual void PropertyChange();

    // The control's device context: its back buffer.
    HDC GetCanvas();
    LumoraBitmap* getBitmap() const { return Bitmap; }
    int GetZoomIn();
    int GetZoomOut();
    int GetCanvasWidth() const;
    int GetCanvasHeight() const;
    QPoint GetCrossPos() const { return CrossPos; }
    QPoint GetReflectionPos() const { return ReflectionPos; }

    // Ignored with a ParentImage or an unchanged value.
    void SetGrid(bool value);
    void SetGridColor(uint32_t value);
    void SetGridGapX(double value);
    void SetGridGapY(double value);
    void SetGridMark(int value);
    void SetGridMarkColor(uint32_t value);

    // Takes ownership; frees the mask it replaces. A null mask also turns
    // the overlay off.
    void SetMask(TUnionBitmap* mask);
    // Without a mask: returns null and does not take `mask`. Otherwise the
    // view takes `mask` and hands back the old one, unfreed.
    TUnionBitmap* ReplaceMask(TUnionBitmap* mask);
    void SetMaskEnabled(bool enabled);
    // Turning it on makes two empty sub bitmaps; any change frees the old.
    void SetSubEnabled(bool enabled);
    void SetSubVisible(bool visible);
    void SetCrossLine(bool value);

    void SetPositionX(int x);
    void SetPositionY(int y);
    void SetPosition(int x, int y);
    void SetPosition(const QPoint& p) { SetPosition(p.x(), p.y()); }
    // Re-applies the bounds after a resize, without snapping.
    void SetPosition();
    // Keeps the bitmap point under `point` (the control's centre without
    // one) where it is.
    void SetZoom(int zoomIn, int zoomOut, const QPoint* point = nullptr);
    void SetZoom(int zoomIn, int zoomOut, const QPoint& point) { SetZoom(zoomIn, zoomOut, &point); }

    bool LoadFromFile(const QString& path);

    // The marching outline patterns, 8 x 8 1-bit stripes; loaded while at
    // least one view exists.
    static int InstanceCount() { return FInstance; }
    static TSarvikBitmap* FrameRgnPattern(int n);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TImageMouseEvent OnMouseDown;
    TImageMouseMoveEvent OnMouseMove;
    TImageMouseEvent OnMouseUp;
    LumoraBitmap* Bitmap = nullptr;
    uint32_t Color = 0;  // 0x00BBGGRR; the button face colour by default
    bool CoordinationTransfer = false;
    bool Grid = false;
    bool CrossLineActive = false;
    bool CrossLine = false;
    QPoint CrossPos;
    QPoint ReflectionPos;
    uint32_t GridColor = 0;
    double GridGapX = 1.0;
    double GridGapY = 1.0;
    int GridMark = 0;
    uint32_t GridMarkColor = 0;
    int OffsetY = 0;
    std::unique_ptr<TUnionBitmap> Mask;  // the view mask: non-zero byte / set bit = masked
    bool MaskEnabled = false;
    VQImage* ParentImage = nullptr;
    int PositionX = 0;
    int PositionY = 0;
    int ZoomIn = 1;
    int ZoomOut = 1;
    int FramePhase = 0;
    std::unique_ptr<TUnionBitmap> SubMask;
    std::unique_ptr<TUnionBitmap> SubBitmap;  // the sub view image, or none
    std::unique_ptr<TUnionBitmap> BackBitmap;  // the background composite, or none
    QRect SubRect;
    bool SubEnabled = false;
    bool SubVisible = false;
    bool SubCanvasSized = false;
    TNotifyEvent OnPaint;
    TNotifyEvent OnPositionChange;
    TPaintDCEvent OnPaintZoom;
    TPaintDCEvent OnPaintLocate;
    TPaintCursorEvent OnPaintCursor;
    TPaintDCEvent OnPaintCrossLine;
    TPaintDCEvent OnPaintIndexPoint;
    TPaintDCEvent OnPaintVectorReflectIndexPoint;
    TAreaPaintEvent OnPaintVector;
    TAreaPaintEvent OnPaintLowerVector;
    TAreaPaintEvent OnPaintUpperVector;
    TAreaPaintEvent OnPaintDirectly;
    TAreaPaintEvent OnFullViewRectPaint;
    TAreaPaintEvent OnLayerGridRectPaint;
    TReflectionPaintEvent OnReflectionPaint;
    TReflectionRectPaintEvent OnReflectionRectPaint;
    TReflectionGridPaintEvent OnReflectionGridPaint;
    bool Reflection = false;
    bool ReflectionGridVisible = false;
    int ReflectionKind = 0;  // 1: the mirrored canvas doubles the height; else the width
    QRect ReflectionRange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The mouse handlers: they raise OnMouseDown, OnMouseMove and OnMouseUp
    // with control coordinates; descendants may pass other coordinates on.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The coordinates the three handlers raise for control point (x, y):
    // the control's own here; views that map to their bitmap say so.
    virtual QPoint MapMouse(int x, int y) { return QPoint(x, y); }

    // Runs Paint, then invalidates: what every setter does.
    void repaintNow();
    // Shows what was drawn straight into the back buffer: a paint event for
    // such areas alone puts the buffer on the screen without a Paint, unless
    // the view was invalidated meanwhile.
    void showDirect(const QRect& area);
    // A grid setting changed; descendants that keep the grid in a cache
    // drop the cache here.
    virtual void GridChanged();
    // The control's pixels: Format_RGB32, the control's size.
    QImage& controlImage();

private:
    void positionChanged(bool askPositionChange);
    void firePositionChange();
    int clampX(int x);
    int clampY(int y);

    static int FInstance;
    static std::array<std::unique_ptr<TSarvikBitmap>, 8> bmFrameRgn;

    QImage control_;
    std::unique_ptr<gdi::DeviceContext> canvas_;
    QRegion directOnly_;  // areas whose buffer is current without a Paint
    bool invalidated_ = false;
};
