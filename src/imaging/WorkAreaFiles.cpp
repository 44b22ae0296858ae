// Selections from mask bitmaps, and region files: a u32 byte count n, then n
// bytes of region data (a 32-byte header: size 32, type 1, rectangle count,
// rectangle bytes, bounds; then left, top, right, bottom per rectangle, all
// little-endian i32/u32). A file is parsed whole before the selection is
// touched, so a damaged one leaves the selection as it was.
#include "imaging/WorkArea.h"

#include "imaging/DocumentHost.h"
#include "platform/BinaryStream.h"
#include "platform/kit/KitRegion.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace {

constexpr uint32_t HeaderBytes = 32;
constexpr uint32_t RectBytes = 16;
constexpr uint32_t RectanglesType = 1;
// Limits the byte count a file may claim, and with it the rectangle count, before memory is
// reserved.
constexpr uint32_t MaxRegionBytes = 256u << 20;
// With edges within plus or minus 2^24, a width is at most 2^25, so right - left can't overflow.
constexpr int32_t MaxCoordinate = 1 << 24;

// Collects row runs into y-x banded rectangles; rows with the same runs as
// the band above extend it.
class BandBuilder {
public:
    // Rows must arrive in rising y, with runs in rising x. Rows 3 and 4 with the same run become
    // one rectangle two rows high; a row without runs ends the band. The vector may be swapped
    // away, so the caller clears it before each use.
    void row(int32_t y, std::vector<QRect>& runs)
    {
        if (!band_.empty() && band_.front().bottom() == y - 1 && sameSpans(runs)) {
            for (QRect& r : band_)
                r.setBottom(y);
            return;
        }
        flush();
        band_.swap(runs);
    }
    QRegion region()
    {
        flush();
        QRegion out;
        // setRects expects sorted, non-overlapping bands whose rectangles share top and height.
        // Storing whole bands in row order meets that.
        if (!rects_.empty())
            out.setRects(rects_.data(), int(rects_.size()));
        return out;
    }

private:
    // Compares horizontal extents only, since the band and the new row differ in y by design.
    bool sameSpans(const std::vector<QRect>& runs) const
    {
        if (runs.size() != band_.size())
            return false;
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i].left() != band_[i].left() || runs[i].width() != band_[i].width())
                return false;
        return true;
    }
    void flush()
    {
        rects_.insert(rects_.end(), band_.begin(), band_.end());
        band_.clear();
    }
    std::vector<QRect> band_;
    std::vector<QRect> rects_;
};

// The region carrier of the bitmap the selection is made on, made when first needed.
kit::KitBitmap* selectionCarrierOf(TUnionBitmap* bitmap)
{
    TSarvikBitmap* carrier = bitmap ? bitmap->UseRegionBitmap() : nullptr;
    return carrier ? carrier->GetHandle() : nullptr;
}

// The active document's image comes before the fallback, which serves when there is no document,
// layer set or active image.
TUnionBitmap* activeBitmap(TUnionBitmap* fallback)
{
    const IDocumentHost* document = ActiveDocument();
    const ILayeredImage* layers = document ? document->DocumentLayers() : nullptr;
    if (TUnionBitmap* image = layers ? layers->ActiveImage() : nullptr)
        return image;
    return fallback;
}

// Handles 1 and 8 bits only; setFromMask turns other depths away before calling it.
bool maskPixelClear(const uint8_t* row, int32_t x, int bpp)
{
    if (bpp == 1)
        return (row[x >> 3] & (0x80 >> (x & 7))) == 0;
    return row[x] == 0;
}

// Union of many rectangles, pairwise so that the cost stays near n log n.
QRegion uniteAll(const std::vector<QRect>& rects, size_t first, size_t count)
{
    if (count == 0)
        return QRegion();
    if (count == 1)
        return QRegion(rects[first]);
    const size_t half = count / 2;
    // Halving keeps the recursion shallow: 1000 rectangles need about 10 levels.
    return uniteAll(rects, first, half).united(uniteAll(rects, first + half, count - half));
}

std::optional<QRegion> readRegionFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    platform::BinaryReader in(file);
    const uint32_t n = in.u32();
    if (!in.ok() || n < HeaderBytes || n > MaxRegionBytes || qint64(n) > in.remaining())
        return std::nullopt;
    const uint32_t size = in.u32();
    const uint32_t type = in.u32();
    const uint32_t count = in.u32();
    in.u32();  // rectangle bytes: some writers leave it 0
    in.skip(16);  // bounds: recomputed from the rectangles
    // Dividing the space left, rather than multiplying count, avoids overflow: n = 64 leaves room
    // for two rectangles, so a count of 3 is refused.
    if (!in.ok() || size != HeaderBytes || type != RectanglesType || count > (n - HeaderBytes) / RectBytes)
        return std::nullopt;
    std::vector<QRect> rects;
    rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t left = in.i32();
        const int32_t top = in.i32();
        const int32_t right = in.i32();
        const int32_t bottom = in.i32();
        if (!in.ok() || left > right || top > bottom || left < -MaxCoordinate || top < -MaxCoordinate
            || right > MaxCoordinate || bottom > MaxCoordinate)
            return std::nullopt;
        // Reversed edges reject the file, but a rectangle of zero width or height is merely
        // dropped. A file holding just those yields an empty region, which is not a failure.
        if (left < right && top < bottom)
            rects.emplace_back(left, top, right - left, bottom - top);
    }
    // The union accepts rectangles in any order, overlapping or not, so the file need not be
    // banded.
    return uniteAll(rects, 0, rects.size());
}

} // namespace

void VQWorkArea::SetFromMask(TUnionBitmap& mask, int32_t left, int32_t top, int32_t right, int32_t bottom,
    SelectionMode mode)
{
    setFromMask(mask, left, top, right, bottom, true, mode);
}

