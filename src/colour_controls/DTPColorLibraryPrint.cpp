// Printing the open DTP book: pages of its chips drawn into one page image
// at 160 pixels per inch, printed or saved as image files. The page inputs
// are checked before anything is drawn.
#include "colour_controls/DTPColorLibrary_F.h"

#include "colour/DtpColorBook.h"
#include "colour_controls/PaletteWindow.h"
#include "colour_controls/PrintBitmap.h"
#include "platform/kit/KitFile.h"
#include "imaging/BitmapFill.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/SarvikBitmap.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {

// Draws chips of the open book into one tall 24-bit image, a band of equal height for each printed
// page, and sends it to the printer or to a file. PrintLibrary checks the typed numbers and gives
// the warnings, printPages measures the paper and picks the output, and BuildPageImage does the
// layout. The start page counts book pages of seven entries, while the page count means sheets,
// which hold several book pages each. Entries come from WorkingCopy, so edits not yet saved are
// printed too.
constexpr int PagePixelsPerInch = 160;
constexpr int TitleSize = 15;
constexpr int PageLabelSize = 9;
constexpr int EntryTextSize = 7;
constexpr int LeftMargin = 24;
constexpr int TopMargin = 50;
constexpr int BookPageRows = 7;
constexpr int MessageLibraryNotPrinted = 139;
enum DtpPrintText { BadStartPage = 24, BadPageCount = 25 };

struct TImageFormat {
    const char* Extension;
    kit::FileFormat Format;
    int Quality;
};
// The order is fixed: printPages picks an entry by the save dialog's filter index, which counts
// from 1, so index 2 means ".jpg".
const TImageFormat ImageFormats[] = {
    { ".bmp", kit::Bmp, 0 }, { ".jpg", kit::Jpeg, 2 }, { ".pct", kit::Pict, 0 }, { ".pcx", kit::Pcx, 0 },
    { ".png", kit::Png, 0 }, { ".psd", kit::Psd, 0 }, { ".ras", kit::SunRaster, 0 }, { ".tga", kit::Tga, 0 },
    { ".tif", kit::Tiff, 0 },
};

// Converts points to pixels of the page image, rounding down: 15 points give 15 * 160 / 72 = 33
// pixels, 7 points give 15.
QFont pageFont(int points)
{
    QFont font;
    font.setPixelSize(points * PagePixelsPerInch / 72);
    return font;
}

void warn(const QString& text)
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = text;
    RunMessageDialog(request);
}

} // namespace

