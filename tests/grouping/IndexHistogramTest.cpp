// The byte counts of rows of every length and kind agree with a plain count:
// lengths about the 64-byte blocks and the pieces, runs, noise that switches
// to byte-by-byte counting and back, and rows added one after another.
#include "grouping/IndexHistogram.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

struct RowCase {
    const char* name;
    std::vector<int32_t> lengths;  // rows added in turn
    int longestRun;  // 1: every byte drawn anew
    int noise;  // one byte in `noise` random within a run; 0: none
    int randomRow;  // the row whose every byte is drawn anew; -1: none
};

TEST(IndexHistogramTest, CountsEqualAPlainCountOfEveryByte)
{
    const RowCase cases[] = {
        { "empty and single bytes", { 0, 1, 0, 1, 2 }, 3, 0, -1 },
        { "about one block", { 63, 64, 65, 66, 127, 128, 129 }, 20, 9, -1 },
        { "about one piece", { 4095, 4096, 4097, 4160, 4161 }, 90, 32, -1 },
        { "a whole tile as one stretch", { 480 * 480 }, 120, 32, -1 },
        { "one value throughout", { 100000 }, 1 << 30, 0, -1 },
        { "every byte drawn anew", { 70000, 70000, 200000 }, 1, 0, -1 },
        { "runs, then noise, then runs", { 50000, 9000, 300000 }, 60, 0, 1 },
    };
    for (const RowCase& c : cases) {
        std::mt19937 random(uint32_t(c.lengths.size() * 977 + size_t(c.longestRun)));
        TIndexHistogram histogram;
        std::array<int64_t, 256> expected {};
        for (size_t r = 0; r < c.lengths.size(); ++r) {
            const bool noisy = c.longestRun == 1 || int(r) == c.randomRow;
            std::vector<uint8_t> row(size_t(c.lengths[r]));
            for (size_t at = 0; at < row.size();) {
                const uint8_t ink = uint8_t(random());
                const size_t run = noisy ? 1 : std::min<size_t>(1 + random() % uint32_t(c.longestRun), row.size() - at);
                for (size_t i = 0; i < run; ++i)
                    row[at + i] = c.noise && random() % uint32_t(c.noise) == 0 ? uint8_t(random()) : ink;
                at += run;
            }
            for (uint8_t b : row)
                ++expected[b];
            histogram.AddRow(row.data(), int32_t(row.size()));
        }
        EXPECT_EQ(histogram.Totals(), expected) << c.name;
    }
}

} // namespace
