// The preview of the manual repeat tool: the unit, cut out through the
// selection, laid over the whole image on the lattice of a repeat kind and
// drop, written into a sub image and sub mask that the canvas view paints
// over the design. The design itself is not changed.
//
// Invariant: the tiling by copies and the per-pixel builders give every
// pixel the lattice result; the copies only skip the per-pixel decisions
// when there is nothing to decide (opaque, no mask area, no protection).
#pragma once

#include <functional>

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <cstdint>
#include <vector>

class TStatusProgress;
class TUnionBitmap;

// The overview's overlay modes.
enum TOverlayMode : int { omOff = 0, omNormal = 1, omGauze = 2, omOverlap = 3 };

enum class TPreviewBuilder {
    OpaqueMask8,
    OpaqueProtect8,
    OpaqueProtectMask8,
    Gauze8,
    GauzeMask8,
    GauzeProtect8,
    GauzeProtectMask8,
    OpaqueMask24,
    Gauze24,
    GauzeMask24,
    ByCopies,
};

// Which builder a build takes for the depth and the switches.
TPreviewBuilder ChoosePreviewBuilder(bool eightBit, bool maskArea, bool protection, bool gauze);

// What a build reads.
struct TPreviewSource {
    TUnionBitmap* Image = nullptr;  // the current layer's image
    TUnionBitmap* LayerMask = nullptr;  // its mask, or none
    TUnionBitmap* Composite = nullptr;  // the layers under the current one, or none
    const uint8_t* AreaInside = nullptr;  // unit-sized, non-zero inside the selection
    TUnionBitmap* ViewMask = nullptr;  // the mask area while it is on, else none
    const bool* Protected = nullptr;  // 256 flags while protection is on (8 bits), else none
    uint32_t BackgroundColour = 0;  // 0x00BBGGRR of palette entry 1 (full colour)
    int OverlayMode = omOff;
    TileRect Unit;
    uint8_t Mode = 0;  // 0 NORMAL, 1 HALF DROP VER, 2 HALF DROP HOR; others build nothing
    int32_t DropX = 0;
    int32_t DropY = 0;
    // The status bar's, or none: the copies' piece mask row by row, then
    // the copies row by row, each run cleared at its end.
    TStatusProgress* Progress = nullptr;
};

// The unit as cut out: Bytes per pixel, and which pixels are empty.
struct TPreviewPiece {
    int32_t Width = 0;
    int32_t Height = 0;
    int Bytes = 1;
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> Empty;
};

// The pixels the builders mix with: the image, or on a full-colour design
// whose layer has a mask the composite.
TUnionBitmap* PreviewCanvas(const TPreviewSource& source);

// The unit pixel that the repeat puts at image pixel (x, y).
void LatticePixel(const TPreviewSource& source, int32_t x, int32_t y, int32_t& ux, int32_t& uy);

TMessageCode CutPiece(const TPreviewSource& source, TPreviewPiece& piece);

// Sub image and sub mask at the image's size: 8 bits with the image's
// palette (mask 255 transparent), or 24 bits with a 1-bit mask (set
// transparent).
bool CreateSubBitmaps(TUnionBitmap& image, TUnionBitmap& sub, TUnionBitmap& subMask);

TMessageCode BuildPreviewPerPixel(
    const TPreviewSource& source, const TPreviewPiece& piece, TPreviewBuilder builder, TUnionBitmap& sub,
    TUnionBitmap& subMask);
TMessageCode PreviewByCopies(
    const TPreviewSource& source, const TPreviewPiece& piece, TUnionBitmap& sub, TUnionBitmap& subMask);

// The whole build into fresh sub bitmaps: ErrNoMemory when they cannot be
// made (subBitmapsRefused then set) or read. A layer mask without a
// composite builds nothing.
TMessageCode SetRepeatImage(
    const TPreviewSource& source, TUnionBitmap& sub, TUnionBitmap& subMask, bool* subBitmapsRefused = nullptr);

// A test can refuse the sub bitmaps as memory would.
extern std::function<bool()> SubBitmapsFail;
