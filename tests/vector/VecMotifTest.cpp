// Motif copies along a path: the copy count of each mode and what it writes
// back, where the copies stand, and that every road (screen, tiles, mask)
// draws them at the same places.
#include "VecPaintTestSupport.h"

#include "vector/VecMotif.h"
#include "vector/VecPainter.h"
#include "vector/VecRasterize.h"
#include "vector/VecScreenPaint.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace vecpaint;

// A motif path along the straight line (0, 20) .. (length, 20) whose motif
// is one filled 4 x 4 square centred on the motif centre (2, 2).
std::unique_ptr<TVecData> motifLine(double length, int mode)
{
    auto path = polygonPath({ { 0, 20 }, { length, 20 } }, false);
    auto square = polygonPath({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }, true);
    square->Filled = 1;
    square->LineWidth = 1;
    path->Children.push_back(std::move(square));
    path->MotifPath = 1;
    // Count and gap are left for the caller to set, since which of them matters depends on the
    // mode.
    path->MotifMode = mode;
    path->MotifScale = 1;
    path->MotifWidth = 4;
    path->MotifHeight = 4;
    // The centre is the point of the motif that is put on the path, so a copy of this square
    // reaches 2 to each side of its position.
    path->MotifCentreX = 2;
    path->MotifCentreY = 2;
    path->UpdateBounds();
    return path;
}

// Records what the layout reports to the tool window while it is in scope. The callback holds a
// pointer to this object, so the destructor has to remove it before the map goes. There is one
// callback at a time, so two logs must not overlap.
struct EditLog {
    EditLog()
    {
        SetMotifEditCallback([this](TMotifEdit edit, double value) { shown[edit] = value; });
    }
    ~EditLog() { SetMotifEditCallback(nullptr); }
    // The latest value for each field. Looking up a field that was never reported gives 0, so a
    // missing report fails a check for 1.
    std::map<TMotifEdit, double> shown;
};

TEST(MotifLayout, CountByModeWritesCountAndGapBack)
{
    struct Case {
        const char* name;
        int mode;
        double length;
        int32_t count;
        double gap, scale, width;
        int copies;
        int32_t countAfter;
        double gapAfter;
    };
    // Mode 1 divides the length by the count: 100 / 4 writes back a gap of 25. Mode 2 cuts 100 /
    // 30 down to 3 copies and keeps the gap at 30; a gap of 250 still gives one copy. Mode 0 takes
    // the scaled motif width as the step: 95 / (0.5 * 20) = 9.5 gives 9 copies and a gap of 95 /
    // 9. An unknown mode keeps its count and leaves the gap alone.
    const Case cases[] = {
        { "fixed count", 1, 100, 4, 0, 1, 4, 4, 4, 25 },
        { "fixed gap divides equally", 2, 100, 0, 30, 1, 4, 3, 3, 30 },
        { "gap longer than the path", 2, 100, 0, 250, 1, 4, 1, 1, 250 },
        { "from the motif size", 0, 95, 0, 0, 0.5, 20, 9, 9, 95.0 / 9 },
        { "unknown mode as a fixed count", 7, 100, 2, 3, 1, 4, 2, 2, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = motifLine(c.length, c.mode);
        path->MotifCount = c.count;
        path->MotifGap = c.gap;
        path->MotifScale = c.scale;
        path->MotifWidth = c.width;
        // The layout writes into the path it is given, so MotifCount and MotifGap must be read
        // after this call.
        const TMotifLayout& layout = LayoutMotif(*path);
        EXPECT_NEAR(layout.Length, c.length, 1e-6);
        EXPECT_EQ(layout.CopyCount(), c.copies);
        EXPECT_EQ(path->MotifCount, c.countAfter);
        EXPECT_NEAR(path->MotifGap, c.gapAfter, 1e-9);
    }
}

TEST(MotifLayout, CopiesStandAtEqualDistancesFromTheStart)
{
    auto path = motifLine(100, 1);
    path->MotifCount = 4;
    const TMotifLayout& layout = LayoutMotif(*path);
    // There is one position more than there are copies; the extra one belongs to the end of the
    // path.
    ASSERT_EQ(layout.Positions.size(), 5u);
    // The start is taken just inside the path (t 0.001).
    const double expected[] = { 0.1, 25, 50, 75 };
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(layout.Positions[size_t(k)].x(), expected[k], 1e-6) << k;
        EXPECT_NEAR(layout.Positions[size_t(k)].y(), 20, 1e-9);
        EXPECT_NEAR(layout.Angles[size_t(k)], 0, 1e-9);
    }
}

