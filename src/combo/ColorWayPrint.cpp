/*
 * Prints colour ways in the layout asked for: at real size one below another, fitted to the page,
 * in a grid on one sheet, or as chip legends alone. Print chooses the layout, and two of them can
 * fall back: real size goes to a job per way when a picture is too tall for the page, and the grid
 * goes to one way per page when it can't hold them. Sizes are worked out in design pixels at dpi_
 * and turned into printer pixels by toPrinterX and toPrinterY just before drawing. OnePerPage
 * tells the caller that the grid fell back.
 */
#include "combo/ColorWayPrint.h"

#include "combo/ColorWayBook.h"
#include "combo/ComboPrintPage.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// WayGap around and between pictures, in design pixels (real size, one paper)
// and printer pixels (chip pages).
constexpr int WayGap = 30;
// cellOf adds this to both sides of a grid cell, and printWaysInOnePaper takes it off again to get
// the picture's size, so the two must use the same value.
constexpr int WayCellGap = 60;
constexpr int WayChipMargin = 100;

// m is the picture's shorter side, as the smaller of rw and rh is 1: m = 100 with rw = 1.5 gives a
// cell of 210 by 160.
QSize cellOf(int m, double rw, double rh)
{
    return { int(m * rw + WayCellGap), int(m * rh + WayCellGap) };
}

} // namespace

TOnePaperGrid OnePaperGrid(QSize image, int k, QSize page)
{
    TOnePaperGrid grid;
    if (image.isEmpty() || page.isEmpty() || k <= 0)
        return grid;
    const double rw = image.width() >= image.height() ? double(image.width()) / image.height() : 1;
    const double rh = image.width() >= image.height() ? 1 : double(image.height()) / image.width();
    // Each picture's share is reckoned as if there were one more, which gives a starting size; the
    // loop below does the real fitting.
    const double area = double(page.width()) * page.height() / (k + 1);
    int n = 1;
    while ((n * rw) * (n * rh) <= area)
        ++n;
    // Shrinks one step at a time; the smallest cell keeps one picture pixel
    // on its shorter side.
    for (int m = n - 1; m >= 1; --m) {
        // For a 300 x 200 image, four ways and a 1000 x 800 page, m starts at 326, where a cell of
        // 549 x 386 allows only 1 x 2. At 293 the cell is 499 x 353 and 2 x 2 fits. If even m = 1
        // is too large, the last grid comes back with fewer than k places, so callers must check.
        const QSize cell = cellOf(m, rw, rh);
        grid = { cell.width(), cell.height(), page.width() / cell.width(), page.height() / cell.height() };
        if (grid.Columns * grid.Rows >= k)
            break;
    }
    return grid;
}

double FitPrintDpi(int dpi, QSize image, QSize page, bool fit)
{
    if (!fit || image.isEmpty() || page.isEmpty())
        return dpi;
    const double r = std::min(double(page.width()) / image.width(), double(page.height()) / image.height());
    // A higher dpi prints smaller: at r = 0.5, 100 dpi becomes 200 and the picture comes out at
    // half its size. A picture that already fits isn't enlarged.
    return r < 1 ? dpi / r : dpi;
}

bool PrintImage(QPrinter& printer, const QImage& image, const QString& title, int copies, int method, double dpi)
{
    if (image.isNull())
        return false;
    TPrintSource source;
    source.Width = image.width();
    source.Height = image.height();
    source.Indexed = image.format() == QImage::Format_Indexed8;
    QImage rows = image;
    if (source.Indexed)
        source.ColorTable = image.colorTable();
    else
        rows = image.convertToFormat(QImage::Format_BGR888);
    const int bytes = source.Indexed ? 1 : 3;
    // rows is captured by reference, which works because PrintPages runs before this function
    // returns. right and bottom are exclusive, and stride is the step of the output buffer, not of
    // the image.
    source.ReadRows = [&rows, bytes](uint8_t* out, int32_t stride, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y, out += stride)
            std::memcpy(out, rows.constScanLine(y) + size_t(left) * size_t(bytes), size_t(right - left) * size_t(bytes));
        return true;
    };
    TPagedPrintJob job;
    job.Title = title;
    job.Copies = copies;
    job.Method = method;
    job.Resolution = dpi;
    return PrintPages(printer, source, job) == TPrintResult::Printed;
}

TColorWayPrinter::TColorWayPrinter(const TColorWayBook& book, const QImage& workImage, int dpi, QPrinter& printer)
    : book_(book), work_(workImage), dpi_(std::max(1, dpi)), printer_(printer), metrics_(PrinterMetrics(printer))
{
    page_ = PrintPageSize(metrics_, dpi_);
}

