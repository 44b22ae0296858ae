/*
 * Turns regions into the mask that pixel code tests, and edits the selection by region, rectangle,
 * ellipse or inversion. With a carrier at hand, an edit changes the carrier's kit region first and
 * then reads it back through syncFromCarrier, so SetRegion builds the mask from what the kit
 * holds. SelectsSpan and SelectedBytes only read the mask. Code that changes a carrier's region in
 * another way must sync afterwards, or the mask goes stale.
 */
#include "imaging/WorkArea.h"

#include "imaging/DocumentHost.h"
#include "imaging/MaskRowBits.h"
#include "platform/kit/KitRegion.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes of the region's data record: a 32-byte header and 16 per rectangle.
int64_t regionDataSize(const QRegion& region)
{
    return 32 + 16 * int64_t(region.rectCount());
}

kit::KitBitmap* carrierMadeFor(TUnionBitmap* bitmap)
{
    TSarvikBitmap* carrier = bitmap ? bitmap->UseRegionBitmap() : nullptr;
    return carrier ? carrier->GetHandle() : nullptr;
}

} // namespace

VQWorkArea::VQWorkArea(TUnionBitmap* const* owner) : Owner(owner) {}

VQWorkArea::~VQWorkArea()
{
    FreeMask();
    ClearHistory();
}

kit::KitBitmap* VQWorkArea::Carrier() const
{
    return carrierMadeFor(CurrentBitmap());
}

// Looks without creating: clearing or comparing carriers must not make one for a bitmap that never
// had a region.
kit::KitBitmap* VQWorkArea::ExistingCarrier() const
{
    const TUnionBitmap* bitmap = CurrentBitmap();
    return bitmap && bitmap->RegionBitmap ? bitmap->RegionBitmap->GetHandle() : nullptr;
}

// Bounds and Complex keep their last values, so test Mask before using them.
void VQWorkArea::FreeMask()
{
    Mask.reset();
    madeMask_.reset();
    wholeRect_ = false;
    maskRegion_ = QRegion();
}

void VQWorkArea::ClearHistory()
{
    History.clear();
}

bool VQWorkArea::SetRegion(const QRegion* region)
{
    // The old mask goes first, so a failure below leaves no mask rather than an outdated one.
    FreeMask();
    if (!region || region->isEmpty())
        return true;
    // 248 rectangles make exactly 4000 bytes and leave this 0; 249 make 4016 and set it to 1.
    Complex = regionDataSize(*region) > 4000 ? 1 : 0;
    Bounds = region->boundingRect();
    try {
        auto mask = std::make_unique<TSarvikBitmap>();
        const bool eight = MaskDepth == 8;
        RGBQUAD grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        if (!mask->Create(Bounds.width(), Bounds.height(), eight ? grey : nullptr, eight ? 8 : 1))
            return false;
        // A new bitmap is all 0 (outside); the region's rectangles are
        // disjoint: fill each one's rows.
        kit::KitBitmap& bmp = mask->KitHandle;
        for (const QRect& r : *region) {
            // Mask columns count from the left of Bounds. With Bounds starting at 10, a rectangle
            // covering 12 to 14 gives x0 = 2 and x1 = 5, one past its end. The row loop uses <=
            // because QRect's bottom() is inclusive.
            const int32_t x0 = r.left() - Bounds.left();
            const int32_t x1 = x0 + r.width();
            for (int32_t y = r.top() - Bounds.top(); y <= r.bottom() - Bounds.top(); ++y) {
                uint8_t* row = bmp.row(y);
                if (eight) {
                    std::memset(row + x0, 255, size_t(x1 - x0));
                } else {
                    SetMaskBits(row, x0, x1);
                }
            }
        }
        maskRegion_ = *region;
        Mask = std::move(mask);
        // Taken from Mask after the move, so both share one owner; maskMadeHere compares owners
        // and fails for a mask assigned later.
        madeMask_ = Mask;
        // A single rectangle fills its own bounding box, so the mask has no outside pixels and
        // SelectsSpan can skip reading it.
        wholeRect_ = region->rectCount() == 1;
    } catch (const std::bad_alloc&) {
        Mask.reset();
        return false;
    }
    return true;
}

bool VQWorkArea::syncFromCarrier(kit::KitBitmap& carrier)
{
    QRegion region;
    // A carrier whose region can't be read counts as no selection, so the mask is dropped too.
    if (kit::GetRegionHandle(carrier, region) != kit::Success)
        return SetRegion(nullptr);
    return SetRegion(&region);
}

bool VQWorkArea::SetRegionHandle(const QRegion& region)
{
    kit::KitBitmap* carrier = Carrier();
    if (!carrier)
        return SetRegion(&region);
    kit::SetRegionHandle(*carrier, region, kit::RegionSet);
    return syncFromCarrier(*carrier);
}

void VQWorkArea::ApplyRegion(kit::KitBitmap* target, const QRegion& region, SelectionMode mode)
{
    if (!target)
        return;
    kit::SetRegionHandle(*target, region, mode == SelectionMode::Add ? kit::RegionOr : kit::RegionSet);
    // The target may be some other bitmap; the mask follows only the current bitmap's carrier.
    if (target == ExistingCarrier())
        syncFromCarrier(*target);
}

void VQWorkArea::SetRect(const QRect& rect)
{
    kit::KitBitmap* carrier = Carrier();
    if (!carrier) {
        SetRegion(nullptr);
        return;
    }
    kit::FreeRegion(*carrier);
    kit::SetRegionRect(*carrier, rect, kit::RegionSet);
    syncFromCarrier(*carrier);
}

