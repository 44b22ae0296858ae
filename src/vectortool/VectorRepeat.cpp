/*
 * Previews a repeat of the selected objects over the whole canvas. Build measures the selection,
 * has makeTile draw it once into a pixel tile with a coverage map, and sets up the view's sub
 * bitmap and mask; Render then stamps the tile across them. The setters only alter the layout and
 * render again, without redrawing the objects. Build has to succeed first, since Render does
 * nothing until Ready is set.
 */
#include "vectortool/VectorRepeat.h"

#include "foundation/WaitCursor.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "vector/VecRasterize.h"
#include "vectortool/VecDraw.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double RepeatInchPerCm = 0.393700787401575;
constexpr uint32_t RepeatMaskWhite = 0xFFFFFF;

// The coverage drawn in black on white: a pixel darker than mid-grey.
bool coverageInked(const uint8_t* bgr)
{
    // The sum of the three channels is compared with 384: 127 in each gives 381 and counts as
    // covered, 128 in each does not.
    return int(bgr[0]) + bgr[1] + bgr[2] < 3 * 128;
}

} // namespace

// Takes the preview off the view again. View is null when Build was never called, and it is set
// even when Build fails early, so a half-finished setup is undone as well.
TVectorRepeat::~TVectorRepeat()
{
    if (!View)
        return;
    View->SetSubVisible(false);
    View->SetSubEnabled(false);
    View->SubCanvasSized = false;
    View->SubRect = QRect();
    View->Invalidate();
}

bool TVectorRepeat::Build(TMainImageForm& canvas)
{
    View = canvas.iMainImage;
    Dpi = canvas.CanvasSize.DPI;
    SourceList = &canvas.VectorObjects();
    const int32_t layerKey = TVecDraw::LayerKeyOf(canvas);
    // Left and top start at the largest int so that the first object found replaces them.
    TileArea = { INT_MAX, INT_MAX, 0, 0 };
    Objects.clear();
    for (const auto& object : *SourceList) {
        if (object->Selected != 1 || !object->IsOnLayer(layerKey))
            continue;
        // Half the line width is added on each side, as the stroke reaches beyond the bounds. With
        // a width of 3, a left edge at 10 becomes 8 (8.5 cut) and a right edge at 20 becomes 21
        // (21.5 cut).
        const double half = object->LineWidth * 0.5;
        const TileRect& b = object->Bounds;
        TileArea.left = std::min(TileArea.left, int32_t(std::trunc(b.left - half)));
        TileArea.top = std::min(TileArea.top, int32_t(std::trunc(b.top - half)));
        TileArea.right = std::max(TileArea.right, int32_t(std::trunc(b.right + half)));
        TileArea.bottom = std::max(TileArea.bottom, int32_t(std::trunc(b.bottom + half)));
        // These are plain pointers into the canvas's list; the list keeps ownership and must
        // outlive their use.
        Objects.push_back(object.get());
    }
    if (Objects.empty() || !View || !canvas.iMainImage->CurrentBitmap)
        return false;
    // A hair line still takes a pixel.
    TileArea.right = std::max(TileArea.right, TileArea.left + 1);
    TileArea.bottom = std::max(TileArea.bottom, TileArea.top + 1);
    // From here on TileArea is the repeat step, artwork plus gap. makeTile takes the gap off
    // again: artwork 40 wide with a gap of 5 gives a step of 45 and a tile of 40.
    TileArea.right += GapX;
    TileArea.bottom += GapY;
    if (!makeTile(canvas, layerKey))
        return false;
    TUnionBitmap& image = *View->CurrentBitmap;
    const bool eight = image.BitsPerPixel == 8;
    View->SetSubEnabled(false);
    View->SetSubEnabled(true);
    View->SetSubVisible(true);
    View->SubCanvasSized = true;
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    const std::array<RGBQUAD, 256> quads = canvas.RGBQuads();
    // An 8-bit canvas gets an 8-bit picture and mask, both with its own palette; otherwise the
    // picture has 24 bits and the mask one bit in black and white.
    if (!View->SubBitmap->Create(image.Width, image.Height, eight ? quads.data() : nullptr, eight ? 8 : 24)
        || !View->SubMask->Create(image.Width, image.Height, eight ? quads.data() : blackWhite, eight ? 8 : 1))
        return false;
    View->SubRect = QRect(0, 0, image.Width, image.Height);
    // Has to come before Render, which returns at once while this is false.
    Ready = true;
    Render();
    return true;
}

