#include "weave/StripeRaster.h"

#include <algorithm>

bool TStripeRaster::Create(int32_t width, int32_t height, int bytesPerPixel)
{
    if (!Reshape(width, height, bytesPerPixel))
        return false;
    std::fill(Pixels.begin(), Pixels.end(), uint8_t(0));
    return true;
}

bool TStripeRaster::Reshape(int32_t width, int32_t height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || (bytesPerPixel != 1 && bytesPerPixel != 3)) {
        Clear();
        return false;
    }
    Width = width;
    Height = height;
    BytesPerPixel = bytesPerPixel;
    // A rebuild of the same size keeps its memory (fresh pages cost more
    // than the pixels written into them).
    Pixels.resize(size_t(width) * size_t(height) * size_t(bytesPerPixel));
    return true;
}

uint32_t TStripeRaster::Pixel(int32_t x, int32_t y) const
{
    const uint8_t* p = Row(y) + size_t(x) * size_t(BytesPerPixel);
    if (BytesPerPixel == 1)
        return p[0];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
