/*
 * Turns a work area's selection into runs of image columns, from one source picked at
 * construction: a single fixed run without a mask, the region's rectangles, or the mask's rows.
 * Keep and Row both go through scan, which leaves its result in the shared runs_, so a row that
 * was only scanned lasts until the next scan. Keep copies rows into keptRuns_, where Row looks
 * first.
 */
#include "grouping/SelectionRuns.h"

#include "imaging/RegionRowRuns.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace {

// Kept runs stop growing past this many; later rows are scanned again.
constexpr size_t MaxKeptRuns = size_t(1) << 20;

// The first column from j on (before to) whose byte is set when `selected`,
// or unset when not; to when there is none.
int32_t firstEightBit(const uint8_t* m, int32_t j, int32_t to, bool selected)
{
    const __m128i zero = _mm_setzero_si128();
    for (; j + 16 <= to; j += 16) {
        // One bit per byte, the lowest bit for the first column: bytes 0, 0, 1 set bits 0 and 1 of
        // zeros, and flipped for selected the lowest hit is bit 2, so the answer is j + 2.
        const uint32_t zeros = uint32_t(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + j)), zero)));
        const uint32_t hits = selected ? zeros ^ 0xFFFFu : zeros;
        if (hits)
            return j + __builtin_ctz(hits);
    }
    for (; j < to; ++j)
        if ((m[j] != 0) == selected)
            return j;
    return to;
}

} // namespace

TSelectionRuns::TSelectionRuns(const VQWorkArea* area, int32_t left, int32_t right)
    : left_(left), right_(std::max(left, right))
{
    if (area && area->Mask && HasPixels(*area->Mask)) {
        area_ = area;
        mask_ = &area->Mask->KitHandle;
        bounds_ = area->Bounds;
        // Both ends inside the mask's columns: a span starting past its right
        // edge reads nothing, not the byte after a 1-bit row.
        from_ = std::min(std::max(left_, bounds_.left()) - bounds_.left(), mask_->width);
        // A span wholly left of the mask comes out negative, and the max with from_ makes it
        // empty. For columns 0 to 100 over a mask 32 wide at column 10, from_ is 0 and to_ is 32.
        to_ = std::max(from_, std::min(right_, bounds_.left() + mask_->width) - bounds_.left());
        const QRegion region = area->MaskRegion();
        if (!region.isEmpty())
            region_ = std::make_unique<TRegionRowRuns>(region, QPoint(left_, 0), right_ - left_);
    } else if (left_ < right_) {
        runs_.push_back(TColumnRun { left_, right_ });
    }
}

TSelectionRuns::~TSelectionRuns() = default;

const std::vector<TColumnRun>& TSelectionRuns::scan(int32_t y)
{
    if (!mask_)
        return runs_;
    if (region_) {
        regionRow(y);
        return runs_;
    }
    const int32_t i = y - bounds_.top();
    if (i < 0 || i >= mask_->height) {
        runs_.clear();
        // The cleared runs_ no longer belong to scannedSelected_; were the flag left set, the next
        // row equal to it would return no runs.
        scannedRowValid_ = false;
        return runs_;
    }
    // The work area's own test over the scanned columns.
    const int32_t n = to_ - from_;
    selected_.resize(size_t(n));
    area_->SelectsSpan(mask_->row(i), from_, n, selected_.data());
    if (scannedRowValid_ && selected_ == scannedSelected_)
        return runs_;
    runs_.clear();
    scanSelected();
    scannedSelected_.swap(selected_);
    scannedRowValid_ = true;
    return runs_;
}

void TSelectionRuns::scanSelected()
{
    const uint8_t* m = selected_.data();
    const int32_t n = int32_t(selected_.size()), left = from_ + bounds_.left();
    for (int32_t j = 0; j < n;) {
        const int32_t begin = firstEightBit(m, j, n, true);
        if (begin >= n)
            break;
        j = firstEightBit(m, begin, n, false);
        runs_.push_back(TColumnRun { begin + left, j + left });
    }
}

void TSelectionRuns::regionRow(int32_t y)
{
    runs_.clear();
    for (const TRowRun& run : region_->Row(y))
        runs_.push_back(TColumnRun { run.Start + left_, run.End + left_ });
}

void TSelectionRuns::Keep(int32_t y)
{
    if (!keeping_) {
        keeping_ = true;
        keptTop_ = y;
    }
    // A skipped row holds back those after it too, since keptRows_ no longer lines up with y, so
    // the kept rows never have gaps.
    if (y != keptTop_ + int32_t(keptRows_.size()) || keptRuns_.size() > MaxKeptRuns)
        return;
    const std::vector<TColumnRun>& runs = scan(y);
    if (!keptRows_.empty()) {
        const KeptRow& above = keptRows_.back();
        // Three equal rows of one run take three entries but store the run once. The empty test
        // comes first because an empty vector's data may be null.
        if (above.Count == runs.size()
            && (runs.empty()
                || std::memcmp(keptRuns_.data() + above.First, runs.data(), runs.size() * sizeof(TColumnRun)) == 0)) {
            keptRows_.push_back(above);
            return;
        }
    }
    keptRows_.push_back(KeptRow { keptRuns_.size(), runs.size() });
    keptRuns_.insert(keptRuns_.end(), runs.begin(), runs.end());
}

TRunSpan TSelectionRuns::Row(int32_t y)
{
    const int64_t kept = int64_t(y) - keptTop_;
    if (kept >= 0 && kept < int64_t(keptRows_.size())) {
        const KeptRow& row = keptRows_[size_t(kept)];
        return TRunSpan { keptRuns_.data() + row.First, row.Count };
    }
    const std::vector<TColumnRun>& runs = scan(y);
    return TRunSpan { runs.data(), runs.size() };
}

bool TSelectionRuns::Lasting(int32_t y0, int32_t y1) const
{
    // y1 is exclusive: with keptTop_ 10 and five rows kept, it may be 15 at most.
    return !mask_ || (y0 >= keptTop_ && int64_t(y1) - keptTop_ <= int64_t(keptRows_.size()));
}
