// Rasterising a layer's objects tile by tile: every tile holds what one
// whole render holds, and the objects leave the list (as one undo step)
// only when asked on the last tile.
#include "VecPaintTestSupport.h"
#include "VecTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecRasterize.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

namespace {

using namespace vecpaint;

// Five objects that cross the edges of 16-pixel tiles in different ways; a caller that checks the
// list's size relies on that number.
TVecList sampleObjects()
{
    TVecList list;
    auto filled = polygonPath({ { 3, 4 }, { 40, 9 }, { 28, 44 }, { 6, 30 } }, true);
    filled->Filled = 1;
    filled->LineWidth = 3.5;
    list.push_back(std::move(filled));
    auto dashed = polygonPath({ { 2, 46 }, { 61, 17 } }, false);
    // The line runs through several tiles, so its dashes must go on across their edges: a pattern
    // begun anew in a tile would differ from the whole render.
    dashed->DashStyle = 1;
    dashed->RoundCaps = 1;
    dashed->LineColor = 0x00FF00;
    list.push_back(std::move(dashed));
    auto arrow = polygonPath({ { 50, 40 }, { 20, 20 } }, false);
    arrow->SetArrowFlag(0, 1);
    arrow->ArrowCap->Both = 1;
    list.push_back(std::move(arrow));
    auto rect = std::make_unique<TVecData>(0);
    rect->Kind = VecRectangle;
    // From x 33 to 60 the box crosses the tile edge at 48, so its fill and outline are put
    // together from two tiles.
    rect->Bounds = { 33, 2, 60, 15 };
    rect->LineWidth = 1;
    rect->LineColor = 0xFF0000;
    rect->Filled = 1;
    rect->FillColor = 0x00FF00;
    list.push_back(std::move(rect));
    // A sharp miter join whose spike reaches far past the path's points,
    // into tiles its control points do not touch.
    auto spike = polygonPath({ { 4, 20 }, { 30, 23 }, { 4, 26 } }, false);
    // At half width 2 and a slope of 3 in 26 the full miter reaches 2 / 0.1146, about 17.4, past
    // the point at x 30. It ends near x 47, in the third column of tiles, while the points stay in
    // the first two.
    spike->LineWidth = 4;
    spike->LineColor = 0x0000FF;
    list.push_back(std::move(spike));
    return list;
}

class RasterizeByDepth : public ::testing::TestWithParam<int> {};

TEST_P(RasterizeByDepth, TileByTileEqualsOneWholeRender)
{
    // The tile divides both sides evenly, 4 columns by 3 rows, so the loops below need no
    // shortened tiles at the edges.
    constexpr int Width = 64, Height = 48, Tile = 16;
    TVecList list = sampleObjects();
    kit::KitBitmap whole = target(Width, Height, GetParam());
    {
        gdi::DeviceContext dc(whole);
        // A default job has its origin at (0, 0), which makes this one render the reference for
        // all the tiles.
        ASSERT_TRUE(RasterizeObjects(dc, list, TVecRasterJob {}));
    }
    kit::KitBitmap tiled = target(Width, Height, GetParam());
    const int bytes = GetParam() / 8;
    for (int top = 0; top < Height; top += Tile)
        for (int left = 0; left < Width; left += Tile) {
            kit::KitBitmap tile = target(Tile, Tile, GetParam());
            TVecRasterJob job;
            job.OriginX = left;
            job.OriginY = top;
            {
                gdi::DeviceContext dc(tile);
                ASSERT_TRUE(RasterizeObjects(dc, list, job));
            }
            for (int y = 0; y < Tile; ++y)
                std::copy_n(tile.row(y), Tile * bytes, tiled.row(top + y) + left * bytes);
        }
    // Thirteen renders with Remove left at its default must not take anything out of the list.
    EXPECT_EQ(list.size(), 5u);
    int differing = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (pixel(whole, x, y) != pixel(tiled, x, y)) {
                ++differing;
                ADD_FAILURE() << "at " << x << "," << y << ": " << pixel(whole, x, y) << " vs " << pixel(tiled, x, y);
            }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(values(whole).size(), 3u);
    // At 8 bits the values are palette indexes, so this holds the drawing to indexes 0 to 4.
    if (GetParam() == 8)
        for (uint32_t v : values(whole))
            EXPECT_LT(v, 5u) << "index " << v;
}

INSTANTIATE_TEST_SUITE_P(Depths, RasterizeByDepth, ::testing::Values(24, 8));

// A layer mask tile: 8 bits on a palette design (index 0 opaque), 1 bit on
// a full-colour design (bit 0 opaque); every pixel starts transparent.
kit::KitBitmap rasterMaskTile(int width, int height, int bpp)
{
    if (bpp == 8)
        return target(width, height, 8);
    kit::KitBitmap b;
    b.allocated = true;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = 1;
    b.bytesPerLine = kit::bytesPerLineFor(width, 1);
    b.colors = 2;
    b.palette[0] = { 0, 0, 0, 0 };
    b.palette[1] = { 255, 255, 255, 0 };
    // Set bits are transparent, so 0xFF in all bytes starts the mask empty, with any padding at
    // the line ends set as well.
    b.pixels.assign(size_t(b.bytesPerLine) * size_t(height), 0xFF);
    return b;
}

bool rasterMaskOpaque(const kit::KitBitmap& b, int x, int y)
{
    if (b.bitsPerPixel == 8)
        return pixel(b, x, y) == 0;
    // The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1 and is shifted down
    // by 7 - 2 = 5.
    return ((b.row(y)[x >> 3] >> (7 - (x & 7))) & 1) == 0;
}

int rasterMaskOpaqueIn(const kit::KitBitmap& b, const QRect& r)
{
    // The right and bottom of a QRect are its last pixels, not one past them, hence the <= in both
    // loops: QRect(64, 4, 12, 16) covers x 64 to 75 and y 4 to 19, 192 pixels.
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += rasterMaskOpaque(b, x, y) ? 1 : 0;
    return count;
}

class MaskCoverageByDepth : public ::testing::TestWithParam<int> {};

// What rasterising leaves in a masked layer must show: each object of the
// layer makes its pixels opaque in the mask, a white text as much as a dark
// shape; objects of other layers leave the mask alone.
TEST_P(MaskCoverageByDepth, ShapesAndTextsOfTheLayerMakeTheirPixelsOpaque)
{
    TVecList list;
    auto square = polygonPath({ { 4, 4 }, { 20, 4 }, { 20, 20 }, { 4, 20 } }, true);
    square->Filled = 1;
    // A nearly white fill shows that opacity comes from what the shape covers and not from how
    // dark it is.
    square->FillColor = square->LineColor = 0xF0F0F0;
    list.push_back(std::move(square));
    auto text = vectest::text({ u"HH" });
    text->TextOrigin = { 30, 10 };
    text->Points = { { 30, 10 }, { 30, 30 }, { 60, 30 }, { 60, 10 }, { 30, 10 } };
    text->Bounds = { 30, 10, 60, 30 };
    for (auto& glyph : text->Words->Lines[0]->Glyphs) {
        glyph->GlyphColor = 0xFFFFFF;
        glyph->GlyphFont.lfHeight = 16;
    }
    list.push_back(std::move(text));
    // Layer 5 is not the job's layer, so this path must leave no trace in the mask.
    list.push_back(polygonPath({ { 4, 40 }, { 70, 40 } }, false, 5));
    list.back()->LineWidth = 4;
    // A pattern fill covers the shape's inside, not only its outline.
    auto patterned = polygonPath({ { 62, 2 }, { 78, 2 }, { 78, 22 }, { 62, 22 } }, true);
    patterned->HasPattern = 1;
    patterned->PatternTile = std::make_unique<TSarvikBitmap>();
    // No pixels are put into the pattern tile: the mask asks where the pattern covers, not what it
    // looks like.
    ASSERT_TRUE(patterned->PatternTile->Create(2, 2, nullptr, 24));
    list.push_back(std::move(patterned));

    kit::KitBitmap mask = rasterMaskTile(80, 48, GetParam());
    {
        gdi::DeviceContext dc(mask);
        ASSERT_TRUE(RasterizeObjectMask(dc, list, TVecRasterJob {}));
    }
    EXPECT_TRUE(rasterMaskOpaque(mask, 12, 12)) << "inside the filled square";
    // The rectangle lies 2 pixels inside the square's edges, away from the outline, so the count
    // can only be full if the pattern's inside was masked.
    EXPECT_EQ(rasterMaskOpaqueIn(mask, QRect(64, 4, 12, 16)), 12 * 16) << "inside the pattern-filled square";
    EXPECT_GT(rasterMaskOpaqueIn(mask, QRect(26, 0, 44, 34)), 20) << "the white text's glyphs";
    EXPECT_EQ(rasterMaskOpaqueIn(mask, QRect(0, 36, 80, 8)), 0) << "a path of another layer";
    // The point sits on the middle of the other layer's line, where a stroke would show first.
    EXPECT_FALSE(rasterMaskOpaque(mask, 24, 40));
}

INSTANTIATE_TEST_SUITE_P(Depths, MaskCoverageByDepth, ::testing::Values(8, 1));

// The engine's side of the undo: objects come back on the current layer.
class LayerHost : public TVectorUndoHost {
public:
    // The same key as the job's layer below, so undone objects come back with the key they had.
    int32_t CurrentLayerKey() override { return 7; }
};

TEST(RasterizeRemoval, OnlyTheLayersObjectsLeaveAsOneUndoStep)
{
    TVecList list;
    // The object that stays lies between the two that go, so removal has to pick by layer and not
    // take a run of neighbours.
    list.push_back(polygonPath({ { 1, 1 }, { 9, 9 } }, false, 7));
    list.push_back(polygonPath({ { 1, 9 }, { 9, 1 } }, false, 8));
    list.push_back(polygonPath({ { 2, 2 }, { 8, 2 } }, false, 7));
    LayerHost host;
    VQVectorUndo undo(&host);
    kit::KitBitmap b = target(10, 10, 24);
    TVecRasterJob job;
    job.LayerKey = 7;
    job.Undo = &undo;
    {
        gdi::DeviceContext dc(b);
        ASSERT_TRUE(RasterizeObjects(dc, list, job));
    }
    EXPECT_EQ(list.size(), 3u);  // drawn but not asked to remove
    // The same job runs again with only this flag changed, which ties the removal to Remove alone.
    job.Remove = true;
    {
        gdi::DeviceContext dc(b);
        ASSERT_TRUE(RasterizeObjects(dc, list, job));
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->LayerKey, 8);
    // Two objects left, yet a single Undo must bring both back.
    EXPECT_EQ(undo.BundleCount(), 1);
    undo.Undo();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->LayerKey, 7);
    // A two-point path is stored as one cubic segment, so its end is point 3. Finding (8, 2) here
    // shows that the third object returned to its old place.
    EXPECT_EQ(list[2]->Points[3], QPointF(8, 2));
}

