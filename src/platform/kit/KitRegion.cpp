#include "platform/kit/KitRegion.h"

#include "platform/kit/KitPixels.h"

#include <new>
#include <vector>

namespace kit {

bool HasRegion(const KitBitmap& bmp)
{
    return bmp.region && !bmp.region->area().isEmpty();
}

int FreeRegion(KitBitmap& bmp)
{
    bmp.region.reset();
    return Success;
}

QRect GetRegionBounds(const KitBitmap& bmp)
{
    return bmp.region ? bmp.region->area().boundingRect() : QRect();
}

int GetRegionHandle(const KitBitmap& bmp, QRegion& out)
{
    if (!HasRegion(bmp)) {
        out = QRegion();
        return Failure;
    }
    out = bmp.region->area();
    return Success;
}

int SetRegionHandle(KitBitmap& bmp, const QRegion& region, int mode)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    const QRegion whole(0, 0, bmp.width, bmp.height);
    QRegion result;
    switch (mode) {
    case RegionSet:
        result = region.intersected(whole);
        break;
    case RegionOr:
        result = region.intersected(whole);
        if (bmp.region)
            result = result.united(bmp.region->area());
        break;
    case RegionSetNot:
        result = whole.subtracted(region);
        break;
    default:
        return ErrorBadArgument;
    }
    try {
        if (result.isEmpty())
            bmp.region.reset();
        else
            bmp.region = std::make_shared<KitRegion>(result);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
    return Success;
}

int SetRegionRect(KitBitmap& bmp, const QRect& rect, int mode)
{
    return SetRegionHandle(bmp, QRegion(rect.normalized()), mode);
}

int SetRegionEllipse(KitBitmap& bmp, const QRect& rect, int mode)
{
    return SetRegionHandle(bmp, QRegion(rect.normalized(), QRegion::Ellipse), mode);
}

int SetRegionMask(KitBitmap& bmp, const KitBitmap& mask, int mode)
{
    if (!mask.allocated)
        return ErrorBadArgument;
    try {
        return SetRegionHandle(bmp, RegionFromMask(mask), mode);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

namespace {

// Runs [left, right) of the non-zero pixels of one row.
void rowRuns(const KitBitmap& mask, int32_t y, std::vector<uint8_t>& scratch, std::vector<QRect>& runs)
{
    runs.clear();
    const int bpp = mask.bitsPerPixel;
    const int n = detail::pixelBytes(bpp);
    const uint8_t* p = mask.row(y);
    if (bpp < 8) {
        detail::unpackRow(p, bpp, mask.width, scratch.data());
        p = scratch.data();
    }
    int32_t x = 0;
    auto set = [&](int32_t i) {
        const uint8_t* q = p + size_t(i) * size_t(n);
        for (int c = 0; c < std::min(n, 3); ++c)
            if (q[c])
                return true;
        return false;
    };
    while (x < mask.width) {
        while (x < mask.width && !set(x))
            ++x;
        const int32_t start = x;
        while (x < mask.width && set(x))
            ++x;
        if (x > start)
            runs.emplace_back(start, y, x - start, 1);
    }
}

bool sameSpans(const std::vector<QRect>& a, const std::vector<QRect>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left() != b[i].left() || a[i].width() != b[i].width())
            return false;
    return true;
}

} // namespace

QRegion RegionFromMask(const KitBitmap& mask)
{
    if (!mask.allocated)
        return QRegion();
    // Rows with the same runs as the row above extend the band above, which
    // keeps the rectangle list in the banded form setRects() requires.
    std::vector<QRect> rects, band, runs;
    std::vector<uint8_t> scratch(size_t(mask.width));
    auto flush = [&] {
        rects.insert(rects.end(), band.begin(), band.end());
        band.clear();
    };
    for (int32_t y = 0; y < mask.height; ++y) {
        rowRuns(mask, y, scratch, runs);
        if (!band.empty() && sameSpans(band, runs) && band.front().bottom() == y - 1) {
            for (QRect& r : band)
                r.setBottom(y);
            continue;
        }
        flush();
        band = runs;
    }
    flush();
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

} // namespace kit
