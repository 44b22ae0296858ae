// The round pen of the grouping workspace. Each mouse step paints the
// segment from the previous point to the new one as a capsule: a round dab
// at each end joined by a band, rasterised into one span per image row. The
// spans are then recoloured (colour change) or counted and cleaned (pen
// clean-up: the one filter colour under the pen takes the image colour that
// covers most of it).
//
// Colours are 0x00BBGGRR; the images are 24-bit.
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

class TUnionBitmap;

// A test can make the span table fail, as memory would.
extern std::function<bool()> PenSpanTableFail;

// The segment of the current pen step, in bitmap pixels.
class PenSegment {
public:
    void SetFrom(QPoint p) { from_ = p; }
    void SetTo(QPoint p) { to_ = p; }
    QPoint GetFrom() const { return from_; }
    QPoint GetTo() const { return to_; }

private:
    QPoint from_, to_;
};

// What one pen step does to which bitmaps.
struct TPenWork {
    int Size = 12;  // 1..50
    bool CleanUp = false;  // pen clean-up, else colour change
    // Colour change: Single turns `Source` into `Target`, otherwise every
    // colour of `Sources` becomes `Target`.
    bool Single = true;
    uint32_t Source = 0, Target = 0;
    const std::vector<uint32_t>* Sources = nullptr;
    // Clean-up: the colours counted, and the one colour replaced.
    const std::vector<uint32_t>* ImageColors = nullptr;
    uint32_t FilterColor = 0;
    // The bitmap the view shows; with the colour preview on, `Backup` holds
    // the real image and every change goes to it, the view showing a changed
    // pixel in its new colour when `Shown` takes that colour, else white.
    TUnionBitmap* Image = nullptr;
    TUnionBitmap* Backup = nullptr;
    bool Preview = false;
    std::function<bool(uint32_t)> Shown;
};

class TPenSpans {
public:
    // Rows of the image; false (no table) when it cannot be had.
    bool Alloc(int32_t rows);
    void Free();
    int32_t Rows() const { return int32_t(left_.size()); }

    // Rasterises the segment for an image of width x height into the table.
    // The rows that may hold spans are FirstRow() .. LastRow().
    void Rasterise(QPoint from, QPoint to, int size, int32_t width, int32_t height);
    // Row y's span, inclusive; empty when Right < Left.
    int32_t Left(int32_t y) const { return left_[size_t(y)]; }
    int32_t Right(int32_t y) const { return right_[size_t(y)]; }
    bool Empty(int32_t y) const { return right_[size_t(y)] == -1 || left_[size_t(y)] == width_; }
    int32_t FirstRow() const { return firstRow_; }
    int32_t LastRow() const { return lastRow_; }

    // Rasterises and applies one step; the rectangle of the view to repaint.
    // False in `done` when the bitmaps cannot be read (nothing changed then).
    QRect PaintSegment(const PenSegment& segment, const TPenWork& work, bool* done = nullptr);

private:
    struct Side {
        QPoint From, To;  // the side line
        double RefX = 0, RefY = 0;  // the point the line is fitted to
        double Best = 0;  // its best squared distance so far
    };
    void extend(int32_t row, bool track, int32_t right, int32_t left);
    void dab(double x, double y, int size, bool track);
    void sideLine(const Side& side, bool leftSide);
    bool apply(const TPenWork& work);

    std::vector<int32_t> left_, right_;
    int32_t width_ = 0, height_ = 0;
    int32_t firstRow_ = 0, lastRow_ = -1;
    int32_t dx_ = 0, dy_ = 0;  // B - A
    Side leftSide_, rightSide_;
};

// The colour of `colours` with the largest count: the later one on equal
// counts, the last with all counts 0; `fallback` when there are none.
uint32_t DominantColor(const std::vector<uint32_t>& colours, const std::vector<uint32_t>& counts, uint32_t fallback);
