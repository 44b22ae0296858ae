// Printing a page image: the program's printer (a printer through CUPS, or a
// PDF file when its output format says so), and the page printer that the
// bitmap job and the canvas jobs print through.
//
// The page printer cuts an image into printable pages, row by row from the
// top and left to right within a row, each page's piece placed in its page.
// The image is read a band of rows at a time through its source, never
// copied whole. The page is measured in design pixels at the job's
// resolution: pageW = trunc(HorzRes x resolution / DpiX); a piece of w x h
// design pixels covers trunc(w x DpiX / resolution) printer pixels.
#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <functional>

class QPainter;
class QPrinter;
class TSarvikBitmap;

// The program's printer, made on first use and kept for the run.
QPrinter& Printer();

// Prints page (8 or 24 bits per pixel) at pixelsPerInch as a job titled
// title with the given copies, through the page printer: pages of the
// printer's printable area, row by row from the top and left to right within
// a row, so a picture wider or taller than a page goes on as many as it
// needs. placement, offsetX and offsetY place each piece in its page (0: no
// placement); method 0 and 1 start one printer pixel in, method 2 at the
// corner. The layer key names the vector objects of a document to print with
// the page; a page image carries none, so it is not used. False when nothing
// was printed (no image, or the printer refused the job or a page).
bool PrintBitmap(TSarvikBitmap& page, const QString& title, int copies, int placement, float offsetX,
    float offsetY, int layerKey, int method, double pixelsPerInch);

// Prints a library page image whose pages are bands of pageHeight rows with
// the first page lowest: the bands go out from the lowest up, so the pages
// come in their own order. As PrintBitmap otherwise, with no placement.
bool PrintPageBandsLowestFirst(TSarvikBitmap& page, int32_t pageHeight, const QString& title, int copies,
    int method, double pixelsPerInch);

// Width and height in pixels of a page image of the printer's printable area
// at pixelsPerInch (each rounded down).
int PrinterPageWidth(QPrinter& printer, int pixelsPerInch);
int PrinterPageHeight(QPrinter& printer, int pixelsPerInch);

// What a job measures a page by: the printer's resolution and the printable
// area, in printer pixels.
struct TPrinterMetrics {
    int DpiX = 0;  // LOGPIXELSX
    int DpiY = 0;  // LOGPIXELSY
    int HorzRes = 0;  // printable width
    int VertRes = 0;  // printable height
};

TPrinterMetrics PrinterMetrics(const QPrinter& printer);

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

// The piece's offset in its page, in design pixels, from the free space.
void PlacementOffset(const TPrintPlacement& placement, int32_t pageW, int32_t pageH, int32_t w, int32_t h,
    int32_t& offsetX, int32_t& offsetY);

// The image a job prints: 8-bit indices with a colour table, or B,G,R rows.
// ReadRows copies the rectangle [left, right) x [top, bottom) into out, rows
// stride bytes apart; false when it cannot.
struct TPrintSource {
    int32_t Width = 0;
    int32_t Height = 0;
    bool Indexed = false;
    QList<QRgb> ColorTable;
    std::function<bool(uint8_t* out, int32_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom)>
        ReadRows;
};

// Where a printed piece of the image lies on its page: the image pixel at
// its left-top corner, and the printer's dots per inch.
struct TPrintPieceFrame {
    int32_t Left = 0;
    int32_t Top = 0;
    int DpiX = 0;
    int DpiY = 0;
    double Resolution = 160;
};

struct TPagedPrintJob {
    QString Title;
    int32_t Copies = 1;
    double Resolution = 160;  // design pixels per inch
    int32_t Method = 0;  // 0, 1, 2
    TPrintPlacement Placement;
    // Drawn over every printed piece, clipped to it, the painter's origin
    // being the device point of image pixel (0, 0); none: the image only.
    std::function<void(QPainter& painter, const TPrintPieceFrame& frame)> DrawOver;
};

struct OpenDocument;

// While it lives, the jobs printed on the printer go into one document, each
// after the pages of the ones before (the first job's title and copies name
// it): a print of several page images into a PDF file keeps them all. The
// document ends with it. A second one made while one lives adds nothing.
class TPrintDocument {
public:
    explicit TPrintDocument(QPrinter& printer);
    ~TPrintDocument();
    TPrintDocument(const TPrintDocument&) = delete;
    TPrintDocument& operator=(const TPrintDocument&) = delete;

private:
    OpenDocument* document_ = nullptr;
};

// Every page, or only page selectedPage (from 1, row by row; Failed without
// printing when it lies past the last row).
TPrintResult PrintPages(QPrinter& printer, const TPrintSource& source, const TPagedPrintJob& job,
    int32_t selectedPage = 0);
