// An image view over one whole bitmap of its own: the picture at the view's
// zoom and scroll position, or stretched over the control, or repeated side
// by side to fill it (each copy's left and top edge in BorderColor while the
// grid is on), with the mask laid over by exclusive-or, the marching outline
// of the bitmap's region, repaints of one bitmap rectangle and a paint of
// the whole bitmap into another context.
//
// Every zoomed paint composes in one off-screen picture of the destination
// size and reaches the control in a single copy. The source extent is
// lowered to a multiple of ZoomOut, so a screen pixel never covers part of a
// pixel group. Stretch wins over Repeat.
//
// Owners fill the bitmap through getBitmap(); any change of it (a new size,
// a new palette) invalidates the view.
#pragma once

#include "imaging/SarvikBitmap.h"
#include "imaging/TileRect.h"
#include "views/VQImage.h"

#include <functional>
#include <memory>

// (Sender, dc, isrect, x, y): the owner draws on the off-screen picture;
// isrect with the bitmap corner of a repainted rectangle.
using TPaintRangeEvent = std::function<void(VQImage* sender, HDC dc, bool isrect, int x, int y)>;
// (dc, x, y, data): drawing in bitmap pixels, dc's origin at bitmap (x, y).
using TRectEditPaintEvent = std::function<void(HDC dc, int x, int y, void* data)>;
// (Sender, dc): drawing over a copy of what the control shows.
using TViewEditPaintEvent = std::function<void(VQImage* sender, HDC dc)>;

class VQDezudezImage : public VQImage {
    Q_OBJECT
public:
    explicit VQDezudezImage(QWidget* parent = nullptr);
    ~VQDezudezImage() override;

    TSarvikBitmap* getBitmap() const { return owned_.get(); }

    // Nothing when equal; else store and repaint.
    void SetBorderColor(uint32_t value);
    void SetRepeat(bool value);
    void SetStretch(bool value);

    void Paint() override;
    bool PositionChange() override;
    void PropertyChange() override;

    void PaintTop(kit::KitBitmap& kit);
    void PaintTopMask(kit::KitBitmap& kit);
    void PaintRepeatTop(kit::KitBitmap& kit);
    void PaintRepeatTopMask(kit::KitBitmap& kit);
    void PaintStretch(kit::KitBitmap& kit);
    void PaintStretchMask(kit::KitBitmap& kit);

    // Tiles width x height at (x, y) of dc with the tileW x tileH picture of
    // src, the first band and column starting at source (startX, startY).
    // Callers pass startX < tileW, startY < tileH and positive tile sizes.
    static void RepeatBitBlt(HDC dc, int x, int y, int width, int height, HDC src, int tileW, int tileH, int startX,
        int startY);

    // The next phase of the marching outline of the bitmap's region; 0 when
    // there is none to draw.
    int OutlineBitmapRgn(bool kitFrame);
    // Repaints only the bitmap rectangle (left, top, right, bottom; right and
    // bottom excluded) of the view.
    void RectPaint(const TileRect& rect);
    // As RectPaint, letting callback draw on the rectangle at bitmap scale
    // before it is zoomed.
    void RectEditPaint(const TileRect& rect, const TRectEditPaintEvent& callback, void* data);
    // Lets callback draw over a copy of what the control shows, then puts
    // the copy back in one step.
    void PaintImageEdit(const TViewEditPaintEvent& callback);
    // The whole bitmap into dc at zoomIn : zoomOut.
    void FullViewPaint(HDC dc, int zoomIn, int zoomOut);

    int BitmapToCanvasX(int x);
    int BitmapToCanvasY(int y);
    // x measured from the visible start of a rectangle that begins at left.
    int RectBitmapToRectCanvasX(int x, int left);
    int RectBitmapToRectCanvasY(int y, int top);
    // With Repeat, the pixel of the picture under any copy.
    int CanvasToBitmapX(int x);
    int CanvasToBitmapY(int y);

    uint32_t BorderColor = 0;  // 0x00BBGGRR
    bool Repeat = false;
    bool Stretch = false;
    TPaintRangeEvent OnPaintRange;

protected:
    QPoint MapMouse(int x, int y) override;

private:
    struct Extent;
    kit::KitBitmap* kitHandle() const;
    kit::KitBitmap* maskHandle() const;
    // Parent zoom and grid flag; the zoom pair.
    void commonSetUp();
    void paintTop(kit::KitBitmap& kit, bool masked);
    void paintRepeat(kit::KitBitmap& kit, bool masked);
    void paintStretch(kit::KitBitmap& kit, bool masked);
    // The grid origin of a picture whose top-left shows bitmap (x, y).
    QPointF gridOrigin(double x, double y);
    void drawGrid(HDC dc, int width, int height, double x, double y, const uint32_t* border);
    // The checks and geometry RectPaint and RectEditPaint share; false when
    // nothing of the rectangle shows.
    bool rectGeometry(const TileRect& rect, Extent& out);

    std::unique_ptr<TSarvikBitmap> owned_;
};
