// Colour separation on a real layer image with its history: the overlap-0
// table, the spread against a brute-force reference on small grids with and
// without a selection, and the separation sheet.
#include "palette/ColorSeparation.h"

#include "imaging/SarvikBitmap.h"
#include "support/PaletteDesignDocument.h"

#include <gtest/gtest.h>
#include <QRegion>
#include <random>

namespace {

using lumora::test::Grid;

class ColorSeparationTest : public lumora::test::LayerImageDocument {
protected:
    bool selected(int32_t x, int32_t y) const { return !hasSelection || selection.contains(QPoint(x, y)); }
    void select(const QRegion& region)
    {
        LayerImageDocument::select(region);
        selection = region;
        hasSelection = true;
    }
    // Runs as the tool does: a step that takes tiles as they change, then
    // the separation.
    TMessageCode run(const SeparationSet& keep, int overlap)
    {
        EXPECT_TRUE(history->Push(hkAll, TileRect {}));
        return SeparateColors(image(), workArea.get(), keep, overlap);
    }

    // Every selected pixel: the last kept, selected source in raster order
    // within o pixels each way inside the area rectangle, else 1.
    Grid reference(const Grid& src, const SeparationSet& keep, int o) const
    {
        QRect box(0, 0, width, height);
        if (hasSelection)
            box = selection.boundingRect();
        std::vector<uint8_t> chosen(size_t(width * height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                chosen[size_t(y * width + x)] = selected(x, y) ? 1 : 0;
        Grid out = src;
        for (int32_t y = box.top(); y <= box.bottom(); ++y)
            for (int32_t x = box.left(); x <= box.right(); ++x) {
                if (!chosen[size_t(y * width + x)])
                    continue;
                uint8_t v = 1;
                for (int32_t sy = std::max(box.top(), y - o); sy <= std::min(box.bottom(), y + o); ++sy)
                    for (int32_t sx = std::max(box.left(), x - o); sx <= std::min(box.right(), x + o); ++sx)
                        if (chosen[size_t(sy * width + sx)] && keep[src[size_t(sy * width + sx)]])
                            v = src[size_t(sy * width + sx)];
                out[size_t(y * width + x)] = v;
            }
        return out;
    }
    Grid randomGrid(unsigned seed) const
    {
        std::mt19937 random(seed);
        Grid g(size_t(width * height));
        for (uint8_t& v : g)
            v = uint8_t(1 + random() % 6);  // 1..6, with the background among them
        return g;
    }

    QRegion selection;
    bool hasSelection = false;
};

SeparationSet setOf(std::initializer_list<int> colours)
{
    SeparationSet s {};
    for (int c : colours)
        s[size_t(c)] = 1;
    return s;
}

} // namespace

TEST_F(ColorSeparationTest, OverlapZeroKeepsTheSetAndClearsTheRestOnlyInsideTheSelection)
{
    make(12, 8);
    const Grid src = randomGrid(7);
    put(src);
    select(QRegion(QRect(2, 1, 6, 5)) + QRegion(QRect(9, 6, 2, 2)));
    struct Case {
        const char* name;
        SeparationSet keep;
    };
    for (const Case& c : { Case { "empty set", setOf({}) }, Case { "two colours", setOf({ 3, 5 }) },
             Case { "with the background", setOf({ 1, 2 }) }, Case { "all", setOf({ 1, 2, 3, 4, 5, 6 }) } }) {
        SCOPED_TRACE(c.name);
        put(src);
        ASSERT_EQ(run(c.keep, 0), NoError);
        const Grid out = get();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t v = src[size_t(y * width + x)];
                const uint8_t want = !selected(x, y) ? v : c.keep[v] ? v : 1;
                ASSERT_EQ(out[size_t(y * width + x)], want) << x << "," << y;
            }
    }
}

TEST_F(ColorSeparationTest, SpreadEqualsTheBruteForceReference)
{
    struct Case {
        int32_t w, h;
        bool mask;
    };
    for (const Case& c : { Case { 17, 13, false }, Case { 17, 13, true }, Case { 9, 2, false }, Case { 9, 3, true },
             Case { 1, 7, false } }) {
        for (int o = 1; o <= 5; ++o) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mask " << c.mask << " o " << o);
            history.reset();
            workArea.reset();
            hasSelection = false;
            make(c.w, c.h);
            const Grid src = randomGrid(unsigned(o * 31 + c.w));
            put(src);
            if (c.mask) {
                // Two pieces with a hole: the spread stops at unselected pixels.
                QRegion region(QRect(1, 0, c.w - 2, c.h));
                region -= QRegion(QRect(4, c.h / 2, 2, 1));
                select(region);
            }
            const SeparationSet keep = setOf({ 2, 4, 6 });
            ASSERT_EQ(run(keep, o), NoError);
            EXPECT_EQ(get(), reference(src, keep, o));
        }
    }
}

