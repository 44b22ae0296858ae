// The dash array of a custom dash for a smoothed pen: empty pairs merged
// into their neighbours; and the smoothed road drawing it.
#include "VecPaintTestSupport.h"
#include "VecTestSupport.h"

#include "vector/VecDash.h"
#include "vector/VecPainter.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A pair is a dash and the gap after it. A zero dash lets the gaps on both sides of it run
// together, and a zero gap joins dashes the same way: { 1, 2, 0, 4, 5, 6 } gives { 1, 6, 5, 6 },
// since 2 + 4 = 6, and { 4, 0, 2, 2 } gives { 6, 2 }. The total length stays the same.
TEST(BuildDashArray, EmptyPairsMergeIntoTheirNeighbours)
{
    const struct {
        const char* name;
        int style;
        double count;
        // Entries past the count must not reach the result: the first row has a count of 2 and
        // four nines that are ignored.
        std::array<double, 6> lengths;
        std::vector<double> dashes;
    } rows[] = {
        { "two", 5, 2, { 3, 1, 9, 9, 9, 9 }, { 3, 1 } },
        { "four whole", 5, 4, { 3, 1, 2, 1, 0, 0 }, { 3, 1, 2, 1 } },
        { "four, d2 0", 5, 4, { 3, 1, 0, 1, 0, 0 }, { 3, 2 } },
        { "six whole", 5, 6, { 1, 2, 3, 4, 5, 6 }, { 1, 2, 3, 4, 5, 6 } },
        { "P1 broken, P2 whole, P3 empty", 5, 6, { 4, 0, 2, 2, 0, 0 }, { 6, 2 } },
        { "P1 and P2 whole", 5, 6, { 1, 2, 3, 4, 0, 6 }, { 1, 2, 3, 10 } },
        { "only d3 0", 5, 6, { 1, 2, 3, 0, 5, 6 }, { 1, 2, 8, 6 } },
        { "only d2 0", 5, 6, { 1, 2, 0, 4, 5, 6 }, { 1, 6, 5, 6 } },
        { "P2 and P3 whole", 5, 6, { 1, 0, 3, 4, 5, 6 }, { 4, 4, 5, 6 } },
        { "one pair whole", 5, 6, { 1, 2, 0, 0, 0, 6 }, { 1, 8 } },
        { "count 3", 5, 3.9, { 1, 2, 3, 4, 5, 6 }, {} },
        { "not custom", 3, 2, { 1, 2, 3, 4, 5, 6 }, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TVecData object(0);
        object.DashStyle = uint8_t(row.style);
        object.DashCount = row.count;
        object.DashLengths = row.lengths;
        EXPECT_EQ(BuildDashArray(object), row.dashes);
    }
}

TEST(BuildDashArray, TheSmoothedRoadDrawsTheDashes)
{
    kit::KitBitmap b = vecpaint::target(80, 10, 24);
    auto object = vecpaint::polygonPath({ { 0, 5 }, { 80, 5 } }, false);
    object->DashStyle = 5;
    object->DashCount = 6;
    // Two of the three pairs are empty, so the array shrinks to { 2, 1 }. Lengths are in pen
    // widths: at width 4 that is 8 pixels of ink and 4 clear, a period of 12.
    object->DashLengths = { 2, 1, 0, 0, 0, 0 };
    object->LineWidth = 4;
    {
        gdi::DeviceContext dc(b);
        TVecPainter(dc.painter(), TVecPaintSettings {}).Draw(*object);
        dc.endPaint();
    }
    // 8 pixels inked, 4 clear (edges antialiased).
    std::string row;
    // 24 columns hold two periods: ink from 0 and from 12, gaps from 8 and from 20. The checks
    // below leave out the columns at each change.
    for (int x = 0; x < 24; ++x)
        row += vecpaint::pixel(b, x, 5) == 0xFFFFFFu ? '.' : '#';
    EXPECT_EQ(row.substr(1, 6), "######");
    EXPECT_EQ(row.substr(9, 2), "..");
    EXPECT_EQ(row.substr(13, 6), "######");
}

// Dashes drawn with round ends are as long as the array says and keep
// their gaps: the ends take half a width from each neighbouring gap.
TEST(BuildDashArray, RoundEndsKeepTheLengthsOfDashesAndGaps)
{
    const struct {
        const char* name;
        int style;
        std::array<double, 6> lengths;
        // A length of 0.5 would be 2 pixels, but a round end can't be shorter than the pen is
        // wide, so that dash comes out as a dot of 4.
        int dash, gap;  // pixels at width 4
    } rows[] = {
        { "DASH", 1, {}, 12, 4 },
        { "DOT", 2, {}, 4, 4 },
        { "custom 2, 1", 5, { 2, 1 }, 8, 4 },
        { "custom 0.5, 2: a dot", 5, { 0.5, 2 }, 4, 8 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kit::KitBitmap b = vecpaint::target(120, 10, 24);
        auto object = vecpaint::polygonPath({ { 0, 5 }, { 120, 5 } }, false);
        object->DashStyle = uint8_t(row.style);
        object->DashCount = 2;
        object->DashLengths = row.lengths;
        object->LineWidth = 4;
        object->RoundCaps = 1;
        // Without antialiasing a pixel is either ink or background, so the runs can be compared
        // exactly.
        object->AntiAlias = 0;
        {
            gdi::DeviceContext dc(b);
            TVecPainter(dc.painter(), TVecPaintSettings {}).Draw(*object);
            dc.endPaint();
        }
        // The row as runs of equal pixels: true for ink, with the length in pixels.
        std::vector<std::pair<bool, int>> runs;
        for (int x = 0; x < 120; ++x) {
            const bool ink = !vecpaint::background(b, x, 5);
            if (runs.empty() || runs.back().first != ink)
                runs.push_back({ ink, 0 });
            ++runs.back().second;
        }
        ASSERT_GE(runs.size(), 6u);
        // The first and last runs are left out, because the ends of the path shape them and not
        // the dash array alone.
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i].second, runs[i].first ? row.dash : row.gap) << "run " << i;
    }
}

} // namespace
