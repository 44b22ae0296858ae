// Pieces shared by the record reader and writer.
#pragma once

#include <cstdint>

namespace vecrecord {

// Sizes of the fixed parts, by record version.
inline int headSize(int32_t version)
{
    return 17 + (version >= 150 ? 1 : 0);
}
inline int glyphSize(int32_t version)
{
    const int font = version >= 180 ? 92 : 60;
    const int character = version >= 180 ? 4 : 2;
    return 1 + 8 + font + character + 4 + 4 + 4 + 4 + 4 + (version >= 150 ? 1 + 24 : 0);
}
constexpr int DashBlockSize = 56;
constexpr int PointFlagBits = 8;
// A zlib stream inflates to at most about 1032 times its size.
constexpr int64_t MaxInflateRatio = 1032;
// The low four bytes of a double, as the placement slots of a glyph hold.
inline uint32_t lowBits(double value)
{
    uint64_t bits;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    return uint32_t(bits);
}

} // namespace vecrecord