// A design of several tiles each way whose edges fall where no kernel width
// divides them, with every colour in use and sparse kept pixels over broad
// patches, so both a colour in reach and none occur at every overlap.
TEST_F(ColorSeparationTest, AcrossTilesEveryColourEqualsTheBruteForceReference)
{
    struct Case {
        int overlap;
        int maskDepth;  // 0: no selection
    };
    for (const Case& c : { Case { 0, 0 }, Case { 0, 8 }, Case { 0, 1 }, Case { 1, 0 }, Case { 1, 8 }, Case { 3, 1 },
             Case { 5, 0 }, Case { 5, 8 }, Case { 5, 1 } }) {
        SCOPED_TRACE(testing::Message() << "overlap " << c.overlap << " mask depth " << c.maskDepth);
        history.reset();
        workArea.reset();
        hasSelection = false;
        make(1000, 500);
        ASSERT_LT(image().TileSize * 2, width);
        ASSERT_LT(image().TileSize, height);
        std::mt19937 random(unsigned(17 + c.overlap * 5 + c.maskDepth));
        SeparationSet keep {};
        for (uint8_t& k : keep)
            k = uint8_t(random() % 2);
        Grid src(size_t(width * height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                src[size_t(y * width + x)]
                    = random() % 48 == 0 ? uint8_t(random()) : uint8_t((x / 61 * 7 + y / 29 * 13) % 256);
        put(src);
        if (c.maskDepth) {
            workArea->MaskDepth = c.maskDepth;
            QRegion region(QRect(13, 7, 950, 490));
            region -= QRegion(QRect(470, 200, 31, 300));
            region += QRegion(QRect(990, 0, 10, 500));
            select(region);
        }
        ASSERT_EQ(run(keep, c.overlap), NoError);
        const Grid want = reference(src, keep, c.overlap);
        const Grid got = get();
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(int(got[i]), int(want[i])) << "at " << i % size_t(width) << "," << i / size_t(width);
        ASSERT_TRUE(history->Undo(false));
        EXPECT_EQ(get(), src);
    }
}

// Only tiles with a changed byte go into the step; the changed tile's first
// rows do not change, so it must still be captured before its first write.
TEST_F(ColorSeparationTest, OnlyTilesThatChangeAreCapturedAndUndoRestoresThem)
{
    for (int overlap : { 0, 2 }) {
        SCOPED_TRACE(testing::Message() << "overlap " << overlap);
        history.reset();
        workArea.reset();
        make(1000, 500);
        Grid src(size_t(width * height), 2);
        src[size_t(300 * width + 700)] = 3;
        src[size_t(301 * width + 700)] = 4;
        put(src);
        const SeparationSet keep = setOf({ 2, 4 });
        ASSERT_EQ(run(keep, overlap), NoError);
        const int32_t changed = image().TileIndexOf(700, 300);
        for (int32_t tile = 0; tile < int32_t(image().TileStates[0].size()); ++tile)
            EXPECT_EQ(image().TileStates[0][size_t(tile)].Captured != 0, tile == changed) << "tile " << tile;
        const Grid want = reference(src, keep, overlap);
        ASSERT_NE(want, src);
        EXPECT_EQ(get(), want);
        ASSERT_TRUE(history->Undo(false));
        EXPECT_EQ(get(), src);
    }
}

TEST_F(ColorSeparationTest, TouchingKeptColoursInOneRow)
{
    make(8, 1);
    put({ 3, 3, 3, 3, 7, 7, 7, 7 });
    ASSERT_EQ(run(setOf({ 3, 7 }), 1), NoError);
    // The last 3 before the boundary takes the 7 after it; the first 7 stays.
    EXPECT_EQ(get(), (Grid { 3, 3, 3, 7, 7, 7, 7, 7 }));
}

TEST_F(ColorSeparationTest, UndoOfTheStepRestoresTheDesign)
{
    make(30, 20);
    const Grid src = randomGrid(3);
    put(src);
    ASSERT_EQ(run(setOf({ 2 }), 3), NoError);
    ASSERT_NE(get(), src);
    ASSERT_TRUE(history->Undo(false));
    EXPECT_EQ(get(), src);
}

TEST_F(ColorSeparationTest, SheetIsBlackOnSelectedNonBackgroundPixels)
{
    make(6, 4);
    const Grid src { 1, 2, 3, 1, 4, 5,  //
        2, 1, 1, 6, 6, 1,  //
        1, 1, 1, 1, 1, 1,  //
        9, 9, 1, 9, 9, 9 };
    put(src);
    TSarvikBitmap sheet;
    ASSERT_EQ(MakeSeparationSheet(image(), workArea.get(), sheet), NoError);
    ASSERT_EQ(sheet.Width, 6);
    ASSERT_EQ(sheet.Height, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(sheet.KitHandle.row(y)[x], src[size_t(y * 6 + x)] == 1 ? 255 : 0) << x << "," << y;

    // With a selection: the sheet is the bounding rectangle, unselected white.
    select(QRegion(QRect(1, 0, 4, 2)) - QRegion(QRect(2, 0, 1, 1)));
    TSarvikBitmap part;
    ASSERT_EQ(MakeSeparationSheet(image(), workArea.get(), part), NoError);
    ASSERT_EQ(part.Width, 4);
    ASSERT_EQ(part.Height, 2);
    const Grid want { 0, 255, 255, 0,  //
        255, 255, 0, 0 };
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(part.KitHandle.row(y)[x], want[size_t(y * 4 + x)]) << x << "," << y;
}
