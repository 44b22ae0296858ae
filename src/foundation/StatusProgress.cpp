/*
 * Turns a position within a maximum into a number of blocks and paints them on the status bar's
 * canvas, repainting at once. TStatusProgress keeps the run's maximum and the last block drawn.
 * TProgressParts puts a share on it for its lifetime, so that the SetMax, SetPosition and Finish
 * of each operation move only within that share. Next must be called before each operation to open
 * its share.
 */
#include "foundation/StatusProgress.h"

#include "foundation/StatusBar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

TStatusProgress* StatusProgress = nullptr;

namespace {

constexpr int32_t BlockTop = 4;
constexpr int32_t BlockBottom = 17;
constexpr int32_t BlockWidth = 9;
constexpr int32_t BlockPitch = 12;
const QColor Navy(0, 0, 128);

} // namespace

TStatusProgress::TStatusProgress(TStatusBar* statusBar, int32_t panelIndex)
    : statusBar_(statusBar), panelIndex_(panelIndex)
{
    UpdatePanel();
    // An empty rectangle at the left edge, so a Clear before the first block finds nothing to
    // wipe.
    block_ = QRect(QPoint(0, BlockTop), QPoint(-1, BlockBottom - 1));
}

void TStatusProgress::UpdatePanel()
{
    // The panel starts after the widths of those before it, plus 4 pixels; an index without a
    // panel leaves a width of 0 and so no blocks.
    areaLeft_ = 4;
    areaWidth_ = 0;
    if (!statusBar_)
        return;
    const auto& panels = statusBar_->Panels;
    for (int32_t i = 0; i < panelIndex_ && i < int32_t(panels.size()); ++i)
        areaLeft_ += panels[size_t(i)].Width;
    if (panelIndex_ >= 0 && panelIndex_ < int32_t(panels.size()))
        areaWidth_ = panels[size_t(panelIndex_)].Width;
}

void TStatusProgress::SetMax(double maximum)
{
    // The whole run's maximum and counter stay untouched, or the blocks would start again with
    // every part.
    if (share_.active) {
        share_.maximum = maximum;
        return;
    }
    maximum_ = maximum;
    blockCounter_ = 0;
}

int32_t TStatusProgress::blockCount(double x) const
{
    // For a panel of 126, a maximum of 100 and x at 50, the span is 120 * 50 / 100 = 60 pixels,
    // which makes 5 blocks.
    const double span = maximum_ > 0 ? std::trunc((areaWidth_ - 6) * x / maximum_) : 0;
    if (!(span >= BlockPitch))  // also NaN
        return 0;
    // Blocks that would start past the bar's right edge show nowhere; a far
    // overshoot would otherwise draw millions of them, or overflow.
    const int32_t barWidth = statusBar_ ? statusBar_->width() : 0;
    // Rounds up to the blocks that start inside the bar: width 200 and left 4 give 207 / 12 = 17,
    // the last starting at 196.
    const double visible = std::max(0, barWidth - areaLeft_ + BlockPitch - 1) / BlockPitch;
    return int32_t(std::min(std::trunc(span / BlockPitch), visible));
}

void TStatusProgress::SetPosition(double x)
{
    if (!share_.active) {
        draw(x);
        return;
    }
    // Position 4 of 10 in a share from 0.25 to 0.5 lands at 0.35 of the whole run.
    const double part = share_.maximum > 0 ? std::clamp(x / share_.maximum, 0.0, 1.0) : 0.0;
    draw(maximum_ * (share_.from + (share_.to - share_.from) * part));
}

void TStatusProgress::draw(double x)
{
    const int32_t count = blockCount(x);
    for (int32_t i = blockCounter_; i < count; ++i) {
        const int32_t left = areaLeft_ + BlockPitch * i;
        block_ = QRect(left, BlockTop, BlockWidth, BlockBottom - BlockTop);
        fill(block_, true);
        // Holds the index of the last block, not the count: after five blocks it is 4, and the
        // next call paints from block 4 on.
        blockCounter_ = i;
    }
    Position = x;
}

void TStatusProgress::Finish()
{
    if (share_.active) {
        draw(maximum_ * share_.to);
        return;
    }
    SetPosition(maximum_);
    Clear();
}

void TStatusProgress::Clear()
{
    if (share_.active)
        return;
    // Wipes from the area's left edge through the last block drawn, gaps included.
    const int32_t right = block_.left() + block_.width();
    if (right > areaLeft_)
        fill(QRect(areaLeft_, BlockTop, right - areaLeft_, BlockBottom - BlockTop), false);
    Position = 0;
}

void TStatusProgress::fill(const QRect& rect, bool navy)
{
    if (!statusBar_ || rect.isEmpty())
        return;
    QImage& canvas = statusBar_->Canvas();
    {
        QPainter painter(&canvas);
        painter.fillRect(rect, navy ? Navy : statusBar_->ButtonFace());
    }
    // The long operations that drive the blocks keep the event loop waiting:
    // the bar shows them at once.
    statusBar_->repaint(rect);
}

// ---- one run over several parts -------------------------------------------------

namespace {

// The whole run's maximum: fine enough for any bar.
constexpr double PartsMaximum = 1 << 20;

} // namespace

TProgressParts::TProgressParts(TStatusProgress* progress, double totalWeight)
    : progress_(progress), total_(totalWeight > 0 ? totalWeight : 1)
{
    if (!progress_)
        return;
    outer_ = progress_->share_;
    if (!outer_.active) {
        // SetMax has to run before the share becomes active, since afterwards it would set only
        // the share's own maximum.
        progress_->SetMax(PartsMaximum);
        progress_->share_ = TStatusProgress::Share { true, 0, 0, 0 };
        return;
    }
    // An empty share at the start of the outer part, so the first Next does not fill that part at
    // once.
    progress_->share_.to = progress_->share_.from;
}

TProgressParts::~TProgressParts()
{
    if (!progress_)
        return;
    // The outer share goes back first, because Finish clears the bar only when no share is active.
    progress_->share_ = outer_;
    if (!outer_.active)
        progress_->Finish();
}

void TProgressParts::Next(double weight)
{
    if (!progress_)
        return;
    const double from = outer_.active ? outer_.from : 0.0;
    const double to = outer_.active ? outer_.to : 1.0;
    TStatusProgress::Share& share = progress_->share_;
    // Until the operation calls SetMax, its positions count as the start of the part.
    share.maximum = 0;
    // What came before this part is done.
    progress_->draw(progress_->maximum_ * share.to);
    // Weights 1 and 3 of a total of 4 give 0 to 0.25 and 0.25 to 1; inside an outer share of 0.5
    // to 1 they give 0.5 to 0.625 and 0.625 to 1. Weights beyond the total stop at the end.
    share.from = from + (to - from) * std::min(done_ / total_, 1.0);
    done_ += std::max(weight, 0.0);
    share.to = from + (to - from) * std::min(done_ / total_, 1.0);
}
