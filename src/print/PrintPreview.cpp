/*
 * Makes the pictures and the sheet layout of a print preview. TPreviewUnit::Make chooses the
 * bitmap and rectangle that form one repeat, and must succeed before RepeatPreviewImage or
 * AveragedPreviewImage can draw from the unit. RepeatPreviewImage maps output pixels back to
 * design pixels along each axis, then fetches only the unit rows it needs. The layout runs
 * separately: SheetGeometry turns the printer's page into design pixels, SheetScale fits one sheet
 * to a cell, and SheetCell places each sheet at that scale.
 */
#include "print/PrintPreview.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "print/PrintImages.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The C++ remainder keeps the sign of the drop, so negative results are moved up by one length:
// drop -3, index 2, length 10 gives -6 and then 4. `length` must be above zero.
int32_t positiveShift(int64_t drop, int64_t index, int32_t length)
{
    const int64_t s = (drop * index) % length;
    return int32_t(s < 0 ? s + length : s);
}

// Output pixel -> pixel of the repeat in design pixels, -1 past its end.
std::vector<int32_t> sampleAxis(int32_t outLength, int32_t origin, double cell, int32_t unit, int32_t count)
{
    std::vector<int32_t> at(size_t(std::max(outLength, 0)));
    const int64_t end = int64_t(unit) * count;
    // Design pixels per output pixel: a unit of 100 shown in a cell of 50 gives 2, so output pixel
    // 5 with origin 10 reads design pixel 30.
    const double step = unit / cell;
    for (int32_t i = 0; i < outLength; ++i) {
        // Floor rather than a plain cast, which would round -0.5 to 0 and show a pixel from before
        // the start of the repeat.
        const int64_t v = int64_t(std::floor((double(i) + origin) * step));
        at[size_t(i)] = v >= 0 && v < end ? int32_t(v) : -1;
    }
    return at;
}

// Reads unit rows into a buffer, once per row in a run.
class UnitRows {
public:
    // Keeps references to both arguments, so they must outlive this object. The buffer holds one
    // unit row, at one byte per pixel for indexed images and three otherwise.
    UnitRows(TPreviewUnit& unit, const QList<QRgb>& lut) : unit_(unit), lut_(lut)
    {
        bytes_ = unit.Image->BitsPerPixel == 8 ? 1 : 3;
        buffer_.resize(size_t(unit.width()) * size_t(bytes_));
    }
    // Row uy of the unit; null when it cannot be read.
    const uint8_t* row(int32_t uy)
    {
        // When the design is enlarged, neighbouring output rows fall on the same unit row and are
        // served from the buffer. The returned pointer holds that row only until another one is
        // read.
        if (uy == last_)
            return buffer_.data();
        if (!unit_.Image->CopyLineSpan(unit_.Rect.top + uy, unit_.Rect.left, unit_.width(), buffer_.data()))
            return nullptr;
        last_ = uy;
        return buffer_.data();
    }
    QRgb pixel(const uint8_t* row, int32_t ux) const
    {
        if (bytes_ == 1)
            return lut_[row[ux]];
        // Full-colour pixels are stored blue, green, red.
        const uint8_t* p = row + size_t(ux) * 3;
        return qRgb(p[2], p[1], p[0]);
    }

private:
    TPreviewUnit& unit_;
    const QList<QRgb>& lut_;
    int bytes_ = 1;
    int32_t last_ = -1;
    std::vector<uint8_t> buffer_;
};

// Empty unless the bitmap has 8 bits per pixel; UnitRows does not look at the table in that case.
QList<QRgb> colourTable(TUnionBitmap& bitmap)
{
    QList<QRgb> table;
    if (bitmap.BitsPerPixel != 8)
        return table;
    RGBQUAD palette[256];
    bitmap.GetPalette(0, 256, palette);
    for (const RGBQUAD& c : palette)
        table << qRgb(c.red, c.green, c.blue);
    return table;
}

// Rows shifted (kind 1) or none: one unit row per output row.
bool sampleRows(UnitRows& rows, QImage& out, const TPreviewRepeat& repeat, int32_t uw, int32_t uh,
    const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
{
    for (int32_t y = 0; y < out.height(); ++y) {
        const int32_t ry = ys[size_t(y)];
        // Positions outside the repeat are skipped and keep the white the image was filled with.
        if (ry < 0)
            continue;
        const uint8_t* row = rows.row(ry % uh);
        if (!row)
            return false;
        // The shift grows with each row of units. With uw 100 and drop 50, the second row has s =
        // 50, so rx 20 reads (20 + 100 - 50) % 100 = 70.
        const int32_t s = repeat.Kind == 1 ? positiveShift(repeat.Drop, ry / uh, uw) : 0;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int32_t x = 0; x < out.width(); ++x) {
            const int32_t rx = xs[size_t(x)];
            if (rx >= 0)
                line[x] = rows.pixel(row, (rx % uw + uw - s) % uw);
        }
    }
    return true;
}

