// The pen's footprint: the brush stamps of every size and shape, and the
// pen size under tablet pressure.
#include "foundation/Tablet.h"
#include "pens/BrushStamps.h"
#include "pens/PenObject.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The stamp's rows first..last, columns first..last, as '#' and '.'.
std::vector<std::string> picture(const TBrushStamps& stamps, int shape, int size, int r0, int r1, int c0, int c1)
{
    // One string per row lets a failed comparison print the stamp as a readable picture.
    std::vector<std::string> out;
    for (int r = r0; r <= r1; ++r) {
        std::string row;
        for (int c = c0; c <= c1; ++c)
            row += stamps.At(shape, size, r, c) ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

// The smallest rectangle holding every 1 of a stamp.
struct Bounds {
    // The limits start inside out, so the first 1 found sets all four of them. An empty stamp
    // keeps r0 at 99 and r1 at -1, which no expected rectangle matches.
    int r0 = 99, r1 = -1, c0 = 99, c1 = -1;
};
Bounds boundsOf(const TBrushStamps& stamps, int shape, int size)
{
    Bounds b;
    for (int r = 0; r < TBrushStamps::Side; ++r)
        for (int c = 0; c < TBrushStamps::Side; ++c)
            if (stamps.At(shape, size, r, c)) {
                b.r0 = std::min(b.r0, r);
                b.r1 = std::max(b.r1, r);
                b.c0 = std::min(b.c0, c);
                b.c1 = std::max(b.c1, c);
            }
    return b;
}

TEST(BrushStamps, SmallRoundAndSquareStampsHaveTheirPatterns)
{
    const TBrushStamps stamps;
    struct Case {
        int shape, size;
        int r0, r1, c0, c1;
        std::vector<std::string> rows;
    };
    // Positions are rows and columns of the whole stamp array, and size 1 sits at 25, 25. Even
    // round sizes are one column wider than they are tall: size 2 has rows 24 to 25 but columns 24
    // to 26. Squares are exact but lean to the upper left, so square 3 covers 23 to 25 where round
    // 3 covers 24 to 26.
    const std::vector<Case> table = {
        { 0, 1, 25, 25, 25, 25, { "#" } },
        { 0, 2, 24, 25, 24, 26, { "###", "###" } },
        { 0, 3, 24, 26, 24, 26, { "###", "###", "###" } },
        { 0, 4, 23, 26, 23, 27, { ".###.", "#####", "#####", ".###." } },
        { 0, 5, 23, 27, 23, 27, { ".###.", "#####", "#####", "#####", ".###." } },
        { 0, 6, 22, 27, 22, 28, { ".#####.", "#######", "#######", "#######", "#######", ".#####." } },
        { 0, 7, 22, 28, 22, 28,
            { "..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.." } },
        { 1, 1, 25, 25, 25, 25, { "#" } },
        { 1, 2, 24, 25, 24, 25, { "##", "##" } },
        { 1, 3, 23, 25, 23, 25, { "###", "###", "###" } },
        { 1, 4, 23, 26, 23, 26, { "####", "####", "####", "####" } },
    };
    for (const Case& c : table) {
        const Bounds b = boundsOf(stamps, c.shape, c.size);
        EXPECT_EQ(b.r0, c.r0) << c.shape << "/" << c.size;
        EXPECT_EQ(b.r1, c.r1) << c.shape << "/" << c.size;
        EXPECT_EQ(b.c0, c.c0) << c.shape << "/" << c.size;
        EXPECT_EQ(b.c1, c.c1) << c.shape << "/" << c.size;
        // Comparing only the inside of the rectangle is enough, because the four bounds above
        // already prove that nothing is set outside it.
        EXPECT_EQ(picture(stamps, c.shape, c.size, c.r0, c.r1, c.c0, c.c1), c.rows) << c.shape << "/" << c.size;
    }
}

TEST(BrushStamps, RoundCountsAndLargestStamps)
{
    const TBrushStamps stamps;
    // The counts do not rise steadily. Size 6 has 5 + 4 * 7 + 5 = 38 ones, while size 7 has 3 + 5
    // + 3 * 7 + 5 + 3 = 37, because the even size has the extra column and less rounded corners.
    const int counts[] = { 1, 6, 9, 16, 21, 38, 37, 60, 69, 90 };
    for (int s = 1; s <= 10; ++s)
        EXPECT_EQ(stamps.Count(0, s), counts[s - 1]) << s;

    // The round stamp of 50 reaches column 50, so a stamp row needs at least 51 columns although
    // the largest size is 50.
    const Bounds round50 = boundsOf(stamps, 0, 50);
    EXPECT_EQ(round50.r0, 0);
    EXPECT_EQ(round50.r1, 49);
    EXPECT_EQ(round50.c0, 0);
    EXPECT_EQ(round50.c1, 50);
    const Bounds square50 = boundsOf(stamps, 1, 50);
    EXPECT_EQ(square50.r0, 0);
    EXPECT_EQ(square50.r1, 49);
    EXPECT_EQ(square50.c0, 0);
    EXPECT_EQ(square50.c1, 49);
    EXPECT_EQ(stamps.Count(1, 50), 2500);
    // Sizes just outside 1 to 50 count as empty stamps.
    EXPECT_EQ(stamps.Count(0, 0), 0);
    EXPECT_EQ(stamps.Count(0, 51), 0);
}

// What the painters rely on: every 1 lies in the scanned square, and each row's
// run says exactly where its ones are.
TEST(BrushStamps, EveryStampLiesInItsScanRangeWithOneRunPerRow)
{
    const TBrushStamps stamps;
    for (int shape = 0; shape <= 1; ++shape) {
        for (int s = 1; s <= 50; ++s) {
            const Bounds b = boundsOf(stamps, shape, s);
            ASSERT_GE(b.r0, TBrushStamps::ScanFirst(s)) << shape << "/" << s;
            ASSERT_LE(b.r1, TBrushStamps::ScanLast(s)) << shape << "/" << s;
            ASSERT_GE(b.c0, TBrushStamps::ScanFirst(s)) << shape << "/" << s;
            ASSERT_LE(b.c1, TBrushStamps::ScanLast(s)) << shape << "/" << s;
            for (int r = 0; r < TBrushStamps::Side; ++r) {
                // The check works both ways: a cell is 1 exactly when its column lies in the run.
                // A row without ones must therefore give a run that holds no column of the stamp,
                // and a row with a gap between its ones could not pass.
                const TBrushStamps::Run run = stamps.RowRun(shape, s, r);
                for (int c = 0; c < TBrushStamps::Side; ++c)
                    ASSERT_EQ(stamps.At(shape, s, r, c) == 1, c >= run.First && c <= run.Last)
                        << shape << "/" << s << " row " << r << " column " << c;
            }
            if (shape == 1) {
                ASSERT_EQ(stamps.Count(1, s), s * s);
            }
        }
    }
}

// The expected sizes agree with 1 + (size - 1) * current / maximum, cut to a whole number. Size 12
// at 512 of 1023 gives 6.5 and so 6; size 500 at 1022 gives 499.5 and so 499. No pressure still
// leaves a pen of 1, and full pressure gives the whole size.
TEST(PenObject, PressureSizeTable)
{
    TTablet tablet;
    tablet.MaxNPressure = 1023;
    TPenObject pen(&tablet);
    EXPECT_EQ(pen.Size, 12);
    EXPECT_EQ(pen.Shape, 0);
    EXPECT_EQ(pen.PressureOn, 0);
    pen.PressureOn = 1;

    struct Row {
        int32_t size;
        uint32_t current;
        int32_t expected;
        // GetPressureSize also writes to the tablet: a reading of 2000 is lowered to the maximum
        // of 1023 and stays there for later readers.
        uint32_t currentAfter;
    };
    const Row table[] = {
        { 12, 0, 1, 0 }, { 12, 1023, 12, 1023 }, { 12, 2000, 12, 1023 }, { 12, 512, 6, 512 },
        { 50, 511, 25, 511 }, { 1, 1023, 1, 1023 }, { 500, 1022, 499, 1022 },
    };
    for (const Row& row : table) {
        pen.SetSize(row.size);
        tablet.CurrentPressure = row.current;
        EXPECT_EQ(pen.GetPressureSize(), row.expected) << row.size << " at " << row.current;
        EXPECT_EQ(tablet.CurrentPressure, row.currentAfter);
    }

    // Pressure off: the size, but an over-range pressure is still brought down.
    pen.PressureOn = 0;
    pen.SetSize(12);
    tablet.CurrentPressure = 5000;
    EXPECT_EQ(pen.GetPressureSize(), 12);
    EXPECT_EQ(tablet.CurrentPressure, 1023u);

    // Without a tablet the pressure switch has no effect, and the set size comes back whole.
    TPenObject none(nullptr);
    none.PressureOn = 1;
    none.SetSize(30);
    EXPECT_EQ(none.GetPressureSize(), 30);

    // A maximum of 0 never divides.
    tablet.MaxNPressure = 0;
    tablet.CurrentPressure = 0;
    pen.PressureOn = 1;
    // The pen still has size 12 here, so the 1 is the smallest pressure size and not the set one.
    EXPECT_EQ(pen.GetPressureSize(), 1);
}

// The second SetShape(1) repeats the current value, and the shape must not toggle back to 0.
TEST(PenObject, SettingTheCurrentShapeChangesNothing)
{
    TPenObject pen(nullptr);
    pen.SetShape(0);
    EXPECT_EQ(pen.Shape, 0);
    pen.SetShape(1);
    EXPECT_EQ(pen.Shape, 1);
    pen.SetShape(1);
    EXPECT_EQ(pen.Shape, 1);
}

} // namespace
