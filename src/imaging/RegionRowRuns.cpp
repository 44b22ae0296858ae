#include "imaging/RegionRowRuns.h"

#include <algorithm>
#include <limits>

TRegionRowRuns::TRegionRowRuns(const QRegion& region, QPoint origin, int32_t width)
    : region_(region), next_(region_.begin()), end_(region_.end()), origin_(origin), width_(std::max(width, 0))
{
}

const std::vector<TRowRun>& TRegionRowRuns::Row(int32_t y)
{
    // A row asked out of order starts the walk again from the top.
    if (y < lastRow_) {
        next_ = region_.begin();
        bandEnd_ = 0;
        runs_.clear();
    }
    lastRow_ = y;
    if (y >= bandEnd_)
        loadBandAt(y);
    return runs_;
}

void TRegionRowRuns::loadBandAt(int32_t y)
{
    runs_.clear();
    // Bands that end above y are passed.
    while (next_ != end_ && next_->bottom() - origin_.y() < y)
        ++next_;
    if (next_ == end_) {
        bandEnd_ = std::numeric_limits<int32_t>::max();
        return;
    }
    const int32_t top = next_->top() - origin_.y();
    if (top > y) {
        bandEnd_ = top;  // rows without runs until the next band
        return;
    }
    const int32_t bandTop = next_->top();
    bandEnd_ = next_->bottom() + 1 - origin_.y();
    for (; next_ != end_ && next_->top() == bandTop; ++next_) {
        const int32_t start = std::clamp(next_->left() - origin_.x(), 0, width_);
        const int32_t end = std::clamp(next_->right() + 1 - origin_.x(), 0, width_);
        if (start >= end)
            continue;
        // Runs that touch or overlap (never in a region's own bands) join.
        if (!runs_.empty() && start <= runs_.back().End)
            runs_.back().End = std::max(runs_.back().End, end);
        else
            runs_.push_back(TRowRun { start, end });
    }
}
