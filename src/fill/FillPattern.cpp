/*
 * Works on a fill pattern held as raw pixels: reads it from a bitmap, stretches and turns it,
 * decides which pixels are opaque, and works out where it lands and repeats on an image.
 * RotatePattern gives uncovered corners a fill value and MarkPatternOpaque later treats one value
 * as transparent, so on 24 bits both need the same colour; SearchFillColor looks for one the
 * pattern does not hold. MakeFillImage reads the opacity bytes, so they must be set before it
 * runs. The two palette functions at the end test their limits before they change the palette.
 */
#include "fill/FillPattern.h"

#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "foundation/StatusProgress.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double PatternPi = std::numbers::pi;

// Exact values at quarter turns, so a turned pattern keeps every pixel.
void turnOf(int degrees, double& c, double& s)
{
    // The inner remainder is negative for negative angles, so a full turn is added and reduced
    // again: -90 becomes 270.
    const int d = ((degrees % 360) + 360) % 360;
    switch (d) {
    case 0: c = 1; s = 0; return;
    case 90: c = 0; s = 1; return;
    case 180: c = -1; s = 0; return;
    case 270: c = 0; s = -1; return;
    default: break;
    }
    const double a = d * PatternPi / 180.0;
    c = std::cos(a);
    s = std::sin(a);
}

// Remainder that stays in 0 .. n - 1 for a positive n: -1 with n = 5 gives 4, where % alone gives
// -1. n must not be 0.
int32_t patternFloorMod(int64_t a, int32_t n)
{
    const int64_t m = a % n;
    return int32_t(m < 0 ? m + n : m);
}

// Quotient rounded down instead of towards zero, to pair with patternFloorMod: -1 by 5 gives -1,
// so the tile left of the origin is not taken for a second tile 0.
int64_t patternFloorDiv(int64_t a, int32_t n)
{
    const int64_t q = a / n;
    return (a % n != 0 && (a < 0) != (n < 0)) ? q - 1 : q;
}

} // namespace

uint32_t SearchFillColor(const uint8_t* bgr, size_t count)
{
    // One channel is enough: if no pixel has red 2, no pixel can have the colour with red 2 and
    // the other channels 0.
    std::array<bool, 256> red {}, green {}, blue {};
    for (size_t i = 0; i < count; ++i) {
        blue[bgr[i * 3]] = true;
        green[bgr[i * 3 + 1]] = true;
        red[bgr[i * 3 + 2]] = true;
    }
    for (uint32_t j = 0; j < 256; ++j)
        if (!red[j])
            return j;
    for (uint32_t g = 0; g < 256; ++g)
        if (!green[g])
            return g << 8;
    for (uint32_t b = 0; b < 256; ++b)
        if (!blue[b])
            return b << 16;
    return 0;
}

bool SearchFillColor(TUnionBitmap& bitmap, uint32_t& colour)
{
    std::vector<uint8_t> pixels;
    if (bitmap.BitsPerPixel != 24 || !ReadPatternPixels(bitmap, 0, 0, bitmap.Width, bitmap.Height, pixels))
        return false;
    colour = SearchFillColor(pixels.data(), size_t(bitmap.Width) * size_t(bitmap.Height));
    return true;
}

bool ReadPatternPixels(TUnionBitmap& bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
    std::vector<uint8_t>& pixels)
{
    const int32_t bytes = bitmap.BitsPerPixel == 8 ? 1 : bitmap.BitsPerPixel == 24 ? 3 : 0;
    if (bytes == 0 || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > bitmap.Width
        || y + height > bitmap.Height || bitmap.Tiles[0].empty())
        return false;
    pixels.assign(size_t(width) * size_t(height) * size_t(bytes), 0);
    if (!bitmap.BeginLineAccess())
        return false;
    bool ok = true;
    // A null row ends the loop but not the function, so EndLineAccess still runs. pixels then
    // keeps the rows read so far, with zeros after them.
    for (int32_t row = 0; ok && row < height; ++row) {
        const uint8_t* line = bitmap.ReadLine(y + row);
        ok = line != nullptr;
        if (ok)
            std::copy_n(line + size_t(x) * size_t(bytes), size_t(width) * size_t(bytes),
                pixels.data() + size_t(row) * size_t(width) * size_t(bytes));
    }
    bitmap.EndLineAccess();
    return ok;
}

