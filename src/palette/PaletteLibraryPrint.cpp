// Printing library pages from the library panel: the printer colour guide
// and the two colour books are composed here as page images at 160 pixels
// per inch of the printer's printable area; user libraries and the colour
// book print through their own windows.
//
// Every text is drawn with its top left at the place given, and every chip
// text clipped to the box under its chip.
#include "palette/PaletteForm.h"

#include "colour/ColorBooks.h"
#include "colour/ColorConversions.h"
#include "colour/DezudezColor.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"
#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/PrinterFile.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/EditorHelpers.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/WaitCursor.h"
#include "imaging/BitmapFill.h"
#include "imaging/SarvikBitmap.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <functional>

namespace {

// Sets the size of the page image as well as the fonts: a printable width of 8 inches becomes 1280
// pixels.
constexpr int LibraryPagePixelsPerInch = 160;
// This and the next are indexes into MessageStrings.
constexpr int MessagePrinterNotReady = 103;
constexpr int MessageLibraryNotPrinted = 139;
constexpr TMessageCode WarnNotANumber = 0x80000002u;

// The default for LibraryPagePrinter; it passes the image's resolution on to PrintBitmap.
bool printThroughPrinter(TSarvikBitmap& page, const QString& title, int copies, int method, double pixelsPerInch)
{
    return PrintBitmap(page, title, copies, 0, 0, 0, 0, method, pixelsPerInch);
}

// PDF output counts as ready even when IsPrinterReady says no.
bool printerOrFileReady()
{
    return IsPrinterReady() || Printer().outputFormat() == QPrinter::PdfFormat;
}

// A whole number typed into a print field.
bool wholeNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Draws on a page image: fonts in points at the image's 160 pixels per inch.
class LibraryPagePainter {
public:
    // Keeps a reference, so the QPainter must outlive this object.
    explicit LibraryPagePainter(QPainter& painter) : p_(painter) {}

