// Mirror drawing: one half of a rectangle of the design (the working half)
// shown beside its live mirror image. The mirror area is what the view shows
// while mirror drawing is on; view coordinates are mirror-area coordinates,
// and tools map them into the design with MirrorPoint, MirrorRect or
// ClipToWorkingHalf and edit only the working half.
//
// Invariant: nothing is mirrored into the design before MirrorIntoImage or
// MirrorIntoSubImage; the saved copies hold the source rectangle as it was at
// Setup and are never refreshed. Every operation that makes copies makes all
// of them before it writes into the design, so a copy that cannot be made
// leaves the design as it was.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"
#include "imaging/UnionBitmap.h"

#include <QPoint>
#include <cstdint>
#include <memory>

class TReflection {
public:
    // Axis: which line the halves mirror about.
    enum : int32_t { AxisHorizontal = 1, AxisVertical = 2 };
    // Side: where the working half lies in the mirror area.
    enum : int32_t { SideTop = 0, SideLeft = 1, SideRight = 2, SideBottom = 3 };

    TReflection();
    ~TReflection();
    TReflection(const TReflection&) = delete;
    TReflection& operator=(const TReflection&) = delete;

    // Computes the geometry from the rectangle and takes the saved copies of
    // the image (and of the mask, when there is one). getImage keeps the
    // rectangle whole as the working half and mirrors it beside itself (type
    // 1 right, 2 left, 0 below, 3 above); otherwise the rectangle is split
    // in two at its middle and side names the working half. ErrNoMemory when
    // a copy cannot be made or the working half would hold no pixel.
    TMessageCode Setup(TUnionBitmap* image, TUnionBitmap* mask, const TileRect& rect, int32_t axis, bool getImage,
        int32_t type, int32_t side);

    // Each stores only a changed value.
    void SetScale(double scale);
    void SetViewLeft(int32_t left);
    void SetViewTop(int32_t top);
    void SetUndoLevel(int32_t level) { UndoLevel = level; }

    // The mirror view at the current scroll position and scale, into a bitmap
    // of the view's screen: the working half and its mirror, straight from
    // the design's rows.
    bool PaintView(TSarvikBitmap& destination);
    // The mirror view under a view rectangle (mirror-area coordinates), into
    // the device context at (0, 0) at the scale: both halves, each the way
    // PaintView shows it.
    void PaintMirrorRect(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, double scale, bool unused);
    // The mirror axis as a black dash-dot line: the first multiple of the
    // rectangle's size beyond the scroll position (viewX, viewY).
    void DrawAxis(HDC dc, int32_t viewX, int32_t viewY, double scale, const TileRect& rect);

    // The whole mirror area into fresh bitmaps (the mask only when one is
    // given and the design has a mask).
    TMessageCode BuildMirrorImage(TUnionBitmap& image, TUnionBitmap* mask);
    // Writes the reversed working half into the design beside it, through
    // line access (captured by the open history step).
    TMessageCode MirrorIntoImage(TUnionBitmap& image, TUnionBitmap* mask);
    // The whole mirror area as a floating image and its mask (0 inside).
    TMessageCode MirrorIntoSubImage(TUnionBitmap& subImage, TUnionBitmap& subMask);

    // A view point as a design point. A coordinate in the mirrored half, past
    // the far edge of the area or before its near edge comes back negative,
    // its magnitude the distance past the axis or edge (-1 the first column
    // or row past it). The upper limits are inclusive: x = HalfW on the left
    // side maps to the working half's right edge, one past its last column.
    QPoint MirrorPoint(int32_t x, int32_t y) const;
    // A view rectangle cut to the working half, in view coordinates; false
    // when nothing of it lies there.
    bool ClipToWorkingHalf(const TileRect& view, TileRect& out) const;
    // A view rectangle (x1, y1, x2, y2) as a design rectangle inside the
    // working half; the answer is how far the start was cut at the left and
    // top, which a caller adds to its source position.
    QPoint MirrorRect(const TileRect& view, TileRect& out) const;

    // The working half and the mirror area in design coordinates.
    TileRect WorkingHalf() const { return Work; }
    TileRect MirrorArea() const { return Area; }
    TileRect SourceRect() const { return Source; }
    // The working half in view coordinates.
    TileRect WorkingHalfInView() const;
    // Whether the mirror area lies inside an image of that size.
    bool AreaInside(int32_t width, int32_t height) const;

    // Fields, in the order of the data model.
    std::unique_ptr<RGBQUAD[]> Palette;  // 256 entries, 8-bit designs only
    int32_t HalfW = 0;
    int32_t HalfH = 0;
    int32_t ViewLeft = 0;  // the view's scroll position, mirror-area units
    int32_t ViewTop = 0;
    double Scale = 1.0;
    int32_t FullW = 0;  // the mirror area's size
    int32_t FullH = 0;
    int32_t UndoLevel = 0;  // history steps at the start, plus 1
    // The history step in effect when the run started (none on an empty
    // history); Cancel takes back every step made after it.
    const void* StartStep = nullptr;
    int32_t Axis = AxisVertical;
    int32_t Side = 0;
    TileRect Source;  // the rectangle given to Setup
    TileRect Area;  // the mirror area
    TileRect Work;  // the working half
    TUnionBitmap* Image = nullptr;  // not owned
    TUnionBitmap* Mask = nullptr;  // not owned, may be none
    std::unique_ptr<TUnionBitmap> SavedImage;
    std::unique_ptr<TUnionBitmap> SavedMask;
    QPoint SavedScroll;  // the view's scroll position before the mirror view

private:
    // The mirror view from view point (left, top) on, at the scale, into the
    // destination at (0, 0).
    bool paintFrom(TSarvikBitmap& destination, double left, double top, double scale) const;
    // Copies the working half of a bitmap into a fresh one of its depth.
    TMessageCode copyWorkingHalf(TUnionBitmap& source, TUnionBitmap& copy) const;
    // Writes a copy of the working half reversed into the halves' mirror
    // place of the target.
    bool writeReversed(TUnionBitmap& target, TUnionBitmap& copy) const;
    // The working half and its reversal side by side into a bitmap of the
    // mirror area's size.
    bool buildArea(TUnionBitmap& target, TUnionBitmap& source) const;
};
