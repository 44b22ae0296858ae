#include "repeat/MatchStep.h"

#include "imaging/UnionBitmap.h"
#include "repeat/RepeatGeometry.h"

#include <algorithm>
#include <array>

namespace {

// A band of the unit turned by `shift` along x (columns wrap) or y.
void addRotatedBand(std::vector<TMatchCopy>& out, bool alongX, int32_t x, int32_t y, int32_t bandW, int32_t bandH,
    int32_t dx, int32_t dy, int32_t shift)
{
    if (bandW <= 0 || bandH <= 0)
        return;
    const int32_t length = alongX ? bandW : bandH;
    const int32_t first = length - shift;  // pixels that do not wrap
    auto add = [&](int32_t from, int32_t count, int32_t to) {
        if (count <= 0)
            return;
        if (alongX)
            out.push_back({ x + from, y, count, bandH, dx + to, dy });
        else
            out.push_back({ x, y + from, bandW, count, dx, dy + to });
    };
    add(0, first, shift);
    add(first, shift, 0);
}

// The copies of a step cover the scratch bitmap once: when they all read
// from the image, its tiles need no background fill first.
void takeTilesUncleared(TUnionBitmap& scratch)
{
    for (int32_t tile = 0; tile < scratch.TileColumns * scratch.TileRows; ++tile)
        if (!scratch.IsTileAllocated(tile, 0))
            scratch.AllocateTileUncleared(tile, 0);
}

bool holdsRect(const TUnionBitmap& b, const TileRect& r)
{
    return r.left >= 0 && r.top >= 0 && r.right <= b.Width && r.bottom <= b.Height;
}

} // namespace

std::vector<TMatchCopy> MatchCopies(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY, bool forward)
{
    std::vector<TMatchCopy> out;
    if (w < 1 || h < 1)
        return out;
    dropX = ClampDrop(dropX, w);
    dropY = ClampDrop(dropY, h);
    const int32_t hw = w / 2, hh = h / 2, W2 = w - hw, H2 = h - hh;
    switch (mode) {
    case mrMatchNormal:
        // Top half down by H2 turned by W2; bottom half up by hh turned by W2.
        addRotatedBand(out, true, 0, 0, w, hh, 0, H2, W2 % w);
        addRotatedBand(out, true, 0, hh, w, H2, 0, 0, W2 % w);
        break;
    case mrMatchHor:
        addRotatedBand(out, true, 0, 0, w, hh, 0, H2, FloorMod(dropX - hw, w));
        addRotatedBand(out, true, 0, hh, w, H2, 0, 0, W2 % w);
        break;
    case mrMatchVer:
        addRotatedBand(out, false, 0, 0, hw, h, W2, 0, FloorMod(dropY - hh, h));
        addRotatedBand(out, false, hw, 0, W2, h, 0, 0, H2 % h);
        break;
    default:
        return out;
    }
    if (!forward)
        for (TMatchCopy& c : out) {
            std::swap(c.SrcX, c.DstX);
            std::swap(c.SrcY, c.DstY);
        }
    return out;
}

void MatchTarget(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY, int32_t& x, int32_t& y)
{
    for (const TMatchCopy& c : MatchCopies(mode, w, h, dropX, dropY, true))
        if (x >= c.SrcX && x < c.SrcX + c.Width && y >= c.SrcY && y < c.SrcY + c.Height) {
            x += c.DstX - c.SrcX;
            y += c.DstY - c.SrcY;
            return;
        }
}

bool TMatchStep::CreateScratch(TUnionBitmap& scratch, int32_t width, int32_t height, const TUnionBitmap& like)
{
    std::array<RGBQUAD, 256> quads {};
    auto& source = const_cast<TUnionBitmap&>(like);
    if (like.BitsPerPixel <= 8)
        source.GetPalette(0, like.BitsPerPixel == 1 ? 2 : 256, quads.data());
    return scratch.Create(width, height, like.BitsPerPixel <= 8 ? quads.data() : nullptr, like.BitsPerPixel);
}

TMessageCode TMatchStep::Run(TUnionBitmap& image, TUnionBitmap* layerMask, const TileRect& unit, uint8_t mode,
    int32_t dropX, int32_t dropY, bool forward)
{
    const int32_t w = unit.width(), h = unit.height();
    const std::vector<TMatchCopy> copies = MatchCopies(mode, w, h, dropX, dropY, forward);
    if (copies.empty())
        return NoError;
    TUnionBitmap imageScratch, maskScratch;
    if (!CreateScratch(imageScratch, w, h, image) || (layerMask && !CreateScratch(maskScratch, w, h, *layerMask)))
        return ErrNoMemory;
    if (holdsRect(image, unit) && (!layerMask || holdsRect(*layerMask, unit))) {
        takeTilesUncleared(imageScratch);
        if (layerMask)
            takeTilesUncleared(maskScratch);
    }
    for (const TMatchCopy& c : copies) {
        imageScratch.CopyRect(c.DstX, c.DstY, c.Width, c.Height, image, unit.left + c.SrcX, unit.top + c.SrcY,
            gdi::SRCCOPY);
        if (layerMask)
            maskScratch.CopyRect(c.DstX, c.DstY, c.Width, c.Height, *layerMask, unit.left + c.SrcX,
                unit.top + c.SrcY, gdi::SRCCOPY);
    }
    image.CopyRect(unit.left, unit.top, w, h, imageScratch, 0, 0, gdi::SRCCOPY);
    if (layerMask)
        layerMask->CopyRect(unit.left, unit.top, w, h, maskScratch, 0, 0, gdi::SRCCOPY);
    return NoError;
}
