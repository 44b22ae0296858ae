/*
 * Keeps the 3D mapping state consistent while the canvas is resized, fabrics come and go, and the
 * base image is replaced. Slots refer to fabrics twice, by a 1-based number and by a borrowed
 * bitmap pointer; ResolveSlot derives the pointer from the number and must run after either the
 * number or the fabric list changes. After a canvas resize, ScaleGrids and ScaleCanvasPlaces move
 * separate parts of the data and share one rounding rule. MakeCopyGrids derives CopyGrids from
 * Grids, CopyWindow and CopySize, so those must be set first.
 */
#include "mapping3d/Data3D.h"

#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitColor.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Rounds values from 0 up to the nearest whole number, halves upwards: 5 at 0.5 gives 2.5 + 0.5 =
// 3.
int32_t scaled(int32_t v, double r) { return int32_t(std::trunc(v * r + 0.5)); }

} // namespace

void TGridData::Clear()
{
    CellWidth = CellHeight = Columns = Rows = 0;
    Points.clear();
    Points.shrink_to_fit();
}

bool TGridData::Assign(TGridData& source, bool release)
{
    // Without this test, release would clear the very grid that was to be kept.
    if (&source == this)
        return true;
    CellWidth = source.CellWidth;
    CellHeight = source.CellHeight;
    Columns = source.Columns;
    Rows = source.Rows;
    if (release) {
        Points = std::move(source.Points);
        source.Clear();
    } else {
        Points = source.Points;
    }
    return true;
}

// Entries from Count on are leftovers and are not searched, so setting Count to 0 empties the
// list.
bool TSlotGrids::Holds(int32_t grid) const
{
    return std::find(Grids.begin(), Grids.begin() + Count, grid) != Grids.begin() + Count;
}

TData3D::TData3D()
{
    Slots[0].Average = AverageEffectOff | 3;
    resetFitting();
}

TData3D::~TData3D() = default;

// A cell of (-1, -1) stands for none, since (0, 0) is a real cell.
void TData3D::resetFitting()
{
    FittingImagePoints.fill({});
    FittingPatternPoints.fill({});
    FittingCells.fill({ -1, -1 });
}

void TData3D::ClearCopy()
{
    CopyMask.reset();
    for (TGridData& grid : CopyGrids)
        grid.Clear();
    CopyBitmap.reset();
    CopyPoints.clear();
    CopyCount = 0;
}

// Each slot's Average outlives the reset, and so do CopySize and FittingPointColor. The slots are
// reset before Fabrics is emptied, because their Bitmap pointers refer to bitmaps that the fabrics
// own.
void TData3D::Clear()
{
    ClearCopy();
    BaseImage.reset();
    for (int32_t s = 0; s < SlotCount; ++s) {
        SlotGrids[size_t(s)].Count = 0;
        const uint8_t average = Slots[size_t(s)].Average;
        Slots[size_t(s)] = TFabricSlot();
        Slots[size_t(s)].Average = average;
    }
    Fabrics.clear();
    for (TGridData& grid : Grids)
        grid.Clear();
    resetFitting();
    ImageSize = ModelSize = SizeMode = 0;
    ShowFittingPoints = 0;
    PatternSizes.fill(0);
    GridCount = 0;
    CopyWindow.Valid = 0;
}

bool TData3D::ScaleGrids(double rx, double ry)
{
    for (int32_t g = 0; g < GridCount; ++g)
        for (TCoordi& p : Grids[size_t(g)].Points) {
            p.X = scaled(p.X, rx);
            p.Y = scaled(p.Y, ry);
        }
    if (CopyCount <= 0)
        return true;
    // A copy shrunk below a pixel keeps one: a body with no copy size
    // cannot be read back.
    CopySize = { std::max(1, scaled(CopySize.X, rx)), std::max(1, scaled(CopySize.Y, ry)) };
    // Spare entries past CopyCount are scaled too, which does no harm. When a bitmap below cannot
    // be resized, the points and CopySize have already changed.
    for (TPointI& p : CopyPoints)
        p = { scaled(p.X, rx), scaled(p.Y, ry) };
    const int32_t w = CopySize.X, h = CopySize.Y;
    if (CopyBitmap && !CopyBitmap->Resize(w, h, false))
        return false;
    if (CopyMask && !CopyMask->Resize(w, h, false))
        return false;
    return true;
}

