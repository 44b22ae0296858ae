// Colour operations of the imaging kit: fill, colour-resolution change and
// colour-space conversion of rows.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstdint>
#include <memory>

namespace kit {

namespace detail {
class PaletteMatcher;
}

// ChangeColorResolution flags.
// Computes a palette of at most `colors` entries from the image (targets of up
// to 8 bits). An image that has no more colours than that keeps every colour
// exactly; an 8-bit source that fits keeps its indices and palette as well.
// An index image with more colours keeps as many of its own colours as fit,
// giving up those whose pixels move least, which go to their nearest kept one.
// When `palette` is given it receives the resulting palette.
constexpr int ColorResOptimizedPalette = 2;
// Keeps B,G,R byte order for targets above 8 bits (the only order there is).
constexpr int ColorResByteOrderBgr = 4;
// Maps every pixel to the nearest of the first `colors` entries of `palette`
// (targets of up to 8 bits).
constexpr int ColorResUserPalette = 16;

// Colour-space tags of 24-bit rows.
constexpr int ColorSpaceBgr = 0;  // the stored order: blue, green, red
constexpr int ColorSpaceRgb = 1;  // red, green, blue
constexpr int ColorSpaceHls = 4;  // hue, lightness, saturation, 0..255 each

// Fills the bitmap with the colour, only inside its region when it has one.
// The colour is 0x00BBGGRR or a palette-index colour; a plain colour on a
// palette depth takes the nearest entry.
int Fill(KitBitmap& bmp, uint32_t color);

// Converts src to bitsPerPixel into dst (dst may be src). Targets: 1, 4, 8
// (palette from the flags above; without ColorResUserPalette the palette is
// computed), 16, 24 and 32. `colors` <= 0 means as many as the depth holds.
int ChangeColorResolution(const KitBitmap& src, KitBitmap& dst, int bitsPerPixel, int flags, RgbQuad* palette,
    int colors);

// Maps rows of 24-bit B,G,R pixels to the nearest of the first `colors`
// entries of a palette, index for index as ChangeColorResolution with
// ColorResUserPalette maps them. The matches found are kept for the rows
// that follow, so one mapper serves a whole image of many tiles.
class PaletteMapper {
public:
    PaletteMapper(const RgbQuad* palette, int colors);
    ~PaletteMapper();
    PaletteMapper(const PaletteMapper&) = delete;
    PaletteMapper& operator=(const PaletteMapper&) = delete;
    void mapRow(const uint8_t* bgr, int32_t width, uint8_t* indices);

private:
    std::unique_ptr<detail::PaletteMatcher> matcher_;
};

// Converts `width` 3-byte pixels from one colour-space tag to another
// (in and out may be the same buffer).
int ConvertColorSpace(const uint8_t* in, uint8_t* out, int32_t width, int fromTag, int toTag);

} // namespace kit
