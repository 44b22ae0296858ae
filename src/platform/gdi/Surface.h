// The raw pixels behind a device context, as the blit kernels see them: a
// top-down buffer of rows `stride` bytes apart at 1, 8, 24 or 32 bits per
// pixel in DIB byte order, with the palette (256 entries, B,G,R,reserved) of
// 1- and 8-bit data. A surface that fails valid() is refused by every blit.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace gdi {

class DeviceContext;

struct Surface {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
    int bpp = 0;
    int paletteCount = 0;  // entries that count when matching colours
    std::array<kit::RgbQuad, 256> palette {};

    bool valid() const { return bits != nullptr && width > 0 && height > 0; }
    uint8_t* row(int y) const { return bits + ptrdiff_t(y) * stride; }
};

// The surface of a context. forWriting detaches a shared QImage first, so
// writes never reach another image that shares its data.
Surface surfaceOf(const DeviceContext& dc, bool forWriting);

} // namespace gdi
