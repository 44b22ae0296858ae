// The Fill tool's pattern, without any window: the pattern pixels turned by
// the rotation, which of them are opaque, the see-through preview made from
// them, where a click places the pattern and how it repeats.
//
// Pixels are held at the canvas depth, rows top-down, 1 byte (palette index)
// or 3 bytes (blue, green, red) a pixel.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/LumoraBitmap.h"

#include <QPoint>
#include <array>
#include <cstdint>
#include <vector>

class TPalette;
class TStatusProgress;
class TUnionBitmap;

struct FillPattern {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerPixel = 1;  // 1 or 3
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> Opaque;  // a byte a pixel, 1 opaque

    bool Empty() const { return Width <= 0 || Height <= 0; }
    const uint8_t* Pixel(int32_t x, int32_t y) const
    {
        return Pixels.data() + (size_t(y) * size_t(Width) + size_t(x)) * size_t(BytesPerPixel);
    }
    bool IsOpaque(int32_t x, int32_t y) const { return Opaque[size_t(y) * size_t(Width) + size_t(x)] != 0; }
};

// The first red value no pixel holds as red (a COLORREF j), else the first
// green value g as g << 8, else the first blue b as b << 16; 0 when every
// value of every channel occurs. bgr holds count pixels.
uint32_t SearchFillColor(const uint8_t* bgr, size_t count);
// The same over a 24-bit bitmap; false when its rows cannot be read.
bool SearchFillColor(TUnionBitmap& bitmap, uint32_t& colour);

// Reads the rectangle (x, y, width, height) of a bitmap (8 or 24 bits) into
// raw pixels; false when it lies outside or the rows cannot be read.
bool ReadPatternPixels(TUnionBitmap& bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
    std::vector<uint8_t>& pixels);

// Stretches raw pixels to a new size by nearest neighbour.
std::vector<uint8_t> StretchPatternPixels(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
    int32_t bytesPerPixel, int32_t newWidth, int32_t newHeight);

// Turns the pixels clockwise by degrees about their centre (nearest
// neighbour), the result grown to the turned box; corners no source pixel
// reaches get fill (an index, or a COLORREF on 3 bytes a pixel). Quarter
// turns are exact.
// With progress, the bar runs over the turned pattern's rows.
FillPattern RotatePattern(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t bytesPerPixel,
    int degrees, uint32_t fill, TStatusProgress* progress = nullptr);

// Marks the opaque pixels. Index 0 (8 bits) or the fill colour (24 bits) is
// transparent; with the overview's floating display on (mode not 0) the
// background (index 1, or its colour) is transparent too.
void MarkPatternOpaque(FillPattern& pattern, int showMode, uint32_t fillColour, uint32_t backgroundColour);

// The preview leaves every third diagonal line see-through.
inline bool PreviewKeeps(int32_t x, int32_t y)
{
    return (x + y) % 3 != 0;
}

// The preview image and mask at the pattern's size: kept opaque pixels with
// mask 0 (bit clear), the rest black with mask 255 (bit set). 8-bit image
// and mask with the palette, or a 24-bit image and a 1-bit mask.
bool MakeFillImage(const FillPattern& pattern, const RGBQUAD* palette, TUnionBitmap& image, TUnionBitmap& mask);

// The anchor point of the pattern tied to the click.
enum FillAnchor : int { AnchorTopLeft = 1, AnchorTopRight = 2, AnchorBottomLeft = 3, AnchorBottomRight = 4,
    AnchorCentre = 5 };

// The anchor a click at (x, y) on a preview of width x height picks.
int AnchorFromPreviewPoint(int32_t x, int32_t y, int32_t width, int32_t height);

// The top-left corner of a placed pattern of placedWidth x placedHeight for
// a click at (x, y), the unturned pattern being width x height, turned by
// angle (radians); kept inside imageWidth x imageHeight.
QPoint AnchoredTopLeft(int32_t x, int32_t y, double angle, int anchor, int32_t width, int32_t height,
    int32_t placedWidth, int32_t placedHeight, int32_t imageWidth, int32_t imageHeight);

// The angle, in [0, 2 pi), that a pointer at (x, y) gives about the centre.
double AngleFromPoint(int32_t centreX, int32_t centreY, int32_t x, int32_t y);

// How the pattern repeats from its placed corner: type 0 a plain grid; 1
// each tile column dropped by Drop rows more than the one left of it; 2
// each tile row shifted by Drop columns more than the one above it.
struct FillPlacement {
    int32_t Left = 0;
    int32_t Top = 0;
    int RepeatType = 0;
    int32_t Drop = 0;
};

// The pattern pixel that lands on image pixel (x, y).
QPoint PatternPointAt(const FillPattern& pattern, const FillPlacement& placement, int32_t x, int32_t y);

// Several colours to several: for every chosen index a new entry after the
// palette's use colour, shifted in hue, lightness and saturation as the first
// chosen colour is to the target. map[k] is the new entry of chosen k, and
// k itself for the rest. False (palette unchanged) when the entries do not
// fit below 252.
bool MakeMultiColourMap(TPalette& palette, const std::vector<int>& chosen, int target,
    std::array<uint8_t, 256>& map);

// An 8-bit library piece joined to the canvas palette: its entries 1 ..
// itemUse go to the canvas entries after the canvas's use colour, and its
// non-zero indices k become use + k (0 stays 0). The piece is refused,
// everything left as it was, with 0xC0000001 when the two use colours
// together reach 251, and with ErrReadFile when its use colour is out of
// range or a pixel holds an index beyond it.
TMessageCode MergeLibraryPiece(TPalette& canvas, const TPalette& item, int itemUse, std::vector<uint8_t>& pixels);
