// The grouping workspace's seventeen zoom steps, from 1/16 to 16/1, with the
// text each shows, and the scroll ranges a view of a bitmap has at a zoom.
#pragma once

#include <QString>

struct TZoomStep {
    int In = 1;
    int Out = 1;
};

constexpr int ZoomLadderSize = 17;
constexpr int ZoomLadderStart = 8;  // 1/1

TZoomStep ZoomLadderStep(int position);
// The ladder position of (in, out); -1 off the ladder.
int ZoomLadderPosition(int zoomIn, int zoomOut);
// The text of a zoom pair ("1/16" .. "16"), empty for a pair it does not know.
QString ZoomLadderText(int zoomIn, int zoomOut);

struct TScrollRange {
    int Maximum = 0;
    int SmallChange = 0;
    int LargeChange = 0;
};

// How far a view of `panel` screen pixels scrolls over `bitmap` pixels.
TScrollRange ZoomScrollRange(int bitmap, int panel, int zoomIn, int zoomOut);
