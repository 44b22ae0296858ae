// The pages of the jacquard print, built from plain inputs so that they can
// be measured without a window: the colour and weave table (drawn at 160
// pixels per inch: chips of the design's colours, then the used weaves) and
// the sheet page (the design's region at its real size over the table
// scaled to the design's resolution).
#pragma once

#include "imaging/TileRect.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

class TUnionBitmap;
class TVazBitData;
class VQWorkArea;

constexpr int JacquardTableDpi = 160;

struct TSheetChip {
    QColor Colour;
    QString Label;
    bool WithExtraLine = false; // a colour whose label takes a second line
};

struct TSheetWeave {
    const TVazBitData* Weave = nullptr; // none: an empty box
    int CellSize = 1;
    QString ItemText; // "< %d x %d >" or "< %s >"
    int WeaveNumber = 1; // the weave's position + 1
};

// The table of width x height (cut afterwards to its content): chip rows
// from y 120 (30 with a selection), the weaves 90 pixels lower without a
// selection than with one.
QImage DrawJacquardTable(int width, int height, const std::vector<TSheetChip>& chips, bool selection,
    const std::vector<TSheetWeave>& weaves);
// The weaves seven to a row from top; the height used.
int DrawSheetWeaves(QImage& table, int top, const std::vector<TSheetWeave>& weaves);
// The 24-bit page: max(region width, W) x (region height + H) with W x H the
// table at dpi; the region of the 8-bit image through quads (white outside
// the selection when area is given), the table stretched below it.
bool BuildJacquardSheet(TUnionBitmap& page, TUnionBitmap& image, const uint32_t* quads,
    const TileRect& region, const VQWorkArea* area, const QImage& table, int dpi);
