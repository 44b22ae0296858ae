// The region a kit bitmap carries: the selection the kit clips fills with.
// A region always lies inside its bitmap; setting one clips it to the
// bitmap's rectangle, so the complement mode works within the bitmap.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <QRect>
#include <QRegion>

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
// The ellipse inscribed in `rect`.
int SetRegionEllipse(KitBitmap& bmp, const QRect& rect, int mode);
// Pixels of `mask` (any depth) that are not 0 make the region; the mask's
// top-left pixel lies on the bitmap's (0, 0).
int SetRegionMask(KitBitmap& bmp, const KitBitmap& mask, int mode);

// Region of the set pixels of a mask, built from row runs.
QRegion RegionFromMask(const KitBitmap& mask);

} // namespace kit
