// The geometry of a line with arrow heads as the plain-line road draws it:
// filled heads sit on the path with the path cut back to their bases, open
// heads are V shapes over the whole path. All in document pixels.
#pragma once

#include "vector/VecData.h"

#include <QPointF>
#include <utility>
#include <vector>

// The point of a segment at t, t clamped into 0.001 ... 0.999.
QPointF BezierPoint(const TVecData& object, int segment, double t);

// The first point along the path (from its start, or from its end) that
// lies farther than d in a straight line from that end, refined to the
// first at least d away.
struct TChordPoint {
    bool Found = false;
    int Segment = 0;
    double T = 0;
    QPointF At { -1, -1 };
};
TChordPoint FindPointAtChord(const TVecData& object, bool fromEnd, double d);

// The two back corners of a head from base to tip whose half width is v
// times its length.
std::pair<QPointF, QPointF> ArrowHeadCorners(double v, const QPointF& base, const QPointF& tip);

struct TArrowHeadShape {
    QPointF Base, Tip;
};
struct TArrowLine {
    bool Drawn = false;  // nothing at all when clear
    std::vector<QPointF> Path;  // the Bezier points to stroke; empty: none
    std::vector<TArrowHeadShape> Heads;
    bool Filled = true;
    double HeadLength = 0;
    double HeadWidth = 0;
    double OpenStroke = 0;  // the stroke of an open head
};
// The line of an object with an arrow cap (kinds 0 and 1). With the image's
// size known (above 0), an open end head whose tip and base lie farther
// apart, either way, than the image is wide or high is left out.
TArrowLine ArrowLineOf(const TVecData& object, int32_t imageWidth = 0, int32_t imageHeight = 0);