void VQWorkArea::SetShape(ILayeredImage* view, bool ellipse, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    kit::KitBitmap* carrier = carrierMadeFor(view ? view->ActiveImage() : CurrentBitmap());
    if (!carrier)
        return;
    // QRect built from two points includes both corners: x values 5 and 2 cover columns 2 to 5,
    // width 4, and equal corners still give one pixel.
    const QRect rect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    if (ellipse)
        kit::SetRegionEllipse(*carrier, rect, kit::RegionSet);
    else
        kit::SetRegionRect(*carrier, rect, kit::RegionSet);
    syncFromCarrier(*carrier);
}

void VQWorkArea::Invert()
{
    kit::KitBitmap* carrier = Carrier();
    if (!carrier)
        return;
    QRegion old;
    // The region is copied out before it is freed, because the inversion below is built from that
    // copy.
    kit::GetRegionHandle(*carrier, old);
    kit::FreeRegion(*carrier);
    kit::SetRegionHandle(*carrier, old, kit::RegionSetNot);
    syncFromCarrier(*carrier);
}

void VQWorkArea::Clear(bool clearHistory)
{
    if (kit::KitBitmap* carrier = ExistingCarrier(); carrier && kit::HasRegion(*carrier))
        kit::FreeRegion(*carrier);
    // Runs even without a carrier, since SetRegionHandle can make a mask when there is none.
    SetRegion(nullptr);
    if (clearHistory)
        ClearHistory();
}

int32_t VQWorkArea::SelectsSpan(const uint8_t* maskRow, int32_t x, int32_t count, uint8_t* selected) const
{
    if (count <= 0)
        return 0;
    if (!maskRow || !Mask) {
        std::memset(selected, 0, size_t(count));
        return 0;
    }
    // The span's part on the mask: [first, last) of the span; none beside it.
    const int32_t first = std::clamp(-x, 0, count);
    // For a mask 10 wide, x = -2 and count = 16 give first = 2 and last = 12, so output bytes 0, 1
    // and 12 to 15 are zeroed and 10 mask pixels are read from column 0. Using first as the lower
    // limit makes a span wholly beside the mask come out empty instead of negative.
    const int32_t last = std::clamp(Mask->KitHandle.width - x, first, count);
    std::memset(selected, 0, size_t(first));
    std::memset(selected + last, 0, size_t(count - last));
    if (first == last)
        return 0;
    uint8_t* out = selected + first;
    const int32_t n = last - first, from = x + first;
    // Every pixel of a single rectangle's mask is selected.
    if (MaskIsWholeRect()) {
        std::memset(out, 1, size_t(n));
        return n;
    }
    int32_t hits = 0;
    if (Mask->KitHandle.bitsPerPixel == 8) {
        const uint8_t* m = maskRow + from;
        int32_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
        for (; i + 16 <= n; i += 16) {
            // Each byte of unset is 0xFF where the mask is 0. The and-not with 1 turns that into 0
            // or 1 per pixel, and the count of unset bytes is taken from 16: five zeros leave 11
            // hits.
            const __m128i unset = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i)), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_andnot_si128(unset, one));
            hits += 16 - __builtin_popcount(uint32_t(_mm_movemask_epi8(unset)));
        }
#endif
        for (; i < n; ++i) {
            out[i] = m[i] != 0;
            hits += out[i];
        }
        return hits;
    }
    for (int32_t i = 0; i < n;) {
        const int32_t c = from + i;
        // Whole bytes of the row at once where all their bits agree.
        if ((c & 7) == 0 && i + 8 <= n && (maskRow[c >> 3] == 0 || maskRow[c >> 3] == 0xFF)) {
            // Taken only on a byte boundary with eight pixels left, so the write stays inside the
            // span. Mixed bytes and ragged ends go bit by bit.
            const bool set = maskRow[c >> 3] != 0;
            std::memset(out + i, set, 8);
            hits += set ? 8 : 0;
            i += 8;
            continue;
        }
        // The highest bit is the leftmost pixel: column 10 is in byte 1, shifted down by 5.
        out[i] = (maskRow[c >> 3] >> (7 - (c & 7))) & 1;
        hits += out[i];
        ++i;
    }
    return hits;
}

std::vector<uint8_t> VQWorkArea::SelectedBytes(int32_t width, int32_t height) const
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Widened before multiplying, so a large size can't overflow 32 bits.
    std::vector<uint8_t> selected(size_t(width) * size_t(height), 0);
    if (!Mask || !Mask->BeginLineAccess())
        return selected;
    for (int32_t y = 0; y < std::min(height, Mask->KitHandle.height); ++y)
        SelectsSpan(Mask->GetRow(y), 0, width, selected.data() + size_t(y) * size_t(width));
    Mask->EndLineAccess();
    return selected;
}

QRect VQWorkArea::ClearAndInvalidate(QRegion* out)
{
    kit::KitBitmap* carrier = ExistingCarrier();
    if (!carrier || !kit::HasRegion(*carrier))
        return QRect();
    // Region and bounds are read before the free below. With no region, out is left untouched.
    if (out)
        kit::GetRegionHandle(*carrier, *out);
    const QRect bounds = kit::GetRegionBounds(*carrier);
    kit::FreeRegion(*carrier);
    SetRegion(nullptr);
    return bounds;
}
