#include "print/CommonPrint.h"

#include "imaging/UnionBitmap.h"
#include "print/PrinterHost.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rows read at once: about this many bytes of the page image.
constexpr int64_t PrintBandBytes = 16 * 1024 * 1024;

struct PrintPage {
    int32_t x0 = 0, y0 = 0, w = 0, h = 0;
};

class CanvasPrinter {
public:
    CanvasPrinter(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job)
        : printer_(printer), image_(image), job_(job)
    {
    }

    TPrintResult run(int32_t selectedPage)
    {
        printer_.setDocName(job_.Title);
        printer_.setCopyCount(std::max(1, job_.Copies));
        if (image_.Width <= 0 || image_.Height <= 0 || !(job_.Resolution > 0))
            return TPrintResult::Failed;
        if (!painter_.begin(&printer_))
            return TPrintResult::PrinterError;
        const TPrinterMetrics m = PrinterMetrics(printer_);
        dpiX_ = m.DpiX;
        dpiY_ = m.DpiY;
        pageWidth_ = m.HorzRes;
        pageHeight_ = m.VertRes;
        // A resolution so low that a page holds no design pixel still gets one.
        pageW_ = std::max<int32_t>(1, int32_t(std::trunc(m.HorzRes * job_.Resolution / dpiX_)));
        pageH_ = std::max<int32_t>(1, int32_t(std::trunc(m.VertRes * job_.Resolution / dpiY_)));
        const int32_t cols = (image_.Width - 1) / pageW_ + 1;
        const int32_t rows = (image_.Height - 1) / pageH_ + 1;
        if (image_.BitsPerPixel == 8) {
            RGBQUAD palette[256];
            image_.GetPalette(0, 256, palette);
            colorTable_.resize(256);
            for (int i = 0; i < 256; ++i)
                colorTable_[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
        }
        bool ok = true;
        if (selectedPage > 0) {
            const uint32_t selRow = uint32_t(selectedPage - 1) / uint32_t(cols);
            const uint32_t selCol = uint32_t(selectedPage - 1) % uint32_t(cols);
            ok = selRow < uint32_t(rows) && printPage(pageAt(int32_t(selCol), int32_t(selRow)));
        } else {
            for (int32_t r = 0; r < rows && ok; ++r)
                for (int32_t c = 0; c < cols && ok; ++c) {
                    if ((r > 0 || c > 0) && !printer_.newPage())
                        ok = false;
                    else
                        ok = printPage(pageAt(c, r));
                }
        }
        painter_.end();
        return ok ? TPrintResult::Printed : TPrintResult::Failed;
    }

private:
    PrintPage pageAt(int32_t c, int32_t r) const
    {
        PrintPage p;
        p.x0 = c * pageW_;
        p.y0 = r * pageH_;
        p.w = std::min(pageW_, image_.Width - p.x0);
        p.h = std::min(pageH_, image_.Height - p.y0);
        return p;
    }

    double toPrinterX(double designPixels) const { return designPixels * dpiX_ / job_.Resolution; }
    double toPrinterY(double designPixels) const { return designPixels * dpiY_ / job_.Resolution; }

    bool printPage(const PrintPage& p)
    {
        int32_t ox = 0, oy = 0;
        const bool placed = job_.Placement.Position != 0;
        if (placed)
            PlacementOffset(job_.Placement, pageW_, pageH_, p.w, p.h, ox, oy);
        // Without placement the kit methods start one printer pixel in; the
        // stretch method at the corner.
        double x = placed ? std::trunc(toPrinterX(ox) + 1.0) : (job_.Method == 2 ? 0 : 1);
        double y = placed ? std::trunc(toPrinterY(oy) + 1.0) : (job_.Method == 2 ? 0 : 1);
        if (placed && job_.Method == 2) {
            x = std::trunc(toPrinterX(ox));
            y = std::trunc(toPrinterY(oy));
        }
        const double dw = std::trunc(toPrinterX(p.w));
        const double dh = std::trunc(toPrinterY(p.h));
        if (!drawPiece(p, x, y, dw, dh))
            return false;
        if (placed)
            clearAround(p, ox, oy);
        return true;
    }

    // The piece, a band of rows at a time, scaled into (x, y, dw, dh).
    bool drawPiece(const PrintPage& p, double x, double y, double dw, double dh)
    {
        const bool indexed = image_.BitsPerPixel == 8;
        const int64_t rowBytes = int64_t(p.w) * (indexed ? 1 : 3);
        const int32_t band = int32_t(std::clamp<int64_t>(PrintBandBytes / std::max<int64_t>(rowBytes, 1), 1, p.h));
        QImage buffer(p.w, band, indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
        if (buffer.isNull())
            return false;
        if (indexed)
            buffer.setColorTable(colorTable_);
        const double scaleY = dh / p.h;
        for (int32_t top = 0; top < p.h; top += band) {
            const int32_t rows = std::min(band, p.h - top);
            if (!image_.GetRect(buffer.bits(), int32_t(buffer.bytesPerLine()), p.x0, p.y0 + top, p.x0 + p.w,
                    p.y0 + top + rows))
                return false;
            const QRectF target(x, y + top * scaleY, dw, rows * scaleY);
            if (rows == band)
                painter_.drawImage(target, buffer);
            else
                painter_.drawImage(target, buffer, QRectF(0, 0, p.w, rows));
        }
        return true;
    }

    // White around a placed piece: nothing outside the image's rectangle stays.
    void clearAround(const PrintPage& p, int32_t ox, int32_t oy)
    {
        const int right = int(std::trunc(toPrinterX(p.w + ox)));
        const int bottom = int(std::trunc(toPrinterY(p.h + oy)));
        painter_.fillRect(QRect(QPoint(right, 0), QPoint(pageWidth_, pageHeight_)), Qt::white);
        painter_.fillRect(QRect(QPoint(0, bottom), QPoint(pageWidth_, pageHeight_)), Qt::white);
        if (oy != 0)
            painter_.fillRect(QRect(0, 0, pageWidth_, int(std::trunc(toPrinterY(oy)))), Qt::white);
        if (ox != 0)
            painter_.fillRect(QRect(0, 0, int(std::trunc(toPrinterX(ox))), pageHeight_), Qt::white);
    }

    QPrinter& printer_;
    TUnionBitmap& image_;
    const TCanvasPrintJob& job_;
    QPainter painter_;
    QVector<QRgb> colorTable_;
    int dpiX_ = 0, dpiY_ = 0, pageWidth_ = 0, pageHeight_ = 0;
    int32_t pageW_ = 1, pageH_ = 1;
};

} // namespace

void PlacementOffset(const TPrintPlacement& placement, int32_t pageW, int32_t pageH, int32_t w, int32_t h,
    int32_t& offsetX, int32_t& offsetY)
{
    const int32_t fx = pageW - w, fy = pageH - h;
    offsetX = offsetY = 0;
    const int32_t p = placement.Position;
    if (p == 10) {
        offsetX = int32_t(std::trunc(pageW * double(placement.OffsetX) * 0.0001));
        offsetY = int32_t(std::trunc(pageH * double(placement.OffsetY) * 0.0001));
        return;
    }
    if (p < 1 || p > 9)
        return;
    const int32_t column = (p - 1) % 3, row = (p - 1) / 3;
    offsetX = column == 0 ? 0 : column == 1 ? fx / 2 : fx;
    offsetY = row == 0 ? 0 : row == 1 ? fy / 2 : fy;
}

TPrintResult PrintCanvas(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job)
{
    return CanvasPrinter(printer, image, job).run(0);
}

TPrintResult PrintCanvasSelectedPage(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job, int32_t page)
{
    if (page < 1)
        return TPrintResult::Failed;
    return CanvasPrinter(printer, image, job).run(page);
}
