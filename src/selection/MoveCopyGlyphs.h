// The pictures of the Move/Copy tool's type buttons: a small flag as it is
// carried (normal, mirrored, turned, bent), drawn in code.
#pragma once

#include <QIcon>

// 0 normal, 1 left-right mirror, 2 top-bottom mirror, 3 turned 180 degrees,
// 4 rotate, 5 rotating mirror, 6 bend; a null icon for another number.
QIcon MoveCopyTypeGlyph(int type);

// The two kinds of the bend panel: a fan opening out from its centre, and a
// band laid over a tube.
enum class TBendGlyph { Fan, Tube };
QIcon MoveCopyBendGlyph(TBendGlyph kind);