TEST(MotifLayout, ZeroSettingsGiveOneCopyAndShowInTheToolWindow)
{
    // The log must exist before the first layout, or its reports would be lost.
    EditLog log;
    auto counted = motifLine(100, 1);
    counted->MotifCount = 0;
    EXPECT_EQ(LayoutMotif(*counted).CopyCount(), 1);
    // The count is treated differently from the other settings: 1 is used and shown, but the
    // stored 0 stays. The gap is still written back, as 100 / 1.
    EXPECT_EQ(counted->MotifCount, 0);
    EXPECT_EQ(log.shown[TMotifEdit::Count], 1);
    EXPECT_NEAR(counted->MotifGap, 100, 1e-6);

    auto gapped = motifLine(10, 2);
    gapped->MotifGap = 0;
    EXPECT_EQ(LayoutMotif(*gapped).CopyCount(), 10);
    // A gap of 0 is replaced by 1 in the path itself, which gives 10 / 1 = 10 copies.
    EXPECT_EQ(gapped->MotifGap, 1.0);
    EXPECT_EQ(log.shown[TMotifEdit::Gap], 1);

    auto sized = motifLine(10, 0);
    // Scale and width are both replaced by 1. Leaving either at 0 would make the step 0 and the
    // division by it meaningless.
    sized->MotifScale = 0;
    sized->MotifWidth = 0;
    EXPECT_EQ(LayoutMotif(*sized).CopyCount(), 10);
    EXPECT_EQ(sized->MotifScale, 1.0);
    EXPECT_EQ(sized->MotifWidth, 1.0);
    EXPECT_EQ(log.shown[TMotifEdit::Scale], 1);

    // The print count rule writes both back in every mode.
    auto printed = motifLine(100, 2);
    printed->MotifGap = 30;
    // The gap of 30 gives 3 copies, and the gap is then stored as the real distance 100 / 3; the
    // other rule leaves 30 in this mode. The tool window is shown the whole number 33.
    EXPECT_EQ(LayoutMotif(*printed, TMotifCountRule::Print).CopyCount(), 3);
    EXPECT_EQ(printed->MotifCount, 3);
    EXPECT_NEAR(printed->MotifGap, 100.0 / 3, 1e-6);
    EXPECT_EQ(log.shown[TMotifEdit::Gap], 33);
}

TEST(MotifLayout, ClosedPathLeavesItsEndFreeAndZeroLengthDrawsNothing)
{
    auto ring = polygonPath({ { 0, 0 }, { 40, 0 }, { 40, 40 }, { 0, 40 } }, true);
    ring->Children.push_back(polygonPath({ { 0, 0 }, { 1, 1 } }, false));
    ring->MotifMode = 1;
    ring->MotifCount = 4;
    const TMotifLayout& layout = LayoutMotif(*ring);
    ASSERT_EQ(layout.CopyCount(), 4);
    // Four copies on an outline of 160 stand 40 apart, one on each corner. The fifth position
    // falls back on the start, where a further copy would cover the first.
    EXPECT_EQ(layout.Positions[4], layout.Positions[0]);
    // The first corner is reached at t 0.001 of a 40 long side, hence 0.04 instead of 0.
    const double corners[][2] = { { 0.04, 0 }, { 40, 0 }, { 40, 40 }, { 0, 40 } };
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(layout.Positions[size_t(k)].x(), corners[k][0], 0.05) << k;
        EXPECT_NEAR(layout.Positions[size_t(k)].y(), corners[k][1], 0.05) << k;
    }

    auto dot = polygonPath({ { 5, 5 }, { 5, 5 } }, false);
    dot->Children.push_back(polygonPath({ { 0, 0 }, { 1, 1 } }, false));
    dot->MotifMode = 1;
    dot->MotifCount = 3;
    // Without any length there is nowhere to spread copies, so the fixed count of 3 is not used
    // and no copy is left.
    EXPECT_EQ(LayoutMotif(*dot).CopyCount(), 0);
}

