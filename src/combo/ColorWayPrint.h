// Printing colour ways: each selected way as the working image in the way's
// colours, optionally with its chip legend under it, in one of four forms:
// a job per way (shrunk to the page when fitting; the jobs share one
// document), all ways one below another at their size, all ways in a grid
// on one page, or only the chip legends. Sizes are design pixels at the design's DPI; the printer's
// resolution turns them into printer pixels.
#pragma once

#include "colour_controls/PrintBitmap.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;
class TColorWayBook;

// The cells of "all in one paper" for k ways of a w x h image on a W x H
// page: the largest equal cells (the picture plus a 60-pixel gap) of which
// at least k fit. Columns x Rows stays below k when not even the smallest
// cell (61 pixels on its shorter side) lets them fit.
struct TOnePaperGrid {
    int CellWidth = 0;
    int CellHeight = 0;
    int Columns = 0;
    int Rows = 0;
};
TOnePaperGrid OnePaperGrid(QSize image, int k, QSize page);

// The resolution a picture prints at: dpi, raised so that the picture fits
// page when fit is set and it is larger (never enlarged).
double FitPrintDpi(int dpi, QSize image, QSize page, bool fit);

// Prints image (8-bit with its colour table, or RGB32) at dpi design pixels
// per inch, cut into pages when larger than one.
bool PrintImage(QPrinter& printer, const QImage& image, const QString& title, int copies, int method, double dpi);

enum class TWayPrintForm { RealSize, FitInPaper, AllInPaper, OnlyChips };

class TColorWayPrinter {
public:
    TColorWayPrinter(const TColorWayBook& book, const QImage& workImage, int dpi, QPrinter& printer);

    // The working image in way index's colours (the working colours for -1
    // or a way that does not exist).
    QImage WayImage(int index) const;
    // The same with the way's chip legend under it; the legend starts on a
    // new page when it would cross the bottom of the last. Null on failure.
    QImage WayImageWithChips(int index) const;

    // Prints ways (indices in tile order) in form; false when a job failed.
    // A form that cannot be used as asked prints each way on its own page
    // and sets OnePerPage.
    bool Print(TWayPrintForm form, bool chips, const std::vector<int>& ways);

    QString Title;
    int Copies = 1;
    bool OnePerPage = false;

private:
    QImage image(int index, bool chips) const;
    bool overSizePrint(bool fit, bool chips, int index);
    bool printEachWay(bool fit, bool chips, const std::vector<int>& ways);
    bool printWaysRealSize(bool fit, bool chips, const std::vector<int>& ways);
    bool printWaysInOnePaper(bool chips, const std::vector<int>& ways);
    bool printOnlyChips(const std::vector<int>& ways);
    bool printOnePerPage(bool chips, const std::vector<int>& ways);
    bool begin(QPainter& painter);
    int toPrinterX(double designPixels, double dpi) const;
    int toPrinterY(double designPixels, double dpi) const;

    const TColorWayBook& book_;
    const QImage& work_;
    int dpi_;
    QPrinter& printer_;
    TPrinterMetrics metrics_;
    QSize page_;
};
