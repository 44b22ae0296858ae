// The selected pixels of a work area as runs of image columns, row by row,
// within a span of columns: a pass over a rectangle touches whole runs and
// tests no mask byte per pixel. Without a mask every column of the span is
// one run. Otherwise a row's pixels are taken by the work area's own test
// (SelectsSpan); a row that selects as the row read before gives its runs
// again without a new scan (a selection of rectangles repeats its rows).
//
// A mask the work area made from a region of its own is not read: each
// row's runs come from the region's rectangles.
//
// The runs of a pass's rows can be kept (Keep) while a first pass reads the
// image, so that a second pass (Row) finds them without reading the mask
// again; rows past a bound on the kept runs are scanned when asked for.
#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

class TRegionRowRuns;
class VQWorkArea;
namespace kit {
struct KitBitmap;
}

struct TColumnRun {
    int32_t Begin = 0;
    int32_t End = 0;  // one past the last column
};

// A row's runs where they are kept: valid until the next call on the runs.
struct TRunSpan {
    const TColumnRun* First = nullptr;
    size_t Count = 0;
    const TColumnRun* begin() const { return First; }
    const TColumnRun* end() const { return First + Count; }
};

class TSelectionRuns {
public:
    // Columns left .. right - 1 of the image; the area is not owned.
    TSelectionRuns(const VQWorkArea* area, int32_t left, int32_t right);
    ~TSelectionRuns();

    // Whether a mask limits the runs.
    bool Masked() const { return mask_ != nullptr; }
    // Scans row y and keeps its runs; rows are kept top down from the
    // first one kept, one call each.
    void Keep(int32_t y);
    // The runs of row y, left to right: the kept ones, or scanned now.
    TRunSpan Row(int32_t y);
    // Whether the spans Row gives for rows y0 .. y1 - 1 stay valid together
    // (kept, or no mask).
    bool Lasting(int32_t y0, int32_t y1) const;

private:
    const std::vector<TColumnRun>& scan(int32_t y);
    void scanSelected();
    void regionRow(int32_t y);

    const VQWorkArea* area_ = nullptr;
    const kit::KitBitmap* mask_ = nullptr;
    std::unique_ptr<TRegionRowRuns> region_;  // the mask's own region, when known
    QRect bounds_;
    int32_t left_ = 0, right_ = 0;
    int32_t from_ = 0, to_ = 0;  // mask columns scanned
    std::vector<TColumnRun> runs_;
    std::vector<uint8_t> selected_;  // the row scanned: 1 selected, from from_
    std::vector<uint8_t> scannedSelected_;  // the row runs_ came from
    bool scannedRowValid_ = false;
    // Kept rows: keptRuns_[first .. first + count) of keptRows_[i] for row
    // keptTop_ + i. A row with the runs of the row above shares its runs.
    struct KeptRow {
        size_t First = 0;
        size_t Count = 0;
    };
    bool keeping_ = false;
    int32_t keptTop_ = 0;
    std::vector<KeptRow> keptRows_;
    std::vector<TColumnRun> keptRuns_;
};
