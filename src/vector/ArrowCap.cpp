/*
 * Converts arrow-head settings to a 26-byte record and back, in a memory buffer or through a
 * binary stream. In the buffer, doubles are split into bytes with the low byte first, so the
 * layout does not depend on the host's byte order. Reading from a stream fetches the record and
 * decodes it with Unpack.
 */
#include "vector/ArrowCap.h"

#include "platform/BinaryStream.h"

#include <bit>
#include <cstring>

namespace {

void putDouble(uint8_t* at, double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        at[i] = uint8_t(bits >> (8 * i));
}

double getDouble(const uint8_t* at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(at[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

} // namespace

void TArrowCap::SetDefaults()
{
    Fill = 1;
    Both = 0;
    WidthScale = 2.0;
    Width = 1.0;
    Height = 1.0;
}

void TArrowCap::Pack(uint8_t* destination) const
{
    destination[0] = Fill;
    destination[1] = Both;
    // Offsets 2, 10 and 18 are unaligned for a double; the last one ends at 26, the RecordSize.
    putDouble(destination + 2, WidthScale);
    putDouble(destination + 10, Width);
    putDouble(destination + 18, Height);
}

int TArrowCap::Unpack(const uint8_t* source)
{
    Fill = source[0];
    Both = source[1];
    WidthScale = getDouble(source + 2);
    Width = getDouble(source + 10);
    Height = getDouble(source + 18);
    return RecordSize();
}

bool TArrowCap::WriteToFile(platform::BinaryWriter& out) const
{
    // Same field order as Pack, since ReadFromFile decodes with Unpack.
    out.u8(Fill);
    out.u8(Both);
    out.f64(WidthScale);
    out.f64(Width);
    out.f64(Height);
    return out.ok();
}

bool TArrowCap::ReadFromFile(platform::BinaryReader& in)
{
    // Taken whole, so that a short record leaves the cap as it was.
    uint8_t record[RecordSize()];
    if (!in.read(record, RecordSize()))
        return false;
    Unpack(record);
    return true;
}
