// The packed yes/no mask against a plain byte map, for ranges inside one
// word, across word boundaries, of whole words and at the row ends.
#include "vectorizer/VectorizerBitRows.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Ranges are half-open: { 5, 9 } sets columns 5 to 8, and { 40, 40 } sets nothing.
TEST(BitRows, RangesSetExactlyTheirBitsAndNoNeighbours)
{
    // The middle of three rows is written, so a range spilling over either row end shows up in a
    // neighbour; 200 is no multiple of 64.
    const int w = 200, h = 3;
    const std::pair<int, int> ranges[] = { { 0, 1 }, { 5, 9 }, { 60, 70 }, { 64, 128 }, { 127, 129 }, { 130, 200 },
        { 199, 200 }, { 0, 200 }, { 40, 40 } };
    for (const auto& [from, to] : ranges) {
        SCOPED_TRACE(testing::Message() << from << ".." << to);
        TVectorizerBitRows bits(w, h);
        bits.SetRange(1, from, to);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(bits.Test(x, y), y == 1 && x >= from && x < to) << x << "," << y;
    }
}

TEST(BitRows, FirstClearFindsTheFirstClearBitOfARange)
{
    // Row 1 ends up clear only at 70, 128 and 129, and row 0 everywhere.
    const int w = 200;
    TVectorizerBitRows bits(w, 2);
    // Set: 0..63 whole, 64..69, 71..127, 130..199.
    bits.SetRange(1, 0, 70);
    bits.SetRange(1, 71, 128);
    bits.SetRange(1, 130, 200);
    // The reference scan returns the range's end when no bit is clear: { 0, 200 } gives 70, { 71,
    // 130 } gives 128, { 0, 64 } gives 64.
    auto plain = [&](int from, int to) {
        while (from < to && bits.Test(from, 1))
            ++from;
        return from;
    };
    const std::pair<int, int> ranges[] = { { 0, 200 }, { 0, 64 }, { 0, 70 }, { 71, 128 }, { 71, 130 }, { 72, 129 },
        { 130, 200 }, { 150, 160 }, { 5, 5 }, { 63, 65 }, { 127, 200 } };
    for (const auto& [from, to] : ranges) {
        SCOPED_TRACE(testing::Message() << from << ".." << to);
        EXPECT_EQ(bits.FirstClear(1, from, to), plain(from, to));
        EXPECT_EQ(bits.FirstClear(0, from, to), from);
    }
}
