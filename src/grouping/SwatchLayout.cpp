/*
 * Works out from an index alone where the swatches, labels and frames of the colour lists go,
 * repeating a first cell left to right and then row by row.
 */
#include "grouping/SwatchLayout.h"

namespace {

struct TSwatchGrid {
    QRect Template;
    int PerRow, ColumnGap, RowGap;
};

TSwatchGrid gridOf(TSwatchList list)
{
    switch (list) {
    case TSwatchList::Filter: return { QRect(5, 6, 15, 15), 5, 3, 3 };
    case TSwatchList::PenSource:
    case TSwatchList::IrregularSource: return { QRect(5, 6, 15, 15), 6, 2, 2 };
    case TSwatchList::Grouping: return { QRect(9, 15, 20, 20), 8, 3, 11 };
    case TSwatchList::Halftone: return { QRect(12, 13, 20, 20), 8, 3, 3 };
    case TSwatchList::ImageColors: return { QRect(12, 20, 24, 20), 6, 6, 10 };
    }
    return {};
}

const QRect GroupingLabelTemplate(9, 3, 20, 10);

} // namespace

QRect SwatchPlace(TSwatchList list, int i)
{
    const TSwatchGrid g = gridOf(list);
    const QRect& t = g.Template;
    // Filter swatch 7 is column 2 of row 1: left 5 + 2 * 18 = 41, top 6 + 18 = 24.
    return QRect(t.left() + (i % g.PerRow) * (t.width() + g.ColumnGap),
        t.top() + (i / g.PerRow) * (t.height() + g.RowGap), t.width(), t.height());
}

QRect GroupingLabelPlace(int i)
{
    const QRect swatch = SwatchPlace(TSwatchList::Grouping, i);
    // The 8 and 3 must match the Grouping grid, or labels drift from their swatches; its row gap
    // of 11 leaves room for the label's 10 pixels.
    return QRect(GroupingLabelTemplate.left() + (i % 8) * (GroupingLabelTemplate.width() + 3), swatch.top() - 10,
        GroupingLabelTemplate.width(), GroupingLabelTemplate.height());
}

QRect ImageColorFramePlace(int i)
{
    const QRect swatch = SwatchPlace(TSwatchList::ImageColors, i);
    // Starting 5 above with a height of 6, the frame overlaps the swatch's top pixel row.
    return QRect(swatch.left(), swatch.top() - 5, 24, 6);
}