// Columns shifted: each column of units reads its own unit row.
bool sampleColumns(UnitRows& rows, QImage& out, const TPreviewRepeat& repeat, int32_t uw, int32_t uh,
    const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
{
    for (int32_t y = 0; y < out.height(); ++y) {
        const int32_t ry = ys[size_t(y)];
        if (ry < 0)
            continue;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // No step in the loop head: x moves on either past a blank pixel or through the run below,
        // which covers at least one pixel.
        for (int32_t x = 0; x < out.width();) {
            const int32_t rx = xs[size_t(x)];
            if (rx < 0) {
                ++x;
                continue;
            }
            const int32_t column = rx / uw;
            const int32_t s = positiveShift(repeat.Drop, column, uh);
            // Adding uh before taking off the shift keeps the value from going negative, as s is
            // less than uh.
            const uint8_t* row = rows.row((ry % uh + uh - s) % uh);
            if (!row)
                return false;
            // The run ends at the next column of units, where the shift changes and another unit
            // row may be needed.
            for (; x < out.width() && xs[size_t(x)] >= 0 && xs[size_t(x)] / uw == column; ++x)
                line[x] = rows.pixel(row, xs[size_t(x)] % uw);
        }
    }
    return true;
}

} // namespace

// Image is either the window's own bitmap or the one held in owned_. In the first case the unit is
// valid only as long as the design's bitmap exists.
bool TPreviewUnit::Make(TMainImageForm& window)
{
    TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return false;
    const bool area = window.WorkArea && window.WorkArea->Mask;
    const bool vectors = Hooks::VectorEngine().HasVectorObjects(&window);
    // A design without selection, vector objects or further layers already is its own repeat, so
    // it is read in place without a copy.
    if (!area && !vectors && window.iMainImage->LayerCount() < 2) {
        Image = image;
        Rect = { 0, 0, image->Width, image->Height };
        return true;
    }
    // The print's own unit: one repeat of the work area on white, layers
    // composed, with the vector objects the print draws over it.
    owned_ = std::make_unique<TUnionBitmap>();
    if (!MakeRepeatPrintImage(window, *owned_, 0, 0, 1, 1))
        return false;
    if (vectors) {
        const QRect& b = window.WorkArea->Bounds;
        const TileRect source = area ? TileRect { b.left(), b.top(), b.right() + 1, b.bottom() + 1 }
                                     : TileRect { 0, 0, image->Width, image->Height };
        DrawWindowObjects(window, *owned_, source);
    }
    Image = owned_.get();
    Rect = { 0, 0, owned_->Width, owned_->Height };
    return true;
}

QImage RepeatPreviewImage(TPreviewUnit& unit, const TPreviewRepeat& repeat, double cellW, double cellH, QSize size,
    QPoint origin)
{
    const int32_t uw = unit.width(), uh = unit.height();
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!unit.Image || uw <= 0 || uh <= 0 || size.isEmpty() || !(cellW > 0) || !(cellH > 0) || repeat.Across < 1
        || repeat.Down < 1)
        return {};
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    out.fill(Qt::white);
    const QList<QRgb> lut = colourTable(*unit.Image);
    const std::vector<int32_t> xs = sampleAxis(size.width(), origin.x(), cellW, uw, repeat.Across);
    const std::vector<int32_t> ys = sampleAxis(size.height(), origin.y(), cellH, uh, repeat.Down);
    if (!unit.Image->BeginLineAccess())
        return {};
    UnitRows rows(unit, lut);
    // Kind 2 shifts columns; other kinds go by rows, where only kind 1 has a shift.
    const bool ok = repeat.Kind == 2 ? sampleColumns(rows, out, repeat, uw, uh, xs, ys)
                                     : sampleRows(rows, out, repeat, uw, uh, xs, ys);
    // Line access is closed before the result is looked at, so a failed read closes it too.
    // Failure gives a null image, not a partly drawn one.
    unit.Image->EndLineAccess();
    return ok ? out : QImage();
}

