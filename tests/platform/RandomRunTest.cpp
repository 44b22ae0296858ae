// A run of draws gives the program's sequence exactly: one value at a time
// or many at once, of every length around the four-step rounds, and the
// sequence goes on after the run where the run left it. Long blocks are
// worked sixteen states at a time where the processor allows, so lengths
// around those rounds are taken too.
#include "platform/RandomSource.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int32_t> expectedDraws(uint32_t seed, int32_t n)
{
    platform::SeedRandom(seed);
    std::vector<int32_t> values;
    for (int32_t i = 0; i < n; ++i)
        values.push_back(platform::Random15());
    return values;
}

TEST(RandomRun, DrawsOneByOneAndInBlocksAreTheSequenceAndItGoesOnAfter)
{
    for (uint32_t seed : { 1u, 54u, 2147483646u }) {
        const std::vector<int32_t> expected = expectedDraws(seed, 1200);
        // Blocks of 0 .. 9, around 16 and 32, and 101 values, with single draws between them.
        const int32_t blocks[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 64, 101, 314 };
        platform::SeedRandom(seed);
        std::vector<int32_t> got;
        {
            platform::RandomRun run;
            for (int32_t n : blocks) {
                std::vector<int32_t> block(size_t(n) + 1, -1);
                run.Fill15(block.data(), n);
                EXPECT_EQ(block.back(), -1) << "wrote past " << n;
                got.insert(got.end(), block.begin(), block.end() - 1);
                got.push_back(run.Next15());
            }
        }
        got.push_back(platform::Random15());
        ASSERT_LE(got.size(), expected.size());
        EXPECT_EQ(got, std::vector<int32_t>(expected.begin(), expected.begin() + ptrdiff_t(got.size())))
            << "seed " << seed;
    }
}

} // namespace
