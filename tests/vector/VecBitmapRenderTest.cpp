// Objects fitted into a small picture: the fit, the white remainder, the
// render flags and the objects left out for older file versions.
#include "VecPaintTestSupport.h"

#include "vector/VecArea.h"
#include "vector/VecBitmapRender.h"
#include "vector/VecRecord.h"

#include <gtest/gtest.h>

namespace {

using namespace vecpaint;

TEST(FitToBitmap, TakesTheSmallerRatioAndTheWidthOnATie)
{
    // The zoom pair is the scale as a fraction, zoomIn over zoomOut, not reduced to lowest terms;
    // width and height are the source's size after it.
    struct Case {
        TileRect source;
        int32_t width, height, zoomIn, zoomOut;
    };
    const Case cases[] = {
        { { 0, 0, 200, 100 }, 80, 40, 80, 200 },
        { { 50, 0, 150, 200 }, 50, 100, 100, 200 },
        { { 0, 0, 40, 50 }, 80, 100, 80, 40 },  // equal ratios: the width's
        { { 0, 0, 1000, 3 }, 80, 0, 80, 1000 },
        { { 5, 5, 5, 9 }, 0, 0, 1, 1 },  // empty source
    };
    for (const Case& c : cases) {
        // The target is 80 x 100. For the 200 x 100 source the ratios are 80/200 = 0.4 and 100/100
        // = 1, so 80/200 wins and the height is 100 * 80 / 200 = 40. The 1000 x 3 source gives 3 *
        // 80 / 1000, which is cut to a height of 0.
        const TBitmapFit fit = FitToBitmap(80, 100, c.source);
        EXPECT_EQ(fit.Width, c.width) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(fit.Height, c.height) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(fit.ZoomIn, c.zoomIn) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(fit.ZoomOut, c.zoomOut) << c.source.width() << "x" << c.source.height();
    }
}

// A black 80 x 100 picture with a filled red square over the whole of the
// 200 x 100 source drawn into it.
kit::KitBitmap drawnSquare(TVecList& list, const TVecBitmapJob& job)
{
    kit::KitBitmap picture = target(80, 100, 24);
    // Black to begin with, so that a part whitened by the call can be told from one it never
    // touched.
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0);
    gdi::DeviceContext dc(picture);
    EXPECT_TRUE(DrawObjectsToBitmap(dc, 80, 100, { 0, 0, 200, 100 }, list, job));
    return picture;
}

TVecList squareList()
{
    TVecList list;
    // The square reaches 10 beyond the source on every side, which keeps its outline out of the
    // picture and leaves only the fill to be seen.
    auto square = polygonPath({ { -10, -10 }, { 210, -10 }, { 210, 110 }, { -10, 110 } }, true);
    square->Filled = 1;
    square->FillColor = 0x0000FF;
    square->LineColor = 0x0000FF;
    // Set so that the stripping test can check that this field, too, has its value again
    // afterwards.
    square->HasGradient = 1;
    list.push_back(std::move(square));
    return list;
}