std::vector<uint8_t> StretchPatternPixels(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
    int32_t bytesPerPixel, int32_t newWidth, int32_t newHeight)
{
    std::vector<uint8_t> out(size_t(newWidth) * size_t(newHeight) * size_t(bytesPerPixel));
    for (int32_t y = 0; y < newHeight; ++y) {
        // Multiplied in 64 bits before dividing, so large sizes do not overflow. Stretching 2
        // pixels to 5 takes source pixels 0, 0, 0, 1, 1; the result stays below the old size
        // because y is below the new one.
        const int32_t sy = int32_t(int64_t(y) * height / newHeight);
        for (int32_t x = 0; x < newWidth; ++x) {
            const int32_t sx = int32_t(int64_t(x) * width / newWidth);
            std::copy_n(pixels.data() + (size_t(sy) * size_t(width) + size_t(sx)) * size_t(bytesPerPixel),
                bytesPerPixel, out.data() + (size_t(y) * size_t(newWidth) + size_t(x)) * size_t(bytesPerPixel));
        }
    }
    return out;
}

FillPattern RotatePattern(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t bytesPerPixel,
    int degrees, uint32_t fill, TStatusProgress* progress)
{
    FillPattern out;
    if (width <= 0 || height <= 0)
        return out;
    double c = 1, s = 0;
    turnOf(degrees, c, s);
    // The box around the turned pattern, rounded up: 10 x 4 turned by 45 degrees needs 9.9, so 10
    // each way. The millionth taken off keeps rounding noise just above a whole number from adding
    // an empty row or column.
    const int32_t newWidth = std::max(1, int32_t(std::ceil(std::abs(width * c) + std::abs(height * s) - 1e-6)));
    const int32_t newHeight = std::max(1, int32_t(std::ceil(std::abs(width * s) + std::abs(height * c) - 1e-6)));
    out.Width = newWidth;
    out.Height = newHeight;
    out.BytesPerPixel = bytesPerPixel;
    out.Pixels.resize(size_t(newWidth) * size_t(newHeight) * size_t(bytesPerPixel));
    // Every pixel starts opaque, the filled corners too; MarkPatternOpaque sorts them out
    // afterwards.
    out.Opaque.assign(size_t(newWidth) * size_t(newHeight), 1);
    // The COLORREF has red in its low byte while the pixels are blue, green, red, hence the
    // reversal. With 1 byte a pixel the index is that same low byte, the third entry here.
    const uint8_t fillBytes[3] = {uint8_t(fill >> 16), uint8_t(fill >> 8), uint8_t(fill)};
    const uint8_t* fillValue = bytesPerPixel == 1 ? &fillBytes[2] : fillBytes;
    if (progress)
        progress->SetMax(newHeight - 1);
    // Counter-clockwise on the screen: each target pixel centre turned back
    // onto the source.
    for (int32_t y = 0; y < newHeight; ++y) {
        if (progress)
            progress->SetPosition(y);
        // Measured from the centre of the box to the centre of the pixel; without the halves a
        // turn would be off by a pixel. For 10 x 4 at 90 degrees, target pixel (0, 0) has u = -1.5
        // and v = -4.5, which gives source pixel (9, 0), the top right one.
        const double v = y + 0.5 - newHeight / 2.0;
        uint8_t* row = out.Pixels.data() + size_t(y) * size_t(newWidth) * size_t(bytesPerPixel);
        for (int32_t x = 0; x < newWidth; ++x) {
            const double u = x + 0.5 - newWidth / 2.0;
            const int32_t sx = int32_t(std::floor(u * c - v * s + width / 2.0));
            const int32_t sy = int32_t(std::floor(u * s + v * c + height / 2.0));
            const uint8_t* from = sx >= 0 && sy >= 0 && sx < width && sy < height
                ? pixels.data() + (size_t(sy) * size_t(width) + size_t(sx)) * size_t(bytesPerPixel)
                : fillValue;
            std::copy_n(from, bytesPerPixel, row + size_t(x) * size_t(bytesPerPixel));
        }
    }
    if (progress)
        progress->Finish();
    return out;
}

void MarkPatternOpaque(FillPattern& pattern, int showMode, uint32_t fillColour, uint32_t backgroundColour)
{
    const size_t count = size_t(pattern.Width) * size_t(pattern.Height);
    pattern.Opaque.assign(count, 1);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pattern.Pixels.data() + i * size_t(pattern.BytesPerPixel);
        bool clear;
        if (pattern.BytesPerPixel == 1) {
            // The test goes by value alone, so a pixel inside the pattern that holds the
            // transparent index or colour turns clear just as a filled corner does.
            clear = p[0] == 0 || (showMode != 0 && p[0] == 1);
        } else {
            const uint32_t colour = PackRGB(p[2], p[1], p[0]);
            clear = colour == fillColour || (showMode != 0 && colour == backgroundColour);
        }
        pattern.Opaque[i] = clear ? 0 : 1;
    }
}

