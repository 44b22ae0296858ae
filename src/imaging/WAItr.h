// Walking the work area (the selection) of an image. The walk record of the
// calling tool gives the area walked; x and y given to the slots are relative
// to its left and top. The work area must have a mask. The 8-bit variant's
// rows point at the walk's left pixel; the 24-bit variant's rows are the line
// buffers themselves (absolute x).
//
// Whether a pixel is inside is the work area's own test (SelectsAt and, for
// runs, SelectsSpan) and, with a second bitmap, the layer's: a pixel the
// layer leaves empty is not inside. Tools that walk many pixels use the
// run forms (InsideSpan, EraseInside), which give what the per-pixel slots
// give, a row at a time.
#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

class TUnionBitmap;
class VQWorkArea;

// The full-colour sample's blend of a pixel p00, its right neighbour p10, the
// one below it p01 and the one below right p11 (3 bytes each) at fractions fx
// across and fy down: each row blended across and cut toward zero, then the
// two rows blended down and floored.
void BilinearBlend(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, double fx,
    double fy, uint8_t* out);

struct TWalkArea {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width = 0;
};

// One 64-pixel block of one image row per walk row, for walks down columns.
class VerticalBuffer {
public:
    static constexpr int32_t BlockPixels = 64;
    // Without memory for the blocks the cache stays empty (Has is false).
    VerticalBuffer(int32_t rows, int32_t bitsPerPixel);

    bool Has(int32_t x, int32_t y) const;
    uint8_t* Get(int32_t x, int32_t y);
    // Stores count pixels as row y's block x / 64; a short block repeats its
    // last pixel to the end.
    void Store(const uint8_t* source, int32_t x, int32_t y, int32_t count);

    int32_t BitsPerPixel = 0;

private:
    int32_t blockBytes() const { return BlockPixels * BitsPerPixel / 8; }
    std::vector<uint8_t> memory_;
    std::vector<int32_t> blockIndex_;  // -1: none
};

class WAItr {
public:
    WAItr(TUnionBitmap* image, TUnionBitmap* second, TWalkArea& walk, const VQWorkArea* workArea);
    virtual ~WAItr();
    WAItr(const WAItr&) = delete;
    WAItr& operator=(const WAItr&) = delete;

    // The walk's whole row: SetRowSpan over the walk's width, and the write
    // of that row once a variant has read it.
    virtual void SetRow(int32_t y);
    virtual void SetRowSpan(int32_t y, int32_t x, int32_t length) {}
    virtual void WriteRow(int32_t y);
    virtual bool Inside(int32_t x) { return false; }
    virtual uint8_t* PixelAddress(int32_t x) { return nullptr; }
    virtual void Erase(int32_t x) {}
    virtual bool IsNotBackground(int32_t x) { return false; }
    virtual void SetBackground(int32_t color) {}
    virtual void Sample(int32_t x, int32_t y, double fractionX, double fractionY, uint8_t* out) {}
    virtual uint8_t* ColumnPixel(int32_t x, int32_t y) { return nullptr; }

    bool Begin();
    void End();
    bool BeginWithColumn(int32_t rows);
    void EndWithColumn();

    // Whether the last SetRow or SetRowSpan got its rows (the image's and,
    // with a second bitmap, the second's).
    bool RowRead() const { return Row && (!Second || SecondRow); }
    // Inside (x) of the count walk columns from x of the row read, a byte
    // each into `inside` (1 inside, 0 not); returns how many are inside.
    int32_t InsideSpan(int32_t x, int32_t count, uint8_t* inside);
    // True when the work area's shape alone says that every pixel of the
    // span is inside (a rectangle's mask over all of it, no second
    // bitmap), so a copy need not ask pixel by pixel; false only means the
    // pixels must be asked (InsideSpan).
    bool SpanWhollyInside(int32_t x, int32_t count) const;
    // Erase (x) for every walk column of the span that is inside; returns
    // how many were erased.
    int32_t EraseInside(int32_t x, int32_t count);

    TUnionBitmap* Image = nullptr;
    TUnionBitmap* Second = nullptr;  // the layer mask, or none
    const VQWorkArea* WorkArea = nullptr;
    TWalkArea& Walk;
    uint8_t HasSecond = 0;
    uint8_t* Row = nullptr;
    uint8_t* SecondRow = nullptr;
    const uint8_t* MaskRow = nullptr;  // none outside the mask's rows
    std::unique_ptr<VerticalBuffer> Column;
    // Where the walked image lies from the work area's coordinates: the
    // mask is read at its bounds moved by this. (0, 0) but for a walk of the
    // design under the mirror view, whose selection is the view's.
    QPoint MaskOffset;

protected:
    // Reads the span of image row top + y (and of the second bitmap) and
    // picks the work-area mask row; returns the image's line buffer.
    uint8_t* readRow(int32_t y, int32_t x, int32_t length);
    // Column of the work-area mask for walk x, or -1 outside the mask.
    int32_t maskColumn(int32_t x) const;
    // Whether the work area selects walk x of the row read.
    bool selects(int32_t x) const;
    // Clears the flags of pixels the second bitmap marks empty (the variants
    // read its rows as their depth lays them out).
    virtual void keepPainted(int32_t x, int32_t count, uint8_t* inside) {}
    // Erases count pixels from walk x.
    virtual void eraseRun(int32_t x, int32_t count) {}

private:
    int begun_ = 0;  // 1 image, 2 and second, 3 and work-area mask
    std::vector<uint8_t> flags_;  // EraseInside's
};

class WAItr_8 : public WAItr {
public:
    using WAItr::WAItr;
    void SetRowSpan(int32_t y, int32_t x, int32_t length) override;
    bool Inside(int32_t x) override;
    uint8_t* PixelAddress(int32_t x) override;
    void Erase(int32_t x) override;
    bool IsNotBackground(int32_t x) override;

protected:
    void keepPainted(int32_t x, int32_t count, uint8_t* inside) override;
    void eraseRun(int32_t x, int32_t count) override;
};

class WAItr_24 : public WAItr {
public:
    using WAItr::WAItr;
    void SetRowSpan(int32_t y, int32_t x, int32_t length) override;
    bool Inside(int32_t x) override;
    uint8_t* PixelAddress(int32_t x) override;
    void Erase(int32_t x) override;
    bool IsNotBackground(int32_t x) override;
    void SetBackground(int32_t color) override;
    // Bilinear sample of the 2 x 2 pixels at (x, y); at the image's last
    // column or row the edge pixel stands in for the missing one.
    void Sample(int32_t x, int32_t y, double fractionX, double fractionY, uint8_t* out) override;
    uint8_t* ColumnPixel(int32_t x, int32_t y) override;

    int32_t BackgroundColor = 0;
    int32_t LastColor = 0;
    uint8_t SamplePixels[4][3] {};

protected:
    void keepPainted(int32_t x, int32_t count, uint8_t* inside) override;
    void eraseRun(int32_t x, int32_t count) override;
};
