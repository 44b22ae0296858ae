// Small numeric helpers of the imaging library.
#pragma once

#include <QRect>
#include <cstdint>

class QIODevice;

// The version record that begins every design file and its sister formats:
// two magic characters and the format version, 4 bytes little-endian.
struct TLumVersion {
    uint8_t Sarvik = 0;
    uint8_t Method = 0;
    uint16_t Number = 0;

    static TLumVersion FromWord(uint32_t word);
    uint32_t ToWord() const;
    bool Read(QIODevice& device);  // false on a short read
    bool Write(QIODevice& device) const;
};

// Measuring units.
enum TUnit { uDot = 0, uInch = 1, uCm = 2 };

// Where a two-axis ruler's strips lie and which way they count.
enum TCoordinateSystem { csTopLeft = 0, csBottomLeft = 1, csBottomRight = 2 };

namespace Vqutils {

// Greatest common divisor of |a| and |b|; gcd(a, 0) = |a|, gcd(0, 0) = 0.
int32_t gcd(int32_t a, int32_t b);
// first | second << 8 | version << 16: the TLumVersion record as one word.
uint32_t LumVersion(uint8_t first, uint8_t second, uint16_t version);
// Writes value into the pixels of rows min(top, bottom) up to max(top, bottom)
// and columns min(left, right) up to max(left, right), the larger excluded, of
// an 8-bit bitmap of width x height with rows stride bytes apart. The
// rectangle is clipped to the bitmap.
void FillRect(uint8_t* bits, int32_t stride, int32_t width, int32_t height, int32_t left, int32_t top,
    int32_t right, int32_t bottom, uint8_t value);

} // namespace Vqutils
