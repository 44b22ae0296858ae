// The airbrush's colour shares, its spray of drops and its normal numbers.
#include "pens/AirBrush.h"

#include "platform/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<int32_t> shares(const AirColorList& list)
{
    std::vector<int32_t> out;
    for (const AirColorEntry& e : list.Entries)
        out.push_back(e.Share);
    return out;
}

// Fills the entries directly instead of through Add, which would even out the shares. Indexes run
// from 2, so the fourth entry has index 5.
AirColorList listOf(std::initializer_list<int32_t> values)
{
    AirColorList list;
    uint8_t index = 2;
    for (int32_t share : values)
        list.Entries.push_back(AirColorEntry { index++, share, 0 });
    return list;
}

TEST(AirColorListTest, AddingGivesEqualSharesWithTheRestAtTheEnd)
{
    AirColorList list;
    EXPECT_TRUE(list.Add(5));
    EXPECT_EQ(shares(list), (std::vector<int32_t> { 100 }));
    EXPECT_TRUE(list.Add(6));
    EXPECT_TRUE(list.Add(7));
    // 100 / 3 is 33 with 1 over, and the last entry takes it.
    EXPECT_EQ(shares(list), (std::vector<int32_t> { 33, 33, 34 }));
    EXPECT_FALSE(list.Add(6)) << "a colour already in the list";
    for (uint8_t i = 8; list.Count() < AirColorList::MaxEntries; ++i)
        EXPECT_TRUE(list.Add(i));
    // Index 200 is not in the list yet, so only the full list can be the reason for the refusal.
    EXPECT_FALSE(list.Add(200)) << "a 19th colour";
    EXPECT_EQ(list.Count(), 18);
    int total = 0;
    for (int32_t s : shares(list))
        total += s;
    // With 18 entries 100 / 18 is 5 and leaves 10 over, which must not get lost.
    EXPECT_EQ(total, 100);
}

TEST(AirColorListTest, DeletingTheMiddleOfThreeLeavesHalves)
{
    AirColorList list;
    list.Add(5), list.Add(6), list.Add(7);
    list.Delete(1);
    // The two left held 33 and 34, so the freed share is dealt out anew and not given to one
    // neighbour.
    EXPECT_EQ(shares(list), (std::vector<int32_t> { 50, 50 }));
    EXPECT_EQ(list.Entries[1].Index, 7);
}

TEST(AirColorListTest, MovingABoundaryTradesBetweenTheNeighbours)
{
    struct Case {
        std::initializer_list<int32_t> before;
        // Number of the entry to the right of the boundary, so 1 lies between the first two
        // entries.
        int boundary;
        // The wanted place, as the sum of the shares to its left.
        int position;
        std::vector<int32_t> after;
        // Where the boundary ends up. In the second case it starts at 10 and is asked for 25, but
        // the right neighbour has only 10 to give, so it stops at 20. An invalid boundary returns
        // the position unchanged.
        int settled;
    };
    const Case cases[] = {
        // left by 5 between the first two
        { { 10, 10, 40, 40 }, 1, 5, { 5, 15, 40, 40 }, 5 },
        // right by 15 between the first two: the second stops at 0
        { { 10, 10, 40, 40 }, 1, 25, { 20, 0, 40, 40 }, 20 },
        // left past the whole share of the first: it stops at 0
        { { 10, 10, 40, 40 }, 2, 0, { 10, 0, 50, 40 }, 10 },
        // nothing moves at the same position or at an invalid boundary
        { { 50, 50 }, 1, 50, { 50, 50 }, 50 },
        { { 50, 50 }, 2, 30, { 50, 50 }, 30 },
    };
    for (const Case& c : cases) {
        AirColorList list = listOf(c.before);
        const int settled = list.MoveBoundary(c.boundary, c.position, list.ShareLeftOf(c.boundary));
        EXPECT_EQ(shares(list), c.after) << "boundary " << c.boundary << " to " << c.position;
        EXPECT_EQ(settled, c.settled);
    }
}

TEST(AirColorListTest, ResetMakesSharesEqualAgainInTheSameOrder)
{
    AirColorList list = listOf({ 10, 10, 40, 40 });
    // A fixed entry is levelled like the others.
    list.Entries[0].Fixed = 1;
    list.Reset();
    EXPECT_EQ(shares(list), (std::vector<int32_t> { 25, 25, 25, 25 }));
    EXPECT_EQ(list.Entries[3].Index, 5);
}