TEST(MotifLayout, FollowsTheChangedPathAndTurnsWithIt)
{
    auto path = motifLine(100, 1);
    path->MotifCount = 2;
    EXPECT_NEAR(LayoutMotif(*path).Positions[1].x(), 50, 1e-6);
    // The path is turned to run downwards from (0, 20) to (0, 120).
    path->Points = { { 0, 20 }, { 0, 20 + 100.0 / 3 }, { 0, 20 + 200.0 / 3 }, { 0, 120 } };
    // The points were replaced directly, with no other call in between, so the layout has to
    // notice the change itself. Half of the 100 downwards from y 20 is 70, and as y grows
    // downwards the angle is a positive quarter turn.
    const TMotifLayout& turned = LayoutMotif(*path);
    EXPECT_NEAR(turned.Positions[1].x(), 0, 1e-6);
    EXPECT_NEAR(turned.Positions[1].y(), 70, 1e-6);
    EXPECT_NEAR(turned.Angles[1], M_PI / 2, 1e-9);
    // Copies turn about their position: the motif's right edge points down.
    TMotifCopies copies(*path);
    // The corner (0, 0) less the centre (2, 2) is (-2, -2). A quarter turn makes it (2, -2), and
    // adding the position (0, 70) gives (2, 68).
    const TVecData& copy = copies.Placed(0, turned.Positions[1], turned.Angles[1]);
    EXPECT_NEAR(copy.Points[0].x(), 2, 1e-9);  // (0, 0) - centre = (-2, -2) turned
    EXPECT_NEAR(copy.Points[0].y(), 68, 1e-9);
    // The children themselves never move.
    EXPECT_EQ(path->Children[0]->Points[0], QPointF(0, 0));
}

// The centres of the red blobs, column by column from the left.
std::vector<double> blobCentresX(const kit::KitBitmap& b, uint32_t colour)
{
    std::vector<double> centres;
    double sum = 0;
    int count = 0;
    // The loop runs one column past the bitmap. No pixel is read there, so the column counts as
    // empty and closes a blob that touches the right edge.
    for (int x = 0; x <= b.width; ++x) {
        int inColumn = 0;
        for (int y = 0; x < b.width && y < b.height; ++y)
            inColumn += pixel(b, x, y) == colour;
        if (inColumn) {
            // Each column is weighted by its matching pixels, so a lopsided blob still gives its
            // true mean. Four full columns 33 to 36 give 34.5.
            sum += double(x) * inColumn;
            count += inColumn;
        } else if (count) {
            // A column without the colour ends the blob. Blobs that share a column would merge
            // into one, so copies need a gap between them.
            centres.push_back(sum / count);
            sum = count = 0;
        }
    }
    return centres;
}