// Draws copies of the selected objects twice, once for their colours and once as a black on white
// mask, then packs both into Tile. Returns false when a bitmap or its device context cannot be
// had.
bool TVectorRepeat::makeTile(TMainImageForm& canvas, int32_t layerKey)
{
    const bool eight = canvas.iMainImage->CurrentBitmap->BitsPerPixel == 8;
    Tile.Width = TileArea.width() - GapX;
    Tile.Height = TileArea.height() - GapY;
    Tile.Bytes = eight ? 1 : 3;
    TVecList copies;
    for (TVecData* object : Objects)
        copies.push_back(CopyOf(*object, layerKey));
    TSarvikBitmap image, mask;
    const std::array<RGBQUAD, 256> quads = canvas.RGBQuads();
    if (!image.Create(Tile.Width, Tile.Height, eight ? quads.data() : nullptr, eight ? 8 : 24)
        || !mask.Create(Tile.Width, Tile.Height, nullptr, 24))
        return false;
    // The ground must be white, because coverageInked takes dark pixels as covered.
    mask.FillRect(RepeatMaskWhite, 0, 0, Tile.Width, Tile.Height);
    TVecRasterJob job;
    job.LayerKey = layerKey;
    // The origin is the corner of the measured area, so the artwork starts at the tile's own
    // corner wherever it lies on the canvas.
    job.OriginX = TileArea.left;
    job.OriginY = TileArea.top;
    job.NoSmoothing = true;
    job.Palette = quads.data();
    HDC dc = image.GetDC();
    if (!dc)
        return false;
    RasterizeObjects(*dc, copies, job);
    image.ReleaseDC(dc);
    dc = mask.GetDC();
    if (!dc)
        return false;
    RasterizeObjectMask(*dc, copies, job);
    mask.ReleaseDC(dc);
    const size_t cells = size_t(Tile.Width) * size_t(Tile.Height);
    Tile.Pixels.resize(cells * size_t(Tile.Bytes));
    Tile.Covered.resize(cells);
    const size_t rowBytes = size_t(Tile.Width) * size_t(Tile.Bytes);
    for (int32_t y = 0; y < Tile.Height; ++y) {
        // Copying row by row leaves Tile.Pixels without gaps between rows: a width of 5 at 3 bytes
        // takes exactly 15 bytes per row.
        std::copy_n(image.KitHandle.row(y), rowBytes, Tile.Pixels.begin() + ptrdiff_t(size_t(y) * rowBytes));
        const uint8_t* m = mask.KitHandle.row(y);
        // The step is 3 bytes even for an 8-bit canvas, as the mask is created with 24 bits in
        // either case.
        for (int32_t x = 0; x < Tile.Width; ++x)
            Tile.Covered[size_t(y) * size_t(Tile.Width) + size_t(x)] = coverageInked(m + 3 * x) ? 1 : 0;
    }
    return true;
}

void TVectorRepeat::SetMode(int32_t mode)
{
    const bool changed = mode != Mode;
    Mode = mode;
    if (mode == vrmHalfDropHorz || mode == vrmHalfDropVert) {
        // The drop is limited by the step along the chosen axis, gap included, and starts at half
        // of it: a step of 45 gives 22.5.
        DropMax = mode == vrmHalfDropHorz ? TileArea.width() : TileArea.height();
        DropShift = DropMax * 0.5;
    }
    if (changed)
        Render();
}

// Unit 1 is inches and 2 centimetres, both rounded to the nearest pixel for positive gaps: at 300
// DPI, 0.25 inch gives 75 and 1 cm gives 118 (from 118.11). Other units are taken as pixels and
// lose their fraction.
int32_t TVectorRepeat::GapPixels(float value) const
{
    if (Unit == 1)
        return int32_t(std::trunc(value * Dpi + 0.5));
    if (Unit == 2)
        return int32_t(std::trunc(value * Dpi * RepeatInchPerCm + 0.5));
    return int32_t(std::trunc(value));
}

long double TVectorRepeat::gapInUnit(int32_t pixels) const
{
    // Without a usable DPI the pixel count is returned as it is, which also avoids dividing by
    // zero.
    if (Unit == 0 || Dpi <= 0)
        return pixels;
    return Unit == 1 ? (long double)pixels / Dpi : (long double)pixels * 2.54L / Dpi;
}

void TVectorRepeat::SetGapX(float value)
{
    const int32_t pixels = GapPixels(value);
    if (pixels == GapX)
        return;
    // Only the difference is added, so the artwork's share of the step stays the same: going from
    // a gap of 5 to 8 moves the right edge from 45 to 48. The tile itself holds no gap and need
    // not be drawn again.
    TileArea.right += pixels - GapX;
    GapX = pixels;
    Render();
}

void TVectorRepeat::SetGapY(float value)
{
    const int32_t pixels = GapPixels(value);
    if (pixels == GapY)
        return;
    TileArea.bottom += pixels - GapY;
    GapY = pixels;
    Render();
}

void TVectorRepeat::SetUseCount(bool on)
{
    if (on == UseCount)
        return;
    UseCount = on;
    Render();
}

void TVectorRepeat::SetCutObject(bool on)
{
    if (on == CutObject)
        return;
    CutObject = on;
    Render();
}

// The number is stored in any case but redrawn only while counts are in use; SetUseCount brings it
// into effect later.
void TVectorRepeat::setCount(int32_t& field, int32_t count)
{
    if (count == field)
        return;
    field = count;
    if (UseCount)
        Render();
}

void TVectorRepeat::SetCountX(int32_t count)
{
    setCount(CountX, count);
}

void TVectorRepeat::SetCountY(int32_t count)
{
    setCount(CountY, count);
}

void TVectorRepeat::SetDropShift(double shift)
{
    if (shift == DropShift)
        return;
    DropShift = shift;
    Render();
}

void TVectorRepeat::Render()
{
    if (!Ready || !View || !View->SubBitmap || !View->SubMask)
        return;
    TWaitCursor wait;
    TRepeatLayout layout;
    layout.Rect = TileArea;
    layout.Mode = Mode;
    layout.DropShift = DropShift;
    // Counts below 1 are raised to 1. CutObject matters only in the other branch, when the repeat
    // is not limited by count.
    if (UseCount) {
        layout.CountX = std::max(CountX, 1);
        layout.CountY = std::max(CountY, 1);
    } else
        layout.WholeOnly = CutObject;
    StampRepeat(Tile, layout, *View->SubBitmap, *View->SubMask);
    View->Invalidate();
}
