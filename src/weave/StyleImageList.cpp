/*
 * Keeps the loaded style masks in order and burns one of them into an image. Items owns the
 * styles, and ImageIndex names the current one or is -1. Add and Pick place a floating style
 * before another takes over, so through them at most one style is unplaced. DrawStyleImage never
 * touches the list; it works on the style and the images it is given.
 */
#include "weave/StyleImageList.h"

#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cstring>

QSize TStyleImage::Size() const
{
    return Bitmap ? QSize(Bitmap->Width, Bitmap->Height) : QSize();
}

TStyleImage* TStyleImageList::At(int index) const
{
    return index >= 0 && index < Count() ? Items[size_t(index)].get() : nullptr;
}

TStyleImage* TStyleImageList::Current() const
{
    return At(ImageIndex);
}

bool TStyleImageList::CurrentFloats() const
{
    const TStyleImage* current = Current();
    return current && !current->Placed;
}

bool TStyleImageList::Add(std::unique_ptr<TStyleImage> image)
{
    // Read before the push, because Current() depends on ImageIndex, which moves to the new style
    // below.
    const bool floated = CurrentFloats();
    if (floated)
        Current()->Placed = true;
    image->Placed = false;
    Items.push_back(std::move(image));
    ImageIndex = Count() - 1;
    ImageState = Floating;
    return floated;
}

int TStyleImageList::HitTest(const QPoint& point) const
{
    if (CurrentFloats() && Current()->Rect().contains(point))
        return ImageIndex;
    // Walks from the end since Add appends, so the newest placed style wins where two overlap.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items[size_t(i)]->Placed && Items[size_t(i)]->Rect().contains(point))
            return i;
    return -1;
}

bool TStyleImageList::Pick(int index)
{
    if (!At(index))
        return false;
    if (CurrentFloats())
        Current()->Placed = true;
    ImageIndex = index;
    Items[size_t(index)]->Placed = false;
    ImageState = Floating;
    return true;
}

void TStyleImageList::Remove(int index)
{
    if (!At(index))
        return;
    Items.erase(Items.begin() + index);
    // Follows the shift caused by the erase. With three styles and 2 current, removing 0 gives 1;
    // removing 2 itself also gives 1; removing an only style gives -1.
    if (ImageIndex > index || ImageIndex >= Count())
        --ImageIndex;
    ImageState = Deleted;
}

void TStyleImageList::Clear()
{
    Items.clear();
    ImageIndex = -1;
    ImageState = NoneLoaded;
}

bool DrawStyleImage(const TStyleImage& style, TUnionBitmap& image, TUnionBitmap* layerMask, uint8_t value)
{
    TUnionBitmap* lines = style.Bitmap.get();
    if (!lines)
        return true;
    // Clips to the image, with the ends exclusive. A style at X -5 and 20 wide covers columns 0 to
    // 14, and its mask is then read from column 5.
    const int32_t from = std::max(style.X, 0), to = std::min(style.X + lines->Width, image.Width);
    const int32_t top = std::max(style.Y, 0), bottom = std::min(style.Y + lines->Height, image.Height);
    if (from >= to || top >= bottom)
        return true;
    const bool eightBit = image.BitsPerPixel == 8;
    const bool eightBitMask = layerMask && layerMask->BitsPerPixel == 8;
    if (!lines->BeginLineAccess())
        return false;
    if (!image.BeginLineAccess()) {
        lines->EndLineAccess();
        return false;
    }
    // Each failed access closes those already opened, so no path leaves one open.
    if (layerMask && !layerMask->BeginLineAccess()) {
        image.EndLineAccess();
        lines->EndLineAccess();
        return false;
    }
    bool ok = true;
    for (int32_t y = top; ok && y < bottom; ++y) {
        const uint8_t* mask = lines->ReadLine(y - style.Y);
        uint8_t* target = image.ReadLineSpan(y, from, to - from);
        uint8_t* painted = layerMask ? layerMask->ReadLineSpan(y, from, to - from) : nullptr;
        ok = mask && target && (!layerMask || painted);
        if (!ok)
            break;
        for (int32_t x = from; x < to; ++x) {
            if (mask[x - style.X] != 0)
                continue;
            if (eightBit)
                target[x] = value;
            else
                std::memset(target + size_t(x) * 3, 0, 3);
            if (painted && eightBitMask)
                painted[x] = 0;
            else if (painted)
                painted[x >> 3] = uint8_t(painted[x >> 3] & ~(0x80 >> (x & 7)));
        }
        if (layerMask)
            layerMask->WriteLineSpan(y, from, to - from);
        image.WriteLineSpan(y, from, to - from);
    }
    if (layerMask)
        layerMask->EndLineAccess();
    image.EndLineAccess();
    lines->EndLineAccess();
    return ok;
}
