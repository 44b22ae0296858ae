// The palette grouping tool's pixel runs on a real layer image with its
// history: used-colour counting, nearest chosen colour, the majority filter
// read from the before-state.
#include "GroupingTestDocument.h"

#include "grouping/GroupingRuns.h"

namespace {

using lumora::test::Grid;

class GroupingRunsTest : public lumora::test::GroupingDocument {
protected:
    std::array<RGBQUAD, 256> quads() const
    {
        std::array<RGBQUAD, 256> q {};
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = palette.GetColorRef(i);
            q[size_t(i)] = RGBQUAD { uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0 };
        }
        return q;
    }
    Grid filter(const Grid& in, int size, int orientation, std::initializer_list<int> chosenColours = {})
    {
        put(in);
        std::array<bool, 256> chosen {};
        for (int c : chosenColours)
            chosen[size_t(c)] = true;
        EXPECT_TRUE(history->Push(hkAll, TileRect {}));
        EXPECT_TRUE(FilterByMajority(image(), workArea.get(), FilterPattern(size, orientation), chosen));
        return get();
    }
};

TEST_F(GroupingRunsTest, UsedColoursCountIndicesOneTo251UnderTheSelection)
{
    make(8, 2);
    Grid g(16, 1);
    for (int i = 0; i < 12; ++i)
        g[size_t(i)] = uint8_t(2 + i);  // 2..13 with 1: 13 indices
    g[12] = 0;
    g[13] = 252;
    g[14] = 255;
    put(g);
    EXPECT_EQ(CountUsedGroupingColors(image(), nullptr), 13);
    select(QRegion(0, 0, 8, 1) - QRegion(2, 0, 1, 1));  // row 0 without index 4
    EXPECT_EQ(CountUsedGroupingColors(image(), workArea.get()), 7);
}

// Outside the selection every pixel takes the index, across the tile edge
// at column 480 and in the selection's holes; inside nothing changes. A
// selection as a region and as a bare mask of either depth.
TEST_F(GroupingRunsTest, OutsideTheSelectionEveryPixelTakesTheIndex)
{
    const QRegion region = (QRegion(2, 1, 500, 5) - QRegion(100, 2, 3, 2)) + QRegion(0, 7, 1, 1)
        + QRegion(503, 8, 1, 1);
    for (const int depth : { 8, 1 }) {
        make(504, 9);
        workArea->MaskDepth = uint32_t(depth);
        Grid original(size_t(width) * size_t(height));
        for (size_t i = 0; i < original.size(); ++i)
            original[i] = uint8_t(2 + i % 200);
        put(original);
        select(region);
        if (depth == 1) {
            // The same mask without the region it came from: the runs are read from it.
            const kit::KitBitmap& from = workArea->Mask->KitHandle;
            auto copy = std::make_shared<TSarvikBitmap>();
            ASSERT_TRUE(copy->Create(from.width, from.height, nullptr, uint16_t(from.bitsPerPixel)));
            for (int32_t y = 0; y < from.height; ++y)
                std::copy(from.row(y), from.row(y) + from.bytesPerLine, copy->KitHandle.row(y));
            workArea->Mask = copy;
        }
        ASSERT_TRUE(FillOutsideArea(image(), workArea.get(), 1));
        const Grid after = get();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                ASSERT_EQ(after[i], region.contains(QPoint(x, y)) ? original[i] : 1)
                    << x << "," << y << " mask depth " << depth;
            }
        TearDown();
    }
    make(4, 2);
    put(Grid(8, 7));
    ASSERT_TRUE(FillOutsideArea(image(), nullptr, 1));
    EXPECT_EQ(get(), Grid(8, 7)) << "without a selection nothing is outside";
}

TEST_F(GroupingRunsTest, UsedColoursCountBothEndsOfTheRangeAndNothingPast)
{
    // Indices 1 and 251 are the ends of the counted range; 0, 252 and 255
    // lie outside it.
    const struct {
        std::vector<uint8_t> indices;
        int count;
    } rows[] = { { { 0, 1, 251, 252, 255 }, 2 }, { { 251 }, 1 }, { { 1 }, 1 }, { { 0, 252, 255 }, 0 },
        { { 250, 251, 252 }, 2 } };
    for (const auto& row : rows) {
        make(8, 1);
        Grid g(8, 1);
        for (size_t i = 0; i < 8; ++i)
            g[i] = row.indices[i % row.indices.size()];
        put(g);
        EXPECT_EQ(CountUsedGroupingColors(image(), nullptr), row.count) << int(row.indices.front());
    }
}