TEST(MotifDrawing, EveryRoadPlacesTheCopiesAtTheSameCentres)
{
    auto path = motifLine(100, 1);
    // Moved 10 to the right so that the first copy, centred near the start of the path, is not cut
    // off at the left edge of the bitmap.
    for (QPointF& p : path->Points)
        p.rx() += 10;
    path->MotifCount = 4;
    // Fill and outline get one colour, because the centre search counts exact matches and would
    // miss an outline drawn in another.
    path->Children[0]->FillColor = 0x0000FF;
    path->Children[0]->LineColor = 0x0000FF;
    TVecList list;
    list.push_back(std::move(path));
    const std::vector<double> expected = { 10.1, 35, 60, 85 };

    for (bool speed : { false, true }) {
        SCOPED_TRACE(speed ? "plain lines" : "smoothed");
        kit::KitBitmap screen = target(120, 40, 24);
        gdi::DeviceContext dc(screen);
        TVecScreenView view;
        view.Settings.SpeedRoad = speed;
        view.Width = 120;
        view.Height = 40;
        DrawObjectsOnScreen(dc.painter(), list, view);
        dc.endPaint();
        const auto centres = blobCentresX(screen, 0x0000FF);
        ASSERT_EQ(centres.size(), 4u);
        // Pixel x covers x to x + 1, so the mean of pixel indices lies half a pixel below the
        // drawn centre: a square centred on 35 fills 33 to 36, with mean 34.5.
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(centres[k], expected[k] - 0.5, 1.0) << k;
    }
    kit::KitBitmap tile = target(120, 40, 24);
    {
        gdi::DeviceContext dc(tile);
        ASSERT_TRUE(RasterizeObjects(dc, list, TVecRasterJob {}));
    }
    const auto tiled = blobCentresX(tile, 0x0000FF);
    ASSERT_EQ(tiled.size(), 4u);
    kit::KitBitmap mask = target(120, 40, 24);
    {
        gdi::DeviceContext dc(mask);
        ASSERT_TRUE(RasterizeObjectMask(dc, list, TVecRasterJob {}));
    }
    // The mask marks covered pixels in black whatever colour the motif has, so the same search
    // runs with 0 as its colour.
    const auto covered = blobCentresX(mask, 0x000000);
    ASSERT_EQ(covered.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(tiled[k], expected[k] - 0.5, 1.0) << k;
        // The mask is held closer to the tile than either is to the computed centre, since the two
        // have to match each other.
        EXPECT_NEAR(covered[k], tiled[k], 0.5) << k;
    }
    // The mask holds only black and the untouched white.
    EXPECT_EQ(values(mask), (std::set<uint32_t> { 0x000000, 0xFFFFFF }));
}

TEST(MotifDrawing, CopiesOnAnotherLayerAndOutlinesOnly)
{
    auto path = motifLine(100, 1);
    path->MotifCount = 2;
    path->Children[0]->FillColor = 0xFF0000;
    path->Children[0]->LineColor = 0x00FF00;
    path->Children[0]->LineWidth = 1;
    kit::KitBitmap b = target(120, 40, 24);
    {
        gdi::DeviceContext dc(b);
        TVecPainter painter(dc.painter(), TVecPaintSettings {});
        // Asked for layer 7, the call draws nothing for this path. The bitmap is used again below,
        // so this blank check has to come first.
        DrawMotifCopies(painter, *path, 7);
        dc.endPaint();
    }
    EXPECT_EQ(values(b), (std::set<uint32_t> { 0xFFFFFF }));
    {
        gdi::DeviceContext dc(b);
        TVecPainter painter(dc.painter(), TVecPaintSettings {});
        // With fills stripped, the outlines come out in black, not in the child's own line colour.
        // Fill and line have different colours here so that either one showing up would be
        // noticed.
        DrawMotifCopies(painter, *path, 0, VecFlagStripFills);
        dc.endPaint();
    }
    const auto found = values(b);
    EXPECT_TRUE(found.count(0x000000));
    EXPECT_FALSE(found.count(0xFF0000) || found.count(0x00FF00));
    // The outline-only drawing leaves the children's colours as they were.
    EXPECT_EQ(path->Children[0]->FillColor, 0xFF0000u);
    // The fill is left out for that drawing alone; the child must still be marked as filled for
    // the next one.
    EXPECT_EQ(path->Children[0]->Filled, 1);
}

} // namespace
