// The page images a document is printed as: the colour-chip sheet, the
// repeated design with its grid, the design with a chip legend under it and
// the mosaic of flat cells. Each builds into a bitmap the caller owns.
//
// Chip geometry is laid out in 1/160 inch, scaled by the scale percent and
// turned into design pixels as DPI x units / 160.
#pragma once

#include "print/PrinterHost.h"

#include <QString>
#include <cstdint>

class TColorData;
class TMainImageForm;
class TUnionBitmap;

// The sheet's constants in 1/160 inch, before scaling.
struct TChipSheetUnits {
    int32_t ChipWidth;
    int32_t ChipHeight;
    int32_t LeftMargin = 44;
    int32_t TopMargin = 30;
    int32_t LineHeight = 20;
    int32_t Gap = 10;
    int32_t FontSize = 9;  // points
};
TChipSheetUnits ChipSheetUnits(bool compact, double scalePercent);

// The text under a chip: mode 0 by the colour's kind (book code, name, or
// 255 minus the RGB bytes for a plain colour), mode 1 its RGB values.
QString ChipLabel(const TColorData& color, int mode);

// The chip sheet of the colours the design uses (under the work area when
// there is one). `size` receives its width and height in pixels; with no
// bitmap only the size is measured. 0 success, -1 failure.
int MakePrintColorChips(TMainImageForm& window, TUnionBitmap* bitmap, bool compact, int32_t size[2],
    double scalePercent, const TPrinterMetrics& printer);

// The work area (or the whole image) repeated in columns x rows, shifted by
// the drop for the half-drop kinds.
bool MakeRepeatPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, int32_t drop, int32_t repeatKind,
    int32_t columns, int32_t rows);

// The canvas grid over a repeat print image; nothing unless both gaps exceed
// 5 pixels. Colours are COLORREF values; gridUnit 0 dot, 1 inch, 2 cm.
void DrawPrintGrid(TMainImageForm& window, TUnionBitmap& bitmap, uint32_t gridColor, uint32_t sectionColor,
    int32_t linesPerSection, uint8_t gridUnit, double gapX, double gapY, int32_t columns, int32_t rows);

// The design (or its selection) with the compact chip legend under it; the
// legend starts a new page when it would cross the bottom of the last one.
bool MakeColorChipPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, double chipZoom,
    const TPrinterMetrics& printer);
bool MakeColorChipPrintImageLayers(TMainImageForm& window, TUnionBitmap& bitmap, double chipZoom,
    const TPrinterMetrics& printer);
// The design reduced to across x down framed cells of one colour each.
bool MakeMosaicImage(TMainImageForm& window, TUnionBitmap& bitmap, int32_t across, int32_t down);
bool MakeMosaicImageLayers(TMainImageForm& window, TUnionBitmap& bitmap, int32_t across, int32_t down);

// The flat variant for a design of fewer than two layers, else the layered one.
bool BuildColorChipPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, double chipZoom,
    const TPrinterMetrics& printer);
bool BuildMosaicPrintImage(TMainImageForm& window, TUnionBitmap& bitmap, int32_t across, int32_t down);
