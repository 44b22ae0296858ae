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

// The pixel rules of a floating image, per depth: how a pixel is copied, how
// the mask marks it, what an erase leaves in it and which pixel is
// background. The floating pieces that tools build in plain memory follow
// the same rules (erase and isBackground take the background colour, which
// only full colour reads).
//
// An erased pixel must never pass for background: showing the background
// in the shape (the display mode Off) would otherwise take the pixels
// outside the shape in with it.

// 8-bit image with an 8-bit mask (255 selected). Index 1 is the background;
// an erase leaves index 0.
struct WindowPixels8 {
    static constexpr uint8_t Erased = 0;
    static void copy(uint8_t* row, int32_t x, const uint8_t* source) { row[x] = *source; }
    static void select(uint8_t* mask, int32_t x) { mask[x] = 255; }
    static void deselect(uint8_t* mask, int32_t x) { mask[x] = 0; }
    static void erase(uint8_t* row, int32_t x, int32_t) { row[x] = Erased; }
    static bool isBackground(const uint8_t* row, int32_t x, int32_t) { return row[x] == 1; }
};

// 24-bit image (B, G, R; the colour blue << 16 | green << 8 | red) with a
// 1-bit mask (bit set: selected). An erase leaves the background colour with
// every bit inverted.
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
    static int32_t colourAt(const uint8_t* row, int32_t x)
    {
        const uint8_t* p = row + 3 * x;
        return (int32_t(p[0]) << 16) | (int32_t(p[1]) << 8) | p[2];
    }
    static void erase(uint8_t* row, int32_t x, int32_t background)
    {
        const int32_t colour = ~background & 0xFFFFFF;
        uint8_t* p = row + 3 * x;
        p[0] = uint8_t(colour >> 16);
        p[1] = uint8_t(colour >> 8);
        p[2] = uint8_t(colour);
    }
    static bool isBackground(const uint8_t* row, int32_t x, int32_t background)
    {
        return colourAt(row, x) == (background & 0xFFFFFF);
    }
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
