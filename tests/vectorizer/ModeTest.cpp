// Line and surface mode on small drawings: the objects they make, their
// order, colours and closing, and the runs that make none.
#include "VectorizerFixtures.h"

#include <gtest/gtest.h>

namespace {

using vzt::Tracing;

// fillRect leaves out its right and bottom edges, so the ink is columns 8 to 49 of rows 8 to 10:
// three pixels thick, with its middle at y = 9.5.
TVectorizerImage thickLine()
{
    TVectorizerImage image = vzt::blank8(60, 20);
    vzt::fillRect(image, 8, 8, 50, 11);
    return image;
}

TEST(LineMode, AThickLineBecomesOneOpenObject)
{
    Tracing run;
    ImageVectorizer& v = run.make8(thickLine());
    // A copy, not a reference: the same member is read again after the run and compared with it.
    const std::vector<uint8_t> before = v.Image().Bits;
    v.VectorizeLines();
    ASSERT_EQ(run.objects.size(), 1u);
    const TVecData& o = *run.objects[0];
    EXPECT_EQ(o.Closed, 0);
    EXPECT_EQ(o.Filled, 0);
    EXPECT_EQ(o.LineColor, 0u);
    // The key that Tracing::output() sets has to reach the object unchanged.
    EXPECT_EQ(o.LayerKey, 7);
    // From one end of the stroke to the other, along its middle.
    const double x0 = std::min(o.Points.front().x(), o.Points.back().x());
    // The smaller and larger end are sorted out here, so the test accepts a stroke traced in
    // either direction. Each end may stop up to 4 pixels short of the ink: 8 + 4 = 12 and 50 - 4 =
    // 46.
    const double x1 = std::max(o.Points.front().x(), o.Points.back().x());
    EXPECT_LE(x0, 12);
    EXPECT_GE(x1, 46);
    // A tolerance of 1.5 round 9.5 gives 8 to 11, exactly the ink's own top and bottom edges, so
    // no point may leave the stroke.
    for (const QPointF& p : o.Points)
        EXPECT_NEAR(p.y(), 9.5, 1.5);
    // The tracer's own image is never thinned.
    EXPECT_EQ(v.Image().Bits, before);
    EXPECT_TRUE(run.warnings.empty());
    EXPECT_EQ(run.records, (std::vector<std::pair<int32_t, bool>> { { 0, true } }));
}

TEST(LineMode, ATIsTwoLinesAndAnOIsOneClosedObject)
{
    // The crossbar fills rows 8 and 9 and the stem starts at row 10, so the two touch without a
    // gap. Two objects therefore means the tracer split one connected shape at the junction.
    Tracing t;
    TVectorizerImage tImage = vzt::blank8(60, 60);
    vzt::fillRect(tImage, 8, 8, 52, 10);
    vzt::fillRect(tImage, 29, 10, 31, 52);
    t.make8(tImage).VectorizeLines();
    EXPECT_EQ(t.objects.size(), 2u);
    for (const auto& o : t.objects)
        EXPECT_EQ(o->Closed, 0);

    Tracing o;
    TVectorizerImage ring = vzt::blank8(60, 60);
    vzt::fillRect(ring, 10, 10, 50, 50);
    // Filling the inside with index 1 clears it back to background and leaves a closed band 3
    // pixels wide. Its middle line has no ends, hence Closed is 1, while Filled stays 0 as for an
    // open line.
    vzt::fillRect(ring, 13, 13, 47, 47, 1);
    o.make8(ring).VectorizeLines();
    ASSERT_EQ(o.objects.size(), 1u);
    EXPECT_EQ(o.objects[0]->Closed, 1);
    EXPECT_EQ(o.objects[0]->Filled, 0);
}

TEST(LineMode, InkAtPixelOneOneWarnsAndMakesNothing)
{
    Tracing run;
    TVectorizerImage image = thickLine();
    // The rest is the drawing that gives one object in the first test, so this single pixel is
    // what turns the result into a warning and no objects.
    image.Row(1)[1] = 0;
    ImageVectorizer& v = run.make8(image);
    v.VectorizeLines();
    EXPECT_TRUE(run.objects.empty());
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_EQ(run.warnings[0], v.Strings.GetString(vzStartPixelSet));
}

TEST(LineMode, TinyAndFlatImagesRunCleanAndMakeNothing)
{
    // Fill 0 is all ink and fill 1 all background. Each size is one pixel wide or high, so pixel
    // (1, 1) does not exist and the start pixel warning must stay away even when everything is
    // ink.
    for (const uint8_t fill : { 0, 1 })
        for (const auto& size : { std::pair { 1, 1 }, std::pair { 20000, 1 }, std::pair { 1, 300 } }) {
            Tracing run;
            run.make8(vzt::blank8(size.first, size.second, fill)).VectorizeLines();
            EXPECT_TRUE(run.objects.empty()) << size.first << "x" << size.second;
            EXPECT_TRUE(run.warnings.empty());
        }
}

TEST(LineMode, TooManyPassesAsksOnceAndCancelMakesNothing)
{
    // A bar 46 pixels thick needs more than 20 passes.
    for (const bool retry : { false, true }) {
        Tracing run;
        // The answer the AskRetry hook will give. The question is recorded either way, so the
        // count below is 1 for both answers: a run that goes on past 20 passes must not ask again.
        run.retry = retry;
        TVectorizerImage image = vzt::blank8(130, 70);
        vzt::fillRect(image, 10, 10, 120, 56);
        ImageVectorizer& v = run.make8(image);
        v.VectorizeLines();
        EXPECT_EQ(run.questions.size(), 1u);
        EXPECT_EQ(run.objects.empty(), !retry);
        if (retry) {
            EXPECT_GT(v.ThinningPasses, 20);
        }
    }
}

TEST(SurfaceMode, OneColourIsOneFilledObjectRoundTheBorder)
{
    Tracing run;
    // Index 5 becomes 0x050505 through the fixture's grey palette, and 30 x 20 gives the 600 done
    // pixels expected below.
    ImageVectorizer& v = run.make8(vzt::blank8(30, 20, 5));
    v.VectorizeSurfaces(1);
    ASSERT_EQ(run.objects.size(), 1u);
    const TVecData& o = *run.objects[0];
    EXPECT_EQ(o.Filled, 1);
    EXPECT_EQ(o.Closed, 1);
    EXPECT_EQ(o.LineColor, 0x050505u);
    EXPECT_NEAR(o.Points.front().x(), 0.5, 1.0);
    EXPECT_NEAR(o.Points.front().y(), 0.5, 1.0);
    // Between the centres of the first and last column the outline is 29 wide (0.5 to 29.5); 28
    // leaves one pixel for curve fitting.
    EXPECT_GE(o.Bounds.right - o.Bounds.left, 28);
    EXPECT_EQ(v.DonePixels, 600u);
}

TEST(SurfaceMode, ASquareWithAHoleGivesBackgroundOuterAndHoleInOrder)
{
    Tracing run;
    TVectorizerImage image = vzt::blank8(40, 40, 3);
    // The later fill overwrites the middle of the earlier one, giving a 20 x 20 square with a 10 x
    // 10 area of index 6 in it. From the top, the colours first appear at rows 0, 10 and 15, the
    // order in which the objects are expected. Order matters because a later object is painted
    // over an earlier one.
    vzt::fillRect(image, 10, 10, 30, 30, 0);
    vzt::fillRect(image, 15, 15, 25, 25, 6);
    ImageVectorizer& v = run.make8(image);
    v.VectorizeSurfaces(1);
    ASSERT_EQ(run.objects.size(), 3u);
    EXPECT_EQ(run.objects[0]->LineColor, 0x030303u);
    EXPECT_EQ(run.objects[1]->LineColor, 0u);
    EXPECT_EQ(run.objects[2]->LineColor, 0x060606u);
    // The square's outline runs round its outside only.
    EXPECT_NEAR(run.objects[1]->Points.front().x(), 10.5, 1.0);
    EXPECT_NEAR(run.objects[1]->Points.front().y(), 10.5, 1.0);
    // The square measures 19 between its edge pixels' centres, the inner area 9, so a bound of 18
    // cannot be met by an outline that followed the hole.
    EXPECT_GE(run.objects[1]->Bounds.right - run.objects[1]->Bounds.left, 18);
    for (const auto& o : run.objects)
        EXPECT_EQ(o->Filled, 1);
    EXPECT_EQ(run.records.front(), std::make_pair(0, true));
    EXPECT_EQ(run.records.back(), std::make_pair(2, false));
}

TEST(SurfaceMode, IsolatedPixelsAndProtectedColoursGiveNothing)
{
    Tracing lone;
    TVectorizerImage image = vzt::blank8(20, 20, 3);
    // A single pixel of another colour yields no object, so the one object left is the
    // background's.
    image.Row(10)[10] = 0;
    ImageVectorizer& v = lone.make8(image);
    v.VectorizeSurfaces(1);
    ASSERT_EQ(lone.objects.size(), 1u);
    EXPECT_EQ(lone.objects[0]->LineColor, 0x030303u);

    Tracing shielded;
    TVectorizerImage square = vzt::blank8(20, 20, 3);
    vzt::fillRect(square, 5, 5, 15, 15, 0);
    ImageVectorizer& p = shielded.make8(square);
    // For an 8-bit image the protected values are palette indexes. With index 3 shielded just the
    // 10 x 10 square remains, hence 100 done pixels out of 400.
    p.SetProtectedColors({ 3 });
    p.VectorizeSurfaces(1);
    ASSERT_EQ(shielded.objects.size(), 1u);
    EXPECT_EQ(shielded.objects[0]->LineColor, 0u);
    // Protected pixels are never marked done.
    EXPECT_EQ(p.DonePixels, 100u);

    Tracing all;
    ImageVectorizer& a = all.make8(square);
    a.SetProtectedColors({ 0, 3 });
    a.VectorizeSurfaces(1);
    EXPECT_TRUE(all.objects.empty());
}

TEST(SurfaceMode, TinyImagesRunClean)
{
    Tracing one;
    ImageVectorizer& v = one.make8(vzt::blank8(1, 1, 4));
    v.VectorizeSurfaces(1);
    // One pixel is too small for an object but still counts as done.
    EXPECT_TRUE(one.objects.empty());
    EXPECT_EQ(v.DonePixels, 1u);

    // One row of one colour: the contour runs out along the row and back.
    Tracing row;
    ImageVectorizer& r = row.make8(vzt::blank8(20000, 1, 4));
    r.VectorizeSurfaces(1);
    EXPECT_EQ(r.DonePixels, 20000u);
    // The number of objects is left open; what is pinned is that their points stay on the row and
    // reach the centre of its last pixel, 19999.5.
    ASSERT_FALSE(row.objects.empty());
    double right = 0;
    for (const auto& o : row.objects)
        for (const QPointF& p : o->Points) {
            EXPECT_NEAR(p.y(), 0.5, 1.0);
            right = std::max(right, p.x());
        }
    EXPECT_NEAR(right, 19999.5, 1.0);
}

TEST(SurfaceMode, CancelStopsAtTheEndOfARowAndKeepsTheObjects)
{
    Tracing run;
    // The fixture's Cancelled hook then returns true from its first call. The square starts at row
    // 5, so a run that ignored the cancel would give a second object.
    run.cancelAfterFirstRow = true;
    TVectorizerImage image = vzt::blank8(20, 20, 3);
    vzt::fillRect(image, 5, 5, 15, 15, 0);
    run.make8(image).VectorizeSurfaces(1);
    // Row 0 holds only the background's start.
    EXPECT_EQ(run.objects.size(), 1u);
}

TEST(SurfaceMode, TheObjectSizeDropsShortContours)
{
    Tracing run;
    TVectorizerImage image = vzt::blank8(40, 40, 3);
    vzt::fillRect(image, 5, 5, 9, 9, 0);
    vzt::fillRect(image, 20, 20, 36, 36, 6);
    // The 4 x 4 square has just 12 edge pixels, well below 30, while the 16 x 16 square has 60.
    run.make8(image).VectorizeSurfaces(30);
    // The background and the 16 x 16 square have 30 contour points or more.
    ASSERT_EQ(run.objects.size(), 2u);
    EXPECT_EQ(run.objects[1]->LineColor, 0x060606u);
}

TEST(SurfaceMode, FullColourRegionsKeepTheirColours)
{
    Tracing run;
    TVectorizerImage image(20, 20, 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = image.Row(y) + 3 * x;
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            // Three different channel values make a swap of red and blue visible, which a grey
            // would hide. The white surround equals the tracer's background colour and still gives
            // the first of the two objects.
            p[0] = inside ? 0x30 : 0xFF;  // blue
            p[1] = inside ? 0x20 : 0xFF;
            p[2] = inside ? 0x10 : 0xFF;  // red
        }
    run.make24(image).VectorizeSurfaces(1);
    ASSERT_EQ(run.objects.size(), 2u);
    EXPECT_EQ(run.objects[1]->LineColor, 0x302010u);  // red in the low byte
}

} // namespace
