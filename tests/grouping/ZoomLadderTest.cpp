// The grouping workspace's zoom steps: position, pair and text agree along
// the whole ladder; texts of pairs off it; scroll ranges at a zoom.
#include "grouping/ZoomLadder.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomLadderTest, PositionsPairsAndTextsAgree)
{
    const char* texts[ZoomLadderSize] = { "1/16", "1/12", "1/8", "1/6", "1/4", "1/3", "1/2", "2/3", "1", "3/2", "2",
        "3", "4", "6", "8", "12", "16" };
    for (int position = 0; position < ZoomLadderSize; ++position) {
        const TZoomStep step = ZoomLadderStep(position);
        EXPECT_EQ(ZoomLadderPosition(step.In, step.Out), position);
        EXPECT_EQ(ZoomLadderText(step.In, step.Out), QLatin1String(texts[position])) << position;
    }
    EXPECT_EQ(ZoomLadderStep(ZoomLadderStart).In, 1);
    EXPECT_EQ(ZoomLadderStep(ZoomLadderStart).Out, 1);
    EXPECT_EQ(ZoomLadderStep(17).In, 1) << "off the track bar: 1/1";
    EXPECT_EQ(ZoomLadderStep(-1).Out, 1);
}

TEST(ZoomLadderTest, PairsOffTheLadder)
{
    struct Case {
        int in, out;
        const char* text;
    };
    const Case cases[] = {
        { 4, 3, "4" },  // from 4 up the zoom-out does not count
        { 16, 5, "16" },
        { 2, 2, "" },
        { 3, 3, "" },
        { 1, 5, "" },
        { 5, 1, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomLadderText(c.in, c.out), QLatin1String(c.text)) << c.in << "/" << c.out;
        if (c.out != 1)
            EXPECT_EQ(ZoomLadderPosition(c.in, c.out), -1);
    }
}

TEST(ZoomLadderTest, ScrollRangesFollowTheVisiblePart)
{
    struct Case {
        int bitmap, panel, in, out;
        TScrollRange range;
    };
    const Case cases[] = {
        { 1000, 1000, 16, 1, { 1000 - 62, 93, 187 } },  // 62 bitmap pixels shown
        { 300, 1000, 1, 1, { 0, 0, 0 } },  // smaller than the view
        { 5000, 1000, 1, 2, { 3000, 300, 600 } },
        { 1000, 999, 2, 3, { 0, 0, 0 } },  // 1498 shown
        { 10, 0, 1, 1, { 10, 1, 2 } },
        { 10, 100, 0, 1, { 0, 0, 0 } },  // no zoom
    };
    for (const Case& c : cases) {
        const TScrollRange r = ZoomScrollRange(c.bitmap, c.panel, c.in, c.out);
        EXPECT_EQ(r.Maximum, c.range.Maximum) << c.bitmap << " on " << c.panel << " at " << c.in << "/" << c.out;
        EXPECT_EQ(r.SmallChange, c.range.SmallChange);
        EXPECT_EQ(r.LargeChange, c.range.LargeChange);
    }
}

} // namespace
