/*
 * Keeps one image row and the matching mask row in step, so a pixel's colour and its selected
 * state change together. Begin opens line access on both bitmaps, SetRow fetches the row spans
 * that the pixel calls then work in, WriteRow hands the same spans back, and End closes access.
 * The Depth type supplies the pixel rules.
 */
#include "imaging/WindowItr.h"

#include "imaging/UnionBitmap.h"

WindowItr::WindowItr(TUnionBitmap* image, TUnionBitmap* mask) : Image(image), Mask(mask) {}

WindowItr::~WindowItr()
{
    End();
}

bool WindowItr::Begin()
{
    if (!Image || !Mask || !Image->BeginLineAccess())
        return false;
    // begun_ counts the open bitmaps, image first. If the mask then fails it is still 1, so End
    // closes the image alone.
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

// ---- shared by both depths ---------------------------------------------------

template <class Depth>
void WindowItrRows<Depth>::SetRow(int32_t y, int32_t x, int32_t length)
{
    ImageRow = Image->ReadLineSpan(y, x, length);
    MaskRow = Mask->ReadLineSpan(y, x, length);
}

template <class Depth>
void WindowItrRows<Depth>::WriteRow(int32_t y, int32_t x, int32_t length)
{
    Image->WriteLineSpan(y, x, length);
    Mask->WriteLineSpan(y, x, length);
}

template <class Depth>
void WindowItrRows<Depth>::CopyOut(int32_t x, const uint8_t* source)
{
    Depth::copy(ImageRow, x, source);
    Depth::deselect(MaskRow, x);
}

template <class Depth>
void WindowItrRows<Depth>::CopyIn(int32_t x, const uint8_t* source)
{
    Depth::copy(ImageRow, x, source);
    Depth::select(MaskRow, x);
}

template <class Depth>
void WindowItrRows<Depth>::Select(int32_t x)
{
    Depth::select(MaskRow, x);
}

template <class Depth>
void WindowItrRows<Depth>::Deselect(int32_t x)
{
    Depth::deselect(MaskRow, x);
}

// The member templates are defined in this file, so both depths are instantiated here to match the
// header's extern declarations.
template class WindowItrRows<WindowPixels8>;
template class WindowItrRows<WindowPixels24>;

// ---- 8-bit -----------------------------------------------------------------

void WindowItr_8::EraseSelected(int32_t x)
{
    WindowPixels8::erase(ImageRow, x, 0);
    WindowPixels8::select(MaskRow, x);
}

bool WindowItr_8::IsBackground(int32_t x)
{
    return WindowPixels8::isBackground(ImageRow, x, 0);
}

// ---- 24-bit ----------------------------------------------------------------

void WindowItr_24::EraseSelected(int32_t x)
{
    // The erased pixel stays selected, unlike one written by CopyOut. Background 0xFFFFFF erases
    // to 0x000000, which IsBackground rejects.
    WindowPixels24::erase(ImageRow, x, BackgroundColor);
    WindowPixels24::select(MaskRow, x);
}

void WindowItr_24::SetBackground(int32_t color)
{
    BackgroundColor = color & 0xFFFFFF;
}

bool WindowItr_24::IsBackground(int32_t x)
{
    return WindowPixels24::isBackground(ImageRow, x, BackgroundColor);
}