    void font(int points, Qt::GlobalColor colour)
    {
        QFont f = p_.font();
        // Integer division rounds down: 10 points become 22 pixels and 8 points 17. The lower
        // limit of 1 is there because QFont does not accept a pixel size of zero.
        f.setPixelSize(std::max(1, points * LibraryPagePixelsPerInch / 72));
        p_.setFont(f);
        p_.setPen(colour);
    }
    // Measures with the font now set, so font() has to be called before a text is centred.
    int width(const QString& text) const { return QFontMetrics(p_.font()).horizontalAdvance(text); }
    void text(int x, int y, const QString& text)
    {
        // The oversized rectangle and TextDontClip leave only the top left corner to matter; the
        // text is neither wrapped nor cut here.
        p_.drawText(QRect(x, y, 100000, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }
    // A chip text clipped to its box, on white.
    void boxText(const QRect& box, int x, int y, const QString& text)
    {
        p_.fillRect(box, Qt::white);
        // Saved and restored so the clip ends with this text; otherwise later labels would be cut
        // to this box.
        p_.save();
        p_.setClipRect(box);
        this->text(x, y, text);
        p_.restore();
    }

private:
    QPainter& p_;
};

// The colour of a guide page's chip: across runs along the page's 36 (or
// 12) lightness steps, down along its hue rows.
uint32_t guideColour(TPrinterColor& printer, int page, int across, int down)
{
    // SetPosition must come first: the hue, lightness and saturation read below belong to the
    // position last set.
    printer.SetPosition(uint16_t(page), uint16_t(across), uint16_t(down));
    uint8_t r = 0, g = 0, b = 0;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);
    return PackRGB(r, g, b);
}

// Turns the packed colour, red in the low byte, into cyan, magenta and yellow by taking each byte
// from 255. Pure red reads 0-255-255.
QString guideChipText(uint32_t rgb, bool spaced)
{
    const int c = 255 - int(rgb & 0xFF), m = 255 - int(rgb >> 8 & 0xFF), y = 255 - int(rgb >> 16 & 0xFF);
    return spaced ? QString::asprintf("%d - %d - %d", c, m, y) : QString::asprintf("%d-%d-%d", c, m, y);
}

void fillChip(TSarvikBitmap& page, uint32_t rgb, int left, int top, int right, int bottom)
{
    FillBitmapRect24(page, uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), left, top, right, bottom);
}

// page counts from 0 and the footer from 1, so page 36 is printed as Page 37.
void guideFooter(LibraryPagePainter& draw, int W, int y, int page)
{
    draw.font(12, Qt::blue);
    const QString footer = QString::asprintf("Page %d", page + 1);
    draw.text((W - draw.width(footer)) / 2, y, footer);
}

// Rows rows of 18 columns from column offset, moved down by t: layouts 2 and 4.
void guideBand(TSarvikBitmap& page, LibraryPagePainter& draw, TPrinterColor& printer, int p, int offset, int t, int w,
    int e, int rows)
{
    // w and e are the distances from one column or row to the next, with gaps and text included;
    // the chips themselves are smaller.
    draw.font(10, Qt::red);
    for (int i = 0; i < rows; ++i)
        draw.text(0, t + (e - 30) / 2 + e * i + 65, QString::asprintf("%i", i + 1));
    for (int q = 0; q < 18; ++q) {
        draw.font(10, Qt::red);
        // With offset 18 the labels run from 19 to 36.
        const QString label = QString::asprintf("%i", offset + q + 1);
        // Centred over the chip, which starts 20 pixels in and is w - 5 wide, leaving 5 pixels
        // between columns.
        draw.text((w - 5 - draw.width(label)) / 2 + w * q + 20, t + 55, label);
        for (int i = 0; i < rows; ++i) {
            const uint32_t rgb = guideColour(printer, p, offset + q, i);
            // A row is a chip of e - 30 pixels with a 30 pixel text box below. With t = 0 and e =
            // 100 the first chip runs from 70 to 140, its box to 170, and the next chip starts at
            // 170.
            fillChip(page, rgb, 20 + w * q, t + 70 + e * i, 15 + w * q + w, t + 40 + e * i + e);
            draw.font(8, Qt::black);
            const QString chip = guideChipText(rgb, false);
            // A QRect made from two points includes both of them, hence the - 1 on the right and
            // bottom.
            const QRect box(QPoint(20 + w * q, t + 40 + e * i + e), QPoint(15 + w * q + w - 1, t + 70 + e * i + e - 1));
            // A text wider than the chip would give a negative margin; the limit of 0 starts it at
            // the left edge, so only its end is cut off.
            draw.boxText(box, std::max(0, (w - 5 - draw.width(chip)) / 2) + w * q + 20, t + e * i + e + 50, chip);
        }
    }
}

// Half of a 36 column page: half 0 takes columns 1 to 18, half 1 columns 19 to 36.
void drawGuideHalf(TSarvikBitmap& page, LibraryPagePainter& draw, TPrinterColor& printer, int W, int H, int p, int half)
{
    // The amounts taken off leave room for margins, title and footer. With H = 1700, e is 106, the
    // last text box ends at 70 + 15 * 106 = 1660 and the footer stands at 1680.
    const int w = (W - 30) / 18, e = (H - 100) / 15;
    guideBand(page, draw, printer, p, half == 1 ? 18 : 0, 0, w, e, 15);
    guideFooter(draw, W, H - 20, p);
}

// Twelve wider columns take a whole guide page on one sheet. The room gained goes to a larger chip
// text with spaces and a 10 pixel gap, so the offsets differ from guideBand's.
void drawGuideTint(TSarvikBitmap& page, LibraryPagePainter& draw, TPrinterColor& printer, int W, int H, int p)
{
    const int w = (W - 50) / 12, e = (H - 100) / 15;
    draw.font(10, Qt::red);
    for (int i = 0; i < 15; ++i)
        draw.text(0, (e - 30) / 2 + e * i + 65, QString::asprintf("%i", i + 1));
    for (int q = 0; q < 12; ++q) {
        draw.font(10, Qt::red);
        const QString label = QString::asprintf("%i", q + 1);
        draw.text((w - 10 - draw.width(label)) / 2 + w * q + 20, 55, label);
        for (int i = 0; i < 15; ++i) {
            const uint32_t rgb = guideColour(printer, p, q, i);
            fillChip(page, rgb, 20 + w * q, 70 + e * i, 10 + w * q + w, 40 + e * i + e);
            draw.font(10, Qt::black);
            const QString chip = guideChipText(rgb, true);
            const QRect box(QPoint(20 + w * q, 40 + e * i + e), QPoint(10 + w * q + w - 1, 70 + e * i + e - 1));
            draw.boxText(box, std::max(0, (w - 10 - draw.width(chip)) / 2) + w * q + 20, e * i + e + 50, chip);
        }
    }
    guideFooter(draw, W, H - 20, p);
}

void drawGuideGrey(TSarvikBitmap& page, LibraryPagePainter& draw, TPrinterColor& printer, int W, int H, int p)
{
    // Both bands have seven rows. With H = 1700, b is 780 and e is 111: the first band ends at
    // 847, the second is moved down by 810 so its chips start at 880, and the footer falls at
    // 1680.
    const int w = (W - 30) / 18, b = (H - 140) / 2, e = b / 7;
    guideBand(page, draw, printer, p, 0, 0, w, e, 7);
    guideBand(page, draw, printer, p, 18, b + 30, w, e, 7);
    guideFooter(draw, W, 2 * b + 120, p);
}

// Draws one sheet from book page index s. The large size puts five book pages side by side; the
// small size puts twenty in two blocks of ten. Each book page is a column of up to seven chips
// with their names. The last sheet stays partly empty when the book runs out.
template <class Book>
void drawBookPages(TSarvikBitmap& page, LibraryPagePainter& draw, const Book& book, int W, int H, int s, int size,
    const char* labelFormat)
{
    const int Wp = W - 48;
    const bool large = size != 0;
    const int columns = large ? 5 : 20;
    const int d = large ? Wp / 5 : Wp / 10;
    const int e = large ? (H - 70) / 7 : (H - 150) / 14;
    for (int n = 0; n < columns && s + n < book.GetPageCount(); ++n) {
        const auto& bookPage = book.GetPage(s + n);
        // In the small size, book page 13 of the sheet goes to column 3 of the lower block, which
        // starts at 7 * e + 100.
        const int l = large ? n : n % 10;
        const int y0 = large ? 0 : (n < 10 ? 50 : 7 * e + 100);
        draw.font(10, Qt::red);
        const QString label = QString::asprintf(labelFormat, int(bookPage.Number));
        if (large)
            draw.text((d - 20) / 2 + d * n, 45, label);
        else
            draw.text((d - 15) / 2 + d * l, y0, label);
        // Seven rows fit the layout, so further entries of a book page are not drawn.
        for (int i = 0; i < 7 && i < bookPage.GetEntryCount(); ++i) {
            const auto& entry = bookPage.Entries[size_t(i)];
            const QString name = book.GetEntryName(entry);
            const uint32_t rgb = PackRGB(entry.Red, entry.Green, entry.Blue);
            draw.font(10, Qt::black);
            if (large) {
                fillChip(page, rgb, 24 + d * n, 70 + e * i, 4 + d * n + d, 40 + e * i + e);
                const QRect box(QPoint(24 + d * n, 40 + e * i + e), QPoint(4 + d * n + d - 1, 70 + e * i + e - 1));
                draw.boxText(box, std::max(0, (d - 20 - draw.width(name)) / 2) + d * n + 24, e * i + e + 50, name);
            } else {
                // The small chip starts 15 pixels below its row's top, and its text box reaches 15
                // pixels into the next row, where that row's chip begins.
                fillChip(page, rgb, 24 + d * l, y0 + e * i + 15, 9 + d * l + d, y0 + e * i + e - 15);
                const QRect box(
                    QPoint(24 + d * l, y0 + e * i + e - 15), QPoint(9 + d * l + d - 1, y0 + e * i + e + 15 - 1));
                draw.boxText(box, std::max(0, (d - 15 - draw.width(name)) / 2) + d * l + 24, y0 + e * i + e - 5, name);
            }
        }
    }
}

// The first book page whose number is at least start; the page count when none is.
template <class Book> int firstBookPageFrom(const Book& book, int start)
{
    // Goes by the printed page number, not the index. For pages numbered 1, 3 and 5 a start of 2
    // gives index 1, and a start of 0 gives index 0.
    for (int p = 0; p < book.GetPageCount(); ++p)
        if (int(book.GetPage(p).Number) >= start)
            return p;
    return book.GetPageCount();
}

} // namespace

