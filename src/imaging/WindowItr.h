// Writing a tool's floating image and its selection mask together. Rows are
// the line buffers of both bitmaps, indexed by absolute x.
#pragma once

#include <cstdint>

class TUnionBitmap;

class WindowItr {
public:
    // The floating selection's image and mask bitmaps.
    WindowItr(TUnionBitmap* image, TUnionBitmap* mask);
    virtual ~WindowItr();
    WindowItr(const WindowItr&) = delete;
    WindowItr& operator=(const WindowItr&) = delete;

    virtual void SetRow(int32_t y, int32_t x, int32_t length) {}
    virtual void WriteRow(int32_t y, int32_t x, int32_t length) {}
    virtual void CopyOut(int32_t x, const uint8_t* source) {}
    virtual void CopyIn(int32_t x, const uint8_t* source) {}
    virtual void EraseSelected(int32_t x) {}
    virtual void Select(int32_t x) {}
    virtual void Deselect(int32_t x) {}
    virtual void SetBackground(int32_t color) {}
    virtual bool IsBackground(int32_t x) { return false; }

    // Line access on both bitmaps; false after ending what was begun.
    bool Begin();
    void End();

    TUnionBitmap* Image = nullptr;
    TUnionBitmap* Mask = nullptr;
    uint8_t* ImageRow = nullptr;
    uint8_t* MaskRow = nullptr;

private:
    int begun_ = 0;
};

// What the two depths share: rows of image and mask read and written
// together, and the pixel copies and selection changes, which differ only
// in how a pixel is copied and how the mask marks it (`Depth`).
template <class Depth>
class WindowItrRows : public WindowItr {
public:
    using WindowItr::WindowItr;
    void SetRow(int32_t y, int32_t x, int32_t length) override;
    void WriteRow(int32_t y, int32_t x, int32_t length) override;
    void CopyOut(int32_t x, const uint8_t* source) override;
    void CopyIn(int32_t x, const uint8_t* source) override;
    void Select(int32_t x) override;
    void Deselect(int32_t x) override;
};

// 8-bit image with an 8-bit mask (255 selected).
struct WindowPixels8 {
    static void copy(uint8_t* row, int32_t x, const uint8_t* source) { row[x] = *source; }
    static void select(uint8_t* mask, int32_t x) { mask[x] = 255; }
    static void deselect(uint8_t* mask, int32_t x) { mask[x] = 0; }
};

// 24-bit image (B, G, R) with a 1-bit mask (bit set: selected).
struct WindowPixels24 {
    static void copy(uint8_t* row, int32_t x, const uint8_t* source)
    {
        uint8_t* p = row + 3 * x;
        p[0] = source[0];
        p[1] = source[1];
        p[2] = source[2];
    }
    static void select(uint8_t* mask, int32_t x) { mask[x >> 3] |= uint8_t(0x80 >> (x & 7)); }
    static void deselect(uint8_t* mask, int32_t x) { mask[x >> 3] &= uint8_t(~(0x80 >> (x & 7))); }
};

extern template class WindowItrRows<WindowPixels8>;
extern template class WindowItrRows<WindowPixels24>;

// Erasing writes index 0; index 1 is the background.
class WindowItr_8 : public WindowItrRows<WindowPixels8> {
public:
    using WindowItrRows::WindowItrRows;
    void EraseSelected(int32_t x) override;
    bool IsBackground(int32_t x) override;
};

// Erasing writes the background colour with every bit inverted.
class WindowItr_24 : public WindowItrRows<WindowPixels24> {
public:
    using WindowItrRows::WindowItrRows;
    void EraseSelected(int32_t x) override;
    void SetBackground(int32_t color) override;
    bool IsBackground(int32_t x) override;

    int32_t BackgroundColor = 0;  // low 24 bits
};
