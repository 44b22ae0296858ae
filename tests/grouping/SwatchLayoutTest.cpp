// Where the swatches of each colour list sit, by the lists' layout table.
#include "grouping/SwatchLayout.h"

#include <gtest/gtest.h>

namespace {

// Each expected rectangle is spelled out as origin plus column times pitch and row times pitch, so
// a failure shows which term moved. Index 13 of IrregularSource, at six to a row, is column 1 of
// row 2: x = 5 + 17, y = 6 + 2 * 17.
TEST(SwatchLayoutTest, SwatchesFillRowsByTheirListsPitches)
{
    const struct {
        TSwatchList list;
        int index;
        QRect place;
    } rows[] = {
        { TSwatchList::Filter, 0, QRect(5, 6, 15, 15) },
        { TSwatchList::Filter, 4, QRect(5 + 4 * 18, 6, 15, 15) },
        { TSwatchList::Filter, 5, QRect(5, 6 + 18, 15, 15) },
        { TSwatchList::PenSource, 5, QRect(5 + 5 * 17, 6, 15, 15) },
        { TSwatchList::PenSource, 6, QRect(5, 6 + 17, 15, 15) },  // the seventh starts the second row
        { TSwatchList::IrregularSource, 13, QRect(5 + 17, 6 + 2 * 17, 15, 15) },
        { TSwatchList::Grouping, 7, QRect(9 + 7 * 23, 15, 20, 20) },
        { TSwatchList::Grouping, 8, QRect(9, 15 + 31, 20, 20) },  // the ninth: second row
        { TSwatchList::Halftone, 9, QRect(12 + 23, 13 + 23, 20, 20) },
        { TSwatchList::ImageColors, 6, QRect(12, 20 + 30, 24, 20) },
        { TSwatchList::ImageColors, 2, QRect(12 + 2 * 30, 20, 24, 20) },
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the list and index are streamed to tell
    // the failing rows apart.
    for (const auto& r : rows)
        EXPECT_EQ(SwatchPlace(r.list, r.index), r.place) << int(r.list) << " #" << r.index;
}

TEST(SwatchLayoutTest, LabelsSitAboveGroupingSwatchesAndFramesAboveImageColours)
{
    // Labels step with the Grouping swatches, 23 across and 31 down; this one covers y 5 to 14,
    // ending just above the swatch at 15.
    EXPECT_EQ(GroupingLabelPlace(0), QRect(9, 5, 20, 10));
    EXPECT_EQ(GroupingLabelPlace(8), QRect(9, 5 + 31, 20, 10));
    EXPECT_EQ(GroupingLabelPlace(3), QRect(9 + 3 * 23, 5, 20, 10));
    // Index 7 is column 1 of row 1. Its swatch starts at y 50 and the frame covers 45 to 50, so
    // they share one pixel row.
    EXPECT_EQ(ImageColorFramePlace(7), QRect(12 + 30, 20 + 30 - 5, 24, 6));
    EXPECT_EQ(SwatchesWithoutScrollBar, 12);
}

} // namespace
