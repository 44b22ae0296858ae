/*
 * Packs, reads and writes the 4-byte version record, and supplies a divisor and a clipped
 * rectangle fill. FromWord and ToWord are inverses, with the first byte lowest in the word.
 */
#include "foundation/Vqutils.h"

#include "platform/BinaryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TLumVersion TLumVersion::FromWord(uint32_t word)
{
    return TLumVersion { uint8_t(word & 0xFF), uint8_t((word >> 8) & 0xFF), uint16_t(word >> 16) };
}

uint32_t TLumVersion::ToWord() const { return Vqutils::LumVersion(Sarvik, Method, Number); }

bool TLumVersion::Read(QIODevice& device)
{
    platform::BinaryReader r(device);
    const uint8_t sarvik = r.u8();
    const uint8_t method = r.u8();
    const uint16_t number = r.u16();
    // Checked once after all three reads; on failure the record keeps its former contents.
    if (!r.ok())
        return false;
    *this = TLumVersion { sarvik, method, number };
    return true;
}

bool TLumVersion::Write(QIODevice& device) const
{
    platform::BinaryWriter w(device);
    w.u8(Sarvik);
    w.u8(Method);
    w.u16(Number);
    return w.ok();
}

namespace Vqutils {

int32_t gcd(int32_t a, int32_t b)
{
    // Unsigned magnitudes, so |INT32_MIN| does not overflow.
    uint32_t x = a < 0 ? 0u - uint32_t(a) : uint32_t(a);
    uint32_t y = b < 0 ? 0u - uint32_t(b) : uint32_t(b);
    // Euclid's algorithm: 12 and 18 go to (18, 12), (12, 6), (6, 0), giving 6. A smaller first
    // number just costs one extra turn.
    while (y != 0) {
        const uint32_t r = x % y;
        x = y;
        y = r;
    }
    return int32_t(x);
}

uint32_t LumVersion(uint8_t first, uint8_t second, uint16_t version)
{
    return uint32_t(first) | uint32_t(second) << 8 | uint32_t(version) << 16;
}

void FillRect(uint8_t* bits, int32_t stride, int32_t width, int32_t height, int32_t left, int32_t top,
    int32_t right, int32_t bottom, uint8_t value)
{
    const int32_t x0 = std::max(std::min(left, right), 0);
    const int32_t x1 = std::min(std::max(left, right), width);
    const int32_t y0 = std::max(std::min(top, bottom), 0);
    const int32_t y1 = std::min(std::max(top, bottom), height);
    // x0 >= x1 must be caught here, since the width would wrap to a huge size_t in memset; an
    // empty row range simply ends the loop.
    if (!bits || x0 >= x1)
        return;
    for (int32_t y = y0; y < y1; ++y)
        std::memset(bits + ptrdiff_t(y) * stride + x0, value, size_t(x1 - x0));
}

} // namespace Vqutils
