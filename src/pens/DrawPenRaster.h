// A round pen that renders the draw tool's strokes straight into the canvas
// bitmaps by the draw tool's pixel rules: the pen host the tool's routines
// draw through until the canvas's own pen and the pen window take over, and
// what tests and benchmarks measure the routines with. It draws no mirror
// image and no colour spread.
//
// A footprint of size d covers the pixels whose centres lie within d / 2 of
// the centre of its d x d box (size 5: rows of 3, 5, 5, 5, 3 pixels); a
// segment stamps it at every pixel of the line between its ends.
//
// Invariant: runs of one colour are gathered, row by row, until the stroke
// routine ends or the colour changes, then each row is written once. Writing
// one colour is idempotent under the pixel rules, so the result equals
// writing every piece in turn.
#pragma once

#include "foundation/MessageCode.h"
#include "pens/DrawCanvas.h"
#include "pens/DrawPenHost.h"
#include "pens/DrawPolygonCoverage.h"

#include <cstdint>
#include <optional>
#include <vector>

class DrawPenRaster : public DrawPenHost {
public:
    // pen.Color is replaced by each stroke's colour.
    DrawPenRaster(const DrawCanvas& canvas, const DrawPen& pen, int32_t penSize);
    ~DrawPenRaster() override;

    void MirrorSegment(int32_t x0, int32_t y0, uint32_t color, int32_t y1, int32_t x1) override;
    void DrawTaperedSegment(int32_t x0, int32_t y0, uint8_t colorIndex, double endFraction, double startFraction,
        int32_t endSize, int32_t startSize, int32_t y1, int32_t x1) override;
    void EndStroke() override;

    int32_t PenSize() const override { return penSize_; }
    void SetPenSize(int32_t size) override { penSize_ = size; }
    int32_t PenSizeBox() const override { return penSizeBox_; }
    void SetPenSizeBox(int32_t size) override { penSizeBox_ = size; }
    DrawSpread Spread() const override { return spread_; }
    void SetSpread(const DrawSpread& spread) override { spread_ = spread; }
    uint8_t ChosenIndex() const override { return chosenIndex_; }
    void SetChosenIndex(uint8_t index) { chosenIndex_ = index; }

    // Sees every row as it is written, and every run a single segment covers
    // before the runs are gathered (benchmarks compare against both).
    void SetRowObserver(DrawRowSink observer) { observer_ = std::move(observer); }
    void SetSegmentObserver(DrawRowSink observer) { segmentObserver_ = std::move(observer); }

    // The first failure of a write (0 while none).
    TMessageCode LastError() const { return lastError_; }
    // The rows of one footprint: (row offset, first column offset, last column offset).
    struct FootprintRow {
        int32_t Dy;
        int32_t Left;
        int32_t Right;
    };
    static std::vector<FootprintRow> Footprint(int32_t size);

private:
    // Stamps the pen along the segment, its size running from startSize to
    // endSize.
    void stamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t startSize, int32_t endSize, uint32_t color);
    const std::vector<FootprintRow>& footprint(int32_t size);
    void addRun(int32_t y, int32_t left, int32_t right);

    DrawCanvas canvas_;
    DrawPen pen_;
    int32_t penSize_;
    int32_t penSizeBox_;
    DrawSpread spread_;
    uint8_t chosenIndex_ = 0;
    std::optional<uint32_t> gatheredColor_;
    std::vector<std::vector<DrawSpan>> rows_;  // runs gathered per image row
    std::vector<int32_t> touched_;  // rows with runs, in first-touch order
    std::vector<std::vector<FootprintRow>> footprints_;  // by size
    std::vector<int64_t> segmentLeft_;
    std::vector<int64_t> segmentRight_;
    TMessageCode lastError_ = 0;
    DrawRowSink observer_;
    DrawRowSink segmentObserver_;
};