TEST(DrawObjectsToBitmap, DrawsTheFittedPartAndWhitensTheRest)
{
    TVecList list = squareList();
    const kit::KitBitmap picture = drawnSquare(list, TVecBitmapJob {});
    for (int y : { 0, 20, 39 })
        for (int x : { 0, 40, 79 })
            EXPECT_EQ(pixel(picture, x, y), 0x0000FFu) << x << "," << y;
    // The fitted height is 100 * 80 / 200 = 40, so row 39 is the last one drawn and row 40 the
    // first one whitened.
    for (int y : { 40, 70, 99 })
        for (int x : { 0, 40, 79 })
            EXPECT_EQ(pixel(picture, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(DrawObjectsToBitmap, StripFillsOutlinesInBlackAndPutsEveryFieldBack)
{
    TVecList list = squareList();
    TVecBitmapJob job;
    job.Flags = VecFlagStripFills | VecFlagInsideArea;
    const kit::KitBitmap outlined = drawnSquare(list, job);
    // The square's inside keeps the black it had (no fill); its edges lie
    // outside the picture. A line through the middle shows black on white.
    EXPECT_EQ(pixel(outlined, 40, 20), 0x000000u);
    // The job is given the caller's own objects, so their colours and fill have to be unchanged
    // once the drawing is done.
    const TVecData& square = *list[0];
    EXPECT_EQ(square.LineColor, 0x0000FFu);
    EXPECT_EQ(square.FillColor, 0x0000FFu);
    EXPECT_EQ(square.Filled, 1);
    EXPECT_EQ(square.HasGradient, 1);

    list.push_back(polygonPath({ { 0, 50 }, { 200, 50 } }, false));
    list.back()->LineColor = 0x00FF00;
    list.back()->LineWidth = 5;
    // Erasing the square destroys it, and the reference taken above must not be used from here on.
    // The green line becomes list[0].
    list.erase(list.begin());
    kit::KitBitmap white = target(80, 100, 24);
    {
        // The inner scope closes the device context before the pixels are read.
        gdi::DeviceContext dc(white);
        ASSERT_TRUE(DrawObjectsToBitmap(dc, 80, 100, { 0, 0, 200, 100 }, list, job));
    }
    // Exactly two values: no green is left from the line's own colour, and there are no grey
    // shades at its edges.
    EXPECT_EQ(values(white), (std::set<uint32_t> { 0x000000, 0xFFFFFF }));
    EXPECT_EQ(list[0]->LineColor, 0x00FF00u);
}

TEST(DrawObjectsToBitmap, ChoosesObjectsByLayerSelectionFlagsAndFileVersion)
{
    // A motif path with one copy, a plain line at the bottom, a line on
    // another layer and one outside the selection.
    auto motif = polygonPath({ { 20, 20 }, { 120, 20 } }, false);
    motif->Children.push_back(polygonPath({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, true));
    motif->Children[0]->Filled = 1;
    motif->MotifPath = 1;
    motif->MotifMode = 1;
    motif->MotifCount = 1;
    motif->MotifScale = 1;
    // The copy's centre is the middle of the 10 x 10 child, and the count of 1 asks for a single
    // copy. The pixel probed for it below is the path's start, (20, 20).
    motif->MotifCentreX = motif->MotifCentreY = 5;
    TVecList list;
    list.push_back(std::move(motif));
    list.push_back(polygonPath({ { 0, 80 }, { 100, 80 } }, false));
    list.push_back(polygonPath({ { 0, 60 }, { 100, 60 } }, false, 3));
    list.push_back(polygonPath({ { 150, 40 }, { 190, 40 } }, false));
    // The selection ends at x = 120, left of the line that runs from 150 to 190.
    const TileRect selection { 0, 0, 120, 100 };

    struct Case {
        const char* name;
        int fileVersion, flags;
        bool select;
        bool motif, bottom, otherLayer, right;
    };
    // Older versions lose only the motif path, and the line on layer 3 is missing in every row.
    // The last row shows that a selection has no effect unless an area flag comes with it.
    const Case cases[] = {
        { "current", -1, 1, false, true, true, false, true },
        { "version 300", 300, 1, false, false, true, false, true },
        { "version 240", 240, 1, false, false, true, false, true },
        { "selected only", -1, VecFlagSelectedOnly, false, false, true, false, false },
        { "touching the selection", -1, VecFlagTouchArea, true, true, true, false, false },
        { "selection without area flags", -1, 1, true, true, true, false, true },
    };
    // Only the bottom line is selected, so the selected-only row must draw it and nothing else.
    list[1]->Selected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVecBitmapJob job;
        job.Flags = c.flags;
        // The flags name what to choose, but the version can still leave an object out: for 300
        // and 240 the motif path is dropped.
        job.RecordVersion = RecordVersionFor(c.fileVersion);
        job.Selection = c.select ? &selection : nullptr;
        kit::KitBitmap picture = target(200, 100, 24);
        gdi::DeviceContext dc(picture);
        // Source and picture are both 200 x 100, so the scale is 1 and the pixels probed below are
        // document coordinates.
        ASSERT_TRUE(DrawObjectsToBitmap(dc, 200, 100, { 0, 0, 200, 100 }, list, job));
        // Painting has to end before the pixels are looked at.
        dc.endPaint();
        EXPECT_EQ(!background(picture, 20, 20), c.motif);
        EXPECT_EQ(!background(picture, 50, 80), c.bottom);
        EXPECT_EQ(!background(picture, 50, 60), c.otherLayer);
        EXPECT_EQ(!background(picture, 170, 40), c.right);
    }
}

} // namespace
