/*
 * Prints an image over as many printer pages as it needs at a given resolution, reading it in
 * bands through a callback. PrintPages() hands the job to PagePrinter, whose run() opens a page,
 * works out the page grid and sends each page through placement, pixels, overlay and white
 * borders. PrintBitmap() and PrintPageBandsLowestFirst() wrap a bitmap as such a source. While a
 * TPrintDocument holds the slot in openDocument(), calls for its printer share one painter and so
 * become pages of one print job.
 */
#include "colour_controls/PrintBitmap.h"

#include "imaging/SarvikBitmap.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// The document a TPrintDocument keeps open.
struct OpenDocument {
    QPrinter* Printer = nullptr;
    // Started by the first PagePrinter::run() on this printer and ended by the destructor of
    // TPrintDocument. Whether it is active tells run() if a page has to follow or a job has to
    // begin.
    QPainter Painter;
};

namespace {

std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// Rows read at once: about this many bytes of the image.
constexpr int64_t PrintBandBytes = 16 * 1024 * 1024;

struct PrintPage {
    int32_t x0 = 0, y0 = 0, w = 0, h = 0;
};

OpenDocument*& openDocument()
{
    static OpenDocument* document = nullptr;
    return document;
}

class PagePrinter {
public:
    PagePrinter(QPrinter& printer, const TPrintSource& source, const TPagedPrintJob& job)
        : printer_(printer), source_(source), job_(job)
    {
    }

    TPrintResult run(int32_t selectedPage)
    {
        // The form !(x > 0) refuses a NaN resolution as well as zero and negative ones.
        if (source_.Width <= 0 || source_.Height <= 0 || !(job_.Resolution > 0) || !source_.ReadRows)
            return TPrintResult::Failed;
        OpenDocument* document = openDocument();
        const bool shared = document && document->Printer == &printer_;
        const bool continues = shared && document->Painter.isActive();
        if (!continues) {
            // Name and copy count belong to the whole job, so they are set before begin() and left
            // alone for later pages of an open document.
            printer_.setDocName(job_.Title);
            printer_.setCopyCount(std::max(1, job_.Copies));
        }
        // Used when no shared document fits. painter_ then points at this local object, so it is
        // valid during run() alone.
        QPainter own;
        painter_ = shared ? &document->Painter : &own;
        if (continues ? !printer_.newPage() : !painter_->begin(&printer_))
            return continues ? TPrintResult::Failed : TPrintResult::PrinterError;
        const TPrinterMetrics m = PrinterMetrics(printer_);
        dpiX_ = m.DpiX;
        dpiY_ = m.DpiY;
        pageWidth_ = m.HorzRes;
        pageHeight_ = m.VertRes;
        // A resolution so low that a page holds no design pixel still gets one.
        pageW_ = std::max<int32_t>(1, int32_t(std::trunc(m.HorzRes * job_.Resolution / dpiX_)));
        pageH_ = std::max<int32_t>(1, int32_t(std::trunc(m.VertRes * job_.Resolution / dpiY_)));
        // Pages are counted in design pixels and rounded up. 4800 printer pixels at 600 dpi and a
        // resolution of 300 make a page 2400 wide, so an image width of 2400 needs one column and
        // 2401 needs two.
        const int32_t cols = (source_.Width - 1) / pageW_ + 1;
        const int32_t rows = (source_.Height - 1) / pageH_ + 1;
        bool ok = true;
        if (selectedPage > 0) {
            // Pages are numbered from 1, row by row: with three columns, page 5 is row 1, column
            // 1, counted from 0. The remainder always lies inside the grid, so the row alone is
            // checked, and a number past the last page ends in Failed.
            const uint32_t selRow = uint32_t(selectedPage - 1) / uint32_t(cols);
            const uint32_t selCol = uint32_t(selectedPage - 1) % uint32_t(cols);
            ok = selRow < uint32_t(rows) && printPage(pageAt(int32_t(selCol), int32_t(selRow)));
        } else {
            for (int32_t r = 0; r < rows && ok; ++r)
                for (int32_t c = 0; c < cols && ok; ++c) {
                    // The first page is already open through begin() or newPage() above, so
                    // another is asked for from the second on.
                    if ((r > 0 || c > 0) && !printer_.newPage())
                        ok = false;
                    else
                        ok = printPage(pageAt(c, r));
                }
        }
        if (!shared)
            painter_->end();
        return ok ? TPrintResult::Printed : TPrintResult::Failed;
    }

private:
    PrintPage pageAt(int32_t c, int32_t r) const
    {
        PrintPage p;
        p.x0 = c * pageW_;
        p.y0 = r * pageH_;
        // The last column and row get what is left: a width of 5000 on pages of 2400 puts 200
        // pixels in the third column.
        p.w = std::min(pageW_, source_.Width - p.x0);
        p.h = std::min(pageH_, source_.Height - p.y0);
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
        drawOver(p, x, y, dw, dh);
        if (placed)
            clearAround(p, ox, oy);
        return true;
    }

