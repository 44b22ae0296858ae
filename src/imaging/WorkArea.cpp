#include "imaging/WorkArea.h"

#include "platform/kit/KitRegion.h"
#include "imaging/DocumentHost.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Bytes of the region's data record: a 32-byte header and 16 per rectangle.
int64_t regionDataSize(const QRegion& region)
{
    return 32 + 16 * int64_t(region.rectCount());
}

// Sets bits [x0, x1) of a 1-bit row, most significant bit first.
void setBits(uint8_t* row, int32_t x0, int32_t x1)
{
    for (; x0 < x1 && (x0 & 7); ++x0)
        row[x0 >> 3] |= uint8_t(0x80 >> (x0 & 7));
    const int32_t wholeEnd = x1 & ~7;
    if (x0 < wholeEnd) {
        std::memset(row + (x0 >> 3), 0xFF, size_t((wholeEnd - x0) >> 3));
        x0 = wholeEnd;
    }
    for (; x0 < x1; ++x0)
        row[x0 >> 3] |= uint8_t(0x80 >> (x0 & 7));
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

kit::KitBitmap* VQWorkArea::ExistingCarrier() const
{
    const TUnionBitmap* bitmap = CurrentBitmap();
    return bitmap && bitmap->RegionBitmap ? bitmap->RegionBitmap->GetHandle() : nullptr;
}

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
    FreeMask();
    if (!region || region->isEmpty())
        return true;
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
            const int32_t x0 = r.left() - Bounds.left();
            const int32_t x1 = x0 + r.width();
            for (int32_t y = r.top() - Bounds.top(); y <= r.bottom() - Bounds.top(); ++y) {
                uint8_t* row = bmp.row(y);
                if (eight) {
                    std::memset(row + x0, 255, size_t(x1 - x0));
                } else {
                    setBits(row, x0, x1);
                }
            }
        }
        maskRegion_ = *region;
        Mask = std::move(mask);
        madeMask_ = Mask;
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
    kit::GetRegionHandle(*carrier, old);
    kit::FreeRegion(*carrier);
    kit::SetRegionHandle(*carrier, old, kit::RegionSetNot);
    syncFromCarrier(*carrier);
}

void VQWorkArea::Clear(bool clearHistory)
{
    if (kit::KitBitmap* carrier = ExistingCarrier(); carrier && kit::HasRegion(*carrier))
        kit::FreeRegion(*carrier);
    SetRegion(nullptr);
    if (clearHistory)
        ClearHistory();
}

std::vector<uint8_t> VQWorkArea::SelectedBytes(int32_t width, int32_t height) const
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint8_t> selected(size_t(width) * size_t(height), 0);
    if (!Mask || !Mask->BeginLineAccess())
        return selected;
    const int32_t columns = std::min(width, Mask->KitHandle.width);
    for (int32_t y = 0; y < std::min(height, Mask->KitHandle.height); ++y) {
        const uint8_t* row = Mask->GetRow(y);
        uint8_t* out = selected.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; row && x < columns; ++x)
            out[x] = SelectsAt(row, x) ? 1 : 0;
    }
    Mask->EndLineAccess();
    return selected;
}

QRect VQWorkArea::ClearAndInvalidate(QRegion* out)
{
    kit::KitBitmap* carrier = ExistingCarrier();
    if (!carrier || !kit::HasRegion(*carrier))
        return QRect();
    if (out)
        kit::GetRegionHandle(*carrier, *out);
    const QRect bounds = kit::GetRegionBounds(*carrier);
    kit::FreeRegion(*carrier);
    SetRegion(nullptr);
    return bounds;
}