// Layout 1 puts 5 by 7 chips on a sheet with a text line for each tag; other values put 10 by 14
// with one line. Use printedPages only after a true result, since it can be set before a later
// step fails.
bool TDTPColorLibraryForm::BuildPageImage(TSarvikBitmap& page, int layout, int startPage, int pageCount,
    int pageWidth, int pageHeight, int& printedPages)
{
    printedPages = 0;
    TDtpBookFile book;
    if (!book.Open(WorkingCopy) || startPage < 1 || pageCount < 1 || pageWidth <= 0 || pageHeight <= 0)
        return false;
    const bool large = layout == 1;
    const int across = large ? 5 : 10;
    const int down = large ? 7 : 14;
    const int perPage = across * down;
    const int count = book.Count();
    // Book page 3 starts at entry 14.
    const int first = (startPage - 1) * BookPageRows;
    if (first >= count)
        return false;
    // Rounds the sheets up and caps them at the number asked for. With 300 entries from entry 14
    // on at 140 a sheet, (300 - 14 - 1) / 140 + 1 gives 3.
    printedPages = std::min(pageCount, (count - first - 1) / perPage + 1);
    // The product is taken in 64 bits and tested first, so the int product passed to Create cannot
    // overflow.
    if (int64_t(pageHeight) * printedPages > kit::MaxSide
        || !page.Create(pageWidth, pageHeight * printedPages, nullptr, 24))
        return false;
    page.FillRect(0xFFFFFF, 0, 0, pageWidth, pageHeight * printedPages);

    std::vector<TColorData> entries;
    if (!book.SeekEntry(first))
        return false;
    // The last sheet may be partly filled. All wanted entries are read before drawing starts, so a
    // failed read ends the job without a half-drawn page.
    const int wanted = std::min(count - first, printedPages * perPage);
    entries.resize(size_t(wanted));
    for (TColorData& entry : entries)
        if (!book.ReadNext(entry))
            return false;

    // Height of one text line: 7 * 160 / 72 * 1.5 is 23.3, cut to 23 pixels.
    const int t = int(std::trunc(EntryTextSize * double(PagePixelsPerInch) / 72.0 * 1.5));
    const int tags = rzcomboTagChange->count();
    const int gap = large ? 20 : 10;
    const int block = large ? tags * t : t;
    // Book pages stacked in one column: 1 in the large layout and 2 in the small one, so m is 7 or
    // 14 chips.
    const int k = (down - 1) / BookPageRows + 1;
    const int m = BookPageRows * k;
    // The 48 is the left margin on both sides. A small layout 1280 pixels wide gives (1280 - 90 -
    // 48) / 10 = 114 per chip.
    const int cw = (pageWidth - (across - 1) * gap - 48) / across;
    const int ch = (pageHeight - (m + k) * block - 100) / m;
    const int columnStep = cw + gap;
    const int rowStep = ch + block;
    const auto selected = TagMap.find(rzcomboTagChange->currentIndex());
    const QString title = QStringLiteral("DTP  COLOR  LIBRARY - ")
        + (selected == TagMap.end() ? QString() : GetTagName(selected->second));

    QPainter* canvas = page.GetCanvas();
    if (!canvas)
        return false;
    for (int p = 1; p <= printedPages; ++p) {
        // Bands run upwards: with three sheets of 1760 pixels, sheet 1 starts at 3520 and sheet 3
        // at 0. Printing by bands relies on this order.
        const int bandTop = (printedPages - p) * pageHeight;
        canvas->setPen(Qt::blue);
        canvas->setFont(pageFont(TitleSize));
        canvas->drawText(QRect(0, bandTop + 15, pageWidth, 2 * t), Qt::AlignHCenter | Qt::AlignTop, title);
        // Each slot is one book page of up to seven chips under its own label; slots fill a row of
        // columns before the next row begins.
        for (int s = 0; s < across * k; ++s) {
            const int slotFirst = (p - 1) * perPage + s * BookPageRows;
            if (slotFirst >= wanted)
                break;
            const int column = s % across;
            const int pageRow = s / across;
            const int x = LeftMargin + column * columnStep;
            const QRect label(x, bandTop + TopMargin + pageRow * (t + BookPageRows * rowStep), cw, t);
            canvas->fillRect(label, Qt::white);
            canvas->setPen(Qt::red);
            canvas->setFont(pageFont(PageLabelSize));
            canvas->drawText(label, Qt::AlignCenter, QStringLiteral("<%1>").arg((first + slotFirst) / BookPageRows + 1));
            for (int r = 0; r < BookPageRows && slotFirst + r < wanted; ++r) {
                const TColorData& entry = entries[size_t(slotFirst + r)];
                // The last term leaves room for the labels of this slot row and of those above it.
                const int y = bandTop + TopMargin + (pageRow * BookPageRows + r) * rowStep + (pageRow + 1) * t;
                FillBitmapRect24(page, entry.GetRed(), entry.GetGreen(), entry.GetBlue(), x, y, x + cw, y + ch);
                canvas->setPen(Qt::black);
                canvas->setFont(pageFont(EntryTextSize));
                const int lines = large ? tags : 1;
                for (int i = 0; i < lines; ++i) {
                    const QRect line(x, y + ch + i * t, cw, t);
                    canvas->fillRect(line, Qt::white);
                    canvas->drawText(line, Qt::AlignCenter, GetTagText(entry, large ? i : -1));
                }
            }
        }
        canvas->setPen(Qt::blue);
        canvas->setFont(pageFont(TitleSize));
        canvas->drawText(QRect(0, bandTop, pageWidth, pageHeight - 20), Qt::AlignHCenter | Qt::AlignBottom,
            QString::asprintf("---   %s   ---       << %d >>", lbBookName->text().toLocal8Bit().constData(), p));
    }
    page.ReleaseCanvas(canvas);
    return true;
}

bool TDTPColorLibraryForm::PrintLibrary(int layout, const QString& startPage, int method, int copies,
    const QString& pageCount)
{
    bool startOk = false, countOk = false;
    const int start = startPage.trimmed().toInt(&startOk);
    const int pages = pageCount.trimmed().toInt(&countOk);
    TDtpBookFile book;
    if (!book.Open(WorkingCopy)) {
        warn(MessageStrings.GetString(MessageLibraryNotPrinted));
        return false;
    }
    // Rounded up, so 15 entries make 3 pages. An empty book has 0 pages, and any start page is
    // then refused.
    const int bookPages = (book.Count() + BookPageRows - 1) / BookPageRows;
    book.Close();
    if (!startOk || start < 1 || start > bookPages) {
        warn(texts_.GetString(BadStartPage));
        return false;
    }
    if (!countOk || pages < 1) {
        warn(texts_.GetString(BadPageCount));
        return false;
    }
    if (printPages(layout, start, pages, method, copies))
        return true;
    warn(MessageStrings.GetString(MessageLibraryNotPrinted));
    return false;
}

bool TDTPColorLibraryForm::printPages(int layout, int start, int pages, int method, int copies)
{
    QPrinter& printer = Printer();
    TSarvikBitmap image;
    int printed = 0;
    const int pageHeight = PrinterPageHeight(printer, PagePixelsPerInch);
    if (!BuildPageImage(image, layout, start, pages, PrinterPageWidth(printer, PagePixelsPerInch), pageHeight,
            printed))
        return false;
    if (method == 0 || method == 1)
        return PrintPageBandsLowestFirst(image, pageHeight, QStringLiteral("DTP Color Library - ") + lbBookName->text(),
            copies, method, PagePixelsPerInch);
    if (method != 2 || !PaletteWindow)
        return false;
    const int filter = PaletteWindow->SaveDialogFilterIndex;
    if (filter < 1 || filter > int(std::size(ImageFormats)))
        return true;
    // The filter index counts from 1, the table from 0.
    const TImageFormat& format = ImageFormats[filter - 1];
    const QString path = PaletteWindow->rzedLocatePrint->text() + QString::fromLatin1(format.Extension);
    return image.SaveToFile(path, format.Format, PagePixelsPerInch, format.Quality);
}
