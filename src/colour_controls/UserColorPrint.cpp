// Printing a user library: its chips laid out on pages of a page image at
// 160 pixels per inch, printed through the program's printer.
#include "colour_controls/UserColor_F.h"

#include "colour_controls/PaletteWindow.h"
#include "colour_controls/PrintBitmap.h"
#include "imaging/BitmapFill.h"
#include "imaging/SarvikBitmap.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr int PagePixelsPerInch = 160;
constexpr int LabelHeight = 35;
// The third number of each row is the product of the first two, 10 * 14 = 140 for small, so a
// change to the grid has to change it too.
const TUserPrintLayout Layouts[] = {
    { 10, 14, 140, 115, 114, 24, 65, 124, 149 },  // small
    { 10, 10, 100, 120, 168, 24, 50, 124, 180 },  // medium
    { 5, 7, 35, 231, 241, 24, 50, 235, 261 },  // large
};

// A font of size points as it comes out at the page image's resolution.
QFont pageFont(int points)
{
    QFont font;
    // Integer division drops the fraction: 15 points give 15 * 160 / 72 = 33 pixels, and 12 points
    // give 26.
    font.setPixelSize(points * PagePixelsPerInch / 72);
    return font;
}

void drawBand(QPainter& painter, TSarvikBitmap& page, const TColorEntryList& entries, const TUserPrintLayout& l,
    int pageWidth, int bandTop, int bandHeight, int pageNumber, const QString& path)
{
    painter.setFont(pageFont(15));
    painter.setPen(Qt::blue);
    painter.drawText(QRect(0, bandTop + 15, pageWidth, 40), Qt::AlignHCenter | Qt::AlignTop,
        QStringLiteral("<< USER  COLOR  LIBRARY >>"));
    // Pages count from 1 and entries from 0. With 140 chips a page, page 2 starts at entry 140;
    // the loop stops early on a last page that is not full.
    const size_t first = size_t(pageNumber - 1) * size_t(l.PerPage);
    for (int k = 0; k < l.PerPage && first + size_t(k) < entries.size(); ++k) {
        const TColorData& entry = *entries[first + size_t(k)];
        // Chips fill row by row: with 10 columns, k = 23 lands in column 3 of row 2, both counted
        // from 0.
        const int column = k % l.Columns;
        const int row = k / l.Columns;
        const int left = l.ChipLeft + column * l.ColumnStep;
        const int right = l.ChipRight + column * l.ColumnStep;
        const int top = bandTop + l.ChipTop + row * l.RowStep;
        const int bottom = bandTop + l.ChipBottom + row * l.RowStep;
        // QRect takes both corner points as inside the rectangle, hence the - 1 on the right and
        // bottom edges.
        painter.fillRect(QRect(QPoint(left, bottom), QPoint(right - 1, bottom + LabelHeight - 1)), Qt::white);
        // The chip goes straight into the bitmap while the texts go through the painter, so page
        // must be the bitmap that the painter draws on.
        FillBitmapRect24(page, entry.GetRed(), entry.GetGreen(), entry.GetBlue(), left, top, right, bottom);
        painter.setFont(pageFont(12));
        painter.setPen(Qt::black);
        painter.drawText(QRect(left, bottom + 8, right - left, LabelHeight), Qt::AlignHCenter | Qt::AlignTop,
            entry.GetColorName());
    }
    painter.setFont(pageFont(15));
    painter.setPen(Qt::blue);
    painter.drawText(QRect(0, bandTop, pageWidth, bandHeight - 20), Qt::AlignHCenter | Qt::AlignBottom,
        QString::asprintf("---   %s   ---       << %d >>", path.toLocal8Bit().constData(), pageNumber));
}

} // namespace

const TUserPrintLayout& UserPrintLayout(int layout)
{
    // A layout number outside 0 to 2 falls back to the small layout.
    return Layouts[layout >= 0 && layout <= 2 ? layout : 0];
}

bool BuildUserLibraryPages(TSarvikBitmap& page, const TColorEntryList& entries, int layout, int pageWidth,
    int pageHeight, const QString& path)
{
    const TUserPrintLayout& l = UserPrintLayout(layout);
    // The cast to int comes before the subtraction, so an empty list gives -1 / PerPage + 1 = 1
    // page, with heading and footer but no chips. With 140 a page, 140 entries take 1 page and 141
    // take 2.
    const int pages = (int(entries.size()) - 1) / l.PerPage + 1;
    // The product is formed in 64 bits so that it cannot overflow before the comparison, and
    // Create is reached only once the height is known to fit.
    if (pageWidth <= 0 || pageHeight <= 0 || int64_t(pageHeight) * pages > kit::MaxSide
        || !page.Create(pageWidth, pageHeight * pages, nullptr, 24))
        return false;
    page.FillRect(0xFFFFFF, 0, 0, pageWidth, pageHeight * pages);
    QPainter* canvas = page.GetCanvas();
    if (!canvas)
        return false;
    // Page 1 gets the lowest band: of 3 pages it starts at 2 * pageHeight and page 3 at 0.
    // PrintLibrary passes the image to PrintPageBandsLowestFirst, so this order and that call must
    // change together.
    for (int n = 1; n <= pages; ++n)
        drawBand(*canvas, page, entries, l, pageWidth, (pages - n) * pageHeight, pageHeight, n, path);
    page.ReleaseCanvas(canvas);
    return true;
}

bool TUserColorLibForm::PrintLibrary(int layout, int copies, int method)
{
    const QString path = PaletteWindow ? PaletteWindow->rzedLocatePrint->text() : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // A list with entries not yet saved stays in the window; the library
    // is then printed from its file.
    TColorEntryList read;
    if (Modified)
        UserColorLibraryFile::Read(path, read);
    else
        ShowLibrary(path);
    QPrinter& printer = Printer();
    TSarvikBitmap page;
    // The same height cuts the image into bands here and in the print call; two different values
    // would split pages in the wrong places.
    const int pageHeight = PrinterPageHeight(printer, PagePixelsPerInch);
    if (!BuildUserLibraryPages(page, Modified ? read : Entries, layout, PrinterPageWidth(printer, PagePixelsPerInch),
            pageHeight, path))
        return false;
    return PrintPageBandsLowestFirst(page, pageHeight, QStringLiteral("User Color Library - ") + path, copies, method,
        PagePixelsPerInch);
}
