/*
 * Drives the shared printer through one QPainter that stays open for the whole document. BeginDoc
 * starts it, and tiles can be drawn until EndDoc ends it; the metrics are asked from the printer
 * on each call.
 */
#include "print/DocPrinter.h"

#include "colour_controls/PrintBitmap.h"
#include "print/PrinterHost.h"

#include <QPageLayout>

TDocPrinter::TDocPrinter() : printer_(Printer()) {}

void TDocPrinter::SetOrientation(uint8_t orientation)
{
    printer_.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool TDocPrinter::BeginDoc(const QString& title, int copies, uint8_t orientation)
{
    printer_.setDocName(title);
    printer_.setCopyCount(std::max(1, copies));
    // Title, copies and orientation are set before the painter begins on the printer.
    SetOrientation(orientation);
    return painter_.begin(&printer_);
}

void TDocPrinter::EndDoc()
{
    if (painter_.isActive())
        painter_.end();
}

bool TDocPrinter::NewPage() { return printer_.newPage(); }

int TDocPrinter::DpiX() { return PrinterMetrics(printer_).DpiX; }
int TDocPrinter::DpiY() { return PrinterMetrics(printer_).DpiY; }
int TDocPrinter::HorzRes() { return PrinterMetrics(printer_).HorzRes; }
int TDocPrinter::VertRes() { return PrinterMetrics(printer_).VertRes; }

bool TDocPrinter::PrintTile(const QImage& tile, int x, int y, int width, int height)
{
    if (!painter_.isActive() || tile.isNull())
        return false;
    // The tile is scaled to fill the given rectangle, whatever its own pixel size.
    painter_.drawImage(QRect(x, y, width, height), tile);
    return true;
}
