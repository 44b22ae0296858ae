#include "imaging/WindowItr.h"

#include "imaging/UnionBitmap.h"

namespace {

void setBit(uint8_t* row, int32_t x)
{
    row[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

void clearBit(uint8_t* row, int32_t x)
{
    row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
}

void putColor(uint8_t* p, int32_t color)
{
    p[0] = uint8_t(color >> 16);
    p[1] = uint8_t(color >> 8);
    p[2] = uint8_t(color);
}

void copy3(uint8_t* p, const uint8_t* source)
{
    p[0] = source[0];
    p[1] = source[1];
    p[2] = source[2];
}

} // namespace

WindowItr::WindowItr(TUnionBitmap* image, TUnionBitmap* mask) : Image(image), Mask(mask) {}

WindowItr::~WindowItr() = default;

bool WindowItr::Begin()
{
    if (!Image || !Mask || !Image->BeginLineAccess())
        return false;
    begun_ = 1;
    if (!Mask->BeginLineAccess()) {
        End();
        return false;
    }
    begun_ = 2;
    return true;
}

void WindowItr::End()
{
    if (begun_ >= 2)
        Mask->EndLineAccess();
    if (begun_ >= 1)
        Image->EndLineAccess();
    begun_ = 0;
}

void WindowItr::readRows(int32_t y, int32_t x, int32_t length)
{
    ImageRow = Image->ReadLineSpan(y, x, length);
    MaskRow = Mask->ReadLineSpan(y, x, length);
}

void WindowItr::writeRows(int32_t y, int32_t x, int32_t length)
{
    Image->WriteLineSpan(y, x, length);
    Mask->WriteLineSpan(y, x, length);
}

// ---- 8-bit -----------------------------------------------------------------

void WindowItr_8::SetRow(int32_t y, int32_t x, int32_t length)
{
    readRows(y, x, length);
}

void WindowItr_8::WriteRow(int32_t y, int32_t x, int32_t length)
{
    writeRows(y, x, length);
}

void WindowItr_8::CopyOut(int32_t x, const uint8_t* source)
{
    ImageRow[x] = *source;
    MaskRow[x] = 0;
}

void WindowItr_8::CopyIn(int32_t x, const uint8_t* source)
{
    ImageRow[x] = *source;
    MaskRow[x] = 255;
}

void WindowItr_8::EraseSelected(int32_t x)
{
    ImageRow[x] = 0;
    MaskRow[x] = 255;
}

void WindowItr_8::Select(int32_t x)
{
    MaskRow[x] = 255;
}

void WindowItr_8::Deselect(int32_t x)
{
    MaskRow[x] = 0;
}

bool WindowItr_8::IsBackground(int32_t x)
{
    return ImageRow[x] == 1;
}

// ---- 24-bit ----------------------------------------------------------------

void WindowItr_24::SetRow(int32_t y, int32_t x, int32_t length)
{
    readRows(y, x, length);
}

void WindowItr_24::WriteRow(int32_t y, int32_t x, int32_t length)
{
    writeRows(y, x, length);
}

void WindowItr_24::CopyOut(int32_t x, const uint8_t* source)
{
    copy3(ImageRow + 3 * x, source);
    clearBit(MaskRow, x);
}

void WindowItr_24::CopyIn(int32_t x, const uint8_t* source)
{
    copy3(ImageRow + 3 * x, source);
    setBit(MaskRow, x);
}

void WindowItr_24::EraseSelected(int32_t x)
{
    putColor(ImageRow + 3 * x, ~BackgroundColor & 0xFFFFFF);
    setBit(MaskRow, x);
}

void WindowItr_24::Select(int32_t x)
{
    setBit(MaskRow, x);
}

void WindowItr_24::Deselect(int32_t x)
{
    clearBit(MaskRow, x);
}

void WindowItr_24::SetBackground(int32_t color)
{
    BackgroundColor = color & 0xFFFFFF;
}

bool WindowItr_24::IsBackground(int32_t x)
{
    const uint8_t* p = ImageRow + 3 * x;
    return ((int32_t(p[0]) << 16) | (int32_t(p[1]) << 8) | p[2]) == BackgroundColor;
}
