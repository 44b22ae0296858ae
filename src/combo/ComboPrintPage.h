// The printed pages of the combo tool: the combo sheet (the four slotImages in a
// 2 x 2 grid, each with its combination number and the chips of its colours)
// and the chip legend of one colour way. Both are laid out on a grid of 160
// units per inch and scaled to the design's DPI; the page is measured in
// design pixels.
#pragma once

#include "colour_controls/PrintBitmap.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

class QPainter;
class TChoiceColor;
class TComboSheet;
class TPalette;

// The page of a print at dpi in design pixels: W = HorzRes x dpi div DpiX.
QSize PrintPageSize(const TPrinterMetrics& printer, int dpi);

// The combo sheet on a page of pageSize design pixels. slotImages are the slot
// pictures (8-bit with their slot colours); the chips take the slot colours
// from the reserved block of design. numbers holds each slot's combination
// number, or is empty while no number is shown. False for an empty page or
// slot picture.
bool MakeComboPrintPage(QImage& page, QSize pageSize, int dpi, const TComboSheet& sheet,
    const std::array<QImage, 4>& slotImages, const TPalette& design, const QStringList& numbers);

// text in a chip's text box, wrapped upwards over the chip when wider.
void DrawChipText(QPainter& canvas, const QString& text, QRect box);

// The legend of colors: one chip per colour with its label under it, as many
// to a row as the printer's page width holds. -1 when no chip fits a row.
int MakeWayChipLegend(QImage& target, const TChoiceColor& colors, int dpi, const TPrinterMetrics& printer);
