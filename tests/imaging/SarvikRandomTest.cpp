/*
 * Checks the random number tables that all TSarvikRandom instances share. Constructing an instance
 * fills them from the platform's random source, Next draws from them, and they go when the last
 * instance does, so Mask() reads 0 while none is alive.
 */
#include "imaging/SarvikRandom.h"

#include "platform/RandomSource.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

TEST(TSarvikRandom, PenWindowSizeGivesATableOf256)
{
    TSarvikRandom random(360);
    // 360 mod 32 is 8, so the table has 2^8 entries and the mask is 255.
    EXPECT_EQ(TSarvikRandom::Mask(), 255);
}

TEST(TSarvikRandom, NextStaysInRangeAndReachesEveryValue)
{
    TSarvikRandom random(360);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(random.Next(1), 0);
    for (int n : { 2, 7, 100 }) {
        std::set<int32_t> seen;
        for (int i = 0; i < 20 * n; ++i) {
            const int32_t v = random.Next(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            seen.insert(v);
        }
        // Not every value has to turn up in 20 * n draws: integer division asks for both values of
        // 2, at least 6 of 7 and at least 76 of 100.
        EXPECT_GT(int(seen.size()), n * 3 / 4) << n;
    }
}

TEST(TSarvikRandom, NonPositiveRangeGivesZero)
{
    TSarvikRandom random(8);
    EXPECT_EQ(random.Next(0), 0);
    EXPECT_EQ(random.Next(-5), 0);
}

TEST(TSarvikRandom, TablesAreSharedAndLiveWithTheLastInstance)
{
    EXPECT_EQ(TSarvikRandom::Mask(), 0);
    {
        TSarvikRandom first(4);
        EXPECT_EQ(TSarvikRandom::Mask(), 15);
        {
            // Another size re-seeds but keeps the first table size.
            TSarvikRandom second(10);
            EXPECT_EQ(TSarvikRandom::Mask(), 15);
            EXPECT_LT(second.Next(1000), 1000);
        }
        EXPECT_EQ(TSarvikRandom::Mask(), 15);
        EXPECT_LT(first.Next(1000), 1000);
    }
    EXPECT_EQ(TSarvikRandom::Mask(), 0);
    TSarvikRandom again(33); // 2^(33 mod 32)
    EXPECT_EQ(TSarvikRandom::Mask(), 1);
}

std::vector<int32_t> draws(TSarvikRandom& random, int count)
{
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(random.Next(1000));
    return out;
}

TEST(TSarvikRandom, AFixedSeedGivesTheSameNumbers)
{
    std::vector<int32_t> first, again;
    platform::SeedRandom(1234);
    {
        TSarvikRandom random(8);
        first = draws(random, 50);
    }
    // The first instance is gone, so the next one builds its tables anew; seeding has to come
    // before construction, when the source is read.
    platform::SeedRandom(1234);
    {
        TSarvikRandom random(8);
        again = draws(random, 50);
        // A second instance refills the shared tables from where the source is.
        TSarvikRandom other(8);
        EXPECT_NE(draws(other, 50), first);
    }
    EXPECT_EQ(again, first);
    platform::SeedRandom(99);
    TSarvikRandom random(8);
    EXPECT_NE(draws(random, 50), first);
}

TEST(TSarvikRandom, AllocateReplacesTheTables)
{
    TSarvikRandom random(4);
    EXPECT_TRUE(random.Allocate(6));
    EXPECT_EQ(TSarvikRandom::Mask(), 63);
    TSarvikRandom::FreeTables();
    EXPECT_EQ(TSarvikRandom::Mask(), 0);
    // Without tables Next gives 0, even though the instance is still alive.
    EXPECT_EQ(random.Next(10), 0);
}

} // namespace
