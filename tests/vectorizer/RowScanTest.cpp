// The tracer's row scans against plain loops on random rows of few values,
// at every start and end, so runs cross the widths the scans step by.
#include "vectorizer/VectorizerPixels.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RowScan, SkipsAndExtensionsMatchPlainLoops)
{
    uint64_t state = 7;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    for (int trial = 0; trial < 20; ++trial) {
        const int w = 1 + int(next() % 90);
        std::vector<uint8_t> row(static_cast<size_t>(w));
        // Long runs of 3, broken now and then by 0 or 1.
        for (uint8_t& b : row)
            b = next() % 23 == 0 ? uint8_t(next() % 2) : 3;
        for (int x = 0; x <= w; ++x)
            for (int end = x; end <= w; ++end) {
                for (const uint8_t v : { 0, 1, 3 }) {
                    int skip = x, find = x;
                    while (skip < end && row[size_t(skip)] == v)
                        ++skip;
                    while (find < end && row[size_t(find)] != v)
                        ++find;
                    ASSERT_EQ(vectorizer::SkipByte(row.data(), x, end, v), skip) << w << " " << x << " " << end;
                    ASSERT_EQ(vectorizer::FindByte(row.data(), x, end, v), find) << w << " " << x << " " << end;
                }
            }
        // Long runs of 0 or of 1, broken now and then by 0, 1 or 2.
        std::vector<uint8_t> sparse(static_cast<size_t>(w));
        const uint8_t base = uint8_t(trial % 2);
        for (uint8_t& b : sparse)
            b = next() % 23 == 0 ? uint8_t(next() % 3) : base;
        for (int x = 0; x <= w; ++x)
            for (int end = x; end <= w; ++end) {
                int zeros = x, nonZeros = x;
                while (zeros < end && sparse[size_t(zeros)] == 0)
                    ++zeros;
                while (nonZeros < end && sparse[size_t(nonZeros)] != 0)
                    ++nonZeros;
                ASSERT_EQ(vectorizer::SkipZeros(sparse.data(), x, end), zeros) << w << " " << x << " " << end;
                ASSERT_EQ(vectorizer::SkipNonZeros(sparse.data(), x, end), nonZeros) << w << " " << x << " " << end;
            }
        for (int x = 0; x <= w; ++x)
            for (const uint8_t v : { 0, 1, 3 }) {
                int left = x;
                while (left > 0 && row[size_t(left - 1)] == v)
                    --left;
                ASSERT_EQ(vectorizer::ExtendLeft(row.data(), x, v), left) << w << " " << x;
            }
    }
}
