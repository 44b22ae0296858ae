// The canvas print jobs: a tiled page image printed through the page printer
// (row by row from the top, each page's piece placed in its page), read a
// band of rows at a time.
#pragma once

#include "colour_controls/PrintBitmap.h"

#include <QString>
#include <cstdint>
#include <functional>

class QPrinter;
class TUnionBitmap;

struct TCanvasPrintJob {
    QString Title;
    int32_t Copies = 1;
    double Resolution = 160;  // design pixels per inch
    int32_t Method = 0;  // 0, 1, 2
    int32_t RepeatRows = 1;
    int32_t RepeatColumns = 1;
    int32_t RepeatKind = 0;
    int32_t HeaderKind = 0;
    TPrintPlacement Placement;
    int32_t LayerKey = 0;
    // Draws the vector objects over each printed piece; none: the image only.
    std::function<void(QPainter& painter, const TPrintPieceFrame& frame)> DrawVectors;
};

TPrintResult PrintCanvas(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job);
// Only page `page` (from 1, row by row); Failed without printing when it lies
// past the last row.
TPrintResult PrintCanvasSelectedPage(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job, int32_t page);
