// The imaging kit's bitmap: the pixel store behind every TSarvikBitmap.
//
// Layout is that of a Windows device-independent bitmap held top-down: row 0
// is the top row, each row padded to a multiple of 4 bytes; 1 bpp is packed
// most significant bit first, 4 bpp high nibble first, 8 bpp holds palette
// indices, 24 bpp the bytes B,G,R and 32 bpp B,G,R,A. The palette always has
// 256 entries (B,G,R,reserved); `colors` says how many of them the image uses.
//
// Kit calls report success as kit::Success (1) and failure as a value below 1,
// as callers of the original kit expect.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kit {

constexpr int Success = 1;
constexpr int Failure = 0;
constexpr int ErrorNoMemory = -1;
constexpr int ErrorBadArgument = -2;
constexpr int ErrorFile = -3;
constexpr int ErrorFormat = -4;

// Largest image the kit agrees to allocate: keeps hostile sizes from files
// from turning into huge allocations.
constexpr int64_t MaxPixels = int64_t(1) << 31;  // 2 Gpx
constexpr int32_t MaxSide = 1 << 20;

struct RgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

class KitRegion;  // see KitRegion.h

// Colour passed as a 32-bit value: 0x00BBGGRR; for 8-bit bitmaps a palette
// index is passed as PaletteIndexFlag + index.
constexpr uint32_t PaletteIndexFlag = 0x01000000;
constexpr uint32_t paletteIndexColor(uint8_t index) { return PaletteIndexFlag | index; }
constexpr bool isPaletteIndexColor(uint32_t c) { return (c & 0xFF000000u) == PaletteIndexFlag; }

// Bytes of one padded row.
constexpr int32_t bytesPerLineFor(int32_t width, int bitsPerPixel)
{
    return int32_t(((int64_t(width) * bitsPerPixel + 31) / 32) * 4);
}

// Leaves new elements uninitialised instead of zeroing them, so that a
// pixel block whose every byte is about to be written (a tile read from a
// file) is not first filled with zeros: the kit clears explicitly where a
// bitmap must start blank.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A pixel block; resize() leaves the new bytes as they are (see above).
using PixelBuffer = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

// The handle record: what the image model reads of a kit bitmap.
struct KitBitmap {
    bool allocated = false;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    int32_t bytesPerLine = 0;
    int32_t viewPerspective = 1;  // 1 = top-left, rows top-down
    int32_t xResolution = 0;
    int32_t yResolution = 0;
    int32_t colors = 0;  // palette entries in use (0 above 8 bpp)
    RgbQuad palette[256] {};
    PixelBuffer pixels;  // bytesPerLine * height
    std::shared_ptr<KitRegion> region;  // none when the bitmap has no region
    int32_t rowAccess = 0;  // nesting of begin/end row access

    uint8_t* row(int32_t y) { return pixels.data() + size_t(y) * size_t(bytesPerLine); }
    const uint8_t* row(int32_t y) const { return pixels.data() + size_t(y) * size_t(bytesPerLine); }
};

} // namespace kit
