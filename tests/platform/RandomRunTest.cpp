// A run of draws gives the program's sequence exactly: one value at a time
// or many at once, of every length around the four-step rounds, and the
// sequence goes on after the run where the run left it.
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
        const std::vector<int32_t> expected = expectedDraws(seed, 400);
        // Blocks of 0 .. 9 and 101 values, with single draws between them.
        const int32_t blocks[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 101 };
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
