// Watches the frame's status-bar progress while a long operation runs: every
// repaint of the bar is looked at for navy blocks in the progress panel, and
// the position the bar stood at then is noted.
#pragma once

#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <ctime>
#include <functional>
#include <set>
#include <vector>

namespace lumora::test {

class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(TStatusBar* bar) : bar_(bar)
    {
        bar_->installEventFilter(this);
    }
    ~ProgressWatch() override { bar_->removeEventFilter(this); }

    // Navy blocks in the panel now.
    int Blocks() const
    {
        if (!StatusProgress)
            return 0;
        const QImage& canvas = bar_->Canvas();
        if (canvas.height() <= BlockRow)
            return 0;
        const int right = std::min(canvas.width(), StatusProgress->AreaLeft() + StatusProgress->AreaWidth());
        int columns = 0;
        for (int x = std::max(0, StatusProgress->AreaLeft()); x < right; ++x)
            columns += canvas.pixelColor(x, BlockRow) == QColor(0, 0, 128) ? 1 : 0;
        return (columns + BlockWidth - 1) / BlockWidth;
    }
    bool BlocksShown() const { return Blocks() > 0; }

    int PaintsWithBlocks = 0;
    int MostBlocks = 0;
    // Called at every paint that shows blocks: what else is on screen then.
    std::function<void()> OnPaintWithBlocks;

    // The longest time the bar stood still: between two paints with blocks,
    // and from the last of them to now. Times are the process's CPU
    // milliseconds, so a busy machine that stops the test between two paints
    // does not count as a bar standing still.
    qint64 LongestStill() const
    {
        qint64 longest = 0;
        for (size_t i = 1; i < paints_.size(); ++i)
            longest = std::max(longest, paints_[i].at - paints_[i - 1].at);
        if (!paints_.empty())
            longest = std::max(longest, cpuMs() - paints_.back().at);
        return longest;
    }
    qint64 SinceFirst() const { return paints_.empty() ? 0 : cpuMs() - paints_.front().at; }

    // How often the bar moved on before it showed more than `blocks` blocks.
    // A move paints each of its new blocks with the bar at the position it
    // moves from, so each move leaves one position among the paints.
    int MovesWithin(int blocks) const
    {
        std::set<double> from;
        for (size_t i = 0; i < paints_.size() && paints_[i].blocks <= blocks; ++i)
            from.insert(paints_[i].position);
        return int(from.size());
    }

    // The blocks of a full bar.
    static int FullBlocks() { return StatusProgress ? (StatusProgress->AreaWidth() - 6) / BlockPitch : 0; }

    // How often the bar moved on while it showed more than `blocks` blocks.
    int MovesAbove(int blocks) const
    {
        std::set<double> from;
        for (const Paint& paint : paints_)
            if (paint.blocks > blocks)
                from.insert(paint.position);
        return int(from.size());
    }
    // The most blocks one move drew beyond the first `blocks`: a bar that
    // stands still and then jumps to its end draws its last blocks at once.
    int LongestMoveAbove(int blocks) const
    {
        int longest = 0;
        for (size_t i = 0, run = 0; i < paints_.size(); ++i) {
            if (paints_[i].blocks <= blocks)
                continue;
            run = i > 0 && paints_[i - 1].blocks > blocks && paints_[i - 1].position == paints_[i].position ? run + 1 : 1;
            longest = std::max(longest, int(run));
        }
        return longest;
    }

    // The menus and dialogs on screen now, by class.
    static QStringList MenusAndDialogsShown()
    {
        QStringList shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (qobject_cast<QMenu*>(top) || qobject_cast<QDialog*>(top)))
                shown << top->metaObject()->className();
        return shown;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != bar_ || event->type() != QEvent::Paint)
            return false;
        const int blocks = Blocks();
        MostBlocks = std::max(MostBlocks, blocks);
        if (blocks > 0) {
            ++PaintsWithBlocks;
            paints_.push_back({ StatusProgress->Position, blocks, cpuMs() });
            if (OnPaintWithBlocks)
                OnPaintWithBlocks();
        }
        return false;
    }

private:
    static qint64 cpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    static constexpr int BlockRow = 10;
    static constexpr int BlockWidth = 9;
    static constexpr int BlockPitch = 12;
    struct Paint {
        double position;
        int blocks;
        qint64 at;
    };
    TStatusBar* bar_;
    std::vector<Paint> paints_;
};

} // namespace lumora::test
