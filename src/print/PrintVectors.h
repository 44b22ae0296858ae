// The document window's vector objects on the pages of its repeat print:
// every repeat cell gets its copy, clipped to the cell.
#pragma once

#include "colour_controls/PrintBitmap.h"

#include <functional>

class QPainter;
class TMainImageForm;

using TPrintOverlay = std::function<void(QPainter& painter, const TPrintPieceFrame& frame)>;

// None when the window's current layer holds no objects.
TPrintOverlay RepeatPrintVectors(TMainImageForm& window, int32_t columns, int32_t rows, int32_t repeatKind);