// Held as replaceable functions, so pages can be sent elsewhere without changing the drawing code.
// PrintLibraryImage treats an empty one as a failed print.
std::function<bool(TSarvikBitmap&, const QString&, int, int, double)> TPaletteForm::LibraryPagePrinter =
    printThroughPrinter;
std::function<bool()> TPaletteForm::LibraryPrinterReady = printerOrFileReady;

// Checks the printer, asks for copies and method, then hands the typed range to the printing code
// of the selected library. Cancelling the dialog prints nothing.
void TPaletteForm::rzbtLibraryPrintStartClick()
{
    // An empty LibraryPrinterReady counts as not ready.
    if (!LibraryPrinterReady || !LibraryPrinterReady()) {
        TMessageRequest request;
        request.Kind = mtWarning;
        request.Caption = QStringLiteral("Warning");
        request.Text = MessageStrings.GetString(MessagePrinterNotReady);
        request.Buttons = mbOK;
        RunMessageDialog(request);
        return;
    }
    // Declared outside the block so the answers outlast the dialog, which is gone before printing
    // starts.
    int copies = 1, method = 0;
    {
        TCommonPrintForm dialog(this, QStringLiteral("PaletteLibrary"));
        // A PDF name typed as the print location is where the pages go.
        const QString location = rzedLocatePrint->text().trimmed();
        // The typed name is used only while the printer writes to a file, and .pdf may be in upper
        // or lower case.
        if (PrinterIsFile() && location.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            dialog.PdfFileEdit->setText(location);
        if (ExecModal(dialog) != QDialog::Accepted)
            return;
        copies = dialog.Copies();
        method = dialog.Method();
    }
    TWaitCursor wait;
    const int size = ComboBoxSize->currentIndex();
    // Each page image is a job of its own; they go into one document.
    const TPrintDocument document(Printer());
    switch (LibraryKind) {
    case LibraryPrinter:
        PrintPrinterGuide(rzedStart->text(), rzedNumber->text(), method != 0, copies);
        break;
    case LibraryStandard:
        PrintStandardBook(size, rzedStart->text(), method != 0, copies, rzedNumber->text());
        break;
    case LibraryDezudez:
        PrintDezudezBook(size, rzedStart->text(), method != 0, copies, rzedNumber->text());
        break;
    case LibraryUser:
        // The user library prints from the file named as the print location.
        if (!userLibraryWindowMade()->PrintLibrary(size, copies, method != 0)) {
            // Tells a missing file from a library that was there but did not print.
            if (!QFileInfo(rzedLocatePrint->text()).isFile())
                ShowMessageCode(WarnNoUserLibraryToPrint, mbOK);
            else
                libraryNotPrinted();
        }
        break;
    case LibraryPantone: {
        // The book window tells why it printed nothing from a book it has.
        TDTPColorLibraryForm* book = bookWindowWithBook();
        if (book->BookIsEmpty())
            ShowMessageCode(WarnNoColourBookToPrint, mbOK);
        else
            book->PrintLibrary(size, rzedStart->text(), method, copies, rzedNumber->text());
        break;
    }
    default:
        break;
    }
}

void TPaletteForm::libraryNotPrinted()
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = MessageStrings.GetString(MessageLibraryNotPrinted);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

namespace {

// Both fields must hold whole numbers. The first bad one ends the test, so a single warning is
// shown even when both are wrong. Callers must not use the results after false.
bool readPrintRange(const QString& start, const QString& count, int& first, int& pages)
{
    if (wholeNumber(start, first) && wholeNumber(count, pages))
        return true;
    ShowMessageCode(WarnNotANumber, mbOK);
    return false;
}

} // namespace

// Guide pages are typed from 1 and counted from 0 inside. Pages 0 to 35 need two sheets each, page
// 36 holds two bands on one sheet, and pages 37 to 72 take one sheet each. Start 36 with count 3
// therefore prints four sheets: both halves of index 35, then indexes 36 and 37.
void TPaletteForm::PrintPrinterGuide(const QString& start, const QString& count, bool method, int copies)
{
    int first = 0, pages = 0;
    if (!readPrintRange(start, count, first, pages))
        return;
    // A start of 0 or less is taken as the first page.
    first = std::max(0, first - 1);
    int printed = 0;
    for (int i = 0; i < pages; ++i, ++printed) {
        const int c = first + i;
        // Index 72 is the last guide page, so a count that is too large just stops there.
        if (c > 72)
            break;
        if (c <= 35) {
            PBitmap(c, 0, method, copies, 2);
            PBitmap(c, 1, method, copies, 2);
        } else if (c == 36) {
            PBitmap(c, 0, method, copies, 4);
        } else {
            PBitmap(c, 0, method, copies, 3);
        }
    }
    // Reached with 0 when the count is zero or negative or the start lies past the last page.
    if (printed == 0)
        ShowMessageCode(WarnNoLibraryPagesToPrint, mbOK);
}

namespace {

// Prints pages of a colour book (standard or dezudez) from the first book
// page numbered start or higher, each page image holding 5 or 20 book pages;
// says so when there is none to print.
template <class Book>
void printBookPages(const Book* book, int size, const QString& start, const QString& count,
    const std::function<void(int)>& printPageImage)
{
    int from = 0, pages = 0;
    if (!readPrintRange(start, count, from, pages))
        return;
    // Without a book the loop below never runs, so the user gets the message that there is nothing
    // to print.
    const int s = book ? firstBookPageFrom(*book, from) : 0;
    int printed = 0;
    for (int i = 0; book && i < pages; ++i, ++printed) {
        // count is in sheets, not book pages. In the large size with s = 3 and count 2, the sheets
        // start at indexes 3 and 8.
        const int first = s + (size != 0 ? 5 : 20) * i;
        if (first >= book->GetPageCount())
            break;
        printPageImage(first);
    }
    if (printed == 0)
        ShowMessageCode(WarnNoLibraryPagesToPrint, mbOK);
}

} // namespace

void TPaletteForm::PrintStandardBook(int size, const QString& start, bool method, int copies, const QString& count)
{
    // Capturing by reference is fine here because printBookPages calls the function only before it
    // returns. The final 0 is the standard book's layout in DrawLibraryPage; the dezudez book uses
    // 1.
    printBookPages(StandardColorBook, size, start, count,
        [&](int first) { PBitmap(first, size, method, copies, 0); });
}

void TPaletteForm::PrintDezudezBook(int size, const QString& start, bool method, int copies, const QString& count)
{
    printBookPages(DezudezColorBook, size, start, count,
        [&](int first) { PBitmap(first, size, method, copies, 1); });
}

// What first and second mean depends on layout. For the books (0 and 1) they are the first book
// page index and the size; for layout 2, the guide page and its half; the other layouts ignore
// second.
void TPaletteForm::DrawLibraryPage(TSarvikBitmap& page, int first, int second, int layout)
{
    const int W = page.Width, H = page.Height;
    QPainter* canvas = page.GetCanvas();
    if (!canvas)
        return;
    canvas->setRenderHint(QPainter::TextAntialiasing, true);
    LibraryPagePainter draw(*canvas);
    draw.font(15, Qt::blue);
    const QString title = layout == 0 ? QStringLiteral("<< VQ  STANDARD  COLOR  LIBRARY >>")
        : layout == 1                 ? QStringLiteral("<< VQ  DEZUDEZ  COLOR  LIBRARY >>")
                                      : QStringLiteral("<<   PRINTER    COLOR    GUIDE   >>");
    draw.text((W - draw.width(title)) / 2, 15, title);
    TPrinterColor guide;
    switch (layout) {
    case 0:
        // Without a book the sheet carries just its title.
        if (StandardColorBook)
            drawBookPages(page, draw, *StandardColorBook, W, H, first, second, "<  %d  >");
        break;
    case 1:
        if (DezudezColorBook)
            drawBookPages(page, draw, *DezudezColorBook, W, H, first, second, "< %d >");
        break;
    case 2:
        drawGuideHalf(page, draw, guide, W, H, first, second);
        break;
    case 3:
        drawGuideTint(page, draw, guide, W, H, first);
        break;
    default:
        drawGuideGrey(page, draw, guide, W, H, first);
        break;
    }
    // Every path that got a canvas comes through here, so a new layout must not return from inside
    // the switch.
    page.ReleaseCanvas(canvas);
}

// Makes one sheet from start to end: sizes the image to the printer's page, draws on it and prints
// it. A new image is created for every sheet.
void TPaletteForm::PBitmap(int first, int second, bool method, int copies, int layout)
{
    QPrinter& printer = Printer();
    const int W = PrinterPageWidth(printer, LibraryPagePixelsPerInch);
    const int H = PrinterPageHeight(printer, LibraryPagePixelsPerInch);
    TSarvikBitmap page;
    // The size is tested first, so no bitmap is created for a page without width or height.
    bool ok = W > 0 && H > 0 && page.Create(W, H, nullptr, 24);
    if (ok) {
        // The paper has to be white before drawing, since the chips and text boxes cover only
        // parts of it.
        page.FillRect(0xFFFFFF, 0, 0, W, H);
        DrawLibraryPage(page, first, second, layout);
        ok = PrintLibraryImage(page, copies, method);
    }
    if (!ok) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Palette"), QStringLiteral("TPaletteForm::PBitmap"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
    }
}

// Handles just the three libraries composed here. Another LibraryKind returns false, which PBitmap
// reports as an error.
bool TPaletteForm::PrintLibraryImage(TSarvikBitmap& page, int copies, bool method)
{
    QString title;
    switch (LibraryKind) {
    case LibraryPrinter:
        title = QStringLiteral("Printer Color Library");
        break;
    case LibraryStandard:
        title = QStringLiteral("VQ Standard Color Library");
        break;
    case LibraryDezudez:
        title = QStringLiteral("VQ Dezudez Color Library");
        break;
    default:
        return false;
    }
    // The start typed in the panel is added to the job title, whichever sheet of the range this
    // is.
    return LibraryPagePrinter
        && LibraryPagePrinter(page, title + rzedStart->text(), copies, method ? 1 : 0, LibraryPagePixelsPerInch);
}