void VQWorkArea::SetFromMaskUnclipped(TUnionBitmap& mask, int32_t left, int32_t top, int32_t right, int32_t bottom,
    SelectionMode mode)
{
    setFromMask(mask, left, top, right, bottom, false, mode);
}

void VQWorkArea::setFromMask(TUnionBitmap& mask, int32_t left, int32_t top, int32_t right, int32_t bottom,
    bool clip, SelectionMode mode)
{
    TUnionBitmap* image = activeBitmap(CurrentBitmap());
    kit::KitBitmap* carrier = selectionCarrierOf(image);
    if (!carrier || (mask.BitsPerPixel != 8 && mask.BitsPerPixel != 1))
        return;
    const int32_t width = image->Width;
    const int32_t height = image->Height;
    // Clipping also moves the mask's origin, because mask columns are counted from left. With left
    // = -5, clipping puts mask column 0 on image column 0; unclipped, image column 0 reads mask
    // column 5.
    if (clip) {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, width);
        bottom = std::min(bottom, height);
    }
    if (!mask.BeginLineAccess())
        return;
    // Selected pixels are those whose mask pixel is 0.
    const int32_t x0 = std::max(left, 0);
    // Even unclipped, the scan stays within both the image and the mask, so neither is indexed out
    // of range.
    const int32_t x1 = std::min({right, width, left + mask.Width});
    BandBuilder bands;
    std::vector<QRect> runs;
    for (int32_t y = std::max(top, 0); y < std::min({bottom, height, top + mask.Height}); ++y) {
        const uint8_t* row = mask.ReadLine(y - top);
        // An unreadable row ends the scan; the rows gathered so far still form the selection.
        if (!row)
            break;
        runs.clear();
        for (int32_t x = x0; x < x1;) {
            // Skips unselected pixels, then measures the zeros that follow. With left = 10, mask
            // pixels 0, 0, 255, 0 give runs at 10 (width 2) and 13 (width 1).
            while (x < x1 && !maskPixelClear(row, x - left, mask.BitsPerPixel))
                ++x;
            const int32_t start = x;
            while (x < x1 && maskPixelClear(row, x - left, mask.BitsPerPixel))
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
        bands.row(y, runs);
    }
    mask.EndLineAccess();
    kit::SetRegionHandle(*carrier, bands.region(), mode == SelectionMode::Add ? kit::RegionOr : kit::RegionSet);
    // Reads the result back because in add mode the carrier holds the earlier region as well as
    // the new one.
    syncFromCarrier(*carrier);
}

bool VQWorkArea::LoadRegionFile(kit::KitBitmap* target, const QString& fileName, bool keepPosition,
    SelectionMode mode)
{
    if (!target)
        return false;
    std::optional<QRegion> region;
    try {
        region = readRegionFile(fileName);
    } catch (const std::bad_alloc&) {
        // Running out of memory while reading counts as a failed load, before the target has been
        // touched.
        return false;
    }
    if (!region)
        return false;
    PutBackRegion(target, std::move(*region), keepPosition, mode);
    return true;
}

void VQWorkArea::PutBackRegion(kit::KitBitmap* target, QRegion region, bool keepPosition, SelectionMode mode)
{
    if (!target)
        return;
    // Moving comes before cutting: on an image 800 wide, a region at columns 900 to 950 survives
    // when moved to 0, but would be lost if cut first.
    if (!keepPosition)
        region.translate(-region.boundingRect().topLeft());
    if (TUnionBitmap* image = activeBitmap(CurrentBitmap()))
        region = region.intersected(QRect(0, 0, image->Width, image->Height));
    if (mode == SelectionMode::Replace && kit::HasRegion(*target))
        kit::FreeRegion(*target);
    // ApplyRegion also rebuilds the mask when the target is the current carrier.
    ApplyRegion(target, region, mode);
}

bool SaveRegionFile(kit::KitBitmap* source, const QString& fileName)
{
    if (!source)
        return false;
    QRegion region;
    kit::GetRegionHandle(*source, region);
    const uint32_t count = uint32_t(region.rectCount());
    const QRect bounds = region.boundingRect();
    // QSaveFile replaces the existing file only on commit, so a failed write leaves the old one in
    // place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    platform::BinaryWriter out(file);
    // This count leaves out its own four bytes: two rectangles give 64, in a file of 68 bytes.
    out.u32(HeaderBytes + count * RectBytes);
    out.u32(HeaderBytes);
    out.u32(RectanglesType);
    out.u32(count);
    out.u32(count * RectBytes);
    out.i32(bounds.left());
    out.i32(bounds.top());
    // Right and bottom are stored one past the end, as readRegionFile expects; QRect's right() is
    // one less. Left 10 and width 5 are written as 10 and 15.
    out.i32(bounds.left() + bounds.width());
    out.i32(bounds.top() + bounds.height());
    for (const QRect& r : region) {
        out.i32(r.left());
        out.i32(r.top());
        out.i32(r.left() + r.width());
        out.i32(r.top() + r.height());
    }
    // Write errors are checked once here, before anything can replace the old file.
    if (!out.ok()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AddRectToRegion(QRegion& region, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    try {
        // Right and bottom are exclusive: 2 to 5 adds three columns. A zero or negative size makes
        // an empty rectangle, which adds nothing yet still returns true.
        const QRegion rect(left, top, right - left, bottom - top);
        region = region.isEmpty() ? rect : region.united(rect);
    } catch (const std::bad_alloc&) {
        // The union is built apart and assigned afterwards, so region keeps its old value when
        // memory runs out.
        return false;
    }
    return true;
}