// A copy window that is not set is taken anew from the base image when the
// tool opens: only a set one follows the canvas.
void TData3D::ScaleCanvasPlaces(double rx, double ry)
{
    for (int32_t g = 0; g < GridCount; ++g) {
        TPointI& p = FittingImagePoints[size_t(g)];
        p = { scaled(p.X, rx), scaled(p.Y, ry) };
    }
    T3DRect& w = CopyWindow;
    if (!w.Valid)
        return;
    // The edges are scaled and the size taken from them, so the right edge lands where any point
    // on it would. Left 1 and width 1 at 1.5 give edges 2 and 3, width 1; scaling the width by
    // itself would give 2.
    const int32_t left = scaled(w.Left, rx), top = scaled(w.Top, ry);
    const int32_t right = scaled(w.Left + w.Width, rx), bottom = scaled(w.Top + w.Height, ry);
    w.Left = left;
    w.Top = top;
    w.Width = std::max(1, right - left);
    w.Height = std::max(1, bottom - top);
}

void TData3D::FitCanvasPlaces(int32_t width, int32_t height)
{
    T3DRect& w = CopyWindow;
    if (!w.Valid)
        return;
    // The corner is settled first because the size limits depend on it. On a canvas 100 wide, Left
    // 120 becomes 99, which leaves a width of 1.
    w.Left = std::clamp(w.Left, 0, std::max(0, width - 1));
    w.Top = std::clamp(w.Top, 0, std::max(0, height - 1));
    w.Width = std::clamp(w.Width, 1, std::max(1, width - w.Left));
    w.Height = std::clamp(w.Height, 1, std::max(1, height - w.Top));
}