bool MakeFillImage(const FillPattern& pattern, const RGBQUAD* palette, TUnionBitmap& image, TUnionBitmap& mask)
{
    if (pattern.Empty())
        return false;
    const bool eight = pattern.BytesPerPixel == 1;
    const RGBQUAD blackWhite[2] = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
    if (!image.Create(pattern.Width, pattern.Height, eight ? palette : nullptr, eight ? 8 : 24)
        || !mask.Create(pattern.Width, pattern.Height, eight ? palette : blackWhite, eight ? 8 : 1))
        return false;
    if (!image.BeginLineAccess())
        return false;
    if (!mask.BeginLineAccess()) {
        image.EndLineAccess();
        return false;
    }
    std::vector<uint8_t> line(size_t(std::max(image.GetBytesPerLine(), 1)));
    std::vector<uint8_t> maskLine(size_t(std::max(mask.GetBytesPerLine(), 1)));
    const size_t bytes = size_t(pattern.BytesPerPixel);
    for (int32_t y = 0; y < pattern.Height; ++y) {
        // The buffers serve every row, so both are reset to black and unmasked; the loop then sets
        // only kept pixels in the image and only the others in the mask.
        std::fill(line.begin(), line.end(), uint8_t(0));
        std::fill(maskLine.begin(), maskLine.end(), uint8_t(0));
        for (int32_t x = 0; x < pattern.Width; ++x) {
            if (pattern.IsOpaque(x, y) && PreviewKeeps(x, y)) {
                std::copy_n(pattern.Pixel(x, y), bytes, line.data() + size_t(x) * bytes);
            } else if (eight) {
                maskLine[size_t(x)] = 255;
            } else {
                // The leftmost pixel is the highest bit: x = 10 sets bit 0x20 of byte 1.
                maskLine[size_t(x >> 3)] = uint8_t(maskLine[size_t(x >> 3)] | (0x80u >> (x & 7)));
            }
        }
        image.WriteLineData(y, line.data());
        mask.WriteLineData(y, maskLine.data());
    }
    mask.EndLineAccess();
    image.EndLineAccess();
    return true;
}

int AnchorFromPreviewPoint(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The middle half each way counts as the centre: on a width of 100, x from 26 to 75. Outside
    // it the preview is split into quarters, with the middle line itself going to the left and
    // upper side.
    if (x > width / 4 && x <= 3 * width / 4 && y > height / 4 && y <= 3 * height / 4)
        return AnchorCentre;
    const bool left = x <= width / 2;
    const bool upper = y <= height / 2;
    if (upper)
        return left ? AnchorTopLeft : AnchorTopRight;
    return left ? AnchorBottomLeft : AnchorBottomRight;
}

QPoint AnchoredTopLeft(int32_t x, int32_t y, double angle, int anchor, int32_t width, int32_t height,
    int32_t placedWidth, int32_t placedHeight, int32_t imageWidth, int32_t imageHeight)
{
    // Also keeps the division by width below from meeting a zero; the click point comes back
    // without being clamped.
    if (width == 0 || height == 0)
        return QPoint(x, y);
    int32_t cx = x, cy = y;
    if (anchor >= AnchorTopLeft && anchor <= AnchorBottomRight) {
        // r and d are the length and the slope of the half diagonal, so t points from the centre
        // to the anchored corner. For 40 x 30 unturned, r is 25 and the top left corner lies at
        // (-20, 15) with y upwards, so a click at (100, 100) puts the centre at (120, 115). Other
        // anchors, the centre among them, keep the click itself as the centre.
        const double r = std::sqrt(double(width) * width + double(height) * height) * 0.5;
        const double d = std::atan(double(height) / double(width));
        const double t = anchor == AnchorTopLeft ? angle + PatternPi - d
            : anchor == AnchorTopRight           ? angle + d
            : anchor == AnchorBottomLeft         ? angle + PatternPi + d
                                                 : angle - d;
        // Rounded off at a millionth, so a quarter turn lands on whole pixels.
        const double ox = std::round(std::cos(t) * r * 1e6) / 1e6;
        const double oy = std::round(std::sin(t) * r * 1e6) / 1e6;
        cx = int32_t(std::trunc(x - ox));
        cy = int32_t(std::trunc(y + oy));
    }
    int32_t left = cx - placedWidth / 2;
    int32_t top = cy - placedHeight / 2;
    // The lower limit is applied last, so a pattern larger than the image starts at 0 instead of
    // at a negative position.
    left = std::max(0, std::min(left, imageWidth - placedWidth));
    top = std::max(0, std::min(top, imageHeight - placedHeight));
    return QPoint(left, top);
}

