// The pictures of the print dialog's preview. They are drawn straight at
// panel scale: a repeat samples its unit image nearest-neighbour per output
// pixel (so a 10000 x 10000 design costs only the rows it shows), shifting
// each row or column by the half drop exactly as the printed repeat does; a
// design with its chip legend is area-averaged down. Pixels past the repeat
// stay white.
#pragma once

#include "imaging/TileRect.h"
#include "print/PrinterHost.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>

class QPrinter;
class TMainImageForm;
class TUnionBitmap;

// What the print repeats: the design (or its work area, white outside the
// mask; the layers composed). Borrows the design's bitmap where it can.
class TPreviewUnit {
public:
    bool Make(TMainImageForm& window);
    TUnionBitmap* Image = nullptr;
    TileRect Rect;
    int32_t width() const { return Rect.width(); }
    int32_t height() const { return Rect.height(); }

private:
    std::unique_ptr<TUnionBitmap> owned_;
};

struct TPreviewRepeat {
    int32_t Kind = 0;  // 0 normal, 1 rows shifted, 2 columns shifted
    int32_t Drop = 0;
    int32_t Across = 1;
    int32_t Down = 1;
};

// The repeat with each unit drawn cellW x cellH output pixels, the part of
// size `size` starting at output pixel `origin`. Null on failure.
QImage RepeatPreviewImage(TPreviewUnit& unit, const TPreviewRepeat& repeat, double cellW, double cellH, QSize size,
    QPoint origin = QPoint());

// A bitmap's pixels as an image (8 bits keep their colour table).
QImage PreviewImageOf(TUnionBitmap& bitmap);
// The unit area-averaged to width x height (each at least 1).
QImage AveragedPreviewImage(TPreviewUnit& unit, int32_t width, int32_t height);

// The paper a page prints on, in design pixels at 100 % (printer pixels x
// design DPI / printer DPI, whole numbers).
struct TSheetGeometry {
    int32_t PhysicalW = 0;
    int32_t PhysicalH = 0;
    int32_t PrintableW = 0;
    int32_t PrintableH = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
};
TSheetGeometry SheetGeometry(const QPrinter& printer, int32_t designDpi);

// One sheet of the sheets preview: where it and its printable area go in the
// picture, and which part of the scaled print it shows.
struct TSheetCell {
    QRect Frame;
    QRect Printable;
};
// Sheets sit 3 panel pixels apart, the first 3 in.
TSheetCell SheetCell(const TSheetGeometry& sheet, double scale, int32_t column, int32_t row);
// The scale that fits one sheet into a cell of w x h panel pixels.
double SheetScale(const TSheetGeometry& sheet, int32_t cellW, int32_t cellH);