QImage TColorWayPrinter::WayImage(int index) const
{
    QImage way = work_.copy();
    // Any index outside Ways stands for the working colours; the size probes below pass -1 for
    // that.
    const bool exists = index >= 0 && size_t(index) < book_.Ways.size();
    way.setColorTable(PaletteColourTable(exists ? book_.Ways[size_t(index)]->palette : book_.WorkPalette));
    return way;
}

QImage TColorWayPrinter::WayImageWithChips(int index) const
{
    const bool exists = index >= 0 && size_t(index) < book_.Ways.size();
    QImage legend;
    if (MakeWayChipLegend(legend, exists ? book_.Ways[size_t(index)]->colors : book_.WorkColors, dpi_, metrics_) != 0
        || page_.height() <= 0)
        return {};
    const int w = work_.width(), h = work_.height(), H = page_.height();
    const int p = h / H;
    // The legend isn't cut by a page break: if it doesn't fit under the picture's last part, it
    // starts on the next page. With H = 1000 and h = 1800, a legend 150 high goes to 1800, but one
    // 300 high needs 1100 and goes to 2000. The check of H above also keeps the division from
    // failing.
    const bool nextPage = H < h - p * H + legend.height();
    const int top = nextPage ? (p + 1) * H : h;
    QImage target(std::max(w, legend.width()), top + legend.height(), QImage::Format_RGB32);
    if (target.isNull())
        return {};
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.drawImage(0, 0, WayImage(index));
    painter.drawImage(0, top, legend);
    return target;
}

QImage TColorWayPrinter::image(int index, bool chips) const
{
    return chips ? WayImageWithChips(index) : WayImage(index);
}

int TColorWayPrinter::toPrinterX(double designPixels, double dpi) const
{
    // Example: 300 design pixels at 150 dpi are two inches, so 1200 pixels on a 600 dpi printer.
    return int(designPixels * metrics_.DpiX / dpi);
}

int TColorWayPrinter::toPrinterY(double designPixels, double dpi) const
{
    return int(designPixels * metrics_.DpiY / dpi);
}

bool TColorWayPrinter::begin(QPainter& painter)
{
    // The name and the copy count have to be set before begin, since QPrinter doesn't take them
    // once printing is active.
    printer_.setDocName(Title);
    printer_.setCopyCount(std::max(1, Copies));
    return painter.begin(&printer_);
}

bool TColorWayPrinter::Print(TWayPrintForm form, bool chips, const std::vector<int>& ways)
{
    OnePerPage = false;
    if (ways.empty() || page_.isEmpty())
        return false;
    switch (form) {
    case TWayPrintForm::OnlyChips:
        return printOnlyChips(ways);
    case TWayPrintForm::AllInPaper:
        return printWaysInOnePaper(chips, ways);
    default:
        break;
    }
    const bool fit = form == TWayPrintForm::FitInPaper;
    // This compares the bare working image; printWaysRealSize measures again with the chips
    // included.
    if (work_.width() < page_.width() && work_.height() < page_.height())
        return printWaysRealSize(fit, chips, ways);
    return printEachWay(fit, chips, ways);
}

bool TColorWayPrinter::printEachWay(bool fit, bool chips, const std::vector<int>& ways)
{
    // A job per way, cut into pages at its size; the jobs go into one
    // document, so a PDF file keeps every way.
    const TPrintDocument document(printer_);
    bool ok = true;
    // The call stands to the left of && so that a failed way doesn't keep the later ones from
    // printing.
    for (const int index : ways)
        ok = overSizePrint(fit, chips, index) && ok;
    return ok;
}

bool TColorWayPrinter::overSizePrint(bool fit, bool chips, int index)
{
    const QImage way = image(index, chips);
    if (way.isNull())
        return false;
    return PrintImage(printer_, way, Title, Copies, 0, FitPrintDpi(dpi_, way.size(), page_, fit));
}

bool TColorWayPrinter::printWaysRealSize(bool fit, bool chips, const std::vector<int>& ways)
{
    // The working colours stand in for the ways here: one dpi is taken from this picture, so the
    // ways share one scale.
    const QImage probe = image(-1, chips);
    if (probe.isNull())
        return false;
    const double dpi = FitPrintDpi(dpi_, probe.size(), page_, fit);
    // The page height in design pixels at the chosen dpi: 6000 printer rows at 600 dpi and a dpi
    // of 150 give 1500.
    const int pageH = int(metrics_.VertRes * dpi / metrics_.DpiY);
    if (probe.height() + WayGap > pageH)
        return printEachWay(fit, chips, ways);
    QPainter painter;
    if (!begin(painter))
        return false;
    // Two positions run side by side: y in design pixels decides when the page is full, py in
    // printer pixels says where to draw. They must be advanced and reset together.
    int y = WayGap, py = WayGap;
    bool ok = true;
    for (const int index : ways) {
        const QImage way = image(index, chips);
        if (way.isNull()) {
            ok = false;
            break;
        }
        if (y + way.height() > pageH) {
            if (!printer_.newPage()) {
                ok = false;
                break;
            }
            y = py = WayGap;
        }
        const QRect at(WayGap, py, toPrinterX(way.width(), dpi), toPrinterY(way.height(), dpi));
        painter.drawImage(at, way);
        py += at.height() + WayGap;
        y += way.height() + WayGap;
    }
    painter.end();
    return ok;
}

