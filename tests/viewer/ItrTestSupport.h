// Row helpers for the iterator tests: whole rows of a union bitmap in and out.
#pragma once

#include "imaging/UnionBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace lumora::test {

inline void putBytes(TUnionBitmap& bitmap, int32_t y, const std::vector<uint8_t>& bytes)
{
    ASSERT_LE(bytes.size(), size_t(bitmap.GetBytesPerLine()));
    ASSERT_TRUE(bitmap.BeginLineAccess());
    uint8_t* row = bitmap.ReadLine(y);
    std::memcpy(row, bytes.data(), bytes.size());
    bitmap.WriteLine(y);
    bitmap.EndLineAccess();
}

inline std::vector<uint8_t> getBytes(TUnionBitmap& bitmap, int32_t y, size_t count)
{
    EXPECT_TRUE(bitmap.BeginLineAccess());
    const uint8_t* row = bitmap.ReadLine(y);
    std::vector<uint8_t> out(row, row + count);
    bitmap.EndLineAccess();
    return out;
}

// The first `count` bits of a 1-bit row, most significant first.
inline std::vector<int> getBits(TUnionBitmap& bitmap, int32_t y, int count)
{
    const std::vector<uint8_t> bytes = getBytes(bitmap, y, size_t((count + 7) / 8));
    std::vector<int> bits;
    for (int x = 0; x < count; ++x)
        bits.push_back((bytes[size_t(x >> 3)] >> (7 - (x & 7))) & 1);
    return bits;
}

// A 1-bit row from bits given most significant first.
inline std::vector<uint8_t> bitRow(const std::vector<int>& bits)
{
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t x = 0; x < bits.size(); ++x)
        if (bits[x])
            out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    return out;
}

} // namespace lumora::test
