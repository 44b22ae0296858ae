/*
 * Pulls in, orders or snaps pairs of drag points without drawing or keeping state; each function
 * works on copies and returns its result.
 */
#include "grouping/WorkspaceOverlay.h"

#include <algorithm>
#include <cstdlib>

QPoint SquareDragCorner(QPoint first, QPoint second)
{
    // d is how much wider than high the drag is: from (0,0) to (10,4) it is 6, so x moves back to
    // 4.
    const int d = std::abs(first.x() - second.x()) - std::abs(first.y() - second.y());
    if (d <= 0)
        second.ry() += second.y() > first.y() ? d : -d;
    else
        second.rx() += second.x() > first.x() ? -d : d;
    return second;
}

QRect DragFrame(QPoint first, QPoint second)
{
    return QRect(QPoint(std::min(first.x(), second.x()), std::min(first.y(), second.y())),
        QPoint(std::max(first.x(), second.x()), std::max(first.y(), second.y())));
}

TRubberSnap SnapRubberSegment(QPoint last, QPoint pointer)
{
    // Both distances are taken before any snap, so each test below judges the pointer as it came
    // in.
    const int dx = last.x() - pointer.x();
    const int dy = last.y() - pointer.y();
    TRubberSnap snap { pointer, {} };
    const auto line = [&snap] { snap.Lines.push_back(snap.Pointer); };
    if (dy >= dx && dy >= -dx) {
        snap.Pointer.setX(last.x());
        line();
    }
    if (dy >= dx && dy <= -dx) {
        snap.Pointer.setY(last.y());
        line();
    }
    if (dy <= dx && dy >= -dx) {
        snap.Pointer.setY(last.y());
        line();
    }
    if (dy <= dx && dy <= -dx) {
        snap.Pointer.setX(last.x());
        line();
    }
    return snap;
}