double AngleFromPoint(int32_t centreX, int32_t centreY, int32_t x, int32_t y)
{
    const double dx = double(centreX) - x;
    // A level pointer would divide by zero below. Left gives a quarter turn and right three
    // quarters; a pointer on the centre itself counts as left.
    if (y == centreY)
        return dx < 0 ? 3 * PatternPi / 2 : PatternPi / 2;
    const double dy = double(centreY) - y;
    // Zero is straight up and the angle grows counter-clockwise. atan covers only the upper half,
    // so points below get half a turn more, and points at the upper right a full turn to stay
    // positive: dx = -10, dy = 10 gives 7/4 pi.
    double angle = std::atan(dx / dy);
    if (dy < 0)
        angle += PatternPi;
    else if (dx < 0)
        angle += 2 * PatternPi;
    return angle;
}

QPoint PatternPointAt(const FillPattern& pattern, const FillPlacement& placement, int32_t x, int32_t y)
{
    const int64_t rx = int64_t(x) - placement.Left;
    const int64_t ry = int64_t(y) - placement.Top;
    // The pattern must not be empty, as its size is the divisor. With a 10 x 8 pattern, type 1 and
    // Drop 3, the point (12, 0) from the corner is in column 1, shifted by 3, and shows pattern
    // pixel (2, 5). Columns left of the corner have negative numbers and shift upwards.
    int64_t shiftX = 0, shiftY = 0;
    if (placement.RepeatType == 1)
        shiftY = patternFloorDiv(rx, pattern.Width) * placement.Drop;
    else if (placement.RepeatType == 2)
        shiftX = patternFloorDiv(ry, pattern.Height) * placement.Drop;
    return QPoint(patternFloorMod(rx - shiftX, pattern.Width), patternFloorMod(ry - shiftY, pattern.Height));
}

bool MakeMultiColourMap(TPalette& palette, const std::vector<int>& chosen, int target, std::array<uint8_t, 256>& map)
{
    for (int k = 0; k < 256; ++k)
        map[size_t(k)] = uint8_t(k);
    if (chosen.empty())
        return true;
    const int use = palette.GetUseColor();
    // Tested before anything in the palette changes. The last new entry may be 252: a use colour
    // of 250 leaves room for two chosen colours, not three.
    if (use + int(chosen.size()) > 252)
        return false;
    double h0, l0, s0, ht, lt, st;
    palette.GetHLS(chosen.front(), h0, l0, s0);
    palette.GetHLS(target, ht, lt, st);
    const bool hueShift = h0 != NoHue && ht != NoHue;
    const double dh = hueShift ? ht - h0 : 0, dl = lt - l0, ds = st - s0;
    int next = use;
    for (int k : chosen) {
        double h, l, s;
        palette.GetHLS(k, h, l, s);
        const double nl = std::clamp(l + dl, 0.0, 1.0);
        const double ns = std::clamp(s + ds, 0.0, 1.0);
        double nh;
        // A grey has no hue to shift, so it takes the target's hue once the shift gives it some
        // saturation. Other hues wrap round the circle: 350 + 40 gives 30, and 10 - 30 gives 340.
        if (h == NoHue)
            nh = ns > 0 && ht != NoHue ? ht : NoHue;
        else
            nh = std::fmod(std::fmod(h + dh, 360.0) + 360.0, 360.0);
        ++next;
        palette.SetHLS(next, nh, nl, nh == NoHue ? 0.0 : ns);
        // An index chosen twice uses up two entries, and the map keeps the later one.
        map[size_t(k & 0xFF)] = uint8_t(next);
    }
    palette.SetUseColor(uint16_t(next));
    return true;
}

TMessageCode MergeLibraryPiece(TPalette& canvas, const TPalette& item, int itemUse, std::vector<uint8_t>& pixels)
{
    if (itemUse < 0 || itemUse > 255)
        return ErrReadFile;
    // All pixels are checked before the first one is changed, so a refused piece is left whole.
    for (uint8_t k : pixels)
        if (k > itemUse)
            return ErrReadFile;
    const int use = canvas.GetUseColor();
    // This limit also keeps use + k within a byte: the highest index written is 250.
    if (use + itemUse >= 251)
        return 0xC0000001u;
    for (uint8_t& k : pixels)
        if (k != 0)
            k = uint8_t(use + k);
    for (int k = 1; k <= itemUse; ++k)
        canvas.SetColorData(use + k, item.GetColorData(k));
    canvas.SetUseColor(uint16_t(use + itemUse));
    return 0;
}
