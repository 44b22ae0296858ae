// What a design's vector block reader takes back: every point of a path or
// of a rich text's box finite and within MaxVecCoordinate of the origin, and
// at most MaxMotifCopies motif copies. The reader refuses a whole block that
// breaks either, so every command and importer that makes points or counts
// checks its result here before it keeps it: what the program writes, it can
// read again.
#pragma once

#include "vector/VecData.h"

#include <QPointF>
#include <cstdint>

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

// A motif count the reader takes: counts above MaxMotifCopies come down to
// it; NaN and counts below 1 become 1.
int32_t MotifCountInReach(double count);

// An imported drawing made ready to keep: motif counts come down to the
// reader's bound; false when a point lies beyond reach.
bool SettleInVecReach(TVecList& objects);