TEST(AirColorListTest, ABarClickFindsItsEntry)
{
    const AirColorList list = listOf({ 50, 25, 25 });
    // Three entries have four edges, and each entry owns its left edge but not its right one: 71
    // is already the second entry. A click past the last edge counts as the last entry.
    const std::vector<int32_t> edges { 0, 71, 106, 143 };
    EXPECT_EQ(list.EntryAt(edges, 0), 0);
    EXPECT_EQ(list.EntryAt(edges, 71), 1);
    EXPECT_EQ(list.EntryAt(edges, 142), 2);
    EXPECT_EQ(list.EntryAt(edges, 500), 2);
}

TEST(SprayTest, DropSize20AtDensity1MakesOneDrop)
{
    platform::SeedRandom(7);
    // The seed and the state of the normal generator are both reset, so the spray does not depend
    // on tests run earlier.
    ResetNormalRandom();
    SprayModel model;
    model.DropSize = 20;
    model.Density = 1;
    // The figure fits 150 * sqrt(density) / size², here 150 / 400. A limit below one still yields
    // one drop, because the count is rounded up.
    EXPECT_DOUBLE_EQ(SprayDropLimit(model), 0.375);
    std::vector<SprayDrop> drops;
    SprayDrops(drops, model, 22, 22, SprayPreviewRadius, SprayDropLimit(model));
    EXPECT_EQ(drops.size(), 1u);
}

TEST(SprayTest, DropsStayInsideTheRadiusAndASeededSprayRepeats)
{
    SprayModel model;
    model.DropSize = 1;
    model.Density = 20;
    model.Concentration = 0;
    model.Irregularity = 2;
    auto spray = [&] {
        platform::SeedRandom(1234);
        ResetNormalRandom();
        std::vector<SprayDrop> drops;
        SprayDrops(drops, model, 100, 50, 10, SprayDropLimit(model));
        return drops;
    };
    const std::vector<SprayDrop> first = spray(), second = spray();
    // sqrt(20) * 150 is about 670.8, so 671 drops. Both sizes are asserted before the loop indexes
    // the two lists together.
    ASSERT_EQ(first.size(), size_t(std::ceil(std::sqrt(20.0) * 150)));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].X, second[i].X);
        EXPECT_EQ(first[i].Y, second[i].Y);
        EXPECT_EQ(first[i].Size, second[i].Size);
        const int dx = first[i].X - 100, dy = first[i].Y - 50;
        EXPECT_LT(std::sqrt(double(dx * dx + dy * dy)), 10.0);
        EXPECT_GE(first[i].Size, 1);
        // With drop size 1 and irregularity 2 the sizes range from 1 to 3.
        EXPECT_LE(first[i].Size, 3);
    }
}

TEST(SprayTest, NormalNumbersHaveMeanZeroAndDeviationOne)
{
    platform::SeedRandom(99);
    ResetNormalRandom();
    double sum = 0, squares = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = NormalRandom();
        sum += v;
        squares += v * v;
    }
    // The mean of 20000 numbers strays by about 0.007, so 0.05 leaves wide room, and the fixed
    // seed gives the same result on each run.
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NEAR(std::sqrt(squares / n), 1.0, 0.05);
}

TEST(SprayTest, DropBoxesFollowTheSizeTable)
{
    struct Case {
        SprayDrop drop;
        SprayBox box;
    };
    // Right and bottom are exclusive, so size 1 is one pixel. The size is not a width: size 3
    // covers 2 by 2 and size 8 covers 10 by 10. For sizes 2 and 4 an odd or even x picks the shape
    // or offset: size 2 lies flat at x 11 and stands upright at x 10.
    const Case cases[] = {
        { { 10, 10, 1 }, { 10, 10, 11, 11 } },
        { { 11, 10, 2 }, { 10, 10, 12, 11 } },
        { { 10, 10, 2 }, { 10, 9, 11, 11 } },
        { { 10, 10, 3 }, { 9, 9, 11, 11 } },
        { { 11, 10, 4 }, { 10, 8, 13, 11 } },
        { { 10, 10, 4 }, { 8, 9, 11, 12 } },
        { { 10, 10, 5 }, { 8, 8, 12, 12 } },
        { { 10, 10, 8 }, { 5, 5, 15, 15 } },
    };
    for (const Case& c : cases) {
        const SprayBox b = SprayDropBox(c.drop);
        // Comparing the edges as one vector makes a failure print all four together.
        EXPECT_EQ(std::vector<int32_t>({ b.Left, b.Top, b.Right, b.Bottom }),
            std::vector<int32_t>({ c.box.Left, c.box.Top, c.box.Right, c.box.Bottom }))
            << "size " << c.drop.Size << " at x " << c.drop.X;
    }
}

} // namespace
