// Watches the frame's status-bar progress while a long operation runs: every
// repaint of the bar is looked at for navy blocks in the progress panel.
#pragma once

#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"

#include <QEvent>
#include <QImage>
#include <QObject>

#include <algorithm>

namespace lumora::test {

class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(TStatusBar* bar) : bar_(bar) { bar_->installEventFilter(this); }
    ~ProgressWatch() override { bar_->removeEventFilter(this); }

    // Navy blocks in the panel now.
    bool BlocksShown() const
    {
        if (!StatusProgress)
            return false;
        const QImage& canvas = bar_->Canvas();
        const int right = std::min(canvas.width(), StatusProgress->AreaLeft() + StatusProgress->AreaWidth());
        for (int y = 4; y < std::min(17, canvas.height()); ++y)
            for (int x = std::max(0, StatusProgress->AreaLeft()); x < right; ++x)
                if (canvas.pixelColor(x, y) == QColor(0, 0, 128))
                    return true;
        return false;
    }

    int PaintsWithBlocks = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == bar_ && event->type() == QEvent::Paint && BlocksShown())
            ++PaintsWithBlocks;
        return false;
    }

private:
    TStatusBar* bar_;
};

} // namespace lumora::test
