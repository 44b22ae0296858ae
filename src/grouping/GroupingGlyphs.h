// The pictures of the grouping workspace's buttons, drawn in code on a
// 16 x 16 grid; the commands it shares with the tool palette and the colour
// lists show the pictures those have.
#pragma once

#include <QIcon>

enum class TGroupingGlyph {
    Blur, Filter, ColorChange, WorkArea, Grouping, Halftone, Undo, Redo,  // the function buttons
    All, Clear, Insert, Block, Last,  // the colour lists' buttons
    Lasso,
};

QIcon GroupingGlyph(TGroupingGlyph glyph);
