// What a design's vector block reader takes back: every point of a path or
// of a rich text's box finite and within MaxVecCoordinate of the origin, and
// at most MaxMotifCopies motif copies; font heights and line widths beyond
// the same reach are brought down to it. The reader refuses a whole block that
// breaks either, so every command and importer that makes points or counts
// checks its result here before it keeps it: what the program writes, it can
// read again.
#pragma once

#include "vector/VecData.h"

#include <QPoint>
#include <QPointF>
#include <cstdint>
#include <limits>
#include <vector>

bool InVecReach(double v);
inline bool InVecReach(const QPointF& p)
{
    return InVecReach(p.x()) && InVecReach(p.y());
}

// The object as it would be written: its points (a child's rich text keeps
// none in the block), its motif count when it carries motifs, and its
// motif objects.
bool ObjectInVecReach(const TVecData& object, int depth = 0);
bool ListInVecReach(const TVecList& list);
// The same for objects written relative to a corner (a work area's): each
// point as written, the corner taken off.
bool ObjectsInVecReachFrom(const std::vector<const TVecData*>& objects, const QPointF& corner);

// A motif count the reader takes: counts above MaxMotifCopies come down to
// it; NaN and counts below 1 become 1.
int32_t MotifCountInReach(double count);

// A font height as the reader keeps it: within MaxVecCoordinate either way
// (no text is taller than the farthest point), its sign kept; NaN reads as
// 0, the default height. Heights past it draw no differently on any target
// a design has, and a scaled one no longer overflows the int it is kept in.
int32_t FontHeightInReach(double height);

// A line width as the readers keep it: within MaxVecCoordinate either way
// (no line is wider than the farthest point), its sign kept; NaN reads as
// 1, the thinnest line drawn. Boxes widened by it then stay inside int.
double LineWidthInReach(double width);

// A motif path's copies, each object of the motif scaled about the motif
// centre as it is drawn, keep their points within reach (true for an
// object that carries no motif).
bool MotifCopiesInVecReach(const TVecData& path);

// An imported drawing made ready to keep: motif counts, line widths and font
// heights come down to the reader's bounds; false when a point, or a point of a motif's scaled
// copies, lies beyond reach.
bool SettleInVecReach(TVecList& objects);

// The points a move takes along: the move held so that they stay within
// reach, each way on its own (never turned back where they lie beyond it
// already).
struct TVecReachSpan {
    double Left = std::numeric_limits<double>::infinity();
    double Top = std::numeric_limits<double>::infinity();
    double Right = -std::numeric_limits<double>::infinity();
    double Bottom = -std::numeric_limits<double>::infinity();

    void Add(const QPointF& p);
    QPoint HeldMove(int dx, int dy) const;
    // The least move that brings points lying beyond the reach back within
    // it, each way on its own: none that way where they lie within it
    // already or spread wider than it.
    QPoint IntoReach() const;
};
