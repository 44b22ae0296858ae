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

    // Within a TProgressParts, the share of the run the current part fills,
    // as fractions of the run.
    double ShareFrom() const { return share_.from; }
    double ShareTo() const { return share_.to; }
    bool InParts() const { return share_.active; }

    int32_t AreaLeft() const { return areaLeft_; }
    int32_t AreaWidth() const { return areaWidth_; }
    int32_t BlockCounter() const { return blockCounter_; }

private:
    friend class TProgressParts;
    // One operation's own run mapped onto a share of the whole run: its
    // SetMax sets only its own maximum, its Finish fills the share and
    // leaves the bar standing, its Clear does nothing.
    struct Share {
        bool active = false;
        double from = 0;
        double to = 1;
        double maximum = 0;
    };

    void draw(double x);
    int32_t blockCount(double x) const;
    void fill(const QRect& rect, bool navy);

    TStatusBar* statusBar_ = nullptr;
    int32_t panelIndex_ = 0;
    int32_t areaLeft_ = 0;
    int32_t areaWidth_ = 0;
    QRect block_;  // the block drawn last
    double maximum_ = 0;
    int32_t blockCounter_ = 0;
    Share share_;
};

// One run of the bar over several operations that each report a run of
// their own (SetMax, SetPosition, Finish): each part fills its share of the
// bar, the shares given by weights, so the bar fills once. Parts inside a
// part split that part's share. The outermost parts clear the bar when they
// end, also when they end early. With no progress it does nothing.
class TProgressParts {
public:
    TProgressParts(TStatusProgress* progress, double totalWeight);
    ~TProgressParts();
    TProgressParts(const TProgressParts&) = delete;
    TProgressParts& operator=(const TProgressParts&) = delete;

    // The next part, which takes weight of the total; what comes before it
    // counts as done.
    void Next(double weight);

private:
    TStatusProgress* progress_;
    TStatusProgress::Share outer_;
    double total_;
    double done_ = 0;
};

// The frame's progress, once made; null before that.
extern TStatusProgress* StatusProgress;
