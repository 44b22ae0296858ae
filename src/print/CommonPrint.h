// The canvas print jobs: a page image cut into printable pages, printed
// row by row from the top, each page's piece placed in its page.
//
// The page is measured in design pixels at `resolution`: pageW =
// trunc(HorzRes x resolution / DpiX); a piece of w x h design pixels covers
// trunc(w x DpiX / resolution) printer pixels. The image is read a band of
// rows at a time, never copied whole.
#pragma once

#include <QString>
#include <cstdint>

class QPrinter;
class TUnionBitmap;

enum class TPrintResult {
    Printed,
    PrinterError,  // the printer would not start a document
    Failed,  // a page could not be read or sent, or the page number is past the last page
};

// Placement of a piece inside its page: 0 none, 1..9 fixed (left/middle/right
// by top/centre/bottom), 10 the free position (offsets in ten-thousandths of
// the page).
struct TPrintPlacement {
    int32_t Position = 0;
    float OffsetX = 0;
    float OffsetY = 0;
};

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
};

TPrintResult PrintCanvas(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job);
// Only page `page` (from 1, row by row); Failed without printing when it lies
// past the last row.
TPrintResult PrintCanvasSelectedPage(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job, int32_t page);

// The piece's offset in its page, in design pixels, from the free space.
void PlacementOffset(const TPrintPlacement& placement, int32_t pageW, int32_t pageH, int32_t w, int32_t h,
    int32_t& offsetX, int32_t& offsetY);
