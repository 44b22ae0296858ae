// The pictures of the tool palette's buttons, drawn in code on a 16 x 16
// grid (the program ships no bitmaps for them); each button has its own.
#pragma once

#include "tools/ToolButtonStates.h"

#include <QIcon>

QIcon ToolButtonGlyph(TToolTag tag);
