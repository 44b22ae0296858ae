// The pixels a clean-up filter works on: the whole image, or the work
// area's rectangle with its mask, read into one plane of packed 24-bit rows
// and written back row by row where it changed. Scratch storage is taken
// through Reserve, which a test can make fail.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <vector>

class TUnionBitmap;
class VQWorkArea;

// A test can make the filters' scratch storage fail, as memory would.
extern std::function<bool()> GroupingScratchFails;

// Sizes v to n elements, keeping those it holds; false, with v emptied,
// when the storage cannot be had.
template <class T> bool Reserve(std::vector<T>& v, size_t n)
{
    try {
        if (GroupingScratchFails && GroupingScratchFails())
            throw std::bad_alloc();
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(v);
        return false;
    }
}

inline uint32_t ColorAt(const uint8_t* p)
{
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

inline void PutColor(uint8_t* p, uint32_t c)
{
    p[0] = uint8_t(c >> 16);
    p[1] = uint8_t(c >> 8);
    p[2] = uint8_t(c);
}

class TFilterArea {
public:
    // False when the plane cannot be had or the image not read.
    bool Read(TUnionBitmap& image, const VQWorkArea* workArea);
    // Writes back the rows that differ from the image.
    bool Write(TUnionBitmap& image) const;

    uint8_t* Pixel(int32_t x, int32_t y) { return plane_.data() + (size_t(y) * size_t(Width) + size_t(x)) * 3; }
    const uint8_t* Pixel(int32_t x, int32_t y) const
    {
        return plane_.data() + (size_t(y) * size_t(Width) + size_t(x)) * 3;
    }
    uint8_t* Row(int32_t y) { return Pixel(0, y); }
    bool Inside(int32_t x, int32_t y) const { return mask_.empty() || mask_[size_t(y) * size_t(Width) + size_t(x)]; }
    bool Masked() const { return !mask_.empty(); }

    int32_t Left = 0, Top = 0, Width = 0, Height = 0;

private:
    std::vector<uint8_t> plane_;
    std::vector<uint8_t> mask_;  // one byte per pixel, non-zero inside; empty: all inside
};
