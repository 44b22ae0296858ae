// Median cut on made histograms (the channels filled directly) and the
// write-back of group numbers into a real layer image with a selection.
#include "GroupingTestDocument.h"

#include "grouping/AutoGrouping.h"
#include "grouping/GroupingRuns.h"

#include <array>
#include <random>

namespace {

using lumora::test::Grid;

// One colour in 6-bit units and how many pixels carry it.
struct Cell6 {
    uint8_t red, green, blue;
    int count;
};

// A one-row rectangle holding the cells' pixels, grouped into n.
std::unique_ptr<TAutoGrouping> groupCells(std::initializer_list<Cell6> cells, int n)
{
    auto grouping = std::make_unique<TAutoGrouping>(nullptr);
    int pixels = 0;
    for (const Cell6& c : cells)
        pixels += c.count;
    grouping->SetRect(0, 0, pixels, 1);
    int i = 0;
    for (const Cell6& c : cells)
        for (int k = 0; k < c.count; ++k, ++i) {
            grouping->PutRed(i, c.red);
            grouping->PutGreen(i, c.green);
            grouping->PutBlue(i, c.blue);
        }
    grouping->TargetN = n;
    grouping->CountColors();
    grouping->SplitBoxes();
    grouping->MakeGroupColors();
    return grouping;
}

std::array<int, 3> colourOf(const TAutoGrouping& g, int group)
{
    const RGBQUAD& q = g.GroupColors[size_t(group + 1)];
    return { q.red, q.green, q.blue };
}

TEST(AutoGroupingTest, OneGroupTakesTheTruncatedMeanOfTheRectangle)
{
    auto g = groupCells({ { 0, 10, 63, 1 }, { 10, 20, 0, 1 }, { 21, 40, 5, 2 } }, 1);
    EXPECT_EQ(g->BoxCount, 1);
    // red (0 + 10 + 42) / 4, green (10 + 20 + 80) / 4, blue (63 + 0 + 10) / 4
    EXPECT_EQ(colourOf(*g, 0), (std::array<int, 3> { 13, 27, 18 }));
    EXPECT_EQ(g->GroupColors[0], RGBQUAD {}) << "entry 0 is never written";
}

TEST(AutoGroupingTest, FewerOccupiedCellsThanAskedFormOneGroupEach)
{
    auto g = groupCells({ { 5, 5, 5, 3 }, { 40, 2, 9, 1 }, { 12, 60, 33, 2 } }, 8);
    ASSERT_EQ(g->BoxCount, 3);
    std::vector<std::array<int, 3>> colours;
    for (int i = 0; i < 3; ++i)
        colours.push_back(colourOf(*g, i));
    EXPECT_EQ(colours, (std::vector<std::array<int, 3>> { { 5, 5, 5 }, { 40, 2, 9 }, { 12, 60, 33 } }))
        << "darkest first: keys 500, 1918, 4263";
}

TEST(AutoGroupingTest, GroupsComeOutDarkestFirstWithTiesInBoxOrder)
{
    auto key = [](const std::array<int, 3>& c) { return 30 * c[0] + 59 * c[1] + 11 * c[2]; };
    auto g = groupCells({ { 0, 10, 0, 4 }, { 63, 63, 63, 3 }, { 0, 0, 0, 2 }, { 0, 0, 53, 1 }, { 19, 0, 2, 1 } }, 5);
    ASSERT_EQ(g->BoxCount, 5);
    EXPECT_EQ(colourOf(*g, 0), (std::array<int, 3> { 0, 0, 0 }));
    EXPECT_EQ(colourOf(*g, 4), (std::array<int, 3> { 63, 63, 63 }));
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(key(colourOf(*g, i - 1)), key(colourOf(*g, i))) << i;

    // Keys 649 both: (0, 11, 0) lies on the lower blue plane, so in box 0.
    auto tie = groupCells({ { 0, 0, 59, 5 }, { 0, 11, 0, 1 } }, 2);
    ASSERT_EQ(tie->BoxCount, 2);
    EXPECT_EQ(colourOf(*tie, 0), (std::array<int, 3> { 0, 11, 0 }));
    EXPECT_EQ(colourOf(*tie, 1), (std::array<int, 3> { 0, 0, 59 }));
}

TEST(AutoGroupingTest, AHalfReachedOnlyAtTheHighestPlaneSplitsJustBelowIt)
{
    // 1 pixel at red 0, 10 at red 5: the running sum first exceeds 5 at the
    // box's highest red plane; both boxes keep pixels.
    auto g = groupCells({ { 0, 0, 0, 1 }, { 5, 0, 0, 10 } }, 2);
    ASSERT_EQ(g->BoxCount, 2);
    EXPECT_EQ(g->Boxes[0].Count, 1);
    EXPECT_EQ(g->Boxes[1].Count, 10);
    EXPECT_EQ(g->Boxes[0].Max[0], 0);
    EXPECT_EQ(g->Boxes[1].Min[0], 5);
}

TEST(AutoGroupingTest, TheLongestAxisIsSplitRedBeforeBlueBeforeGreenOnTies)
{
    // A twice, B and C once. Split on red: {A} {B, C}; on blue: {A, C} {B};
    // on green: {A, B} {C}. The group of A alone tells which.
    struct Case {
        const char* name;
        Cell6 b, c;
        std::array<int, 3> darker;  // the mean of the group that holds A
    };
    const Cell6 a { 0, 0, 0, 2 };
    const Case cases[] = {
        { "equal extents: red", { 10, 0, 10, 1 }, { 10, 10, 0, 1 }, { 0, 0, 0 } },
        { "blue longest", { 10, 0, 11, 1 }, { 10, 10, 0, 1 }, { 3, 3, 0 } },
        { "green longest", { 10, 0, 10, 1 }, { 10, 11, 0, 1 }, { 3, 0, 3 } },
        { "blue and green tie above red", { 9, 0, 10, 1 }, { 9, 10, 0, 1 }, { 3, 3, 0 } },
    };
    for (const Case& c : cases) {
        auto g = groupCells({ a, c.b, c.c }, 2);
        ASSERT_EQ(g->BoxCount, 2) << c.name;
        EXPECT_EQ(colourOf(*g, 0), c.darker) << c.name;
    }
}

class AutoGroupingWriteTest : public lumora::test::GroupingDocument {};

TEST_F(AutoGroupingWriteTest, PixelsOfTheRectangleInsideTheSelectionBecomeGroupNumbersPlusTwo)
{
    make(6, 3);
    put(Grid(18, 7));
    // Selection: columns 1..4 of row 1, and column 2 of row 2.
    select(QRegion(1, 1, 4, 1) + QRegion(2, 2, 1, 1));
    TAutoGrouping g(&image(), workArea.get());
    g.SetRect(1, 1, 5, 3);  // the selection's bounding rectangle
    const uint8_t dark[3] = { 1, 1, 1 }, light[3] = { 50, 50, 50 };
    for (int i = 0; i < 8; ++i) {
        const uint8_t* c = (i % 2) ? light : dark;
        g.PutRed(i, c[0]);
        g.PutGreen(i, c[1]);
        g.PutBlue(i, c[2]);
    }
    g.TargetN = 4;
    ASSERT_TRUE(g.Run());
    EXPECT_EQ(g.BoxCount, 2);
    EXPECT_EQ(get(), (Grid {
                         7, 7, 7, 7, 7, 7,  //
                         7, 2, 3, 2, 3, 7,  //
                         7, 7, 3, 7, 7, 7,  // pixel 5 of the rectangle: light
                     }));
}

TEST_F(AutoGroupingWriteTest, WithoutASelectionEveryPixelOfTheRectangleIsWrittenAndClippedToTheImage)
{
    make(4, 2);
    put(Grid(8, 9));
    TAutoGrouping g(&image());
    g.SetRect(2, 1, 6, 3);  // reaches past the image's right and bottom edges
    for (int i = 0; i < 8; ++i) {
        g.PutRed(i, uint8_t(i * 8));
        g.PutGreen(i, 0);
        g.PutBlue(i, 0);
    }
    g.TargetN = 1;
    ASSERT_TRUE(g.Run());
    EXPECT_EQ(get(), (Grid { 9, 9, 9, 9, 9, 9, 2, 2 }));
}

// Reading the 8-bit pixels through the palette must group exactly as filling
// the channels pixel by pixel does: the same groups, colours and pixels, with
// and without a selection of either mask depth.
TEST_F(AutoGroupingWriteTest, PixelsReadThroughThePaletteGroupAsTheFilledChannelsDo)
{
    struct Case {
        const char* name;
        int maskDepth;  // 0: no selection
        QRect rect;
    };
    const Case cases[] = {
        { "no selection", 0, QRect(0, 0, 37, 29) },
        { "8-bit mask", 8, QRect() },
        { "1-bit mask", 1, QRect() },
    };
    std::mt19937 random(7);
    std::array<RGBQUAD, 256> palette {};
    for (RGBQUAD& c : palette)
        c = RGBQUAD { uint8_t(random()), uint8_t(random()), uint8_t(random()), 0 };
    Grid original(37 * 29);
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = uint8_t(random() % 40 + (i % 7 == 0 ? 200 : 0));
    for (const Case& c : cases) {
        make(37, 29);
        if (c.maskDepth) {
            workArea->MaskDepth = c.maskDepth;
            select(QRegion(3, 2, 17, 9) + QRegion(10, 8, 20, 15) + QRegion(30, 0, 5, 29));
        }
        const QRect rect = c.rect.isNull() ? workArea->Bounds : c.rect;
        auto run = [&](bool indexed) {
            put(original);
            TAutoGrouping g(&image(), c.maskDepth ? workArea.get() : nullptr);
            if (indexed)
                g.UseIndexedPixels(palette.data());
            g.SetRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
            if (!indexed)
                EXPECT_TRUE(FillGroupingChannels(g, image(), palette.data(), rect.left(), rect.top(),
                    rect.left() + rect.width(), rect.top() + rect.height()));
            g.TargetN = 6;
            EXPECT_TRUE(g.Run()) << c.name;
            return std::pair { get(), std::vector<RGBQUAD>(g.GroupColors.begin(), g.GroupColors.begin() + g.BoxCount + 1) };
        };
        const auto filled = run(false);
        const auto indexed = run(true);
        EXPECT_EQ(indexed.first, filled.first) << c.name;
        EXPECT_EQ(indexed.second, filled.second) << c.name;
        EXPECT_NE(indexed.first, original) << c.name;
        TearDown();
    }
}

// The same comparison on an image of several tiles whose pixels come in runs
// of one index, as designs do, with a selection that leaves whole tiles out
// and edges that fall inside tiles; undoing the step gives the design back.
TEST_F(AutoGroupingWriteTest, RunsOfOneIndexOverSeveralTilesGroupAsTheFilledChannelsDoAndUndo)
{
    struct Case {
        const char* name;
        int maskDepth;  // 0: no selection
        QRect rect;  // empty: the selection's bounds
    };
    const Case cases[] = {
        { "no selection, from inside a tile to the edges", 0, QRect(13, 5, 1098, 728) },
        { "8-bit mask", 8, QRect() },
        { "1-bit mask", 1, QRect() },
        { "8-bit mask, rectangle wider than the selection", 8, QRect(0, 0, 1111, 733) },
    };
    const int32_t w = 1111, h = 733;  // tiles of 480: three by two, the last ones partial
    std::mt19937 random(11);
    std::array<RGBQUAD, 256> palette {};
    for (RGBQUAD& c : palette)
        c = RGBQUAD { uint8_t(random()), uint8_t(random()), uint8_t(random()), 0 };
    Grid original(size_t(w) * size_t(h));
    for (size_t at = 0; at < original.size();) {
        const uint8_t ink = uint8_t(random() % 12 * 19);
        const size_t run = std::min<size_t>(1 + random() % 90, original.size() - at);
        for (size_t i = 0; i < run; ++i)
            original[at + i] = random() % 29 == 0 ? uint8_t(random()) : ink;
        at += run;
    }
    QRegion region;
    for (int i = 0; i < 40; ++i)
        region += QRect(int(random() % 500), int(random() % 700), int(1 + random() % 300), int(1 + random() % 40));
    region += QRegion(1000, 100, 111, 3) + QRegion(485, 17, 1, 1) + QRegion(0, 732, 16, 1);
    for (const Case& c : cases) {
        make(w, h);
        if (c.maskDepth) {
            workArea->MaskDepth = c.maskDepth;
            select(region);
        }
        const QRect rect = c.rect.isNull() ? workArea->Bounds : c.rect;
        auto run = [&](bool indexed) {
            put(original);
            EXPECT_TRUE(history->Push(hkAll, TileRect { 0, 0, w, h }));
            TAutoGrouping g(&image(), c.maskDepth ? workArea.get() : nullptr);
            if (indexed)
                g.UseIndexedPixels(palette.data());
            g.SetRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
            if (!indexed)
                EXPECT_TRUE(FillGroupingChannels(g, image(), palette.data(), rect.left(), rect.top(),
                    rect.left() + rect.width(), rect.top() + rect.height()));
            g.TargetN = 16;
            EXPECT_TRUE(g.Run()) << c.name;
            auto result = std::pair { get(), std::vector<RGBQUAD>(g.GroupColors.begin(), g.GroupColors.begin() + g.BoxCount + 1) };
            EXPECT_TRUE(history->Undo(false)) << c.name;
            EXPECT_EQ(get(), original) << c.name << (indexed ? ": indexed" : ": filled");
            return result;
        };
        const auto filled = run(false);
        const auto indexed = run(true);
        EXPECT_EQ(indexed.first, filled.first) << c.name;
        EXPECT_EQ(indexed.second, filled.second) << c.name;
        EXPECT_NE(indexed.first, original) << c.name;
        TearDown();
    }
}

} // namespace