    // The piece, a band of rows at a time, scaled into (x, y, dw, dh).
    bool drawPiece(const PrintPage& p, double x, double y, double dw, double dh)
    {
        const bool indexed = source_.Indexed;
        const int64_t rowBytes = int64_t(p.w) * (indexed ? 1 : 3);
        // Rows that fit into PrintBandBytes, at least one and at most the whole piece. 5000 colour
        // pixels take 15000 bytes a row, which gives 1118 rows.
        const int32_t band = int32_t(std::clamp<int64_t>(PrintBandBytes / std::max<int64_t>(rowBytes, 1), 1, p.h));
        QImage buffer(p.w, band, indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
        if (buffer.isNull())
            return false;
        if (indexed)
            buffer.setColorTable(source_.ColorTable);
        const double scaleY = dh / p.h;
        for (int32_t top = 0; top < p.h; top += band) {
            const int32_t rows = std::min(band, p.h - top);
            // The rectangle is in image coordinates, with right and bottom excluded. The stride is
            // the buffer's own, since QImage pads its lines and they can be longer than the pixels
            // need.
            if (!source_.ReadRows(buffer.bits(), int32_t(buffer.bytesPerLine()), p.x0, p.y0 + top, p.x0 + p.w,
                    p.y0 + top + rows))
                return false;
            // Each band's place is computed from its first row and kept fractional, so rounding
            // does not add up from band to band.
            const QRectF target(x, y + top * scaleY, dw, rows * scaleY);
            // A short last band leaves older rows in the lower part of the buffer, so just the
            // rows read this time are drawn.
            if (rows == band)
                painter_->drawImage(target, buffer);
            else
                painter_->drawImage(target, buffer, QRectF(0, 0, p.w, rows));
        }
        return true;
    }

    void drawOver(const PrintPage& p, double x, double y, double dw, double dh)
    {
        if (!job_.DrawOver)
            return;
        painter_->save();
        painter_->setClipRect(QRectF(x, y, dw, dh));
        // Moves the origin so that design pixel (x0, y0) falls on the piece's corner. The callback
        // can then draw at positions in the whole design, and restore() removes the shift and the
        // clip before the next page.
        painter_->translate(x - toPrinterX(p.x0), y - toPrinterY(p.y0));
        job_.DrawOver(*painter_, TPrintPieceFrame { p.x0, p.y0, dpiX_, dpiY_, job_.Resolution });
        painter_->restore();
    }

    // White around a placed piece: nothing outside the image's rectangle stays.
    void clearAround(const PrintPage& p, int32_t ox, int32_t oy)
    {
        const int right = int(std::trunc(toPrinterX(p.w + ox)));
        const int bottom = int(std::trunc(toPrinterY(p.h + oy)));
        painter_->fillRect(QRect(QPoint(right, 0), QPoint(pageWidth_, pageHeight_)), Qt::white);
        painter_->fillRect(QRect(QPoint(0, bottom), QPoint(pageWidth_, pageHeight_)), Qt::white);
        if (oy != 0)
            painter_->fillRect(QRect(0, 0, pageWidth_, int(std::trunc(toPrinterY(oy)))), Qt::white);
        if (ox != 0)
            painter_->fillRect(QRect(0, 0, int(std::trunc(toPrinterX(ox))), pageHeight_), Qt::white);
    }

    QPrinter& printer_;
    // Borrowed like the printer and the job, so all three must outlive this object.
    const TPrintSource& source_;
    const TPagedPrintJob& job_;
    QPainter* painter_ = nullptr;
    int dpiX_ = 0, dpiY_ = 0, pageWidth_ = 0, pageHeight_ = 0;
    // The page size in design pixels, unlike pageWidth_ and pageHeight_, which count printer
    // pixels.
    int32_t pageW_ = 1, pageH_ = 1;
};

} // namespace

QPrinter& Printer()
{
    std::unique_ptr<QPrinter>& printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Gone before the application object: the print engine needs it.
        qAddPostRoutine([] { printerSlot().reset(); });
        // Without a system printer, pages go to the PDF file the print
        // dialog names.
        if (QPrinterInfo::availablePrinters().isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return *printer;
}

int PrinterPageWidth(QPrinter& printer, int pixelsPerInch)
{
    const int dpi = std::max(1, printer.logicalDpiX());
    // Multiplied in 64 bits before dividing, so a large page does not overflow: 4800 pixels at 600
    // dpi give 2400 at 300 per inch.
    return int(int64_t(printer.width()) * pixelsPerInch / dpi);
}

int PrinterPageHeight(QPrinter& printer, int pixelsPerInch)
{
    const int dpi = std::max(1, printer.logicalDpiY());
    return int(int64_t(printer.height()) * pixelsPerInch / dpi);
}

namespace {

// Prints page; with bandHeight > 0 its bands of that many rows go out from
// the lowest one up.
bool printBitmapRows(TSarvikBitmap& page, int32_t bandHeight, const QString& title, int copies, int placement,
    float offsetX, float offsetY, int method, double pixelsPerInch)
{
    kit::KitBitmap* bitmap = page.GetHandle();
    if (!bitmap || (bitmap->bitsPerPixel != 8 && bitmap->bitsPerPixel != 24) || bitmap->width <= 0
        || bitmap->height <= 0)
        return false;
    TPrintSource source;
    source.Width = bitmap->width;
    source.Height = bitmap->height;
    source.Indexed = bitmap->bitsPerPixel == 8;
    if (source.Indexed)
        for (const kit::RgbQuad& c : bitmap->palette)
            source.ColorTable << qRgb(c.red, c.green, c.blue);
    const size_t bytes = source.Indexed ? 1 : 3;
    // Reversing needs a height that divides evenly into bands; otherwise this is 0 and the rows
    // are read from the top down.
    const int32_t bands = bandHeight > 0 && bitmap->height % bandHeight == 0 ? bitmap->height / bandHeight : 0;
    // Captures the bitmap pointer rather than the pixels, so page must stay alive until
    // PrintPages() returns.
    source.ReadRows = [bitmap, bytes, bands, bandHeight](uint8_t* out, int32_t stride, int32_t left, int32_t top,
                          int32_t right, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y, out += stride) {
            // Reverses the order of the bands but not the rows within one. With three bands of 100
            // rows, y = 0 reads row 200, y = 150 reads row 150 and y = 250 reads row 50.
            const int32_t row = bands > 1 ? (bands - 1 - y / bandHeight) * bandHeight + y % bandHeight : y;
            std::memcpy(out, bitmap->row(row) + size_t(left) * bytes, size_t(right - left) * bytes);
        }
        return true;
    };
    TPagedPrintJob job;
    job.Title = title;
    job.Copies = copies;
    job.Resolution = pixelsPerInch;
    job.Method = method;
    job.Placement = TPrintPlacement { placement, offsetX, offsetY };
    return PrintPages(Printer(), source, job) == TPrintResult::Printed;
}

} // namespace

bool PrintBitmap(TSarvikBitmap& page, const QString& title, int copies, int placement, float offsetX,
    float offsetY, int, int method, double pixelsPerInch)
{
    return printBitmapRows(page, 0, title, copies, placement, offsetX, offsetY, method, pixelsPerInch);
}

bool PrintPageBandsLowestFirst(TSarvikBitmap& page, int32_t pageHeight, const QString& title, int copies,
    int method, double pixelsPerInch)
{
    return printBitmapRows(page, pageHeight, title, copies, 0, 0, 0, method, pixelsPerInch);
}

TPrinterMetrics PrinterMetrics(const QPrinter& printer)
{
    TPrinterMetrics m;
    m.DpiX = printer.logicalDpiX();
    m.DpiY = printer.logicalDpiY();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    m.HorzRes = page.width();
    m.VertRes = page.height();
    return m;
}

void PlacementOffset(const TPrintPlacement& placement, int32_t pageW, int32_t pageH, int32_t w, int32_t h,
    int32_t& offsetX, int32_t& offsetY)
{
    const int32_t fx = pageW - w, fy = pageH - h;
    offsetX = offsetY = 0;
    const int32_t p = placement.Position;
    if (p == 10) {
        // Position 10 takes offsets in ten-thousandths of the page, whatever space is free: 2500
        // on a page 2400 wide gives 600.
        offsetX = int32_t(std::trunc(pageW * double(placement.OffsetX) * 0.0001));
        offsetY = int32_t(std::trunc(pageH * double(placement.OffsetY) * 0.0001));
        return;
    }
    if (p < 1 || p > 9)
        return;
    // Positions 1 to 9 form a grid of three by three, row by row. Position 6 is column 2, row 1:
    // the right edge, halfway down. A piece that fills the page leaves no free space and stays at
    // 0.
    const int32_t column = (p - 1) % 3, row = (p - 1) / 3;
    offsetX = column == 0 ? 0 : column == 1 ? fx / 2 : fx;
    offsetY = row == 0 ? 0 : row == 1 ? fy / 2 : fy;
}

TPrintDocument::TPrintDocument(QPrinter& printer)
{
    // A document that is already open stays in place, so the slot has one owner at a time.
    if (openDocument())
        return;
    document_ = new OpenDocument;
    document_->Printer = &printer;
    openDocument() = document_;
}

TPrintDocument::~TPrintDocument()
{
    if (!document_)
        return;
    // The painter has to end while its printer still exists, so the printer given to the
    // constructor must outlive this object. It is inactive when nothing was printed.
    if (document_->Painter.isActive())
        document_->Painter.end();
    openDocument() = nullptr;
    delete document_;
}

TPrintResult PrintPages(QPrinter& printer, const TPrintSource& source, const TPagedPrintJob& job,
    int32_t selectedPage)
{
    return PagePrinter(printer, source, job).run(selectedPage);
}
