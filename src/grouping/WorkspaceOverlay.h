// Geometry of the grouping workspace's drag overlays, apart from drawing:
// the square pull-in of a Square or Circle drag, the right-angle snap of the
// polygon's rubber segment and the rubber rectangle of a two-click pick.
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

// The second corner of a Square or Circle drag pulled in along its longer
// side, so that both sides are as long as the shorter one.
QPoint SquareDragCorner(QPoint first, QPoint second);

// The frame a drag shows, in bitmap pixels, both corners inclusive.
QRect DragFrame(QPoint first, QPoint second);

struct TRubberSnap {
    QPoint Pointer;  // the pointer's point after the snap
    std::vector<QPoint> Lines;  // the ends of the lines drawn from the last point, in order
};

// The rubber segment from the polygon's last point towards the pointer,
// snapped to horizontal or vertical: each of the four quarter tests that
// holds moves the pointer onto the last point's column or row and draws a
// line there; on an exact diagonal two of them hold and the pointer ends on
// the last point.
TRubberSnap SnapRubberSegment(QPoint last, QPoint pointer);