TEST_F(GroupingRunsTest, NearestChosenColourByByteDistanceEarlierWinsTies)
{
    make(5, 1);
    setColour(2, 10, 10, 10);
    setColour(3, 200, 200, 200);
    setColour(4, 105, 105, 105);  // 285 from both 10 and 200
    setColour(5, 0, 0, 255);  // above the use colour: mapped all the same
    palette.SetUseColor(4);
    put({ 2, 3, 4, 5, 0 });
    const auto q = quads();
    const std::vector<TChosenColor> chosen { { 7, 10, 10, 10 }, { 8, 200, 200, 200 }, { 9, 0, 0, 200 } };
    ASSERT_TRUE(ChooseNearestColors(image(), nullptr, q.data(), chosen));
    EXPECT_EQ(get(), (Grid { 7, 8, 7, 9, 0 })) << "index 0 keeps its value";

    put({ 2, 3, 4, 5, 0 });
    select(QRegion(1, 0, 2, 1));
    ASSERT_TRUE(ChooseNearestColors(image(), workArea.get(), q.data(), {}));
    EXPECT_EQ(get(), (Grid { 2, 1, 1, 5, 0 })) << "an empty list makes the area the background";
}

TEST_F(GroupingRunsTest, FilterPatternsTakeTheMajorityOfTheirCells)
{
    make(3, 3);
    struct Case {
        const char* name;
        int size, orientation;
        Grid in;
        uint8_t centre;
    };
    const Case cases[] = {
        { "line: two equal neighbours", 0, 0, { 1, 1, 1, 5, 7, 5, 1, 1, 1 }, 5 },
        { "line: three colours", 0, 0, { 1, 1, 1, 5, 7, 6, 1, 1, 1 }, 7 },
        { "rising diagonal", 0, 1, { 1, 1, 4, 1, 7, 1, 4, 1, 1 }, 4 },
        { "vertical", 0, 2, { 3, 4, 3, 5, 7, 5, 3, 4, 3 }, 4 },
        { "falling diagonal", 0, 3, { 4, 1, 1, 1, 7, 1, 1, 1, 4 }, 4 },
        { "cross: most frequent of five", 1, 0, { 9, 4, 9, 4, 7, 6, 9, 6, 9 }, 4 },
        { "diagonal cross", 1, 1, { 9, 4, 6, 4, 7, 4, 9, 4, 6 }, 9 },
        { "full: first to reach the highest count wins", 2, 0, { 4, 6, 4, 6, 7, 6, 4, 6, 3 }, 6 },
        { "full: no colour twice", 2, 0, { 1, 2, 3, 4, 7, 5, 6, 8, 9 }, 7 },
    };
    for (const Case& c : cases) {
        Grid want = c.in;
        want[4] = c.centre;
        EXPECT_EQ(filter(c.in, c.size, c.orientation), want) << c.name;
    }
}

TEST_F(GroupingRunsTest, ChosenColoursNeitherChangeNorSpread)
{
    make(3, 3);
    const Grid keep { 1, 1, 1, 5, 7, 5, 1, 1, 1 };
    EXPECT_EQ(filter(keep, 0, 0, { 7 }), keep) << "a chosen pixel stays";
    EXPECT_EQ(filter(keep, 0, 0, { 5 }), keep) << "a chosen colour is not written";
}

TEST_F(GroupingRunsTest, BordersOfTheImageAndOfTheSelectionRectangleStay)
{
    make(5, 4);
    const Grid in(20, 3);
    Grid spots = in;
    for (int i : { 0, 2, 4, 5, 9, 10, 14, 15, 17, 19, 6, 7, 12 })
        spots[size_t(i)] = 8;
    // Every border pixel differs from its line neighbours that agree: only
    // the inner ones may change.
    const Grid out = filter(spots, 2, 0);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(out[size_t(x)], spots[size_t(x)]);
        EXPECT_EQ(out[size_t(15 + x)], spots[size_t(15 + x)]);
    }
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(out[size_t(5 * y)], spots[size_t(5 * y)]);
        EXPECT_EQ(out[size_t(5 * y + 4)], spots[size_t(5 * y + 4)]);
    }

    // With a selection of columns 1..3, rows 0..3: only (2, 1) and (2, 2).
    select(QRegion(1, 0, 3, 4));
    Grid row(20, 3);
    for (int i : { 6, 7, 8, 11, 12, 13 })
        row[size_t(i)] = 6;  // rows 1 and 2, columns 1..3
    Grid want = row;
    EXPECT_EQ(filter(row, 0, 0), want) << "columns 1 and 3 are the rectangle's border";
    row[7] = 9;
    want[7] = 6;
    EXPECT_EQ(filter(row, 0, 0), want);
}

TEST_F(GroupingRunsTest, EveryPixelIsFilteredFromTheImageAsItWasBeforeTheRun)
{
    make(3, 5);
    // Column 1 reads 5 7 5 7 5: row 1 becomes 5; row 2 sees the 7s above
    // and below it as they were and becomes 7 (in place it would stay 5).
    const Grid in { 1, 5, 1, 1, 7, 1, 1, 5, 1, 1, 7, 1, 1, 5, 1 };
    EXPECT_EQ(filter(in, 0, 2), (Grid { 1, 5, 1, 1, 5, 1, 1, 7, 1, 1, 5, 1, 1, 5, 1 }));
}

} // namespace
