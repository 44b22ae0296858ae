// A piece a tool window made (a stripe repeat) floats over the design once
// the tool has closed, hanging from the pointer: a click places it, Esc
// drops it.
#pragma once

#include "viewer/ToolPiece.h"

void FloatPieceAfterToolCloses(TToolPiece piece);
