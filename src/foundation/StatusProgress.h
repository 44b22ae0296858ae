// Progress blocks drawn into one panel of a status bar: 9-pixel navy blocks
// with 3-pixel gaps, as many as the position's share of the panel width.
//
// The block counter survives Clear: a new run starts with SetMax, and
// SetPosition only draws blocks beyond the last one drawn.
#pragma once

#include <QRect>
#include <cstdint>

class TStatusBar;

class TStatusProgress {
public:
    TStatusProgress(TStatusBar* statusBar, int32_t panelIndex);

    void SetMax(double maximum);
    void SetPosition(double x);
    void Finish();
    void Clear();
    // Owners call this after they changed the widths of the panels.
    void UpdatePanel();

    double Position = 0;

    int32_t AreaLeft() const { return areaLeft_; }
    int32_t AreaWidth() const { return areaWidth_; }
    int32_t BlockCounter() const { return blockCounter_; }

private:
    int32_t blockCount(double x) const;
    void fill(const QRect& rect, bool navy);

    TStatusBar* statusBar_ = nullptr;
    int32_t panelIndex_ = 0;
    int32_t areaLeft_ = 0;
    int32_t areaWidth_ = 0;
    QRect block_;  // the block drawn last
    double maximum_ = 0;
    int32_t blockCounter_ = 0;
};

// The frame's progress, once made; null before that.
extern TStatusProgress* StatusProgress;