std::unique_ptr<TUnionBitmap> MakeBaseImage(TUnionBitmap& image)
{
    auto base = std::make_unique<TUnionBitmap>();
    base->PageFileOnDemand = true;
    const int32_t w = image.Width, h = image.Height;
    const int32_t stride = kit::bytesPerLineFor(w, 24);
    std::vector<uint8_t> rows;
    try {
        rows.resize(size_t(stride) * size_t(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!base->Create(w, h, nullptr, 24) || !image.GetRect(rows.data(), stride, 0, 0, w, h)
        || !base->PutRect(rows.data(), stride, 0, 0, w, h) || !base->SetColorSpace(ColorSpaceHls))
        return nullptr;
    return base;
}

bool TData3D::RemakeBaseImage(TUnionBitmap& image)
{
    // The new image is complete before the old one is given up, so a failure changes nothing.
    std::unique_ptr<TUnionBitmap> base = MakeBaseImage(image);
    if (!base)
        return false;
    BaseImage = std::move(base);
    return true;
}

bool TData3D::ScaleBaseImage(TUnionBitmap& image)
{
    if (!BaseImage)
        return RemakeBaseImage(image);
    // Hue does not average: the photograph is scaled without resampling.
    if (!BaseImage->Resize(image.Width, image.Height, false))
        return false;
    BaseImage->SetColorSpaceTag(ColorSpaceHls);
    return true;
}

bool TData3D::ExtendBaseImage(TUnionBitmap& image, uint32_t colour)
{
    if (!BaseImage)
        return RemakeBaseImage(image);
    const uint8_t bgr[3] = { uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour) };
    uint8_t hls[3];
    kit::ConvertColorSpace(bgr, hls, 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
    // The colour must be in the base image's own space. The first converted byte goes to bits 16
    // to 23, the place blue has in the incoming colour.
    if (!BaseImage->ResizeCanvas(image.Width, image.Height, uint32_t(hls[2] | hls[1] << 8 | hls[0] << 16)))
        return false;
    BaseImage->SetColorSpaceTag(ColorSpaceHls);
    return true;
}

// State is not looked at, so holes count as well; negative coordinates cannot lower the result
// below 0.
TPointI TData3D::GetGridExtent() const
{
    TPointI extent;
    for (int32_t g = 0; g < GridCount; ++g)
        for (const TCoordi& p : Grids[size_t(g)].Points) {
            extent.X = std::max(extent.X, p.X);
            extent.Y = std::max(extent.Y, p.Y);
        }
    return extent;
}

bool TData3D::MakeCopyGrids()
{
    for (int32_t g = 0; g < GridCount; ++g)
        CopyGrids[size_t(g)].Assign(Grids[size_t(g)], false);
    if (CopyWindow.Width <= 0 || CopyWindow.Height <= 0)
        return true;
    // Moves the points from canvas to copy coordinates. With Left 100, Width 200 and a copy 50
    // wide, X 180 becomes 80 * 0.25 = 20. A window without a size leaves plain copies of the
    // grids.
    const double sx = double(CopySize.X) / CopyWindow.Width, sy = double(CopySize.Y) / CopyWindow.Height;
    for (int32_t g = 0; g < GridCount; ++g)
        for (TCoordi& p : CopyGrids[size_t(g)].Points) {
            p.X = int32_t(std::trunc((p.X - CopyWindow.Left) * sx + 0.5));
            p.Y = int32_t(std::trunc((p.Y - CopyWindow.Top) * sy + 0.5));
        }
    return true;
}

int32_t TData3D::SlotOfGrid(int32_t grid) const
{
    for (int32_t s = 0; s < SlotCount; ++s)
        if (SlotGrids[size_t(s)].Holds(grid))
            return s;
    return -1;
}

void TData3D::ResolveSlot(int32_t slot)
{
    // The slot index is not checked here. A number that names no fabric clears the pointer but
    // leaves FabricMean as it is.
    TFabricSlot& s = Slots[size_t(slot)];
    if (s.FabricNo < 1 || s.FabricNo > int32_t(Fabrics.size())) {
        s.Bitmap = nullptr;
        return;
    }
    const TFabricData& item = Fabrics[size_t(s.FabricNo - 1)];
    s.Bitmap = item.Bitmap.get();
    s.FabricMean = item.Mean;
}

bool TData3D::SetSlotFabric(int32_t slot, int32_t n)
{
    if (slot < 0 || slot >= SlotCount || n < 0 || n > int32_t(Fabrics.size()))
        return false;
    TFabricSlot& s = Slots[size_t(slot)];
    // Taking the fabric away restores the default ratios and smoothing but carries Average over;
    // giving a fabric keeps the slot's ratios.
    if (n == 0) {
        const uint8_t average = s.Average;
        s = TFabricSlot();
        s.Average = average;
        return true;
    }
    s.FabricNo = n;
    ResolveSlot(slot);
    return true;
}

void TData3D::DeleteFabric(int32_t index)
{
    if (index < 0 || index >= int32_t(Fabrics.size()))
        return;
    Fabrics.erase(Fabrics.begin() + index);
    for (int32_t s = 0; s < SlotCount; ++s) {
        TFabricSlot& slot = Slots[size_t(s)];
        // Numbers are 1-based and index is 0-based. Deleting index 2 sets slots with fabric 3 to 0
        // and turns 5 into 4, while 2 stays.
        if (slot.FabricNo == index + 1) {
            slot.FabricNo = 0;
            slot.Bitmap = nullptr;
            slot.FabricMean = 0;
        } else if (slot.FabricNo > index + 1) {
            --slot.FabricNo;
        }
        ResolveSlot(s);
    }
}
