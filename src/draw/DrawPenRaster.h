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
// writing every piece in turn. A segment's run in a row spans all its stamps
// there; the gathering keeps one open run per row that the next segment's run
// joins where it touches it (a stroke's segments overlap), and sets the open
// run aside where it does not.
#pragma once

#include "draw/DrawPenHost.h"
#include "foundation/MessageCode.h"
#include "pens/DrawCanvas.h"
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

    // A row's open run that a segment's run missed, set aside.
    struct SetAside {
        int32_t Row;
        DrawSpan Run;
    };

private:
    // A footprint's rows from the top one: first and last column offsets,
    // padded with a vector's length of rows that change nothing.
    struct FootprintColumns {
        int32_t Top = 0;  // row offset of the first row
        int32_t Rows = 0;
        std::vector<int32_t> Left;
        std::vector<int32_t> Right;
    };

    // Stamps the pen along the segment, its size running from startSize to
    // endSize.
    void stamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t startSize, int32_t endSize, uint32_t color);
    const FootprintColumns& footprint(int32_t size);

    DrawCanvas canvas_;
    DrawPen pen_;
    int32_t penSize_;
    int32_t penSizeBox_;
    DrawSpread spread_;
    uint8_t chosenIndex_ = 0;
    std::optional<uint32_t> gatheredColor_;
    // Per image row: the open run (none while left > right) and the runs set
    // aside; rows firstRow_ .. lastRow_ may hold some.
    std::vector<int32_t> openLeft_;
    std::vector<int32_t> openRight_;
    std::vector<std::vector<DrawSpan>> rows_;
    int32_t firstRow_ = 0;
    int32_t lastRow_ = -1;
    std::vector<FootprintColumns> footprints_;  // by size
    // A segment's columns per row, a vector's length longer than its rows;
    // between segments they hold no column.
    std::vector<int32_t> segmentLeft_;
    std::vector<int32_t> segmentRight_;
    std::vector<SetAside> setAside_;
    TMessageCode lastError_ = 0;
    DrawRowSink observer_;
    DrawRowSink segmentObserver_;
};
