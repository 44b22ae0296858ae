/*
 * The flip and the scaling copy whole pixels without blending. The pixel grid has one row and one
 * column more than Height and Width, while the Inside flags cover exactly Width by Height, so the
 * two are walked with different strides. Turning is handed on to RotateCorners and
 * MakeRotateImage.
 */
#include "selection/FreeTransformImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

void FlipSourceRows(TMoveCopySource& source)
{
    const size_t pixelRow = size_t(source.Width + 1) * size_t(source.Bytes());
    std::vector<uint8_t> swap(pixelRow);
    // The middle row of an odd height stays put, as does the extra pixel row at index Height.
    for (int32_t top = 0, bottom = source.Height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = source.PixelAt(top, 0);
        uint8_t* b = source.PixelAt(bottom, 0);
        std::memcpy(swap.data(), a, pixelRow);
        std::memcpy(a, b, pixelRow);
        std::memcpy(b, swap.data(), pixelRow);
        std::swap_ranges(source.Inside.begin() + std::ptrdiff_t(size_t(top) * size_t(source.Width)),
            source.Inside.begin() + std::ptrdiff_t(size_t(top + 1) * size_t(source.Width)),
            source.Inside.begin() + std::ptrdiff_t(size_t(bottom) * size_t(source.Width)));
    }
}

bool ScaleSource(const TMoveCopySource& from, int32_t width, int32_t height, TMoveCopySource& to)
{
    if (from.Width <= 0 || from.Height <= 0 || !to.Create(from.Left, from.Top, width, height, from.Bpp))
        return false;
    to.Background = from.Background;
    const int bytes = from.Bytes();
    std::vector<int32_t> columns(size_t(width) + 1);
    // Width 3 stretched to 5 gives columns 0, 0, 1, 1, 2, and the extra entry 5 maps to 3, the
    // source's own extra column. The 64-bit product keeps x * from.Width from overflowing.
    for (int32_t x = 0; x <= width; ++x)
        columns[size_t(x)] = x == width ? from.Width : int32_t(int64_t(x) * from.Width / width);
    for (int32_t y = 0; y <= height; ++y) {
        const int32_t row = y == height ? from.Height : int32_t(int64_t(y) * from.Height / height);
        uint8_t* out = to.PixelAt(y, 0);
        const uint8_t* in = from.Pixel(row, 0);
        if (bytes == 1)
            for (int32_t x = 0; x <= width; ++x)
                out[x] = in[columns[size_t(x)]];
        else
            for (int32_t x = 0; x <= width; ++x)
                std::memcpy(out + size_t(x) * 3, in + size_t(columns[size_t(x)]) * 3, 3);
        // The extra row has pixels but no Inside flags; going on would run past both flag arrays.
        if (y == height)
            break;
        const uint8_t* inside = from.Inside.data() + size_t(row) * size_t(from.Width);
        uint8_t* outInside = to.Inside.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x)
            outInside[x] = inside[columns[size_t(x)]];
    }
    return true;
}

bool TurnForFrame(const TMoveCopySource& source, long double frameAngle, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress)
{
    // Corners and pixels take the same negated angle, or the box would not fit the turned piece.
    const TRotateGeometry box = RotateCorners(source, -frameAngle);
    return MakeRotateImage(source, -frameAngle, box, pasteStyle, piece, progress);
}