TEST(RasterizeRemoval, APathTextTakesItsPathAndTheWalkSkipsNothing)
{
    TVecList list;
    list.push_back(polygonPath({ { 1, 1 }, { 60, 1 } }, false));
    // The list may move its pointers as it grows, but the object itself stays where it is, so this
    // address remains good for the text.
    TVecData* path = list[0].get();
    list.push_back(vectest::text({ u"ab" }, path));
    list.push_back(polygonPath({ { 1, 9 }, { 9, 1 } }, false));
    VQVectorUndo undo;
    RemoveLayerObjects(list, 0, &undo);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(undo.BundleCount(), 1);
    const VQVectorUndoBundle* bundle = undo.Bundle(0);
    // Three objects leave in two steps: the text's step takes its path along, and the remaining
    // line has its own. As one step removes two entries, a walk that merely counted on would miss
    // the line.
    ASSERT_EQ(bundle->UndoSteps.size(), 2u);
    EXPECT_EQ(bundle->UndoSteps[0]->Data->Action, UndoTextDelete);
    EXPECT_EQ(bundle->UndoSteps[1]->Data->Action, UndoDelete);
    undo.Undo();
    ASSERT_EQ(list.size(), 3u);
    // The path is back in front of its text, as it was before the removal.
    EXPECT_EQ(list[0]->Kind, VecBezier);
    EXPECT_NE(list[1]->Words, nullptr);
}

TEST(RasterizeRemoval, ATargetWithoutPixelsRemovesNothing)
{
    TVecList list;
    list.push_back(polygonPath({ { 1, 1 }, { 9, 9 } }, false));
    // A null image gives the context nothing to draw on. The job must then fail before it removes
    // anything, or the objects would be lost without having been drawn.
    QImage none;
    gdi::DeviceContext dc(none);
    TVecRasterJob job;
    job.Remove = true;
    EXPECT_FALSE(RasterizeObjects(dc, list, job));
    EXPECT_EQ(list.size(), 1u);
}

} // namespace
