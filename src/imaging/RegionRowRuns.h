// The runs of a region's rows, walked top to bottom: a region keeps its
// rectangles in bands of equal rows, each band's rectangles left to right,
// so a row's runs are the rectangles of the band that holds it.
#pragma once

#include <QPoint>
#include <QRegion>
#include <cstdint>
#include <vector>

// Columns [Start, End) of one row.
struct TRowRun {
    int32_t Start = 0;
    int32_t End = 0;
};

class TRegionRowRuns {
public:
    // Rows and columns count from origin; runs are cut to [0, width).
    TRegionRowRuns(const QRegion& region, QPoint origin, int32_t width);

    // The runs of row y, left to right, apart from each other. Rows are
    // asked in rising order.
    const std::vector<TRowRun>& Row(int32_t y);

private:
    void loadBandAt(int32_t y);

    QRegion region_;  // held, so that the rectangles below stay valid
    QRegion::const_iterator next_;
    QRegion::const_iterator end_;
    QPoint origin_;
    int32_t width_ = 0;
    int32_t bandEnd_ = 0;  // the first row past the runs held
    int32_t lastRow_ = -1;
    std::vector<TRowRun> runs_;
};