bool TColorWayPrinter::printWaysInOnePaper(bool chips, const std::vector<int>& ways)
{
    const QImage probe = image(-1, false);
    const int k = int(ways.size());
    const TOnePaperGrid grid = OnePaperGrid(probe.size(), k, page_);
    // OnePaperGrid may return too few places, and the fallback has to be chosen before begin
    // starts the document.
    if (grid.Columns * grid.Rows < k) {
        OnePerPage = true;
        return printOnePerPage(chips, ways);
    }
    const int pw = toPrinterX(grid.CellWidth - WayCellGap, dpi_);
    const int ph = toPrinterY(grid.CellHeight - WayCellGap, dpi_);
    QPainter painter;
    if (!begin(painter))
        return false;
    int x = 0, y = 0, row = 1, count = 0;
    bool ok = true;
    for (const int index : ways) {
        const QImage way = image(index, chips);
        if (way.isNull()) {
            ok = false;
            break;
        }
        // The quotient turns to 1 when the rows so far are full: with two columns, count 2 opens
        // row 2 (2 / 2) and count 4 opens row 3 (4 / 4).
        if (count / (grid.Columns * row) != 0) {
            x = 0;
            ++row;
            y += ph + WayGap;
        }
        painter.drawImage(QRect(x, y, pw, ph), way);
        x += pw + WayGap;
        ++count;
    }
    painter.end();
    return ok;
}

bool TColorWayPrinter::printOnePerPage(bool chips, const std::vector<int>& ways)
{
    QPainter painter;
    if (!begin(painter))
        return false;
    bool ok = true;
    for (size_t i = 0; i < ways.size() && ok; ++i) {
        const QImage way = image(ways[i], chips);
        // begin has already opened the first page, so newPage is called only from the second way
        // on. A failure ends the loop through ok.
        ok = !way.isNull() && (i == 0 || printer_.newPage());
        if (ok) {
            // Scaled to the largest size that fits the printable area with its proportions kept,
            // so small pictures are enlarged.
            const QSize shown = way.size().scaled(metrics_.HorzRes, metrics_.VertRes, Qt::KeepAspectRatio);
            painter.drawImage(QRect(QPoint(0, 0), shown), way);
        }
    }
    painter.end();
    return ok;
}

bool TColorWayPrinter::printOnlyChips(const std::vector<int>& ways)
{
    QPainter painter;
    if (!begin(painter))
        return false;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    const int pageBottom = toPrinterY(page_.height(), dpi_);
    int x = WayChipMargin, y = WayChipMargin, pw = 0, ph = 0;
    bool ok = true;
    for (size_t i = 0; i < ways.size(); ++i) {
        QImage legend;
        const int index = ways[i];
        // at() throws for an index outside Ways, so this form needs real ways; the working colours
        // can't be asked for with -1 here.
        if (MakeWayChipLegend(legend, book_.Ways.at(size_t(index))->colors, dpi_, metrics_) != 0) {
            ok = false;
            break;
        }
        if (i == 0) {
            // The first legend fixes the printed size for the others. The lower bound of 1 keeps
            // the width positive when the legend is narrower than the two margins.
            pw = std::max(1, toPrinterX(std::min(page_.width(), legend.width()) - 2 * WayChipMargin, dpi_));
            ph = std::max(1, toPrinterY(legend.height(), dpi_));
        } else if (pageBottom < y + ph) {
            if (!printer_.newPage()) {
                ok = false;
                break;
            }
            x = y = WayChipMargin;
        }
        // drawText places the baseline, so the ascent is added to put the top of the label at y.
        // Ways are numbered from 1 on paper.
        painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()),
            QStringLiteral("Number : %1").arg(index + 1));
        painter.drawImage(QRect(x, y + WayChipMargin, pw, ph), legend);
        // One entry takes a band of WayChipMargin for the label, the legend, and half a margin of
        // space: with ph = 400 the next one starts 550 lower.
        y += WayChipMargin + ph + WayChipMargin / 2;
    }
    painter.end();
    return ok;
}
