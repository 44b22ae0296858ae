// The region a kit bitmap carries: the selection the kit clips fills with.
// A region always lies inside its bitmap; setting one clips it to the
// bitmap's rectangle, so the complement mode works within the bitmap.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <QPointF>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <vector>

namespace kit {

class KitRegion {
public:
    explicit KitRegion(const QRegion& area) : area_(area) {}
    const QRegion& area() const { return area_; }

private:
    QRegion area_;
};

// Combine modes of the region setters.
constexpr int RegionSet = 1;     // replaces the region
constexpr int RegionAndNot = 3;  // takes the new region out of it
constexpr int RegionOr = 4;      // adds to it
constexpr int RegionSetNot = 6;  // replaces it by the complement within the bitmap

bool HasRegion(const KitBitmap& bmp);
int FreeRegion(KitBitmap& bmp);
// Bounding rectangle of the region; an empty rectangle without one.
QRect GetRegionBounds(const KitBitmap& bmp);
// The region as a region handle (empty when the bitmap has none).
int GetRegionHandle(const KitBitmap& bmp, QRegion& out);

int SetRegionHandle(KitBitmap& bmp, const QRegion& region, int mode);
int SetRegionRect(KitBitmap& bmp, const QRect& rect, int mode);
// The ellipse inscribed in `rect`: the pixels whose centres lie inside or on
// it (see EllipseRegion).
int SetRegionEllipse(KitBitmap& bmp, const QRect& rect, int mode);
// Pixels of `mask` (any depth) that are not 0 make the region; the mask's
// top-left pixel lies on the bitmap's (0, 0).
int SetRegionMask(KitBitmap& bmp, const KitBitmap& mask, int mode);

// Region of the set pixels of a mask, built from row runs.
QRegion RegionFromMask(const KitBitmap& mask);

// The pixels of `rect` whose centres lie inside or on the inscribed ellipse.
// A one-pixel rectangle gives that pixel.
QRegion EllipseRegion(const QRect& rect);

// Appends the points of a cubic from p0 to p3 whose two control points are
// both c, cut into lines that stay within a quarter pixel of it (p0 itself is
// not appended).
void FlattenCubic(const QPointF& p0, const QPointF& c, const QPointF& p3, std::vector<QPointF>& out);
// The region of a closed outline filled even-odd by pixel centres: pixel
// (x, y) is inside when the point (x + 0.5, y + 0.5) is.
QRegion PolygonRegion(const std::vector<QPointF>& outline);

// The union of rectangles (overlaps allowed), in one pass over their rows.
QRegion RegionFromRects(const std::vector<QRect>& rects);

// Builds a region row by row, top to bottom: each row's runs [left, right),
// sorted and disjoint; rows with the same runs as the row above join its
// band, so a shape of any height costs one rectangle per run.
class RegionRows {
public:
    // Rows must come in increasing y; a row without runs may be skipped.
    void addRow(int32_t y, const int32_t* runs, size_t runCount);
    // The set pixels of a 1-bit row (most significant bit first) as row y.
    void addBitRow(int32_t y, const uint8_t* bits, int32_t width);
    QRegion take();
    size_t rectCount() const { return rects_.size(); }

private:
    std::vector<QRect> rects_;
    std::vector<int32_t> runs_;
    size_t bandStart_ = 0;  // first rectangle of the last band
    int32_t bandBottom_ = 0;  // last row of the last band
};

} // namespace kit