QImage PreviewImageOf(TUnionBitmap& bitmap)
{
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return {};
    const bool indexed = bitmap.BitsPerPixel == 8;
    QImage image(bitmap.Width, bitmap.Height, indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    // QImage pads its lines to 4 bytes, so its own line length is passed on: 5 pixels of 3 bytes
    // take 16 bytes, not 15.
    if (image.isNull() || !bitmap.GetRect(image.bits(), int32_t(image.bytesPerLine()), 0, 0, bitmap.Width, bitmap.Height))
        return {};
    if (indexed)
        image.setColorTable(colourTable(bitmap));
    return image.convertToFormat(QImage::Format_RGB32);
}

// Resize works on the bitmap itself and the unit may point at the open design, so the unit is
// copied first and only the copy is resized.
QImage AveragedPreviewImage(TPreviewUnit& unit, int32_t width, int32_t height)
{
    if (!unit.Image || unit.width() <= 0 || unit.height() <= 0)
        return {};
    RGBQUAD palette[256] {};
    unit.Image->GetPalette(0, 256, palette);
    const bool indexed = unit.Image->BitsPerPixel == 8;
    TUnionBitmap copy;
    if (!copy.Create(unit.width(), unit.height(), indexed ? palette : nullptr, unit.Image->BitsPerPixel)
        || !copy.CopyRect(0, 0, unit.width(), unit.height(), *unit.Image, unit.Rect.left, unit.Rect.top, gdi::SRCCOPY)
        || !copy.Resize(std::max(width, 1), std::max(height, 1), true))
        return {};
    return PreviewImageOf(copy);
}

TSheetGeometry SheetGeometry(const QPrinter& printer, int32_t designDpi)
{
    TSheetGeometry g;
    const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    if (dpiX <= 0 || dpiY <= 0)
        return g;
    // The full sheet and its paintable part are both taken at the printer's resolution, so the
    // differences of their edges below give the unprintable margins.
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    // Printer pixels to design pixels: 4960 at 600 DPI for a 150 DPI design is 4960 x 150 / 600 =
    // 1240. The 64-bit product prevents overflow.
    auto x = [&](int v) { return int32_t(int64_t(v) * designDpi / dpiX); };
    auto y = [&](int v) { return int32_t(int64_t(v) * designDpi / dpiY); };
    g.PhysicalW = x(full.width());
    g.PhysicalH = y(full.height());
    g.PrintableW = x(paint.width());
    g.PrintableH = y(paint.height());
    g.OffsetX = x(paint.left() - full.left());
    g.OffsetY = y(paint.top() - full.top());
    return g;
}

// The smaller ratio is used so that the sheet fits both ways: 1000 x 2000 in a cell of 200 x 200
// gives 0.1, not 0.2. A sheet without a size gives 0.
double SheetScale(const TSheetGeometry& sheet, int32_t cellW, int32_t cellH)
{
    if (sheet.PhysicalW <= 0 || sheet.PhysicalH <= 0)
        return 0;
    const double byHeight = double(cellH) / sheet.PhysicalH;
    const double byWidth = double(cellW) / sheet.PhysicalW;
    return byHeight < byWidth ? byHeight : byWidth;
}

TSheetCell SheetCell(const TSheetGeometry& sheet, double scale, int32_t column, int32_t row)
{
    // Adds a 3 pixel margin and 3 more per sheet before this one. With sheets 1000 wide at scale
    // 0.1, column 0 covers 3 to 103 and column 1 starts at 106.
    auto at = [scale](int64_t v, int32_t index) { return int32_t(std::trunc(v * scale)) + 3 * index + 3; };
    TSheetCell cell;
    const int32_t left = at(int64_t(column) * sheet.PhysicalW, column);
    const int32_t top = at(int64_t(row) * sheet.PhysicalH, row);
    // The far edge keeps this sheet's own index; the next one would draw the gap into the frame.
    const int32_t right = at(int64_t(column + 1) * sheet.PhysicalW, column);
    const int32_t bottom = at(int64_t(row + 1) * sheet.PhysicalH, row);
    cell.Frame = QRect(left, top, right - left, bottom - top);
    const int32_t px = at(int64_t(column) * sheet.PhysicalW + sheet.OffsetX, column);
    const int32_t py = at(int64_t(row) * sheet.PhysicalH + sheet.OffsetY, row);
    cell.Printable = QRect(px, py, int32_t(std::trunc(sheet.PrintableW * scale)),
        int32_t(std::trunc(sheet.PrintableH * scale)));
    return cell;
}
