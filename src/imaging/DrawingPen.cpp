/*
 * Changes single pixels in a row buffer at three depths: packed bits, three-byte pixels and
 * palette indices. The masked calls test the mask and then go through the plain Put or Copy, so
 * the 8-bit protect check applies on both routes. That check needs its flags loaded by
 * SetProtectCheck and a row given to SetReference before it holds a pixel back. Nothing here
 * checks x, so it must lie inside the row.
 */
#include "imaging/DrawingPen.h"

#include "colour/Palette.h"
#include "imaging/DocumentHost.h"

namespace {

// The high bit of a byte is the leftmost pixel: x = 10 tests byte 1 with 0x80 >> 2 = 0x20.
bool bitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

const TPalette* activePalette()
{
    const IDocumentHost* document = ActiveDocument();
    return document ? document->DocumentPalette() : nullptr;
}

} // namespace

int32_t ColorValueForDepth(int index, int bitsPerPixel)
{
    if (bitsPerPixel == 8)
        return index;
    // With no active document or palette the result is 0, which a caller can't tell from a black
    // entry.
    const TPalette* palette = activePalette();
    return palette ? int32_t(palette->GetColorRef(index)) : 0;
}

// ---- 1-bit -----------------------------------------------------------------

void DrawingPen_1::Put(int32_t x)
{
    // Clearing one bit leaves the other seven pixels of the byte alone; PenValue plays no part.
    Destination[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
}

void DrawingPen_1::PutMasked(int32_t x, const uint8_t* maskRow)
{
    if (!maskRow || !bitSet(maskRow, x))
        Put(x);
}

// ---- 24-bit ----------------------------------------------------------------

void DrawingPen_24::Put(int32_t x)
{
    uint8_t* p = Destination + 3 * x;
    // A PenValue of 0x00112233 is stored as 0x11, 0x22, 0x33, the order in which Value puts it
    // together again.
    p[0] = uint8_t(PenValue >> 16);
    p[1] = uint8_t(PenValue >> 8);
    p[2] = uint8_t(PenValue);
}

void DrawingPen_24::PutMasked(int32_t x, const uint8_t* maskRow)
{
    if (!maskRow || !bitSet(maskRow, x))
        Put(x);
}

void DrawingPen_24::Copy(int32_t x, const uint8_t* source)
{
    uint8_t* p = Destination + 3 * x;
    p[0] = source[0];
    p[1] = source[1];
    p[2] = source[2];
}

void DrawingPen_24::CopyMasked(int32_t x, const uint8_t* maskRow, const uint8_t* source)
{
    if (!maskRow || !bitSet(maskRow, x))
        Copy(x, source);
}

bool DrawingPen_24::IsBlocked(int32_t x, const uint8_t* maskRow)
{
    return maskRow && bitSet(maskRow, x);
}

int32_t DrawingPen_24::Value(const uint8_t* row, int32_t x)
{
    const uint8_t* p = row + 3 * x;
    return (int32_t(p[0]) << 16) | (int32_t(p[1]) << 8) | p[2];
}

// ---- 8-bit -----------------------------------------------------------------

DrawingPen_8::DrawingPen_8(const TPalette* palette) : palette_(palette ? palette : activePalette()) {}

void DrawingPen_8::SetProtectCheck(bool on)
{
    ProtectCheck = on ? 1 : 0;
    // The flags are a snapshot, so a later palette change goes unseen until the check is turned on
    // again. Without a palette they keep their earlier contents, at first all false.
    if (on && palette_)
        for (int i = 0; i < 256; ++i)
            protected_[size_t(i)] = palette_->GetColorData(i).GetProtect();
}

bool DrawingPen_8::IsProtected(int32_t x)
{
    // The flag is looked up by the reference row's index, not the destination's, which matters
    // when the destination is a mask.
    return ProtectCheck && Reference && protected_[Reference[x]];
}

void DrawingPen_8::Put(int32_t x)
{
    if (!IsProtected(x))
        Destination[x] = uint8_t(PenValue);
}

void DrawingPen_8::PutMasked(int32_t x, const uint8_t* maskRow)
{
    // Here a mask holds one byte per pixel and a nonzero byte blocks, while the other two pens
    // read one bit per pixel.
    if (!maskRow || !maskRow[x])
        Put(x);
}

void DrawingPen_8::Copy(int32_t x, const uint8_t* source)
{
    if (!IsProtected(x))
        Destination[x] = *source;
}

void DrawingPen_8::CopyMasked(int32_t x, const uint8_t* maskRow, const uint8_t* source)
{
    if (!maskRow || !maskRow[x])
        Copy(x, source);
}

void DrawingPen_8::SetReference(uint8_t* row)
{
    Reference = row;
}

bool DrawingPen_8::IsBlocked(int32_t x, const uint8_t* maskRow)
{
    return IsProtected(x) || (maskRow && maskRow[x]);
}

int32_t DrawingPen_8::Value(const uint8_t* row, int32_t x)
{
    return row[x];
}
