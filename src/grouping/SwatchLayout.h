// Where the swatches of the workspace's colour lists sit in their boxes:
// by list, the template's place and size, swatches per row and the pitches.
#pragma once

#include <QRect>

enum class TSwatchList { Filter, PenSource, IrregularSource, Grouping, Halftone, ImageColors };

// Swatch i (0-based) of the list.
QRect SwatchPlace(TSwatchList list, int i);
// The number label of grouping swatch i, 10 pixels above it; its text is i + 1.
QRect GroupingLabelPlace(int i);
// The frame behind colour-in-image swatch i, 5 pixels above it.
QRect ImageColorFramePlace(int i);
// A box shows its vertical scroll bar once it holds more swatches than this.
constexpr int SwatchesWithoutScrollBar = 12;
// The empty slots the grouping box shows where no colour is yet.
constexpr int GroupingEmptySlots = 16;
