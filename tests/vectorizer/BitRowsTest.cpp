// The packed yes/no mask against a plain byte map, for ranges inside one
// word, across word boundaries, of whole words and at the row ends.
#include "vectorizer/VectorizerBitRows.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(BitRows, RangesSetExactlyTheirBitsAndNoNeighbours)
{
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
